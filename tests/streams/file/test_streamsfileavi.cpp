/*
 * Exercises StreamsFileAvi as an AVI writer and reader, in memory through MemoryEndpoint and on
 * disk against ffmpeg and ffprobe. Helpers describe the media, open the module on an endpoint, and
 * move frames in and out through the numbered fields of the data classes. A written file is walked
 * chunk by chunk, patched or read back after Close, usually from a copy of its bytes in a new
 * endpoint. Other files are built by hand to carry false sizes and counts. Throughout, 0 means
 * success, 3 is the result for a refused read or write, and 18 the one for a file refused at open.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "fileendpoint.h"
#include "filepeer.h"
#include "memoryendpoint.h"
#include "streamsdatablip.h"
#include "streamsdatavideoimage.h"
#include "streamsfileavi.h"
#include "streamsio.h"
#include "vyxtestenv.h"

using namespace filetest;

namespace {

// Reads exactly four characters, so the argument must have at least four before its end.
constexpr uint32_t Code(const char* c) { return StreamsFourccCode(c[0], c[1], c[2], c[3]); }

// The fields set here are the ones the tests query again after reopening a file: 2 is the video
// code, 7 the audio format and 10 the start frame. The rate is fixed at 25 frames a second, which
// the audio sizes below depend on. A null audio leaves field 7 unset, and the writer then makes a
// file with a video stream alone.
StreamsDataMedia MediaFor(const char* fourcc, int width, int height, const VyxAudioBase* audio, long long start = 0) {
  StreamsDataMedia m;
  m.SetType(1, StreamsRect(0, 0, width, height));
  m.SetType(2, static_cast<long long>(Code(fourcc)));
  VyxTimeBase tb;
  tb.SetFrameRate(25, 1);
  m.SetType(6, tb);
  if (audio) m.SetType(7, *audio);
  m.SetType(10, start);
  return m;
}

// The system's file endpoint on a path, opened for writing or reading.
std::unique_ptr<StreamsIoFile> SystemFile(const std::string& path, bool write) {
  std::unique_ptr<StreamsIoFile> io(new StreamsIoFile);
  StreamsDataFile f;
  StreamsPath p(path.c_str());
  f.SetType(1, p);
  // Field 2 asks for writing and field 3 for reading; OpenAvi uses the same pair for the AVI
  // module.
  f.SetType(write ? 2 : 3, 1LL);
  // A failed Set or Open gives a null pointer, which the callers catch with ASSERT_TRUE before
  // they dereference it.
  if (io->Set(f) != 0 || io->Open() != 0) return nullptr;
  return io;
}

// Opens an AVI module on an endpoint for writing or reading.
StreamsErr OpenAvi(StreamsFileAvi& avi, StreamsLib& io, bool write, StreamsDataMedia* media) {
  // Mode and media are set and the endpoint is connected before Open, which needs all three. Only
  // Open's result is returned, so a test sees one status for the whole sequence. Readers pass a
  // null media, since the description then comes from the file.
  StreamsDataFile f;
  f.SetType(write ? 2 : 3, 1LL);
  avi.Set(f);
  if (media) avi.Set(*media);
  avi.Connect(io, 1);
  return avi.Open();
}

std::vector<uint8_t> Frame(size_t bytes, int seed) {
  std::vector<uint8_t> v(bytes);
  // A repeatable pattern, so a test can rebuild the expected bytes from size and seed instead of
  // keeping them. With seed 1 the first bytes are 7 >> 2 = 1, 38 >> 2 = 9 and 69 >> 2 = 17; with
  // seed 2 the first is 14 >> 2 = 3, so frames with neighbouring seeds differ.
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 31 + static_cast<size_t>(seed) * 7) >> 2);
  return v;
}

// Field 7 is the line order, field 10 the byte count and field 8 the address of the image's
// buffer. The count is set before the address is asked for, because the copy needs that many bytes
// behind it. With no bytes the copy is skipped and the empty image still goes to Write, which lets
// a test check how that is answered.
StreamsErr WriteFrame(StreamsFileAvi& avi, const std::vector<uint8_t>& bytes, bool bottomUp = false) {
  StreamsDataVideoImage image;
  image.SetType(7, bottomUp ? 1LL : 0LL);
  image.SetType(10, static_cast<long long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(image.QueryInt64(8))), bytes.data(), bytes.size());
  return avi.Write(image);
}

// Reads frame n into a local image and copies it out, so the result outlives the image's buffer.
// On failure the result is empty and bottomUp is left as the caller set it; err gets the status
// either way. The length is what the image reports in field 10, which can exceed the size of the
// stored chunk.
std::vector<uint8_t> ReadFrame(StreamsFileAvi& avi, long long n, StreamsErr* err = nullptr, bool* bottomUp = nullptr) {
  StreamsDataVideoImage image;
  image.SetType(6, n);
  StreamsErr r = avi.Read(image);
  if (err) *err = r;
  if (r != 0) return {};
  if (bottomUp) *bottomUp = image.QueryInt64(7) != 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image.QueryInt64(8)));
  return std::vector<uint8_t>(p, p + image.QueryInt64(10));
}

// The MD5 of the bytes, from md5sum.
std::string Md5(const std::vector<uint8_t>& bytes) {
  // Each call overwrites the same scratch file. The digest is the first 32 hex digits of md5sum's
  // line; the file name follows it.
  const std::string path = vyxtest::TempRoot() + "/md5.bin";
  Save(path, bytes);
  return Shell("md5sum '" + path + "'").substr(0, 32);
}

// The MD5s of a stream's packets as ffmpeg's framemd5 lists them.
std::vector<std::string> FrameMd5(const std::string& path, const char* stream) {
  // "-c copy" hands the packets on undecoded, so the sums cover the bytes as stored and can be
  // compared with Md5 of what was written. ffmpeg's messages are dropped; if it fails outright,
  // the list is simply empty and the comparison with the expected sums fails.
  std::istringstream lines(Shell("ffmpeg -v error -i '" + path + "' -map 0:" + stream + " -c copy -f framemd5 - 2>/dev/null"));
  std::vector<std::string> sums;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The digest is the last field of the line; + 2 steps over the comma and the space after it.
    sums.push_back(line.substr(line.rfind(',') + 2));
  }
  return sums;
}

// Offsets of the chunks with this id, walking the file's chunk tree.
void Walk(const std::vector<uint8_t>& b, size_t from, size_t to, std::vector<std::pair<std::string, size_t>>& out) {
  // A chunk starts with 8 bytes, its ID and a little-endian size, and the loop goes on only while
  // such a header fits before "to". Chunks are listed in file order, a container ahead of its
  // children.
  while (from + 8 <= to) {
    std::string id(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from) + 4);
    const uint32_t size = Le32(b, from + 4);
    out.push_back({id, from});
    if ((id == "RIFF" || id == "LIST") && size >= 4) {
      std::string form(b.begin() + static_cast<long>(from) + 8, b.begin() + static_cast<long>(from) + 12);
      // Containers are listed with their form type, as "RIFF:AVI " (with the trailing blank) or
      // "LIST:strl", so a test can tell one list from another.
      out.back().first += ":" + form;
      // Children start after ID, size and form type, 12 bytes in. The end is clipped to the
      // enclosing range, as a size may claim more than the bytes at hand; the big-file test walks
      // only the first 64 KiB of a file. The "movi" list is named but not entered, so frame chunks
      // never show up in the result.
      if (form != "movi") Walk(b, from + 12, std::min<size_t>(to, from + 8 + size), out);
    }
    // The size leaves out the pad byte that keeps chunks on even offsets. A chunk of 6145 bytes
    // moves the walk on by 8 + 6145 + 1 = 6154; without the last term every later header would be
    // read one byte off.
    from += 8 + size + (size & 1);
  }
}

std::vector<std::string> Ids(const std::vector<uint8_t>& b) {
  std::vector<std::pair<std::string, size_t>> chunks;
  Walk(b, 0, b.size(), chunks);
  std::vector<std::string> ids;
  for (auto& c : chunks) ids.push_back(c.first);
  return ids;
}

size_t Count(const std::vector<std::string>& ids, const std::string& id) {
  return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
}

}  // namespace

// Ten small frames must give a plain AVI: one RIFF form with an idx1 index and none of the OpenDML
// chunks. The chunk counts come first, then the contents of single chunks, then a read through a
// second module.
TEST(StreamsFileAviWrite, SmallFileLayout) {
  MemoryEndpoint io;
  StreamsFileAvi avi;
  StreamsDataMedia media = MediaFor("2vuy", 64, 48, nullptr);
  StreamsMetadata meta;
  meta.Set("Vyx Test", StreamsMetadataString_Copyright);
  media.SetType(11, meta);
  ASSERT_EQ(OpenAvi(avi, io, true, &media), 0);
  // Frame 3 gets 6145 bytes instead of 6144, to bring the pad byte into play.
  for (int f = 0; f < 10; ++f) ASSERT_EQ(WriteFrame(avi, Frame(64 * 48 * 2 + (f == 3 ? 1 : 0), f)), 0) << f;
  ASSERT_EQ(avi.Close(), 0);
  const std::vector<std::string> ids = Ids(io.bytes);
  EXPECT_EQ(Count(ids, "RIFF:AVI "), 1u);
  EXPECT_EQ(Count(ids, "RIFF:AVIX"), 0u);
  EXPECT_EQ(Count(ids, "LIST:strl"), 1u);
  EXPECT_EQ(Count(ids, "LIST:odml"), 0u);
  EXPECT_EQ(Count(ids, "indx"), 0u);
  EXPECT_EQ(Count(ids, "JUNK"), 2u);
  EXPECT_EQ(Count(ids, "ISFT"), 1u);
  EXPECT_EQ(Count(ids, "ICOP"), 1u);
  EXPECT_EQ(Count(ids, "IART"), 0u);
  EXPECT_EQ(Count(ids, "idx1"), 1u);
  EXPECT_EQ(Count(ids, "tc_O"), 1u);

  std::vector<std::pair<std::string, size_t>> chunks;
  Walk(io.bytes, 0, io.bytes.size(), chunks);
  for (auto& c : chunks) {
    if (c.first == "strf") {
      // "strf", then 8200 bytes: the JUNK header and its data.
      const size_t junk = c.second + 8 + Le32(io.bytes, c.second + 4);
      EXPECT_EQ(std::string(io.bytes.begin() + static_cast<long>(junk), io.bytes.begin() + static_cast<long>(junk) + 4), "JUNK");
      EXPECT_EQ(Le32(io.bytes, junk + 4), 8192u);
    }
    if (c.first == "ISFT") {
      // 18 is the length of the text without a terminating zero, and the range compared next, from
      // + 8 to + 26, is those 18 bytes.
      EXPECT_EQ(Le32(io.bytes, c.second + 4), 18u);
      EXPECT_EQ(std::string(io.bytes.begin() + static_cast<long>(c.second) + 8, io.bytes.begin() + static_cast<long>(c.second) + 26),
                "Vyx AVI Writer 1.0");
    }
    if (c.first == "tc_O") {
      // The string is built up to its first zero byte, so the chunk has to hold a terminator. The
      // media starts at frame 0, hence the zero timecode.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&io.bytes[c.second + 8])), "00:00:00:00");
    }
    if (c.first == "idx1") {
      // An idx1 entry has 16 bytes: ID, flags, offset and size, 4 each. Ten frames make 160.
      ASSERT_EQ(Le32(io.bytes, c.second + 4), 160u);
      // Flags of the first entry; 0x10 marks a key frame.
      EXPECT_EQ(Le32(io.bytes, c.second + 8 + 4), 0x10u);
      // Entry 3 starts 48 bytes into the index and its size field is 12 further on. It must say
      // 6145, not the padded 6146.
      EXPECT_EQ(Le32(io.bytes, c.second + 8 + 3 * 16 + 12), 64u * 48 * 2 + 1);  // the odd frame keeps its size
    }
  }
  // An odd-sized frame is read back without its pad byte.
  StreamsFileAvi reader;
  MemoryEndpoint in;
  in.bytes = io.bytes;
  ASSERT_EQ(OpenAvi(reader, in, false, nullptr), 0);
  StreamsDataMedia m;
  reader.Query(m);
  EXPECT_EQ(m.QueryInt64(5), 10);
  EXPECT_EQ(m.QueryInt64(2), Code("2vuy"));
  std::vector<uint8_t> odd = ReadFrame(reader, 3);
  std::vector<uint8_t> want = Frame(64 * 48 * 2 + 1, 3);
  // The reader may return more bytes than were written, so only the first 6145 are compared. This
  // check has to stop the test first, or std::equal could run past the end of the shorter vector.
  ASSERT_GE(odd.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), odd.begin()));
  char text[64] = {0};
  m.QueryMetadata(11).Query(text, 64, StreamsMetadataString_Copyright);
  EXPECT_STREQ(text, "Vyx Test");
}

TEST(StreamsFileAviWrite, RefusalsAndAudioCaching) {
  // 48000 samples a second, 4 bytes a sample, 2 channels: 8 bytes for each sample frame. The
  // header checks below rest on that 8.
  const VyxAudioBase stereo32(48000, 4, 2, 0, 0, 1);
  MemoryEndpoint io;
  StreamsFileAvi avi;
  StreamsDataMedia media = MediaFor("BGRA", 16, 16, &stereo32);
  ASSERT_EQ(OpenAvi(avi, io, true, &media), 0);
  EXPECT_EQ(WriteFrame(avi, {}), 3);  // a frame without bytes is not silently dropped
  StreamsDataBlip blip;
  blip.SetType(4, stereo32);
  // One video frame's worth of audio: 48000 / 25 = 1920 sample frames of 8 bytes, 15360 bytes in
  // all.
  blip.SetType(2, 1920LL * 8);
  EXPECT_EQ(avi.Write(blip), 0);  // only cached, yet accepted
  // A media description is neither image nor audio, so Write has to turn it down.
  StreamsDataMedia wrong;
  EXPECT_EQ(avi.Write(wrong), 3);
  ASSERT_EQ(avi.Close(), 0);
  std::vector<std::pair<std::string, size_t>> chunks;
  Walk(io.bytes, 0, io.bytes.size(), chunks);
  int strh = 0;
  for (auto& c : chunks) {
    // Picks the second stream header, the audio one. The counter moves only on "strh" chunks
    // because the first test short-circuits, so it ends as their number and is checked after the
    // loop.
    if (c.first != "strh" || strh++ != 1) continue;
    const size_t at = c.second + 8;
    // Rate over scale gives samples a second: 384000 / 8 = 48000. The length of 1920 shows that
    // the cached audio is counted once the file is closed.
    EXPECT_EQ(Le32(io.bytes, at + 20), 8u);       // dwScale
    EXPECT_EQ(Le32(io.bytes, at + 24), 384000u);  // dwRate
    EXPECT_EQ(Le32(io.bytes, at + 32), 1920u);    // dwLength
    EXPECT_EQ(Le32(io.bytes, at + 40), 65536u);   // dwQuality
    EXPECT_EQ(Le32(io.bytes, at + 44), 8u);       // dwSampleSize
  }
  EXPECT_EQ(strh, 2);
  std::vector<std::string> ids = Ids(io.bytes);
  EXPECT_EQ(Count(ids, "LIST:strl"), 2u);

  // A failed header write at close is reported.
  MemoryEndpoint failing;
  StreamsFileAvi second;
  ASSERT_EQ(OpenAvi(second, failing, true, &media), 0);
  // Set only after Open has succeeded, so that the failure falls into the work done by Close.
  failing.failWritesAfter = 0;
  EXPECT_NE(second.Close(), 0);
}

TEST(StreamsFileAviRead, DamagedAndHostileFiles) {
  // A header list without "avih", with an index claiming far more entries
  // than its chunk holds, opens and reads nothing past what is there.
  std::vector<uint8_t> strl;
  PutId(strl, "strl");
  PutId(strl, "strh");
  Put32(strl, 56);
  PutId(strl, "vids");
  PutId(strl, "BGRA");
  // Type and handler take 8 of the 56 bytes claimed for the header; 48 zeros fill the rest.
  strl.resize(strl.size() + 48, 0);
  PutId(strl, "indx");
  Put32(strl, 40);
  // Start of a super index: 4 longs an entry, then two zero bytes for subtype and type.
  Put16(strl, 4), strl.push_back(0), strl.push_back(0);
  // Claims 0x7FFFFFFF entries. The chunk's 40 bytes are a 24-byte head and room for just one entry
  // of 16, so the reader must go by the chunk's size and not by this count.
  Put32(strl, 0x7FFFFFFF);
  PutId(strl, "00dc");
  strl.resize(strl.size() + 28, 0);
  std::vector<uint8_t> hdrl;
  PutId(hdrl, "hdrl");
  PutId(hdrl, "LIST");
  Put32(hdrl, static_cast<uint32_t>(strl.size()));
  hdrl.insert(hdrl.end(), strl.begin(), strl.end());
  std::vector<uint8_t> file;
  PutId(file, "RIFF");
  // The form covers everything after its own 8-byte header: "AVI ", the list's ID and size (12
  // bytes together), and the list's data.
  Put32(file, static_cast<uint32_t>(hdrl.size() + 12));
  PutId(file, "AVI ");
  PutId(file, "LIST");
  Put32(file, static_cast<uint32_t>(hdrl.size()));
  file.insert(file.end(), hdrl.begin(), hdrl.end());
  MemoryEndpoint io;
  io.bytes = file;
  StreamsFileAvi avi;
  ASSERT_EQ(OpenAvi(avi, io, false, nullptr), 0);
  ASSERT_NE(avi.QueryHeader(), nullptr);
  StreamsErr err = 0;
  // The stream exists but has no frames, so frame 0 is refused; so is the audio read below, as the
  // file has no audio stream.
  EXPECT_TRUE(ReadFrame(avi, 0, &err).empty());
  EXPECT_EQ(err, 3);
  StreamsDataBlip blip;
  EXPECT_EQ(avi.Read(blip), 3);
  avi.Close();

  // The cuts leave nothing, part of the RIFF header, part of the inner list's header, and an index
  // entry missing its last 3 bytes. All but the empty one still open, as they begin with RIFF.
  for (size_t cut : {size_t(0), size_t(7), size_t(30), file.size() - 3}) {
    MemoryEndpoint part;
    part.bytes.assign(file.begin(), file.begin() + static_cast<long>(cut));
    StreamsFileAvi a;
    // An empty file has no RIFF chunk to start with.
    EXPECT_EQ(OpenAvi(a, part, false, nullptr), cut == 0 ? 18 : 0) << cut;
  }
}

// Zeros (a sparse file's hole) or text where chunks should be: a file not
// starting with RIFF is refused at once, and a walk ends at the first ID
// that is not four printable characters, reading nothing past it.
TEST(StreamsFileAviRead, ZerosAndTextAreNoChunks) {
  std::vector<uint8_t> head;
  PutId(head, "RIFF");
  // A size near 4 GiB, so the end of the form is not what stops the walk in the zeros.
  Put32(head, 0xFFFFFFF0u);
  PutId(head, "AVI ");
  const std::vector<uint8_t> text(800, 'x');
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    long long zeros;
    StreamsErr open;
  } cases[] = {
      {"RIFF, then a hole of gigabytes", head, 10LL << 30, 0},
      {"RIFF, a JUNK chunk, then zeros", [&] {
         std::vector<uint8_t> b = head;
         PutId(b, "JUNK");
         Put32(b, 4);
         PutId(b, "abcd");
         return b;
       }(), 64LL << 20, 0},
      {"800 bytes of text, then zeros", text, 10LL << 30, 18},
      {"zeros only", {}, 64LL << 20, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryEndpoint io;
    io.bytes = c.bytes;
    io.zerosAfter = c.zeros;
    StreamsFileAvi avi;
    EXPECT_EQ(OpenAvi(avi, io, false, nullptr), c.open);
    // Taken as empty chunks, zeros would move the walk on by 8 bytes a step: 64 MiB would need
    // over 8 million headers. Fewer than 16 reads proves that it stopped at the first one.
    EXPECT_LT(io.reads, 16) << "the walk went on into the zeros";
    avi.Close();
  }
}

// Chunks that carry nothing cost a seek and two reads each: a file whose
// form or INFO list holds a long run of them is refused after a bounded
// walk, whatever its size; a few empty chunks behind the index are read
// through and the frames are there.
TEST(StreamsFileAviRead, WalksOfEmptyChunksAreBoundedByWork) {
  MemoryEndpoint written;
  StreamsFileAvi writer;
  StreamsDataMedia media = MediaFor("2vuy", 16, 8, nullptr);
  ASSERT_EQ(OpenAvi(writer, written, true, &media), 0);
  for (int f = 0; f < 3; ++f) ASSERT_EQ(WriteFrame(writer, Frame(16 * 8 * 2, f)), 0);
  ASSERT_EQ(writer.Close(), 0);
  // The index has to be the last chunk, or what is appended below would not lie behind it.
  ASSERT_EQ(Ids(written.bytes).back(), "idx1");
  // The written file with empty chunks after its index, inside its form.
  auto file = [&](int empties, bool inList) {
    std::vector<uint8_t> junk;
    for (int i = 0; i < empties; ++i) {
      PutId(junk, "JUNK");
      Put32(junk, 0);
    }
    std::vector<uint8_t> b = written.bytes;
    if (inList) {
      PutId(b, "LIST");
      // The list's size counts its 4-byte form type besides the empty chunks.
      Put32(b, static_cast<uint32_t>(junk.size() + 4));
      PutId(b, "INFO");
    }
    b.insert(b.end(), junk.begin(), junk.end());
    // The RIFF size is rewritten, low byte first, to cover the appended chunks. Left as it was,
    // the form would end at the index and the added chunks would lie outside it.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return b;
  };
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    StreamsErr open;
  } cases[] = {
      {"100,000 empty chunks", file(100000, false), 18},
      {"100,000 empty chunks in an INFO list", file(100000, true), 18},
      {"1,000 empty chunks", file(1000, false), 0},
      {"1,000 empty chunks in an INFO list", file(1000, true), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryEndpoint io;
    io.bytes = c.bytes;
    StreamsFileAvi avi;
    EXPECT_EQ(OpenAvi(avi, io, false, nullptr), c.open);
    // At two reads a chunk, 1,000 chunks take about 2,000 reads while 100,000 would take 200,000.
    // One limit thus holds for the accepted and the refused files.
    EXPECT_LT(io.reads, 4000);
    if (c.open == 0) {
      StreamsDataMedia m;
      avi.Query(m);
      EXPECT_EQ(m.QueryInt64(5), 3);
      EXPECT_EQ(ReadFrame(avi, 2), Frame(16 * 8 * 2, 2));
    }
    avi.Close();
  }
}

// A video rate that makes one frame last for hours: its audio is refused,
// not sized to gigabytes of silence.
TEST(StreamsFileAviRead, AudioOfFramesSlowerThanOnePerSecond) {
  const VyxAudioBase stereo16(48000, 2, 2, 0, 0, 1);
  MemoryEndpoint written;
  {
    StreamsFileAvi avi;
    StreamsDataMedia media = MediaFor("BGRA", 16, 16, &stereo16);
    ASSERT_EQ(OpenAvi(avi, written, true, &media), 0);
    for (int f = 0; f < 2; ++f) {
      ASSERT_EQ(WriteFrame(avi, Frame(16 * 16 * 4, f)), 0);
      StreamsDataBlip blip;
      blip.SetType(4, stereo16);
      // 1920 sample frames of 2 channels with 2 bytes each, 7680 bytes: one video frame's audio at
      // 25 a second.
      blip.SetType(2, 1920LL * 4);
      ASSERT_EQ(avi.Write(blip), 0);
    }
    ASSERT_EQ(avi.Close(), 0);
  }
  // A frame lasts scale / rate seconds and its audio is sized from that, not from what the file
  // holds: at 1/1 it is 192,000 bytes although only 15,360 were written. At 100000/1 one frame
  // would ask for 19.2 GB. The limit lies between 1 and 2 seconds a frame; beyond it the read
  // returns 3 and the blip stays at 0 bytes.
  struct Case {
    uint32_t scale, rate;
    StreamsErr result;
    long long bytes;
  } const cases[] = {
      {1, 25, 0, 1920 * 4},
      {1, 1, 0, 48000 * 4},  // a second a frame still plays
      {2, 1, 3, 0},
      {100000, 1, 3, 0},
      {0xFFFFFFFFu, 1, 3, 0},
  };
  for (const Case& c : cases) {
    MemoryEndpoint io;
    // Each case patches its own copy, so no rate carries over to the next.
    io.bytes = written.bytes;
    std::vector<std::pair<std::string, size_t>> chunks;
    Walk(io.bytes, 0, io.bytes.size(), chunks);
    for (auto& chunk : chunks) {
      if (chunk.first != "strh") continue;
      Set32(io.bytes, chunk.second + 8 + 20, c.scale);
      Set32(io.bytes, chunk.second + 8 + 24, c.rate);
      break;  // the video stream's header comes first
    }
    StreamsFileAvi avi;
    ASSERT_EQ(OpenAvi(avi, io, false, nullptr), 0) << c.scale;
    StreamsDataBlip blip;
    blip.SetType(3, 0LL);
    EXPECT_EQ(avi.Read(blip), c.result) << c.scale;
    EXPECT_EQ(blip.QueryInt64(2), c.bytes) << c.scale;
  }
}

// Index chunks claiming far more than the file holds: the indexes hold no
// more than what is in the file.
TEST(StreamsFileAviRead, IndexSizesPastTheFile) {
  // The size is given apart from the body, which lets a case claim more than is there. No pad byte
  // is added, so bodies must have an even length; the ones used here do.
  auto chunk = [](const char* id, uint32_t size, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> c;
    PutId(c, id);
    Put32(c, size);
    c.insert(c.end(), body.begin(), body.end());
    return c;
  };
  // Lists, unlike bare chunks, always get their true size, form type included.
  auto list = [&](const char* form, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b;
    PutId(b, form);
    b.insert(b.end(), body.begin(), body.end());
    return chunk("LIST", static_cast<uint32_t>(b.size()), b);
  };
  // One video stream whose super index names one standard index at "at".
  auto file = [&](uint64_t at, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> strh;
    PutId(strh, "vids"), PutId(strh, "BGRA");
    strh.resize(56, 0);
    std::vector<uint8_t> indx;
    Put16(indx, 4), indx.push_back(0), indx.push_back(0);
    Put32(indx, 1);
    PutId(indx, "00dc");
    // The super index's head is 24 bytes; the zeros fill its reserved part, and one entry of 16
    // bytes follows.
    indx.resize(24, 0);
    // The entry holds a 64-bit file offset, low half first, then the size of the standard index
    // and its duration. That size is a false 0xFFFFFFFF in every case.
    Put32(indx, static_cast<uint32_t>(at)), Put32(indx, static_cast<uint32_t>(at >> 32));
    Put32(indx, 0xFFFFFFFFu), Put32(indx, 1);
    std::vector<uint8_t> body;
    PutId(body, "AVI ");
    const std::vector<uint8_t> hdrl = list("hdrl", list("strl", [&] {
      std::vector<uint8_t> b = chunk("strh", 56, strh);
      const std::vector<uint8_t> x = chunk("indx", static_cast<uint32_t>(indx.size()), indx);
      b.insert(b.end(), x.begin(), x.end());
      return b;
    }()));
    body.insert(body.end(), hdrl.begin(), hdrl.end());
    body.insert(body.end(), tail.begin(), tail.end());
    return chunk("RIFF", static_cast<uint32_t>(body.size()), body);
  };
  // The length without a tail is the offset at which a tail will start. It is 148 whatever "at"
  // is, since the offset always takes 8 bytes, so a file built with at = 0 can be used to measure
  // it.
  const size_t head = file(0, {}).size();
  // A standard index: 2 longs an entry, type 1, a claim of 2^32 - 1 entries and a 24-byte head.
  // Four real entries of 8 bytes bring it to 56, and those four are all a reader may take.
  std::vector<uint8_t> ix;
  Put16(ix, 2), ix.push_back(0), ix.push_back(1);
  Put32(ix, 0xFFFFFFFFu);
  PutId(ix, "00dc");
  ix.resize(ix.size() + 12, 0);
  for (uint32_t k = 0; k < 4; ++k) Put32(ix, 64 * k), Put32(ix, 16);
  std::vector<uint8_t> idx1;
  // 400 whole entries, 6400 bytes, under a chunk header that will claim 0x63000030. The super
  // index of that case names offset 0, where the RIFF header lies, so the frames have to come from
  // here.
  for (uint32_t k = 0; k < 400; ++k) PutId(idx1, "00dc"), Put32(idx1, 0x10), Put32(idx1, 4 * k), Put32(idx1, 4);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t video;
  };
  const Case cases[] = {
      {"standard index of 2^32-40 bytes", file(head, chunk("ix00", 0xFFFFFFD8u, ix)), 4},
      {"standard index claiming 2^32-1 entries", file(head, chunk("ix00", static_cast<uint32_t>(ix.size()), ix)), 4},
      {"idx1 of 0x63000030 bytes", file(0, chunk("idx1", 0x63000030u, idx1)), 400},
  };
  for (const Case& c : cases) {
    MemoryEndpoint io;
    io.bytes = c.bytes;
    StreamsFileAvi avi;
    ASSERT_EQ(OpenAvi(avi, io, false, nullptr), 0) << c.what;
    ASSERT_NE(avi.QueryHeader(), nullptr) << c.what;
    // Every idx1 entry takes 16 bytes in the file, so the file's length limits how many can be
    // real.
    EXPECT_LE(avi.QueryHeader()->idx1.size() * 16, c.bytes.size()) << c.what;
    EXPECT_EQ(avi.QueryHeader()->video.size(), c.video) << c.what;
  }
}

// A frame chunk shorter than its picture: an uncompressed frame is refused
// as a short read (ffmpeg refuses it too), a compressed one is its chunk.
TEST(StreamsFileAviRead, ShortFrameChunks) {
  // The size of an uncompressed frame follows from its width and height, so a short chunk can be
  // recognised. For "apcn" the chunk's length is the only size there is, and 40000 is just an
  // example.
  const struct {
    const char* fourcc;
    int width, height;
    size_t whole;  // bytes of the first frame
    StreamsErr shortResult;
  } cases[] = {
      {"2vuy", 640, 480, 640 * 2 * 480, 3},
      {"BGRA", 320, 240, 320 * 4 * 240, 3},
      {"apcn", 640, 480, 40000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fourcc);
    MemoryEndpoint io;
    StreamsFileAvi writer;
    StreamsDataMedia media = MediaFor(c.fourcc, c.width, c.height, nullptr);
    ASSERT_EQ(OpenAvi(writer, io, true, &media), 0);
    // 12288 bytes are far below a whole "2vuy" picture, 640 * 2 * 480 = 614400. The full frame
    // goes first, to show that the file as such is readable.
    const std::vector<uint8_t> whole = Frame(c.whole, 1), part = Frame(12 * 1024, 2);
    ASSERT_EQ(WriteFrame(writer, whole), 0);
    ASSERT_EQ(WriteFrame(writer, part), 0);
    ASSERT_EQ(writer.Close(), 0);
    MemoryEndpoint in;
    in.bytes = io.bytes;
    StreamsFileAvi avi;
    ASSERT_EQ(OpenAvi(avi, in, false, nullptr), 0);
    StreamsErr err = -1;
    EXPECT_EQ(ReadFrame(avi, 0, &err), whole);
    EXPECT_EQ(err, 0);
    const std::vector<uint8_t> read = ReadFrame(avi, 1, &err);
    EXPECT_EQ(err, c.shortResult);
    if (c.shortResult == 0) {
      EXPECT_EQ(read, part);
    }
  }
}

// Gives each test its own temporary folder. Without ffmpeg, SetUp leaves before the folder is made
// and the test body does not run.
class StreamsFileAviPeer : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    dir = vyxtest::MakeTempFolder("avi");
  }
  std::string dir;
};

TEST_F(StreamsFileAviPeer, FfmpegReadsWhatWeWrite) {
  const VyxAudioBase stereo16(44100, 2, 2, 0, 0, 1);
  const std::string path = dir + "/ours.avi";
  std::vector<std::string> sums;
  std::vector<uint8_t> audio;
  {
    // The block ends the lives of module and endpoint before ffprobe and ffmpeg open the path, so
    // they see a finished file.
    std::unique_ptr<StreamsIoFile> io = SystemFile(path, true);
    ASSERT_TRUE(io);
    StreamsFileAvi avi;
    StreamsDataMedia media = MediaFor("v210", 96, 32, &stereo16, 90000);
    ASSERT_EQ(OpenAvi(avi, *io, true, &media), 0);
    const size_t frameBytes = StreamsFourcc(Code("v210")).QueryBufferSize(96) * 32;
    for (int f = 0; f < 40; ++f) {
      std::vector<uint8_t> frame = Frame(frameBytes, f);
      ASSERT_EQ(WriteFrame(avi, frame), 0);
      sums.push_back(Md5(frame));
      StreamsDataBlip blip;
      blip.SetType(4, stereo16);
      // Asked for frame by frame, as a rate need not divide evenly into 25. Here it does: 44100 /
      // 25 = 1764 sample frames, 7056 bytes.
      const uint32_t bytes = stereo16.GetFrameRequiredBufferSize(static_cast<uint32_t>(f), 25, 1);
      blip.SetType(2, static_cast<long long>(bytes));
      // Seeds from 100 up keep the samples apart from the video patterns, which use 0 to 39.
      std::vector<uint8_t> samples = Frame(bytes, 100 + f);
      std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(blip.QueryInt64(1))), samples.data(), bytes);
      audio.insert(audio.end(), samples.begin(), samples.end());
      ASSERT_EQ(avi.Write(blip), 0);
    }
    ASSERT_EQ(avi.Close(), 0);
  }
  EXPECT_EQ(Probe(path, "v:0", "stream=codec_tag_string"), "v210");
  EXPECT_EQ(Probe(path, "v:0", "stream=width"), "96");
  EXPECT_EQ(Probe(path, "v:0", "stream=height"), "32");
  EXPECT_EQ(Probe(path, "v:0", "stream=r_frame_rate"), "25/1");
  EXPECT_EQ(Probe(path, "v:0", "stream=nb_frames"), "40");
  EXPECT_EQ(Probe(path, "a:0", "stream=codec_name"), "pcm_s16le");
  EXPECT_EQ(Probe(path, "a:0", "stream=sample_rate"), "44100");
  EXPECT_EQ(Probe(path, "a:0", "stream=channels"), "2");
  EXPECT_EQ(FrameMd5(path, "v:0"), sums);
  bool ok = false;
  Shell("ffmpeg -v error -y -i '" + path + "' -map 0:a:0 -f s16le '" + dir + "/a.raw'", &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(Load(dir + "/a.raw") == audio);

  // And our reader: the audio rate is the file's, not an assumed one.
  std::unique_ptr<StreamsIoFile> in = SystemFile(path, false);
  ASSERT_TRUE(in);
  StreamsFileAvi reader;
  ASSERT_EQ(OpenAvi(reader, *in, false, nullptr), 0);
  StreamsDataMedia m;
  reader.Query(m);
  EXPECT_EQ(m.QueryAudioBase(7).GetRate(), 44100u);
  EXPECT_EQ(m.QueryInt64(10), 90000);
  StreamsDataBlip blip;
  blip.SetType(3, 7LL);
  ASSERT_EQ(reader.Read(blip), 0);
  // At 7056 bytes a frame, frame 7 begins at byte 49392 of all the audio written. A reader
  // assuming another sample rate would land elsewhere.
  const size_t start = stereo16.GetFrameByteNumber(7, 25, 1);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(blip.QueryInt64(1)));
  EXPECT_TRUE(std::equal(p, p + blip.QueryInt64(2), audio.begin() + static_cast<long>(start)));
}

TEST_F(StreamsFileAviPeer, FilesFfmpegWritesReadFrameExact) {
  struct Case {
    const char* options;
    const char* fourcc;  // media video code
    bool bottomUp;
  } const cases[] = {
      {"-c:v v210", "v210", false},
      {"-c:v rawvideo -pix_fmt uyvy422 -vtag 2vuy", "2vuy", false},
      {"-c:v rawvideo -pix_fmt bgra", "BGRA", false},
      {"-c:v rawvideo -pix_fmt bgr24", "24BG", false},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/peer.avi";
    bool ok = false;
    Shell(std::string("ffmpeg -v error -y -f lavfi -i testsrc=size=96x32:rate=25:duration=0.4 ") + c.options + " '" + path + "'", &ok);
    ASSERT_TRUE(ok) << c.options;
    const std::vector<std::string> sums = FrameMd5(path, "v:0");
    ASSERT_EQ(sums.size(), 10u) << c.options;
    FileEndpoint io(path, false);
    StreamsFileAvi avi;
    ASSERT_EQ(OpenAvi(avi, io, false, nullptr), 0) << c.options;
    StreamsDataMedia m;
    avi.Query(m);
    EXPECT_EQ(m.QueryInt64(5), 10) << c.options;
    const uint32_t code = static_cast<uint32_t>(m.QueryInt64(2));
    // The code is pinned for "v210" and "2vuy"; for the two RGB cases any code is accepted here,
    // and the pixel bytes are judged by the sums below.
    const bool known = code == Code(c.fourcc) || (std::string(c.fourcc) != "v210" && std::string(c.fourcc) != "2vuy");
    EXPECT_TRUE(known) << c.options << " read as " << std::hex << code;
    for (long long f = 0; f < 10; ++f) {
      // Starts as the opposite of what the cases expect, so a value that ReadFrame failed to set
      // would show.
      bool bottomUp = true;
      const std::vector<uint8_t> frame = ReadFrame(avi, f, nullptr, &bottomUp);
      ASSERT_FALSE(frame.empty()) << c.options << " frame " << f;
      // ffmpeg's sums cover the stored packet, while the frame read may be longer. The index entry
      // tells how many of its bytes to hash.
      const size_t chunk = avi.QueryHeader()->video[static_cast<size_t>(f)].size;
      EXPECT_EQ(Md5(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(chunk))), sums[static_cast<size_t>(f)])
          << c.options << " frame " << f;
      if (code == Code("BGRA") || code == Code("24BG")) {
        EXPECT_EQ(bottomUp, c.bottomUp) << c.options;
      }
    }
  }
}

// The height's sign follows the picture's line order: positive for RGB
// stored bottom to top and for YCbCr stored top to bottom, negative for the
// other order; our reader and ffmpeg take the picture as written.
TEST_F(StreamsFileAviPeer, HeightSignFollowsTheOrientation) {
  // Rows are 8 pixels wide, so even at 3 bytes a pixel they fill 24 bytes, a multiple of 4, and
  // need no padding. The byte counts are therefore plain width * height * pixel size.
  struct Case {
    const char* fourcc;
    size_t bytes;
    bool bottomUp;
    int32_t height;
  } const cases[] = {{"24BG", 8 * 4 * 3, true, 4},  {"24BG", 8 * 4 * 3, false, -4}, {"BGRA", 8 * 4 * 4, true, 4},
                     {"BGRA", 8 * 4 * 4, false, -4}, {"2vuy", 8 * 4 * 2, false, 4},  {"2vuy", 8 * 4 * 2, true, -4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fourcc) + (c.bottomUp ? " bottom-up" : " top-down"));
    MemoryEndpoint io;
    {
      StreamsFileAvi avi;
      StreamsDataMedia media = MediaFor(c.fourcc, 8, 4, nullptr);
      ASSERT_EQ(OpenAvi(avi, io, true, &media), 0);
      ASSERT_EQ(WriteFrame(avi, Frame(c.bytes, 1), c.bottomUp), 0);
      ASSERT_EQ(WriteFrame(avi, Frame(c.bytes, 2), c.bottomUp), 0);
      ASSERT_EQ(avi.Close(), 0);
    }
    std::vector<std::pair<std::string, size_t>> chunks;
    Walk(io.bytes, 0, io.bytes.size(), chunks);
    const auto strf = std::find_if(chunks.begin(), chunks.end(), [](const std::pair<std::string, size_t>& k) { return k.first == "strf"; });
    ASSERT_NE(strf, chunks.end());
    // The height is a signed 32-bit value behind the 8-byte chunk header, the structure's size and
    // the width: offset 16. Without the cast, -4 would read as a huge positive number.
    EXPECT_EQ(static_cast<int32_t>(Le32(io.bytes, strf->second + 16)), c.height);
    StreamsFileAvi reader;
    MemoryEndpoint in;
    in.bytes = io.bytes;
    ASSERT_EQ(OpenAvi(reader, in, false, nullptr), 0);
    for (int f = 0; f < 2; ++f) {
      bool bottomUp = !c.bottomUp;
      EXPECT_EQ(ReadFrame(reader, f, nullptr, &bottomUp), Frame(c.bytes, f + 1));
      EXPECT_EQ(bottomUp, c.bottomUp) << f;
    }
    const std::string path = dir + "/oriented.avi";
    ASSERT_TRUE(Save(path, io.bytes));
    // ffprobe reports the picture's height without the sign, so it is 4 in every case.
    EXPECT_EQ(Probe(path, "v:0", "stream=height"), "4");
    EXPECT_EQ(FrameMd5(path, "v:0"), (std::vector<std::string>{Md5(Frame(c.bytes, 1)), Md5(Frame(c.bytes, 2))}));
  }
}

TEST_F(StreamsFileAviPeer, OpenDmlPastOneGigabyte) {
  // Two files of 1.1 GiB each exist one after the other.
  struct statvfs fs;
  if (statvfs(dir.c_str(), &fs) != 0 || static_cast<double>(fs.f_bavail) * fs.f_frsize < 4.0 * (1 << 30))
    GTEST_SKIP() << "less than 4 GiB free beside " << dir;
  // v210 packs 48 pixels into 128 bytes, so a line of 3840 takes 10240 and a frame 22,118,400. 52
  // frames make 1,150,156,800 bytes, just past the 1,073,741,824 of one GiB; 48 would stay below
  // it.
  const unsigned int width = 3840, height = 2160, frames = 52;
  const size_t frameBytes = StreamsFourcc(Code("v210")).QueryBufferSize(width) * height;
  const std::string ours = dir + "/big.avi";
  std::vector<std::string> sums;
  {
    FileEndpoint io(ours, true);
    StreamsFileAvi avi;
    StreamsDataMedia media = MediaFor("v210", static_cast<int>(width), static_cast<int>(height), nullptr);
    ASSERT_EQ(OpenAvi(avi, io, true, &media), 0);
    std::vector<uint8_t> frame = Frame(frameBytes, 0);
    for (unsigned int f = 0; f < frames; ++f) {
      // Changing only the first and last byte gives each frame its own sum without refilling 22
      // MB, and would show a chunk that starts or ends in the wrong place.
      frame[0] = static_cast<uint8_t>(f);
      frame[frameBytes - 1] = static_cast<uint8_t>(f * 3);
      ASSERT_EQ(WriteFrame(avi, frame), 0) << f;
      sums.push_back(Md5(frame));
    }
    EXPECT_TRUE(avi.QueryOpenDml());
    ASSERT_EQ(avi.Close(), 0);
  }
  EXPECT_EQ(Probe(ours, "v:0", "stream=nb_frames"), std::to_string(frames));
  // Counts the packets by reading through the file, where the check above takes the number ffprobe
  // reports without counting.
  EXPECT_EQ(Shell("ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 '" + ours +
                  "'"),
            std::to_string(frames) + "\n");
  EXPECT_EQ(FrameMd5(ours, "v:0"), sums);
  std::vector<uint8_t> head = Load(ours);
  // The header list is at the front of the file, so 64 KiB are enough for the walk.
  head.resize(std::min<size_t>(head.size(), 65536));
  EXPECT_EQ(Count(Ids(head), "LIST:odml"), 1u);
  // Removed before ffmpeg writes its own file, so that the two never take up space together.
  std::remove(ours.c_str());

  const std::string theirs = dir + "/theirs.avi";
  bool ok = false;
  Shell("ffmpeg -v error -y -f lavfi -i color=c=blue:size=3840x2160:rate=25 -frames:v " + std::to_string(frames) +
            " -c:v v210 '" + theirs + "'",
        &ok);
  ASSERT_TRUE(ok);
  const std::vector<std::string> theirSums = FrameMd5(theirs, "v:0");
  FileEndpoint in(theirs, false);
  StreamsFileAvi reader;
  ASSERT_EQ(OpenAvi(reader, in, false, nullptr), 0);
  StreamsDataMedia m;
  reader.Query(m);
  EXPECT_EQ(m.QueryInt64(5), frames);
  // First, middle and last frame: the last one is found only if the reader has followed the index
  // to the end of the file.
  for (long long f : {0LL, 30LL, static_cast<long long>(frames) - 1}) {
    std::vector<uint8_t> frame = ReadFrame(reader, f);
    // Cut to the stored chunk's size, as ffmpeg's sums cover the packet alone.
    frame.resize(reader.QueryHeader()->video[static_cast<size_t>(f)].size);
    EXPECT_EQ(Md5(frame), theirSums[static_cast<size_t>(f)]) << f;
  }
  std::remove(theirs.c_str());
}
