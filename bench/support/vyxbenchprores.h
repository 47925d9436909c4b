// FFmpeg's two ProRes encoders (prores_ks, prores_aw) as yardsticks of ours:
// CPU and wall time of the encode alone, bytes per frame, and the PSNR of
// FFmpeg's decode of each frame against its source.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vyxbench {

// CPU seconds of every thread of the process.
double ProcessCpuSeconds();

struct ProResFigures {
  double cpuPerFrame = 0, wallPerFrame = 0;  // seconds
  double bytesPerFrame = 0;
  double psnr = 0;  // mean over the frames, dB; 0 when a frame does not decode
};

// Codes the frames (10-bit planar, all one format) with FFmpeg's encoder
// "prores_ks" or "prores_aw" at a profile (0 proxy .. 4 4444) on `threads`
// threads (slice threads for prores_ks, frame threads for prores_aw, which has
// no other); interlaced frames are coded top field first. Only the encode is
// timed. All zero when the encoder is missing.
ProResFigures FfmpegProRes(const char* encoder, const std::vector<AVFrame*>& frames, int profile, int threads,
                           bool interlaced);

// PSNR in dB of FFmpeg's decode of one coded frame against its 10-bit planar
// source, over every sample of the three planes; 0 when it does not decode to
// the source's format and size, 99 for an exact copy.
double ProResPsnr(const uint8_t* coded, size_t size, const AVFrame* source);

// Camera-like pictures made from formulas, for the ProRes benches beside
// the simulated card's grey bands: plasma with sensor noise, film grain on
// a gradient, a detailed drawing (hatching, rings and a grid, with a little
// noise). Frame n of a picture moves and draws fresh noise.
enum class Picture { Plasma = 1, Grain = 2, Drawing = 3 };
const char* PictureName(Picture picture);
// Frame n of a picture into a 10-bit 4:2:2 planar frame (yuv422p10le).
void DrawPicture(Picture picture, int n, AVFrame* frame);
// The v210 lines (rows of rowBytes bytes) of a 10-bit 4:2:2 planar frame
// whose width is a multiple of 6.
void PackV210(const AVFrame* frame, uint8_t* out, size_t rowBytes);

// Pictures made by outside tools: ImageMagick's granite texture tiled to the
// frame (panning four samples a frame), FFmpeg's lavfi sources mandelbrot,
// cellauto, smptehdbars and testsrc2, and ImageMagick's rose and wizard
// scaled to the frame, each of their samples a block (panning as granite).
enum class ToolPicture { Granite, Mandelbrot, Cellauto, Bars, Testsrc2, Rose, Wizard };
const char* ToolPictureName(ToolPicture picture);
// count frames of a tool's picture in a 10-bit planar format (yuv422p10le,
// yuv444p10le or gbrp10le), made in a private temporary folder that is
// removed after; empty when a tool is missing or fails.
std::vector<AVFrame*> ToolFrames(ToolPicture picture, int width, int height, int count, AVPixelFormat format);
// The 'R10k' lines (big-endian R << 22 | G << 12 | B << 2) of a gbrp10le frame.
void PackR10k(const AVFrame* frame, uint8_t* out, size_t rowBytes);
// A gbrp10le frame in yuv444p10le as the compressor imports it: Rec. 709
// (601 up to 576 lines), full-range RGB to SMPTE-range YCbCr.
AVFrame* RgbToYuv444(const AVFrame* rgb);

}  // namespace vyxbench
