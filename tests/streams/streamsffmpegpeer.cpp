/*
 * Runs raw picture buffers through the ffmpeg command line so a test can check them against
 * StreamsColor. Decode writes the bytes to a file, runs ffmpeg on it and reads the result back;
 * Sample then picks one pixel's three components out of that result, while Expected works out the
 * same three from a colour. Both switch on planar, so their component order has to agree case by
 * case.
 */
#include "streamsffmpegpeer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace streamstest {

bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

std::vector<uint8_t> Decode(const PeerCase& c, std::vector<uint8_t> buffer, const std::string& dir,
                            std::string* command) {
  // Reverses the bytes of each full 32-bit word, so 1 2 3 4 becomes 4 3 2 1; a tail shorter than
  // four bytes stays as it is.
  if (c.byteSwap32)
    for (size_t i = 0; i + 4 <= buffer.size(); i += 4)
      std::swap(buffer[i], buffer[i + 3]), std::swap(buffer[i + 1], buffer[i + 2]);
  const std::string in = dir + "/" + c.code + std::to_string(c.width) + ".raw";
  const std::string out = in + ".out";
  {
    // The inner scope closes the stream, which flushes the bytes before ffmpeg opens the file.
    std::ofstream o(in, std::ios::binary);
    o.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
  }
  *command = "ffmpeg -v error -y " + std::string(c.input) + " -s " + std::to_string(c.width) + "x" +
             std::to_string(c.height) + " -i '" + in + "' -f rawvideo -pix_fmt " + c.output + " '" + out + "'";
  if (std::system(command->c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The three components ffmpeg should give back for a colour, in the output's order.
void Expected(const PeerCase& c, const StreamsColor& col, int out[3]) {
  int a = 0;
  switch (c.planar) {
    case 0: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_RGB8); break;
    case 1: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_YUV8Full); break;
    case 2: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_YUV10Full); break;
    case 3: {
      // The gbrp planes come as green, blue, red, so the queried red moves to the last slot.
      int r, g, b;
      col.Query(r, g, b, a, StreamsColorSpace_RGB10);
      out[0] = g;
      out[1] = b;
      out[2] = r;
      break;
    }
    case 4: col.Query(out[0], out[1], out[2], a, StreamsColorSpace_RGB16); break;
  }
}

// Components of pixel (x, y) of the decoded frame.
void Sample(const PeerCase& c, const std::vector<uint8_t>& d, int x, int y, int out[3]) {
  const int w = c.width, h = c.height;
  auto u16 = [&](size_t at) { return d[at] | (d[at + 1] << 8); };
  switch (c.planar) {
    case 0:
      for (int k = 0; k < 3; ++k) out[k] = d[(static_cast<size_t>(y) * w + x) * 3 + k];
      break;
    case 1: {
      // Chroma is half as wide as luma but just as high. In a 4x2 frame luma takes 8 bytes and
      // each chroma plane 4, so pixel (3, 1) reads bytes 7, 11 and 15.
      size_t ysz = static_cast<size_t>(w) * h, csz = static_cast<size_t>(w / 2) * h;
      out[0] = d[static_cast<size_t>(y) * w + x];
      out[1] = d[ysz + static_cast<size_t>(y) * (w / 2) + x / 2];
      out[2] = d[ysz + csz + static_cast<size_t>(y) * (w / 2) + x / 2];
      break;
    }
    case 2: {
      size_t ysz = static_cast<size_t>(w) * h * 2, csz = static_cast<size_t>(w / 2) * h * 2;
      out[0] = u16((static_cast<size_t>(y) * w + x) * 2);
      out[1] = u16(ysz + (static_cast<size_t>(y) * (w / 2) + x / 2) * 2);
      out[2] = u16(ysz + csz + (static_cast<size_t>(y) * (w / 2) + x / 2) * 2);
      break;
    }
    case 3: {
      size_t psz = static_cast<size_t>(w) * h * 2;
      for (int k = 0; k < 3; ++k) out[k] = u16(k * psz + (static_cast<size_t>(y) * w + x) * 2);
      break;
    }
    case 4:
      for (int k = 0; k < 3; ++k) out[k] = u16((static_cast<size_t>(y) * w + x) * 6 + k * 2);
      break;
  }
}
}  // namespace streamstest
