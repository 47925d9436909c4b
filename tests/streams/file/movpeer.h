// Movie files for the movie-module tests: an atom walk over file bytes,
// builders of atoms by hand, records for the writer, and a file endpoint
// that leaves big frames as holes so files past 4 GiB stay cheap.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "streamsdataancillary.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdatavideoimage.h"
#include "streamsfilemov.h"

namespace movtest {

// Reads and builds big-endian atoms and feeds records to a movie writer. Tree flattens file bytes
// into a list of AtomRef that All and Find search by path, and Inside starts a new walk within one
// atom. Building runs from the inside out: Words and Cat make bodies, and Atom puts a header
// before them. OpenMov configures, connects and opens a StreamsFileMov, after which the Write
// helpers each fill one record and pass it on; SparseFileEndpoint can serve as the endpoint below.
constexpr uint32_t Code(const char* c) { return StreamsFourccCode(c[0], c[1], c[2], c[3]); }

// The bytes are widened to uint32_t before the shift, since a byte of 0x80 or more shifted by 24
// would not fit an int. The caller must keep at + 3 inside b.
inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }
inline uint64_t Be64(const std::vector<uint8_t>& b, size_t at) { return uint64_t{Be32(b, at)} << 32 | Be32(b, at + 4); }
inline std::string Type(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4); }

// Offsets count from the start of the whole vector, even for atoms found by Inside. The size
// includes the header, so at + size is where the next sibling starts.
struct AtomRef {
  std::string path;  // types from the walk's start, "/"-separated
  size_t at = 0;     // offset of the header
  uint64_t size = 0;
  size_t body = 0;   // offset of the body
};

inline bool IsContainer(const std::string& type, const std::string& parent) {
  for (const char* c : {"moov", "trak", "edts", "tref", "mdia", "minf", "dinf", "stbl", "gmhd", "dref", "stsd", "wave", "udta", "meta"})
    if (type == c) return true;
  // Under tref the same type holds track references instead of atoms, so there it must stay a
  // leaf.
  return type == "tmcd" && parent == "gmhd";
}

// Every atom below [from, to), depth first, in file order.
inline void Walk(const std::vector<uint8_t>& b, size_t from, size_t to, const std::string& prefix, std::vector<AtomRef>& out) {
  while (from + 8 <= to) {
    uint64_t size = Be32(b, from);
    size_t header = 8;
    // A 32-bit size of 1 means the real size follows the type as 64 bits, which makes the header
    // 16 bytes long.
    if (size == 1 && from + 16 <= to) size = Be64(b, from + 8), header = 16;
    // A size of 0 means the atom runs to the end of the enclosing span.
    if (size == 0) size = to - from;
    // Ends this level at a size that can't be right and keeps the atoms found so far. It also
    // ensures that from advances by at least 8 each round, so the loop must end.
    if (size < header || from + size > to) return;
    const std::string type = Type(b, from + 4);
    AtomRef a;
    a.path = prefix.empty() ? type : prefix + "/" + type;
    a.at = from;
    a.size = size;
    a.body = from + header;
    out.push_back(a);
    // The last part of the prefix: "moov/trak/mdia" gives "mdia", and a prefix without a slash is
    // taken whole.
    const std::string parent = prefix.substr(prefix.rfind('/') == std::string::npos ? 0 : prefix.rfind('/') + 1);
    if (IsContainer(type, parent)) {
      // A dref body opens with four bytes of version and flags and a four-byte count, and its
      // child atoms start after them.
      const size_t skip = (type == "dref" || type == "stsd") ? 8 : 0;
      // An stsd is listed itself but its entries are not, so no path leads below it.
      if (type != "stsd") Walk(b, a.body + skip, from + size, a.path, out);
    }
    from += size;
  }
}

inline std::vector<AtomRef> Tree(const std::vector<uint8_t>& b) {
  std::vector<AtomRef> out;
  Walk(b, 0, b.size(), "", out);
  return out;
}

// The atoms inside one atom, with paths relative to it.
inline std::vector<AtomRef> Inside(const std::vector<uint8_t>& b, const AtomRef& a) {
  std::vector<AtomRef> out;
  // Starts right at the body, without the eight-byte skip Walk gives a dref, so it suits atoms
  // whose children begin there. The empty prefix also means a tmcd at the top of this walk counts
  // as a leaf.
  Walk(b, a.body, a.at + a.size, "", out);
  return out;
}

// Returns copies of each match in file order, for paths that repeat, such as one "moov/trak" per
// track; Find stops at the first.
inline std::vector<AtomRef> All(const std::vector<AtomRef>& tree, const std::string& path) {
  std::vector<AtomRef> out;
  for (const AtomRef& a : tree)
    if (a.path == path) out.push_back(a);
  return out;
}

// The result points into the tree, which must outlive it.
inline const AtomRef* Find(const std::vector<AtomRef>& tree, const std::string& path) {
  for (const AtomRef& a : tree)
    if (a.path == path) return &a;
  return nullptr;
}

// Building atoms by hand.
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
inline void Put64(std::vector<uint8_t>& b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v >> 32));
  Put32(b, static_cast<uint32_t>(v));
}
inline void PutText(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + std::strlen(t)); }
inline std::vector<uint8_t> Atom(const char* type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> a;
  // The size counts the 8 header bytes, so a 12-byte body gives 20. Only the 32-bit form is
  // written, so body and header together must stay below 4 GiB.
  Put32(a, static_cast<uint32_t>(body.size() + 8));
  // PutText copies up to the terminator, so a type that isn't four characters long would shift the
  // body.
  PutText(a, type);
  a.insert(a.end(), body.begin(), body.end());
  return a;
}
inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) Put32(out, w);
  return out;
}

// Records for the writer.
inline VyxTimeBase Rate(int64_t scale, int64_t duration) {
  VyxTimeBase tb;
  tb.SetFrameRate(scale, duration);
  return tb;
}

// Everything WriteImage needs except the pixel bytes, so a test can keep one Picture and change
// just the frame number between writes.
struct Picture {
  const char* fourcc = "2vuy";
  int width = 64, height = 48;
  VyxTimeBase rate = Rate(25, 1);
  long long frame = 0;
  long long timecode = 0;
  long long field = 0;
  int aspectWidth = 1, aspectHeight = 1;
  bool drop = false;
  std::vector<uint8_t> description;  // the codec's sample description, if any
};

// The size must be set before the address is asked for, because the copy relies on that address
// having room for as many bytes. With no bytes the address is never queried.
inline void SetBytes(StreamsData& record, int sizeKey, int addressKey, const std::vector<uint8_t>& bytes) {
  record.SetType(sizeKey, static_cast<long long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(record.QueryInt64(addressKey))), bytes.data(), bytes.size());
}

inline StreamsErr WriteImage(StreamsFileMov& mov, const Picture& p, const std::vector<uint8_t>& bytes) {
  StreamsDataVideoImage image;
  image.SetType(1, static_cast<long long>(p.width));
  image.SetType(2, static_cast<long long>(p.height));
  image.SetType(4, static_cast<long long>(Code(p.fourcc)));
  image.SetType(6, p.frame);
  image.SetType(9, p.rate);
  image.SetType(11, p.field);
  image.SetType(12, p.timecode);
  image.SetType(17, StreamsRect(0, 0, p.aspectWidth, p.aspectHeight));
  image.SetType(20, p.drop ? 1LL : 0LL);
  SetBytes(image, 10, 8, bytes);
  // Without a description, keys 15 and 16 are left as the new record has them.
  if (!p.description.empty()) SetBytes(image, 15, 16, p.description);
  return mov.Write(image);
}

inline VyxAudioBase Format(uint32_t rate, uint32_t bytes, uint32_t channels, bool big, bool isFloat, bool interleaved,
                           bool paired) {
  VyxAudioBase a(rate, bytes, channels, big, isFloat, interleaved);
  // Pairing is a setting of each channel, so it is applied one by one after construction.
  for (uint32_t c = 0; c < channels; ++c) a.SetChannelPaired(c, paired);
  return a;
}

inline StreamsErr WriteBlock(StreamsFileMov& mov, const VyxAudioBase& format, const std::vector<uint8_t>& bytes) {
  StreamsDataBlip blip;
  blip.SetType(4, format);
  SetBytes(blip, 2, 1, bytes);
  return mov.Write(blip);
}

inline StreamsErr WriteCaption(StreamsFileMov& mov, uint32_t pairs, const std::vector<uint8_t>& packet = {}) {
  StreamsDataAncillary record;
  record.SetType(8, static_cast<long long>(pairs));
  // An empty packet leaves keys 9 and 10 unset, so the record carries the pair count alone.
  if (!packet.empty()) SetBytes(record, 10, 9, packet);
  return mov.Write(record);
}

// Repeatable test bytes that differ by seed. The i >> 8 term keeps the pattern from repeating
// every 256 bytes: with seed 1, byte 0 is 13 and byte 256 is 14.
inline std::vector<uint8_t> Pattern(size_t bytes, int seed) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 13 + (i >> 8)) & 0xFF);
  return v;
}

inline StreamsErr OpenMov(StreamsFileMov& mov, StreamsLib& io, bool write, StreamsDataMedia* media = nullptr) {
  StreamsDataFile f;
  f.SetType(write ? 2 : 3, 1LL);
  // The file record, the optional media record and the endpoint all have to be in place before
  // Open, which is what uses them.
  mov.Set(f);
  if (media) mov.Set(*media);
  mov.Connect(io, 1);
  return mov.Open();
}

// A file endpoint that writes spans of 64 MiB or more as holes.
class SparseFileEndpoint : public StreamsLib {
public:
  explicit SparseFileEndpoint(const std::string& path) {
    SetId("StreamsIoTestSparse");
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  }
  ~SparseFileEndpoint() override {
    if (m_fd >= 0) {
      // Extends the file to its full logical length, since a hole at the very end was never
      // reached by a pwrite.
      if (::ftruncate(m_fd, m_size) != 0) m_size = 0;
      ::close(m_fd);
    }
  }
  StreamsErr Write(StreamsData& data) override {
    auto* b = dynamic_cast<StreamsDataBuffer*>(&data);
    if (b == nullptr || m_fd < 0) return 3;
    const long long n = b->QueryInt64(3);
    const char* p = reinterpret_cast<const char*>(static_cast<uintptr_t>(b->QueryInt64(2)));
    // Spans of 67108864 bytes or more skip the write but still advance the position. Their content
    // later reads as zeros, so only smaller spans can be compared byte for byte.
    if (n < (64LL << 20) && ::pwrite(m_fd, p, static_cast<size_t>(n), m_pos) != n) return 5;
    m_pos += n;
    // Keeps the furthest end reached, so going back to patch an earlier field does not shrink the
    // file.
    if (m_pos > m_size) m_size = m_pos;
    return 0;
  }
  StreamsErr Read(StreamsData&) override { return 5; }
  StreamsErr Set(StreamsData& data) override {
    auto* c = dynamic_cast<StreamsDataControl*>(&data);
    if (c == nullptr) return 3;
    const long long v = c->QueryInt64(2);
    switch (c->QueryInt64(1)) {
      case 1: m_pos = v; return 0;
      case 2: m_pos += v; return 0;
      case 4: c->SetType(2, m_pos); return 0;
      case 5: c->SetType(2, m_size); return 0;
      default: return 5;
    }
  }

private:
  int m_fd;
  long long m_pos = 0, m_size = 0;
};

}  // namespace movtest
