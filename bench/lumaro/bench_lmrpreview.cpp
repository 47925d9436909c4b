// The viewer's preview path at 2160p59.94, per frame: the capture engine
// scales and converts a 3840 x 2160 picture to the screen's BGRA window
// size, the video screen copies it, and the screen paints it; beside a
// memcpy of the 2160p picture and of the window-sized image in the same run.
// The memcpy yardsticks make no picture: before timing, what the screen
// paints from a smooth picture is compared with libswscale's scaling and
// conversion of it to the window size instead (BT.601: the image library's
// 4:2:2 to BGRA step uses it at every size).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrvideoscreen.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "vyxbenchhome.h"
#include "vyxbenchlines.h"
#include "vyxbenchsws.h"

namespace {

const int kWidth = 3840, kHeight = 2160;
// The picture area of a default-sized viewer.
const int kScreenWidth = 720, kScreenHeight = 405;

QApplication& App() {
  static int argc = 1;
  static char name[] = "lumaro_bench_lmrpreview";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}

double MemcpyMs(size_t bytes) {
  std::vector<uint8_t> a(bytes, 0x5a), b(bytes);
  std::memcpy(b.data(), a.data(), bytes);
  const int rounds = 20;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    a[size_t(i)] = uint8_t(i);
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / rounds;
}

// A mid-grey ramp in the source format.
void MakePicture(StreamsDataVideoImage& image, uint32_t fourcc) {
  StreamsFourcc format(fourcc);
  long long rowBytes = format.QueryBufferSize(kWidth);
  image.SetType(4, (long long)fourcc);
  image.SetType(1, (long long)kWidth);
  image.SetType(2, (long long)kHeight);
  image.SetType(5, rowBytes);
  image.SetType(10, rowBytes * kHeight);
  uint8_t* p = static_cast<uint8_t*>(image.QueryPointer(8));
  for (long long i = 0; i < rowBytes * kHeight; ++i) p[i] = uint8_t(0x40 + (i % 97));
}

// A smooth picture for the check, as 10-bit Cb Y Cr Y lines: luma rising
// left to right, blue difference top to bottom, red difference flat.
std::vector<uint16_t> SmoothSamples() {
  std::vector<uint16_t> s(size_t(kWidth) * 2 * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; x += 2) {
      uint16_t* q = &s[(size_t(y) * kWidth + x) * 2];
      q[0] = uint16_t(256 + y * 512 / kHeight);
      q[1] = uint16_t(64 + x * 876 / kWidth);
      q[2] = uint16_t(448);
      q[3] = uint16_t(64 + (x + 1) * 876 / kWidth);
    }
  return s;
}

// The samples in the source format (v210, or 2vuy of their high 8 bits).
void MakeSmoothPicture(StreamsDataVideoImage& image, uint32_t fourcc, const std::vector<uint16_t>& samples) {
  MakePicture(image, fourcc);
  const long long rowBytes = image.QueryInt64(5);
  uint8_t* p = static_cast<uint8_t*>(image.QueryPointer(8));
  std::memset(p, 0, size_t(rowBytes * kHeight));
  const bool v210 = fourcc == StreamsFourccCode('v', '2', '1', '0');
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t* line = &samples[size_t(y) * kWidth * 2];
    uint8_t* row = p + y * rowBytes;
    for (size_t n = 0; n < size_t(kWidth) * 2; ++n) {
      if (!v210) {
        row[n] = uint8_t(line[n] >> 2);
        continue;
      }
      // Three samples a little-endian word, from bit 0.
      uint32_t word;
      std::memcpy(&word, row + n / 3 * 4, 4);
      word |= uint32_t(line[n]) << (10 * (n % 3));
      std::memcpy(row + n / 3 * 4, &word, 4);
    }
  }
}

// libswscale's BGRA of the samples at the window size (BT.601, video range
// in, full range out).
std::vector<uint8_t> SwscaleWindow(const std::vector<uint16_t>& samples, bool tenBits) {
  vyxbench::Sws sws(kWidth, kHeight, tenBits ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P, kScreenWidth,
                    kScreenHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND);
  const int bytes = tenBits ? 2 : 1;
  std::vector<uint8_t> planes[3] = {std::vector<uint8_t>(size_t(kWidth) * kHeight * bytes),
                                    std::vector<uint8_t>(size_t(kWidth / 2) * kHeight * bytes),
                                    std::vector<uint8_t>(size_t(kWidth / 2) * kHeight * bytes)};
  for (size_t i = 0; i < samples.size(); i += 4) {
    const size_t pair = i / 4;
    const uint16_t v[4] = {samples[i + 1], samples[i + 3], samples[i], samples[i + 2]};  // Y0 Y1 Cb Cr
    const size_t at[4] = {2 * pair, 2 * pair + 1, pair, pair};
    std::vector<uint8_t>* to[4] = {&planes[0], &planes[0], &planes[1], &planes[2]};
    for (int k = 0; k < 4; ++k) {
      if (tenBits)
        std::memcpy(to[k]->data() + 2 * at[k], &v[k], 2);
      else
        (*to[k])[at[k]] = uint8_t(v[k] >> 2);
    }
  }
  std::vector<uint8_t> out(size_t(kScreenWidth) * kScreenHeight * 4);
  const uint8_t* s[4] = {planes[0].data(), planes[1].data(), planes[2].data(), nullptr};
  const int ss[4] = {kWidth * bytes, kWidth / 2 * bytes, kWidth / 2 * bytes, 0};
  uint8_t* d[4] = {out.data(), nullptr, nullptr, nullptr};
  const int ds[4] = {kScreenWidth * 4, 0, 0, 0};
  sws.Scale(s, ss, d, ds);
  return out;
}

void PreviewPath(benchmark::State& state, uint32_t fourcc) {
  vyxbench::PrivateHome home("bench_lmrpreview");
  App();
  EngineCapture engine;
  LmrVideoScreen screen;
  screen.resize(kScreenWidth, kScreenHeight);
  screen.Open();
  engine.Connect(screen, 6);

  StreamsDataFrame frame, work1, work2;
  StreamsDataVideoImage* source = new StreamsDataVideoImage;
  MakePicture(*source, fourcc);
  const size_t sourceBytes = size_t(source->QueryInt64(10));
  frame.AddData(source, false);
  work1.AddData(new StreamsDataVideoImage, false);
  work2.AddData(new StreamsDataVideoImage, false);
  QImage canvas(kScreenWidth, kScreenHeight, QImage::Format_ARGB32_Premultiplied);

  {
    // We truncate where libswscale rounds: the 8-bit luma and chroma the
    // matrix takes (up to 1.2 and 2.0 apart after it) and the result (1);
    // on a smooth picture the two scalers' filters add less than 1.
    const std::vector<uint16_t> samples = SmoothSamples();
    StreamsDataFrame smooth;
    auto* picture = new StreamsDataVideoImage;
    MakeSmoothPicture(*picture, fourcc, samples);
    smooth.AddData(picture, false);
    engine.DisplayFrame(smooth, work1, work2);
    canvas.fill(0);
    screen.render(&canvas);
    const std::vector<uint8_t> theirs = SwscaleWindow(samples, fourcc == StreamsFourccCode('v', '2', '1', '0'));
    std::vector<uint8_t> painted(theirs.size());
    for (int y = 0; y < kScreenHeight; ++y)
      std::memcpy(painted.data() + size_t(y) * kScreenWidth * 4, canvas.constScanLine(y), size_t(kScreenWidth) * 4);
    const std::string what = std::string(fourcc == StreamsFourccCode('v', '2', '1', '0') ? "v210" : "2vuy") +
                             " preview painted, against libswscale's window-sized BGRA, BT.601";
    vyxbench::CheckOutput(state, what.c_str(), painted.data(), theirs.data(), painted.size(), vyxbench::Samples(), 5);
  }

  double engineMs = 0, paintMs = 0;
  long long frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine.DisplayFrame(frame, work1, work2);
    auto t1 = std::chrono::steady_clock::now();
    screen.render(&canvas);
    auto t2 = std::chrono::steady_clock::now();
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    paintMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++frames;
  }
  QCoreApplication::processEvents();
  const double perFrame = (engineMs + paintMs) / double(frames);
  const double bigCopy = MemcpyMs(sourceBytes);
  const double windowCopy = MemcpyMs(size_t(kScreenWidth) * kScreenHeight * 4);
  state.counters["scale_convert_copy_ms"] = engineMs / double(frames);
  state.counters["paint_ms"] = paintMs / double(frames);
  state.counters["preview_ms_per_frame"] = perFrame;
  state.counters["memcpy_2160p_ms"] = bigCopy;
  state.counters["memcpy_window_ms"] = windowCopy;
  state.counters["preview_over_memcpy_2160p"] = bigCopy > 0 ? perFrame / bigCopy : 0;
  state.counters["preview_over_memcpy_window"] = windowCopy > 0 ? perFrame / windowCopy : 0;
  state.counters["budget_share_5994"] = perFrame / (1001.0 / 60.0);
}

void BM_Preview_v210_2160p5994(benchmark::State& state) {
  PreviewPath(state, StreamsFourccCode('v', '2', '1', '0'));
}
void BM_Preview_2vuy_2160p5994(benchmark::State& state) {
  PreviewPath(state, StreamsFourccCode('2', 'v', 'u', 'y'));
}

}  // namespace

BENCHMARK(BM_Preview_v210_2160p5994)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Preview_2vuy_2160p5994)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
