// Runs the ffmpeg command-line tool on raw frames written by the SDK.
#ifndef ZKR4FFMPEGPEER_H
#define ZKR4FFMPEGPEER_H

#include <cstdint>
#include <string>
#include <vector>

namespace zkr4test {

// Decodes one raw frame given ffmpeg's input options (for example
// "-f rawvideo -pix_fmt uyvy422 -s 720x486" or "-f v210 -s ...")
// into the named raw pixel format. False when ffmpeg fails.
bool FfmpegConvert(const std::vector<uint8_t>& frame, const std::string& inputOptions,
                   const std::string& outputPixelFormat, std::vector<uint8_t>& out);

// One 16-bit little-endian sample of a planar 10-bit picture.
inline uint16_t Sample16(const std::vector<uint8_t>& planes, size_t index) {
    return uint16_t(planes[2 * index] | (planes[2 * index + 1] << 8));
}

}  // namespace zkr4test

#endif // ZKR4FFMPEGPEER_H
