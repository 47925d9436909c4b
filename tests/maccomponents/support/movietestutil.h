// A minimal movie writer (one video track, one chunk) and shell helpers for
// checking frames with the outside tools.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vyxicm.h"

namespace movtest {

// Multi-byte values go in most significant byte first, so U16(0x1234) appends 0x12 and then 0x34.
// Nested atoms are built from the inside out: fill a body, then hand it to Atom of its parent.
class Bytes {
public:
  void U8(uint8_t v) { b.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v >> 8)), U8(uint8_t(v)); }
  void U32(uint32_t v) { U16(uint16_t(v >> 16)), U16(uint16_t(v)); }
  void Tag(const char* t) { b.insert(b.end(), t, t + 4); }
  void Raw(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
  void Zero(size_t n) { b.insert(b.end(), n, 0); }
  // The size counts its own 8-byte header, so a 4-byte body is written with size 12. The body is
  // copied, so anything appended to it afterwards does not reach the parent.
  void Atom(const char* type, const Bytes& body) {
    U32(uint32_t(8 + body.b.size()));
    Tag(type);
    Raw(body.b.data(), body.b.size());
  }
  std::vector<uint8_t> b;
};

inline void Matrix(Bytes& o) {
  // The identity matrix: 0x10000 is 1.0 in 16.16 fixed point, and the last entry is 1.0 in 2.30.
  const uint32_t m[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
  for (uint32_t v : m) o.U32(v);
}

// The description's record in movie byte order, followed by its extensions.
inline Bytes SampleEntry(ImageDescriptionHandle desc) {
  const ImageDescription* id = VyxImageDesc(desc);
  Bytes e;
  // This size covers the 86 bytes of fixed fields written below plus the extensions, so adding or
  // dropping a field here would throw off readers of the entry.
  e.U32(uint32_t(id->idSize));
  e.U32(id->cType);
  e.Zero(6);
  e.U16(1);  // data reference
  e.U16(uint16_t(id->version));
  e.U16(uint16_t(id->revisionLevel));
  e.U32(uint32_t(id->vendor));
  e.U32(id->temporalQuality);
  e.U32(id->spatialQuality);
  e.U16(uint16_t(id->width));
  e.U16(uint16_t(id->height));
  e.U32(uint32_t(id->hRes));
  e.U32(uint32_t(id->vRes));
  e.U32(0);
  e.U16(uint16_t(id->frameCount));
  e.Raw(id->name, 32);
  e.U16(uint16_t(id->depth));
  e.U16(uint16_t(id->clutID));
  // The extensions are copied byte for byte, without swapping. idSize must be at least
  // sizeof(ImageDescription), or the unsigned subtraction wraps to a huge length.
  e.Raw(desc->data + sizeof(ImageDescription), size_t(id->idSize) - sizeof(ImageDescription));
  return e;
}

// Frames are joined into one chunk in the order given, and their sizes are kept to find them
// again. A path that cannot be opened gives false.
inline bool WriteMovie(const std::string& path, ImageDescriptionHandle desc, const std::vector<std::vector<uint8_t>>& frames) {
  const ImageDescription* id = VyxImageDesc(desc);
  Bytes mdatBody;
  std::vector<uint32_t> sizes;
  for (const auto& f : frames) {
    mdatBody.Raw(f.data(), f.size());
    sizes.push_back(uint32_t(f.size()));
  }
  // A frame lasts 1001/30000 of a second. Movie and media share this time scale, so 30 frames last
  // 30030 units in all three headers.
  const uint32_t n = uint32_t(frames.size()), scale = 30000, step = 1001;
  Bytes mvhd, tkhd, mdhd, hdlr, vmhd, dref, dinf, stsd, stts, stsc, stsz, stco, stbl, minf, mdia, trak, moov;
  mvhd.U32(0), mvhd.U32(0), mvhd.U32(0), mvhd.U32(scale), mvhd.U32(n * step), mvhd.U32(0x10000), mvhd.U16(0x100);
  mvhd.Zero(10), Matrix(mvhd), mvhd.Zero(24), mvhd.U32(2);
  tkhd.U32(3), tkhd.U32(0), tkhd.U32(0), tkhd.U32(1), tkhd.U32(0), tkhd.U32(n * step), tkhd.Zero(8);
  tkhd.U16(0), tkhd.U16(0), tkhd.U16(0), tkhd.U16(0), Matrix(tkhd);
  // Track dimensions are 16.16 fixed point: a width of 1920 is stored as 0x07800000.
  tkhd.U32(uint32_t(id->width) << 16), tkhd.U32(uint32_t(id->height) << 16);
  mdhd.U32(0), mdhd.U32(0), mdhd.U32(0), mdhd.U32(scale), mdhd.U32(n * step), mdhd.U16(0), mdhd.U16(0);
  hdlr.U32(0), hdlr.Tag("mhlr"), hdlr.Tag("vide"), hdlr.U32(0), hdlr.U32(0), hdlr.U32(0), hdlr.U8(0);
  vmhd.U32(1), vmhd.U16(0x40), vmhd.Zero(6);
  Bytes alis;
  // Flag 1 says the media data lies in this same file, so the alias needs no body.
  alis.U32(1);
  dref.U32(0), dref.U32(1), dref.Atom("alis", alis);
  dinf.Atom("dref", dref);
  const Bytes entry = SampleEntry(desc);
  stsd.U32(0), stsd.U32(1), stsd.Raw(entry.b.data(), entry.b.size());
  stts.U32(0), stts.U32(1), stts.U32(n), stts.U32(step);
  stsc.U32(0), stsc.U32(1), stsc.U32(1), stsc.U32(n), stsc.U32(1);
  // A common sample size of zero announces that a size for each frame follows.
  stsz.U32(0), stsz.U32(0), stsz.U32(n);
  for (uint32_t s : sizes) stsz.U32(s);
  stco.U32(0), stco.U32(1), stco.U32(8);  // the media data follows its 8-byte header
  stbl.Atom("stsd", stsd), stbl.Atom("stts", stts), stbl.Atom("stsc", stsc), stbl.Atom("stsz", stsz);
  stbl.Atom("stco", stco);
  minf.Atom("vmhd", vmhd), minf.Atom("dinf", dinf), minf.Atom("stbl", stbl);
  mdia.Atom("mdhd", mdhd), mdia.Atom("hdlr", hdlr), mdia.Atom("minf", minf);
  trak.Atom("tkhd", tkhd), trak.Atom("mdia", mdia);
  moov.Atom("mvhd", mvhd), moov.Atom("trak", trak);
  Bytes file;
  // The media data has to come first: the chunk offset of 8 above holds only while nothing
  // precedes this atom.
  file.Atom("mdat", mdatBody);
  file.Atom("moov", moov);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.b.data()), std::streamsize(file.b.size()));
  return bool(out);
}

// The standard output of a shell command.
inline std::string Run(const std::string& command) {
  std::string out;
  // Error output is dropped and the exit status is not passed on, so a command that fails without
  // printing gives an empty string.
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline bool HaveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A folder of the test's own below the test temporary folder.
class Folder {
public:
  Folder() {
    std::string t = ::testing::TempDir() + "qtpeerXXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    // mkdtemp writes the final name over the X's, hence the writable, null-terminated copy. On
    // failure path stays empty and the destructor removes nothing.
    if (mkdtemp(buf.data())) path = buf.data();
  }
  ~Folder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace movtest
