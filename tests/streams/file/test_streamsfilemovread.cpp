/*
 * Opens QuickTime movies with StreamsFileMov and checks what comes back through Query, Read and
 * the parsed track tables. The movies come from three places: the module's own writer, atoms put
 * together by hand in memory, and ffmpeg run through a shell; the ffmpeg tests skip themselves
 * when it is not installed. Hand-made movies go through Opened, which opens and queries in one
 * step, and the Read helpers then set a record type and a frame number on a record and pass it to
 * Read. Record fields are addressed by number, and the same number means different things in
 * different records: field 8 is the pixel aspect in the media record but the data address in a
 * picture.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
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

// Hand-made atoms.
std::vector<uint8_t> Hdlr(const char* type, const char* subtype) {
  // An empty type is written as 0 without calling Code on it. The single zero byte at the end is
  // the component name, a counted string of length 0.
  return Atom("hdlr", Cat({Words({0, type[0] ? Code(type) : 0u, Code(subtype), 0, 0, 0}), {0}}));
}
// Version 0 layout: flags, creation and modification time are 0, then scale and duration, then
// four bytes of language and quality.
std::vector<uint8_t> Mdhd(uint32_t scale, uint32_t duration) { return Atom("mdhd", Cat({Words({0, 0, 0, scale, duration}), {0, 0, 0, 0}})); }
std::vector<uint8_t> Stsd(std::initializer_list<std::vector<uint8_t>> entries) {
  // The count is taken from the list, so it agrees with the entries. A test that needs a count
  // that lies builds the atom itself.
  return Atom("stsd", Cat({Words({0, static_cast<uint32_t>(entries.size())}), Cat(entries)}));
}
// The first 0 is version and flags. The words given include the table's own count, so {1, 4, 1}
// for stts is one entry of four samples lasting 1 each, and a test can claim more entries than it
// supplies.
std::vector<uint8_t> Table(const char* type, std::initializer_list<uint32_t> words) { return Atom(type, Cat({Words({0}), Words(words)})); }
std::vector<uint8_t> Entry(const char* format, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> e;
  // The 16 bytes are the size, the format, six reserved bytes and the data reference index. An
  // empty body gives a valid entry of 16 bytes.
  Put32(e, static_cast<uint32_t>(16 + body.size()));
  PutText(e, format);
  e.insert(e.end(), 6, 0);
  Put16(e, 1);
  e.insert(e.end(), body.begin(), body.end());
  return e;
}
std::vector<uint8_t> ImageEntry(const char* format, uint16_t width, uint16_t height, const std::vector<uint8_t>& extensions) {
  std::vector<uint8_t> b;
  // Version, revision, vendor and the two quality words come before the size of the picture.
  Put16(b, 0), Put16(b, 0), PutText(b, "Vyxv"), Put32(b, 0), Put32(b, 0);
  // 0x480000 is 72 dots per inch in 16.16 fixed point, for both directions. The data size of 0 and
  // the frame count of 1 follow.
  Put16(b, width), Put16(b, height), Put32(b, 0x480000), Put32(b, 0x480000), Put32(b, 0), Put16(b, 1);
  // The compressor name always takes 32 bytes; its length byte of 0 makes it empty.
  b.insert(b.end(), 32, 0);
  // Depth 24, and 0xFFFF for no colour table. These end the 70 fixed bytes, so with Entry's 16 the
  // extensions start at byte 86 of the entry.
  Put16(b, 24), Put16(b, 0xFFFF);
  b.insert(b.end(), extensions.begin(), extensions.end());
  return Entry(format, b);
}
std::vector<uint8_t> Fiel(uint8_t count, uint8_t order) { return Atom("fiel", {count, order}); }
std::vector<uint8_t> Pasp(uint32_t h, uint32_t v) { return Atom("pasp", Words({h, v})); }
// The stbl argument is the table atoms joined together, so a test supplies just the tables it
// needs, and {} gives a track without any. The media duration stays 0, so frame counts checked on
// such a track have to come from the tables.
std::vector<uint8_t> Trak(const char* subtype, uint32_t scale, const std::vector<uint8_t>& stbl) {
  return Atom("trak", Atom("mdia", Cat({Mdhd(scale, 0), Hdlr("mhlr", subtype), Atom("minf", Atom("stbl", stbl))})));
}
std::vector<uint8_t> Moov(const std::vector<uint8_t>& children) { return Atom("moov", children); }

// The endpoint is declared before the module, so the module is destroyed first, while the endpoint
// it reads from still exists. The constructor keeps the result of the open for the test to check,
// as ASSERT macros cannot be used in a constructor.
struct Opened {
  MemoryEndpoint io;
  StreamsFileMov mov;
  StreamsErr open = -1;
  StreamsDataMedia media;
  explicit Opened(const std::vector<uint8_t>& bytes) {
    io.bytes = bytes;
    open = OpenMov(mov, io, false);
    // The query runs whatever the open returned. The tests on files without a movie rely on the
    // zeros it then leaves in the record.
    mov.Query(media);
  }
};

// Returns a copy of the picture's bytes, or an empty vector when Read does not answer 0, so a
// comparison with a real frame fails even if the caller does not ask for err. The record is handed
// out on failure too, because one test looks at what a refused read leaves in it.
std::vector<uint8_t> ReadImage(StreamsFileMov& mov, long long n, StreamsErr* err = nullptr, StreamsDataVideoImage* out = nullptr) {
  StreamsDataVideoImage image;
  image.SetType(6, n);
  const StreamsErr r = mov.Read(image);
  if (err) *err = r;
  if (out) *out = image;
  if (r != 0) return {};
  // Field 8 carries the address as an integer and field 10 the number of bytes. They are copied
  // here, while the record still exists.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image.QueryInt64(8)));
  return std::vector<uint8_t>(p, p + image.QueryInt64(10));
}

// Samples of channel c of a planar block.
std::vector<uint8_t> Plane(StreamsDataBlip& blip, unsigned int c) {
  const VyxAudioBase f = blip.QueryAudioBase(4);
  // The planes lie one after the other and are equally long. With 1601 samples of 2 bytes in 4
  // channels the block has 12808 bytes, a plane 3202, and channel 2 starts at byte 6404. The block
  // must come from a read that succeeded, since a channel count of 0 would divide by zero.
  const size_t plane = static_cast<size_t>(blip.QueryInt64(2)) / f.GetChannelCount();
  const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(blip.QueryInt64(1)));
  return std::vector<uint8_t>(p + c * plane, p + (c + 1) * plane);
}

// The caller owns the record, so its planes can be examined after the call. The same record may be
// used again for another frame, as the type and number are set anew each time.
StreamsErr ReadBlock(StreamsFileMov& mov, long long n, StreamsDataBlip& blip) {
  blip.SetType(3, n);
  return mov.Read(blip);
}

// Returns the two byte pairs of a frame in one word: the first field's pair in the low half, the
// second field's in the high half, each with its first byte lowest. The bytes 94 2C with an empty
// second pair 80 80 give 0x80802C94. The word is returned on failure as well, and err must not be
// null.
uint32_t ReadPairs(StreamsFileMov& mov, long long n, StreamsErr* err) {
  StreamsDataAncillary record;
  record.SetType(2, n);
  *err = mov.Read(record);
  return static_cast<uint32_t>(record.QueryInt64(8));
}

}  // namespace

// Movies this writer makes, read back frame by frame.
TEST(StreamsFileMovRead, ReadsWhatTheWriterWrote) {
  MemoryEndpoint io;
  const VyxTimeBase rate = Rate(30000, 1001);
  const VyxAudioBase format = Format(48000, 2, 4, false, false, true, true);  // two stereo tracks
  std::vector<std::vector<uint8_t>> frames, blocks;
  std::vector<uint32_t> captions;
  // More than the 64 caption samples that share a chunk, so the captions spill into a second one.
  const int count = 70;
  {
    StreamsFileMov mov;
    StreamsDataMedia media;
    media.SetType(6, rate);
    ASSERT_EQ(OpenMov(mov, io, true, &media), 0);
    Picture p;
    p.rate = rate, p.timecode = 108000, p.drop = true, p.field = 2, p.aspectWidth = 10, p.aspectHeight = 11;
    // The frame number and the timecode advance together, so frame f carries timecode 108000 + f.
    for (int f = 0; f < count; ++f, ++p.frame, ++p.timecode) {
      frames.push_back(Pattern(64 * 48 * 2, f));
      ASSERT_EQ(WriteImage(mov, p, frames.back()), 0);
      // A frame lasts 48000 * 1001 / 30000 = 1601.6 samples, so the blocks vary in length. The 8
      // bytes below are one sample of each of the 4 channels, 2 bytes each.
      const uint32_t k = format.GetFrameSampleCount(static_cast<uint32_t>(f), 30000, 1001);
      blocks.push_back(Pattern(k * 8, 1000 + f));
      ASSERT_EQ(WriteBlock(mov, format, blocks.back()), 0);
      // The high half 0x8080 is an empty pair for the second field. The low half differs for each
      // frame, so a caption delivered for the wrong frame is noticed.
      captions.push_back(0x80800000u | static_cast<uint32_t>(0x1400 + f));
      ASSERT_EQ(WriteCaption(mov, captions.back()), 0);
    }
    // The writer has to be closed before its bytes are opened, because audio it still holds is
    // flushed at close.
    ASSERT_EQ(mov.Close(), 0);
  }
  Opened r(io.bytes);
  ASSERT_EQ(r.open, 0);
  StreamsDataMedia& m = r.media;
  EXPECT_EQ(m.QueryInt64(2), static_cast<long long>(Code("2vuy")));
  EXPECT_EQ(m.QueryInt64(5), count);
  EXPECT_EQ(m.QueryTimeBase(6).GetFrameTimeScale(), 30000);
  EXPECT_EQ(m.QueryTimeBase(6).GetFrameDuration(), 1001);
  EXPECT_EQ(m.QueryInt64(13), 64);
  EXPECT_EQ(m.QueryInt64(14), 48);
  // The rectangle holds the pixel aspect ratio, here 10:11, and not a picture size.
  EXPECT_EQ(m.QueryRect(8).QueryWidth(), 10);
  EXPECT_EQ(m.QueryRect(8).QueryHeight(), 11);
  EXPECT_EQ(m.QueryInt64(9), 2);
  EXPECT_EQ(m.QueryInt64(10), 108000);
  EXPECT_EQ(m.QueryInt64(21), 1);
  EXPECT_EQ(m.QueryInt64(20), 1);
  EXPECT_EQ(m.QueryInt64(4), static_cast<long long>(Code("sowt")));
  const VyxAudioBase a = m.QueryAudioBase(7);
  EXPECT_EQ(a.GetChannelCount(), 4u);
  EXPECT_EQ(a.GetSize(), 2u);
  EXPECT_EQ(a.GetRate(), 48000u);
  EXPECT_EQ(a.GetBigEndian(), 0u);
  EXPECT_EQ(a.GetInterleaved(), 0u);
  uint64_t samples = 0;
  // Counted once per sample time and not per channel: 70 frames of 1601.6 samples come to 112112.
  for (int f = 0; f < count; ++f) samples += format.GetFrameSampleCount(static_cast<uint32_t>(f), 30000, 1001);
  EXPECT_EQ(m.QueryInt64(17), static_cast<long long>(samples));
  // Frames in any order, with their timecode.
  for (int f : {69, 0, 33, 10, 1}) {
    StreamsDataVideoImage image;
    StreamsErr err = -1;
    EXPECT_EQ(ReadImage(r.mov, f, &err, &image), frames[static_cast<size_t>(f)]) << f;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(image.QueryInt64(12), 108000 + f);
    EXPECT_EQ(image.QueryInt64(11), 2);
    EXPECT_EQ(image.QueryInt64(20), 1);
    EXPECT_EQ(image.QueryInt64(4), static_cast<long long>(Code("2vuy")));
    // Bytes of a row: 64 pixels of 2 bytes.
    EXPECT_EQ(image.QueryInt64(5), 128);
  }
  StreamsErr err = -1;
  // Frames count from 0, so the frame count itself is the first number past the end. Read answers
  // 3 there, for pictures as for captions.
  ReadImage(r.mov, count, &err);
  EXPECT_EQ(err, 3);
  // Audio of a frame: each channel its own plane; 1601 or 1602 samples a frame.
  uint64_t five = 0;
  for (int f = 0; f < count; ++f) {
    StreamsDataBlip blip;
    ASSERT_EQ(ReadBlock(r.mov, f, blip), 0) << f;
    const uint32_t k = static_cast<uint32_t>(blip.QueryInt64(2) / 8);
    EXPECT_EQ(k, format.GetFrameSampleCount(static_cast<uint32_t>(f), 30000, 1001));
    if (f == 0) {
      EXPECT_EQ(k, 1601u);
    }
    if (f < 5) five += k;
    for (unsigned int c = 0; c < 4; ++c) {
      const std::vector<uint8_t> plane = Plane(blip, c);
      const std::vector<uint8_t>& block = blocks[static_cast<size_t>(f)];
      // The written block is interleaved and the one read is planar, so sample i of channel c is
      // at 8 * i + 2 * c in the first and at 2 * i in its plane. For i = 97 and c = 3 that is byte
      // 782 against byte 194. The step of 97 compares 17 samples of each plane.
      for (uint32_t i = 0; i < k; i += 97) EXPECT_TRUE(plane[2 * i] == block[8 * i + 2 * c] && plane[2 * i + 1] == block[8 * i + 2 * c + 1]) << f << " " << c << " " << i;
    }
  }
  // Five frames are the shortest run with a whole number of samples: 5 * 1601.6.
  EXPECT_EQ(five, 8008u);
  // Captions: 64 samples share a chunk.
  for (int f : {0, 1, 63, 64, 69}) {
    // Frame 63 is the last sample of the first chunk, 64 the first of the second, and 69 the last
    // of the movie.
    EXPECT_EQ(ReadPairs(r.mov, f, &err), captions[static_cast<size_t>(f)]) << f;
    EXPECT_EQ(err, 0);
  }
  ReadPairs(r.mov, count, &err);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(r.mov.Close(), 0);
}

TEST(StreamsFileMovRead, AudioPastTheEndIsSilence) {
  MemoryEndpoint io;
  const VyxAudioBase format = Format(48000, 2, 1, true, false, true, false);
  {
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, true), 0);
    Picture p;
    for (int f = 0; f < 40; ++f, ++p.frame) {
      ASSERT_EQ(WriteImage(mov, p, Pattern(100, f)), 0);
      // The sound stops after half of the 40 pictures. Each block is 1920 mono samples of 2 bytes,
      // one frame at 25 frames a second.
      if (f < 20) {
        ASSERT_EQ(WriteBlock(mov, format, Pattern(1920 * 2, f)), 0);
      }
    }
    ASSERT_EQ(mov.Close(), 0);
  }
  Opened r(io.bytes);
  EXPECT_EQ(r.media.QueryInt64(4), static_cast<long long>(Code("twos")));
  EXPECT_TRUE(r.media.QueryAudioBase(7).GetBigEndian());
  // Frame 15 lies in the second chunk (blocks 16 to 19 were flushed at close).
  StreamsDataBlip blip;
  // Frame 16 is read before frame 15, so the second read has to go backwards in the file.
  ASSERT_EQ(ReadBlock(r.mov, 16, blip), 0);
  EXPECT_EQ(Plane(blip, 0), Pattern(1920 * 2, 16));
  ASSERT_EQ(ReadBlock(r.mov, 15, blip), 0);
  EXPECT_EQ(Plane(blip, 0), Pattern(1920 * 2, 15));
  // Frame 30 has a picture but no sound. The read succeeds and gives a block of the full length
  // filled with zeros, so a caller does not have to treat the end of the sound as an error.
  ASSERT_EQ(ReadBlock(r.mov, 30, blip), 0);
  EXPECT_EQ(Plane(blip, 0), std::vector<uint8_t>(1920 * 2, 0));
  // A picture record for a movie without video, and a record of another kind.
  Opened empty(std::vector<uint8_t>{});
  StreamsErr err = -1;
  StreamsDataVideoImage image;
  ReadImage(empty.mov, 0, &err, &image);
  EXPECT_EQ(err, 3);
  EXPECT_EQ(image.QueryInt64(1), 0);
  StreamsDataControl control(1, 1);
  EXPECT_EQ(r.mov.Read(control), 3);
  EXPECT_EQ(ReadBlock(empty.mov, 0, blip), 3);
}

TEST(StreamsFileMovRead, WalkEndsOnNonMovies) {
  // An atom size of 0 means that it runs to the end of the file, so the moov of the third file is
  // just data of the mdat. The last file has an atom that claims 16 bytes where 14 exist.
  const std::vector<std::vector<uint8_t>> files = {
      {},
      Pattern(5000, 3),
      Cat({Atom("free", {1, 2, 3}), Words({0, Code("mdat")}), Moov(Trak("vide", 25, {}))}),  // moov after a last mdat of size 0
      Cat({Words({16, Code("skip"), 0}), {0, 0}}),
  };
  for (const auto& f : files) {
    Opened r(f);
    // A file without a movie is no error at open: the result is 0, with no tracks and zeros in the
    // media record.
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(r.mov.QueryTrackCount(), 0u);
    EXPECT_EQ(r.media.QueryInt64(2), 0);
    EXPECT_EQ(r.media.QueryInt64(5), 0);
  }
}

TEST(StreamsFileMovRead, HeaderVersionsAndSizes) {
  // moov in the 64-bit size form; mvhd, tkhd, mdhd and elst in version 1.
  std::vector<uint8_t> mvhd = Words({0x01000000});
  // The times and the duration need more than 32 bits. A reader that kept only the low half would
  // see 0x100000000 as 0 and 0x200000000 as 0 too.
  Put64(mvhd, 0x100000000ull), Put64(mvhd, 0x100000001ull), Put32(mvhd, 600), Put64(mvhd, 0x200000000ull);
  // The rest of the header, from the rate and volume through the matrix to the next track ID, is
  // 80 bytes in either version.
  mvhd.insert(mvhd.end(), 80, 0);
  std::vector<uint8_t> tkhd = Words({0x0100000F});
  // In version 1 only the two times and the duration grow to 64 bits; the track ID and the
  // reserved word between them keep 32. A reader using the version 0 offsets would not find 7 as
  // the ID.
  Put64(tkhd, 5), Put64(tkhd, 6), Put32(tkhd, 7), Put32(tkhd, 0), Put64(tkhd, 0x300000000ull);
  tkhd.insert(tkhd.end(), 60, 0);
  std::vector<uint8_t> mdhd = Words({0x01000000});
  Put64(mdhd, 1), Put64(mdhd, 2), Put32(mdhd, 48000), Put64(mdhd, 0x400000000ull), Put32(mdhd, 0);
  std::vector<uint8_t> elst = Words({0x01000000, 1});
  // A version 1 entry has 20 bytes, with the duration and the media time in 64 bits each. The rate
  // stays 32 bits, and 0x10000 is 1.0 in fixed point.
  Put64(elst, 0x500000000ull), Put64(elst, 9), Put32(elst, 0x10000);
  const std::vector<uint8_t> trak = Atom("trak", Cat({Atom("tkhd", tkhd), Atom("edts", Atom("elst", elst)),
                                                      Atom("mdia", Cat({Atom("mdhd", mdhd), Hdlr("mhlr", "soun")}))}));
  const std::vector<uint8_t> body = Cat({Atom("mvhd", mvhd), trak});
  // A size of 1 announces that the real size follows the type as 64 bits. The header is then 16
  // bytes long, which the size has to include.
  std::vector<uint8_t> moov = Words({1, Code("moov")});
  Put64(moov, body.size() + 16);
  moov.insert(moov.end(), body.begin(), body.end());
  Opened r(Cat({Atom("ftyp", Words({Code("qt  "), 0})), moov}));
  ASSERT_EQ(r.mov.QueryTrackCount(), 1u);
  const CMovHeader* h = r.mov.QueryHeader();
  EXPECT_EQ(h->creationTime, 0x100000000ull);
  EXPECT_EQ(h->modificationTime, 0x100000001ull);
  EXPECT_EQ(h->timeScale, 600u);
  EXPECT_EQ(h->duration, 0x200000000ull);
  const CMovTrack* t = r.mov.QueryTrack(0);
  EXPECT_EQ(t->tkhd.trackId, 7u);
  EXPECT_EQ(t->tkhd.duration, 0x300000000ull);
  EXPECT_EQ(t->mdhd.timeScale, 48000u);
  EXPECT_EQ(t->mdhd.duration, 0x400000000ull);
  ASSERT_EQ(t->elst.entries.size(), 1u);
  EXPECT_EQ(t->elst.entries[0].trackDuration, 0x500000000ull);
  EXPECT_EQ(t->elst.entries[0].mediaTime, 9u);
  EXPECT_EQ(t->elst.entries[0].mediaRate, 0x10000u);
  // The handler subtype alone makes this a sound track, as it has no sample tables.
  EXPECT_TRUE(t->IsAudio());
}

TEST(StreamsFileMovRead, VideoDescription) {
  struct Case {
    uint16_t width, height;
    std::vector<uint8_t> extensions;
    std::vector<uint32_t> stts;  // count, duration pairs
    uint32_t scale;
    // Without a pasp atom 720x486 gives 10:11, and a pasp of 1:1 overrides that. At 1280x720 a
    // pasp of 40:33 is passed on, while 4:3 at 1920x1080 is answered with 1:1.
    int aspectW, aspectH;
    // The expected values are 0 for a fiel count of 1, and for two fields 1 for order 6 and 2 for
    // order 1.
    long long field;  // -1: the framework's guess for the size
    // In the first two cases samples of 1001 and 2002 are mixed, and the duration that more
    // samples have is expected, wherever it stands in the table. An empty stts or a time scale of
    // 0 gives 30000/1001.
    long long scaleOut, durationOut;
  };
  const Case cases[] = {
      {1920, 1080, Pasp(4, 3), {1, 2002, 100, 1001}, 30000, 1, 1, -1, 30000, 1001},
      {720, 486, {}, {2, 1001, 1, 2002}, 30000, 10, 11, -1, 30000, 1001},
      {720, 486, Cat({Fiel(1, 0), Pasp(1, 1)}), {}, 30000, 1, 1, 0, 30000, 1001},
      {1280, 720, Cat({Fiel(2, 6), Pasp(40, 33)}), {5, 1}, 50, 40, 33, 1, 50, 1},
      {1280, 720, Fiel(2, 1), {5, 1}, 0, 1, 1, 2, 30000, 1001},
  };
  for (const Case& c : cases) {
    // The list holds pairs, so the entry count is half its length.
    std::vector<uint8_t> stts = Words({0, static_cast<uint32_t>(c.stts.size() / 2)});
    for (uint32_t w : c.stts) Put32(stts, w);
    Opened r(Moov(Trak("vide", c.scale, Cat({Stsd({ImageEntry("v210", c.width, c.height, c.extensions)}), Atom("stts", stts)}))));
    StreamsDataMedia& m = r.media;
    EXPECT_EQ(m.QueryInt64(13), c.width);
    EXPECT_EQ(m.QueryTimeBase(6).GetFrameTimeScale(), c.scaleOut) << c.width;
    EXPECT_EQ(m.QueryTimeBase(6).GetFrameDuration(), c.durationOut) << c.width;
    EXPECT_EQ(m.QueryRect(8).QueryWidth(), c.aspectW) << c.width << "x" << c.height;
    EXPECT_EQ(m.QueryRect(8).QueryHeight(), c.aspectH) << c.width << "x" << c.height;
    if (c.field >= 0) {
      EXPECT_EQ(m.QueryInt64(9), c.field) << c.width << "x" << c.height;
    }
  }
}

TEST(StreamsFileMovRead, SampleTables) {
  // Two samples per chunk: offsets from the sizes; a constant stsz holds its count.
  {
    // Chunks at 1000 and 5000 hold two samples each, of 100, 200, 300 and 400 bytes. The second
    // sample of a chunk starts where the first ends, at 1000 + 100 and 5000 + 300. After the open,
    // co64 therefore has one entry per sample and not one per chunk, even though the file has a
    // stco.
    Opened r(Moov(Trak("vide", 25, Cat({Stsd({ImageEntry("2vuy", 8, 2, {})}), Table("stts", {1, 4, 1}), Table("stsc", {1, 1, 2, 1}),
                                         Table("stsz", {0, 4, 100, 200, 300, 400}), Table("stco", {2, 1000, 5000})}))));
    const CMovTrack* t = r.mov.QueryTrack(0);
    ASSERT_EQ(t->co64.entries.size(), 4u);
    EXPECT_EQ(t->co64.entries[0].offset, 1000u);
    EXPECT_EQ(t->co64.entries[1].offset, 1100u);
    EXPECT_EQ(t->co64.entries[2].offset, 5000u);
    EXPECT_EQ(t->co64.entries[3].offset, 5300u);
    EXPECT_EQ(r.media.QueryInt64(5), 4);
  }
  {
    // Ten samples of 4 bytes each, without a size per sample. The one entry left in stsz then
    // holds the count, 10, and not a size, so sizes have to be asked for through GetSize.
    Opened r(Moov(Trak("tmcd", 25, Table("stsz", {4, 10}))));
    const CMovTrack* t = r.mov.QueryTrack(0);
    ASSERT_EQ(t->stsz.entries.size(), 1u);
    EXPECT_EQ(t->stsz.entries[0].size, 10u);
    EXPECT_EQ(t->GetSize(7), 4u);
  }
  // Two sample descriptions: the second one stands.
  {
    Opened r(Moov(Trak("vide", 25, Stsd({ImageEntry("2vuy", 8, 2, {}), ImageEntry("v210", 16, 4, {})}))));
    EXPECT_EQ(r.media.QueryInt64(2), static_cast<long long>(Code("v210")));
    EXPECT_EQ(r.media.QueryInt64(13), 16);
  }
}

TEST(StreamsFileMovRead, SoundDescriptions) {
  // A version 1 sound description. Its sample size says 16 bits for every format, so the 24 or 32
  // bits expected below can only come from the format code. The rate is 16.16 fixed point, and
  // 48000 << 16 needs the unsigned type to fit in 32 bits.
  auto v1 = [](const char* format, uint16_t channels, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> b;
    Put16(b, 1), Put16(b, 0), Put32(b, 0), Put16(b, channels), Put16(b, 16), Put16(b, 0xFFFE), Put16(b, 0), Put32(b, 48000u << 16);
    for (uint32_t w : {1u, 3u, 3u * channels, 3u}) Put32(b, w);
    b.insert(b.end(), tail.begin(), tail.end());
    return Entry(format, b);
  };
  // A version 2 description keeps constants in the old fields, such as 3 channels and 16 bits, and
  // puts the real rate, channels and bits behind them. A reader that took the old fields would get
  // the wrong format.
  auto v2 = [](uint32_t rate, uint32_t channels, uint32_t bits, uint32_t flags) {
    std::vector<uint8_t> b;
    Put16(b, 2), Put16(b, 0), Put32(b, 0), Put16(b, 3), Put16(b, 16), Put16(b, 0xFFFE), Put16(b, 0), Put32(b, 0x10000), Put32(b, 72);
    double r = rate;
    uint64_t bitsOf;
    // The rate is stored as a double. Copying its bytes gives the bit pattern as an integer, which
    // Put64 can then write like the other numbers.
    std::memcpy(&bitsOf, &r, 8);
    Put64(b, bitsOf), Put32(b, channels), Put32(b, 0x7F000000), Put32(b, bits), Put32(b, flags), Put32(b, bits / 8 * channels), Put32(b, 1);
    return Entry("lpcm", b);
  };
  struct Case {
    std::vector<uint8_t> entry;
    uint32_t scale;
    const char* code;
    uint32_t channels;
  };
  // The expected code is spelled backwards for little-endian samples: in24 with an enda of 1
  // becomes 42ni, and with an enda of 0 it stays in24. In version 2 the flags decide: 0x0C is
  // signed and packed, so little-endian integer, and 0x0B is float, big-endian and packed.
  const Case cases[] = {
      {v1("in24", 2, Atom("wave", Cat({Atom("frma", Words({Code("in24")})), Atom("enda", {0, 1}), Words({8, 0})}))), 48000, "42ni", 2},
      {v1("in24", 2, Atom("wave", Cat({Atom("frma", Words({Code("in24")})), Atom("enda", {0, 0})}))), 48000, "in24", 2},
      {v1("fl32", 1, Atom("wave", Atom("enda", {0, 1}))), 48000, "23lf", 1},
      {v2(96000, 2, 24, 0x0C), 96000, "42ni", 2},
      {v2(96000, 2, 32, 0x0B), 96000, "fl32", 2},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> stbl = Cat({Stsd({c.entry}), Table("stsc", {1, 1, 10, 1}), Table("stco", {2, 100, 400})});
    // Two equal sound tracks are presented as one format, so the channels add up while the number
    // of sample frames stays that of one track.
    Opened r(Moov(Cat({Trak("soun", c.scale, stbl), Trak("soun", c.scale, stbl)})));
    EXPECT_EQ(r.media.QueryInt64(4), static_cast<long long>(Code(c.code))) << c.code;
    const VyxAudioBase a = r.media.QueryAudioBase(7);
    StreamsFourcc code(Code(c.code));
    EXPECT_EQ(a.GetRate(), c.scale);
    EXPECT_EQ(a.GetChannelCount(), 2 * c.channels);
    EXPECT_EQ(a.GetSize() * 8, code.QueryBitsPerSample());
    EXPECT_EQ(a.GetBigEndian() != 0, code.QueryBigEndian());
    EXPECT_EQ(a.GetFloat() != 0, code.QueryFloat());
    EXPECT_EQ(r.media.QueryInt64(17), 20);  // sample frames of one track: two chunks of 10
    const CMovTrack* t = r.mov.QueryTrack(1);
    ASSERT_EQ(t->stsc.index.size(), 2u);
    // The index has one entry per chunk, and its position counts bytes of sound from the start of
    // the track, not from the start of the file. For stereo in24 the second chunk is at 10 * 2 *
    // 24 / 8 = 60, although it lies at 400 in the file.
    EXPECT_EQ(t->stsc.index[1].position, 10u * c.channels * code.QueryBitsPerSample() / 8);
  }
}

TEST(StreamsFileMovRead, TimecodeAndMetadata) {
  // The flags word of 1 marks drop-frame counting. The time scale and frame duration follow, then
  // 30 as the number of frames a second and a reserved byte.
  std::vector<uint8_t> tc = Words({0, 1, 30000, 1001});
  tc.push_back(30), tc.push_back(0);
  const std::vector<uint8_t> timecode = Trak("tmcd", 30000, Cat({Stsd({Entry("tmcd", tc)}), Table("stco", {1, 8})}));
  // Each key is its size, a namespace and the name. The 8 counts the size and the namespace, and
  // 26 is the length of the first name.
  std::vector<uint8_t> keys = Words({0, 2, 8 + 26, Code("mdta")});
  PutText(keys, "com.apple.quicktime.author");
  Put32(keys, 8 + 27), Put32(keys, Code("mdta")), PutText(keys, "com.apple.quicktime.comment");
  // A data atom starts with its type, where 1 is UTF-8 text, and a locale.
  std::vector<uint8_t> data = Words({1, 0});
  PutText(data, "Jo Smith");
  std::vector<uint8_t> skipped = Words({1, 0});
  PutText(skipped, "never");
  // The type field of an ilst item is the number of its key, counted from 1. The items here use 0,
  // 1 and 9 with only two keys, so just the middle one has a key to go to. The added 8 + 8 are the
  // headers of the item and of its data atom.
  const std::vector<uint8_t> ilst = Cat({Atom("ilst", Cat({Atom("xxxx", {}),  // rewritten below as index 0
                                                           Words({static_cast<uint32_t>(8 + 8 + data.size()), 1}), Atom("data", data),
                                                           Words({static_cast<uint32_t>(8 + 8 + skipped.size()), 9}), Atom("data", skipped)}))});
  std::vector<uint8_t> ilstFixed = ilst;
  // Bytes 0 to 7 are the ilst header and 8 to 11 the first item's size, so 12 to 15 are its type,
  // which is read as the key number.
  ilstFixed[12] = 0, ilstFixed[13] = 0, ilstFixed[14] = 0, ilstFixed[15] = 0;  // the first item's index 0
  const std::vector<uint8_t> meta = Atom("meta", Cat({Hdlr("", "mdta"), Atom("keys", keys), ilstFixed}));
  // The mdat must come first: the timecode track's chunk offset of 8 points just behind its
  // header, at the word 108000.
  Opened r(Cat({Atom("mdat", Words({108000, 0})), Moov(Cat({timecode, meta}))}));
  EXPECT_EQ(r.media.QueryInt64(10), 108000);
  EXPECT_EQ(r.media.QueryInt64(21), 1);
  const StreamsMetadata md = r.media.QueryMetadata(11);
  EXPECT_EQ(md.QueryString(StreamsMetadataString_Author), "Jo Smith");
  // Both keys have an entry, although only the first one was given a value.
  ASSERT_EQ(r.mov.QueryHeader()->metadata.entries.size(), 2u);
  EXPECT_EQ(r.mov.QueryHeader()->metadata.entries[0].keyName, "com.apple.quicktime.author");
}

// Sizes and counts a damaged file may claim: the walk never stands still,
// reads past its atom or allocates more than the atom can hold.
TEST(StreamsFileMovRead, DamagedSizesAreBounded) {
  const std::vector<uint8_t> good = Trak("vide", 25, Cat({Stsd({ImageEntry("2vuy", 8, 2, {})}), Table("stts", {1, 2, 1})}));
  std::vector<uint8_t> deep = Trak("vide", 25, {});
  // The track lies under 3000 further moov atoms. Expecting 0 tracks below means that the walk
  // stops descending before it gets there, so the depth of a file cannot use up the stack.
  for (int i = 0; i < 3000; ++i) deep = Atom("moov", deep);
  std::vector<uint8_t> keys = Words({0, 3, 4, Code("mdta")});
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    unsigned int tracks;
  };
  // The number of tracks shows how far the damage reaches. A size of 0 or 4 gives no place where
  // the next atom could start, so the walk of that moov ends and the second good track is not
  // counted. Where the damage is inside an atom whose own size is right, the walk goes on behind
  // it and finds the good track.
  const Case cases[] = {
      {"size 0 inside moov", Moov(Cat({good, Words({0, Code("trak")}), good})), 1},
      {"size below the header", Moov(Cat({good, Words({4, Code("trak")}), good})), 1},
      {"child past its parent", Moov(Cat({Atom("trak", Words({0x7FFFFFF0u, Code("mdia")})), good})), 2},
      {"stts count past the atom", Moov(Trak("vide", 25, Table("stts", {0xFFFFFFFFu, 1, 1}))), 1},
      {"stsz count past the atom", Moov(Trak("vide", 25, Table("stsz", {0, 0xFFFFFFFFu, 5}))), 1},
      {"stco count past the atom", Moov(Trak("vide", 25, Table("co64", {0x40000000u, 1, 2}))), 1},
      {"stsd count and entry sizes", Moov(Trak("vide", 25, Atom("stsd", Words({0, 0xFFFFFFFFu, 4, Code("v210")})))), 1},
      {"image extension of size 0", Moov(Trak("vide", 25, Stsd({ImageEntry("v210", 8, 2, Words({0, 0, 0}))}))), 1},
      {"keys entry under 8 bytes", Moov(Cat({Atom("meta", Atom("keys", keys)), good})), 1},
      {"deep nesting", deep, 0},
      {"dref count", Moov(Trak("vide", 25, Atom("dref", Words({0, 0xFFFFFFFFu, 0, 0})))), 1},
      {"huge samples per chunk", Moov(Trak("vide", 25, Cat({Table("stts", {1, 0xFFFFFFFFu, 1}), Table("stsc", {1, 1, 0xFFFFFFFFu, 1}),
                                                             Table("stsz", {1, 0xFFFFFFFFu}), Table("stco", {1, 0})}))), 1},
  };
  for (const Case& c : cases) {
    Opened r(c.file);
    EXPECT_EQ(r.open, 0) << c.what;
    EXPECT_EQ(r.mov.QueryTrackCount(), c.tracks) << c.what;
    for (unsigned int i = 0; i < r.mov.QueryTrackCount(); ++i) {
      const CMovTrack* t = r.mov.QueryTrack(i);
      // An stts entry takes 8 bytes in the file and an stsz entry 4, so tables built from what is
      // there cannot outgrow the file, while one sized from a count of 0xFFFFFFFF would.
      EXPECT_LE(t->stts.entries.size() * 8 + t->stsz.entries.size() * 4, c.file.size() + 8) << c.what;
      // This table gets an entry per sample, so a tiny file with one chunk could ask for
      // 0xFFFFFFFF of them.
      EXPECT_LE(t->co64.entries.size(), c.file.size() + 1) << c.what;
    }
    // The results of these two reads differ from case to case and are not compared. They only have
    // to return.
    StreamsErr err = -1;
    ReadImage(r.mov, 0, &err);
    StreamsDataBlip blip;
    ReadBlock(r.mov, 0, blip);
  }
  // A frame rate slower than one frame a second would ask for blocks of any size.
  {
    std::vector<uint8_t> entry;
    Put16(entry, 0), Put16(entry, 0), Put32(entry, 0), Put16(entry, 2), Put16(entry, 16), Put16(entry, 0), Put16(entry, 0), Put32(entry, 48000u << 16);
    const std::vector<uint8_t> sound = Trak("soun", 48000, Cat({Stsd({Entry("twos", entry)}), Table("stsc", {1, 1, 100, 1}), Table("stco", {1, 0})}));
    // One frame lasts 0xFFFFFFFF seconds. At 48000 samples a second and 4 bytes a sample time, its
    // block would have about 8 * 10^14 bytes.
    Opened slow(Moov(Cat({Trak("vide", 1, Table("stts", {1, 1, 0xFFFFFFFFu})), sound})));
    // The sound itself was understood, so the refusal below is due to the frame rate.
    EXPECT_EQ(slow.media.QueryAudioBase(7).GetChannelCount(), 2u);
    StreamsDataBlip blip;
    EXPECT_EQ(ReadBlock(slow.mov, 0, blip), 3);
    EXPECT_EQ(blip.QueryInt64(2), 0);
  }
  // A 32nd track ends the walk.
  std::vector<uint8_t> many;
  for (int i = 0; i < 40; ++i) many = Cat({many, Trak("soun", 48000, {})});
  Opened r(Moov(many));
  EXPECT_EQ(r.mov.QueryTrackCount(), 32u);
  // The last track was added, but the walk ended before its handler was read, so its subtype is
  // still 0. The track before it is complete.
  EXPECT_EQ(r.mov.QueryTrack(31)->hdlr.componentSubtype, 0u);
  EXPECT_TRUE(r.mov.QueryTrack(30)->IsAudio());
}

// Sizes that claim more than the file holds: nothing is sized from the claim.
TEST(StreamsFileMovRead, ClaimsPastTheFileEnd) {
  // An atom header claiming size bytes, in the 32-bit or the 64-bit form.
  auto claim = [](const char* type, uint64_t size, bool wide, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> a;
    if (wide) {
      // In the wide form the size field is 1 and the claimed size follows the type. The claim does
      // not depend on the body, which may be much shorter.
      Put32(a, 1), PutText(a, type), Put64(a, size);
    } else {
      Put32(a, static_cast<uint32_t>(size)), PutText(a, type);
    }
    return Cat({a, body});
  };
  const uint32_t huge = 0xFFFFFFFFu;
  // The atoms around the table claim as much as they can too. No parent is then small enough to
  // cut the table's claim down, and only the end of the file can.
  auto inTrack = [&](bool wide, const std::vector<uint8_t>& table) {
    return claim("trak", huge, wide, claim("mdia", huge, wide, Cat({Hdlr("mhlr", "vide"),
                 claim("minf", huge, wide, claim("stbl", huge, wide, table))})));
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  for (bool wide : {false, true}) {
    // The wide size is 15 below the largest signed 64-bit value, so adding an atom's position of
    // 16 or more to it would overflow.
    const uint64_t size = wide ? 0x7FFFFFFFFFFFFFF0ull : huge;
    cases.push_back({"keys at the top", claim("keys", size, wide, Words({0, huge, 12, Code("mdta"), 0x41424344u}))});
    cases.push_back({"keys in meta", claim("meta", size, wide, claim("keys", size, wide, Words({0, huge})))});
    // The keys atom tells the truth here, with one key of 8 + 1 bytes. Item 1 then has a key to
    // belong to, and the size claimed by its data atom is what gets tried.
    cases.push_back({"ilst data", Cat({Atom("keys", Words({0, 1, 9, Code("mdta"), 0x41000000u})),
                                       claim("ilst", size, wide, Cat({Words({huge, 1}), claim("data", huge, false, Words({1, 0}))}))})});
    for (const char* table : {"stts", "stsc", "stsz", "stco", "co64", "stss", "elst", "prfl"})
      cases.push_back({table, inTrack(wide, claim(table, size, wide, Words({0, 0, huge, 1, 2, 3})))});
    cases.push_back({"stsd", inTrack(wide, claim("stsd", size, wide, Words({0, huge, huge, Code("v210")})))});
    cases.push_back({"dref", claim("dref", size, wide, Words({0, huge, huge, Code("url ")}))});
  }
  for (const Case& c : cases) {
    Opened r(c.file);
    EXPECT_EQ(r.open, 0) << c.what;
    const CMovHeader* h = r.mov.QueryHeader();
    // The header must be there even for files without a moov, such as the one with keys at the
    // top; the lines below use it without a further check.
    ASSERT_NE(h, nullptr);
    // A key takes at least 8 bytes in the file, for its size and namespace.
    EXPECT_LE(h->metadata.entries.size() * 8, c.file.size()) << c.what;
    for (const auto& e : h->metadata.entries) EXPECT_LE(e.keyName.size() + e.value.size(), c.file.size()) << c.what;
    for (unsigned int i = 0; i < r.mov.QueryTrackCount(); ++i) {
      const CMovTrack* t = r.mov.QueryTrack(i);
      // Entries are weighed by what they take in the file, for example 8 bytes for stts and 12 for
      // stsc, with co64 counted at the 4 bytes of an stco entry. The sum can then be compared with
      // the size of the file.
      const size_t held = t->stts.entries.size() * 8 + t->stsc.entries.size() * 12 + t->stsz.entries.size() * 4 +
                          t->co64.entries.size() * 4 + t->stss.entries.size() * 4 + t->elst.entries.size() * 12 +
                          t->prfl.entries.size() * 16 + t->stsd.timecodes.size() * 16 + t->codecDescription.size();
      EXPECT_LE(held, c.file.size() + 8) << c.what;
    }
  }
}

// A movie still being written has more bytes than the size it gave when
// opened: the walk ends at that size, wherever an atom starts or ends.
TEST(StreamsFileMovRead, AMovieThatGrewSinceItsSizeWasAskedIsWalkedToThatSize) {
  const std::vector<uint8_t> first = Atom("free", Words({0, 0}));
  const std::vector<uint8_t> moov = Moov(Atom("udta", Words({0, 0, 0})));
  const std::vector<uint8_t> file = Cat({first, moov, Atom("free", Words({0}))});
  // The free atom takes bytes 0 to 15, moov starts at 16, and udta at 24 with its body from 32 to
  // 43. The reported sizes of 16, 24, 20 and 36 thus end the file before an atom, before a child,
  // in moov's header and in udta's body.
  const struct {
    const char* what;
    long long size;
  } cases[] = {{"an atom starts at the size", static_cast<long long>(first.size())},
               {"a child starts at the size", static_cast<long long>(first.size() + 8)},
               {"an atom's header crosses the size", static_cast<long long>(first.size() + 4)},
               {"a child's body crosses the size", static_cast<long long>(first.size() + 20)}};
  for (const auto& c : cases) {
    // In a child process: a walk that does not end is told, not waited for.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      MemoryEndpoint io;
      io.bytes = file;
      // Only the reported size is smaller. The endpoint still holds the bytes behind it, as a
      // growing file would.
      io.reportedSize = c.size;
      StreamsFileMov mov;
      OpenMov(mov, io, false);
      // Leaves at once, without the exit handlers and output buffers copied from the parent, and
      // without going on into the rest of the test. The result of the open does not matter here,
      // only that it returned.
      _exit(0);
    }
    int status = -1;
    bool ended = false;
    // With 1 ms between polls this allows at least 30 seconds. With WNOHANG waitpid returns 0
    // while the child is still running.
    for (int i = 0; i < 30000 && !ended; ++i) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (!ended) usleep(1000);
    }
    if (!ended) {
      kill(child, SIGKILL);
      // Waits for the killed child so that it does not stay behind as a zombie.
      waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended) << c.what << ": the walk did not end";
    // The status is looked at only if the child ended by itself. A crash during the walk fails
    // here, as WIFEXITED is then false.
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
  }
}

TEST(StreamsFileMovRead, CaptionSamples) {
  // Each of the three samples is 20 bytes long: two atoms of 8 + 2, one of 8 + 12, and five zero
  // words. This matches the sizes in stsz below.
  const std::vector<uint8_t> samples = Cat({Atom("cdat", {0x94, 0x2C}), Atom("cdt2", {0x80, 0x80}), Atom("ccdp", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                                            Words({0, 0, 0, 0, 0})});
  // The samples start behind the empty free atom and the header of the mdat, 8 bytes each.
  const uint32_t base = 16;
  const std::vector<uint8_t> trak = Trak("clcp", 30000, Cat({Stsd({Entry("c608", {})}), Table("stts", {1, 3, 1001}), Table("stsc", {1, 1, 1, 1}),
                                                              Table("stsz", {0, 3, 20, 20, 20}), Table("stco", {3, base, base + 20, base + 40})}));
  std::vector<uint8_t> mdat = Words({static_cast<uint32_t>(8 + samples.size()), Code("mdat")});
  mdat.insert(mdat.end(), samples.begin(), samples.end());
  Opened r(Cat({Atom("free", {}), mdat, Moov(trak)}));
  EXPECT_EQ(r.media.QueryInt64(20), 1);
  struct Case {
    long long sample;
    StreamsErr err;
    uint32_t pairs;
  };
  // cdat and cdt2; a ccdp only (nothing delivered); a sample whose first atom has size 0.
  for (const Case& c : {Case{0, 0, 0x80802C94u}, Case{1, 0, 0x80808080u}, Case{2, 3, 0x80808080u}, Case{3, 3, 0x80808080u}}) {
    // The sample with nothing usable and the number past the last sample both give 3, while a
    // sample that only has a ccdp is a success with empty pairs.
    StreamsErr err = -1;
    EXPECT_EQ(ReadPairs(r.mov, c.sample, &err), c.pairs) << c.sample;
    EXPECT_EQ(err, c.err) << c.sample;
  }
}

// ffmpeg stores one caption sample per line of an SCC file, at the line's
// time, holding all of the line's byte pairs: they go out one a frame from
// the frame of that time on.
TEST(StreamsFileMovRead, CaptionLinesOfFfmpeg) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movcc");
  const char* line1 = "9420 9420 94ae 94ae 9452 9452 97a1 97a1 c845 4c4c 4f80 942f 942f 9420 942c";
  std::ofstream(dir + "/in.scc") << "Scenarist_SCC V1.0\n\n00:00:02:00\t" << line1 << "\n\n00:00:04:00\t942c 942c\n\n";
  std::vector<uint32_t> first;
  for (std::istringstream words(line1); words;) {
    unsigned int w = 0;
    // Turns the word into the order that ReadPairs returns: 9420 becomes 0x2094 in the low half,
    // and with the empty second pair 0x80802094. The condition keeps the failed extraction at the
    // end of the line from adding a word.
    if (words >> std::hex >> w) first.push_back((w >> 8) | (w & 0xFF) << 8 | 0x80800000u);
  }
  ASSERT_EQ(first.size(), 15u);
  struct Case {
    const char* rate;
    // Two seconds at 30000/1001 are 59.94 frames and four are 119.88, which round to 60 and 120.
    // At 25 frames a second they are exactly 50 and 100.
    long long at2s, at4s;  // frames of the two lines' times
  };
  for (const Case& c : {Case{"30000/1001", 60, 120}, Case{"25", 50, 100}}) {
    SCOPED_TRACE(c.rate);
    const std::string path = dir + "/cc.mov";
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=" + std::string(c.rate) + " -i '" + dir +
                            "/in.scc' -map 0:v -map 1 -frames:v 150 -c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy -c:s copy '" + path + "' 2>&1";
    const std::string out = Shell(cmd);
    // Errors are the only thing ffmpeg prints at this level, and they are redirected into the
    // output, so an empty text means that the movie was written.
    ASSERT_TRUE(out.empty()) << cmd << "\n" << out;
    ASSERT_EQ(Probe(path, "s:0", "stream=codec_tag_string"), "c608");
    FileEndpoint io(path, false);
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, false), 0);
    std::vector<uint32_t> pairs;
    std::vector<StreamsErr> errs;
    // Goes one frame past the second line's two pairs, to see the end of the captions.
    for (long long f = 0; f <= c.at4s + 2; ++f) {
      StreamsErr err = -1;
      pairs.push_back(ReadPairs(mov, f, &err));
      errs.push_back(err);
    }
    // Empty pairs before and between the lines, nothing after the last.
    for (long long f : {0LL, 1LL, c.at2s - 1, c.at2s + 15, c.at4s - 1}) {
      // The first line has 15 pairs, so its frames are at2s to at2s + 14, and at2s + 15 is the
      // first one that is empty again.
      EXPECT_EQ(pairs[static_cast<size_t>(f)], 0x80808080u) << f;
      EXPECT_EQ(errs[static_cast<size_t>(f)], 0) << f;
    }
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(pairs[static_cast<size_t>(c.at2s) + i], first[i]) << i;
    EXPECT_EQ(pairs[static_cast<size_t>(c.at4s)], 0x80802C94u);
    EXPECT_EQ(pairs[static_cast<size_t>(c.at4s) + 1], 0x80802C94u);
    // The captions end here although the video has 150 frames: behind the last pair the read gives
    // 3 and no empty pairs.
    EXPECT_EQ(errs[static_cast<size_t>(c.at4s) + 2], 3);
  }
}

// Fragmented movies keep their samples in fragments: they are refused with
// a message, not opened as movies without frames.
TEST(StreamsFileMovRead, FragmentedMoviesAreRefused) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string dir = vyxtest::MakeTempFolder("movfrag");
  // With empty_moov the movie atom describes no samples at all, and without it the first ones are
  // there. Both have to be refused, so an empty sample table is not enough to recognise such a
  // file.
  for (const char* flags : {"frag_keyframe+empty_moov", "frag_keyframe"}) {
    SCOPED_TRACE(flags);
    const std::string path = dir + "/frag.mov";
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 30 -g 10 -c:v rawvideo -pix_fmt uyvy422 "
                            "-tag:v 2vuy -movflags " + std::string(flags) + " '" + path + "' 2>&1";
    const std::string out = Shell(cmd);
    ASSERT_TRUE(out.empty()) << cmd << "\n" << out;
    MemoryEndpoint log;  // outlives the module, which logs its close
    FileEndpoint io(path, false);
    StreamsFileMov mov;
    mov.Connect(log, 0);
    EXPECT_EQ(OpenMov(mov, io, false), 3);
    const std::string text(log.bytes.begin(), log.bytes.end());
    // The wording of the message is part of the test, so changing it in the module means changing
    // it here.
    EXPECT_NE(text.find("Fragmented movies (moof) are not supported"), std::string::npos) << text;
  }
  // The same movie written whole opens.
  const std::string whole = dir + "/whole.mov";
  Shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 30 -c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy '" + whole + "' 2>&1");
  FileEndpoint io(whole, false);
  StreamsFileMov mov;
  ASSERT_EQ(OpenMov(mov, io, false), 0);
  StreamsDataMedia media;
  mov.Query(media);
  EXPECT_EQ(media.QueryInt64(5), 30);
}

namespace {

// One ffmpeg command and what its movie must answer. The option strings are pasted into a shell
// command, so a value with a shell character needs its own quotes, such as the drop-frame timecode
// with its semicolon.
struct PeerCase {
  const char* name;
  std::string video;  // ffmpeg output options of the video
  const char* fourcc;
  int width, height;
  double fps;
  long long field;  // -1: not checked
  int aspectW, aspectH;
  std::string audio;  // ffmpeg output options of the audio, "" for none
  const char* rawAudio;
  const char* audioCode;
  // Each track is stereo, so the reader must report twice this number of channels.
  int tracks;  // sound tracks mapped from the one input
  uint32_t rate;
  std::string extra;  // more options: timecode, faststart
  long long timecode;
  // -1: not checked, used by the movies made without a timecode.
  long long drop;
};

// The bytes ffmpeg copies out of one stream of a file, in the given raw format.
std::vector<uint8_t> Copied(const std::string& path, const std::string& map, const char* format, const std::string& out) {
  // The stream is copied without decoding, so its bytes can be compared one by one with what the
  // reader delivers. The output file is overwritten by each call that names it.
  Shell("ffmpeg -v error -y -i '" + path + "' -map " + map + " -c copy -f " + format + " '" + out + "' 2>&1");
  return filetest::Load(out);
}

}  // namespace

// Movies ffmpeg writes, opened and read by frame.
TEST(StreamsFileMovRead, ReadsWhatFfmpegWrites) {
  if (!filetest::HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
  const std::string v210 = "-c:v v210", uyvy = "-c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy";
  // Drop-frame counting skips two numbers each minute except every tenth, 2 * 54 = 108 an hour.
  // One hour is therefore 108000 - 108 = 107892 there, and 108000 in the case without drop.
  const PeerCase cases[] = {
      {"v210 with timecode", v210, "v210", 720, 486, 30000.0 / 1001, -1, 1, 1, "-c:a pcm_s24le", "s24le", "42ni", 1, 48000,
       "-timecode 01:00:00:00", 108000, 0},
      {"drop-frame timecode", v210, "v210", 1920, 1080, 30000.0 / 1001, 2, 1, 1, "-c:a pcm_s16le", "s16le", "sowt", 1, 48000,
       "-timecode '01:00:00;00' -field_order tt", 107892, 1},
      {"movie first", uyvy, "2vuy", 1280, 720, 50, 0, 1, 1, "-c:a pcm_s16be", "s16be", "twos", 1, 48000,
       "-movflags faststart -field_order progressive", 0, -1},
      {"bottom first", uyvy + " -field_order bb", "2vuy", 720, 576, 25, 1, 1, 1, "-c:a pcm_s24be", "s24be", "in24", 1, 48000, "", 0, -1},
      {"top first stored bottom", uyvy + " -field_order tb", "2vuy", 720, 576, 25, 2, 1, 1, "-c:a pcm_s32le", "s32le", "23ni", 1, 48000, "", 0, -1},
      {"bottom first stored top", uyvy + " -field_order bt", "2vuy", 720, 486, 30000.0 / 1001, 1, 1, 1, "-c:a pcm_f32le", "f32le", "23lf", 1, 48000, "", 0, -1},
      {"pixel aspect", uyvy + " -vf setsar=40/33", "2vuy", 720, 576, 25, -1, 40, 33, "-c:a pcm_f32be", "f32be", "fl32", 1, 48000, "", 0, -1},
      {"96 kHz", uyvy, "2vuy", 320, 240, 24000.0 / 1001, -1, 1, 1, "-c:a pcm_s24le -ar 96000", "s24le", "42ni", 1, 96000, "", 0, -1},
      {"several sound tracks", uyvy, "2vuy", 320, 240, 25, -1, 1, 1, "-c:a pcm_s16le", "s16le", "sowt", 3, 48000, "-movflags faststart", 0, -1},
      {"video only, many samples a chunk", uyvy, "2vuy", 64, 48, 60, -1, 1, 1, "", "", "", 0, 0, "", 0, -1},
      // v210 rows of a width that is no multiple of 48 pixels are padded to 128 bytes.
      {"v210 at 320", v210, "v210", 320, 240, 25, -1, 1, 1, "", "", "", 0, 0, "", 0, -1},
  };
  const std::string dir = vyxtest::MakeTempFolder("movpeer");
  const int frames = 12;
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/in.mov";
    char size[64], rate[64];
    std::snprintf(size, sizeof size, "%dx%d", c.width, c.height);
    std::snprintf(rate, sizeof rate, "%.6f", c.fps);
    // The NTSC rates are passed as fractions, because a rounded decimal would make a movie with
    // another time base. Comparing the doubles with == works as both sides come from the same
    // division.
    std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::string(size) + ":rate=" +
                      (c.fps == 30000.0 / 1001 ? "30000/1001" : c.fps == 24000.0 / 1001 ? "24000/1001" : std::to_string(static_cast<int>(c.fps)));
    if (!c.audio.empty()) {
      // The two channels have different tones and levels, so exchanged channels do not compare
      // equal.
      cmd += " -f lavfi -i \"aevalsrc=sin(440*2*PI*t)*0.5|sin(660*2*PI*t)*0.25:s=" + std::to_string(c.rate) + ":d=1\"";
      cmd += " -map 0:v";
      for (int t = 0; t < c.tracks; ++t) cmd += " -map 1:a";
    }
    cmd += " -frames:v " + std::to_string(frames) + " " + c.video + " " + c.audio + " " + c.extra + " '" + path + "' 2>&1";
    const std::string out = Shell(cmd);
    ASSERT_TRUE(out.empty()) << cmd << "\n" << out;
    FileEndpoint io(path, false);
    StreamsFileMov mov;
    ASSERT_EQ(OpenMov(mov, io, false), 0);
    StreamsDataMedia m;
    mov.Query(m);
    EXPECT_EQ(m.QueryInt64(2), static_cast<long long>(Code(c.fourcc)));
    EXPECT_EQ(m.QueryInt64(13), c.width);
    EXPECT_EQ(m.QueryInt64(14), c.height);
    EXPECT_EQ(m.QueryInt64(5), frames);
    EXPECT_NEAR(m.QueryTimeBase(6).GetFramesPerSecondDouble(), c.fps, 0.0001);
    if (c.field >= 0) {
      EXPECT_EQ(m.QueryInt64(9), c.field);
    }
    EXPECT_EQ(m.QueryRect(8).QueryWidth(), c.aspectW);
    EXPECT_EQ(m.QueryRect(8).QueryHeight(), c.aspectH);
    EXPECT_EQ(m.QueryInt64(10), c.timecode);
    if (c.drop >= 0) {
      EXPECT_EQ(m.QueryInt64(21), c.drop);
    }
    // Every frame equals what ffmpeg itself copies out.
    const std::vector<uint8_t> video = Copied(path, "0:v", "rawvideo", dir + "/v.raw");
    // The size of a frame comes from ffmpeg's copy and not from a formula, so it includes the
    // padding of the v210 rows.
    const size_t frameBytes = video.size() / frames;
    ASSERT_EQ(frameBytes * frames, video.size());
    // From the last frame to the first, so that no read can depend on where the one before left
    // the file.
    for (int f = frames - 1; f >= 0; --f) {
      StreamsErr err = -1;
      StreamsDataVideoImage image;
      const std::vector<uint8_t> got = ReadImage(mov, f, &err, &image);
      ASSERT_EQ(err, 0) << f;
      ASSERT_EQ(got.size(), frameBytes) << f;
      // A v210 row of 320 pixels needs 7 groups of 48 pixels at 128 bytes, so 896 bytes, and 240
      // rows make 215040.
      EXPECT_EQ(static_cast<size_t>(image.QueryInt64(5)) * c.height, frameBytes) << "row bytes";
      EXPECT_TRUE(std::equal(got.begin(), got.end(), video.begin() + static_cast<long>(f * frameBytes))) << f;
    }
    StreamsErr err = -1;
    ReadImage(mov, frames, &err);
    EXPECT_EQ(err, 3);
    if (c.audio.empty()) {
      if (std::string(c.fourcc) == "2vuy") {
        // Makes sure that ffmpeg really put several samples into a chunk, as otherwise this case
        // would not test their offsets.
        EXPECT_GT(mov.QueryTrack(0)->stsc.entries[0].samplesPerChunk, 1u);
      }
      continue;
    }
    EXPECT_EQ(m.QueryInt64(4), static_cast<long long>(Code(c.audioCode)));
    const VyxAudioBase a = m.QueryAudioBase(7);
    StreamsFourcc code(Code(c.audioCode));
    EXPECT_EQ(a.GetRate(), c.rate);
    EXPECT_EQ(a.GetChannelCount(), 2u * static_cast<uint32_t>(c.tracks));
    EXPECT_EQ(a.GetSize() * 8, code.QueryBitsPerSample());
    EXPECT_EQ(a.GetBigEndian() != 0, code.QueryBigEndian());
    EXPECT_EQ(a.GetFloat() != 0, code.QueryFloat());
    // Each frame's planes are the channels of ffmpeg's own copy of each
    // track, and silence past its end.
    std::vector<std::vector<uint8_t>> raw;
    for (int t = 0; t < c.tracks; ++t) raw.push_back(Copied(path, "0:a:" + std::to_string(t), c.rawAudio, dir + "/a.raw"));
    ASSERT_FALSE(raw[0].empty());
    // Sample frames of one track: the copy is stereo, so a sample time takes two samples.
    EXPECT_EQ(m.QueryInt64(17), static_cast<long long>(raw[0].size() / (2 * a.GetSize())));
    const VyxTimeBase tb = m.QueryTimeBase(6);
    const uint32_t bytes = a.GetSize();
    for (int f : {0, 1, 3, 5, 7, frames - 1}) {
      StreamsDataBlip blip;
      ASSERT_EQ(ReadBlock(mov, f, blip), 0) << f;
      // The first sample of the frame, counted from the start of the movie. At 48000 Hz and
      // 30000/1001 frame 1 starts at sample 1601.
      const uint64_t s = a.GetFrameSampleNumber(static_cast<uint32_t>(f), static_cast<uint32_t>(tb.GetFrameTimeScale()),
                                                static_cast<uint32_t>(tb.GetFrameDuration()));
      const uint32_t k = a.GetFrameSampleCount(static_cast<uint32_t>(f), static_cast<uint32_t>(tb.GetFrameTimeScale()),
                                               static_cast<uint32_t>(tb.GetFrameDuration()));
      EXPECT_EQ(static_cast<uint64_t>(blip.QueryInt64(2)), uint64_t{k} * bytes * a.GetChannelCount());
      for (unsigned int ch = 0; ch < a.GetChannelCount(); ++ch) {
        const std::vector<uint8_t> plane = Plane(blip, ch);
        // Channels are numbered through the tracks, two for each, so channels 4 and 5 are those of
        // the third track.
        const std::vector<uint8_t>& r = raw[ch / 2];
        bool same = true;
        for (uint32_t i = 0; i < k && same; ++i) {
          // Offset in the interleaved copy. At 25 frames a second, frame 1 starts at sample 1920,
          // so with 2 bytes a sample the first one of a right channel is at (1920 * 2 + 1) * 2 =
          // 7682.
          const size_t at = static_cast<size_t>(((s + i) * 2 + ch % 2) * bytes);
          // Behind the end of ffmpeg's copy the plane has to be zero.
          for (uint32_t j = 0; j < bytes && same; ++j) same = plane[i * bytes + j] == (at + j < r.size() ? r[at + j] : 0);
        }
        EXPECT_TRUE(same) << "frame " << f << " channel " << ch;
      }
    }
  }
}

// The last sample of a movie-first file, stored shorter than its picture,
// ends at the end of the file: it is read as stored and the rest is zero.
TEST(StreamsFileMovRead, LastSampleEndsTheFile) {
  const std::vector<uint8_t> sample = Pattern(20, 4), frame0 = Pattern(32, 3);
  auto movie = [](uint32_t first, uint32_t second) {
    return Moov(Trak("vide", 25, Cat({Stsd({ImageEntry("2vuy", 8, 2, {})}), Table("stts", {1, 2, 1}), Table("stsc", {1, 1, 1, 1}),
                                       Table("stsz", {0, 2, 32, 20}), Table("stco", {2, first, second})})));
  };
  // The samples follow the movie atom in an mdat.
  const uint32_t first = static_cast<uint32_t>(movie(0, 0).size() + 8), second = first + 32;
  const std::vector<uint8_t> moov = movie(first, second);
  const std::vector<uint8_t> file = Cat({moov, Atom("mdat", Cat({frame0, sample}))});
  Opened r(file);
  StreamsErr err = -1;
  EXPECT_EQ(ReadImage(r.mov, 0, &err), frame0);
  std::vector<uint8_t> want = sample;
  // A picture of 8x2 pixels at 2 bytes has 32 bytes, so the 20 stored ones are followed by 12
  // zeros.
  want.resize(32, 0);
  EXPECT_EQ(ReadImage(r.mov, 1, &err), want);
  EXPECT_EQ(err, 0);
}
