// The caption reader's walk over a caption sample, and its callback on the
// stand-in output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MyCCDataReader.h"
#include "fakevideoout.h"
#include "vyxtestenv.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Builds one atom: a big-endian size that counts its own 8-byte header, the type, then the
// payload. Six payload bytes give a size of 14. A sizeOverride of 0 or more is written instead of
// the true size, to make damaged samples; the payload stays as it is.
Bytes Atom(const char* type, const Bytes& payload, int64_t sizeOverride = -1) {
  const uint32_t size = sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(payload.size() + 8);
  Bytes a{uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  for (int i = 0; i < 4; ++i) a.push_back(uint8_t(type[i]));
  a.insert(a.end(), payload.begin(), payload.end());
  return a;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A caption distribution packet of the length, its bytes counting from tag.
Bytes Packet(uint8_t length, uint8_t tag) {
  // The length must be at least 3, as the marker and the length byte are written without a check.
  // The rest counts up from the tag, so packets with different tags can be told apart: Packet(12,
  // 0x10) has 0x13 at index 3.
  Bytes p(length);
  p[0] = 0x96, p[1] = 0x69, p[2] = length;
  for (size_t i = 3; i < p.size(); ++i) p[i] = uint8_t(tag + i);
  return p;
}

// Cuts the data short while any length stored inside it stays, which gives a packet that claims
// more bytes than its atom holds.
Bytes Head(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

// Each frame takes two bytes, so frame 1 has C1 C2 here and 97 98 in the second field.
const Bytes kField1{0x94, 0x20, 0xC1, 0xC2, 0x94, 0x2F};  // three frames
const Bytes kField2{0x15, 0x26, 0x97, 0x98, 0x15, 0x2F};

struct Expect {
  bool valid;
  const char* type;
  Bytes data;
};

TEST(CaptionSampleWalk, PicksTheFramesData) {
  // The packets have different lengths, so the walk must step by each packet's own length: they
  // start at 0, 12 and 27.
  const Bytes threePackets = Cat({Packet(12, 0x10), Packet(15, 0x40), Packet(13, 0x70)});
  struct Case {
    const char* what;
    Bytes sample;
    int64_t offset;
    Expect expect;
  };
  // The offset counts frames within the sample. In 608 data the pair of field 1 comes first
  // whatever the order of the atoms, and 80 80, a zero pair with its parity bits set, stands in
  // for a field 1 that is missing or used up.
  const Case cases[] = {
      {"field 1 only, first frame", Atom("cdat", kField1), 0, {true, "c608", {0x94, 0x20}}},
      {"field 1 only, second frame", Atom("cdat", kField1), 1, {true, "c608", {0xC1, 0xC2}}},
      {"field 1 only, third frame", Atom("cdat", kField1), 2, {true, "c608", {0x94, 0x2F}}},
      {"both fields", Cat({Atom("cdat", kField1), Atom("cdt2", kField2)}), 1,
       {true, "c608", {0xC1, 0xC2, 0x97, 0x98}}},
      {"field 2 first, then field 1", Cat({Atom("cdt2", kField2), Atom("cdat", kField1)}), 0,
       {true, "c608", {0x94, 0x20, 0x15, 0x26}}},
      {"field 2 only travels with a null pair", Atom("cdt2", kField2), 2, {true, "c608", {0x80, 0x80, 0x15, 0x2F}}},
      {"past the payload: the null pair", Atom("cdat", kField1), 3, {true, "c608", {0x80, 0x80}}},
      {"other atoms are skipped", Cat({Atom("free", {1, 2, 3}), Atom("cdat", kField1)}), 0,
       {true, "c608", {0x94, 0x20}}},
      {"second frame gets the second packet", Atom("ccdp", threePackets), 1, {true, "c708", Packet(15, 0x40)}},
      {"first packet", Atom("ccdp", threePackets), 0, {true, "c708", Packet(12, 0x10)}},
      {"third packet", Atom("ccdp", threePackets), 2, {true, "c708", Packet(13, 0x70)}},
      {"no fourth packet", Atom("ccdp", threePackets), 3, {false, "", {}}},
      {"608 before 708 gives the 608 data", Cat({Atom("cdat", kField1), Atom("ccdp", threePackets)}), 0,
       {true, "c608", {0x94, 0x20}}},
      {"708 first ends the walk", Cat({Atom("ccdp", threePackets), Atom("cdat", kField1)}), 0,
       {true, "c708", Packet(12, 0x10)}},
      {"too short a sample", Bytes{0, 0, 0, 8, 'c', 'd', 'a', 't'}, 0, {false, "", {}}},
      {"nothing for captions", Atom("free", kField1), 0, {false, "", {}}},
      // Damaged samples: neither a read past the end nor a stall.
      {"atom size below its header", Cat({Atom("free", {}, 0), Atom("cdat", kField1)}), 0, {false, "", {}}},
      {"atom longer than the sample", Atom("cdat", kField1, 200), 0, {false, "", {}}},
      {"packet longer than its atom", Atom("ccdp", Head(Packet(40, 0), 20)), 0, {false, "", {}}},
      {"zero-length packet on the way", Atom("ccdp", Cat({Bytes{0x96, 0x69, 0}, Bytes(20, 0)})), 1, {false, "", {}}},
      {"offset far past every packet", Atom("ccdp", threePackets), int64_t(1) << 40, {false, "", {}}},
      {"zero-length packet for the frame", Atom("ccdp", Cat({Bytes{0x96, 0x69, 0}, Bytes(20, 0)})), 0,
       {false, "", {}}},
  };
  for (const Case& c : cases) {
    CCParams p;
    // The fill leaves valid non-zero, so a row that expects no data passes only if the reader
    // clears it.
    std::memset(&p, 0xEE, sizeof p);
    MyCCDataReader::outputCCpacket(c.sample.data(), c.sample.size(), &p, c.offset);
    EXPECT_EQ(p.valid != 0, c.expect.valid) << c.what;
    // Rows without data have an empty type, which must not reach the cast below: that one views
    // the text as five characters, four and the terminator.
    if (!c.expect.valid) continue;
    const uint32_t type = VyxFourCC(reinterpret_cast<const char(&)[5]>(*c.expect.type));
    EXPECT_EQ(p.dataType, type) << c.what;
    // Stops here on a wrong size, since the next check reads dataSize bytes from the result.
    ASSERT_EQ(p.dataSize, int32_t(c.expect.data.size())) << c.what;
    EXPECT_EQ(Bytes(p.data, p.data + p.dataSize), c.expect.data) << c.what;
  }
}

TEST(CaptionCallback, InstalledAndRemovedOnTheOutput) {
  fakevo::Reset();
  const Component c = fakevo::Register();
  ComponentInstance ci = 0;
  ASSERT_EQ(OpenAComponent(c, &ci), 0);
  {
    MyCCDataReader reader(ci);
    EXPECT_TRUE(reader.canOutputCCdata());
    reader.installCallback();
    // The output keeps two words: the procedure, and the reader it is to be called with.
    EXPECT_EQ(fakevo::Get().captionWords[0], reinterpret_cast<void*>(&MyCCDataReader::MyGetCCDataProc));
    EXPECT_EQ(fakevo::Get().captionWords[1], &reader);
    reader.uninstallCallback();
    EXPECT_EQ(fakevo::Get().captionWords[0], nullptr);
    // Installed once more so that the destructor has something to remove.
    reader.installCallback();
  }
  // Destruction removes it too.
  EXPECT_EQ(fakevo::Get().captionWords[0], nullptr);
  EXPECT_EQ(fakevo::Get().captionWords[1], nullptr);
  // The instance is closed only after the reader's scope has ended, because the destructor still
  // clears the callback on it.
  CloseComponent(ci);

  // A reader without an instance never touches a component.
  const int sets = fakevo::Get().captionSets;
  {
    MyCCDataReader reader(0);
    EXPECT_FALSE(reader.canOutputCCdata());
    reader.installCallback();
  }
  // Compared after the scope, so the count covers the destructor as well as installCallback.
  EXPECT_EQ(fakevo::Get().captionSets, sets);
}

TEST(CaptionTrack, FramesGetTheSccPairsInOrder) {
  // ffmpeg puts each SCC line into one caption sample; its pairs go to the
  // frames from the line's time on, one pair a frame.
  const std::string dir = vyxtest::MakeTempFolder("cctrack");
  {
    FILE* f = std::fopen((dir + "/caps.scc").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first line has five pairs, for frames 0 to 4. The second starts at two seconds, which is
    // frame 60 at 30 counted frames a second, and has two. The third, at four seconds, lies behind
    // the last frame asked for.
    std::fputs("Scenarist_SCC V1.0\n\n00:00:00:00\t9420 94ae 9452 97a1 c845\n\n00:00:02:00\t942c 942f\n\n00:00:04:00\t942c\n\n", f);
    std::fclose(f);
  }
  // The first run makes the video alone, the second adds the captions and copies both streams
  // unchanged.
  const std::string command = "cd " + dir +
                              " && ffmpeg -v error -f lavfi -i testsrc=s=64x48:r=30000/1001 -frames:v 90 -c:v rawvideo"
                              " -pix_fmt uyvy422 -tag:v 2vuy -y v.mov && ffmpeg -v error -i v.mov -i caps.scc -map 0"
                              " -map 1 -c copy -y cc.mov";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EnterMovies();
  Handle ref = nullptr;
  OSType type = 0;
  ASSERT_EQ(VyxNewDataReferenceFromPath((dir + "/cc.mov").c_str(), &ref, &type), 0);
  Movie movie = nullptr;
  ASSERT_EQ(NewMovieFromDataRef(&movie, 0, nullptr, ref, type), 0);
  // The reference is needed only to open the movie.
  DisposeHandle(ref);

  fakevo::Reset();
  ComponentInstance ci = 0;
  ASSERT_EQ(OpenAComponent(fakevo::Register(), &ci), 0);
  {
    MyCCDataReader reader(ci);
    reader.setMovie(movie);
    EXPECT_TRUE(reader.movieHasCCtrack());
    // Disabled: the track is found, the callback stays off.
    EXPECT_EQ(fakevo::Get().captionWords[0], nullptr);
    reader.setCCPlaybackEnabled(true);
    reader.setMovie(movie);
    // The words are used for a call right below, so the test must stop if the reader is not
    // installed.
    ASSERT_EQ(fakevo::Get().captionWords[1], &reader);
    // Calls the procedure the way an output would, with the stored second word as its context.
    auto callback = reinterpret_cast<MyCCDataProc>(fakevo::Get().captionWords[0]);
    // Frames at 29.97 (times in the video's scale, 30000) and what each gets:
    // the first line's pairs, the second line's from 00:00:02:00 on, nulls
    // past a line's pairs, up to the last frame that ends past the track.
    const struct {
      int frame;
      Bytes pair;
    } frames[] = {{0, {0x94, 0x20}},  {1, {0x94, 0xAE}},  {2, {0x94, 0x52}},   {3, {0x97, 0xA1}},
                  {4, {0xC8, 0x45}},  {5, {0x80, 0x80}},  {59, {0x80, 0x80}},  {60, {0x94, 0x2C}},
                  {61, {0x94, 0x2F}}, {62, {0x80, 0x80}}, {119, {0x80, 0x80}}};
    for (const auto& f : frames) {
      ICMFrameTimeRecord t{};
      // Frame 60 begins at 60060 / 30000 = 2.002 seconds, just inside the second caption line;
      // frame 59, at about 1.969, is still before it and gets the null pair.
      t.value = int64_t(f.frame) * 1001;
      t.scale = 30000;
      t.duration = 1001;
      CCParams p;
      // Starts with valid at zero, so the callback has to set it.
      std::memset(&p, 0, sizeof p);
      callback(&t, &p, fakevo::Get().captionWords[1]);
      ASSERT_TRUE(p.valid) << f.frame;
      EXPECT_EQ(p.dataType, VyxFourCC("c608"));
      EXPECT_EQ(Bytes(p.data, p.data + p.dataSize), f.pair) << "frame " << f.frame;
    }
    // No caption track: nothing, and the callback goes.
    reader.setMovie(nullptr);
    EXPECT_FALSE(reader.movieHasCCtrack());
    EXPECT_EQ(fakevo::Get().captionWords[0], nullptr);
  }
  CloseComponent(ci);
  // The movie goes last, after the reader that was given it has been destroyed.
  DisposeMovie(movie);
}

}  // namespace
