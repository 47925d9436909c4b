// The muxer on a simulated device: its time in thousandths of a frame on the
// stepped clock, the caption packet (read back by a python3 reader of SMPTE
// 291 packets), the stream claim and lock, and the atom containers and time
// bases the video output builds on.
#include <cstdio>
#include <fstream>
#include <string>

#include "votestutil.h"
#include "vyxatoms.h"
#include "vyxtestenv.h"

using namespace votest;

namespace {

// Tests the muxer's clock, stream ownership and caption packets on the simulated device, then the
// atom containers and time bases by themselves. The muxer tests make a muxer through the shared
// fixture and move its stepped clock by hand, so the expected times are exact. A stream is
// acquired before it is started and stopped before it is released. The packet test writes its
// words to a file and lets a separate Python script judge them, so the encoder is not checked
// against its own logic.
class MuxerTest : public VideoOutputTest {};

TEST_F(MuxerTest, TimeInThousandthsOfAFrame) {
  TestMuxer& m = MakeMuxer();
  ASSERT_TRUE(m.Card()->SetVideoFormat(ZKR4_FORMAT_1080p_2500, false, false, ZKR4_CHANNEL1));
  EXPECT_EQ(m.GetTime(nullptr, false), 0);  // not started
  ASSERT_EQ(m.AcquireStream(0), 0);
  ASSERT_EQ(m.StartStream(m.GetStreamIndex()), 0);
  // At 25 frames a second one frame lasts 40 ms, so 140 ms is 3.5 frames, or 3500 thousandths.
  clock.Advance(40000000ull * 3 + 20000000ull);  // three and a half frames at 25
  TimeRecord t{0, 0, nullptr};
  EXPECT_EQ(m.GetTime(&t, false), 3500);
  EXPECT_EQ(t.value, 3500);
  // The scale is frames per second times 1000, so one frame is always 1000 units whatever the
  // rate.
  EXPECT_EQ(t.scale, 25000);
  TimeRecord preferred{3500, 25000, nullptr};
  m.GetTimesForRateChange(0, 65536, &preferred);
  // Asked for 3500, in the middle of a frame, the muxer moves the change up to the next whole
  // frame, 4000.
  EXPECT_EQ(preferred.value, 4000);
  m.StopStream(m.GetStreamIndex());
  m.ReleaseAcquiredStream();
}

TEST_F(MuxerTest, OneLockPerProcessAndTheCardsClaim) {
  TestMuxer& m = MakeMuxer();
  EXPECT_TRUE(m.LockStream(1, 0));
  // The lock does not nest: a second request from the same process is refused until UnlockStream
  // frees it.
  EXPECT_FALSE(m.LockStream(1, 0));
  m.UnlockStream(1);
  EXPECT_TRUE(m.LockStream(1, 0));
  m.UnlockStream(1);
  // The claim names the host by its creator code (PelmTV's "Vyx TV" is
  // 'VxTV'); a host without one is named as the muxer.
  struct Case {
    OSType creator;
    uint32_t owner;
  } cases[] = {{VyxFourCC("VxTV"), VyxFourCC("VxTV")}, {VyxFourCC("????"), VyxFourCC("muxr")}};
  for (const Case& c : cases) {
    // The identity is set before the stream is acquired, because the claim on the card is written
    // at that moment.
    VyxSetProcessIdentity(VyxFourCC("APPL"), c.creator, "host");
    ASSERT_EQ(m.AcquireStream(0), 0);
    uint32_t owner = 0;
    int32_t pid = 0;
    ASSERT_TRUE(m.Card()->GetStreamingApplication(&owner, &pid));
    EXPECT_EQ(owner, c.owner);
    EXPECT_EQ(pid, int32_t(getpid()));
    m.ReleaseAcquiredStream();
    ASSERT_TRUE(m.Card()->GetStreamingApplication(&owner, &pid));
    // Releasing clears the owner, so the card shows no claim for the next case to find.
    EXPECT_EQ(owner, 0u);
  }
}

TEST_F(MuxerTest, CaptionPacketsReadBackBySmpte291Rules) {
  TestMuxer& m = MakeMuxer();
  const std::string dir = vyxtest::MakeTempFolder("muxcdp");
  const std::string words = dir + "/packets.txt";
  // More than 255 bytes, so that the sizes over the limit have real data behind them.
  std::vector<uint8_t> cdp(300);
  for (size_t i = 0; i < cdp.size(); ++i) cdp[i] = uint8_t(i * 37 + 1);
  {
    std::ofstream out(words);
    // The data count is a single byte. Sizes of 256 and 300 are cut to 255, and a negative size
    // counts as empty.
    for (int size : {0, 1, 73, 255, 256, 300, -4}) {
      uint16_t* packet = nullptr;
      uint32_t count = 0;
      ASSERT_TRUE(m.BuildCaptionPacket(cdp.data(), size, 4, &packet, &count));
      const int dc = size < 0 ? 0 : size > 255 ? 255 : size;
      // The seven words besides the data are the three-word preamble, the two identifiers, the
      // count and the checksum.
      EXPECT_EQ(count, uint32_t(dc + 7)) << size;
      // Each text line starts with the expected data count, followed by the packet's words in
      // decimal.
      out << dc;
      for (uint32_t i = 0; i < count; ++i) out << ' ' << packet[i];
      out << '\n';
    }
  }
  const std::string script = dir + "/check.py";
  {
    std::ofstream py(script);
    // Bit 8 of a word is the parity of its low byte and bit 9 the inverse, so 0x61, with three
    // ones, becomes 0x161, and 0x01 becomes 0x101. The checksum adds the low nine bits: for an
    // empty packet 0x161 + 0x101 + 0 leaves 0x062 in nine bits, and as bit 8 is clear bit 9 is
    // set, giving 0x262.
    py << "import sys\n"
          "ok = True\n"
          "for line in open(sys.argv[1]):\n"
          "    v = [int(x) for x in line.split()]\n"
          "    n, w = v[0], v[1:]\n"
          "    ok &= w[:3] == [0, 0x3FF, 0x3FF]\n"
          "    body = w[3:-1]\n"
          "    for x in body:\n"
          "        b = x & 0xFF\n"
          "        p = bin(b).count('1') & 1\n"
          "        ok &= ((x >> 8) & 1) == p and ((x >> 9) & 1) == 1 - p\n"
          "    ok &= (body[0] & 0xFF) == 0x61 and (body[1] & 0xFF) == 0x01 and (body[2] & 0xFF) == n\n"
          "    ok &= [x & 0xFF for x in body[3:]] == [(i * 37 + 1) & 0xFF for i in range(n)]\n"
          "    s = sum(x & 0x1FF for x in body) & 0x1FF\n"
          "    ok &= w[-1] == s | ((~s & 0x100) << 1)\n"
          "print('ok' if ok else 'bad')\n";
  }
  FILE* p = popen(("python3 " + script + " " + words).c_str(), "r");
  ASSERT_NE(p, nullptr);
  char answer[16] = {};
  // If the script stops before it prints, there is no line to read and the test fails here.
  ASSERT_NE(std::fgets(answer, sizeof answer, p), nullptr);
  pclose(p);
  EXPECT_EQ(std::string(answer), "ok\n");
}

TEST(Atoms, InsertFindCopy) {
  QTAtomContainer c = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&c), 0);
  QTAtom a = 0, b = 0, fresh = 0;
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, VyxFourCC("qdmi"), 5, 0, 0, nullptr, &a), 0);
  ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, VyxFourCC("qdmi"), 2, 0, 3, "xyz", &b), 0);
  // An id may occur only once among siblings of one type; the repeat is refused and the count
  // further down stays at 2.
  EXPECT_EQ(QTInsertChild(c, kParentAtomIsContainer, VyxFourCC("qdmi"), 2, 0, 0, nullptr, nullptr), -2100);
  // An id of 0 asks the container to choose one.
  ASSERT_EQ(QTInsertChild(c, a, VyxFourCC("deco"), 0, 0, 0, nullptr, &fresh), 0);
  QTAtom second = 0;
  ASSERT_EQ(QTInsertChild(c, a, VyxFourCC("deco"), 0, 0, 0, nullptr, &second), 0);
  QTAtomID id1 = 0, id2 = 0;
  QTGetAtomTypeAndID(c, fresh, nullptr, &id1);
  QTGetAtomTypeAndID(c, second, nullptr, &id2);
  EXPECT_EQ(id1, 1);
  EXPECT_EQ(id2, 2);  // fresh ids among its siblings of the type
  EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, VyxFourCC("qdmi")), 2);
  int16_t index = 0;
  EXPECT_EQ(QTFindChildByID(c, kParentAtomIsContainer, VyxFourCC("qdmi"), 2, &index), b);
  // Indexes start at 1 and follow the order of insertion, not the id: the atom with id 5 is first
  // and the one with id 2 second.
  EXPECT_EQ(index, 2);
  QTAtomID id = 0;
  EXPECT_EQ(QTFindChildByIndex(c, kParentAtomIsContainer, VyxFourCC("qdmi"), 1, &id), a);
  EXPECT_EQ(id, 5);
  QTAtomContainer copy = nullptr;
  ASSERT_EQ(QTCopyAtom(c, kParentAtomIsContainer, &copy), 0);
  QTAtom inCopy = QTFindChildByID(copy, kParentAtomIsContainer, VyxFourCC("qdmi"), 2, nullptr);
  long size = 0;
  Ptr data = nullptr;
  ASSERT_EQ(QTGetAtomDataPtr(copy, inCopy, &size, &data), 0);
  EXPECT_EQ(std::string(data, size_t(size)), "xyz");
  QTAtom copiedMode = QTFindChildByID(copy, kParentAtomIsContainer, VyxFourCC("qdmi"), 5, nullptr);
  // The copy includes the children of the copied atoms, not just the top level.
  EXPECT_EQ(QTCountChildrenOfType(copy, copiedMode, VyxFourCC("deco")), 2);
  // The original goes first, so that data shared between the two would show up in the count that
  // follows.
  QTDisposeAtomContainer(c);
  // The copy stands alone.
  EXPECT_EQ(QTCountChildrenOfType(copy, kParentAtomIsContainer, 0), 2);
  QTDisposeAtomContainer(copy);
  // A null container gives an error code, not a crash.
  EXPECT_EQ(QTGetAtomDataPtr(nullptr, 1, &size, &data), -2101);
}

uint64_t gNow = 0;
uint64_t Now() { return gNow; }
// Sets the clock straight to the wake-up time, so no wait takes real time.
void Sleep(uint64_t t) { gNow = t; }

TEST(TimeBases, RunAtTheirRateOnTheClockSource) {
  VyxSetClockSource(Now, Sleep);
  // Starting at five seconds and not at zero shows that a time base counts from its own setting,
  // not from the clock's origin.
  gNow = 5000000000ull;
  TimeBase tb = NewTimeBase();
  SetTimeBaseValue(tb, 600, 600);
  // Until a rate is set the base stands still at the value it was given.
  EXPECT_EQ(GetTimeBaseTime(tb, 600, nullptr), 600);
  SetTimeBaseRate(tb, 65536);
  gNow += 500000000ull;  // half a second
  // Half a second at normal speed adds 0.5 * 600 = 300. The same moment in scale 30000 is 900 * 50
  // = 45000.
  EXPECT_EQ(GetTimeBaseTime(tb, 600, nullptr), 900);
  EXPECT_EQ(GetTimeBaseTime(tb, 30000, nullptr), 45000);
  SetTimeBaseRate(tb, -2 * 65536);
  gNow += 250000000ull;
  // A quarter of a second at twice the speed backwards takes off 0.25 * 2 * 600 = 300. Changing
  // the rate keeps the time reached so far, so the count goes on from 900.
  EXPECT_EQ(GetTimeBaseTime(tb, 600, nullptr), 600);
  // Ticks are sixtieths of a second on the same clock source: 5.75 s gives 345.
  EXPECT_EQ(TickCount(), uint32_t(gNow * 60 / 1000000000ull));
  TimeRecord r{1001, 30000, nullptr};
  ConvertTimeScale(&r, 600);
  // 1001 * 600 / 30000 = 20.02, which comes out as 20.
  EXPECT_EQ(r.value, 20);
  DisposeTimeBase(tb);
  EXPECT_EQ(GetTimeBaseTime(nullptr, 600, nullptr), 0);
  // Puts the default clock back, since the source is shared by the whole process.
  VyxSetClockSource(nullptr, nullptr);
}

}  // namespace
