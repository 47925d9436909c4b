/*
 * Reads and writes AVI files, both single-RIFF ones and OpenDML files that run over several RIFF
 * chunks. On reading, OpenRead walks the chunk tree with ParseChunk into the track table and the
 * header object, turns the OpenDML or idx1 index into lists of offsets and sizes, and fills
 * m_media; ReadVideo and ReadAudio then look up those lists and seek. On writing, OpenWrite lays
 * down a provisional header, WriteVideo and WriteAudio append chunks and update counts in memory,
 * and CloseWrite rewrites the header in place. That rewrite relies on everything ahead of the movi
 * data taking the same number of bytes on each pass.
 */
#include "streamsfileavi.h"
#include "streamsfilebytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "vyxbytes.h"
#include "vyxtimecode.h"
#include "vyxvideoformat.h"

namespace {

// Codes keep their first character in the top byte, so "00dc" is 0x30306463. That is what Be32
// yields from the file, and why codes are written as Big32 while sizes and counts go out as
// Little32.
constexpr uint32_t Fcc(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// Index chunks have two spellings, ix00 and 00ix. ReadOpenDmlIndex accepts either; the writer uses
// ix00 and ix01.
constexpr uint32_t kRiff = Fcc("RIFF"), kRf64 = Fcc("RF64"), kList = Fcc("LIST"), kAvi = Fcc("AVI "), kAvix = Fcc("AVIX"),
                   kHdrl = Fcc("hdrl"), kStrl = Fcc("strl"), kOdml = Fcc("odml"), kTdat = Fcc("Tdat"),
                   kInfo = Fcc("INFO"), kMovi = Fcc("movi"), kAvih = Fcc("avih"), kStrh = Fcc("strh"),
                   kStrf = Fcc("strf"), kIndx = Fcc("indx"), kDmlh = Fcc("dmlh"), kVprp = Fcc("vprp"),
                   kIdx1 = Fcc("idx1"), kTcO = Fcc("tc_O"), kTcA = Fcc("tc_A"), kJunk = Fcc("JUNK"),
                   kVids = Fcc("vids"), kAuds = Fcc("auds"), k00dc = Fcc("00dc"), k01wb = Fcc("01wb"),
                   kIx00 = Fcc("ix00"), kIx01 = Fcc("ix01"), k00ix = Fcc("00ix"), k01ix = Fcc("01ix"),
                   kIsft = Fcc("ISFT");

// Chunks whose body is kept as a text entry of the header. ParseChunk and AntiParseChunk both go
// by this table: an ID that is neither here nor handled by name is skipped on reading and written
// with an empty body.
const uint32_t kTextIds[] = {Fcc("IART"), Fcc("ICMT"), Fcc("ICOP"), Fcc("ICRD"), Fcc("IGNR"), Fcc("ILNG"),
                             Fcc("INAM"), Fcc("IPRD"), Fcc("IPRT"), Fcc("ISFT"), Fcc("ITCH"), Fcc("strn")};

// The constructor passes this table's length as a literal 3, so the two must change together.
const unsigned int kAviAudio[] = {Fcc("sowt"), Fcc("42ni"), Fcc("23ni")};
// Layouts whose rows run bottom-up when the height in the file is positive. ReadVideo and
// WriteVideo must share this table, or a written picture would come back upside down.
const uint32_t kBottomToTop[] = {Fcc("BGR "), Fcc("BGRA"), Fcc("24BG")};

struct MetadataMatch {
  uint32_t id;
  StreamsMetadataString kind;
};
// Used in both directions: GetMetadataFromHeader maps ID to kind, PutMetadataIntoHeader kind to
// ID. Each ID added here must also be in kTextIds to be read or written at all.
const MetadataMatch kMetadataMatch[] = {{Fcc("ICOP"), StreamsMetadataString_Copyright},
                                        {Fcc("IART"), StreamsMetadataString_Author}};

// Longest text in bytes. ParseChunk reads no more than this and then seeks past the rest of the
// chunk.
constexpr size_t kMaxText = 2048;
const char kWriterName[] = "Vyx AVI Writer 1.0";

bool IsText(uint32_t id) { return std::find(std::begin(kTextIds), std::end(kTextIds), id) != std::end(kTextIds); }

// The last two characters of an idx1 type: 1 video, 2 audio, 0 neither.
int Idx1Kind(uint32_t ckid) {
  // The stream number in front is ignored: "00dc" and "01dc" both leave 0x6463 and count as video.
  const uint32_t tail = ckid & 0xFFFF;
  if (tail == 0x6463 || tail == 0x6462 || tail == 0x4959 || tail == 0x7878) return 1;  // dc db IY xx
  if (tail == 0x7762) return 2;                                                       // wb
  return 0;
}

// Records hand out buffer addresses as 64-bit integers. The read methods ask for the address only
// after setting the buffer's size, and callers test the result for null.
void* Address(StreamsData& record, int key) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(record.QueryInt64(key)));
}

}  // namespace

bool CAviTrackStrh::IsVideo() const { return fccType == kVids; }
bool CAviTrackStrh::IsAudio() const { return fccType == kAuds; }

StreamsFileAvi::StreamsFileAvi() : m_tracks{}, m_header(nullptr), m_trackCount(0), m_openDml(false) {
  SetId("StreamsFileAvi");
  // 0x0F joins the read, write, video and audio bits.
  AddExtension("avi", "AVI File", 0x0F, nullptr);
  AddToolkit("Vyx AVI File Parser");
  AddCapture(true, "avi", kStreamsFileAnyCodec);
  AddCaptureList(false, "avi", kAviAudio, 3);
}

// Close returns early when the module is not open, so tracks and a header left behind by a failed
// open are freed here. The qualified name spells out that a virtual call in a destructor goes no
// further than this class.
StreamsFileAvi::~StreamsFileAvi() {
  StreamsFileAvi::Close();
  ClearTracks();
  delete m_header;
}

// Goes through every slot instead of the first m_trackCount, because OpenWrite fills slots 0 and 1
// without raising the count. Nulling each slot makes a repeated call harmless.
void StreamsFileAvi::ClearTracks() {
  for (CAviTrack*& t : m_tracks) {
    delete t;
    t = nullptr;
  }
  m_trackCount = 0;
}

// Creates the header on first use, so a chunk ahead of avih has somewhere to go. ParseChunk
// replaces the object when it meets avih, so never hold this reference across a call to
// ParseChunk.
CAviHeader& StreamsFileAvi::Header() {
  if (m_header == nullptr) m_header = new CAviHeader;
  return *m_header;
}

StreamsErr StreamsFileAvi::Open() { return OpenAsConfigured(); }

// CloseWrite has to run first: it needs the tracks, the header and the still connected file. Its
// failure takes precedence over the result of the base Close, so an unfinished file is reported.
// Returns 1 when nothing is open.
StreamsErr StreamsFileAvi::Close() {
  if (!m_open) return 1;
  StreamsErr result = 0;
  if (QueryWriting()) result = CloseWrite();
  if (QueryReading()) CloseRead();
  ClearTracks();
  delete m_header;
  m_header = nullptr;
  StreamsErr err = StreamsFile::Close();
  m_open = false;
  return result != 0 ? result : err;
}

StreamsErr StreamsFileAvi::CloseRead() { return 0; }

// Fetches all words in one read and decodes from the copy, so a failed read leaves into untouched.
// The caller provides room for count words.
bool StreamsFileAvi::ReadLe32s(uint32_t* into, size_t count) {
  std::vector<uint8_t> bytes(count * 4);
  if (!ConnectionRead(bytes.data(), static_cast<long long>(bytes.size()), StreamsByteOrder_Bytes)) return false;
  vyxbytes::Reader r(bytes.data(), bytes.size());
  for (size_t i = 0; i < count; ++i) into[i] = r.Le32();
  return true;
}

// Counts n from 0 among tracks of this type only, since the decrement sits behind the type test.
// With tracks auds, vids, auds, asking for auds number 1 gives the third track. Null when there
// are too few.
CAviTrack* StreamsFileAvi::GetStreamBySubtype(unsigned int n, uint32_t type) {
  for (CAviTrack* t : m_tracks)
    if (t && t->strh.fccType == type && n-- == 0) return t;
  return nullptr;
}

unsigned int StreamsFileAvi::GetStreamCountBySubtype(uint32_t type) {
  unsigned int n = 0;
  for (CAviTrack* t : m_tracks) n += t && t->strh.fccType == type;
  return n;
}

// Reading.

bool StreamsFileAvi::ReadChunk(uint32_t& id, long long& size, uint32_t& form, int level) {
  id = 0;
  size = 0;
  form = 0;
  uint8_t head[12];
  if (!ConnectionRead(head, 8, StreamsByteOrder_Bytes)) return false;
  id = vyxbytes::Be32(head);
  size = vyxbytes::Le32(head + 4);
  bool ok = true;
  // RIFF and LIST carry a form code in the first 4 bytes of their body, so the position ends 12
  // bytes past the chunk's start for them and 8 for the others. The size still includes those 4
  // bytes.
  if (id == kRiff || id == kList) {
    ok = ConnectionRead(head + 8, 4, StreamsByteOrder_Bytes);
    if (ok) form = vyxbytes::Be32(head + 8);
  }
  if (QueryVerbose() > 0 && QueryConnect(0)) {
    char line[160];
    char a[5], b[5];
    StreamsFourcc::QueryFourccString(id, a, 5);
    StreamsFourcc::QueryFourccString(form, b, 5);
    int n = std::snprintf(line, sizeof line, "%*schunk: %.4s size: %lld", level * 4, "", a, size);
    if (form && n > 0) n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " form: %.4s", b);
    Log("%s\n", line);
  }
  // Bodies are padded to an even length, but the stored size leaves the pad out. Rounding up, 5 to
  // 6 for instance, puts the next chunk at 8 + size. The variable is 64 bits wide, so even
  // 0xFFFFFFFF does not wrap.
  if (size & 1) ++size;
  return ok;
}

// Decodes an indx chunk with bytes left to read. A 24-byte head is followed by entries of 16 bytes
// in a super index, 8 in a standard index and 12 in a field index. A chunk too short for the whole
// head yields no entries but still counts as success; a failed read returns false.
bool StreamsFileAvi::ReadIndx(CAviTrack& track, long long bytes) {
  CAviTrackIndx& x = track.indx;
  if (bytes < 12) return true;
  uint8_t b[16];
  if (!ConnectionRead(b, 12, StreamsByteOrder_Bytes)) return false;
  vyxbytes::Reader head(b, 12);
  x.wLongsPerEntry = head.Le16();
  x.bIndexSubType = head.U8();
  x.bIndexType = head.U8();
  x.nEntriesInUse = head.Le32();
  x.dwChunkId = head.Be32();
  const long long left = bytes - 24;
  if (left < 0) return true;
  // Each entry is read whole, then taken apart.
  auto entry = [&](size_t n) {
    // The Reader looks into the shared buffer b, so an entry must be decoded before the next call
    // overwrites it. After a failed read it covers no bytes.
    const bool ok = ConnectionRead(b, static_cast<long long>(n), StreamsByteOrder_Bytes);
    return std::make_pair(ok, vyxbytes::Reader(b, ok ? n : 0));
  };
  if (x.bIndexType == 0 && x.bIndexSubType <= 1) {
    if (!entry(12).first) return false;  // reserved
    // The count may not claim more entries than the chunk holds.
    const uint32_t n = static_cast<uint32_t>(std::min<long long>(x.nEntriesInUse, left / 16));
    // A count of 1000 in a chunk of 120 bytes leaves 96 bytes and so 6 entries. nEntriesInUse
    // keeps the number from the file.
    x.super.assign(n, aviSuperIndexEntry());
    for (aviSuperIndexEntry& e : x.super) {
      auto [ok, r] = entry(16);
      if (!ok) return false;
      e.qwOffset = r.Le64();
      e.dwSize = r.Le32();
      e.dwDuration = r.Le32();
    }
  } else if (x.bIndexType == 1 && x.bIndexSubType <= 1) {
    auto [ok, r] = entry(12);
    if (!ok) return false;
    x.qwBaseOffset = r.Le64();
    // An offset and a size make 8 bytes; sub-type 1 adds the offset of the second field.
    const size_t width = x.bIndexSubType == 0 ? 8 : 12;
    const uint32_t n =
        static_cast<uint32_t>(std::min<long long>(x.nEntriesInUse, left / static_cast<long long>(width)));
    if (x.bIndexSubType == 0) {
      x.standard.assign(n, aviIndexEntry());
      for (aviIndexEntry& e : x.standard) {
        auto [read, f] = entry(width);
        if (!read) return false;
        e.dwOffset = f.Le32();
        e.dwSize = f.Le32();
      }
    } else {
      x.field.assign(n, aviFieldIndexEntry());
      for (aviFieldIndexEntry& e : x.field) {
        auto [read, f] = entry(width);
        if (!read) return false;
        e.dwOffset = f.Le32();
        e.dwSize = f.Le32();
        e.dwOffsetField2 = f.Le32();
      }
    }
  }
  return true;
}

// Handles the chunk at the current position and, on reaching its last lines, leaves the position
// at the chunk's end, pad included. track is the stream whose strl list is being walked, null
// outside one. False ends the whole walk, as each level passes it up, but what was stored by then
// stays.
bool StreamsFileAvi::ParseChunk(int level, CAviTrack* track) {
  const long long p = ConnectionTell();
  uint32_t id = 0, form = 0;
  long long size = 0;
  if (!ReadChunk(id, size, form, level) || !streamsfile::IsChunkId(id)) return false;
  // Charges the chunk to the budget of this walk, without the form code of a container. A refusal
  // ends the walk, and OpenRead turns a spent budget into an error.
  if (!m_chunks.Take(id == kRiff || id == kList ? size - 4 : size)) return false;
  const long long e = p + 8 + size;
  bool ok = true, descend = false;
  CAviTrack* childTrack = track;
  // What the chunk holds within the file, when the file tells its size.
  const long long fileSize = ConnectionSize();
  // A cut file can declare chunks that reach past its end. The length checks below use held, so
  // such a chunk is judged by the bytes that exist.
  const long long held = fileSize > 0 ? std::min(e, fileSize) : e;
  // Measured anew from the current position, so the value shrinks as the chunk is read.
  auto body = [&]() { return held - ConnectionTell(); };
  if (id == kRiff) {
    m_openDml = form == kAvix;
    descend = true;
  } else if (id == kList) {
    if (form == kHdrl || form == kOdml || form == kTdat || form == kInfo) {
      descend = true;
    } else if (form == kStrl) {
      // The new track is handed down to the chunks inside this list. A stream beyond kMaxTracks
      // ends the walk.
      if (m_trackCount >= kMaxTracks) return false;
      childTrack = m_tracks[m_trackCount++] = new CAviTrack;
      descend = true;
    } else if (form == kMovi) {
      // Points at the form code "movi", from which idx1 offsets count, and only the first movi
      // list sets it. The frames are not walked; the seek at the end skips them.
      if (Header().moviPosition == 0) Header().moviPosition = p + 8;
    }
  } else if (id == kAvih) {
    // The header starts afresh here, so values stored before avih are dropped. It holds 14 words
    // of 4 bytes, hence 56.
    delete m_header;
    m_header = new CAviHeader;
    ok = body() >= 56 && ReadLe32s(m_header->main, 14);
  } else if (id == kStrh || id == kStrf || id == kIndx) {
    // Stream chunks need the track created by their strl list; one found outside such a list ends
    // the walk.
    if (track == nullptr) return false;
    if (id == kStrh) {
      CAviTrackStrh& h = track->strh;
      uint8_t b[56];
      ok = body() >= 56 && ConnectionRead(b, 56, StreamsByteOrder_Bytes);
      if (ok) {
        vyxbytes::Reader r(b, sizeof b);
        // Each call advances the reader, so the order of the assignments is the layout of the
        // file. The comma operator guarantees left to right. The fields add up to 16 + 8 * 4 + 4 *
        // 2 = 56 bytes.
        h.fccType = r.Be32(), h.fccHandler = r.Be32(), h.dwFlags = r.Le32();
        h.wPriority = r.Le16(), h.wLanguage = r.Le16();
        h.dwInitialFrames = r.Le32(), h.dwScale = r.Le32(), h.dwRate = r.Le32(), h.dwStart = r.Le32();
        h.dwLength = r.Le32(), h.dwSuggestedBufferSize = r.Le32(), h.dwQuality = r.Le32(), h.dwSampleSize = r.Le32();
        for (uint16_t& edge : h.rcFrame) edge = r.Le16();
      }
    } else if (id == kStrf) {
      CAviTrackStrf& f = track->strf;
      // The layout of strf depends on the type from strh, so strh has to come first in the list.
      // For any other stream type the body is skipped.
      if (track->strh.IsVideo()) {
        uint8_t b[40];
        ok = body() >= 40 && ConnectionRead(b, 40, StreamsByteOrder_Bytes);
        if (ok) {
          vyxbytes::Reader r(b, sizeof b);
          f.biSize = r.Le32();
          f.biWidth = static_cast<int32_t>(r.Le32()), f.biHeight = static_cast<int32_t>(r.Le32());
          f.biPlanes = r.Le16(), f.biBitCount = r.Le16();
          f.biCompression = r.Be32();
          f.biSizeImage = r.Le32(), f.biXPelsPerMeter = r.Le32(), f.biYPelsPerMeter = r.Le32();
          f.biClrUsed = r.Le32(), f.biClrImportant = r.Le32();
        }
      } else if (track->strh.IsAudio()) {
        // The sample size and the extension's length only when the chunk holds them.
        uint8_t b[18];
        const size_t n = static_cast<size_t>(std::min<long long>(body(), sizeof b));
        // 14 bytes reach through the block alignment, 16 add the sample size and 18 the length of
        // the extension.
        ok = n >= 14 && ConnectionRead(b, static_cast<long long>(n), StreamsByteOrder_Bytes);
        if (ok) {
          vyxbytes::Reader r(b, n);
          f.wFormatTag = r.Le16(), f.nChannels = r.Le16();
          f.nSamplesPerSec = r.Le32(), f.nAvgBytesPerSec = r.Le32();
          f.nBlockAlign = r.Le16();
          if (n >= 16) f.wBitsPerSample = r.Le16();
          if (n >= 18) f.cbSize = r.Le16();
        }
      }
    } else {
      ok = ReadIndx(*track, body());
    }
  } else if (id == kDmlh) {
    // Only the first word, the total frame count, is taken from dmlh.
    ok = body() >= 4 && ReadLe32s(&Header().odml[0], 1);
  } else if (id == kVprp) {
    uint32_t* v = Header().videoProperties;
    // Room for 9 fixed words and two field records of 8 words, 25 in all. Clearing them first
    // leaves zeros for records the chunk does not have.
    std::fill(v, v + 25, 0u);
    ok = body() >= 36 && ReadLe32s(v, 9);
    // v[8] is the declared number of field records. It is cut to the 2 that fit the array and to
    // the whole 32-byte records left after the fixed part.
    const long long fields = std::min<long long>({v[8], 2, (body()) / 32});
    if (ok && fields > 0) ok = ReadLe32s(v + 9, static_cast<size_t>(fields) * 8);
  } else if (id == kIdx1) {
    std::vector<idx1Chunk>& list = Header().idx1;
    list.clear();
    // The number of entries comes from the bytes present, so a partial entry at the end is
    // ignored. A later idx1 chunk replaces the list of an earlier one.
    for (long long n = body() / 16; n > 0 && ok; --n) {
      uint8_t b[16];
      ok = ConnectionRead(b, 16, StreamsByteOrder_Bytes);
      if (!ok) break;
      vyxbytes::Reader r(b, sizeof b);
      idx1Chunk c;
      c.ckid = r.Be32(), c.dwFlags = r.Le32(), c.offset = r.Le32(), c.size = r.Le32();
      list.push_back(c);
    }
  } else if (id == kTcO || id == kTcA) {
    if (size <= 12) {
      char text[12] = {0};
      const long long n = std::min<long long>(body(), size);
      ok = n <= 0 || ConnectionRead(text, n, StreamsByteOrder_Bytes);
      // The text may fill all 12 bytes without a terminator, so it is assigned by length. OpenRead
      // cuts it at the first zero byte.
      if (ok && n > 0) (id == kTcO ? Header().startTimecode : Header().secondTimecode).assign(text, static_cast<size_t>(n));
    }
  } else if (IsText(id)) {
    const long long n = std::min<long long>(body(), static_cast<long long>(kMaxText));
    if (n > 0) {
      AviMetaEntry entry;
      entry.id = id;
      // Zero bytes at the end stay in the entry; users go through c_str() to drop them.
      entry.text.resize(static_cast<size_t>(n));
      ok = ConnectionRead(&entry.text[0], n, StreamsByteOrder_Bytes);
      if (ok) Header().metadata.push_back(entry);
    }
  }
  if (ok && descend) {
    // Bounds the recursion, since nesting depth is dictated by the file.
    if (level + 1 >= kMaxDepth) return false;
    while (ConnectionTell() < e) {
      const long long before = ConnectionTell();
      if (!ParseChunk(level + 1, childTrack)) return false;
      // A child has to move the position forward, or this loop would never end.
      if (ConnectionTell() <= before) return false;
    }
  }
  // Skips whatever was not read: unknown chunks, the rest of long texts, the movi data and the pad
  // byte.
  ConnectionSeek(true, e);
  return ok;
}

// Follows the super index to each standard index chunk and appends its entries to the video or
// audio list. For video, third is the frame number; for audio, it is the byte position within the
// whole audio stream, which ReadAudio searches by.
void StreamsFileAvi::ReadOpenDmlIndex(CAviTrack& track, bool video) {
  std::vector<frameCacheEntry>& index = video ? Header().video : Header().audio;
  const long long fileSize = ConnectionSize() > 0 ? ConnectionSize() : std::numeric_limits<long long>::max();
  // An index entry takes 8 bytes in the file, so the list can hold no more than fileSize / 8. The
  // cap is shared by all index chunks, so super entries that point at the same chunk cannot grow
  // it without end.
  const size_t limit = static_cast<size_t>(std::min<long long>(fileSize / 8, std::numeric_limits<int32_t>::max()));
  for (const aviSuperIndexEntry& s : track.indx.super) {
    // An unreachable index chunk is passed over, whereas a failed read or an unexpected ID below
    // stops the scan and keeps what was collected.
    if (ConnectionSeek(true, static_cast<long long>(s.qwOffset)) != 0) continue;
    uint8_t b[32];
    if (!ConnectionRead(b, 4, StreamsByteOrder_Bytes)) return;
    const uint32_t id = vyxbytes::Be32(b);
    if (id != kIx00 && id != k00ix && id != kIx01 && id != k01ix) return;
    if (!ConnectionRead(b + 4, 28, StreamsByteOrder_Bytes)) return;
    // The chunk's size, the entry width, sub-type and type, the count, the
    // stream's chunk ID, the base offset and a reserved word.
    vyxbytes::Reader head(b + 4, 28);
    const uint32_t size = head.Le32();
    head.Skip(4);
    const uint32_t count = head.Le32();
    head.Skip(4);
    const uint64_t base = head.Le64();
    // Never more entries than the chunk holds within the file, and never
    // more in all than the file has room for, read a piece at a time.
    const long long held = std::min<long long>(size >= 24 ? (size - 24) / 8 : 0, (fileSize - ConnectionTell()) / 8);
    long long left = std::min<long long>({count, held, static_cast<long long>(index.size() < limit ? limit - index.size() : 0)});
    // Audio positions run on across index chunks: after an entry at 4000 with 1000 bytes, the next
    // one starts at 5000.
    uint64_t position = index.empty() ? 0 : index.back().third + index.back().size;
    uint8_t piece[512 * 8];
    while (left > 0) {
      const long long n = std::min<long long>(left, 512);
      if (!ConnectionRead(piece, n * 8, StreamsByteOrder_Bytes)) return;
      vyxbytes::Reader entries(piece, static_cast<size_t>(n) * 8);
      for (long long k = 0; k < n; ++k) {
        frameCacheEntry f;
        // OpenDML offsets point at the data itself, past the 8-byte chunk header, so nothing is
        // added as ReadIdx1Index does.
        f.offset = static_cast<int64_t>(base + entries.Le32());
        // The top bit is a flag marking frames that are not key frames, not part of the length.
        f.size = entries.Le32() & 0x7FFFFFFFu;
        if (video) {
          f.third = index.size();
        } else {
          f.third = position;
          position += f.size;
        }
        index.push_back(f);
      }
      left -= n;
    }
  }
}

// Fills the lists that the OpenDML index left empty and leaves a filled one alone, so the two
// sources never mix within a list.
void StreamsFileAvi::ReadIdx1Index() {
  CAviHeader& h = Header();
  // Decided before the loop, because the lists stop being empty once the first entry goes in.
  const bool fillVideo = h.video.empty(), fillAudio = h.audio.empty();
  uint64_t audioPosition = 0;
  uint64_t videoCount = 0;
  for (const idx1Chunk& c : h.idx1) {
    const int kind = Idx1Kind(c.ckid);
    frameCacheEntry f;
    // Offsets count from the form code "movi" to the chunk header. The first chunk of a list whose
    // form code sits at 5996 has offset 4, so its data begins at 5996 + 4 + 8 = 6008.
    f.offset = h.moviPosition + c.offset + 8;
    f.size = c.size;
    if (kind == 1) {
      f.third = videoCount++;
      if (fillVideo) h.video.push_back(f);
    } else if (kind == 2) {
      f.third = audioPosition;
      audioPosition += c.size;
      if (fillAudio) h.audio.push_back(f);
    }
  }
}

// Returns 18 when the file does not start as RIFF or the chunk budget runs out. Otherwise a walk
// that stops early is no error: the module opens with the streams and frames found so far.
StreamsErr StreamsFileAvi::OpenRead() {
  ClearTracks();
  delete m_header;
  m_header = new CAviHeader;
  // Only a RIFF file is walked: text or zeros would be taken eight bytes at
  // a time as chunks.
  const long long origin = ConnectionTell();
  uint8_t first[4];
  if (!ConnectionRead(first, 4, StreamsByteOrder_Bytes) ||
      (vyxbytes::Be32(first) != kRiff && vyxbytes::Be32(first) != kRf64) || ConnectionSeek(true, origin) != 0)
    return 18;
  m_chunks = streamsfile::ChunkBudget();
  long long last = -1;
  // Takes the top-level chunks one by one, which covers the further RIFF chunks of an OpenDML
  // file. It stops when a chunk fails or the position no longer advances.
  while (ParseChunk(0, nullptr)) {
    const long long here = ConnectionTell();
    if (here <= last) break;
    last = here;
  }
  if (m_chunks.Spent()) return 18;
  CAviHeader& h = Header();
  h.video.clear();
  h.audio.clear();
  CAviTrack* v = GetStreamBySubtype(0, kVids);
  // Audio streams whose format no block can hold are left out.
  CAviTrack* a = nullptr;
  // Clearing the type hides the stream from later lookups too, so ReadAudio sees the same first
  // stream as this loop. Each pass removes one, so the loop ends.
  while ((a = GetStreamBySubtype(0, kAuds)) != nullptr &&
         (a->strf.nChannels == 0 || a->strf.nChannels > VyxAudioBase::kMaxChannels ||
          a->strf.nSamplesPerSec > kStreamsFileMaxSampleRate || a->strf.wBitsPerSample > 64))
    a->strh.fccType = 0;
  if (v) ReadOpenDmlIndex(*v, true);
  // Must be noted before ReadIdx1Index can fill the list, because it decides which header supplies
  // the frame count.
  const bool videoFromOpenDml = !h.video.empty();
  if (a) ReadOpenDmlIndex(*a, false);
  if (!h.idx1.empty() && (h.video.empty() || h.audio.empty())) ReadIdx1Index();
  if (v) {
    const int width = static_cast<int>(h.main[8]), height = static_cast<int>(h.main[9]);
    uint32_t fourcc = v->strh.fccHandler;
    // The handler code wins, then the compression code, then the bit depth: 32 gives "BGRA", 24
    // gives "24BG", anything else 0.
    if (fourcc == 0) fourcc = v->strf.biCompression;
    if (fourcc == 0) fourcc = v->strf.biBitCount == 32 ? Fcc("BGRA") : v->strf.biBitCount == 24 ? Fcc("24BG") : 0;
    m_media.SetType(StreamsDataMedia::kImageRect, StreamsRect(0, 0, width, height));
    m_media.SetType(StreamsDataMedia::kVideoFourcc, static_cast<long long>(fourcc));
    m_media.SetType(StreamsDataMedia::kRowBytes, static_cast<long long>(StreamsFourcc(fourcc).QueryBufferSize(static_cast<unsigned int>(width))));
    // A file whose frame count disagrees with its index can only show the frames it indexes.
    long long frames = videoFromOpenDml ? h.odml[0] : h.main[4];
    // With 300 frames declared and 250 indexed, 250 are reported.
    if (frames > static_cast<long long>(h.video.size())) frames = static_cast<long long>(h.video.size());
    m_media.SetType(StreamsDataMedia::kFrameCount, frames);
    VyxTimeBase tb;
    // The rate is dwRate over dwScale, so 30000 and 1001 give about 29.97 frames a second.
    tb.SetFrameRate(v->strh.dwRate, v->strh.dwScale);
    m_media.SetType(StreamsDataMedia::kFrameRate, tb);
    int x = 1, y = 1;
    StreamsRect aspect(0, 0, 1, 1);
    if (VyxVideoFormat::QueryAspect2(width, height, x, y, false)) aspect = StreamsRect(0, 0, x, y);
    m_media.SetType(StreamsDataMedia::kAspectRect, aspect);
    StreamsInterlaceType interlace = StreamsInterlaceType_Progressive;
    if (!VyxVideoFormat::GuessInterlace(fourcc, width, height, interlace)) interlace = StreamsInterlaceType_Progressive;
    m_media.SetType(StreamsDataMedia::kFieldOrder, static_cast<long long>(interlace));
  }
  if (a) {
    VyxAudioBase format;
    format.SetFloat(0);
    format.SetBigEndian(0);
    format.SetChannelCount(a->strf.nChannels);
    format.SetSize(a->strf.wBitsPerSample / 8u);
    format.SetInterleaved(1);
    format.SetRate(a->strf.nSamplesPerSec);
    StreamsFourcc code(0u);
    m_media.SetType(StreamsDataMedia::kAudioFourcc, static_cast<long long>(code.SetViaAudioSettings(a->strf.wBitsPerSample / 8, false, false)));
    m_media.SetType(StreamsDataMedia::kAudioFormat, format);
  }
  GetMetadataFromHeader();
  long long start = 0;
  // Comes after the video part because converting the text to a frame number needs the frame rate
  // set there. Without a timecode the start is 0.
  if (!h.startTimecode.empty()) {
    VyxTimeCode tc;
    std::string text(h.startTimecode.c_str());
    tc.Set(text.c_str(), m_media.QueryTimeBase(StreamsDataMedia::kFrameRate));
    start = tc.QueryFrame();
  }
  m_media.SetType(StreamsDataMedia::kStartTimecode, start);
  return 0;
}

// Copies the texts with a known kind into m_media, and leaves its metadata alone when none
// matches. Returns 4 without a header.
StreamsErr StreamsFileAvi::GetMetadataFromHeader() {
  if (m_header == nullptr) return 4;
  StreamsMetadata set;
  bool any = false;
  for (const AviMetaEntry& e : m_header->metadata)
    for (const MetadataMatch& m : kMetadataMatch)
      if (e.id == m.id) {
        set.Set(std::string(e.text.c_str()).c_str(), m.kind);
        any = true;
      }
  if (any) m_media.SetType(StreamsDataMedia::kMetadata, set);
  return 0;
}

StreamsErr StreamsFileAvi::Read(StreamsData& data) {
  if (data.IsSameId("StreamsDataVideoImage")) return ReadVideo(data);
  if (data.IsSameId("StreamsDataBlip")) return ReadAudio(data);
  return 3;
}

// Fetches the frame named in the record. The number is saved across the reset, which would
// otherwise lose it. Results: 3 for no video stream, a frame outside the index or a short read, 4
// for no buffer, 5 for a failed seek.
StreamsErr StreamsFileAvi::ReadVideo(StreamsData& image) {
  const long long n = image.QueryInt64(StreamsDataVideoImage::kFrameNumber);
  image.ResetAllTypes();
  image.SetType(StreamsDataVideoImage::kFrameNumber, n);
  CAviTrack* v = GetStreamBySubtype(0, kVids);
  if (v == nullptr || m_header == nullptr) return 3;
  image.SetType(StreamsDataVideoImage::kTimecode, m_media.QueryInt64(StreamsDataMedia::kStartTimecode) + n);
  const uint32_t fourcc = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  const long long width = m_media.QueryInt64(StreamsDataMedia::kWidth), height = m_media.QueryInt64(StreamsDataMedia::kHeight);
  const long long rowBytes = StreamsFourcc(fourcc).QueryBufferSize(static_cast<unsigned int>(width));
  if (n < 0 || n >= static_cast<long long>(m_header->video.size())) return 3;
  const frameCacheEntry& entry = m_header->video[static_cast<size_t>(n)];
  // An uncompressed frame needs every byte of its picture: a shorter chunk
  // is a short read. Compressed frames keep their own sizes.
  if (rowBytes > 0 && static_cast<long long>(entry.size) < rowBytes * height) return 3;
  // A chunk may be longer than the picture, so the buffer takes the larger of the two and the read
  // below cannot overrun it. Rows of 7680 bytes and 1080 lines need 8294400 bytes; a smaller chunk
  // was refused above.
  const long long size = std::max<long long>(rowBytes * height, entry.size);
  StreamsErr err = image.SetType(StreamsDataVideoImage::kBufferSize, size);
  if (err != 0) return err;
  void* buffer = Address(image, StreamsDataVideoImage::kPictureAddress);
  if (buffer == nullptr) return 4;
  if (ConnectionSeek(true, entry.offset) != 0) return 5;
  if (!ConnectionRead(buffer, entry.size, StreamsByteOrder_Bytes)) return 3;
  image.SetType(StreamsDataVideoImage::kWidth, width);
  image.SetType(StreamsDataVideoImage::kHeight, height);
  image.SetType(StreamsDataVideoImage::kRowBytes, rowBytes);
  image.SetType(StreamsDataVideoImage::kFourcc, static_cast<long long>(fourcc));
  image.SetType(StreamsDataVideoImage::kFieldOrder, m_media.QueryInt64(StreamsDataMedia::kFieldOrder));
  image.SetType(StreamsDataVideoImage::kAspectRect, m_media.QueryRect(StreamsDataMedia::kAspectRect));
  // The layout gives the order for a positive height and a negative height flips it. "BGRA" with
  // 1080 is bottom-up and with -1080 top-down; a layout outside the table behaves the other way
  // round.
  bool bottomUp = std::find(std::begin(kBottomToTop), std::end(kBottomToTop), fourcc) != std::end(kBottomToTop);
  if (v->strf.biHeight < 0) bottomUp = !bottomUp;
  image.SetType(StreamsDataVideoImage::kBottomUp, bottomUp ? 1LL : 0LL);
  return 0;
}

// Gathers the samples belonging to one video frame, which may lie across several audio chunks. The
// frame rate and the audio format together give the start byte s and the length.
StreamsErr StreamsFileAvi::ReadAudio(StreamsData& blip) {
  const long long f = blip.QueryInt64(StreamsDataBlip::kFrameNumber);
  blip.ResetAllTypes();
  blip.SetType(StreamsDataBlip::kFrameNumber, f);
  if (GetStreamBySubtype(0, kAuds) == nullptr || m_header == nullptr) return 3;
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  blip.SetType(StreamsDataBlip::kAudioFormat, format);
  blip.SetType(StreamsDataBlip::kTimeBase, tb);
  const uint32_t scale = static_cast<uint32_t>(tb.GetFrameTimeScale()), duration = static_cast<uint32_t>(tb.GetFrameDuration());
  // A frame carries no more than a second of audio: a slower rate is no video.
  if (format.GetFrameSampleCount(static_cast<uint32_t>(f), scale, duration) > format.GetRate()) return 3;
  long long remaining = format.GetFrameRequiredBufferSize(static_cast<uint32_t>(f), scale, duration);
  uint64_t s = format.GetFrameByteNumber(static_cast<uint32_t>(f), scale, duration);
  blip.SetType(StreamsDataBlip::kDataSize, remaining);
  uint8_t* out = static_cast<uint8_t*>(Address(blip, StreamsDataBlip::kSampleAddress));
  if (out == nullptr) return 3;
  // Bytes the file cannot supply stay zero, so a frame at the end of the audio is filled up with
  // zeros.
  std::memset(out, 0, static_cast<size_t>(remaining));
  StreamsErr result = 3;
  // Relies on the entries being in stream order, since s only moves forward. With s = 6000, 4000
  // bytes wanted and an entry covering 0 to 8000, the first piece is 2000 bytes from offset +
  // 6000; s then is 8000 and the next entry supplies the rest.
  for (const frameCacheEntry& e : m_header->audio) {
    if (remaining <= 0) break;
    if (s < e.third || s >= e.third + e.size) continue;
    const long long n = std::min<long long>(static_cast<long long>(e.third + e.size - s), remaining);
    if (ConnectionSeek(true, e.offset + static_cast<long long>(s - e.third)) != 0 || !ConnectionRead(out, n, StreamsByteOrder_Bytes))
      break;
    // One piece is enough for success; a later failure leaves the remainder zero.
    result = 0;
    out += n;
    s += static_cast<uint64_t>(n);
    remaining -= n;
  }
  return result;
}

// Writing.

StreamsErr StreamsFileAvi::PutMetadataIntoHeader() {
  if (m_header == nullptr) return 4;
  // The writer's name goes in first, so the metadata list is never empty when the header is
  // written and the INFO list is always there.
  AviMetaEntry software;
  software.id = kIsft;
  software.text = kWriterName;
  m_header->metadata.push_back(software);
  StreamsMetadata metadata = m_media.QueryMetadata(StreamsDataMedia::kMetadata);
  for (const MetadataMatch& m : kMetadataMatch) {
    char text[kMaxText + 1] = {0};
    if (!metadata.QueryExists(m.kind) || !metadata.Query(text, static_cast<int>(kMaxText), m.kind) || text[0] == 0) continue;
    AviMetaEntry entry;
    entry.id = m.id;
    entry.text = text;
    m_header->metadata.push_back(entry);
  }
  return 0;
}

// Builds the header and tracks from m_media and writes them with empty counts. Metadata and
// timecodes must be complete before that first write, because a text of another length on the
// final rewrite would move the movi data.
StreamsErr StreamsFileAvi::OpenWrite() {
  ClearTracks();
  delete m_header;
  m_header = new CAviHeader;
  CAviHeader& h = *m_header;
  VyxTimeBase tb = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate);
  PutMetadataIntoHeader();
  char tc[16] = {0};
  VyxTimeCode start;
  start.Set(static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kStartTimecode)));
  start.QueryString(tc, tb, false);
  h.startTimecode = tc;
  h.secondTimecode = "00:00:00:00";
  // Duration of a frame in microseconds, 40000 at 25 frames a second.
  h.main[0] = static_cast<uint32_t>(tb.FramesToMicroseconds(1, false));
  // 0x10 is the flag of the main header that announces an idx1 index.
  h.main[3] = 0x10;
  h.main[8] = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kWidth));
  h.main[9] = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kHeight));
  // Slot 0 is the video track and slot 1 the audio track throughout the writing code; without
  // audio, slot 1 stays null.
  CAviTrack* v = m_tracks[0] = new CAviTrack;
  const uint32_t fourcc = static_cast<uint32_t>(m_media.QueryInt64(StreamsDataMedia::kVideoFourcc));
  v->strh.fccType = kVids;
  v->strh.dwScale = static_cast<uint32_t>(tb.GetFrameDuration());
  v->strh.dwRate = static_cast<uint32_t>(tb.GetFrameTimeScale());
  v->strh.fccHandler = fourcc;
  v->strf.biSize = 40;
  v->strf.biWidth = static_cast<int32_t>(h.main[8]);
  v->strf.biHeight = static_cast<int32_t>(h.main[9]);
  v->strf.biPlanes = 1;
  const unsigned int bits = StreamsFourcc(fourcc).QueryBitsPerSample();
  // A format without a fixed number of bits per pixel is declared as 24.
  v->strf.biBitCount = static_cast<uint16_t>(bits ? bits : 24);
  v->strf.biCompression = fourcc;
  h.main[6] = 1;
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  if (format.GetChannelCount() != 0) {
    const uint32_t b = format.GetSize(), c = format.GetChannelCount();
    CAviTrack* a = m_tracks[1] = new CAviTrack;
    a->strh.fccType = kAuds;
    // Audio is counted in blocks of one sample for every channel. For 16-bit stereo at 48000 the
    // scale is 2 * 2 = 4 and the rate 192000, which gives 48000 blocks a second.
    a->strh.dwScale = b * c;
    a->strh.dwRate = format.GetRate() * b * c;
    a->strh.dwQuality = 0x10000;
    a->strh.dwSampleSize = b * c;
    a->strf.wFormatTag = 1;
    a->strf.nChannels = static_cast<uint16_t>(c);
    a->strf.nSamplesPerSec = format.GetRate();
    a->strf.nAvgBytesPerSec = format.GetRate() * b * c;
    a->strf.nBlockAlign = static_cast<uint16_t>(b * c);
    a->strf.wBitsPerSample = static_cast<uint16_t>(b * 8);
    ++h.main[6];
  }
  return WriteAndUpdateRiffChunk(true, false);
}

// Writes the body of an ix00 or ix01 chunk for the current RIFF: a 24-byte head, then an offset
// and a size for each chunk. The caller writes the chunk header and fills in its length.
bool StreamsFileAvi::WriteStandardIndex(bool video, long long dataStart) {
  CAviHeader& h = *m_header;
  const std::vector<frameCacheEntry>& index = video ? h.video : h.audio;
  std::vector<const frameCacheEntry*> in;
  // The lists cover the whole file, so the chunks of this RIFF are picked out by offset, from its
  // start up to the index chunk itself.
  for (const frameCacheEntry& e : index)
    if (e.offset >= h.riffStart && e.offset < dataStart) in.push_back(&e);
  uint16_t longs = 2;
  uint8_t sub = 0, type = 1;
  uint32_t count = static_cast<uint32_t>(in.size());
  uint32_t chunkId = video ? k00dc : k01wb, reserved = 0;
  uint64_t base = static_cast<uint64_t>(h.riffStart);
  bool ok = ConnectionWrite(&longs, 2, StreamsByteOrder_Little16, true) && ConnectionWrite(&sub, 1, StreamsByteOrder_Bytes, true) &&
            ConnectionWrite(&type, 1, StreamsByteOrder_Bytes, true) && ConnectionWrite(&count, 4, StreamsByteOrder_Little32, true) &&
            ConnectionWrite(&chunkId, 4, StreamsByteOrder_Big32, true) && ConnectionWrite(&base, 8, StreamsByteOrder_Little64, true) &&
            ConnectionWrite(&reserved, 4, StreamsByteOrder_Little32, true);
  std::vector<uint32_t> entries;
  entries.reserve(in.size() * 2);
  for (const frameCacheEntry* e : in) {
    // Written entries hold the position of the chunk header, while the index must point at the
    // data 8 bytes on. With the RIFF at 1000 and a chunk at 5000 this stores 4008. Counting from
    // the RIFF's start keeps the offsets within 32 bits.
    entries.push_back(static_cast<uint32_t>(static_cast<uint64_t>(e->offset) + 8 - base));
    entries.push_back(e->size);
  }
  if (ok && !entries.empty())
    ok = ConnectionWrite(entries.data(), static_cast<long long>(entries.size()) * 4, StreamsByteOrder_Little32, true);
  return ok;
}

// Writes one chunk with all its children: ID, a zero size, the body, then the real size patched
// in, leaving the position at the chunk's end. form is the form code of RIFF and LIST, but for
// JUNK it is the number of zero bytes to write.
bool StreamsFileAvi::AntiParseChunk(uint32_t id, uint32_t form, CAviTrack* track) {
  uint32_t fcc = id, zero = 0;
  ConnectionWrite(&fcc, 4, StreamsByteOrder_Big32, true);
  ConnectionWrite(&zero, 4, StreamsByteOrder_Little32, true);
  // Start of the body; the size field lies in the 4 bytes before it.
  const long long p = ConnectionTell();
  CAviHeader& h = Header();
  if (id == kRiff || id == kList) {
    uint32_t f = form;
    ConnectionWrite(&f, 4, StreamsByteOrder_Big32, true);
  }
  auto w32 = [this](uint32_t v) { return ConnectionWrite(&v, 4, StreamsByteOrder_Little32, true); };
  auto w16 = [this](uint16_t v) { return ConnectionWrite(&v, 2, StreamsByteOrder_Little16, true); };
  auto fc = [this](uint32_t v) { return ConnectionWrite(&v, 4, StreamsByteOrder_Big32, true); };
  if (id == kRiff) {
    if (form == kAvix) {
      AntiParseChunk(kList, kMovi, nullptr);
    } else {
      AntiParseChunk(kList, kHdrl, nullptr);
      if (!h.metadata.empty()) AntiParseChunk(kList, kInfo, nullptr);
      AntiParseChunk(kList, kTdat, nullptr);
      AntiParseChunk(kList, kMovi, nullptr);
      // Has to follow the movi list, which sets the moviPosition that the idx1 offsets are counted
      // from. The provisional header has no frames and so no index.
      if (h.moviBytes != 0) AntiParseChunk(kIdx1, 0, nullptr);
    }
  } else if (id == kList) {
    if (form == kHdrl) {
      AntiParseChunk(kAvih, 0, nullptr);
      if (m_tracks[0]) AntiParseChunk(kList, kStrl, m_tracks[0]);
      if (m_tracks[1]) AntiParseChunk(kList, kStrl, m_tracks[1]);
      // Both choices take 268 bytes: odml is 12 + 8 + 248, and JUNK is 8 + 260. The header
      // therefore keeps its length when the file turns into OpenDML between two passes.
      if (m_openDml) AntiParseChunk(kList, kOdml, nullptr);
      else AntiParseChunk(kJunk, 260, nullptr);
    } else if (form == kStrl) {
      AntiParseChunk(kStrh, 0, track);
      AntiParseChunk(kStrf, 0, track);
      const long long q = ConnectionTell();
      if (m_openDml && track && track->indx.nEntriesInUse != 0) AntiParseChunk(kIndx, 0, track);
      const long long used = ConnectionTell() - q;
      // Fills up the room reserved for the super index. Ten entries make an indx chunk of 8 + 24 +
      // 160 = 192 bytes, and JUNK shrinks by as much, so the movi list stays in place as long as
      // the index fits the area.
      AntiParseChunk(kJunk, static_cast<uint32_t>(used < kSuperIndexArea ? kSuperIndexArea - used : 0), nullptr);
    } else if (form == kOdml) {
      AntiParseChunk(kDmlh, 0, nullptr);
    } else if (form == kTdat) {
      AntiParseChunk(kTcO, 0, nullptr);
      AntiParseChunk(kTcA, 0, nullptr);
    } else if (form == kInfo) {
      for (size_t i = 0; i < h.metadata.size(); ++i) AntiParseChunk(h.metadata[i].id, 0, nullptr);
    } else if (form == kMovi) {
      // On writing this is the first byte after the form code, 4 further than the position
      // ParseChunk stores.
      h.moviPosition = p + 4;
      // Steps over frames already in the file, so that rewriting the list leaves them alone and
      // its size still covers them.
      ConnectionSeek(true, h.moviPosition + h.moviBytes);
      if (m_openDml && h.moviBytes != 0) {
        // Index chunks go behind the frames, inside the movi list. Each gets an entry in its
        // track's super index, which the header receives when the file is finished.
        for (int t = 0; t < 2; ++t) {
          CAviTrack* tr = m_tracks[t];
          if (tr == nullptr) continue;
          const long long o = ConnectionTell();
          const uint32_t ix = t == 0 ? kIx00 : kIx01;
          uint32_t i = ix, z = 0;
          ConnectionWrite(&i, 4, StreamsByteOrder_Big32, true);
          ConnectionWrite(&z, 4, StreamsByteOrder_Little32, true);
          WriteStandardIndex(t == 0, o);
          const long long end = ConnectionTell();
          uint32_t len = static_cast<uint32_t>(end - o - 8);
          ConnectionSeek(true, o + 4);
          ConnectionWrite(&len, 4, StreamsByteOrder_Little32, true);
          ConnectionSeek(true, end);
          aviSuperIndexEntry s;
          s.qwOffset = static_cast<uint64_t>(o);
          s.dwSize = static_cast<uint32_t>(end - o);
          tr->indx.super.push_back(s);
        }
      }
    }
  } else if (id == kAvih) {
    ConnectionWrite(h.main, 56, StreamsByteOrder_Little32, true);
  } else if (id == kStrh) {
    if (track) {
      CAviTrackStrh& s = track->strh;
      fc(s.fccType), fc(s.fccHandler), w32(s.dwFlags), w16(s.wPriority), w16(s.wLanguage);
      const uint32_t rest[8] = {s.dwInitialFrames, s.dwScale, s.dwRate, s.dwStart, s.dwLength, s.dwSuggestedBufferSize,
                                s.dwQuality, s.dwSampleSize};
      for (uint32_t r : rest) w32(r);
      for (uint16_t r : s.rcFrame) w16(r);
    }
  } else if (id == kStrf) {
    if (track && track->strh.IsVideo()) {
      CAviTrackStrf& f = track->strf;
      w32(f.biSize), w32(static_cast<uint32_t>(f.biWidth)), w32(static_cast<uint32_t>(f.biHeight)), w16(f.biPlanes),
          w16(f.biBitCount), fc(f.biCompression), w32(f.biSizeImage), w32(f.biXPelsPerMeter), w32(f.biYPelsPerMeter),
          w32(f.biClrUsed), w32(f.biClrImportant);
    } else if (track && track->strh.IsAudio()) {
      CAviTrackStrf& f = track->strf;
      w16(f.wFormatTag), w16(f.nChannels), w32(f.nSamplesPerSec), w32(f.nAvgBytesPerSec), w16(f.nBlockAlign),
          w16(f.wBitsPerSample);
    }
  } else if (id == kIndx) {
    if (track) {
      CAviTrackIndx& x = track->indx;
      w16(x.wLongsPerEntry);
      ConnectionWrite(&x.bIndexSubType, 1, StreamsByteOrder_Bytes, true);
      ConnectionWrite(&x.bIndexType, 1, StreamsByteOrder_Bytes, true);
      w32(x.nEntriesInUse), fc(x.dwChunkId);
      if (x.bIndexType == 0 && x.bIndexSubType <= 1) {
        w32(0), w32(0), w32(0);
        // Keeps the entries in step with the count written just above.
        x.super.resize(x.nEntriesInUse);
        for (const aviSuperIndexEntry& e : x.super) {
          uint64_t o = e.qwOffset;
          ConnectionWrite(&o, 8, StreamsByteOrder_Little64, true);
          w32(e.dwSize), w32(e.dwDuration);
        }
      }
    }
  } else if (id == kDmlh) {
    ConnectionWrite(h.odml, 248, StreamsByteOrder_Little32, true);
  } else if (id == kIdx1) {
    std::vector<uint32_t> table;
    table.reserve(h.idx1.size() * 4);
    for (const idx1Chunk& c : h.idx1) {
      table.push_back(c.ckid);
      table.push_back(c.dwFlags);
      // Counts from the form code, hence the 4: a chunk right at moviPosition gets offset 4, which
      // ReadIdx1Index turns back into the same place.
      table.push_back(static_cast<uint32_t>(c.offset - static_cast<uint32_t>(h.moviPosition) + 4));
      table.push_back(c.size);
    }
    // The table goes out in one little-endian write, so the IDs are swapped beforehand to keep
    // their characters in reading order.
    for (size_t i = 0; i < table.size(); i += 4) ConnectionSwap(&table[i], 4, StreamsByteOrder_Big32);
    if (!table.empty()) ConnectionWrite(table.data(), static_cast<long long>(table.size()) * 4, StreamsByteOrder_Little32, true);
  } else if (id == kTcO || id == kTcA) {
    char text[12] = {0};
    const std::string& s = id == kTcO ? h.startTimecode : h.secondTimecode;
    // The field is 12 bytes long, cut or filled with zeros; "00:00:00:00" takes 11 and leaves a
    // terminator.
    std::memcpy(text, s.data(), std::min<size_t>(s.size(), 12));
    ConnectionWrite(text, 12, StreamsByteOrder_Bytes, true);
  } else if (IsText(id)) {
    for (const AviMetaEntry& e : h.metadata)
      if (e.id == id) {
        std::string text(e.text.c_str());
        if (!text.empty()) ConnectionWrite(&text[0], static_cast<long long>(text.size()), StreamsByteOrder_Bytes, true);
        break;
      }
  } else if (id == kJunk) {
    std::vector<uint8_t> junk(form, 0);
    if (form) ConnectionWrite(junk.data(), form, StreamsByteOrder_Bytes, true);
  }
  const long long e = ConnectionTell();
  // The pad byte evens out the length but is not counted in the size. A body of 5 bytes stores 5,
  // and the next chunk starts at p + 6.
  if ((e - p) & 1) {
    uint8_t pad = 0;
    ConnectionWrite(&pad, 1, StreamsByteOrder_Bytes, true);
  }
  const long long end = ConnectionTell();
  uint32_t size = static_cast<uint32_t>(e - p);
  ConnectionSeek(true, p - 4);
  const bool ok = ConnectionWrite(&size, 4, StreamsByteOrder_Little32, true);
  ConnectionSeek(true, end);
  return ok;
}

// Manages the RIFF chunks of a file being written. With first it writes the provisional header;
// otherwise it closes the current RIFF once it has outgrown kSegmentBytes and opens an AVIX one.
// With final it closes the last RIFF and rewrites the first. It is called between chunks, so no
// frame is split over two RIFFs. Returns 5 on failure.
StreamsErr StreamsFileAvi::WriteAndUpdateRiffChunk(bool first, bool final) {
  if (m_header == nullptr) return 5;
  CAviHeader& h = *m_header;
  if (first) {
    h.moviPosition = 0;
    h.moviBytes = 0;
    m_openDml = false;
    if (!AntiParseChunk(kRiff, kAvi, nullptr)) return 5;
    ConnectionSeek(true, h.moviPosition);
    return 0;
  }
  StreamsErr result = 0;
  const long long span = ConnectionTell() - h.riffStart;
  if (span > kSegmentBytes || final) {
    if (span > kSegmentBytes) m_openDml = true;
    uint32_t form = kAvix;
    // riffStart is 0 only for the first RIFF, as files are written from position 0. Its data
    // length is kept because moviBytes starts again at 0 for the next segment, yet the final
    // rewrite needs it.
    if (h.riffStart == 0) {
      h.firstRiffBytes = h.moviBytes;
      form = kAvi;
    }
    ConnectionSeek(true, h.riffStart);
    // Rewrites the RIFF from its start, now with the true sizes and indexes, stepping over the
    // frames in between.
    bool ok = AntiParseChunk(kRiff, form, nullptr);
    h.moviBytes = 0;
    h.riffStart = ConnectionTell();
    // Writes an empty AVIX chunk and leaves the position where its first frame belongs.
    if (!final && ok) ok = AntiParseChunk(kRiff, kAvix, nullptr);
    result = ok ? 0 : 5;
  }
  if (!final) return result;
  if (m_openDml) {
    for (int t = 0; t < 2; ++t) {
      CAviTrack* tr = m_tracks[t];
      if (tr == nullptr) continue;
      tr->indx.wLongsPerEntry = 4;
      tr->indx.bIndexType = 0;
      tr->indx.bIndexSubType = 0;
      // Set before the rewrite below, because indx is written only for a non-zero count. Rewriting
      // the first movi list appends to super once more, after the header has already gone out with
      // this count.
      tr->indx.nEntriesInUse = static_cast<uint32_t>(tr->indx.super.size());
      tr->indx.dwChunkId = t == 0 ? k00dc : k01wb;
    }
  }
  const long long fileEnd = ConnectionTell();
  ConnectionSeek(true, 0);
  // Restores the state of the first RIFF, so this pass covers the same bytes as the earlier one,
  // now with the total frame count and the super indexes of all segments.
  h.moviBytes = h.firstRiffBytes;
  h.riffStart = 0;
  const bool ok = AntiParseChunk(kRiff, kAvi, nullptr);
  h.riffStart = ConnectionTell();
  ConnectionSeek(true, fileEnd);
  return ok ? result : 5;
}

StreamsErr StreamsFileAvi::Write(StreamsData& data) {
  if (data.IsSameId("StreamsDataVideoImage")) return WriteVideo(data);
  if (data.IsSameId("StreamsDataBlip")) return WriteAudio(data);
  if (data.IsSameId("StreamsDataFrame")) return StreamsFile::Write(data);
  return 3;
}

StreamsErr StreamsFileAvi::WriteVideo(StreamsData& image) {
  CAviTrack* v = m_tracks[0];
  if (v == nullptr || m_header == nullptr) return 3;
  // May start a new RIFF and move the position, so it has to run before the frame's offset is
  // taken.
  StreamsErr err = WriteAndUpdateRiffChunk(false, false);
  if (err != 0) return err;
  const long long size = image.QueryInt64(StreamsDataVideoImage::kBufferSize);
  void* buffer = Address(image, StreamsDataVideoImage::kPictureAddress);
  // A frame without bytes would shift every later frame: refuse it.
  if (size <= 0 || size > 0xFFFFFFFFLL || buffer == nullptr) return 3;
  CAviHeader& h = *m_header;
  // Only the first frame settles the line order for the file. For "BGRA", a bottom-up image of
  // 1080 lines stores 1080 and a top-down one -1080, which ReadVideo undoes.
  if (h.main[4] == 0) {
    // The height's sign gives the line order: positive heights of the RGB
    // layouts run bottom-up, those of the others top-down.
    const uint32_t fourcc = v->strf.biCompression;
    const bool natural = std::find(std::begin(kBottomToTop), std::end(kBottomToTop), fourcc) != std::end(kBottomToTop);
    const int32_t height = static_cast<int32_t>(std::min<uint32_t>(h.main[9], INT32_MAX));
    v->strf.biHeight = (image.QueryInt64(StreamsDataVideoImage::kBottomUp) != 0) == natural ? height : -height;
  }
  const long long p = ConnectionTell();
  uint32_t id = k00dc, length = static_cast<uint32_t>(size);
  bool ok = ConnectionWrite(&id, 4, StreamsByteOrder_Big32, true) && ConnectionWrite(&length, 4, StreamsByteOrder_Little32, true) &&
            ConnectionWrite(buffer, size, StreamsByteOrder_Bytes, true);
  if (ok && (size & 1)) {
    uint8_t pad = 0;
    ok = ConnectionWrite(&pad, 1, StreamsByteOrder_Bytes, true);
  }
  if (ok) {
    frameCacheEntry f;
    // Position of the chunk header, not of the data as in the lists built on reading.
    f.offset = p;
    f.size = length;
    f.third = h.main[4];
    h.video.push_back(f);
    ++h.main[4];
    // The largest frame so far; it serves as the suggested buffer size and, times the frame rate,
    // as the data rate. 100000 bytes at 25 frames a second give 2500000.
    h.main[7] = std::max(h.main[7], length);
    const float fps = m_media.QueryTimeBase(StreamsDataMedia::kFrameRate).GetFramesPerSecond();
    h.main[1] = std::max(h.main[1], static_cast<uint32_t>(static_cast<float>(h.main[7]) * fps));
    v->strh.dwLength = h.main[4];
    h.odml[0] = h.main[4];
    v->strh.dwSuggestedBufferSize = h.main[7];
    v->strf.biSizeImage = h.main[7];
    // idx1 covers the first RIFF only; later ones are reached through the OpenDML index. 0x10
    // marks a key frame.
    if (h.riffStart == 0) h.idx1.push_back({k00dc, 0x10, static_cast<uint32_t>(p), length});
  }
  const long long end = ConnectionTell();
  // Counts what really reached the file, header and pad included, even after a failed write, so
  // the next rewrite steps over all of it.
  h.moviBytes += static_cast<uint32_t>(end > p ? end - p : 0);
  return ok ? 0 : 5;
}

// Collects blocks and writes them out together once kBlipCacheBlocks are waiting. A 0 may thus
// mean that the block is only held in memory; a write error shows up on a later call or on
// closing.
StreamsErr StreamsFileAvi::WriteAudio(StreamsData& data) {
  auto* blip = dynamic_cast<StreamsDataBlip*>(&data);
  if (blip == nullptr || m_tracks[1] == nullptr || m_header == nullptr) return 3;
  m_header->blipCache.push_back(*blip);
  if (m_header->blipCache.size() < kBlipCacheBlocks) return 0;
  StreamsErr err = WriteAndUpdateRiffChunk(false, false);
  if (err != 0) return err;
  return WriteBlipCache();
}

// Joins the waiting blocks into one audio chunk and enters it in the indexes. Returns 3 without an
// audio track and 0 when there is nothing to write.
StreamsErr StreamsFileAvi::WriteBlipCache() {
  CAviTrack* a = m_tracks[1];
  if (a == nullptr || m_header == nullptr) return 3;
  CAviHeader& h = *m_header;
  if (h.blipCache.empty()) return 0;
  long long t = 0;
  for (StreamsDataBlip& b : h.blipCache) t += b.QueryInt64(StreamsDataBlip::kDataSize);
  if (t == 0) return 0;
  const long long p = ConnectionTell();
  uint32_t id = k01wb, length = static_cast<uint32_t>(t);
  bool ok = ConnectionWrite(&id, 4, StreamsByteOrder_Big32, true) && ConnectionWrite(&length, 4, StreamsByteOrder_Little32, true);
  for (StreamsDataBlip& b : h.blipCache) {
    void* bytes = Address(b, StreamsDataBlip::kSampleAddress);
    const long long n = b.QueryInt64(StreamsDataBlip::kDataSize);
    if (ok && bytes && n > 0) ok = ConnectionWrite(bytes, n, StreamsByteOrder_Bytes, true);
  }
  if (ok && (t & 1)) {
    uint8_t pad = 0;
    ok = ConnectionWrite(&pad, 1, StreamsByteOrder_Bytes, true);
  }
  // Body, 8 bytes of header and the pad: 7 bytes of audio count as 16.
  h.moviBytes += static_cast<uint32_t>(t + 8 + (t & 1));
  frameCacheEntry f;
  f.offset = p;
  f.size = length;
  // Here third is the first sample block of the chunk, not a byte position as on reading.
  f.third = a->strh.dwLength;
  h.audio.push_back(f);
  a->strh.dwSuggestedBufferSize = std::max(a->strh.dwSuggestedBufferSize, length);
  VyxAudioBase format = m_media.QueryAudioBase(StreamsDataMedia::kAudioFormat);
  const long long block = static_cast<long long>(format.GetSize()) * format.GetChannelCount();
  // The stream's length is counted in sample blocks: 64000 bytes of 16-bit stereo add 16000.
  if (block) a->strh.dwLength += static_cast<uint32_t>(t / block);
  if (h.riffStart == 0) h.idx1.push_back({k01wb, 0, static_cast<uint32_t>(p), length});
  h.blipCache.clear();
  return ok ? 0 : 5;
}

// Waiting audio goes out first, so that it still falls inside the last movi list and its indexes.
// A failure to finish the RIFF chunks takes precedence over one in the audio.
StreamsErr StreamsFileAvi::CloseWrite() {
  StreamsErr cache = WriteBlipCache();
  if (cache == 3) cache = 0;  // no audio track
  StreamsErr err = WriteAndUpdateRiffChunk(false, true);
  return err != 0 ? err : cache;
}
