// The transfer decompressor in front of the video output on a simulated
// device: the muxer and the video output registered in this process, a
// display mode begun, the decompressors registered, and decompression
// sequences into the output's 'PlmX' world.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "velko.h"
#include "votestutil.h"
#include "vyximagecodec.h"

namespace velkotest {

using votest::TestMuxer;

// Every report that reaches the host's completion routine.
struct Report {
  OSErr err;
  int16_t flags;
};

inline void Completed(OSErr err, int16_t flags, long refcon) {
  reinterpret_cast<std::vector<Report>*>(refcon)->push_back({err, flags});
}

class VelkoTest : public votest::VideoOutputTest {
protected:
  // Opens the output in the display mode and begins it.
  void Start(const std::string& mode, OSType host = VyxFourCC("TVOD"), bool capabilities = true) {
    TestMuxer& m = MakeMuxer(DEVICE_ID_PELM4, capabilities);
    m.applySettings = true;
    m.SetRecordPixels(true);
    Configure(m);
    ASSERT_EQ(Open(host), 0);
    int id = 0;
    for (const auto& e : Object().outputInfoList)
      if (mode == e.second.name) id = e.first;
    ASSERT_NE(id, 0) << mode;
    ASSERT_EQ(QTVideoOutputSetDisplayMode(vo, id), 0);
    ASSERT_EQ(QTVideoOutputBegin(vo), 0);
    begun = true;
    velko::RegisterTransferCodec();
    completion.completionProc = Completed;
    completion.completionRefCon = reinterpret_cast<long>(&reports);
  }
  virtual void Configure(TestMuxer&) {}
  void TearDown() override {
    for (ImageSequence s : sequences) CDSequenceEnd(s);
    if (world) DisposeGWorld(world);
    if (vo && begun) QTVideoOutputEnd(vo);
    votest::VideoOutputTest::TearDown();
  }

  // A sequence for the description into a 'PlmX' world of its size; 0 when
  // it cannot begin.
  ImageSequence Begin(ImageDescriptionHandle desc) {
    const ImageDescription* id = VyxImageDesc(desc);
    const Rect bounds{0, 0, id->height, id->width};
    if (world == nullptr && QTNewGWorld(&world, VyxFourCC("PlmX"), &bounds, nullptr, nullptr, 0) != noErr) return 0;
    ImageSequence seq = 0;
    if (DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, codecNormalQuality,
                                0) != noErr)
      return 0;
    sequences.push_back(seq);
    return seq;
  }
  // A sequence for a plain description of the type and size.
  ImageSequence Begin(OSType type, int16_t width, int16_t height, int16_t depth = 24) {
    ImageDescriptionHandle desc = Description(type, width, height, depth);
    const ImageSequence seq = Begin(desc);
    DisposeHandle(desc);
    return seq;
  }
  // The manufacturer of the decompressor drawing the sequence.
  static OSType DrawnBy(ImageSequence seq) {
    ComponentDescription cd{};
    GetComponentInfo(VyxComponentOfInstance(VyxSequenceDecompressor(seq)), &cd, nullptr, nullptr, nullptr);
    return cd.componentManufacturer;
  }
  static velko::CodecGlobals& Globals(ImageSequence seq) {
    return *reinterpret_cast<velko::CodecGlobals*>(GetComponentInstanceStorage(VyxSequenceDecompressor(seq)));
  }
  // An immediate frame (with a completion routine, no frame time).
  OSErr Immediate(ImageSequence seq, const std::vector<uint8_t>& sample, CodecFlags flags = 0) {
    return DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(sample.data())),
                                       long(sample.size()), flags, nullptr, &completion, nullptr);
  }
  // Raises output intervals until the reports reach the count.
  bool CycleUntil(size_t count, int cycles = 8) {
    for (int i = 0; i < cycles && reports.size() < count; ++i) muxer->RunFrameCycle();
    return reports.size() >= count;
  }

  static ImageDescriptionHandle Description(OSType type, int16_t width, int16_t height, int16_t depth = 24) {
    ImageDescriptionHandle h = NewHandleClear(sizeof(ImageDescription));
    ImageDescription* id = VyxImageDesc(h);
    id->idSize = sizeof(ImageDescription);
    id->cType = type;
    id->width = width;
    id->height = height;
    id->depth = depth;
    id->hRes = id->vRes = 72 << 16;
    return h;
  }

  bool begun = false;
  GWorldPtr world = nullptr;
  std::vector<ImageSequence> sequences;
  std::vector<Report> reports;
  ICMCompletionProcRecord completion{};
};

}  // namespace velkotest
