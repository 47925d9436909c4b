// Decompression through the base decompressor and its sub-codecs, the choice
// of decompressor by destination, and asynchronous completion.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "vyximagecodec.h"

namespace {

// SubEntry is registered for the image type kSub under the manufacturer kTest. A sequence begun on
// a kSub description reaches it, and it answers a few selectors itself, leaves the rest to the
// base decompressor and notes its calls in the shared log that the tests read back. LateEntry,
// further down, only queues frames for a test to finish.
constexpr OSType kSub = VyxFourCC("tsub");
constexpr OSType kTest = VyxFourCC("test");

// What the sub-codec was asked, in order, with the thread of each draw.
std::mutex g_logLock;
std::vector<int16_t> g_calls;
std::thread::id g_drawThread;
// Set this and g_wanted before a sequence begins: SubEntry reads the flag in its initialize call
// and the list in its preflight call.
bool g_useWorkFunction = false;
std::vector<OSType> g_wanted = {VyxFourCC("2vuy")};

void Log(int16_t s) {
  std::lock_guard<std::mutex> g(g_logLock);
  g_calls.push_back(s);
}

struct SubCodec {
  ComponentInstance self = 0, base = 0;
  Handle wanted = nullptr;
};

// One byte per pixel: the frame's bytes copied into the band row by row.
struct BandRecord {
  long width, height, rowBytes;
};

// Runs either through the draw-band selector or directly as the work function handed to the base.
// The second way can be on another thread, so the call and its thread are stored together under
// one lock.
ComponentResult DrawBand(void* storage, ImageSubCodecDecompressRecord* drp) {
  (void)storage;
  {
    std::lock_guard<std::mutex> g(g_logLock);
    g_calls.push_back(kImageCodecDrawBandSelect);
    g_drawThread = std::this_thread::get_id();
  }
  auto* r = static_cast<BandRecord*>(drp->userDecompressRecord);
  // Source rows are packed at the image width, while destination rows lie rowBytes apart. With a
  // width of 4 and rowBytes of 16, row 2 is read at offset 8 and written at offset 32.
  for (long y = 0; y < r->height; ++y)
    std::memcpy(drp->baseAddr + y * drp->rowBytes, drp->codecData + y * r->width, size_t(r->width));
  return noErr;
}

ComponentResult SubEntry(ComponentParameters* params, Handle storage) {
  auto* c = reinterpret_cast<SubCodec*>(storage);
  const ComponentInstance self = vyxqt::Self(params);
  switch (params->what) {
    case kComponentOpenSelect: {
      auto* fresh = new SubCodec;
      fresh->self = self;
      // Later calls get this record back as their storage argument, which is where c comes from.
      SetComponentInstanceStorage(self, reinterpret_cast<Handle>(fresh));
      fresh->base = OpenDefaultComponent(decompressorComponentType, VyxFourCC("base"));
      if (fresh->base == 0) return noCodecErr;
      // With this instance as its target, the base sends its calls back here, so the initialize,
      // preflight and band selectors arrive in SubEntry.
      ComponentSetTarget(fresh->base, self);
      fresh->wanted = NewHandleClear(16);
      return noErr;
    }
    case kComponentCloseSelect:
      if (c) {
        // The base goes first, while the record that holds its instance still exists.
        CloseComponent(c->base);
        DisposeHandle(c->wanted);
        delete c;
      }
      return noErr;
    case kImageCodecInitializeSelect: {
      Log(params->what);
      auto* caps = vyxqt::Arg<ImageSubCodecDecompressCapabilities*>(params, 0);
      // The base supplies a userDecompressRecord of this size. The begin-band call fills it and
      // DrawBand reads it.
      caps->decompressRecordSize = sizeof(BandRecord);
      caps->canAsync = g_useWorkFunction;
      if (g_useWorkFunction) {
        ComponentMPWorkFunctionUPP fn = nullptr;
        void* refCon = nullptr;
        // Offers DrawBand, with c as its storage, as the function the base may run on a worker.
        // The returned fn and refCon are not needed here.
        ImageCodecGetBaseMPWorkFunction(c->base, &fn, &refCon, DrawBand, c);
      }
      return noErr;
    }
    case kImageCodecPreflightSelect: {
      Log(params->what);
      auto* p = vyxqt::Arg<CodecDecompressParams*>(params, 0);
      // The list ends with a zero, hence one entry more than g_wanted: two wanted types take 12
      // bytes, and an empty list is a lone zero. The data pointer is fetched after the resize
      // because resizing can move the block.
      SetHandleSize(c->wanted, Size((g_wanted.size() + 1) * sizeof(OSType)));
      auto* list = reinterpret_cast<OSType*>(c->wanted->data);
      for (size_t i = 0; i < g_wanted.size(); ++i) list[i] = g_wanted[i];
      list[g_wanted.size()] = 0;
      p->wantedDestinationPixelTypes = c->wanted;
      // A minimum band as high as the image makes the base ask for the whole frame at once.
      // DrawBand relies on this, since it copies all rows in one call.
      p->capabilities->bandMin = VyxImageDesc(p->imageDescription)->height;
      return noErr;
    }
    case kImageCodecBeginBandSelect: {
      Log(params->what);
      auto* p = vyxqt::Arg<CodecDecompressParams*>(params, 0);
      auto* drp = vyxqt::Arg<ImageSubCodecDecompressRecord*>(params, 1);
      // The draw call receives only the decompress record, not the image description, so the size
      // is saved here for it.
      auto* r = static_cast<BandRecord*>(drp->userDecompressRecord);
      r->width = VyxImageDesc(p->imageDescription)->width;
      r->height = VyxImageDesc(p->imageDescription)->height;
      // Moves the base address to the corner of the destination rectangle, at one byte per pixel.
      // A top of 2 and a left of 3 with rowBytes of 16 would add 35.
      drp->baseAddr += long(p->dstRect.top) * drp->rowBytes + p->dstRect.left;
      drp->frameType = kCodecFrameTypeKey;
      return noErr;
    }
    case kImageCodecDrawBandSelect:
      return DrawBand(c, vyxqt::Arg<ImageSubCodecDecompressRecord*>(params, 0));
    case kImageCodecEndBandSelect:
      Log(params->what);
      return noErr;
    default:
      // Whatever is not handled above belongs to the base, which then drives the band calls.
      return DelegateComponentCall(params, c->base);
  }
}

// A decompressor that takes any destination and reports each frame later,
// from another thread, after writing into the frame it was given.
struct Deferred {
  // A plain copy of the parameters: pointers inside it, such as frameTime, still refer to the
  // sequence's storage and are followed after the decompress call has returned.
  CodecDecompressParams params;
  Ptr data;
};
std::vector<Deferred> g_deferred;

// Keeps no state per instance. Preflight falls to the default case, so no list of wanted pixel
// types is given and no destination is ruled out.
ComponentResult LateEntry(ComponentParameters* params, Handle) {
  switch (params->what) {
    case kComponentOpenSelect:
    case kComponentCloseSelect:
      return noErr;
    case kImageCodecBandDecompressSelect: {
      auto* p = vyxqt::Arg<CodecDecompressParams*>(params, 0);
      // Takes a lock on the destination only for frames with a completion record. Nobody releases
      // it here: the completion report or an explicit unlock has to.
      if (p->completionProcRecord) ICMSequenceLockBits(p->sequence, &p->dstPixMap, 0);
      g_deferred.push_back({*p, p->data});
      return noErr;
    }
    default:
      return badComponentSelector;
  }
}

class ImageDecompression : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    VyxRegisterComponent({decompressorComponentType, kSub, kTest, 0, 0}, SubEntry, "sub-codec", "");
    VyxRegisterComponent({decompressorComponentType, VyxFourCC("late"), kTest, 0, 0}, LateEntry, "late", "");
  }
  // Also called by hand inside a test, to start each pass of a loop with an empty log and default
  // settings.
  void SetUp() override {
    g_calls.clear();
    g_deferred.clear();
    g_useWorkFunction = false;
    g_wanted = {VyxFourCC("2vuy")};
  }

  // The handle starts zeroed, so fields not set here are zero. The caller disposes of it.
  static ImageDescriptionHandle Description(OSType type, int16_t w, int16_t h) {
    ImageDescriptionHandle d = NewHandleClear(sizeof(ImageDescription));
    ImageDescription* id = VyxImageDesc(d);
    id->idSize = sizeof(ImageDescription);
    id->cType = type;
    id->width = w;
    id->height = h;
    id->depth = 24;
    return d;
  }
};

TEST_F(ImageDecompression, TheBaseDecompressorDrivesItsSubCodecInOrderIntoTheDestinationRect) {
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker ? "work function" : "draw-band selector");
    SetUp();
    g_useWorkFunction = worker;
    // The filler 0xEE cannot be mistaken for frame data, whose bytes run from 1 to 12, so a write
    // outside the image rectangle shows up.
    std::vector<uint8_t> pixels(16 * 8, 0xEE);
    const Rect bounds{0, 0, 8, 16};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorldFromPtr(&world, VyxFourCC("2vuy"), &bounds, nullptr, nullptr, 0, pixels.data(), 16), noErr);
    ImageDescriptionHandle desc = Description(kSub, 4, 3);
    ImageSequence seq = 0;
    ASSERT_EQ(DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                      codecNormalQuality, 0),
              noErr);
    std::vector<char> frame(12);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = char(i + 1);
    ASSERT_EQ(DecompressSequenceFrameNow(seq, frame.data(), long(frame.size()), 0, nullptr, nullptr), noErr);
    const std::vector<int16_t> order = {kImageCodecInitializeSelect, kImageCodecPreflightSelect,
                                        kImageCodecBeginBandSelect, kImageCodecDrawBandSelect,
                                        kImageCodecEndBandSelect};
    // Each selector appears exactly once, so one frame means one band and one draw whichever way
    // the draw is reached.
    EXPECT_EQ(g_calls, order);
    if (worker) {
      EXPECT_NE(g_drawThread, std::this_thread::get_id());
    }
    // Inside the 4 by 3 corner a pixel holds its source byte: x 3, y 2 gives 2 * 4 + 3 + 1 = 12.
    // Everything else keeps the filler.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        EXPECT_EQ(pixels[size_t(y * 16 + x)], y < 3 && x < 4 ? uint8_t(y * 4 + x + 1) : 0xEE) << x << "," << y;
    EXPECT_EQ(frame[0], 1);
    CDSequenceEnd(seq);
    DisposeHandle(desc);
    DisposeGWorld(world);
  }
}

TEST_F(ImageDecompression, ADecompressorWhoseListLacksTheDestinationIsPassedOver) {
  struct Case {
    std::vector<OSType> wanted;
    OSType destination;
    bool subCodecDraws;
  };
  // The wanted type may stand anywhere in the list, as the second case shows. A list without the
  // destination, or with nothing in it, sends the choice on to the other decompressor.
  const Case cases[] = {
      {{VyxFourCC("2vuy")}, VyxFourCC("2vuy"), true},
      {{32, VyxFourCC("2vuy")}, VyxFourCC("2vuy"), true},
      {{VyxFourCC("2vuy")}, VyxFourCC("PlmX"), false},
      {{}, VyxFourCC("2vuy"), false},
  };
  // A second decompressor for the type that takes any destination.
  static bool registered = false;
  // The component stays registered after the test, so the flag prevents a second registration when
  // the test is repeated in one process.
  if (!registered) {
    VyxRegisterComponent({decompressorComponentType, kSub, VyxFourCC("othr"), 0, 0}, LateEntry, "other", "");
    registered = true;
  }
  for (const Case& c : cases) {
    g_wanted = c.wanted;
    const Rect bounds{0, 0, 2, 2};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, c.destination, &bounds, nullptr, nullptr, 0), noErr);
    ImageDescriptionHandle desc = Description(kSub, 2, 2);
    ImageSequence seq = 0;
    ASSERT_EQ(DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, 0, 0),
              noErr);
    ComponentDescription cd{};
    // The chosen decompressor is identified by its manufacturer, the one field in which the two
    // candidates' descriptions differ.
    GetComponentInfo(VyxComponentOfInstance(VyxSequenceDecompressor(seq)), &cd, nullptr, nullptr, nullptr);
    EXPECT_EQ(cd.componentManufacturer, c.subCodecDraws ? kTest : VyxFourCC("othr")) << c.destination;
    CDSequenceEnd(seq);
    DisposeHandle(desc);
    DisposeGWorld(world);
  }
}

struct Completion {
  std::vector<std::pair<OSErr, int16_t>> reports;
};
// The refcon carries the Completion's address. The reports come in on the reporter thread without
// a lock, which works because the test reads them only after joining it.
void Completed(OSErr err, int16_t flags, long refcon) {
  reinterpret_cast<Completion*>(refcon)->reports.emplace_back(err, flags);
}

TEST_F(ImageDecompression, AnAsynchronousFrameKeepsItsOwnCopyUntilItIsReportedDone) {
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  ImageDescriptionHandle desc = Description(VyxFourCC("late"), 2, 2);
  ImageSequence seq = 0;
  ASSERT_EQ(DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, 0, 0), noErr);
  Completion done;
  // Both records point at the same Completion, so the order of the two reports can be checked as
  // well as their contents.
  ICMCompletionProcRecord first{Completed, reinterpret_cast<long>(&done)};
  ICMCompletionProcRecord second{Completed, reinterpret_cast<long>(&done)};
  ICMFrameTimeRecord when{};
  when.value = 1001;
  when.scale = 30000;
  when.duration = 1001;
  when.rate = 0x10000;
  std::vector<char> a(64, 'a'), b(64, 'b');
  ASSERT_EQ(DecompressSequenceFrameWhen(seq, a.data(), 64, 0, nullptr, &first, &when), noErr);
  ASSERT_EQ(DecompressSequenceFrameWhen(seq, b.data(), 64, 0, nullptr, &second, nullptr), noErr);
  ASSERT_EQ(g_deferred.size(), 2u);
  // One lock for each queued frame, taken in LateEntry.
  EXPECT_EQ(VyxSequenceLockCount(seq), 2);
  ASSERT_NE(g_deferred[0].params.frameTime, nullptr);
  EXPECT_EQ(g_deferred[0].params.frameTime->value, 1001);
  EXPECT_EQ(g_deferred[1].params.frameTime, nullptr);
  EXPECT_EQ(g_deferred[0].params.conditionFlags & (codecConditionFirstBand | codecConditionLastBand | codecConditionFirstFrame),
            codecConditionFirstBand | codecConditionLastBand | codecConditionFirstFrame);
  EXPECT_EQ(g_deferred[1].params.conditionFlags & codecConditionFirstFrame, 0u);
  // Each frame has bytes of its own, not the caller's, that stay until done.
  EXPECT_NE(g_deferred[0].data, a.data());
  EXPECT_NE(g_deferred[0].data, g_deferred[1].data);
  // The frames finish in reverse order. Writing to the first frame's data after the second is
  // reported done shows that one completion does not release the other's bytes.
  std::thread reporter([&] {
    g_deferred[1].data[0] = 'x';
    ICMDecompressComplete(seq, noErr, codecCompletionSource | codecCompletionDest | codecCompletionUnlockBits, &second);
    g_deferred[0].data[0] = 'y';
    ICMDecompressComplete(seq, codecDroppedFrameErr, codecCompletionSource | codecCompletionDest, &first);
  });
  reporter.join();
  EXPECT_EQ(a[0], 'a');
  EXPECT_EQ(b[0], 'b');
  ASSERT_EQ(done.reports.size(), 2u);
  // The flags arrive as they were passed: 0x13 is source, destination and unlock bits together,
  // 0x3 the first two alone.
  EXPECT_EQ(done.reports[0], std::make_pair(OSErr(noErr), int16_t(0x13)));
  EXPECT_EQ(done.reports[1], std::make_pair(OSErr(codecDroppedFrameErr), int16_t(0x3)));
  // Only the report with the unlock flag dropped a lock, from 2 to 1. The other lock has to be
  // released by hand.
  EXPECT_EQ(VyxSequenceLockCount(seq), 1);
  EXPECT_EQ(ICMSequenceUnlockBits(seq, 0), noErr);
  EXPECT_EQ(VyxSequenceLockCount(seq), 0);
  CDSequenceEnd(seq);
  DisposeHandle(desc);
  DisposeGWorld(world);
}

TEST_F(ImageDecompression, NoDecompressorForTheTypeFailsToBegin) {
  const Rect bounds{0, 0, 2, 2};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  ImageDescriptionHandle desc = Description(VyxFourCC("none"), 2, 2);
  // Starts at a nonzero value so that the failed begin can be seen to reset it to 0, which the
  // frame call below then rejects.
  ImageSequence seq = 7;
  EXPECT_EQ(DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, nullptr, srcCopy, nullptr, 0, 0, 0),
            noCodecErr);
  EXPECT_EQ(seq, 0u);
  std::vector<char> frame(4);
  EXPECT_EQ(DecompressSequenceFrameNow(seq, frame.data(), 4, 0, nullptr, nullptr), paramErr);
  DisposeHandle(desc);
  DisposeGWorld(world);
}

}  // namespace
