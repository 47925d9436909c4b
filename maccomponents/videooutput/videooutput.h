// The video-output component 'vout'/'PlmX'/'VyxV': one object per registered
// component, shared by its instances through the reference constant, that
// offers the device's display modes, takes each decompressed frame from the
// transfer codec, queues copies of it and hands them to the muxer when its
// frame thread asks. The transfer codec calls the object's virtual
// operations directly, so their order is fixed.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>

#include "brisasettings.h"
#include "clogproducer.h"
#include "decompressrecord.h"
#include "framebuffer.h"
#include "qtsequences.h"
#include "vyxmuxer.h"
#include "vyxsound.h"
#include "vyxvideoout.h"
#include "zkr4rp188.h"

// Declared only, because this header needs no more than a pointer; code that creates or deletes
// the captioner must include the full type.
class CZKR4Line21Captioner;

namespace QLW {

namespace LWE {
// Thrown to end a component call with a given result: Entry catches it and returns the code. These
// types share names with system typedefs, so outside this namespace they need the LWE prefix.
struct OSErr {
  int16_t code;
};
struct OSStatus {
  int32_t code;
};
struct IOReturn {
  int32_t code;
};
// Carries no code, so it reaches the client as the general result -1. The constructors throw it
// and BadInitialization when something they cannot do without is missing.
struct BadAllocation {};
struct BadInitialization {};
}  // namespace LWE

namespace VO {

// Crosses the component boundary by pointer with selector 256, so client and component must agree
// on its layout.
struct EchoPortParams {
  CGrafPtr port;
  void* baseAddress;
  uint32_t pixelFormat;
};

// Eight 32-bit words describing a graphic whose pixels travel separately, as the second argument
// of selector 262. Clients fill it in, so fields must not be moved or resized.
struct VideoOutDSKGraphicInfo {
  uint32_t version, pixelFormat, width, height, rowBytes, hOffset, vOffset, premultiplied;
};

// The interface used by the transfer codec plus the delegate handling common to its
// implementations. The virtual destructor matters for order: the derived part releases its
// resources first, and the delegate is closed after that.
class VideoOutput {
public:
  explicit VideoOutput(ComponentInstance self);
  virtual bool CanDo(int16_t selector) const = 0;
  virtual int32_t Version() const = 0;
  virtual void GetDisplayModeList(QTAtomContainer* list) = 0;
  virtual void Begin() = 0;
  virtual int32_t End() = 0;
  // The constructor passes true when it applies the starting mode; a client's request through the
  // dispatcher passes false.
  virtual void SetDisplayMode(long mode, bool fromConstructor) = 0;
  virtual void GetDisplayMode(long* mode) = 0;
  virtual void GetGWorldParameters(Ptr* base, long* rowBytes, CTabHandle* colorTable) = 0;
  virtual void GetIndSoundOutput(long index, Component* output) = 0;
  virtual int32_t SetEchoPort(CGrafPtr port) = 0;
  virtual void GetEchoPortParams(EchoPortParams* params) = 0;
  virtual void GetCurrentFrameTime(unsigned long* frameTime, unsigned long* scale, unsigned long* microseconds,
                                   unsigned long* synchronous) = 0;
  virtual OSType GetModeFourCC() = 0;
  virtual bool Busy() = 0;
  virtual int32_t Flush() = 0;
  virtual int32_t BandDecompress(QLW::Brisa::DecompressRecord* record) = 0;
  virtual ~VideoOutput();

  // Receives the selectors that the dispatcher has no case for. Opened in the constructor, so it
  // is nonzero for as long as the object lives.
  ComponentInstance delegate_ = 0;
  ComponentInstance component_ = 0;
};

namespace Brisa {

// One entry of outputInfoList. Rate, geometry, frame format and standard together identify the
// device setting, and the constructor compares these four to find the current mode. Width and
// height are what GetVideoOutDimensions reports, and fourCC is the codec format of the mode.
struct VideoOutputInfo {
  int32_t videoFormat;
  int32_t frameRate;
  int32_t frameGeometry;
  int32_t frameFormat;
  int32_t standard;
  int32_t width, height;
  int32_t displayWidth, displayHeight;
  uint32_t flags;  // bit 0 DV line shift, bit 1 ProRes HQ
  int32_t refreshRate;
  uint32_t fourCC;
  // Not freed by Dispose, so the text has to outlive the list, as a string literal does.
  const char* name;
};

// The object's own record of the echo port; it holds more than the client's EchoPortParams, namely
// both rectangles and the row length.
struct EchoPortInfo {
  CGrafPtr port;
  Rect portBounds;
  void* baseAddress;
  Rect pixBounds;
  uint32_t rowBytes;
  uint32_t pixelFormat;
};

// The compare-and-swap counter step: adds delta, and with clampAtZero a
// decrement that would reach 0 or below leaves 0. The new value.
long AtomicIncrement(long* counter, long delta, unsigned char clampAtZero);

// One object serves all open instances, so its state is common to them and a mode set through one
// is seen by the others. The virtuals added here come after those of the base and are subject to
// the same fixed order: inserting one in between would shift the ones behind it.
class VideoOutput : public QLW::VO::VideoOutput {
public:
  explicit VideoOutput(ComponentInstance self);

  bool CanDo(int16_t selector) const override;
  int32_t Version() const override;
  void GetDisplayModeList(QTAtomContainer* list) override;
  void Begin() override;
  int32_t End() override;
  void SetDisplayMode(long mode, bool fromConstructor) override;
  void GetDisplayMode(long* mode) override;
  void GetGWorldParameters(Ptr* base, long* rowBytes, CTabHandle* colorTable) override;
  void GetIndSoundOutput(long index, Component* output) override;
  int32_t SetEchoPort(CGrafPtr port) override;
  void GetEchoPortParams(EchoPortParams* params) override;
  void GetCurrentFrameTime(unsigned long* frameTime, unsigned long* scale, unsigned long* microseconds,
                           unsigned long* synchronous) override;
  OSType GetModeFourCC() override;
  bool Busy() override;
  int32_t Flush() override;
  int32_t BandDecompress(QLW::Brisa::DecompressRecord* record) override;
  ~VideoOutput() override;
  virtual bool GetVideoOutDimensions(unsigned long& width, unsigned long& height);
  virtual void GetClock(ComponentInstance* clock);
  virtual OSType GetVideoOutCodecFormat();
  virtual CZKR4Line21Captioner* GetCaptioner();
  virtual void SetTimeCode(TimeCodeDef* def, TimeCodeRecord* rec);
  virtual bool GetTimeCode(TimeCodeDef* def, TimeCodeRecord* rec);
  virtual void SetDownstreamKeyerMode(int mode, long value, int flag);
  virtual void GetDownstreamKeyerMode(int* mode, long* value, int* flag);
  virtual void SetDownstreamKeyerAudioMode(int mode);
  virtual void GetDownstreamKeyerAudioMode(int* mode);
  virtual void DownloadDSKGraphic(VideoOutDSKGraphicInfo* info, void* data);
  virtual bool IsSDStandard();
  virtual int32_t CompleteDrpSkippedFrames(QLW::Brisa::DecompressRecord* record, bool cancelled);
  virtual int32_t SetTimeBase(TimeBase base);
  virtual void GetComponentPropertyInfo(unsigned long cls, unsigned long id, unsigned long* type, unsigned long* size,
                                        unsigned long* flags);
  virtual void GetComponentProperty(unsigned long cls, unsigned long id, unsigned long size, void* value,
                                    unsigned long* sizeUsed);
  virtual void SetComponentProperty(unsigned long cls, unsigned long id, unsigned long size, const void* value);
  virtual EchoPortInfo* GetEchoInfo();
  virtual QLW::Mux::Brisa::Muxer* Muxer();
  virtual bool IsBegunCompressProRes();
  virtual int16_t BeginCompressProRes(unsigned long sourceType, unsigned long width, unsigned long height);
  virtual bool IsBegunDecompressProRes();
  virtual int16_t BeginDecompressProRes(ImageDescriptionHandle desc, char* data, unsigned long size,
                                        unsigned long pixelFormat);

  // Frame callback of the muxer (refcon: the object).
  static int32_t FrameNotificationEntry(void* refcon, uint32_t event, void* frame);
  int32_t FrameNotification(uint32_t event, void* frame);

  // --- Building blocks (public for the tests) ------------------------------------------------
  void InitOutputInfoList();
  void InitOutputInfoListProRes();
  OSErr AddDisplayMode(QTAtomContainer list, long id, long width, long height, long hRes, long vRes, long refresh,
                       uint32_t pixelType, const char* name, uint32_t fourCC);
  OSErr addDecompressorToDisplayMode(QTAtomContainer list, QTAtom mode, int unused, uint32_t code);
  void Dispose();
  uint32_t GetFrameRepeatCount(QLW::Brisa::DecompressRecord* record);
  int32_t FrameNew(QLW::Mux::Brisa::FrameOut* frame);
  int32_t FrameComplete(QLW::Mux::Brisa::FrameOut* frame);
  QLW::Brisa::DecompressRecord* GetNextDrp(QLW::Mux::Brisa::FrameOut* frame);
  void CopyDrpToFrame(QLW::Brisa::DecompressRecord* record, QLW::Mux::Brisa::FrameOut* frame);
  bool VideoOutNeedsPreprocessing(QLW::Brisa::DecompressRecord* record);
  void PreprocessFrame(QLW::Brisa::DecompressRecord* record);
  void SetRP188TimeCode(QLW::Brisa::DecompressRecord* record, unsigned long frame, unsigned long field, bool first,
                        bool last);
  void AddTimeCodeBurn(QLW::Brisa::DecompressRecord* record);
  void Do3_2Pulldown(QLW::Brisa::DecompressRecord* record);
  void CompressToProRes(QLW::Brisa::DecompressRecord* record);
  void EmbedCompressedAncData(QLW::Brisa::DecompressRecord* record);
  void DecompressProRes(QLW::Brisa::DecompressRecord* record);
  char* GetFrameBuffer(char** buffer, unsigned long* size, unsigned long needed);
  void Add608ClosedCaptioning(QLW::Brisa::DecompressRecord* record);
  void Add708ClosedCaptioning(QLW::Brisa::DecompressRecord* record);
  void AddCCTrackDataToProRes(QLW::Brisa::DecompressRecord* record);
  // True means hold the frame back and ask again later. Both checks look only at the front of
  // pendingQ_ and stop mattering once firstFrameSent_ is set.
  bool ScheduledFrameIsTooEarly();
  bool ScheduledFCPFrameIsTooEarly();
  bool GetFCPEditToTapeStartTime(QLW::Brisa::DecompressRecord* record, unsigned long* waitTime);
  // Capacity of the compressed-frame buffer.
  unsigned long ProResFrameCapacity() const { return proResFrameSize_; }

  // The opened instance behind muxer_; it must stay open as long as that pointer is used.
  ComponentInstance muxerComponent_ = 0;
  // Borrowed, not owned. It is non-null from a successful construction until Dispose, which is why
  // many methods use it without a test.
  QLW::Mux::Brisa::Muxer* muxer_ = nullptr;
  // Locked during construction and held until Dispose; lockedStream_ tells whether the lock is in
  // force.
  uint32_t streamIndex_ = 0;
  // Stays 0 when the component could not be opened, which does not stop construction.
  ComponentInstance keyDecompressor_ = 0;
  // While this is null, neither of the too-early checks holds a frame back.
  TimeBase timeBase_ = nullptr;
  QTAtomContainer displayModeList = nullptr;
  OSType modeFourCC_ = 0;
  uint16_t begun_ = 0;
  // A key of outputInfoList, or 0 when that list was empty at construction. Lookups still allow
  // for a key that is not found.
  int32_t displayMode = 0;
  // Ordered by mode number, so begin() is the lowest mode; that entry serves as the starting
  // choice and as the fallback for dimensions.
  std::map<int, VideoOutputInfo> outputInfoList;
  uint32_t frameSequence_ = 1;
  ComponentInstance instance_ = 0;
  int32_t sourceFrameCount_ = 0;
  int32_t outputFrameCount_ = 0;
  // Flags of the current frame pair, written by SetRP188TimeCode for field 0 and read again for
  // the other field.
  uint8_t varicamFirstActive_ = 1, varicamLastActive_ = 0;
  uint8_t pulldownActive_ = 0;
  OSType hostApp_ = 0;
  CZKR4Line21Captioner* captioner_ = nullptr;
  // Burn-in generator reused from frame to frame. In all but the blank case AddTimeCodeBurn loads
  // it before drawing, as it would otherwise still hold the previous frame's value.
  CRP188 rp188_;
  // The caption callback and its refcon: two pointers.
  void* captionCallback_ = nullptr;
  void* captionRefcon_ = nullptr;
  uint32_t soundDevice_ = 0;
  Component soundOutput_ = 0;
  // This object's own copy of the settings. The timecode and timing code take the video format and
  // frame rate from here rather than asking the muxer each time.
  QLW::Brisa::Settings settings;
  // Raised by Open and lowered by Close; the object is deleted when it reaches 0. It is a plain
  // integer with no lock of its own.
  int32_t openCount_ = 0;
  // Guards the record queues; the timing checks hold it while they look at the front of pendingQ_.
  QLW::PTA::Synchronizable lock_;
  // Dispose deletes the records in allRecords_ and skippedQ_, while the other four lists merely
  // point at records. A record must therefore be in just one of the two owning lists, or it would
  // be deleted twice.
  std::list<QLW::Brisa::DecompressRecord*> allRecords_, pendingQ_, immediateQ_, hardwareQ_, freeQ_, skippedQ_;
  // Atomic because it is read without lock_. While it is set, the edit-to-tape check does not hold
  // a frame back.
  std::atomic<uint8_t> flushing_{0};
  uint8_t streamStarted_ = 0;
  std::atomic<int32_t> immediatePending_{0};
  // Optional: 0 when no matching clock component was found or opened.
  ComponentInstance clock_ = 0;
  long pendingMuxerFrame_ = 0;
  EchoPortInfo echoPort_ = {};
  CFormatCompression proResCompressor_;
  // Allocated as an array, since Dispose releases it with delete[]; the size next to it must
  // change together with the pointer.
  char* proResFrame_ = nullptr;
  unsigned long proResFrameSize_ = 0;
  QTDecompSequence proResDecompress_;
  char* proResDecompressFrame_ = nullptr;
  unsigned long proResDecompressFrameSize_ = 0;
  bool proResDecompressBegun_ = false;
  FrameBuffer preprocessBuffer_;
  uint32_t activePictureOffset_ = 0;
  // Pictures kept from one pulldown phase to the next, so other code must not use them as scratch
  // space between frames.
  FrameBuffer pulldownFrameA_, pulldownFrameB_;
  // Null early in construction and after Dispose; Log tests for that, so logging is possible at
  // either time.
  CLogProducer* logger_ = nullptr;
  uint8_t dvLineShift = 0;
  TimeScale lastTimeScale_ = 0;
  CFormatConverter converter_;
  // Reported by GetCurrentFrameTime. Both are cast to 32-bit unsigned there before any widening,
  // so a time of -1 reaches the client as 4294967295 even where long has 64 bits.
  int32_t lastFrameTime_ = 0, frameLatency_ = 0;
  // Reported as it stands until a first value replaces it, so a client asking early gets 2997.
  TimeScale lastFrameScale_ = 2997;
  uint8_t lastFrameSynchronous_ = 1;
  // Set by each call of GetCurrentFrameTime, even one whose pointers are all null.
  uint8_t frameTimeRequested_ = 0;
  // Ends the holding back at the start of a run: once it is set, both too-early checks return
  // false at once.
  std::atomic<uint8_t> firstFrameSent_{0};
  uint8_t timeCodeSet_ = 0;
  TimeCodeDef timeCodeDef_ = {};
  TimeCodeRecord timeCodeRecord_ = {};

  // Finds the sound output of the muxer's board (construction).
  int32_t GetAssociatedSoundOutput();
  // The attribute counts the hidden this pointer as argument 1, so the format is argument 3 and
  // the values start at 4.
  void Log(int32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
  // The registered component, not an open instance of it; its reference constant is how later
  // opens reach this object.
  Component self_ = 0;
  bool lockedStream_ = false;
};

// The component's entry point and its dispatcher.
ComponentResult Entry(ComponentParameters* params, VideoOutput* storage);

// Registers 'vout'/'PlmX'/'VyxV' in this process (the component library
// does the same when the registry loads it).
Component RegisterVideoOutput();

// Four characters of a code, or two blanks and two digits below 64.
struct FourChars {
  explicit FourChars(uint32_t code);
  // Four characters and the closing zero. In a call such as Log(..., FourChars(code).text) the
  // temporary lives until the call has finished; the pointer must not be kept longer.
  char text[5];
};

}  // namespace Brisa
}  // namespace VO

namespace QTA {
// The sound-output component (of the type) whose device has the name and
// whose maker begins with the maker's first four characters.
OSStatus GetAssociatedAudioDeviceByNameAndManufacturer(const char* name, const char* maker, OSType type,
                                                       Component* component, unsigned long* device);
}  // namespace QTA
}  // namespace QLW

// The exported client functions of the private selectors.
extern "C" {
// Like the functions below, this sends a private selector through the component mechanism. The
// result is 0 when the method returned normally, or the code of the exception that ended it.
ComponentResult VideoOutGetEchoPortParams(ComponentInstance ci, QLW::VO::EchoPortParams* params);
ComponentResult VideoOutSetTimeCode(ComponentInstance ci, TimeCodeDef* def, TimeCodeRecord* rec);
ComponentResult VideoOutSetDownstreamKeyerMode(ComponentInstance ci, int mode, long value, int flag);
ComponentResult VideoOutGetDownstreamKeyerMode(ComponentInstance ci, int* mode, long* value, int* flag);
ComponentResult VideoOutDownloadDSKGraphic(ComponentInstance ci, QLW::VO::VideoOutDSKGraphicInfo* info, void* data);
ComponentResult VideoOutGetCurrentFrameTime(ComponentInstance ci, unsigned long* a, unsigned long* b,
                                            unsigned long* c, unsigned long* d);
}
