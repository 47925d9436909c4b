// FFmpeg as the outside coder and decoder of the codec modules' frames, and
// the pictures they are measured on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamsdatacodec.h"
#include "streamsdatavideoimage.h"

namespace codectest {

using Bytes = std::vector<uint8_t>;

bool HaveFfmpeg();
bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
// Runs a shell command; its text goes into *log for failure messages.
bool Run(const std::string& command, std::string* log);

// How ffmpeg reads and writes one of the suite's packed layouts.
struct RawFormat {
  const char* fourcc;
  const char* ffmpegOut;  // output options giving the layout as raw bytes
  const char* ffmpegIn;   // input options reading the layout (before -s and -i)
  const char* pixFmt;     // ffmpeg's pixel format nearest the layout
};
const RawFormat& Raw(const char* fourcc);
size_t PackedLineBytes(const char* fourcc, int width);

// A test picture (ffmpeg's testsrc2) in the layout, packed lines.
Bytes MakePicture(const char* fourcc, int width, int height, const std::string& dir);
// ffmpeg encodes a packed picture; extra holds the encoder options.
Bytes FfmpegEncode(const Bytes& picture, const char* fourcc, int width, int height, const std::string& encoder,
                   const std::string& dir, std::string* log);
// ffmpeg decodes one coded frame (decoder by name) into the layout.
Bytes FfmpegDecode(const Bytes& frame, const char* decoder, const char* fourcc, int width, int height,
                   const std::string& dir, std::string* log);
// The codec ffprobe reports for the first video stream of a file.
std::string ProbeCodec(const std::string& path);

// Peak signal-to-noise ratio of two pictures in the layout, over every
// component of every pixel (rows of rowBytes each; 0 means packed).
double Psnr(const char* fourcc, int width, int height, const Bytes& a, size_t rowA, const Bytes& b, size_t rowB);

// One capability entry as a module should publish it; a field order of -1
// is not checked.
struct Entry {
  unsigned index;
  const char *source, *target, *name;
  long long width, rasterHeight, field, direction;
};
void ExpectEntry(StreamsDataCodecFeatures& caps, const Entry& e, const char* toolkit);

// An image record holding a copy of the bytes.
void Fill(StreamsDataVideoImage& image, const Bytes& bytes, uint32_t fourcc, int width, int height, size_t rowBytes);
Bytes Contents(StreamsDataVideoImage& image);
uint32_t Code(const char* fourcc);

}  // namespace codectest
