/*
 * Builds and tears down the shared video-output object and routes component calls to it. A call
 * arrives at Entry, which turns exceptions into result codes, and Call picks the method by
 * selector or passes the request to the delegate component. The first open constructs the object,
 * which stores itself in the component's reference constant; later opens find it there and raise
 * openCount_, and the last close disposes of it. Construction needs the logger and the muxer with
 * a locked stream, while the key decompressor, sound output and clock may be absent. The client
 * functions at the end pack their arguments in the order Call unpacks them.
 */
#include "videooutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "qtutilities.h"
#include "zkr4line21captioner.h"

namespace QLW {
namespace VO {

// Opens the default video-output component as the delegate and makes this instance its target. The
// delegate is closed by hand when targeting fails, because the destructor does not run for an
// object whose constructor throws.
VideoOutput::VideoOutput(ComponentInstance self) : component_(self) {
  if (OpenADefaultComponent(QTVideoOutputComponentType, QTVideoOutputComponentBaseSubType, &delegate_) != noErr ||
      delegate_ == 0)
    throw LWE::BadInitialization();
  if (ComponentSetTarget(delegate_, self) != noErr) {
    CloseComponent(delegate_);
    delegate_ = 0;
    throw LWE::BadInitialization();
  }
}

VideoOutput::~VideoOutput() {
  if (delegate_) CloseComponent(delegate_);
  delegate_ = 0;
}

namespace Brisa {

// The top byte comes first, so the code of "v210" prints in reading order; 32 prints as two blanks
// and "32".
FourChars::FourChars(uint32_t code) {
  if (code < 64) {
    std::snprintf(text, sizeof text, "  %02u", unsigned(code));
  } else {
    for (int i = 0; i < 4; ++i) text[i] = char(code >> (24 - 8 * i));
    text[4] = 0;
  }
}

// A failed exchange reloads old with the counter's present value, so each retry computes next
// afresh. From 1 with delta -3 the result is 0 when clamped and -2 otherwise; a positive delta is
// not clamped.
long AtomicIncrement(long* counter, long delta, unsigned char clampAtZero) {
  long old = __atomic_load_n(counter, __ATOMIC_SEQ_CST);
  long next;
  do {
    next = old + delta;
    if (clampAtZero && delta < 0 && next <= 0) next = 0;
  } while (!__atomic_compare_exchange_n(counter, &old, next, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
  return next;
}

// Does nothing before the logger exists or after Dispose. Text beyond 1023 characters is cut off,
// and the finished line is passed as an argument to "%s" so that percent signs in it are not read
// as format codes again.
void VideoOutput::Log(int32_t level, const char* format, ...) {
  if (logger_ == nullptr) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  logger_->LogMsg(level, "%s", line);
}

// Acquires resources in dependency order. If this body throws, only the base destructor runs, so
// the failure paths after the logger call Dispose themselves before throwing.
VideoOutput::VideoOutput(ComponentInstance self)
    : QLW::VO::VideoOutput(self), instance_(self), self_(VyxComponentOfInstance(self)) {
  logger_ = AllocCLogProducer("vout", 0);
  if (logger_ == nullptr) {
    std::printf("Eek! Couldn't allocate CLogProducer!");
    throw LWE::BadAllocation();
  }
  hostApp_ = GetCurrentAppID();

  // Describes both pixel formats to the Image Compression Manager as 20 bits per pixel. The gamma
  // level is 16.16 fixed point: 0x23333 / 65536 is about 2.2.
  ICMPixelFormatInfo info;
  std::memset(&info, 0, sizeof info);
  info.size = 100;
  info.bitsPerPixel[0] = 20;
  info.defaultGammaLevel = 0x23333;
  ICMSetPixelFormatInfo(VyxFourCC("v210"), &info);
  ICMSetPixelFormatInfo(VyxFourCC("PlmX"), &info);

  if (Component key = FindSpecifiedComponent(VyxFourCC("imdc"), VyxFourCC("2vuy"), VyxFourCC("KeyG")))
    keyDecompressor_ = OpenComponent(key);
  if (keyDecompressor_ == 0) Log(4, " VideoOut couldn't open 'KeyG' Uncompressed 422 component!\n");

  // The component is opened before its reference constant is read. The muxer object behind it is
  // borrowed: Dispose closes the component instance and merely clears the pointer.
  if (Component mux = FindSpecifiedComponent(VyxFourCC("muxr"), VyxFourCC("PlmX"), VyxFourCC("VyxV"))) {
    muxerComponent_ = OpenComponent(mux);
    muxer_ = reinterpret_cast<QLW::Mux::Brisa::Muxer*>(GetComponentRefcon(mux));
  }
  if (muxer_ == nullptr) {
    std::printf(" VideoOut couldn't find Muxer instance!");
    std::fflush(stdout);
    Dispose();
    throw LWE::BadAllocation();
  }
  logger_->sink = muxer_;

  if (GetAssociatedSoundOutput() != noErr) Log(4, "couldn't find halx sdev corresponding to device\n");

  streamIndex_ = muxer_->GetStreamIndex();
  if (!muxer_->LockStream(streamIndex_, 0)) {
    Log(4, " VideoOut couldn't lock Muxer stream!\n");
    Dispose();
    throw LWE::BadAllocation();
  }
  // Set only after the lock succeeds, so that Dispose does not unlock a stream this object never
  // held.
  lockedStream_ = true;

  if (Component clock = FindSpecifiedComponent(VyxFourCC("clok"), VyxFourCC("PlmX"), VyxFourCC("VyxV")))
    clock_ = OpenComponent(clock);

  // From here on, Open finds this object and shares it. The failure exits above are already past
  // at this point.
  SetComponentRefcon(self_, reinterpret_cast<intptr_t>(this));

  if (muxer_->CanDoProRes()) InitOutputInfoListProRes();
  else InitOutputInfoList();

  QLW::Brisa::Settings current;
  muxer_->GetSettings(&current);
  // Starts from the lowest mode number, or 0 for an empty list, and then takes the first mode that
  // agrees with the muxer's current settings in all four compared values.
  displayMode = outputInfoList.empty() ? 0 : outputInfoList.begin()->first;
  for (const auto& mode : outputInfoList) {
    const VideoOutputInfo& m = mode.second;
    if (m.frameRate == current.frameRate && m.frameGeometry == current.frameGeometry &&
        m.frameFormat == current.videoOutFormat && m.standard == current.standard) {
      displayMode = mode.first;
      break;
    }
  }
  SetDisplayMode(displayMode, true);
}

VideoOutput::~VideoOutput() { Dispose(); }

// Runs from Close, from the destructor and from a failing constructor, so it may run twice on one
// object; each handle and pointer is therefore reset after its release. The reference constant is
// cleared first, so that no new open finds an object being taken apart, and the stream is given
// back while the muxer is still open.
void VideoOutput::Dispose() {
  if (self_) SetComponentRefcon(self_, 0);
  if (clock_) CloseComponent(clock_);
  clock_ = 0;
  if (muxer_ != nullptr && lockedStream_) {
    muxer_->UnlockStream(streamIndex_);
    muxer_->ReleaseStream(streamIndex_);
  }
  lockedStream_ = false;
  delete captioner_;
  captioner_ = nullptr;
  if (muxerComponent_) CloseComponent(muxerComponent_);
  muxerComponent_ = 0;
  muxer_ = nullptr;
  delete[] proResFrame_;
  proResFrame_ = nullptr;
  proResFrameSize_ = 0;
  delete[] proResDecompressFrame_;
  proResDecompressFrame_ = nullptr;
  proResDecompressFrameSize_ = 0;
  if (keyDecompressor_) CloseComponent(keyDecompressor_);
  keyDecompressor_ = 0;
  // The sink is the muxer, whose component is closed by now, so it is detached before the logger
  // is deleted.
  if (logger_) logger_->sink = nullptr;
  delete logger_;
  logger_ = nullptr;
  if (displayModeList) QTDisposeAtomContainer(displayModeList);
  displayModeList = nullptr;
  if (!allRecords_.empty()) {
    for (QLW::Brisa::DecompressRecord* r : allRecords_) delete r;
    allRecords_.clear();
  }
  for (QLW::Brisa::DecompressRecord* r : skippedQ_) delete r;
  skippedQ_.clear();
  freeQ_.clear();
  pendingQ_.clear();
  immediateQ_.clear();
  hardwareQ_.clear();
}

// Lists the selectors answered here or by the delegate: 2 to 4, for example, have no case in Call
// and go on to the delegate. Selector 262 depends on whether the muxer can do a graphic key.
bool VideoOutput::CanDo(int16_t s) const {
  if (s == -13 || s == -12 || s == -11 || s == -4 || s == -3 || s == -2 || s == -1) return true;
  if ((s >= 1 && s <= 8) || (s >= 10 && s <= 18) || (s >= 256 && s <= 261) || s == 537) return true;
  if (s == 262) return muxer_ != nullptr && muxer_->CanDoGraphicDSK();
  return false;
}

int32_t VideoOutput::Version() const { return 0x10100; }

void VideoOutput::GetDisplayMode(long* mode) {
  if (mode) *mode = displayMode;
}

OSType VideoOutput::GetModeFourCC() { return settings.fourCC; }

bool VideoOutput::IsSDStandard() { return settings.standard == 2 || settings.standard == 3; }

QLW::Mux::Brisa::Muxer* VideoOutput::Muxer() { return muxer_; }

// An unknown mode gives the size of the first listed mode but still returns false; an empty list
// gives 0 by 0. Callers must check the result to know whether the size belongs to the current
// mode.
bool VideoOutput::GetVideoOutDimensions(unsigned long& width, unsigned long& height) {
  auto it = outputInfoList.find(displayMode);
  bool found = it != outputInfoList.end();
  if (!found) {
    Log(7, "VideoOutput::GetVideoOutDimensions - mode not found!\n");
    it = outputInfoList.begin();
  }
  if (it == outputInfoList.end()) {
    width = height = 0;
    return false;
  }
  width = (unsigned long)it->second.width;
  height = (unsigned long)it->second.height;
  return found;
}

OSType VideoOutput::GetVideoOutCodecFormat() {
  auto it = outputInfoList.find(displayMode);
  return it == outputInfoList.end() ? 0 : it->second.fourCC;
}

// The base is this object's own address, not pixel memory, so nothing may be drawn through it.
void VideoOutput::GetGWorldParameters(Ptr* base, long* rowBytes, CTabHandle* colorTable) {
  Log(7, "VideoOutput::GetGWorldParameters\n");
  if (base) *base = reinterpret_cast<Ptr>(this);
  if (rowBytes) *rowBytes = 256;
  if (colorTable) *colorTable = nullptr;
}

// Created on first use and owned by this object; Dispose deletes it, so callers must not.
CZKR4Line21Captioner* VideoOutput::GetCaptioner() {
  if (captioner_ == nullptr) captioner_ = new CZKR4Line21Captioner();
  return captioner_;
}

// --- Entry and dispatcher ----------------------------------------------------------------

namespace {

// Reads one parameter word as the wanted type. Arguments sent through VyxCallComponent are read
// last first, so index 0 is the final one; those sent as a word array are read in the order of the
// array.
template <typename T>
T P(ComponentParameters* p, int i) {
  const intptr_t w = p->params[i];
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<T>(w);
  else return static_cast<T>(w);
}

// Storage stays null until the object is ready. If the constructor throws, a later close therefore
// finds nothing to release and other selectors get -1.
ComponentResult Open(ComponentParameters* p) {
  const ComponentInstance self = P<ComponentInstance>(p, 0);
  SetComponentInstanceStorage(self, nullptr);
  auto* object = reinterpret_cast<VideoOutput*>(GetComponentRefcon(self));
  if (object == nullptr) object = new VideoOutput(self);
  ++object->openCount_;
  SetComponentInstanceStorage(self, reinterpret_cast<Handle>(object));
  return noErr;
}

ComponentResult Close(VideoOutput* object) {
  if (object == nullptr) return noErr;
  if (--object->openCount_ <= 0) {
    object->Dispose();
    delete object;
  }
  return noErr;
}

// Open and close come before the null test, since an open arrives before any storage is set. The
// methods' return values are dropped, except for the can-do and version answers, so their failures
// reach the client only as exceptions.
ComponentResult Call(ComponentParameters* p, VideoOutput* o) {
  switch (p->what) {
  case kComponentOpenSelect: return Open(p);
  case kComponentCloseSelect: return Close(o);
  default: break;
  }
  if (o == nullptr) return -1;
  switch (p->what) {
  // The selector is cut to 16 bits and made signed again, so 0xFFF4 is seen as -12.
  case kComponentCanDoSelect: return o->CanDo(int16_t(P<intptr_t>(p, 0) & 0xFFFF)) ? 1 : 0;
  case kComponentVersionSelect: return o->Version();
  case -11:
    o->GetComponentPropertyInfo(P<unsigned long>(p, 4), P<unsigned long>(p, 3), P<unsigned long*>(p, 2),
                                P<unsigned long*>(p, 1), P<unsigned long*>(p, 0));
    return 0;
  case -12:
    o->GetComponentProperty(P<unsigned long>(p, 4), P<unsigned long>(p, 3), P<unsigned long>(p, 2),
                            P<void*>(p, 1), P<unsigned long*>(p, 0));
    return 0;
  case -13:
    o->SetComponentProperty(P<unsigned long>(p, 3), P<unsigned long>(p, 2), P<unsigned long>(p, 1),
                            P<const void*>(p, 0));
    return 0;
  case 1: o->GetDisplayModeList(P<QTAtomContainer*>(p, 0)); return 0;
  case 5: o->Begin(); return 0;
  case 6: o->End(); return 0;
  case 7: o->SetDisplayMode(P<long>(p, 0), false); return 0;
  case 8: o->GetDisplayMode(P<long*>(p, 0)); return 0;
  case 13: o->GetGWorldParameters(P<Ptr*>(p, 2), P<long*>(p, 1), P<CTabHandle*>(p, 0)); return 0;
  case 14: o->GetIndSoundOutput(P<long>(p, 1), P<Component*>(p, 0)); return 0;
  case 15: o->GetClock(P<ComponentInstance*>(p, 0)); return 0;
  case 16: o->SetEchoPort(P<CGrafPtr>(p, 0)); return 0;
  case 256: o->GetEchoPortParams(P<EchoPortParams*>(p, 0)); return 0;
  case 257: o->SetTimeCode(P<TimeCodeDef*>(p, 1), P<TimeCodeRecord*>(p, 0)); return 0;
  case 258: o->SetDownstreamKeyerMode(P<int>(p, 0), P<long>(p, 1), P<int>(p, 2)); return 0;
  case 259: o->GetDownstreamKeyerMode(P<int*>(p, 0), P<long*>(p, 1), P<int*>(p, 2)); return 0;
  case 260: o->SetDownstreamKeyerAudioMode(P<int>(p, 0)); return 0;
  case 261: o->GetDownstreamKeyerAudioMode(P<int*>(p, 0)); return 0;
  case 262: o->DownloadDSKGraphic(P<VideoOutDSKGraphicInfo*>(p, 0), P<void*>(p, 1)); return 0;
  case 537:
    o->GetCurrentFrameTime(P<unsigned long*>(p, 3), P<unsigned long*>(p, 2), P<unsigned long*>(p, 1),
                           P<unsigned long*>(p, 0));
    return 0;
  default:
    return DelegateComponentCall(p, o->delegate_);
  }
}

}  // namespace

// No C++ exception may pass into the component caller. The three types with a code return it;
// anything else, including a failed construction or allocation, becomes -1.
ComponentResult Entry(ComponentParameters* params, VideoOutput* storage) {
  try {
    return Call(params, storage);
  } catch (const LWE::OSErr& e) {
    return e.code;
  } catch (const LWE::OSStatus& e) {
    return e.code;
  } catch (const LWE::IOReturn& e) {
    return e.code;
  } catch (...) {
    return -1;
  }
}

namespace {
ComponentResult RegisteredEntry(ComponentParameters* params, Handle storage) {
  return Entry(params, reinterpret_cast<VideoOutput*>(storage));
}
}  // namespace

// Repeated calls are harmless: a component already registered under this description is returned
// instead of a second one.
Component RegisterVideoOutput() {
  const ComponentDescription cd{VyxFourCC("vout"), VyxFourCC("PlmX"), VyxFourCC("VyxV"), 0, 0};
  if (Component c = FindNextComponent(0, &cd)) return c;
  return VyxRegisterComponent(cd, RegisteredEntry, "Vyx Video Output", "");
}

}  // namespace Brisa
}  // namespace VO
}  // namespace QLW

// --- Client functions --------------------------------------------------------------------


extern "C" {

ComponentResult VideoOutGetEchoPortParams(ComponentInstance ci, QLW::VO::EchoPortParams* params) {
  return VyxCallComponent(ci, 256, params);
}

ComponentResult VideoOutSetTimeCode(ComponentInstance ci, TimeCodeDef* def, TimeCodeRecord* rec) {
  return VyxCallComponent(ci, 257, def, rec);
}

// The words stand in the order in which Call reads them for selector 258, mode at index 0.
// Changing one side alone would swap the arguments.
ComponentResult VideoOutSetDownstreamKeyerMode(ComponentInstance ci, int mode, long value, int flag) {
  const intptr_t words[3] = {intptr_t(mode), intptr_t(value), intptr_t(flag)};
  return VyxCallComponentWords(ci, 258, words, 3);
}

ComponentResult VideoOutGetDownstreamKeyerMode(ComponentInstance ci, int* mode, long* value, int* flag) {
  const intptr_t words[3] = {intptr_t(mode), intptr_t(value), intptr_t(flag)};
  return VyxCallComponentWords(ci, 259, words, 3);
}

ComponentResult VideoOutDownloadDSKGraphic(ComponentInstance ci, QLW::VO::VideoOutDSKGraphicInfo* info, void* data) {
  const intptr_t words[2] = {intptr_t(info), intptr_t(data)};
  return VyxCallComponentWords(ci, 262, words, 2);
}

ComponentResult VideoOutGetCurrentFrameTime(ComponentInstance ci, unsigned long* a, unsigned long* b,
                                            unsigned long* c, unsigned long* d) {
  return VyxCallComponent(ci, 537, a, b, c, d);
}

}  // extern "C"
