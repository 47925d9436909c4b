// FFmpeg as the outside reader of raw picture buffers in the Streams tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "streamscolor.h"

namespace streamstest {

// A layout as ffmpeg reads it and the format it gives back.
struct PeerCase {
  const char* code;
  int width, height;
  const char* input;   // ffmpeg input options
  const char* output;  // ffmpeg output pixel format
  int planar;          // 0 packed rgb24, 1 yuv422p, 2 yuv422p10le, 3 gbrp10le, 4 packed rgb48le
  bool byteSwap32;     // feed the buffer byte-swapped per 32-bit word
};

bool HaveFfmpeg();

// The buffer decoded by ffmpeg into the case's output format, through files
// in dir; empty when ffmpeg fails (the command it ran in *command).
std::vector<uint8_t> Decode(const PeerCase& c, std::vector<uint8_t> buffer, const std::string& dir,
                            std::string* command);

// The three components ffmpeg should give back for a colour, in the output's order.
void Expected(const PeerCase& c, const StreamsColor& col, int out[3]);

// Components of pixel (x, y) of the decoded frame.
void Sample(const PeerCase& c, const std::vector<uint8_t>& d, int x, int y, int out[3]);

}  // namespace streamstest
