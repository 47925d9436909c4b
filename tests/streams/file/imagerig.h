// Shared pieces of the image-file module tests: a module wired to a memory
// endpoint with its file and media records, image records filled by a
// pattern, and the system's file endpoint on a path.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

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
