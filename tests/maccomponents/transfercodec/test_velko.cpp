// Frames through the transfer decompressor to the simulated device: native
// subtypes as they are, the limit of frames in flight, each frame reported
// once, the component's open refusals, properties and pre-decompress answers.
#include <random>

#include "velkotestutil.h"

using namespace velkotest;

namespace {

// The array reference takes exactly four characters and the terminator, so a literal of another
// length does not compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// The same seed gives the same bytes on every run, so a failure can be repeated, and different
// seeds tell one frame from the next.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = uint8_t(rng());
  return v;
}

// A sample is rowBytes times height, with no padding after the last row: 1440 * 486 = 699840 bytes
// for '2vuy'.
struct NativeCase {
  const char* mode;
  OSType type;
  int16_t width, height;
  uint32_t rowBytes;
};
// Names the case in test names (the default prints the object's bytes, pointers included).
void PrintTo(const NativeCase& c, std::ostream* os) { *os << c.mode; }

class NativeFrames : public VelkoTest, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(NativeFrames, ReachTheDeviceByteForByteAndAreReportedOnce) {
  const NativeCase& c = GetParam();
  Start(c.mode);
  const ImageSequence seq = Begin(c.type, c.width, c.height, 32);
  ASSERT_NE(seq, 0u);
  EXPECT_EQ(DrawnBy(seq), F("VyxV"));
  for (uint32_t frame = 0; frame < 2; ++frame) {
    // Each frame has its own seed, so a device still showing the first frame would fail the
    // comparison on the second.
    const std::vector<uint8_t> sample = Noise(size_t(c.rowBytes) * uint32_t(c.height), frame + 1);
    ASSERT_EQ(Immediate(seq, sample), noErr);
    // The reports are not cleared between frames, so the count waited for is the running total.
    ASSERT_TRUE(CycleUntil(frame + 1));
    EXPECT_EQ(reports[frame].err, noErr);
    EXPECT_EQ(reports[frame].flags, codecCompletionSource | codecCompletionDest);
    // Taking the log empties it, which is why one entry is expected on both passes.
    const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].transferred);
    EXPECT_TRUE(frames[0].pixels == sample) << "frame " << frame;
  }
  // One more cycle after both frames are done gives a second report of the same frame a chance to
  // appear.
  muxer->RunFrameCycle();
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(Globals(seq).pendingCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Subtypes, NativeFrames,
                         ::testing::Values(NativeCase{"525i29.97   8 Bit", F("2vuy"), 720, 486, 1440},
                                           NativeCase{"525i29.97 10 Bit", F("v210"), 720, 486, 1920},
                                           NativeCase{"1080p25 10 Bit RGB", F("R10k"), 1920, 1080, 7680},
                                           NativeCase{"1080p25 10 Bit RGB", F("R10g"), 1920, 1080, 7680}),
                         [](const ::testing::TestParamInfo<NativeCase>& i) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so the mode strings with their spaces and dots will not do. The
                           // subtype is read from its high byte down, as in 'v210'.
                           std::string n;
                           for (int k = 0; k < 4; ++k) {
                             const char ch = char(i.param.type >> (24 - 8 * k));
                             // The cast matters where char is signed, because isalnum is undefined
                             // for negative values other than EOF.
                             if (std::isalnum(uint8_t(ch))) n += ch;
                           }
                           return n;
                         });

class Frames : public VelkoTest {};

TEST_F(Frames, WithEveryForeignBufferTakenAFrameIsRefused) {
  Start("525i29.97   8 Bit");
  const ImageSequence seq = Begin(F("jpeg"), 720, 486);
  ASSERT_NE(seq, 0u);
  ASSERT_EQ(DrawnBy(seq), F("VyxV"));
  velko::CodecGlobals& g = Globals(seq);
  // Taking every buffer by hand leaves the pool empty before the frame arrives, so the refusal
  // does not depend on how fast frames are decoded.
  for (int i = 0; i < velko::kForeignBuffers; ++i)
    ASSERT_NE(velko::GetForeignFrameBuffer(&g, F("2vuy"), 720, 486, 1440), nullptr) << i;
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&g), 0);
  const std::vector<uint8_t> sample = Noise(4096, 3);
  EXPECT_EQ(Immediate(seq, sample), codecCantQueueErr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].err, codecCantQueueErr);
  EXPECT_EQ(reports[0].flags, codecCompletionSource | codecCompletionDest | 0x100);
  // The same frame without a completion routine gets memFullErr in place of codecCantQueueErr, and
  // the number of reports stays at one. The answer thus depends on whether the caller asked to be
  // told.
  EXPECT_EQ(DecompressSequenceFrameNow(seq, const_cast<Ptr>(reinterpret_cast<const char*>(sample.data())),
                                       long(sample.size()), 0, nullptr, nullptr),
            memFullErr);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(g.pendingCount, 0);
  // Given back by the data each holds; an address the pool does not hold is refused.
  EXPECT_EQ(velko::ReleaseForeignFrameBuffer(&g, g.foreign[4].data), 0);
  // The sample's own address was never handed out by the pool, so the release answers -1 and the
  // number of free buffers does not move.
  EXPECT_EQ(velko::ReleaseForeignFrameBuffer(&g, sample.data()), -1);
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&g), 1);
}

TEST_F(Frames, ARefusalTheOutputHasReportedIsNotReportedAgain) {
  Start("525i29.97 10 Bit");
  const ImageSequence seq = Begin(F("v210"), 720, 486);
  ASSERT_NE(seq, 0u);
  const std::vector<uint8_t> sample = Noise(1920 * 486, 5);
  // Scheduled frames wait in the output's sixty records until their time.
  const size_t slots = Object().freeQ_.size();
  // With no free records the very first frame would be the refused one, and nothing would be shown
  // about frames already waiting.
  ASSERT_GT(slots, 0u);
  // The loop runs once more than there are records: the last pass, i == slots, is the frame with
  // nowhere to go.
  for (size_t i = 0; i <= slots; ++i) {
    ICMFrameTimeRecord t{};
    t.value = int64_t(i) * 1001;
    t.scale = 30000;
    t.duration = 1001;
    t.rate = 0x10000;
    const OSErr e = DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(sample.data())),
                                                long(sample.size()), 0, nullptr, &completion, &t);
    if (i < slots) {
      ASSERT_EQ(e, noErr) << i;
    } else {
      EXPECT_EQ(e, codecCantQueueErr);
    }
  }
  // Nothing here runs a frame cycle, so the queued frames are still unreported and the single
  // report is the refusal. It came from the output, and the codec must not add a second one for
  // the same frame. The refused frame is not left in pendingCount either.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].err, codecCantQueueErr);
  EXPECT_EQ(Globals(seq).pendingCount, int32_t(slots));
}

TEST_F(Frames, AForeignFrameNothingCanDecodeIsBlackAndFails) {
  // No system decoder reads 'REDC' frames here.
  Start("525i29.97   8 Bit");
  const ImageSequence seq = Begin(F("REDC"), 720, 486);
  ASSERT_NE(seq, 0u);
  ASSERT_EQ(DrawnBy(seq), F("VyxV"));
  velko::CodecGlobals& g = Globals(seq);
  // The buffer it would take first, filled with something other than black.
  ASSERT_NE(velko::GetForeignFrameBuffer(&g, F("raw "), 720, 486, 2880), nullptr);
  // The fill has to come before the release, while the buffer is still held. Without it, memory
  // that happened to be black already would pass the check at the end.
  std::memset(g.foreign[0].data, 0x5A, g.foreign[0].length);
  velko::ReleaseForeignFrameBuffer(&g, g.foreign[0].data);
  const std::vector<uint8_t> sample = Noise(8192, 9);
  EXPECT_EQ(Immediate(seq, sample), noCodecErr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].err, noCodecErr);
  // Extra cycles let a late second report or a stray frame show up. The failed frame must reach
  // neither the device nor the completion routine again.
  for (int i = 0; i < 4; ++i) muxer->RunFrameCycle();
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(muxer->TakeFrames().empty());
  EXPECT_EQ(velko::AvailableForeignFrameBuffers(&g), velko::kForeignBuffers);
  // ARGB black: opaque alpha, zero colour.
  const uint8_t black[4] = {0xFF, 0, 0, 0};
  for (uint32_t at = 0; at < g.foreign[0].length; at += 4)
    ASSERT_EQ(std::memcmp(g.foreign[0].data + at, black, 4), 0) << at;
}

TEST_F(Frames, AnUncompressedSampleShorterThanItsRowsFails) {
  Start("525i29.97 10 Bit");
  // A v210 row of 720 pixels takes 1920 bytes, so 486 rows need 933120. Claiming 4000 a row raises
  // that to 1944000, and claiming 1000 does not lower it.
  struct Case {
    uint32_t rowb;  // 0: none
    size_t bytes;
    OSErr answer;
  } cases[] = {{0, 1920 * 486, noErr},
               {0, 1920 * 486 - 1, codecBadDataErr},
               {4000, 1920 * 486, codecBadDataErr},  // rows claimed wider than the sample holds
               {1000, 1920 * 486 - 1, codecBadDataErr},  // narrower than a v210 row is still a whole row
               {4000, 4000 * 486, noErr}};
  size_t expected = 0;
  for (const Case& c : cases) {
    ImageDescriptionHandle desc = Description(F("v210"), 720, 486);
    if (c.rowb != 0) {
      // The extension holds the row size high byte first, whatever the host's order: 4000 is
      // 0x0FA0 and is stored as 00 00 0F A0.
      const uint8_t be[4] = {uint8_t(c.rowb >> 24), uint8_t(c.rowb >> 16), uint8_t(c.rowb >> 8), uint8_t(c.rowb)};
      Handle ext = nullptr;
      ASSERT_EQ(PtrToHand(be, &ext, 4), noErr);
      ASSERT_EQ(AddImageDescriptionExtension(desc, ext, F("rowb")), noErr);
      // The description keeps its own copy of the extension, so this handle is still the caller's
      // to dispose of.
      DisposeHandle(ext);
    }
    const ImageSequence seq = Begin(desc);
    DisposeHandle(desc);
    ASSERT_NE(seq, 0u);
    const std::vector<uint8_t> sample = Noise(c.bytes, 13);
    EXPECT_EQ(Immediate(seq, sample), c.answer) << c.rowb << " " << c.bytes;
    // Refused samples count too: a case adds one report whether its frame is shown or fails, so
    // the total rises by one each time round.
    ++expected;
    ASSERT_TRUE(CycleUntil(expected));
    EXPECT_EQ(reports.back().err, c.answer);
    const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
    EXPECT_EQ(frames.size(), c.answer == noErr ? 1u : 0u);
  }
}

TEST_F(Frames, ScheduledRatesBeyondTwiceNormalSpeedAreRefused) {
  Start("525i29.97   8 Bit");
  const ImageSequence seq = Begin(F("2vuy"), 720, 486);
  ASSERT_NE(seq, 0u);
  const std::vector<uint8_t> sample = Noise(1440 * 486, 11);
  struct Case {
    Fixed rate;
    // Rates are 16.16 fixed point: 0x20000 is 2.0, still accepted, and 0x20001 is the next value
    // above it. The limit is on the size of the rate, so playing backwards has the same bound.
    OSErr answer;
  } cases[] = {{0x20000, noErr}, {0x20001, codecCantWhenErr}, {-0x20000, noErr}, {-0x20001, codecCantWhenErr}};
  size_t refused = 0;
  for (const Case& c : cases) {
    ICMFrameTimeRecord t{};
    t.scale = 30000;
    t.duration = 1001;
    t.rate = c.rate;
    EXPECT_EQ(DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(sample.data())),
                                          long(sample.size()), 0, nullptr, &completion, &t),
              c.answer)
        << c.rate;
    if (c.answer != noErr) {
      ++refused;
      // This also shows that the accepted frames have reported nothing so far: the second refusal
      // is the second report, although two frames were accepted before it.
      ASSERT_EQ(reports.size(), refused);
      EXPECT_EQ(reports.back().err, codecCantWhenErr);
    }
  }
}

TEST_F(Frames, LateScheduledFramesAreDroppedUntilTheRunsStartIsTaken) {
  Start("525i29.97   8 Bit");
  const ImageSequence seq = Begin(F("2vuy"), 720, 486);
  ASSERT_NE(seq, 0u);
  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 30000, 30000);  // one second in, standing still
  const std::vector<uint8_t> sample = Noise(1440 * 486, 17);
  // Times are in the time base's own scale of 30000, so a value compares directly with the current
  // 30000 and a duration is 1001 units.
  auto scheduled = [&](int64_t value) {
    ICMFrameTimeRecord t{};
    t.value = value;
    t.scale = 30000;
    t.base = tb;
    t.duration = 1001;
    t.rate = 0x10000;
    return DecompressSequenceFrameWhen(seq, const_cast<Ptr>(reinterpret_cast<const char*>(sample.data())),
                                       long(sample.size()), 0, nullptr, &completion, &t);
  };
  const size_t free = Object().freeQ_.size();
  // Before the stream runs a frame is late from 1.7 durations ahead of now.
  EXPECT_EQ(scheduled(30000 + 1701), noErr);
  // 1.7 * 1001 is 1701.7, so 1701 units ahead is still late and 1702 is in time. A dropped frame
  // is no error to the caller: the call answers noErr, and the completion comes at once with the
  // not-drawn flag.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].err, noErr);
  EXPECT_EQ(reports[0].flags, codecCompletionSource | codecCompletionDest | codecCompletionNotDrawn);
  // The dropped frame has taken none of the output's records.
  EXPECT_EQ(Object().freeQ_.size(), free);
  // In time: queued, and the run's start is taken.
  EXPECT_EQ(scheduled(30000 + 1702), noErr);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(Globals(seq).startTimeSet);
  // The start is one duration before the first accepted frame: 31702 - 1001 = 30701.
  EXPECT_EQ(Globals(seq).runStartTime, 30000 + 1702 - 1001);
  // Late frames now go to the output, also after a flush.
  EXPECT_EQ(scheduled(0), noErr);
  // Two records are out: one for the frame in time and one for the late frame after it, which
  // would have been dropped before the start was taken.
  EXPECT_EQ(Object().freeQ_.size(), free - 2);
  EXPECT_EQ(VyxCallComponent(VyxSequenceDecompressor(seq), kImageCodecFlushSelect), noErr);
  // Counted after the flush, so that any reports the flush itself makes do not disturb the next
  // comparison.
  const size_t flushedReports = reports.size();
  EXPECT_EQ(scheduled(0), noErr);
  EXPECT_EQ(reports.size(), flushedReports);
  // An immediate frame clears it: the next late frame is dropped again.
  EXPECT_EQ(Immediate(seq, sample), noErr);
  ASSERT_TRUE(CycleUntil(reports.size() + 1));
  // The immediate frame's own report must be in before this count is taken, or it could be
  // mistaken for that of the dropped frame.
  const size_t before = reports.size();
  EXPECT_EQ(scheduled(0), noErr);
  ASSERT_EQ(reports.size(), before + 1);
  EXPECT_EQ(reports.back().flags, codecCompletionSource | codecCompletionDest | codecCompletionNotDrawn);
  DisposeTimeBase(tb);
}

// --- The component ---------------------------------------------------------------------

class Component_ : public VelkoTest {
protected:
  // Answers 0 when the open is refused and leaves the reason in lastOpen. Opened instances are
  // remembered so that TearDown can close them. A test that closes one itself must take it off the
  // list.
  ComponentInstance OpenCodec(OSType subtype) {
    const ComponentDescription cd{decompressorComponentType, subtype, F("VyxV"), 0, 0};
    ComponentInstance ci = 0;
    lastOpen = OpenAComponent(FindNextComponent(0, &cd), &ci);
    if (ci) opened.push_back(ci);
    return ci;
  }
  void TearDown() override {
    for (ComponentInstance ci : opened) CloseComponent(ci);
    // Overriding TearDown hides the base version, so it has to be called here, after the instances
    // are closed.
    VelkoTest::TearDown();
  }
  OSErr lastOpen = 0;
  std::vector<ComponentInstance> opened;
};

TEST_F(Component_, EverySubtypeIsRegisteredWithItsCodecInformation) {
  Start("525i29.97   8 Bit");
  int count = 0;
  const velko::SubtypeResource* list = velko::Subtypes(&count);
  EXPECT_EQ(count, 49);
  for (int i = 0; i < count; ++i) {
    // The search names type, subtype and manufacturer, so a subtype missing from the registration
    // fails here and not at the resource lookup.
    const ComponentDescription cd{decompressorComponentType, list[i].subtype, F("VyxV"), 0, 0};
    const Component c = FindNextComponent(0, &cd);
    ASSERT_NE(c, 0u) << i;
    Handle h = nullptr;
    ASSERT_EQ(GetComponentResource(c, F("cdci"), list[i].resourceID, &h), noErr) << i;
    EXPECT_EQ(GetHandleSize(h), 72);
    // The resource comes back in a new handle on each pass, which the caller disposes of.
    DisposeHandle(h);
  }
  // The IDs from the list of subtypes, 131 unused.
  const struct {
    OSType type;
    int16_t id;
  } ids[] = {{F("v210"), 128}, {F("R10g"), 134}, {F("dvc "), 135}, {F("ap4h"), 159}, {F("mx3p"), 177}};
  for (const auto& e : ids) {
    // Stays false when the subtype is not in the list at all, so a missing entry fails like a
    // wrong ID does.
    bool found = false;
    for (int i = 0; i < count; ++i)
      if (list[i].subtype == e.type) found = list[i].resourceID == e.id;
    EXPECT_TRUE(found) << e.id;
    for (int i = 0; i < count; ++i) EXPECT_NE(list[i].resourceID, 131);
  }
}

TEST_F(Component_, CodecInformationOfAForeignSubtypeNeedsTheMuxer) {
  Start("525i29.97   8 Bit");
  ComponentInstance v210 = OpenCodec(F("v210"));
  ASSERT_NE(v210, 0u);
  CodecInfo info{};
  EXPECT_EQ(VyxCallComponent(v210, kImageCodecGetCodecInfoSelect, &info), noErr);
  EXPECT_EQ(info.vendor, int32_t(F("VyxV")));
  EXPECT_EQ(VyxCallComponent(v210, kImageCodecGetCodecInfoSelect, static_cast<CodecInfo*>(nullptr)), paramErr);
  ComponentInstance dv = OpenCodec(F("dvc "));
  ASSERT_NE(dv, 0u);
  // The refusal is set after the 'dvc ' instance has opened, so the two effects can be told apart:
  // the open instance no longer finds its information, and a new open fails.
  muxer->SetRefusedCodecs({F("dvc ")});
  EXPECT_EQ(VyxCallComponent(dv, kImageCodecGetCodecInfoSelect, &info), resNotFound);
  // Refused at open as well.
  EXPECT_EQ(OpenCodec(F("dvc ")), 0u);
  EXPECT_EQ(lastOpen, codecOpenErr);
  EXPECT_EQ(VyxCallComponent(v210, kComponentVersionSelect), 0x10100);
  EXPECT_EQ(CallComponentCanDo(v210, kImageCodecBandDecompressSelect), 1);
  // The component denies the memory selector and also refuses a call to it. That is why the memory
  // test further down calls the velko functions directly.
  EXPECT_EQ(CallComponentCanDo(v210, kImageCodecNewMemorySelect), 0);
  EXPECT_EQ(VyxCallComponent(v210, kImageCodecNewMemorySelect, static_cast<char**>(nullptr), 4096L, 0L, static_cast<void*>(nullptr), static_cast<void*>(nullptr)),
            badComponentSelector);
}

TEST_F(Component_, OpenRefusesWhatTheOutputCannotTake) {
  Start("525i29.97   8 Bit");
  // ARGB and the RGB codecs only for the editor or an RGB or ProRes output.
  for (OSType t : {F("raw "), F("rle "), F("tga "), F("tiff")}) {
    EXPECT_EQ(OpenCodec(t), 0u);
    EXPECT_EQ(lastOpen, codecOpenErr);
  }
  EXPECT_NE(OpenCodec(F("2vuy")), 0u);
  // The process identity is looked at when a codec opens: 'rle ' was refused a moment ago with the
  // same output, and opens once the process is the editor.
  VyxSetProcessIdentity(F("APPL"), F("KeyG"), "editor");
  EXPECT_NE(OpenCodec(F("rle ")), 0u);
}

TEST_F(Component_, WithoutTheVideoOutputNothingOpens) {
  // The codec is registered without the Start that the other tests use. The answer is noCodecErr,
  // which differs from the codecOpenErr given for a subtype the output cannot take.
  velko::RegisterTransferCodec();
  EXPECT_EQ(OpenCodec(F("2vuy")), 0u);
  EXPECT_EQ(lastOpen, noCodecErr);
}

TEST_F(Component_, CaptionAndTimecodeProperties) {
  Start("525i29.97   8 Bit");
  ComponentInstance ci = OpenCodec(F("2vuy"));
  ASSERT_NE(ci, 0u);
  auto& g = *reinterpret_cast<velko::CodecGlobals*>(GetComponentInstanceStorage(ci));
  const OSType KEYG = F("KEYG");
  // One byte more than the 256 a caption may have, so the same buffer serves both the accepted and
  // the refused length.
  std::vector<uint8_t> bytes(257, 0x42);
  EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("clcp"), 256, bytes.data()), noErr);
  EXPECT_TRUE(g.captionPending);
  EXPECT_EQ(g.captionLength, 256u);
  EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("clcp"), 257, bytes.data()), paramErr);
  uint8_t small[3];
  size_t used = 0;
  EXPECT_EQ(QTGetComponentProperty(ci, KEYG, F("clcp"), 3, small, &used), paramErr);
  EXPECT_FALSE(g.captionPending);
  OSType type = 0;
  EXPECT_EQ(QTGetComponentProperty(ci, KEYG, F("clcp"), 4, &type, &used), noErr);
  EXPECT_EQ(type, F("c608"));  // a 525-line output
  EXPECT_EQ(used, 4u);

  struct Rate {
    uint8_t frames;
    int32_t flags;
    bool valid;
    uint32_t format;
  } rates[] = {{24, 0, true, 1}, {25, 0, true, 2}, {30, 0, true, 3}, {30, 1, true, 4}, {50, 0, true, 6},
               {60, 0, true, 7}, {60, 1, true, 8}, {29, 0, false, 4}, {30, int32_t(0x80000000u), true, 3}};
  // The lowest flag bit picks the drop-frame variant: 30 frames give format 3 without it and 4
  // with it, and 60 give 7 and 8. For 29 the timecode is marked invalid, yet the format becomes 4
  // and does not stay at the 8 of the case before. The sign bit sets the start marker and leaves
  // the format alone.
  for (const Rate& r : rates) {
    TimeCodeDef def{};
    def.flags = r.flags;
    def.numFrames = r.frames;
    EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("STCD"), sizeof def, &def), noErr);
    EXPECT_EQ(g.timecodeValid, r.valid) << int(r.frames);
    EXPECT_EQ(g.timecodeFormat, r.format) << int(r.frames);
    EXPECT_EQ(g.startMarker, r.flags < 0);
  }
  // Only four bytes lie behind this pointer, so the size has to be refused before the contents are
  // read.
  EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("STCD"), 13, &type), paramErr);
  // 01:00:00:00 at 30 frames a second.
  const TimeCodeRecord hour{1, 0, 0, 0};
  // The count depends on the last definition set above, 30 frames without drop: 3600 seconds * 30
  // = 108000.
  EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("STCR"), 4, &hour), noErr);
  EXPECT_TRUE(g.haveOffset);
  EXPECT_EQ(g.frameCount, 108000u);
  // Four-character codes are case sensitive: 'KeyG' is not the property class 'KEYG', and gets the
  // same answer as an unknown property.
  EXPECT_EQ(QTSetComponentProperty(ci, F("KeyG"), F("STCR"), 4, &hour), paramErr);
  EXPECT_EQ(QTSetComponentProperty(ci, KEYG, F("what"), 4, &hour), paramErr);
}

TEST_F(Component_, PreDecompressAsksForTheEchoPortsBufferSize) {
  Start("1080i29.97   8 Bit");
  // A Rect is top, left, bottom, right, so this port is 480 wide and 270 high.
  const Rect bounds{0, 0, 270, 480};
  GWorldPtr echo = nullptr;
  ASSERT_EQ(QTNewGWorld(&echo, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(QTVideoOutputSetEchoPort(vo, echo), noErr);
  struct Case {
    OSType type;
    int16_t width, height;
    OSType wanted;
    int16_t bufferWidth, bufferHeight;
    bool special;
  } cases[] = {{F("apch"), 1920, 1080, F("2vuy"), 1920, 270, true},
               {F("Qrez"), 1920, 1080, F("2vuy"), 960, 540, true},
               {F("dvh6"), 960, 1080, F("2vuy"), 1280, 270, true},
               {F("R10k"), 1920, 1080, k32ARGBPixelFormat, 0, 0, false},
               {F("2vuy"), 720, 486, F("2vuy"), 0, 0, false}};
  // The first three cases ask for a buffer of a given size together with special scaling. In the
  // last two the requested size stays 0 by 0 and the scaling flag stays off.
  for (const Case& c : cases) {
    ComponentInstance ci = OpenCodec(c.type);
    ASSERT_NE(ci, 0u);
    ImageDescriptionHandle desc = Description(c.type, c.width, c.height);
    CodecCapabilities caps{};
    CodecDecompressParams p{};
    p.imageDescription = desc;
    p.capabilities = &caps;
    p.port = p.finalDestinationPort = echo;
    p.dstPixMap = *GetGWorldPixMap(echo);
    EXPECT_EQ(VyxCallComponent(ci, kImageCodecPreDecompressSelect, &p), noErr);
    const auto* types = reinterpret_cast<const OSType*>(p.wantedDestinationPixelTypes->data);
    EXPECT_EQ(types[0], F("PlmX"));
    EXPECT_EQ(types[1], c.wanted);
    // A zero ends the list of pixel types, after 'PlmX' and the one type chosen for the echo port.
    EXPECT_EQ(types[2], 0u);
    EXPECT_EQ(p.requestedBufferWidth, c.bufferWidth);
    EXPECT_EQ(p.requestedBufferHeight, c.bufferHeight);
    EXPECT_EQ((caps.flags & codecWantsSpecialScaling) != 0, c.special);
    // A band as high as the image means the frame is asked for whole and not in strips.
    EXPECT_EQ(caps.bandMin, c.height);
    DisposeHandle(desc);
  }
  // A 'raw ' source that is neither 32-bit nor 24-bit (which goes out as a foreign source).
  ComponentInstance raw = OpenCodec(F("raw "));
  // Whether 'raw ' opens depends on the output and the process, so the editor's identity is put on
  // only if the first try was refused.
  if (raw == 0) {
    VyxSetProcessIdentity(F("APPL"), F("KeyG"), "editor");
    raw = OpenCodec(F("raw "));
  }
  ASSERT_NE(raw, 0u);
  ImageDescriptionHandle desc = Description(F("raw "), 720, 486, 16);
  CodecCapabilities caps{};
  CodecDecompressParams p{};
  p.imageDescription = desc;
  p.capabilities = &caps;
  EXPECT_EQ(VyxCallComponent(raw, kImageCodecPreDecompressSelect, &p), codecConditionErr);
  DisposeHandle(desc);
  QTVideoOutputSetEchoPort(vo, nullptr);
  // The output lets go of the port and the instances close before the GWorld is disposed of, as
  // both were given it. Clearing the list keeps TearDown from closing the same instances again.
  for (ComponentInstance ci : opened) CloseComponent(ci);
  opened.clear();
  DisposeGWorld(echo);
}

TEST_F(Component_, MemoryRequestsAreLentFromThePool) {
  Start("525i29.97   8 Bit");
  ComponentInstance ci = OpenCodec(F("2vuy"));
  ASSERT_NE(ci, 0u);
  auto* g = reinterpret_cast<velko::CodecGlobals*>(GetComponentInstanceStorage(ci));
  EXPECT_EQ(velko::myCodecNewMemory(nullptr, nullptr, 1, 0, nullptr, nullptr), paramErr);
  char* first = nullptr;
  ASSERT_EQ(velko::myCodecNewMemory(g, &first, 1, 0, nullptr, nullptr), noErr);
  // A request for one byte is given a block of 4096 usable bytes.
  EXPECT_EQ(g->memory.Entry(0).usableSize, 4096u);
  std::vector<char*> lent{first};
  // With the first block this makes fifteen, the number that may be out while no run has started.
  for (int i = 1; i < 15; ++i) {
    char* p = nullptr;
    ASSERT_EQ(velko::myCodecNewMemory(g, &p, 100, 0, nullptr, nullptr), noErr);
    lent.push_back(p);
  }
  // Starts out non-null, so the check below proves that a refused request clears the caller's
  // pointer.
  char* refused = first;
  EXPECT_EQ(velko::myCodecNewMemory(g, &refused, 100, 0, nullptr, nullptr), codecNothingToBlitErr);
  EXPECT_EQ(refused, nullptr);
  // During a run, thirty, and a block given back stays for the next request.
  g->started = true;
  char* more = nullptr;
  EXPECT_EQ(velko::myCodecNewMemory(g, &more, 100, 0, nullptr, nullptr), noErr);
  EXPECT_EQ(velko::myCodecDisposeMemory(g, first), noErr);
  char* again = nullptr;
  // The returned block has 4096 usable bytes, just enough for this request, so its address comes
  // back.
  EXPECT_EQ(velko::myCodecNewMemory(g, &again, 4096, 0, nullptr, nullptr), noErr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(velko::myCodecDisposeMemory(nullptr, first), paramErr);
}

TEST_F(Component_, DebugDescriptionOfARequest) {
  Start("525i29.97   8 Bit");
  ComponentInstance ci = OpenCodec(F("2vuy"));
  ASSERT_NE(ci, 0u);
  auto* g = reinterpret_cast<velko::CodecGlobals*>(GetComponentInstanceStorage(ci));
  ImageDescriptionHandle desc = Description(F("2vuy"), 720, 486);
  struct Case {
    OSType destination;
    const char* first;
  } cases[] = {{32, "- Decompress '2vuy' to k32ARGBPixelFormat\n"},
               {16, "- Decompress '2vuy' to format 16\n"},
               {F("PlmX"), "- Decompress '2vuy' to 'PlmX'\n"}};
  // The destination is written in three ways: by name for 32, as a plain number for 16, and as a
  // quoted four-character code for 'PlmX'.
  for (const Case& c : cases) {
    CodecDecompressParams p{};
    p.imageDescription = desc;
    p.dstPixMap.pixelFormat = c.destination;
    // Height comes before width in the Rect's order, while the text has width first: "360 x 243".
    p.dstRect = Rect{0, 0, 243, 360};
    p.frameNumber = 7;
    ::testing::internal::CaptureStdout();
    velko::printDecompressDebugInfo(g, &p);
    const std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << text;
    EXPECT_NE(text.find("   Src: 720 x 486   Dst: 360 x 243\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Scrub: frame 7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Since last HW VBI: "), std::string::npos) << text;
  }
  // A request with no image description still gets its text, with a placeholder for the source and
  // an empty destination.
  CodecDecompressParams p{};
  ::testing::internal::CaptureStdout();
  velko::printDecompressDebugInfo(g, &p);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("   Src: (no image description?)   Dst: 0 x 0\n"),
            std::string::npos);
  DisposeHandle(desc);
}

TEST(SelectorNames, NamesAndTheUnnamed) {
  EXPECT_STREQ(velko::GetCodecSelectorString(6), "kImageCodecBandDecompressSelect");
  EXPECT_STREQ(velko::GetCodecSelectorString(-1), "kComponentOpenSelect");
  // Selectors without a name are shown in hexadecimal with at least three digits: 42 is 0x02A and
  // 999 is 0x3E7.
  EXPECT_STREQ(velko::GetCodecSelectorString(42), "??? 0x02A ???");
  EXPECT_STREQ(velko::GetCodecSelectorString(999), "??? 0x3E7 ???");
}

TEST_F(Frames, TheEchoPortShowsTheFrameOnceTheDeviceHasIt) {
  Start("525i29.97   8 Bit");
  const Rect bounds{0, 0, 486, 720};
  GWorldPtr echo = nullptr;
  ASSERT_EQ(QTNewGWorld(&echo, F("2vuy"), &bounds, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(QTVideoOutputSetEchoPort(vo, echo), noErr);
  ImageDescriptionHandle desc = Description(F("2vuy"), 720, 486);
  const ComponentDescription cd{decompressorComponentType, F("2vuy"), F("VyxV"), 0, 0};
  ImageSequence seq = 0;
  ASSERT_EQ(DecompressSequenceBegin(&seq, desc, echo, nullptr, nullptr, nullptr, srcCopy, nullptr, 0,
                                    codecNormalQuality, FindNextComponent(0, &cd)),
            noErr);
  DisposeHandle(desc);
  // Kept in the fixture's list while the assertions below can still leave the test early.
  sequences.push_back(seq);
  const std::vector<uint8_t> sample = Noise(1440 * 486, 21);
  ASSERT_EQ(Immediate(seq, sample), noErr);
  // Queueing the frame must leave the echo port alone; it is filled when the frame cycle has run.
  EXPECT_EQ(GetPixBaseAddr(GetGWorldPixMap(echo))[0], 0);
  ASSERT_TRUE(CycleUntil(1));
  EXPECT_EQ(reports[0].err, noErr);
  // With an echo port the completion also carries the unlock flag, which the native frames without
  // one did not have, and the sequence's lock count is back to 0.
  EXPECT_EQ(reports[0].flags, codecCompletionSource | codecCompletionDest | codecCompletionUnlockBits);
  EXPECT_EQ(VyxSequenceLockCount(seq), 0);
  // Comparing in one piece relies on the port's rows being 1440 bytes, with no padding between
  // them.
  EXPECT_EQ(std::memcmp(GetPixBaseAddr(GetGWorldPixMap(echo)), sample.data(), sample.size()), 0);
  const std::vector<QLW::Mux::Brisa::FrameLog> frames = muxer->TakeFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].pixels == sample);
  QTVideoOutputSetEchoPort(vo, nullptr);
  CDSequenceEnd(seq);
  // The sequence has just been ended here, so it is taken off the list to keep it from being ended
  // twice.
  sequences.pop_back();
  DisposeGWorld(echo);
}

TEST_F(Component_, AProResCompressionSequenceIsPrimedWithAFrame) {
  Start("1080i29.97   8 Bit");
  ComponentInstance ci = OpenCodec(F("2vuy"));
  ASSERT_NE(ci, 0u);
  auto* g = reinterpret_cast<velko::CodecGlobals*>(GetComponentInstanceStorage(ci));
  CodecDecompressParams p{};
  p.srcRect = Rect{0, 0, 1080, 1920};
  const ImageSequence seq = velko::BeginProResCompressionSequence(g, &p);
  EXPECT_NE(seq, 0u);
  // This sequence is not in the fixture's list, so the test ends it itself.
  if (seq) CDSequenceEnd(seq);
  // An empty source rectangle leaves nothing to compress, and the answer is 0, which is no
  // sequence.
  p.srcRect = Rect{0, 0, 0, 0};
  EXPECT_EQ(velko::BeginProResCompressionSequence(g, &p), 0u);
}

}  // namespace
