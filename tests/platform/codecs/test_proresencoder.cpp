// The ProRes encoder: its rate and quality against FFmpeg's encoders, its vector paths against the plain one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "codectestsupport.h"
#include "vyxavpixels.h"
#include "vyxlinekernels.h"
#include "vyxproresenc.h"
#include "vyxproresenc_code.h"

namespace {

using vyxcodectest::FfmpegDecode;
using vyxcodectest::FfmpegProRes;
using vyxcodectest::Psnr;
using vyxcodectest::UseWidestPath;
using vyxcodectest::WholeBand;

// A picture read from a command that writes one raw frame of the planar
// format to its output; null when it writes less.
AVFrame* CommandPicture(const std::string& command, AVPixelFormat format, int width, int height) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  FILE* pipe = popen(command.c_str(), "r");
  bool whole = pipe != nullptr;
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2;
  for (int p = 0; whole && p < 3; ++p)
    for (int y = 0; whole && y < height; ++y)
      whole = fread(f->data[p] + y * f->linesize[p], 2, size_t(p ? chroma : width), pipe) == size_t(p ? chroma : width);
  if (pipe != nullptr) pclose(pipe);
  if (!whole) av_frame_free(&f);
  return f;
}

// Grey with noise of +-40 in every plane.
AVFrame* NoiseOnGrey(AVPixelFormat format, int width, int height) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  std::mt19937 random(7);
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
      for (int x = 0; x < (p ? chroma : width); ++x) row[x] = uint16_t(472 + random() % 81);
    }
  return f;
}

// Our encoder over a whole planar picture, on the calling thread.
std::vector<uint8_t> OurProRes(const AVFrame* source, int profile, int fields, bool early) {
  vyxprores::Encoder encoder(profile, source->width, source->height, fields, early);
  encoder.CodeRows(WholeBand(source, source->height), 0, encoder.MbRows());
  std::vector<uint8_t> out;
  encoder.Join(out);
  return out;
}

// Runs job(0) .. job(count - 1) on a few threads.
void RunOnThreads(int count, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  for (auto& t : threads) t.join();
}

// A picture's frame through an encoder that codes it on the calling thread,
// and (several) through one that codes its rows and joins them on several
// threads; empty where the encoder fails.
std::vector<uint8_t> OnOneAndOnSeveral(vyxprores::Encoder& alone, vyxprores::Encoder& threaded,
                                       const vyxprores::Band& band, std::vector<uint8_t>& several) {
  std::vector<uint8_t> one;
  alone.CodeRows(band, 0, alone.MbRows());
  if (!alone.Join(one)) one.clear();
  RunOnThreads(threaded.MbRows(), [&](int r) { threaded.CodeRows(band, r, r + 1); });
  if (!threaded.Join(several, RunOnThreads)) several.clear();
  return one;
}

// At the profile's rate, our frames are at least as close to the picture as
// prores_ks's everywhere, and within half a dB of prores_aw's wherever that
// keeps to the rate, on FFmpeg's test sources, a photograph and noise, for
// every profile from LT to 4444, progressive and interlaced; they stay
// within the rate; and they lose no more than 0.05 dB against the PSNR
// FFmpeg's decoder measured on this encoder's frames (a rate control that
// spends the bits less well falls below).
TEST(ProResEncoder, SpendsTheRateAsWellAsFfmpegsEncoders) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0 ||
      std::system("convert -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg or ImageMagick not installed";
  const int width = 1920, height = 1080;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  struct Picture {
    const char* name;
    std::string command;  // writes the raw frame, the pixel format appended
    double measured[4][2];  // dB for LT .. 4444, progressive and interlaced
  };
  const std::string lavfi = "ffmpeg -v error -f lavfi -i ";
  const std::string raw = " -frames:v 1 -f rawvideo -pix_fmt ";
  const Picture pictures[] = {
      {"testsrc2",
       lavfi + "testsrc2=size=" + size + raw,
       {{70.58, 69.04}, {74.79, 73.46}, {80.33, 79.31}, {76.87, 76.48}}},
      {"smptehdbars",
       lavfi + "smptehdbars=size=" + size + raw,
       {{83.28, 81.72}, {85.61, 84.74}, {86.52, 86.21}, {88.11, 87.75}}},
      {"mandelbrot",
       lavfi + "mandelbrot=size=" + size + raw,
       {{61.34, 58.66}, {66.06, 64.35}, {71.01, 68.32}, {69.97, 67.68}}},
      {"rose",
       "convert rose: -resize " + size + "! png:- | ffmpeg -v error -f png_pipe -i -" + raw,
       {{65.04, 64.44}, {66.33, 65.69}, {70.25, 69.00}, {70.25, 69.05}}},
      {"noise on grey", "", {{35.03, 35.03}, {36.51, 36.51}, {40.18, 40.16}, {40.23, 40.20}}},
  };
  struct Case {
    const Picture* picture;
    int profile, fields;
    AVFrame* source = nullptr;
    std::vector<uint8_t> ours, ks, aw;
    int64_t bitsPerMb = 0;
    double psnr = 0, ksPsnr = 0, awPsnr = 0;
  };
  std::vector<Case> cases;
  for (const Picture& picture : pictures)
    for (int profile : {1, 2, 3, 4})
      for (int fields : {1, 2}) {
        Case c;
        c.picture = &picture;
        c.profile = profile;
        c.fields = fields;
        cases.push_back(c);
      }
  RunOnThreads(int(cases.size()), [&](int i) {
    Case& c = cases[size_t(i)];
    const AVPixelFormat format = c.profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    c.source = c.picture->command.empty()
                   ? NoiseOnGrey(format, width, height)
                   : CommandPicture(c.picture->command + av_get_pix_fmt_name(format) + " - 2>/dev/null", format,
                                    width, height);
    if (c.source == nullptr) return;
    c.ours = OurProRes(c.source, c.profile, c.fields, true);
    c.ks = FfmpegProRes("prores_ks", c.source, c.profile, c.fields, true, &c.bitsPerMb);
    c.aw = FfmpegProRes("prores_aw", c.source, c.profile, c.fields, true);
    for (auto [coded, psnr] : {std::pair{&c.ours, &c.psnr}, {&c.ks, &c.ksPsnr}, {&c.aw, &c.awPsnr}}) {
      AVFrame* decoded = FfmpegDecode(*coded);
      *psnr = Psnr(c.source, decoded);
      av_frame_free(&decoded);
    }
  });
  for (Case& c : cases) {
    const std::string name = std::string(c.picture->name) + " profile " + std::to_string(c.profile) +
                             (c.fields == 2 ? " interlaced" : " progressive");
    SCOPED_TRACE(name);
    ASSERT_NE(c.source, nullptr) << "picture not made";
    ASSERT_FALSE(c.ks.empty());
    ASSERT_FALSE(c.aw.empty());
    ASSERT_GT(c.bitsPerMb, 0);
    const int mbs = (width + 15) / 16 * (c.fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
    const double rate = double(c.bitsPerMb) * mbs / 8, headers = 1024 + 2.0 * mbs;
    std::printf("%s: ours %.3f dB %zu bytes, prores_ks %.2f dB %zu bytes, prores_aw %.2f dB %zu bytes, rate %.0f\n",
                name.c_str(), c.psnr, c.ours.size(), c.ksPsnr, c.ks.size(), c.awPsnr, c.aw.size(), rate);
    EXPECT_LE(double(c.ours.size()), rate);
    EXPECT_GE(c.psnr, c.picture->measured[c.profile - 1][c.fields - 1] - 0.05);
    EXPECT_GE(c.psnr, c.ksPsnr);
    if (double(c.aw.size()) <= rate + headers) {
      EXPECT_GE(c.psnr, c.awPsnr - 0.5);
    }
    av_frame_free(&c.source);
  }
}

// The vector paths give the plain path's frame byte for byte, for every
// profile's block layout, both scans and slices of 8, 4, 2 and 1 macroblocks.
TEST(ProResEncoder, EveryVectorPathGivesThePlainFrame) {
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) GTEST_SKIP() << "no AVX2";
  for (int profile : {1, 3, 4})
    for (int fields : {1, 2}) {
      SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields));
      AVFrame* source =
          NoiseOnGrey(profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE, 1000, 118);
      ASSERT_TRUE(vyxkernels::UsePath(vyxkernels::Path::Scalar));
      const std::vector<uint8_t> plain = OurProRes(source, profile, fields, true);
      ASSERT_FALSE(plain.empty());
      for (vyxkernels::Path path : {vyxkernels::Path::AVX2, vyxkernels::Path::AVX512}) {
        if (!vyxkernels::UsePath(path)) continue;
        SCOPED_TRACE(vyxkernels::Active().name);
        const std::vector<uint8_t> wide = OurProRes(source, profile, fields, true);
        EXPECT_TRUE(plain == wide) << plain.size() << " and " << wide.size() << " bytes";
      }
      av_frame_free(&source);
    }
  UseWidestPath();
}

// Pictures a camera or a drawing gives, made from formulas: 0 plasma with
// sensor noise, 1 film grain on a gradient, 2 full-scale lines and rings (big
// levels at fine steps), 3 a few dots on flat grey (long runs of zeros); n
// moves the picture and draws fresh noise.
AVFrame* FormulaPicture(int kind, AVPixelFormat format, int width, int height, int n) {
  AVFrame* f = vyxav::NewFrame(format, width, height);
  std::mt19937 random(uint32_t(11 + n));
  const int chroma = format == AV_PIX_FMT_YUV444P10LE ? width : (width + 1) / 2, sub = width / chroma;
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
      for (int c = 0; c < (p ? chroma : width); ++c) {
        const int x = p ? c * sub : c;
        const int noise = int(random() % 31) - 15;
        double v = 512;
        switch (kind) {
          case 0:
            v = 500 + 150 * std::sin(x / 31.0 + n * 0.3) + 120 * std::sin(y / 23.0) + 1.5 * noise + (p ? -20 * p : 0);
            break;
          case 1: v = 64 + 876.0 * (x + y + 3 * n) / (width + height) + (p ? 0.5 : 2) * noise; break;
          case 2: {
            const int qx = x + 4 * n - width / 2, qy = y - height / 2;
            const bool line = (x + 4 * n) % 12 == 0 || y % 10 == 0 || ((qx * qx + qy * qy) >> 7) % 9 == 0;
            v = p ? 512 + (line ? 300 : -200) : line ? 940 : 64;
            break;
          }
          default: v = p == 0 && (x * 7 + y * 13 + n) % 997 == 0 ? 900 : 512; break;
        }
        row[c] = uint16_t(std::clamp(int(std::lround(v)), 4, 1019));
      }
    }
  return f;
}

// Over a sequence of unlike frames through one encoder (so that the rate
// search tries several steps, sizing some slices only and coding the
// chosen at the end), the vector paths give the plain path's frames byte for
// byte, and each frame reads in FFmpeg's decoder with every check on, close
// to its picture and within the rate.
TEST(ProResEncoder, EveryVectorPathCodesASequenceAsThePlainOne) {
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) GTEST_SKIP() << "no AVX2";
  const int width = 1000, height = 150;
  for (int profile : {3, 4})
    for (int fields : {1, 2})
      for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields) + " picture " +
                     std::to_string(kind));
        const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
        // The picture, another one, the picture moved.
        const std::pair<int, int> sequence[] = {{kind, 0}, {(kind + 2) % 4, 1}, {kind, 2}};
        // The plain path, AVX2 and AVX-512 where it runs.
        const vyxkernels::Path paths[] = {vyxkernels::Path::Scalar, vyxkernels::Path::AVX2, vyxkernels::Path::AVX512};
        std::vector<std::vector<uint8_t>> frames[3];
        std::vector<AVFrame*> sources;
        for (int path = 0; path < 3; ++path) {
          if (!vyxkernels::UsePath(paths[path])) continue;
          vyxprores::Encoder encoder(profile, width, height, fields, true);
          for (const auto& [picture, n] : sequence) {
            AVFrame* source = FormulaPicture(picture, format, width, height, n);
            encoder.CodeRows(WholeBand(source, height), 0, encoder.MbRows());
            frames[path].emplace_back();
            ASSERT_TRUE(encoder.Join(frames[path].back(), RunOnThreads));
            if (path == 0)
              sources.push_back(source);
            else
              av_frame_free(&source);
          }
        }
        const int mbs = (width + 15) / 16 * (fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
        for (size_t i = 0; i < sources.size(); ++i) {
          SCOPED_TRACE("frame " + std::to_string(i));
          for (int path = 1; path < 3; ++path) {
            if (frames[path].empty()) continue;
            EXPECT_TRUE(frames[0][i] == frames[path][i])
                << "path " << int(paths[path]) << ": " << frames[0][i].size() << " and " << frames[path][i].size();
          }
          AVFrame* decoded = FfmpegDecode(frames[0][i]);
          ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
          // A little under what the frames reach: a slice whose bits stand
          // for other levels than its own (a wrong sign, run or step) falls
          // well below.
          const double floors[4] = {48, 50, 26, 80};
          EXPECT_GT(Psnr(sources[i], decoded), floors[sequence[i].first]);
          av_frame_free(&decoded);
          // prores_ks's rate for pictures of up to 1620 macroblocks.
          const int bitsPerMb = profile == 4 ? 2350 : 1566;
          EXPECT_LE(double(frames[0][i].size()), double(bitsPerMb) * mbs / 8 + 1024 + 2.0 * mbs);
          av_frame_free(&sources[i]);
        }
      }
  UseWidestPath();
}

// Over a sequence of moving pictures with cuts between them, a frame that
// follows others (its quantiser foretold from them) is as close to its
// picture as the same frame coded alone, never over the rate and read by
// FFmpeg's decoder with every check on; and the frames are the same byte for
// byte whether the rows are coded and joined on several threads or on one.
TEST(ProResEncoder, FollowingFramesKeepToTheRateAndTheirThreadsDoNotMatter) {
  const int width = 1000, height = 150;
  // Picture kind and frame: moves of a picture, cuts to others and back.
  const std::pair<int, int> sequence[] = {{0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2},
                                          {0, 3}, {1, 0}, {1, 1}, {3, 0}, {2, 3}, {2, 4}};
  for (int profile : {1, 3, 4})
    for (int fields : {1, 2}) {
      SCOPED_TRACE("profile " + std::to_string(profile) + " fields " + std::to_string(fields));
      const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
      vyxprores::Encoder alone(profile, width, height, fields, true), threaded(profile, width, height, fields, true);
      // prores_ks's rate for the picture.
      int64_t bitsPerMb = 0;
      AVFrame* probe = FormulaPicture(0, format, width, height, 0);
      ASSERT_FALSE(FfmpegProRes("prores_ks", probe, profile, fields, true, &bitsPerMb).empty());
      av_frame_free(&probe);
      ASSERT_GT(bitsPerMb, 0);
      const int mbs = (width + 15) / 16 * (fields == 2 ? 2 * ((height + 31) / 32) : (height + 15) / 16);
      const double rate = double(bitsPerMb) * mbs / 8;
      for (const auto& [picture, n] : sequence) {
        SCOPED_TRACE("picture " + std::to_string(picture) + " frame " + std::to_string(n));
        AVFrame* source = FormulaPicture(picture, format, width, height, n);
        const vyxprores::Band band = WholeBand(source, height);
        std::vector<uint8_t> several;
        const std::vector<uint8_t> one = OnOneAndOnSeveral(alone, threaded, band, several);
        ASSERT_FALSE(one.empty());
        EXPECT_TRUE(one == several) << one.size() << " and " << several.size() << " bytes";
        EXPECT_LE(double(one.size()), rate);
        const std::vector<uint8_t> first = OurProRes(source, profile, fields, true);
        AVFrame* decoded = FfmpegDecode(one);
        AVFrame* firstDecoded = FfmpegDecode(first);
        ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
        ASSERT_NE(firstDecoded, nullptr);
        EXPECT_GE(Psnr(source, decoded), Psnr(source, firstDecoded) - 0.05);
        av_frame_free(&decoded);
        av_frame_free(&firstDecoded);
        av_frame_free(&source);
      }
    }
}

// On pictures of 1080 lines (a frame of many slices), a frame at a cut to
// an unlike picture is coded as the same picture coming first is, byte for
// byte, whether its rows are coded and joined on one thread or on several;
// every frame keeps to the rate and FFmpeg's decoder reads it with every
// check on.
TEST(ProResEncoder, AFrameAtACutIsCodedAsAFirstFrameIs) {
  if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0 ||
      std::system("convert -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ffmpeg or ImageMagick not installed";
  const int width = 1920, height = 1080;
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string lavfi = "ffmpeg -v error -f lavfi -i ";
  const std::string raw = " -frames:v 1 -f rawvideo -pix_fmt ";
  // The pictures in turn, the first twice (a frame that follows its like).
  const std::string commands[] = {
      lavfi + "testsrc2=size=" + size + raw,
      lavfi + "testsrc2=size=" + size + raw,
      lavfi + "mandelbrot=size=" + size + raw,
      "convert rose: -resize " + size + "! png:- | ffmpeg -v error -f png_pipe -i -" + raw,
      lavfi + "smptehdbars=size=" + size + raw,
      "",  // noise on grey
      lavfi + "cellauto=size=" + size + ":seed=1" + raw,
      lavfi + "testsrc2=size=" + size + raw,
  };
  for (int profile : {1, 3, 4}) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    vyxprores::Encoder alone(profile, width, height, 1, true), threaded(profile, width, height, 1, true);
    const double rate = double(alone.BitsPerMb()) * ((width + 15) / 16) * ((height + 15) / 16) / 8;
    for (size_t i = 0; i < std::size(commands); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      AVFrame* source = commands[i].empty() ? NoiseOnGrey(format, width, height)
                                            : CommandPicture(commands[i] + av_get_pix_fmt_name(format) + " - 2>/dev/null",
                                                             format, width, height);
      ASSERT_NE(source, nullptr) << "picture not made";
      const vyxprores::Band band = WholeBand(source, height);
      std::vector<uint8_t> several;
      const std::vector<uint8_t> one = OnOneAndOnSeveral(alone, threaded, band, several);
      ASSERT_FALSE(one.empty());
      EXPECT_TRUE(one == several) << one.size() << " and " << several.size() << " bytes";
      EXPECT_LE(double(one.size()), rate);
      if (i > 0 && commands[i] != commands[i - 1]) {
        const std::vector<uint8_t> first = OurProRes(source, profile, 1, true);
        EXPECT_TRUE(one == first) << one.size() << " and " << first.size() << " bytes";
      }
      AVFrame* decoded = FfmpegDecode(one);
      EXPECT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
      av_frame_free(&decoded);
      av_frame_free(&source);
    }
  }
}

// The quantiser of each slice of a frame, read from its picture headers.
std::vector<int> SliceQuantisers(const std::vector<uint8_t>& frame) {
  std::vector<int> quants;
  if (frame.size() < 10) return quants;
  size_t at = 8 + (size_t(frame[8]) << 8 | frame[9]);
  while (at + 8 <= frame.size()) {
    const size_t headerSize = frame[at] >> 3;
    const size_t pictureSize = size_t(frame[at + 1]) << 24 | size_t(frame[at + 2]) << 16 |
                               size_t(frame[at + 3]) << 8 | frame[at + 4];
    const size_t slices = size_t(frame[at + 5]) << 8 | frame[at + 6];
    if (pictureSize == 0 || at + headerSize + 2 * slices > frame.size()) break;
    size_t slice = at + headerSize + 2 * slices;
    for (size_t k = 0; k < slices && slice + 2 <= frame.size(); ++k) {
      const size_t bytes = size_t(frame[at + headerSize + 2 * k]) << 8 | frame[at + headerSize + 2 * k + 1];
      quants.push_back(frame[slice + 1]);
      slice += bytes;
    }
    at += pictureSize;
  }
  return quants;
}

// A frame far under its rate whose detail lies in one corner codes that
// corner finely: the frame's spare bits go to its busy slices.
TEST(ProResEncoder, BusySlicesOfAQuietFrameAreCodedFinely) {
  for (int fields : {1, 2}) {
    SCOPED_TRACE(fields == 2 ? "interlaced" : "progressive");
    const int width = 1920, height = 1080;
    AVFrame* f = vyxav::NewFrame(AV_PIX_FMT_YUV422P10LE, width, height);
    std::mt19937 random(3);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
        const int w = p ? width / 2 : width;
        // Noise in the top left 256 x 256, flat grey elsewhere.
        for (int x = 0; x < w; ++x) row[x] = uint16_t(y < 256 && x < (p ? 128 : 256) ? 64 + random() % 877 : 512);
      }
    const std::vector<uint8_t> frame = OurProRes(f, 3, fields, true);
    av_frame_free(&f);
    const std::vector<int> quants = SliceQuantisers(frame);
    ASSERT_EQ(quants.size(), size_t(width / 16 / 8 * (fields == 2 ? 2 * 34 : 68)));
    // The noise alone takes about a quarter of HQ's rate at 1080 lines (969000
    // bytes, the rate prores_ks aims at) at the finest quantiser.
    EXPECT_LE(double(frame.size()), 0.5 * 969000);
    EXPECT_EQ(*std::max_element(quants.begin(), quants.end()), 1);
  }
}

// Levels far past the coder's tables (full-scale checks at the finest
// quantiser) and runs of zeros across whole slices (lone dots on grey), in a
// frame far under its rate: every path codes them alike, at quantiser 1, and
// FFmpeg's decoder gives the picture back nearly as it was.
TEST(ProResEncoder, HugeLevelsAndLongRunsDecode) {
  const int width = 1280, height = 720;
  for (int profile : {3, 4}) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    const AVPixelFormat format = profile == 4 ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV422P10LE;
    AVFrame* f = vyxav::NewFrame(format, width, height);
    for (int p = 0; p < 3; ++p) {
      const int w = p && profile != 4 ? width / 2 : width;
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(f->data[p] + y * f->linesize[p]);
        for (int x = 0; x < w; ++x) {
          // A checked macroblock every 37 across and 11 down, a dot every 997 samples.
          const bool checked = (x / 16) % 37 == 5 && (y / 16) % 11 == 3;
          const bool dot = (x * 7 + y * 13) % 997 == 0;
          row[x] = uint16_t(checked ? ((x + y) & 1 ? 1019 : 4) : dot ? 900 : 512);
        }
      }
    }
    std::vector<uint8_t> frames[2];
    for (int path = 0; path < 2; ++path) {
      if (path == 1 && !vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) break;
      ASSERT_TRUE(vyxkernels::UsePath(path == 0 ? vyxkernels::Path::Scalar : vyxkernels::Path::AVX2));
      frames[path] = OurProRes(f, profile, 1, true);
    }
    UseWidestPath();
    if (!frames[1].empty()) {
      EXPECT_TRUE(frames[0] == frames[1]) << frames[0].size() << " and " << frames[1].size();
    }
    const std::vector<int> quants = SliceQuantisers(frames[0]);
    ASSERT_FALSE(quants.empty());
    EXPECT_EQ(*std::max_element(quants.begin(), quants.end()), 1);
    AVFrame* decoded = FfmpegDecode(frames[0]);
    ASSERT_NE(decoded, nullptr) << "FFmpeg's decoder refused the frame";
    EXPECT_GT(Psnr(f, decoded), 50);
    av_frame_free(&decoded);
    av_frame_free(&f);
  }
}

// The transform is four times the orthonormal 8x8 DCT of the samples less
// 512 to within two (of 16384 for a full-scale block), and the AVX2 one is the plain one bit for bit.
TEST(ProResEncoder, ForwardTransform) {
  std::mt19937 random(5);
  std::vector<std::vector<int16_t>> blocks;
  for (int16_t flat : {-512, 511, 0}) blocks.emplace_back(64, flat);
  std::vector<int16_t> checks(64), stripes(64);
  for (int i = 0; i < 64; ++i) {
    checks[size_t(i)] = ((i / 8 + i % 8) & 1) ? 511 : -512;
    stripes[size_t(i)] = (i % 8) < 4 ? 511 : -512;
  }
  blocks.push_back(checks);
  blocks.push_back(stripes);
  for (int n = 0; n < 2000; ++n) {
    std::vector<int16_t> b(64);
    for (auto& v : b) v = int16_t(int(random() % 1024) - 512);
    blocks.push_back(b);
  }
  const double pi = std::acos(-1.0);
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  for (size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE("block " + std::to_string(k));
    int16_t plain[64], vector[64];
    vyxprores::ForwardDctPlain(blocks[k].data(), plain);
    for (int u = 0; u < 8; ++u)
      for (int v = 0; v < 8; ++v) {
        double sum = 0;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            sum += blocks[k][size_t(y * 8 + x)] * std::cos((2 * y + 1) * u * pi / 16) * std::cos((2 * x + 1) * v * pi / 16);
        const double exact = 4 * sum * (u ? 0.5 : std::sqrt(0.125)) * (v ? 0.5 : std::sqrt(0.125));
        ASSERT_NEAR(plain[u * 8 + v], exact, 2.0) << "coefficient " << u << "," << v;
      }
    if (vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) {
      vyxprores::ForwardDctAvx2(blocks[k].data(), vector);
      ASSERT_EQ(std::memcmp(plain, vector, sizeof plain), 0);
    }
    // Two at once, this block beside the one before it.
    if (avx512 && k > 0) {
      int16_t before[64], pair[2][64];
      vyxprores::ForwardDctPlain(blocks[k - 1].data(), before);
      vyxprores::ForwardDctPairAvx512(blocks[k - 1].data(), blocks[k].data(), pair[0], pair[1]);
      ASSERT_EQ(std::memcmp(before, pair[0], sizeof before), 0);
      ASSERT_EQ(std::memcmp(plain, pair[1], sizeof plain), 0);
    }
  }
}

// Eight blocks at once with AVX-512 straight into a slice's coefficients: each
// block's are the plain transform's of its samples, at its scan position and
// column, for both scans, both layouts of the squares (across for luma, down
// for chroma), squares side by side or apart, on random and full-scale samples.
TEST(ProResEncoder, ForwardTransformOfEightBlocks) {
  if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))) GTEST_SKIP() << "no AVX-512";
  std::mt19937 random(17);
  const int width = 80, stride = 24, column = 5;
  for (int kind = 0; kind < 4; ++kind)
    for (int scan = 0; scan < 2; ++scan)
      for (bool down : {false, true})
        for (auto [xA, xB] : {std::pair{0, 16}, {8, 56}, {64, 3}}) {
          SCOPED_TRACE("kind " + std::to_string(kind) + (scan ? " interlaced" : " progressive") +
                       (down ? " down" : " across") + " at " + std::to_string(xA) + " and " + std::to_string(xB));
          std::vector<std::vector<uint16_t>> samples(16, std::vector<uint16_t>(width));
          for (int y = 0; y < 16; ++y)
            for (int x = 0; x < width; ++x)
              samples[size_t(y)][size_t(x)] = uint16_t(kind == 0   ? random() % 1024
                                                       : kind == 1 ? ((x + y) & 1 ? 1023 : 0)
                                                       : kind == 2 ? (x < 40 ? 0 : 1023)
                                                                   : 400 + random() % 200);
          const uint16_t* lines[16];
          for (int y = 0; y < 16; ++y) lines[y] = samples[size_t(y)].data();
          const uint8_t* order = scan ? vyxprores::InterlacedOrder() : vyxprores::ProgressiveOrder();
          std::vector<int16_t> coefs(size_t(64 * stride), -1);
          vyxprores::ForwardDctEightAvx512(lines, xA, xB, down, coefs.data() + column, stride, order);
          for (int b = 0; b < 8; ++b) {
            const int j = b % 4;
            const int x0 = (b < 4 ? xA : xB) + 8 * (down ? j / 2 : j % 2), y0 = 8 * (down ? j % 2 : j / 2);
            int16_t in[64], out[64];
            for (int y = 0; y < 8; ++y)
              for (int x = 0; x < 8; ++x) in[y * 8 + x] = int16_t(samples[size_t(y0 + y)][size_t(x0 + x)] - 512);
            vyxprores::ForwardDctPlain(in, out);
            for (int i = 0; i < 64; ++i)
              ASSERT_EQ(coefs[size_t(order[i] * stride + column + b)], out[i]) << "block " << b << " coefficient " << i;
          }
          // Nothing written outside the eight columns.
          for (int i = 0; i < 64; ++i)
            for (int c = 0; c < stride; ++c)
              if (c < column || c >= column + 8) {
                ASSERT_EQ(coefs[size_t(i * stride + c)], -1);
              }
        }
}

// Quantised levels stand for the coefficients: within a step of each, with
// its sign; the error is the squared distance; the AVX2 routine gives the same levels and
// error for every count (its tail included), over the transform's whole
// range (four times 8 x 512), and so does the AVX-512 one for whole planes
// (runs of 16 side by side, steps fine and coarse next to each other).
TEST(ProResEncoder, Quantiser) {
  std::mt19937 random(9);
  std::vector<int16_t> coefs(67);
  for (auto& c : coefs) c = int16_t(int(random() % 32769) - 16384);
  const int16_t extremes[] = {-16384, 16384, -16383, 0, 1, -1, 2, -2};
  std::copy(std::begin(extremes), std::end(extremes), coefs.begin());
  const uint32_t half = 1u << 18, third = (1u << 19) / 3;
  for (int step : {4, 7, 36, 63 * 4, 63 * 512})
    for (uint32_t rounding : {half, third})
      for (int count : {1, 7, 8, 9, 16, 32, 67}) {
        SCOPED_TRACE("step " + std::to_string(step) + " count " + std::to_string(count) +
                     (rounding == half ? " nearest" : " third"));
        const uint32_t recip = ((1u << 19) + uint32_t(step) / 2) / uint32_t(step);
        std::vector<int16_t> plain(static_cast<size_t>(count)), wide(static_cast<size_t>(count));
        const uint64_t error = vyxprores::QuantisePlain(coefs.data(), plain.data(), count, step, recip, rounding);
        uint64_t squares = 0;
        for (int b = 0; b < count; ++b) {
          const int64_t d = int64_t(coefs[size_t(b)]) - int64_t(plain[size_t(b)]) * step;
          squares += uint64_t(d * d);
          EXPECT_LE(std::abs(d), step) << "coefficient " << coefs[size_t(b)];
          EXPECT_EQ(plain[size_t(b)] < 0, coefs[size_t(b)] < 0 && plain[size_t(b)] != 0);
        }
        EXPECT_EQ(error, squares);
        if (vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) {
          EXPECT_EQ(vyxprores::QuantiseAvx2(coefs.data(), wide.data(), count, step, recip, rounding), error);
          EXPECT_EQ(wide, plain);
        }
      }
  // A whole plane of 64 runs, each at its own step, at once: steps of every
  // kind next to one another, powers of two side by side, and every run at
  // one step (a power of two, a narrow step, a wide one).
  if (!vyxkernels::CpuRuns(vyxkernels::Path::AVX2)) return;
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  const std::vector<int> cycles[] = {{4, 7, 36, 63 * 4, 63 * 512}, {4, 8, 8, 4, 36, 4}, {8}, {36}, {63 * 512}};
  for (const std::vector<int>& steps : cycles)
    for (uint32_t rounding : {half, third})
      for (int count : {2, 8, 12, 16, 20, 24, 32, 48}) {
        SCOPED_TRACE("runs of " + std::to_string(count) + ", steps from " + std::to_string(steps.back()) +
                     (rounding == half ? ", nearest" : ", third"));
        std::vector<int16_t> plane(size_t(64 * count)), plain(plane.size()), wide(plane.size());
        for (auto& c : plane) c = int16_t(int(random() % 32769) - 16384);
        int32_t step[64];
        uint32_t recip[64];
        uint64_t error = 0;
        for (int i = 0; i < 64; ++i) {
          step[i] = steps[size_t(i) % steps.size()];
          recip[i] = ((1u << 19) + uint32_t(step[i]) / 2) / uint32_t(step[i]);
          error += vyxprores::QuantisePlain(plane.data() + i * count, plain.data() + i * count, count, step[i],
                                            recip[i], rounding);
        }
        EXPECT_EQ(vyxprores::QuantiseRunsAvx2(plane.data(), wide.data(), count, step, recip, rounding), error);
        EXPECT_EQ(wide, plain);
        if (avx512) {
          std::vector<int16_t> widest(plane.size());
          EXPECT_EQ(vyxprores::QuantiseRunsAvx512(plane.data(), widest.data(), count, step, recip, rounding), error);
          EXPECT_EQ(widest, plain);
        }
      }
}

// The AVX-512 entropy coder writes the plain coder's bytes and counts its
// bits, for the block counts of every slice size and of planes between, on
// levels sparse and dense, ones in runs of every length, levels far past the
// coder's tables, a lone level at the plane's end, no AC level at all, and
// DC levels near and far apart.
TEST(ProResEncoder, EntropyCoderPaths) {
  const bool runs = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512vbmi2") &&
                    __builtin_cpu_supports("bmi2");
  if (!runs) GTEST_SKIP() << "no AVX-512 CD and VBMI2";
  std::mt19937 random(13);
  auto Signed = [&](int magnitude) { return int16_t(random() % 2 ? -magnitude : magnitude); };
  for (int blocks : {1, 2, 3, 4, 8, 12, 16, 24, 31, 32})
    for (int kind = 0; kind < 7; ++kind)
      for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE("blocks " + std::to_string(blocks) + " kind " + std::to_string(kind) + " trial " +
                     std::to_string(trial));
        const int count = 64 * blocks;
        std::vector<int16_t> levels(size_t(count), 0);
        // DC levels all alike, near one another, far apart.
        for (int p = 0; p < blocks; ++p)
          levels[size_t(p)] = trial % 3 == 0 ? int16_t(7) : Signed(int(random() % (trial % 3 == 1 ? 4 : 2048)));
        for (int p = blocks; p < count; ++p) {
          int16_t& l = levels[size_t(p)];
          switch (kind) {
            case 0: l = random() % 8 == 0 ? Signed(1 + int(random() % 3)) : 0; break;
            case 1: l = Signed(1 + int(random() % 200)); break;
            case 2: l = random() % 3 == 0 ? Signed(random() % 16 == 0 ? 16383 : 1 + int(random() % 4096)) : 0; break;
            case 3: l = p == count - 1 ? Signed(1 + int(random() % 300)) : 0; break;
            case 4: break;
            case 5: l = random() % (1 + trial) == 0 ? Signed(1) : 0; break;
            default: l = int(random() % count) > p ? Signed(1 + int(random() % 300)) : 0; break;
          }
        }
        std::vector<uint64_t> nonzero(size_t(blocks), 0);
        for (int p = 0; p < count; ++p) nonzero[size_t(p / 64)] |= uint64_t(levels[size_t(p)] != 0) << (p % 64);
        // Room for every code at its longest and the 8 bytes a put may store past the end.
        std::vector<uint8_t> plain(size_t(8 * count + 16), 0), vector(plain.size(), 0x5A);
        const size_t bytes = vyxprores::CodePlane(levels.data(), nonzero.data(), blocks, plain.data());
        ASSERT_EQ(vyxprores::CodePlaneAvx512(levels.data(), nonzero.data(), blocks, vector.data()), bytes);
        ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + ptrdiff_t(bytes), vector.begin()));
        ASSERT_EQ(vyxprores::CodePlaneAvx512(levels.data(), nonzero.data(), blocks, nullptr),
                  vyxprores::CodePlane(levels.data(), nonzero.data(), blocks, nullptr));
      }
}

}  // namespace
