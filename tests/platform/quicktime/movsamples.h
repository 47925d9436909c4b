// Reads the first video track of a movie: its sample description as an image
// description (the record in host order, extensions kept as stored) and its
// samples.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vyxicm.h"

namespace movsamples {

// Parses a QuickTime file by hand, without the movie toolbox, so tests can feed stored samples
// straight to a decompressor. Read loads the file into memory and walks the nested boxes with
// Find, from moov through trak, mdia and minf to the sample tables in stbl. It then converts the
// sample entry into an image description and cuts the samples out by size, chunk offset and
// samples per chunk. Numbers in the file are big-endian, which is why they go through the Be
// readers. The result lands in a Movie, which owns the description handle.
inline uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }

// Hand Read a fresh Movie: it sets desc and appends to samples. After a false return either may be
// partly filled.
struct Movie {
  ImageDescriptionHandle desc = nullptr;
  std::vector<std::vector<uint8_t>> samples;
  ~Movie() { DisposeHandle(desc); }
};

// Offsets into the file: body is just past the header and end is one past the last byte. An end of
// 0 means not found, which no real box can have, as its header alone takes 8 bytes.
struct Box {
  size_t body, end;
};

// The child box of the type inside [from, to), or {0, 0}.
inline Box Find(const std::vector<uint8_t>& f, size_t from, size_t to, const char* type) {
  // Steps over siblings without entering them. A box at 100 with size 24 gives body 108 and end
  // 124. An empty range, as from a parent that wasn't found, gives {0, 0} again.
  size_t at = from;
  while (at + 8 <= to) {
    uint64_t size = Be32(&f[at]);
    size_t header = 8;
    // Size 1 means the real size is in the 8 bytes after the type.
    if (size == 1 && at + 16 <= to) {
      size = Be64(&f[at + 8]);
      header = 16;
    } else if (size == 0) {
      // Size 0 means the box runs to the end of the range.
      size = to - at;
    }
    // A size below the header could keep the loop from moving on, and one past the range would
    // leave the parent box.
    if (size < header || size > to - at) break;
    if (std::memcmp(&f[at + 4], type, 4) == 0) return {at + header, at + size_t(size)};
    at += size_t(size);
  }
  return {0, 0};
}

inline bool Read(const std::string& path, Movie& m) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Box moov = Find(f, 0, f.size(), "moov");
  if (moov.end == 0) return false;
  // The first track with a video sample description.
  size_t at = moov.body;
  while (true) {
    const Box trak = Find(f, at, moov.end, "trak");
    if (trak.end == 0) return false;
    // The next search starts after this track, so continue moves on to its sibling.
    at = trak.end;
    const Box mdia = Find(f, trak.body, trak.end, "mdia");
    const Box minf = mdia.end ? Find(f, mdia.body, mdia.end, "minf") : Box{0, 0};
    // The vmhd box marks a video track; others are passed over.
    if (minf.end == 0 || Find(f, minf.body, minf.end, "vmhd").end == 0) continue;
    const Box stbl = Find(f, minf.body, minf.end, "stbl");
    const Box stsd = Find(f, stbl.body, stbl.end, "stsd");
    const Box stsz = Find(f, stbl.body, stbl.end, "stsz");
    const Box stsc = Find(f, stbl.body, stbl.end, "stsc");
    Box stco = Find(f, stbl.body, stbl.end, "stco");
    // Without stco the offsets come from co64, whose entries have 8 bytes in place of 4.
    const bool wide = stco.end == 0;
    if (wide) stco = Find(f, stbl.body, stbl.end, "co64");
    if (stsd.end == 0 || stsz.end == 0 || stsc.end == 0 || stco.end == 0) return false;
    // The sample entry: size, type, 6 reserved, data reference, then the record.
    const uint8_t* e = &f[stsd.body + 8];
    const uint32_t entrySize = Be32(e);
    // The fixed part of the entry is 86 bytes, ending with clutID at 84. Anything past it is
    // extensions.
    if (entrySize < 86 || stsd.body + 8 + entrySize > stsd.end) return false;
    m.desc = NewHandleClear(Size(entrySize));
    ImageDescription* id = VyxImageDesc(m.desc);
    id->idSize = int32_t(entrySize);
    id->cType = Be32(e + 4);
    id->dataRefIndex = int16_t(Be16(e + 14));
    id->version = int16_t(Be16(e + 16));
    id->revisionLevel = int16_t(Be16(e + 18));
    id->vendor = int32_t(Be32(e + 20));
    id->temporalQuality = Be32(e + 24);
    id->spatialQuality = Be32(e + 28);
    id->width = int16_t(Be16(e + 32));
    id->height = int16_t(Be16(e + 34));
    id->hRes = Fixed(Be32(e + 36));
    id->vRes = Fixed(Be32(e + 40));
    id->dataSize = int32_t(Be32(e + 44));
    id->frameCount = int16_t(Be16(e + 48));
    std::memcpy(id->name, e + 50, 32);
    id->depth = int16_t(Be16(e + 82));
    id->clutID = int16_t(Be16(e + 84));
    std::memcpy(m.desc->data + 86, e + 86, entrySize - 86);
    // Sample sizes, chunk offsets and the samples of each chunk.
    const uint32_t fixed = Be32(&f[stsz.body + 4]), count = Be32(&f[stsz.body + 8]);
    std::vector<uint32_t> sizes(count);
    for (uint32_t i = 0; i < count; ++i) sizes[i] = fixed ? fixed : Be32(&f[stsz.body + 12 + 4 * i]);
    const uint32_t chunks = Be32(&f[stco.body + 4]);
    std::vector<uint64_t> offsets(chunks);
    for (uint32_t i = 0; i < chunks; ++i)
      offsets[i] = wide ? Be64(&f[stco.body + 8 + 8 * i]) : Be32(&f[stco.body + 8 + 4 * i]);
    const uint32_t runs = Be32(&f[stsc.body + 4]);
    uint32_t sample = 0;
    for (uint32_t c = 0; c < chunks && sample < count; ++c) {
      uint32_t perChunk = 0;
      // Rows give a first chunk, counted from 1, and the samples per chunk from there on. The last
      // row that starts at or before this chunk wins: with rows (1, 3) and (4, 2), chunks 1 to 3
      // hold three samples and chunk 4 onwards two.
      for (uint32_t r = 0; r < runs; ++r)
        if (Be32(&f[stsc.body + 8 + 12 * r]) <= c + 1) perChunk = Be32(&f[stsc.body + 8 + 12 * r + 4]);
      // Samples lie back to back in a chunk, so the position grows by each size.
      uint64_t pos = offsets[c];
      for (uint32_t k = 0; k < perChunk && sample < count; ++k, ++sample) {
        if (pos + sizes[sample] > f.size()) return false;
        m.samples.emplace_back(f.begin() + long(pos), f.begin() + long(pos + sizes[sample]));
        pos += sizes[sample];
      }
    }
    return !m.samples.empty();
  }
}

}  // namespace movsamples
