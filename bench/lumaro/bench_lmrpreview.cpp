// The viewer's preview path at 2160p59.94, per frame: the capture engine
// scales and converts a 3840 x 2160 picture to the screen's BGRA window
// size, the video screen copies it, and the screen paints it; beside a
// memcpy of the 2160p picture and of the window-sized image in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lmrcaptureengine.h"
#include "lmrvideoscreen.h"
#include "streamsdataframe.h"
#include "streamsdatavideoimage.h"
#include "streamsfourcc.h"
#include "vyxbenchhome.h"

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
