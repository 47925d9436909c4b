/*
 * Writes movies through StreamsFileMov and checks the resulting QuickTime bytes, the status codes
 * and, where ffmpeg is installed, what ffmpeg reads back. A test opens the writer on an endpoint
 * with OpenMov, feeds it pictures, audio blocks or captions, and calls Close, which flushes cached
 * samples and writes the moov atom; the atom tables are therefore parsed after Close. Tree, Inside
 * and Find then locate an atom by path, and Be16, Be32, Be64 and Type read big-endian fields at
 * fixed distances from its body. Chunk offsets taken from those tables lead back into the mdat, so
 * that sample bytes can be compared with the patterns that went in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "fileendpoint.h"
#include "filepeer.h"
#include "memoryendpoint.h"
#include "movpeer.h"
#include "streamsfourcc.h"
#include "vyxtestenv.h"

using namespace movtest;
using filetest::Probe;
using filetest::Shell;

namespace {

// Counted string of an atom body.
std::string Counted(const std::vector<uint8_t>& b, size_t at) {
  // The byte at `at` is the length and the text starts one byte later: 3, 'A', 'B', 'C' gives
  // "ABC". The whole string must lie inside b, since nothing is checked here.
  return std::string(b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at) + 1 + b[at]);
}

// The tests index this list by position: with pictures, the video track is 0 and its timecode
// track 1; with audio, the channel groups follow in order.
std::vector<AtomRef> Traks(const std::vector<uint8_t>& b) { return All(Tree(b), "moov/trak"); }

// Hashes by way of a file and the md5sum tool, keeping the 32 hex digits in front of the file
// name. Every call reuses the same path, so calls must not overlap.
std::string Md5(const std::vector<uint8_t>& bytes) {
  const std::string path = vyxtest::TempRoot() + "/md5.bin";
  filetest::Save(path, bytes);
  return Shell("md5sum '" + path + "'").substr(0, 32);
}

// The first video track's sample description entry.
size_t VideoEntry(const std::vector<uint8_t>& b) {
  // Inside gives paths relative to the track, which is why they begin at "mdia" and not at
  // "moov/trak". The movie must have at least one track.
  const std::vector<AtomRef> video = Inside(b, Traks(b)[0]);
  const AtomRef* stsd = Find(video, "mdia/minf/stbl/stsd");
  // The 8 bytes skipped are version and flags (4) and the entry count (4). An stsd body never
  // starts at offset 0, so 0 is free to mean that there is no such atom.
  return stsd ? stsd->body + 8 : 0;
}

}  // namespace

TEST(StreamsFileMovWrite, RegistersTheMovieTypeAndItsAudioCodes) {
  StreamsFileMov mov;
  StreamsDataMediaFeatures caps;
  ASSERT_EQ(mov.Query(caps), 0);
  StreamsPath ext, desc, toolkit;
  caps.QueryType(2, ext, 0);
  caps.QueryType(3, desc, 0);
  caps.QueryType(8, toolkit, 0);
  EXPECT_EQ(ext.QueryString(), "mov");
  EXPECT_EQ(desc.QueryString(), "MOV File");
  EXPECT_EQ(caps.QueryInt64(4, 0), 0x2F);
  EXPECT_EQ(toolkit.QueryString(), "Vyx MOV File Parser");
  EXPECT_EQ(caps.QueryInt64(12, 0), static_cast<long long>(Code("CONT")));
  // The codes come in pairs that are byte reversals of each other: "42ni" is "in24" read
  // backwards, and "sowt" is "twos". Order matters, because the loop compares by index.
  const char* audio[] = {"sowt", "twos", "42ni", "in24", "23ni", "in32", "23lf", "fl32", "46lf", "fl64"};
  ASSERT_EQ(caps.QueryInt64(19), 10);
  for (unsigned int i = 0; i < 10; ++i) EXPECT_EQ(caps.QueryInt64(17, i), static_cast<long long>(Code(audio[i]))) << i;
}

TEST(StreamsFileMovWrite, VideoWithTimecodeLayout) {
  MemoryEndpoint io;
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, io, true), 0);
  Picture p;
  // At the 25 frames per second checked below, 90000 frames are 3600 seconds, a timecode of one
  // hour.
  p.timecode = 90000;
  // 2vuy-style packing of 2 bytes per pixel: 64 * 48 * 2 = 6144 bytes a frame.
  const size_t bytes = 64 * 48 * 2;
  for (int f = 0; f < 3; ++f, ++p.frame, ++p.timecode) ASSERT_EQ(WriteImage(mov, p, Pattern(bytes, f)), 0);
  ASSERT_EQ(mov.Close(), 0);
  const std::vector<uint8_t>& b = io.bytes;
  // 64-bit mdat first, its real size in the 8 bytes behind the type.
  EXPECT_EQ(Be32(b, 0), 1u);
  // A 32-bit size of 1 announces the 64-bit size, which makes this atom header 16 bytes long
  // instead of 8. Sample data therefore begins at offset 16.
  EXPECT_EQ(Type(b, 4), "mdat");
  // The size includes the header: 16 + 3 * 6144 + 4 for the timecode sample = 18452.
  const uint64_t mdat = Be64(b, 8);
  std::vector<std::string> top;
  // A path without a slash is a top-level atom, so this keeps the file's outer sequence and drops
  // everything nested.
  for (const AtomRef& a : Tree(b))
    if (a.path.find('/') == std::string::npos) top.push_back(a.path);
  EXPECT_EQ(top, (std::vector<std::string>{"mdat", "moov"}));
  // The mdat starts at 0, so its size is also the offset of the atom behind it. A wrong size would
  // send a reader into the middle of the samples.
  EXPECT_EQ(Find(Tree(b), "moov")->at, mdat);
  EXPECT_EQ(Find(Tree(b), "moov")->at + Find(Tree(b), "moov")->size, b.size());
  // Frames straight after the header, one chunk each; then the timecode sample.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 16, b.begin() + 16 + static_cast<long>(bytes)), Pattern(bytes, 0));
  const std::vector<AtomRef> traks = Traks(b);
  // An assertion that stops the test, as both tracks are indexed next.
  ASSERT_EQ(traks.size(), 2u);
  const std::vector<AtomRef> video = Inside(b, traks[0]), timecode = Inside(b, traks[1]);
  std::vector<std::string> videoPaths;
  for (const AtomRef& a : video) videoPaths.push_back(a.path);
  // The comparison is on the full ordered list, so an added, missing or moved atom in the video
  // track fails here.
  EXPECT_EQ(videoPaths, (std::vector<std::string>{"tkhd", "edts", "edts/elst", "tref", "tref/tmcd", "mdia", "mdia/mdhd",
                                                  "mdia/hdlr", "mdia/minf", "mdia/minf/vmhd", "mdia/minf/hdlr",
                                                  "mdia/minf/dinf", "mdia/minf/dinf/dref", "mdia/minf/dinf/dref/alis",
                                                  "mdia/minf/stbl", "mdia/minf/stbl/stsd", "mdia/minf/stbl/stts",
                                                  "mdia/minf/stbl/stsc", "mdia/minf/stbl/stsz", "mdia/minf/stbl/stco"}));
  EXPECT_EQ(Be32(b, Find(video, "tref/tmcd")->body), 2u);  // the timecode track's ID
  ASSERT_NE(Find(timecode, "mdia/minf/gmhd/gmin"), nullptr);
  ASSERT_NE(Find(timecode, "mdia/minf/gmhd/tmcd/tcmi"), nullptr);
  // The reference runs one way: the video track points at the timecode track, which has no tref of
  // its own.
  EXPECT_EQ(Find(timecode, "tref"), nullptr);
  // 8 bytes of atom header and 4 of version and flags: the alias carries no path, as the media is
  // in this same file.
  EXPECT_EQ(Find(video, "mdia/minf/dinf/dref/alis")->size, 12u);
  // Handlers.
  const AtomRef* mediaHandler = Find(video, "mdia/hdlr");
  // In a handler body the component type is at 4, the subtype at 8, the flags at 16 and the
  // counted name at 24, after 4 bytes of version and flags.
  EXPECT_EQ(Type(b, mediaHandler->body + 4), "mhlr");
  EXPECT_EQ(Type(b, mediaHandler->body + 8), "vide");
  EXPECT_EQ(Counted(b, mediaHandler->body + 24), "Apple Video Media Handler");
  const AtomRef* dataHandler = Find(video, "mdia/minf/hdlr");
  EXPECT_EQ(Type(b, dataHandler->body + 4), "dhlr");
  EXPECT_EQ(Type(b, dataHandler->body + 8), "alis");
  EXPECT_EQ(Counted(b, dataHandler->body + 24), "Apple Alias Data Handler");
  EXPECT_EQ(Counted(b, Find(timecode, "mdia/hdlr")->body + 24), "Time Code Media Handler");
  EXPECT_EQ(Be32(b, Find(timecode, "mdia/hdlr")->body + 16), 1u);
  // The one timecode sample: the first frame's timecode, spanning the movie.
  const uint64_t tcOffset = Be32(b, Find(timecode, "mdia/minf/stbl/stco")->body + 8);
  EXPECT_EQ(Be32(b, tcOffset), 90000u);
  const size_t tcStts = Find(timecode, "mdia/minf/stbl/stts")->body;
  // One stts entry of one sample lasting 3 units: a single timecode covers all frames, and a
  // reader counts on from it.
  EXPECT_EQ(Be32(b, tcStts + 4), 1u);
  EXPECT_EQ(Be32(b, tcStts + 8), 1u);
  EXPECT_EQ(Be32(b, tcStts + 12), 3u);  // three frames in a time scale of 25
  const size_t tcStsz = Find(timecode, "mdia/minf/stbl/stsz")->body;
  // A nonzero uniform size means that no size table follows; the one sample is a 32-bit frame
  // number.
  EXPECT_EQ(Be32(b, tcStsz + 4), 4u);
  EXPECT_EQ(Be32(b, tcStsz + 8), 1u);
  // Video tables: one stts entry, stsc 1,1,1, a size per frame, an offset per frame.
  const size_t stts = Find(video, "mdia/minf/stbl/stts")->body;
  // Equal durations collapse into one entry: 3 samples of 1 unit each, here 1/25 s.
  EXPECT_EQ(Be32(b, stts + 4), 1u);
  EXPECT_EQ(Be32(b, stts + 8), 3u);
  EXPECT_EQ(Be32(b, stts + 12), 1u);
  const size_t stsc = Find(video, "mdia/minf/stbl/stsc")->body;
  // One stsc entry serves all three chunks, because it holds from its first chunk until a later
  // entry replaces it.
  EXPECT_EQ(Be32(b, stsc + 4), 1u);
  EXPECT_EQ(Be32(b, stsc + 8), 1u);
  EXPECT_EQ(Be32(b, stsc + 12), 1u);
  const size_t stco = Find(video, "mdia/minf/stbl/stco")->body;
  // With 6144-byte frames the offsets are 16, 16 + 6144 + 4 = 6164 and 16 + 12288 + 4 = 12308. The
  // 4 bytes of the timecode sample shift every frame but the first.
  ASSERT_EQ(Be32(b, stco + 4), 3u);
  // The timecode sample follows the first frame.
  for (uint32_t f = 0; f < 3; ++f) EXPECT_EQ(Be32(b, stco + 8 + 4 * f), 16 + f * bytes + (f ? 4 : 0));
  // Headers: movie time scale of the frames, next track ID, identity matrices.
  const size_t mvhd = Find(Tree(b), "moov/mvhd")->body;
  // Version 0 means 32-bit times and durations; the offsets below hold for that layout alone, as
  // version 1 widens those fields.
  EXPECT_EQ(b[mvhd], 0);
  EXPECT_EQ(Be32(b, mvhd + 12), 25u);
  EXPECT_EQ(Be32(b, mvhd + 16), 3u);
  // Fixed-point ones in different formats: the rate is 16.16 (0x10000), the volume 8.8 (0x0100),
  // and the last matrix element 2.30 (0x40000000).
  EXPECT_EQ(Be32(b, mvhd + 20), 0x10000u);
  EXPECT_EQ(Be16(b, mvhd + 24), 0x0100u);
  EXPECT_EQ(Be32(b, mvhd + 36), 0x10000u);
  EXPECT_EQ(Be32(b, mvhd + 68), 0x40000000u);
  EXPECT_EQ(Be32(b, mvhd + 96), 3u);  // next track ID
  EXPECT_EQ(Be32(b, mvhd + 88), 3u);  // selection duration
  const size_t tkhd = Find(video, "tkhd")->body;
  // The mask drops the version byte. 0x0F sets the four track flags: enabled, in movie, in preview
  // and in poster.
  EXPECT_EQ(Be32(b, tkhd) & 0xFFFFFF, 0x0Fu);
  EXPECT_EQ(Be32(b, tkhd + 12), 1u);
  EXPECT_EQ(Be16(b, tkhd + 32), 1u);  // layer
  // Track sizes are 16.16 fixed point, so 64 pixels are stored as 0x00400000.
  EXPECT_EQ(Be32(b, tkhd + 76), 64u << 16);
  EXPECT_EQ(Be32(b, tkhd + 80), 48u << 16);
  const size_t elst = Find(video, "edts/elst")->body;
  // A single edit of 3 movie units from media time 0 at rate 1.0: the track plays from its first
  // sample with no offset.
  EXPECT_EQ(Be32(b, elst + 4), 1u);
  EXPECT_EQ(Be32(b, elst + 8), 3u);
  EXPECT_EQ(Be32(b, elst + 12), 0u);
  EXPECT_EQ(Be32(b, elst + 16), 0x10000u);
  // No atom this writer does not write.
  for (const AtomRef& a : Tree(b))
    for (const char* absent : {"udta", "meta", "tapt", "stss", "free", "ftyp"}) EXPECT_EQ(a.path.find(absent), std::string::npos) << a.path;
}

TEST(StreamsFileMovWrite, ImageDescriptionFields) {
  struct Case {
    const char* fourcc;
    long long field;
    uint32_t dataFormat;
    uint16_t depth;
    uint8_t fieldCount, fieldOrdering;
    const char* name;
  };
  // The field value decides the fiel bytes: 0 gives one field with ordering 0, 1 gives two fields
  // with ordering 14, and 2 gives two with ordering 9. The "rgb " case stores the number 24 as its
  // data format, not a four-character code.
  const Case cases[] = {
      {"2vuy", 0, Code("2vuy"), 16, 1, 0, "8 bit YCbCr"},
      {"v210", 1, Code("v210"), 20, 2, 14, "10 bit YCbCr"},
      {"v210", 2, Code("v210"), 20, 2, 9, "10 bit YCbCr"},
      {"rgb ", 7, 24, 24, 1, 0, "8 bit Apple 'rgb '"},
  };
  for (const Case& c : cases) {
    MemoryEndpoint io;
    StreamsFileMov mov;
    StreamsDataMedia media;
    // The media carries 10 and 11 while the pictures carry 40 and 33. The pasp checks below expect
    // the picture's numbers, so those take precedence.
    media.SetType(8, StreamsRect(0, 0, 10, 11));
    ASSERT_EQ(OpenMov(mov, io, true, &media), 0);
    Picture p;
    p.fourcc = c.fourcc;
    p.field = c.field;
    p.aspectWidth = 40, p.aspectHeight = 33;
    ASSERT_EQ(WriteImage(mov, p, Pattern(1000, 1)), 0);
    p.width = 32;  // a later size keeps the track's size, the sample its own
    ASSERT_EQ(WriteImage(mov, p, Pattern(500, 2)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const size_t e = VideoEntry(b);
    ASSERT_NE(e, 0u) << c.fourcc;
    const uint32_t size = Be32(b, e);
    // The fixed description takes 86 bytes, fiel 10, pasp 16 and the closing zero word 4: 116 in
    // all. The extensions thus start at 86 and 96, and the zero word at 112.
    EXPECT_EQ(size, 86u + 10 + 16 + 4) << c.fourcc;
    EXPECT_EQ(Be32(b, e + 4), c.dataFormat) << c.fourcc;
    EXPECT_EQ(Be16(b, e + 14), 1u);  // data reference index
    EXPECT_EQ(Type(b, e + 20), "Vyxv");
    // Still 64, although the second picture was 32 wide: the first picture fixes the description.
    EXPECT_EQ(Be16(b, e + 32), 64u);
    EXPECT_EQ(Be16(b, e + 34), 48u);
    // 72 pixels per inch in 16.16 fixed point, 72 being 0x48.
    EXPECT_EQ(Be32(b, e + 36), 0x480000u);
    EXPECT_EQ(Be32(b, e + 40), 0x480000u);
    EXPECT_EQ(Be16(b, e + 48), 1u);
    EXPECT_EQ(Counted(b, e + 50), c.name) << c.fourcc;
    EXPECT_EQ(Be16(b, e + 82), c.depth) << c.fourcc;
    // -1 as a signed 16-bit number, which says that no colour table follows.
    EXPECT_EQ(Be16(b, e + 84), 0xFFFFu);
    EXPECT_EQ(Be32(b, e + 86), 10u);
    EXPECT_EQ(Type(b, e + 90), "fiel");
    EXPECT_EQ(b[e + 94], c.fieldCount) << c.fourcc;
    EXPECT_EQ(b[e + 95], c.fieldOrdering) << c.fourcc;
    EXPECT_EQ(Type(b, e + 100), "pasp");
    EXPECT_EQ(Be32(b, e + 104), 40u);
    EXPECT_EQ(Be32(b, e + 108), 33u);
    EXPECT_EQ(Be32(b, e + 112), 0u);
    const std::vector<AtomRef> video = Inside(b, Traks(b)[0]);
    const size_t stsz = Find(video, "mdia/minf/stbl/stsz")->body;
    // A uniform size of 0 tells readers to use the table of sizes behind the count. It is needed
    // here because the samples are 1000 and 500 bytes long.
    EXPECT_EQ(Be32(b, stsz + 4), 0u);
    EXPECT_EQ(Be32(b, stsz + 8), 2u);
    EXPECT_EQ(Be32(b, stsz + 12), 1000u);
    EXPECT_EQ(Be32(b, stsz + 16), 500u);
    EXPECT_EQ(Be32(b, Find(video, "tkhd")->body + 76), 64u << 16);
  }
}

// A description supplied with the picture replaces the one the writer would build. Its fixed
// fields have to be turned from host order to big-endian, while its extension atoms pass through
// byte for byte.
TEST(StreamsFileMovWrite, CodecDescriptionAndTimecodeWhenFramesDoNotStartAtZero) {
  // A codec's description: 86 bytes of image description in host order and one extension atom.
  std::vector<uint8_t> d(86 + 12, 0);
  // memcpy stores the value in the machine's own byte order and works at any alignment, such as
  // the 16-bit field at offset 82.
  auto host32 = [&d](size_t at, uint32_t v) { std::memcpy(&d[at], &v, 4); };
  auto host16 = [&d](size_t at, uint16_t v) { std::memcpy(&d[at], &v, 2); };
  // The description states its own length, 86 + 12 = 98, and that number has to survive the byte
  // swap.
  host32(0, 98);
  host32(4, Code("apcn"));
  host16(16, 2);  // version
  host32(20, Code("Vyxv"));
  host16(32, 64);
  host16(34, 48);
  // A counted string: the length 3, then the characters. Being single bytes, it must not be
  // swapped.
  d[50] = 3, d[51] = 'A', d[52] = 'B', d[53] = 'C';
  host16(82, 24);
  host16(84, 0xFFFF);
  // This atom is big-endian already: size 12, type, and a 16.16 value of 0x00023333, about 2.2.
  // Swapping it along with the fixed fields would spoil it.
  const uint8_t ext[12] = {0, 0, 0, 12, 'g', 'a', 'm', 'a', 0, 2, 0x33, 0x33};
  std::memcpy(&d[86], ext, 12);
  MemoryEndpoint io;
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, io, true), 0);
  Picture p;
  // The frame numbers begin at 500, yet the stored timecode has to be 1234, the first picture's
  // own, and not a value moved by the frame number.
  p.frame = 500;
  p.timecode = 1234;
  p.description = d;
  ASSERT_EQ(WriteImage(mov, p, Pattern(300, 1)), 0);
  p.frame = 501, p.timecode = 1235;
  ASSERT_EQ(WriteImage(mov, p, Pattern(300, 2)), 0);
  ASSERT_EQ(mov.Close(), 0);
  const std::vector<uint8_t>& b = io.bytes;
  const std::vector<AtomRef> traks = Traks(b);
  ASSERT_EQ(traks.size(), 2u);
  const size_t e = VideoEntry(b);
  // Still 98 bytes: no fiel, pasp or closing zero word is appended to a supplied description.
  EXPECT_EQ(Be32(b, e), 98u);
  EXPECT_EQ(Type(b, e + 4), "apcn");
  EXPECT_EQ(Be16(b, e + 16), 2u);
  EXPECT_EQ(Be16(b, e + 32), 64u);
  EXPECT_EQ(Counted(b, e + 50), "ABC");
  EXPECT_EQ(Be16(b, e + 82), 24u);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(e) + 86, b.begin() + static_cast<long>(e) + 98),
            std::vector<uint8_t>(ext, ext + 12));
  const std::vector<AtomRef> timecode = Inside(b, traks[1]);
  // The inner read fetches the chunk offset, the outer one the timecode sample found there.
  EXPECT_EQ(Be32(b, Be32(b, Find(timecode, "mdia/minf/stbl/stco")->body + 8)), 1234u);
}

TEST(StreamsFileMovWrite, TimecodeDescription) {
  struct Case {
    VyxTimeBase rate;
    bool drop;
    uint32_t flags;
    uint8_t frames;
  };
  // The frames byte is the rate rounded up to a whole number: 30000/1001 is about 29.97 and gives
  // 30, 24000/1001 about 23.98 and gives 24. Drop-frame counting shows in flag bit 0 and leaves
  // that number alone.
  const Case cases[] = {{Rate(30000, 1001), true, 1, 30}, {Rate(25, 1), false, 0, 25}, {Rate(60000, 1001), false, 0, 60},
                        {Rate(24000, 1001), false, 0, 24}};
  for (const Case& c : cases) {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    Picture p;
    p.rate = c.rate;
    p.drop = c.drop;
    ASSERT_EQ(WriteImage(mov, p, Pattern(100, 0)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> timecode = Inside(b, Traks(b)[1]);
    const AtomRef* stsd = Find(timecode, "mdia/minf/stbl/stsd");
    const size_t e = stsd->body + 8;
    EXPECT_EQ(Type(b, e + 4), "tmcd");
    EXPECT_EQ(Be32(b, e + 8), 0u);
    // Read as 32 bits, this covers two reserved bytes and the 16-bit data reference index 1.
    EXPECT_EQ(Be32(b, e + 12), 1u);
    EXPECT_EQ(Be32(b, e + 16), 0u);
    EXPECT_EQ(Be32(b, e + 20), c.flags);
    // Time scale and frame duration keep the exact rate, for example 30000 and 1001, which the
    // rounded frames byte cannot express.
    EXPECT_EQ(Be32(b, e + 24), static_cast<uint32_t>(c.rate.GetFrameTimeScale()));
    EXPECT_EQ(Be32(b, e + 28), static_cast<uint32_t>(c.rate.GetFrameDuration()));
    EXPECT_EQ(b[e + 32], c.frames);
    // The name atom begins at 34: 8 bytes of header, a 2-byte length, a 2-byte language and 8
    // characters make 20, and 34 + 20 gives the entry size 54.
    EXPECT_EQ(Type(b, e + 38), "name");
    EXPECT_EQ(Be16(b, e + 42), 8u);
    // No tape name was set on the media, so the default name is written.
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(e) + 46, b.begin() + static_cast<long>(e) + 54), "Untitled");
    EXPECT_EQ(Be32(b, e), 54u);
  }
}

TEST(StreamsFileMovWrite, AudioGroupsBecomeTracks) {
  struct Case {
    uint32_t channels;
    bool paired;
    int blocks;
    size_t tracks;
    uint32_t trackChannels;
    size_t chunks;
  };
  // 4 paired channels make two stereo tracks, 3 unpaired three mono ones;
  // 16 blocks flush once, 15 only at close, 40 twice and then at close.
  const Case cases[] = {{4, true, 16, 2, 2, 1}, {3, false, 16, 3, 1, 1}, {2, true, 15, 1, 2, 1}, {2, false, 40, 2, 1, 3}};
  for (const Case& c : cases) {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // 16-bit little-endian samples at 48 kHz; the last argument decides whether channels are
    // grouped in pairs.
    const VyxAudioBase format = Format(48000, 2, c.channels, false, false, true, c.paired);
    const uint32_t samples = 100;
    // A block interleaves all channels: with 4 of them, 100 samples take 100 * 2 * 4 = 800 bytes,
    // which the writer splits up among the tracks.
    for (int i = 0; i < c.blocks; ++i) ASSERT_EQ(WriteBlock(mov, format, Pattern(samples * 2 * c.channels, i)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> traks = Traks(b);
    ASSERT_EQ(traks.size(), c.tracks) << c.channels;
    for (const AtomRef& t : traks) {
      const std::vector<AtomRef> in = Inside(b, t);
      const size_t e = Find(in, "mdia/minf/stbl/stsd")->body + 8;
      EXPECT_EQ(Type(b, e + 4), "sowt");
      EXPECT_EQ(Be16(b, e + 16), 1u);  // version
      EXPECT_EQ(Be16(b, e + 24), c.trackChannels);
      EXPECT_EQ(Be16(b, e + 26), 16u);
      EXPECT_EQ(Be16(b, e + 28), 0xFFFFu);
      // 16.16 fixed point: 48000 still fits into the upper 16 bits, whose largest value is 65535.
      EXPECT_EQ(Be32(b, e + 32), 48000u << 16);
      // The version-1 fields: 1 sample per packet, 2 bytes per packet, bytes per frame for all
      // channels of the track, and 2 bytes per sample.
      EXPECT_EQ(Be32(b, e + 36), 1u);
      EXPECT_EQ(Be32(b, e + 40), 2u);
      EXPECT_EQ(Be32(b, e + 44), 2u * c.trackChannels);
      EXPECT_EQ(Be32(b, e + 48), 2u);
      // The wave atom starts at 52 and holds frma at 60, enda at 72 and an 8-byte terminator of
      // type 0 at 82, which brings the entry to 90 bytes.
      EXPECT_EQ(Type(b, e + 56), "wave");
      EXPECT_EQ(Type(b, e + 64), "frma");
      EXPECT_EQ(Type(b, e + 68), "sowt");
      EXPECT_EQ(Type(b, e + 76), "enda");
      EXPECT_EQ(Be16(b, e + 80), 1u);  // little-endian samples
      EXPECT_EQ(Be32(b, e + 82), 8u);
      EXPECT_EQ(Be32(b, e + 86), 0u);
      EXPECT_EQ(Be32(b, e), 90u);
      const size_t stsc = Find(in, "mdia/minf/stbl/stsc")->body;
      // Audio gets one stsc entry per chunk, even when neighbours are alike. 40 blocks of 100
      // samples become chunks of 1600, 1600 and 800.
      ASSERT_EQ(Be32(b, stsc + 4), c.chunks);
      uint32_t total = 0;
      for (uint32_t k = 0; k < c.chunks; ++k) {
        EXPECT_EQ(Be32(b, stsc + 8 + 12 * k), k + 1);
        total += Be32(b, stsc + 12 + 12 * k);
      }
      EXPECT_EQ(total, samples * static_cast<uint32_t>(c.blocks));
      const size_t stsz = Find(in, "mdia/minf/stbl/stsz")->body;
      // The size is given as 1 and the count is in samples per channel, not bytes; the true byte
      // size follows from the sound description.
      EXPECT_EQ(Be32(b, stsz + 4), 1u);
      EXPECT_EQ(Be32(b, stsz + 8), total);
      const size_t mdhd = Find(in, "mdia/mdhd")->body;
      EXPECT_EQ(Be32(b, mdhd + 12), 48000u);
      // The media time scale is the sample rate, so the duration equals the number of samples.
      EXPECT_EQ(Be32(b, mdhd + 16), total);
      EXPECT_EQ(Be16(b, Find(in, "tkhd")->body + 36), 0x0100u);  // volume
      ASSERT_NE(Find(in, "mdia/minf/smhd"), nullptr);
    }
    // The first group's chunk holds channel 0 (and its pair) of every block in order.
    const std::vector<AtomRef> first = Inside(b, traks[0]);
    const size_t chunk = Be32(b, Find(first, "mdia/minf/stbl/stco")->body + 8);
    const std::vector<uint8_t> block0 = Pattern(samples * 2 * c.channels, 0);
    const uint32_t w = c.trackChannels;
    // Checks samples 0, 37 and 74 of the first block. With 4 paired channels the source steps 8
    // bytes per sample and the chunk 4, so sample 37 is at byte 296 of the block and byte 148 of
    // the chunk.
    for (uint32_t i = 0; i < samples; i += 37)
      for (uint32_t k = 0; k < 2 * w; ++k) EXPECT_EQ(b[chunk + i * 2 * w + k], block0[i * 2 * c.channels + k]);
  }
}

TEST(StreamsFileMovWrite, SampleFormatsChooseTheirCodes) {
  struct Case {
    uint32_t bytes;
    bool big, isFloat;
    const char* code;
    uint16_t enda;
  };
  // For 16-bit samples the byte order picks the code itself, twos or sowt. Wider samples share one
  // code for both orders, and the enda value tells them apart.
  const Case cases[] = {{2, true, false, "twos", 0}, {2, false, false, "sowt", 1}, {3, false, false, "in24", 1},
                        {3, true, false, "in24", 0}, {4, false, false, "in32", 1}, {4, false, true, "fl32", 1},
                        {4, true, true, "fl32", 0}};
  for (const Case& c : cases) {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // One block of 10 samples is below the flush threshold, so it reaches the file through Close.
    ASSERT_EQ(WriteBlock(mov, Format(48000, c.bytes, 1, c.big, c.isFloat, true, false), Pattern(c.bytes * 10, 0)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const size_t e = Find(Inside(b, Traks(b)[0]), "mdia/minf/stbl/stsd")->body + 8;
    EXPECT_EQ(Type(b, e + 4), c.code) << c.code;
    // The same code stands in the entry and again in the frma atom inside wave; the two have to
    // agree.
    EXPECT_EQ(Type(b, e + 68), c.code) << c.code;
    EXPECT_EQ(Be16(b, e + 80), c.enda) << c.code << c.big;
    EXPECT_EQ(Be32(b, e + 40), c.bytes);
  }
}

TEST(StreamsFileMovWrite, SoundOnlyMovieKeepsItsRate) {
  struct Case {
    uint32_t rate;
    uint16_t version;
    const char* code;
  };
  // 96000 and 192000 do not fit the 16.16 rate field of version 1, which ends below 65536. Those
  // rates use version 2, which holds the rate as a double.
  const Case cases[] = {{44100, 1, "sowt"}, {48000, 1, "sowt"}, {96000, 2, "lpcm"}, {192000, 2, "lpcm"}};
  for (const Case& c : cases) {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // For example 44100 / 10 = 4410 samples a block, at 4 bytes per stereo sample; 20 blocks make
    // 88200, twice the rate.
    const uint32_t perBlock = c.rate / 10;  // 2 seconds in 20 blocks
    for (int i = 0; i < 20; ++i) ASSERT_EQ(WriteBlock(mov, Format(c.rate, 2, 2, false, false, true, true), Pattern(perBlock * 4, i)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const size_t mvhd = Find(Tree(b), "moov/mvhd")->body;
    // The movie counts in samples of the sound.
    EXPECT_EQ(Be32(b, mvhd + 12), c.rate);
    EXPECT_EQ(Be32(b, mvhd + 16), 2 * c.rate);
    const std::vector<AtomRef> in = Inside(b, Traks(b)[0]);
    const size_t mdhd = Find(in, "mdia/mdhd")->body;
    EXPECT_EQ(Be32(b, mdhd + 12), c.rate);
    EXPECT_EQ(Be32(b, mdhd + 16), 2 * c.rate);
    // A track header counts in the movie's time scale. This equals the media duration here because
    // both scales are the sample rate.
    EXPECT_EQ(Be32(b, Find(in, "tkhd")->body + 20), 2 * c.rate);
    const size_t e = Find(in, "mdia/minf/stbl/stsd")->body + 8;
    EXPECT_EQ(Be16(b, e + 16), c.version);
    EXPECT_EQ(Type(b, e + 4), c.code);
    if (c.version == 2) {
      // Version-2 layout: 3, 16, -2, 0, 1.0, 72, then the rate as a double.
      EXPECT_EQ(Be16(b, e + 24), 3u);
      EXPECT_EQ(Be16(b, e + 28), 0xFFFEu);
      EXPECT_EQ(Be32(b, e + 36), 72u);
      // The double is stored big-endian: Be64 restores its bit pattern and memcpy reinterprets it
      // without breaking aliasing rules.
      const uint64_t bits = Be64(b, e + 40);
      double rate;
      std::memcpy(&rate, &bits, 8);
      EXPECT_EQ(rate, static_cast<double>(c.rate));
      EXPECT_EQ(Be32(b, e + 48), 2u);             // channels
      EXPECT_EQ(Be32(b, e + 56), 16u);            // bits per channel
      EXPECT_EQ(Be32(b, e + 60), 0x0Cu);          // signed integer, packed, little-endian
      EXPECT_EQ(Be32(b, e + 64), 4u);             // bytes per frame
      // The entry ends right after the version-2 fields, with no wave atom behind them.
      EXPECT_EQ(Be32(b, e), 72u);
    }
  }
}

// A sound-only movie lasts as long as its samples, also when that is no
// whole number of 1/600 s.
TEST(StreamsFileMovWrite, SoundOnlyDurationInFfprobe) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string path = vyxtest::MakeTempFolder("movsound") + "/sound.mov";
  {
    // The scope ends the endpoint's life before ffprobe opens the same path.
    FileEndpoint io(path, true);
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // 48,048 samples at 48 kHz: 1.001 s.
    for (int i = 0; i < 24; ++i) ASSERT_EQ(WriteBlock(mov, Format(48000, 2, 2, false, false, true, true), Pattern(2002 * 4, i)), 0);
    ASSERT_EQ(mov.Close(), 0);
  }
  // Shell returns the output with its newline, while Probe results are compared without one. In
  // units of 1/600 s the length would be 600.6, which no whole number can express.
  EXPECT_EQ(Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + path + "'"), "1.001000\n");
  EXPECT_EQ(Probe(path, "a:0", "stream=duration"), "1.001000");
  EXPECT_EQ(Probe(path, "a:0", "stream=duration_ts"), "48048");
}

TEST(StreamsFileMovWrite, CaptionChunks) {
  MemoryEndpoint io;
  StreamsFileMov mov;
  StreamsDataMedia media;
  // No picture is written here, so the media's rate is what gives the caption track its time scale
  // of 30000.
  media.SetType(6, Rate(30000, 1001));
  ASSERT_EQ(OpenMov(mov, io, true, &media), 0);
  // Adding 0x10001 raises both halves at once, so every sample differs in both fields. Caption 1
  // is 0x80811401: low half 01 14, high half 81 80. Up to 69, no low byte carries over.
  for (uint32_t i = 0; i < 70; ++i) ASSERT_EQ(WriteCaption(mov, 0x80801400u + i * 0x10001u), 0);
  ASSERT_EQ(mov.Close(), 0);
  const std::vector<uint8_t>& b = io.bytes;
  const std::vector<AtomRef> traks = Traks(b);
  ASSERT_EQ(traks.size(), 1u);
  const std::vector<AtomRef> in = Inside(b, traks[0]);
  EXPECT_EQ(Type(b, Find(in, "mdia/hdlr")->body + 8), "clcp");
  EXPECT_EQ(Be32(b, Find(in, "mdia/hdlr")->body + 16), 0x10000001u);
  EXPECT_EQ(Be32(b, Find(in, "mdia/minf/hdlr")->body + 16), 0x10000001u);
  ASSERT_NE(Find(in, "mdia/minf/gmhd/gmin"), nullptr);
  // Captions share the generic gmhd header with timecode tracks but must not have the tmcd part.
  EXPECT_EQ(Find(in, "mdia/minf/gmhd/tmcd"), nullptr);
  const size_t e = Find(in, "mdia/minf/stbl/stsd")->body + 8;
  EXPECT_EQ(Be32(b, e), 16u);
  EXPECT_EQ(Type(b, e + 4), "c608");
  EXPECT_EQ(Be32(b, e + 12), 1u);
  EXPECT_EQ(Be32(b, Find(in, "mdia/mdhd")->body + 12), 30000u);
  const size_t stsz = Find(in, "mdia/minf/stbl/stsz")->body;
  // Two atoms of 10 bytes, each an 8-byte header and a 2-byte pair.
  EXPECT_EQ(Be32(b, stsz + 4), 20u);
  EXPECT_EQ(Be32(b, stsz + 8), 70u);
  const size_t stsc = Find(in, "mdia/minf/stbl/stsc")->body;
  // 64 captions fill a chunk and the remaining 6 are written at close: the entries are chunk 1
  // with 64 samples and chunk 2 with 6.
  ASSERT_EQ(Be32(b, stsc + 4), 2u);
  EXPECT_EQ(Be32(b, stsc + 12), 64u);
  EXPECT_EQ(Be32(b, stsc + 20), 2u);
  EXPECT_EQ(Be32(b, stsc + 24), 6u);
  const size_t stco = Find(in, "mdia/minf/stbl/stco")->body;
  const size_t first = Be32(b, stco + 8), second = Be32(b, stco + 12);
  // The 64 samples lie back to back, 1280 bytes, with the second chunk straight behind them.
  EXPECT_EQ(second - first, 64u * 20);
  // Sample 1: cdat with the field-1 pair, first byte lowest, then cdt2.
  const size_t s = first + 20;
  EXPECT_EQ(Be32(b, s), 10u);
  EXPECT_EQ(Type(b, s + 4), "cdat");
  EXPECT_EQ(b[s + 8], 0x01);
  EXPECT_EQ(b[s + 9], 0x14);
  // The second atom starts at s + 10, so its type is at 14 and its pair at 18.
  EXPECT_EQ(Type(b, s + 14), "cdt2");
  EXPECT_EQ(b[s + 18], 0x81);
  EXPECT_EQ(b[s + 19], 0x80);
}

// A field without data is written as the empty pair 80 80.
TEST(StreamsFileMovWrite, CaptionFieldsWithoutDataAreEmptyPairs) {
  // The low half of `pairs` goes to cdat and the high half to cdt2, low byte first: 0x15A12C94
  // becomes 94 2C and A1 15. A half of 0 turns into 80 80, and a half that is 8080 already stays
  // as it is.
  struct Case {
    uint32_t pairs;
    uint8_t bytes[4];  // cdat, then cdt2
  } cases[] = {{0x00002C94u, {0x94, 0x2C, 0x80, 0x80}},
               {0u, {0x80, 0x80, 0x80, 0x80}},
               {0x80802C94u, {0x94, 0x2C, 0x80, 0x80}},
               {0x15A10000u, {0x80, 0x80, 0xA1, 0x15}},
               {0x15A12C94u, {0x94, 0x2C, 0xA1, 0x15}}};
  MemoryEndpoint io;
  StreamsFileMov mov;
  StreamsDataMedia media;
  media.SetType(6, Rate(30000, 1001));
  ASSERT_EQ(OpenMov(mov, io, true, &media), 0);
  for (const Case& c : cases) ASSERT_EQ(WriteCaption(mov, c.pairs), 0);
  ASSERT_EQ(mov.Close(), 0);
  const std::vector<uint8_t>& b = io.bytes;
  // Five captions stay below the chunk size, so Close writes them as one chunk and sample i starts
  // at first + 20 * i.
  const size_t first = Be32(b, Find(Inside(b, Traks(b)[0]), "mdia/minf/stbl/stco")->body + 8);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const size_t s = first + 20 * i;
    ASSERT_EQ(Type(b, s + 4), "cdat");
    ASSERT_EQ(Type(b, s + 14), "cdt2");
    const uint8_t got[4] = {b[s + 8], b[s + 9], b[s + 18], b[s + 19]};
    EXPECT_EQ(std::memcmp(got, cases[i].bytes, 4), 0) << std::hex << cases[i].pairs;
  }
}

TEST(StreamsFileMovWrite, Cea708PacketsBecomeCcdpSamples) {
  MemoryEndpoint io;
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, io, true), 0);
  // The packet is 16 bytes long; with the 8-byte atom header the sample becomes 24.
  const std::vector<uint8_t> packet = {0x96, 0x69, 0x10, 0x4F, 0x43, 0x00, 0x00, 0x72, 0xE1, 0xFC, 0x94, 0x2C, 0x74, 0x00, 0x00, 0xBB};
  // A packet takes the place of the byte pairs: the sample type changes from c608 to c708, and the
  // pair value 0 leaves no cdat or cdt2 behind.
  ASSERT_EQ(WriteCaption(mov, 0, packet), 0);
  ASSERT_EQ(mov.Close(), 0);
  const std::vector<uint8_t>& b = io.bytes;
  const std::vector<AtomRef> in = Inside(b, Traks(b)[0]);
  // Body + 12 is the type of the first entry: 8 bytes of table header, then the 4-byte entry size.
  EXPECT_EQ(Type(b, Find(in, "mdia/minf/stbl/stsd")->body + 12), "c708");
  EXPECT_EQ(Be32(b, Find(in, "mdia/minf/stbl/stsz")->body + 4), 24u);
  const size_t s = Be32(b, Find(in, "mdia/minf/stbl/stco")->body + 8);
  EXPECT_EQ(Be32(b, s), 24u);
  EXPECT_EQ(Type(b, s + 4), "ccdp");
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(s) + 8, b.begin() + static_cast<long>(s) + 24), packet);
}

TEST(StreamsFileMovWrite, FailedWritesStayOutOfTheTables) {
  // A frame whose write fails: reported, not entered, and the next frame takes its place.
  {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    Picture p;
    // The first picture also writes the timecode sample, so the failure set up next meets the
    // second frame alone.
    ASSERT_EQ(WriteImage(mov, p, Pattern(100, 0)), 0);
    // 0 makes the next write fail, a positive number lets that many through first, and -1 turns
    // failures off again.
    io.failWritesAfter = 0;
    ++p.frame;
    EXPECT_EQ(WriteImage(mov, p, Pattern(100, 1)), 5);
    io.failWritesAfter = -1;
    // The frame number moves on past the failed frame, yet the tables close up: sample 2 is the
    // 200-byte frame, and stts counts two samples with no gap.
    ++p.frame;
    ASSERT_EQ(WriteImage(mov, p, Pattern(200, 2)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> in = Inside(b, Traks(b)[0]);
    const size_t stco = Find(in, "mdia/minf/stbl/stco")->body, stsz = Find(in, "mdia/minf/stbl/stsz")->body;
    ASSERT_EQ(Be32(b, stco + 4), 2u);
    EXPECT_EQ(Be32(b, stsz + 8), 2u);
    EXPECT_EQ(Be32(b, stsz + 16), 200u);
    const size_t second = Be32(b, stco + 12);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(second), b.begin() + static_cast<long>(second) + 200), Pattern(200, 2));
    EXPECT_EQ(Be32(b, Find(in, "mdia/minf/stbl/stts")->body + 8), 2u);
  }
  // An audio flush whose second group fails: the group is written with the
  // next flush, so both tracks hold every sample.
  {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // Two unpaired channels make two groups, so a flush issues two writes that can fail
    // independently.
    const VyxAudioBase format = Format(48000, 2, 2, false, false, true, false);
    // 15 blocks are cached without touching the endpoint; the sixteenth triggers the flush. A
    // block of 400 bytes holds 100 samples.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(WriteBlock(mov, format, Pattern(400, i)), 0);
    io.failWritesAfter = 1;  // group 0 lands, group 1 fails
    EXPECT_EQ(WriteBlock(mov, format, Pattern(400, 15)), 5);
    io.failWritesAfter = -1;
    // After the failure the tracks are out of step, group 0 being one flush ahead. The later flush
    // and Close have to bring both to 3200 samples without repeating group 0.
    for (int i = 16; i < 32; ++i) ASSERT_EQ(WriteBlock(mov, format, Pattern(400, i)), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> traks = Traks(b);
    ASSERT_EQ(traks.size(), 2u);
    for (int t = 0; t < 2; ++t) {
      const std::vector<AtomRef> in = Inside(b, traks[static_cast<size_t>(t)]);
      EXPECT_EQ(Be32(b, Find(in, "mdia/minf/stbl/stsz")->body + 8), 32u * 100) << t;
      // The chunks of this track hold its channel of every block, in order.
      const size_t stco = Find(in, "mdia/minf/stbl/stco")->body, stsc = Find(in, "mdia/minf/stbl/stsc")->body;
      std::vector<uint8_t> got;
      // Rebuilds the track from its chunks. Using k for both tables relies on the one stsc entry
      // per chunk; the 2 turns mono 16-bit samples into bytes.
      for (uint32_t k = 0; k < Be32(b, stco + 4); ++k) {
        const size_t at = Be32(b, stco + 8 + 4 * k), n = Be32(b, stsc + 12 + 12 * k) * 2;
        got.insert(got.end(), b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      }
      std::vector<uint8_t> want;
      // Picks channel t out of the interleaved 4-byte frames: for t = 1, sample 3 is at bytes 14
      // and 15.
      for (int i = 0; i < 32; ++i) {
        const std::vector<uint8_t> block = Pattern(400, i);
        for (size_t s = 0; s < 100; ++s) want.insert(want.end(), block.begin() + static_cast<long>(s * 4 + 2 * t), block.begin() + static_cast<long>(s * 4 + 2 * t + 2));
      }
      EXPECT_EQ(got, want) << t;
    }
  }
  // Captions whose chunk fails stay cached and go out with the next chunk.
  {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // One caption short of a chunk, so the next one triggers the write that fails.
    for (int i = 0; i < 63; ++i) ASSERT_EQ(WriteCaption(mov, 0x80808080u), 0);
    io.failWritesAfter = 0;
    EXPECT_EQ(WriteCaption(mov, 0x80808080u), 5);
    io.failWritesAfter = -1;
    // The failing call still kept its caption, so 64 are waiting when this one arrives. All 65 go
    // out in one chunk, which shows that 64 is a threshold and not a fixed chunk size.
    ASSERT_EQ(WriteCaption(mov, 0x80808080u), 0);
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> in = Inside(b, Traks(b)[0]);
    EXPECT_EQ(Be32(b, Find(in, "mdia/minf/stbl/stsz")->body + 8), 65u);
    EXPECT_EQ(Be32(b, Find(in, "mdia/minf/stbl/stsc")->body + 4), 1u);
  }
  // A timecode sample that fails leaves a track without chunks, which maps
  // none, so other readers still open the movie.
  {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    // The frame's own write succeeds and the timecode write behind it fails. The call returns 5
    // although the picture has landed and is in the tables.
    io.failWritesAfter = 1;
    EXPECT_EQ(WriteImage(mov, Picture(), Pattern(64 * 48 * 2, 0)), 5);
    io.failWritesAfter = -1;
    StreamsDataVideoImage empty;
    EXPECT_EQ(mov.Write(empty), 3);  // no bytes: nothing written
    ASSERT_EQ(mov.Close(), 0);
    const std::vector<uint8_t>& b = io.bytes;
    const std::vector<AtomRef> traks = Traks(b);
    ASSERT_EQ(traks.size(), 2u);
    const std::vector<AtomRef> tc = Inside(b, traks[1]);
    // With no chunk there is nothing to map, so stsc has zero entries and no offset table is
    // written at all. The track itself remains, as the video track refers to it.
    EXPECT_EQ(Be32(b, Find(tc, "mdia/minf/stbl/stsc")->body + 4), 0u);
    EXPECT_EQ(Find(tc, "mdia/minf/stbl/stco"), nullptr);
    if (filetest::HaveFfmpeg()) {
      const std::string path = vyxtest::MakeTempFolder("movnotc") + "/a.mov";
      filetest::Save(path, b);
      EXPECT_EQ(Probe(path, "v:0", "stream=nb_frames"), "1");
    }
  }
  // A movie atom that cannot be written is reported by the close.
  {
    MemoryEndpoint io;
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    ASSERT_EQ(WriteImage(mov, Picture(), Pattern(100, 0)), 0);
    // The frame is already on the endpoint, so what fails is the writing that Close does.
    io.failWritesAfter = 0;
    EXPECT_EQ(mov.Close(), 5);
  }
}

TEST(StreamsFileMovWrite, OtherRecordsAndEmptyHandlers) {
  MemoryEndpoint io;
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, io, true), 0);
  // Open has already written the mdat header, so this is the size against which later writes are
  // measured.
  const size_t header = io.bytes.size();
  StreamsDataControl control(1, 1);
  // A control record is accepted with status 0 but adds no bytes.
  EXPECT_EQ(mov.Write(control), 0);
  EXPECT_EQ(io.bytes.size(), header);
  // A handler under any other parent is an empty atom.
  EXPECT_TRUE(mov.AntiParseAtom(Code("hdlr"), 1, nullptr, Code("moov")));
  // A bare header of size and type. The size check must stop the test, because the next two reads
  // go right behind the old end.
  ASSERT_EQ(io.bytes.size(), header + 8);
  EXPECT_EQ(Be32(io.bytes, header), 8u);
  EXPECT_EQ(Type(io.bytes, header + 4), "hdlr");
  // Misuse has its own codes: opening an open file returns 2, and closing a closed one returns 1.
  EXPECT_EQ(mov.Open(), 2);
  EXPECT_EQ(mov.Close(), 0);
  EXPECT_EQ(mov.Close(), 1);
}

// Files past 4 GiB: the video offsets beyond it go in co64, the timecode
// sample below it stays in stco, and ffmpeg finds the frames there.
TEST(StreamsFileMovWrite, OffsetsPastFourGiB) {
  const std::string path = vyxtest::MakeTempFolder("mov4g") + "/big.mov";
  const long long frame = StreamsDataVideoImage::kMaxImageBytes;
  // The last of 17 frames starts behind 16 others. At 8192 x 8192 pixels of 4 bytes, a frame is
  // 268,435,456 bytes and 16 of them are exactly 4 GiB, so that offset no longer fits in 32 bits.
  const int frames = 17;
  {
    SparseFileEndpoint io(path);
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    StreamsDataVideoImage image;
    image.SetType(1, 8192LL);
    image.SetType(2, 8192LL);
    image.SetType(4, static_cast<long long>(Code("BGRA")));
    image.SetType(9, Rate(25, 1));
    // The test sets a byte count and fills in no pixels; what it checks are offsets and sizes, not
    // picture content.
    image.SetType(10, frame);
    for (int f = 0; f < frames; ++f) {
      image.SetType(6, static_cast<long long>(f));
      ASSERT_EQ(mov.Write(image), 0) << f;
    }
    ASSERT_EQ(mov.Close(), 0);
  }
  // 16 bytes are enough: the 64-bit mdat size at offset 8 tells where the moov begins.
  std::vector<uint8_t> head(16);
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), 16);
  }
  const uint64_t moov = Be64(head, 8);
  EXPECT_EQ(moov, 16 + static_cast<uint64_t>(frames) * static_cast<uint64_t>(frame) + 4);
  std::vector<uint8_t> tail;
  {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(moov));
    // Loads the file from the moov on, which spares reading over 4 GiB. Atom positions are now
    // relative to this tail, while the chunk offsets stored in the tables still count from the
    // start of the file.
    tail.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::vector<AtomRef> traks = Traks(tail);
  ASSERT_EQ(traks.size(), 2u);
  const std::vector<AtomRef> video = Inside(tail, traks[0]);
  const AtomRef* co64 = Find(video, "mdia/minf/stbl/co64");
  ASSERT_NE(co64, nullptr);
  EXPECT_EQ(Find(Inside(tail, traks[0]), "mdia/minf/stbl/stco"), nullptr);
  // All 17 offsets move to the 64-bit table, including the early ones that would fit in 32 bits,
  // since a track uses one table or the other.
  EXPECT_EQ(Be32(tail, co64->body + 4), static_cast<uint32_t>(frames));
  EXPECT_EQ(Be64(tail, co64->body + 8), 16u);
  // Index 16 is the last frame: 16 bytes of header, the 4-byte timecode sample and 16 full frames
  // lie before it.
  EXPECT_EQ(Be64(tail, co64->body + 8 + 8 * 16), 16 + 4 + 16ull * static_cast<uint64_t>(frame));
  // The table is chosen per track: the timecode sample lies right behind the first frame, far
  // below 4 GiB.
  EXPECT_NE(Find(Inside(tail, traks[1]), "mdia/minf/stbl/stco"), nullptr);
  if (filetest::HaveFfmpeg()) {
    std::istringstream lines(Shell("ffprobe -v error -select_streams v:0 -show_entries packet=pos -of csv=p=0 '" + path + "'"));
    std::vector<std::string> pos;
    for (std::string line; std::getline(lines, line);) pos.push_back(line);
    ASSERT_EQ(pos.size(), static_cast<size_t>(frames));
    EXPECT_EQ(pos.back(), std::to_string(16 + 4 + 16ull * static_cast<uint64_t>(frame)));
  }
  std::remove(path.c_str());
}

// What ffmpeg makes of a movie this writer wrote.
TEST(StreamsFileMovWrite, FfprobeReadsWhatWeWrite) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  struct Case {
    const char* fourcc;
    int width, height;
    VyxTimeBase rate;
    long long field;
    int aspectW, aspectH;
    bool drop;
    long long timecode;
    const char* tag;
    const char* frameRate;
    const char* fieldOrder;
    const char* aspect;
    const char* timecodeText;
    const char* tape;  // the media's tape name
    const char* reel;  // the time-code track's name
  };
  // Timecodes are frame counts. 107892 in drop-frame is one hour: 30 * 3600 = 108000, less 2
  // numbers in 54 of the 60 minutes. 90000 at 50 frames per second is 30 minutes. An empty tape
  // name becomes "Untitled" in the timecode track.
  const Case cases[] = {
      {"v210", 1920, 1080, Rate(30000, 1001), 2, 1, 1, true, 107892, "v210", "30000/1001", "tb", "1:1", "01:00:00;00",
       "TAPE9", "TAPE9"},
      {"2vuy", 720, 486, Rate(30000, 1001), 1, 10, 11, false, 0, "2vuy", "30000/1001", "bt", "10:11", "00:00:00:00", "",
       "Untitled"},
      {"2vuy", 1280, 720, Rate(50, 1), 0, 1, 1, false, 90000, "2vuy", "50/1", "progressive", "1:1", "00:30:00:00",
       "Reel 12 B", "Reel 12 B"},
      {"v210", 320, 240, Rate(25, 1), 0, 1, 1, false, 0, "v210", "25/1", "progressive", "1:1", "00:00:00:00", "",
       "Untitled"},
  };
  const std::string dir = vyxtest::MakeTempFolder("movprobe");
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = dir + "/case" + std::to_string(n++) + ".mov";
    // QueryBufferSize is asked for a width and multiplied by the height, so it counts as the bytes
    // of one row. Row padding, as v210 has it, is thereby included.
    const size_t bytes = static_cast<size_t>(StreamsFourcc(c.fourcc).QueryBufferSize(static_cast<unsigned int>(c.width))) * c.height;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> audio;
    std::vector<uint32_t> captions;
    {
      // The endpoint goes out of scope before any tool reads the file.
      FileEndpoint io(path, true);
      StreamsFileMov mov;
      StreamsDataMedia media;
      media.SetType(6, c.rate);
      media.SetType(9, c.field);
      StreamsMetadata metadata;
      metadata.Set(c.tape, StreamsMetadataString_Tape);
      media.SetType(11, metadata);
      ASSERT_EQ(OpenMov(mov, io, true, &media), 0);
      Picture p;
      p.fourcc = c.fourcc, p.width = c.width, p.height = c.height, p.rate = c.rate, p.field = c.field;
      p.aspectWidth = c.aspectW, p.aspectHeight = c.aspectH, p.drop = c.drop, p.timecode = c.timecode;
      const VyxAudioBase format = Format(48000, 3, 2, false, false, true, true);
      // Pictures, sound and captions alternate frame by frame, so the three kinds of chunks mix in
      // the mdat. 20 blocks also force one audio flush during writing and one at close.
      for (int f = 0; f < 20; ++f, ++p.frame, ++p.timecode) {
        frames.push_back(Pattern(bytes, f));
        ASSERT_EQ(WriteImage(mov, p, frames.back()), 0);
        // At 30000/1001 a frame lasts 1601.6 samples of 48 kHz sound, so the count has to vary
        // with the frame index to keep sound and picture together.
        const uint32_t samples = format.GetFrameSampleCount(static_cast<uint32_t>(f), static_cast<uint32_t>(c.rate.GetFrameTimeScale()),
                                                            static_cast<uint32_t>(c.rate.GetFrameDuration()));
        // 2 channels of 3 bytes make 6 bytes a sample. The seeds start at 100 to keep clear of the
        // frame seeds 0 to 19.
        const std::vector<uint8_t> block = Pattern(samples * 6, 100 + f);
        audio.insert(audio.end(), block.begin(), block.end());
        ASSERT_EQ(WriteBlock(mov, format, block), 0);
        // Odd frames repeat one pair, 94 2C, and even ones count up from 94 20; the high half 8080
        // leaves field 2 empty.
        captions.push_back(f % 2 ? 0x80802C94u : 0x80802094u + static_cast<uint32_t>(f));
        ASSERT_EQ(WriteCaption(mov, captions.back()), 0);
      }
      ASSERT_EQ(mov.Close(), 0);
    }
    EXPECT_EQ(Probe(path, "v:0", "stream=codec_tag_string"), c.tag) << path;
    EXPECT_EQ(Probe(path, "v:0", "stream=width"), std::to_string(c.width));
    EXPECT_EQ(Probe(path, "v:0", "stream=height"), std::to_string(c.height));
    EXPECT_EQ(Probe(path, "v:0", "stream=r_frame_rate"), c.frameRate);
    EXPECT_EQ(Probe(path, "v:0", "stream=field_order"), c.fieldOrder) << path;
    EXPECT_EQ(Probe(path, "v:0", "stream=sample_aspect_ratio"), c.aspect) << path;
    EXPECT_EQ(Probe(path, "v:0", "stream=nb_frames"), "20");
    EXPECT_EQ(Probe(path, "d:0", "stream_tags=timecode"), c.timecodeText) << path;
    EXPECT_EQ(Probe(path, "d:0", "stream_tags=reel_name"), c.reel) << path;
    EXPECT_EQ(Probe(path, "a:0", "stream=codec_name"), "pcm_s24le");
    EXPECT_EQ(Probe(path, "a:0", "stream=sample_rate"), "48000");
    EXPECT_EQ(Probe(path, "a:0", "stream=channels"), "2");
    EXPECT_EQ(Probe(path, "s:0", "stream=codec_name"), "eia_608");
    // ffmpeg decodes every frame without complaining of short v210 rows.
    const std::string decoded = Shell("ffmpeg -v warning -i '" + path + "' -map 0:v -f null - 2>&1");
    // Warnings are merged into the output by 2>&1, so a complaint about row size would show up
    // here under the decoder's name.
    EXPECT_EQ(decoded.find("v210"), std::string::npos) << decoded;
    // The frames and the samples ffmpeg copies out are the bytes we wrote.
    std::istringstream md5s(Shell("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framemd5 - 2>/dev/null"));
    std::vector<std::string> sums;
    // framemd5 prints header lines starting with '#', then one comma-separated line per packet.
    // The hash is the last column, behind a comma and a space, hence the + 2.
    for (std::string line; std::getline(md5s, line);)
      if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 2));
    ASSERT_EQ(sums.size(), frames.size());
    // Compares frames 0, 7 and 14, as every hash costs a file write and a process; the frame count
    // was checked above.
    for (size_t f = 0; f < frames.size(); f += 7) EXPECT_EQ(sums[f], Md5(frames[f])) << f;
    const std::string raw = dir + "/audio.raw";
    Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a -c copy -f s24le '" + raw + "' 2>/dev/null");
    // Compares the whole track, so a lost, repeated or swapped block between the two audio chunks
    // would show.
    EXPECT_EQ(filetest::Load(raw), audio);
    // The caption packets carry our byte pairs for field 1 (type 0xfc) in order.
    std::istringstream packets(Shell("ffprobe -v error -select_streams s:0 -show_packets -show_data -of compact '" + path + "'"));
    std::string all((std::istreambuf_iterator<char>(packets)), std::istreambuf_iterator<char>());
    char first[16];
    // The hex dump groups bytes in twos, so the type byte fc joins the first caption byte: caption
    // 0, 0x80802094, appears as "fc94 20".
    std::snprintf(first, sizeof first, "fc%02x %02x", captions[0] & 0xFF, (captions[0] >> 8) & 0xFF);
    EXPECT_NE(all.find("fc94 2c"), std::string::npos) << all.substr(0, 400);
    EXPECT_NE(all.find(first), std::string::npos) << all.substr(0, 400);
  }
}
