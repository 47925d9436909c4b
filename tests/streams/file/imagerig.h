// Shared pieces of the image-file module tests: a module wired to a memory
// endpoint with its file and media records, image records filled by a
// pattern, and the system's file endpoint on a path.
#pragma once

#include <cstdint>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filepeer.h"
#include "memoryendpoint.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "streamsio.h"

namespace imagetest {

inline uint32_t Code(const char* text) { return StreamsFourccCode(text[0], text[1], text[2], text[3]); }

inline uint8_t* Pixels(StreamsDataVideoImage& image) { return static_cast<uint8_t*>(image.QueryPointer(8)); }

// An image record of the format and size whose buffer byte i is fill(i).
inline StreamsDataVideoImage MakeImage(const char* fourcc, long long width, long long height, long long rowBytes,
                                       const std::function<uint8_t(size_t)>& fill, bool bottomUp = false) {
  StreamsDataVideoImage image;
  image.SetType(4, static_cast<long long>(Code(fourcc)));
  image.SetType(1, width);
  image.SetType(2, height);
  image.SetType(5, rowBytes);
  image.SetType(7, bottomUp ? 1LL : 0LL);
  image.SetType(10, rowBytes * height);
  uint8_t* p = Pixels(image);
  for (long long i = 0; p && i < rowBytes * height; ++i) p[i] = fill(static_cast<size_t>(i));
  return image;
}

template <class Module>
struct Rig {
  MemoryEndpoint io;
  std::unique_ptr<Module> module{new Module};

  StreamsErr Open(bool write, StreamsDataMedia* media = nullptr, const char* path = "/clips/frame0001.img") {
    StreamsDataFile file;
    StreamsPath p(path);
    file.SetType(1, p);
    file.SetType(write ? 2 : 3, 1LL);
    module->Set(file);
    if (media) module->Set(*media);
    module->Connect(io, 1);
    return module->Open();
  }
  StreamsDataMedia Media() {
    StreamsDataMedia m;
    module->Query(m);
    return m;
  }
};

// What a module opened for reading on a file's bytes gave: the open and
// read results, its media record and the image read (frame number given).
struct ReadBack {
  StreamsErr open = 99, read = 99;
  StreamsDataMedia media;
  StreamsDataVideoImage image;
};

template <class Module>
ReadBack ReadWith(const std::vector<uint8_t>& bytes, long long frame = 0) {
  ReadBack out;
  Rig<Module> rig;
  rig.io.bytes = bytes;
  out.open = rig.Open(false);
  out.media = rig.Media();
  if (out.open == 0) {
    out.image.SetType(6, frame);
    out.read = rig.module->Read(out.image);
  }
  return out;
}

// The bytes a module opened for writing makes of one image.
template <class Module>
std::vector<uint8_t> WriteWith(StreamsDataVideoImage& image, StreamsDataMedia media, StreamsErr expect,
                               const char* path = "/clips/frame0001.img") {
  Rig<Module> rig;
  EXPECT_EQ(rig.Open(true, &media, path), 0);
  EXPECT_EQ(rig.module->Write(image), expect);
  return rig.io.bytes;
}

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
         static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// 16-bit samples a peer command prints, and a 10-bit code as 16 bits.
inline std::vector<uint16_t> Rgb16(const std::string& command) {
  const std::string out = filetest::Shell(command);
  std::vector<uint16_t> v(out.size() / 2);
  std::memcpy(v.data(), out.data(), v.size() * 2);
  return v;
}
inline uint16_t To16(uint32_t code10) { return static_cast<uint16_t>(std::lround(code10 * 65535.0 / 1023.0)); }

// The system's file endpoint on a path, opened for writing or reading.
inline std::unique_ptr<StreamsIoFile> SystemFile(const std::string& path, bool write) {
  std::unique_ptr<StreamsIoFile> io(new StreamsIoFile);
  StreamsDataFile file;
  StreamsPath p(path.c_str());
  file.SetType(1, p);
  file.SetType(write ? 2 : 3, 1LL);
  io->Set(file);
  if (io->Open() != 0) return nullptr;
  return io;
}

}  // namespace imagetest
