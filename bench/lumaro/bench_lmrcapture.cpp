// Recording 2160p 59.94 from a simulated device through the capture engine
// into a movie.
//
// Uncompressed (v210): the device runs on the system clock at 59.94 fps; the
// engine streams for a second, as it does in the application before a
// recording, then records 90 frames into a movie in a folder on tmpfs
// (/dev/shm; the private home when that is not tmpfs). Reported: CPU time
// of the process per written frame, frames per second from record start to
// the last frame written, drops (device frames missing between the first
// and the last recorded frame, from reading the movie back) and the engine's
// dropped-frame events, beside the yardstick: a plain write() of as many
// frames of the device's picture to a file in the same folder, with that
// folder's write bandwidth. The simulated card's own CPU per frame (making
// its picture and copying it out of its ring, which real hardware does
// without the CPU) is measured on its own and shown beside. Before timing, a short recording is read back
// with ffmpeg and each of its frames compared with the device's picture of
// that frame.
//
// ProRes 422 HQ: the stepped clock moves a frame whenever the engine has
// taken the last one, or at once while the device's ring holds fewer than
// the two frames a capture read needs, so the figures are what the pipeline
// can do, with the process given all its processors and then 4, for two
// pictures: the simulated card's grey bands moving eight lines a frame, and
// a camera-like one (plasma with sensor noise, four frames made beforehand
// from a formula and shown back and forth through the simulated card's
// bench hook). Beside them, in the same run: a memcpy of the same bytes, and
// FFmpeg's two ProRes encoders (prores_ks, prores_aw) on the movie's own
// frames (the device's pictures, made beforehand) with a thread for each
// processor the process is given (the engine codes each picture in bands on
// as many threads); only their encode is timed. Ours and theirs: CPU per
// frame, bytes per frame and the PSNR of FFmpeg's decode against the
// device's picture. After recording, every frame of the movie is compared
// with that picture (sample for sample for the bands, by PSNR for the
// camera-like picture, whose noise ProRes does not keep exactly). These
// rows are a throughput figure: no frame is ever late on that clock.
//
// ProRes 422 HQ on the system clock: as the v210 row, the device makes 59.94
// frames a second whether or not the engine keeps up, and the engine records
// 600 frames of the grey bands or of a camera-like picture (plasma with
// sensor noise, film grain on a gradient, a detailed drawing): the frames a
// second it kept and the dropped-frame events it counted show whether it
// keeps time on the machine, at its load.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "lmrcaptureengine.h"
#include "lmrdatasingleton.h"
#include "simclock.h"
#include "simtesthooks.h"
#include "streamsclip.h"
#include "streamsdatablip.h"
#include "streamsdatacontrol.h"
#include "streamsdatadevice.h"
#include "streamsdatamedia.h"
#include "streamsdatavideoimage.h"
#include "streamsdevice.h"
#include "streamsdevicefactory.h"
#include "streamsfourcc.h"
#include "streamspack.h"
#include "vyxbenchbrief.h"
#include "vyxbenchhome.h"
#include "vyxbenchprores.h"
#include "vyxbenchsws.h"
#include "vyxformatzkr4.h"
#include "zkr4devicefeatures.h"
#include "zkr4devicescanner.h"

namespace {

vyxbench::PrivateHome gHome("bench_lmrcapture");

const int kFrames = vyxbench::FullOrBrief(24, 4);
// Frames the engine streams before each recording starts.
const int kStreamFrames = vyxbench::FullOrBrief(60, 6);

using vyxbench::ProcessCpuSeconds;

long long FourKDevice() {
  CZKR4DeviceScanner scanner(true, 256);
  for (uint32_t i = 0; i < scanner.GetNumDevices(); ++i) {
    ZKR4DeviceInfo info;
    if (scanner.GetDeviceInfo(i, info, false) && ZKR4DeviceCanDo4KVideo(info.deviceID)) return i;
  }
  return -1;
}

long long Status(EngineCapture& engine, int key) {
  StreamsDataFrameworkStatus status;
  engine.Query(status);
  return status.QueryInt64(key);
}

// Frames waiting in the device's capture ring.
long long BufferLevel(StreamsDevice& device) {
  StreamsDataDevice record;
  device.Query(record);
  return record.QueryInt64(10);
}

const int kWidth = 3840, kHeight = 2160;
const size_t kFrameBytes = size_t(kWidth / 48 * 128) * kHeight;
// Encoding threads of the capture engine's ProRes path: one per processor given.
int EncodeThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1;
}

// The simulated device's picture, 10-bit 4:2:2 planar: bands of grey,
// Y = 64 + (y + shift) mod 876, Cb = Cr = 512; frame n has shift 8n.
void DevicePicture(AVFrame* f, int shift) {
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t level = uint16_t(64 + (y + shift) % 876);
    auto* luma = reinterpret_cast<uint16_t*>(f->data[0] + size_t(y) * f->linesize[0]);
    auto* cb = reinterpret_cast<uint16_t*>(f->data[1] + size_t(y) * f->linesize[1]);
    auto* cr = reinterpret_cast<uint16_t*>(f->data[2] + size_t(y) * f->linesize[2]);
    for (int x = 0; x < kWidth; ++x) luma[x] = level;
    for (int x = 0; x < kWidth / 2; ++x) cb[x] = cr[x] = 512;
  }
}

// A new 10-bit 4:2:2 planar frame of the device's size, or null.
AVFrame* NewPicture() {
  AVFrame* f = av_frame_alloc();
  f->format = AV_PIX_FMT_YUV422P10LE;
  f->width = kWidth;
  f->height = kHeight;
  if (av_frame_get_buffer(f, 64) < 0) av_frame_free(&f);
  return f;
}

// The movie's video frames as ffmpeg decodes them (10-bit 4:2:2 planar),
// each beside the device's picture at the shift its first column shows.
struct MovieFrames {
  int firstDifference = -1;  // the first frame's largest difference of any sample
  double psnr = 0;           // mean over the frames, dB (99: exact)
  double bytesPerFrame = 0;  // of a coded video frame
  std::vector<int> shifts;   // of each frame
};

// Squared error of two 10-bit 4:2:2 planar pictures, a frame's samples in
// planes one after the other in got, over lines [0, lines).
double SquaredError(const std::vector<uint16_t>& got, const AVFrame* f, int lines, int* worst) {
  double squares = 0;
  size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    const int w = p ? kWidth / 2 : kWidth;
    for (int y = 0; y < kHeight; ++y) {
      if (y >= lines) {
        at += size_t(w);
        continue;
      }
      const auto* row = reinterpret_cast<const uint16_t*>(f->data[p] + size_t(y) * f->linesize[p]);
      for (int x = 0; x < w; ++x, ++at) {
        const int d = int(got[at]) - int(row[x]);
        if (worst) *worst = std::max(*worst, std::abs(d));
        squares += double(d) * d;
      }
    }
  }
  return squares;
}

// camera: the device's pictures when it shows camera-like ones (each frame
// is compared with the closest of them, its index kept in shifts); empty:
// the grey bands.
// frames > 0: the first that many frames alone.
MovieFrames ReadMovie(const std::string& path, const std::vector<AVFrame*>& camera = {}, int frames = 0) {
  MovieFrames movie;
  const std::string limit = frames > 0 ? " -frames:v " + std::to_string(frames) : std::string();
  const std::string command =
      "ffmpeg -v error -i '" + path + "'" + limit + " -f rawvideo -pix_fmt yuv422p10le - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  AVFrame* f = NewPicture();
  if (pipe == nullptr || f == nullptr) {
    if (pipe != nullptr) pclose(pipe);
    av_frame_free(&f);
    return movie;
  }
  std::vector<uint16_t> got(size_t(kWidth) * kHeight * 2);
  double psnr = 0;
  while (fread(got.data(), 2, got.size(), pipe) == got.size()) {
    if (!camera.empty()) {
      // The closest picture by its first lines, then the whole frame.
      int index = 0;
      double best = -1;
      for (size_t i = 0; i < camera.size(); ++i) {
        const double e = SquaredError(got, camera[i], 16, nullptr);
        if (best < 0 || e < best) best = e, index = int(i);
      }
      int worst = 0;
      const double squares = SquaredError(got, camera[size_t(index)], kHeight, &worst);
      if (movie.shifts.empty()) movie.firstDifference = worst;
      movie.shifts.push_back(index);
      psnr += squares == 0 ? 99 : 10 * std::log10(1023.0 * 1023.0 * double(got.size()) / squares);
      continue;
    }
    // ProRes may move flat grey by a step: the shift whose first column is closest.
    int shift = 0;
    long long best = -1;
    for (int d = -2; d <= 2; ++d) {
      const int s = (int(got[0]) - 64 + d + 876) % 876;
      long long error = 0;
      for (int y = 0; y < kHeight; ++y) error += std::abs(int(got[size_t(y) * kWidth]) - (64 + (y + s) % 876));
      if (best < 0 || error < best) best = error, shift = s;
    }
    DevicePicture(f, shift);
    int worst = 0;
    double squares = 0;
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
      const int w = p ? kWidth / 2 : kWidth;
      for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(f->data[p] + size_t(y) * f->linesize[p]);
        for (int x = 0; x < w; ++x, ++at) {
          const int d = int(got[at]) - int(row[x]);
          worst = std::max(worst, std::abs(d));
          squares += double(d) * d;
        }
      }
    }
    if (movie.shifts.empty()) movie.firstDifference = worst;
    movie.shifts.push_back(shift);
    psnr += squares == 0 ? 99 : 10 * std::log10(1023.0 * 1023.0 * double(got.size()) / squares);
  }
  pclose(pipe);
  av_frame_free(&f);
  if (!movie.shifts.empty()) movie.psnr = psnr / double(movie.shifts.size());
  // Bytes of the coded frames, as ffprobe lists the video packets.
  const std::string sizes = "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path + "'";
  if (FILE* probe = popen(sizes.c_str(), "r")) {
    double total = 0, count = 0;
    for (long bytes; fscanf(probe, "%ld", &bytes) == 1;) total += double(bytes), ++count;
    pclose(probe);
    if (count > 0) movie.bytesPerFrame = total / count;
  }
  return movie;
}

// The first 4K simulated device, opened for capture at 2160p59.94; null
// (with the reason) when there is none or it does not open.
std::unique_ptr<StreamsDevice> OpenDevice(const char*& failure) {
  long long index = FourKDevice();
  std::unique_ptr<StreamsDevice> device(index >= 0 ? StreamsDeviceFactory::CreateComponent(unsigned(index), true)
                                                   : nullptr);
  if (!device) {
    failure = "no 4K simulated device";
    return nullptr;
  }
  StreamsDataDevice record;
  record.SetType(1, index);
  record.SetType(3, 0x42454E43LL);
  record.SetType(4, 2LL);
  record.SetType(5, 13LL);
  record.SetType(6, 1LL);
  record.SetType(7, (long long)VyxVideoFormatZkr4(ZKR4_FORMAT_4x1920x1080p_5994).Query());
  device->Set(record);
  StreamsDataControl init(1, 34);
  if (device->Open(true) != 0 || device->Write(init) != 0) {
    failure = "device did not open";
    return nullptr;
  }
  return device;
}

// The clip's media: 3840x2160 in the given code at the device's rate, with
// the device's audio as 24-bit interleaved PCM.
StreamsDataMedia ClipMedia(StreamsDevice& device, const char* code) {
  VyxVideoFormat video(VyxVideoFormatZkr4(ZKR4_FORMAT_4x1920x1080p_5994).Query());
  StreamsDataDeviceFeatures features;
  device.Query(features);
  VyxAudioBase audio = features.QueryAudioBase(7);
  audio.SetSize(3);
  audio.SetInterleaved(1);
  StreamsDataMedia media;
  media.SetType(2, (long long)StreamsFourcc(code).Query());
  media.SetType(13, 3840LL);
  media.SetType(14, 2160LL);
  media.SetType(6, video.QueryTimebase());
  media.SetType(7, audio);
  return media;
}

// Opens a clip that writes media into a movie at path.
bool OpenRecordingClip(StreamsClip& clip, const std::string& path, StreamsDataMedia& media, StreamsPack& pack) {
  StreamsDataFile file;
  StreamsPath target(path.c_str());
  file.SetType(1, target);
  file.SetType(2, 1LL);
  clip.Set(file);
  clip.Set(media);
  clip.Connect(pack, 7);
  return clip.Open() == 0;
}

// Opens a capture engine from the device into the clip.
void OpenCaptureEngine(EngineCapture& engine, StreamsDevice& device, StreamsClip& clip, StreamsDataMedia& media,
                       StreamsPack& pack) {
  engine.Connect(device, 1);
  engine.Connect(clip, 2);
  engine.Connect(pack, 7);
  engine.Set(media);
  engine.Open();
}

// The engine command that records frames frames, without preview.
StreamsDataControl RecordStart(long long frames) {
  StreamsDataControl start(1, 13);
  start.SetType(3, frames);
  start.SetType(13, 3LL);  // no preview
  return start;
}

// What the simulated card shows for its life: picture 0 its grey bands,
// else four frames of that camera-like picture (vyxbench::Picture), shown
// back and forth (0 1 2 3 2 1 ...) so that each frame follows a neighbour,
// as a camera's do.
struct ShownPicture {
  std::vector<AVFrame*> frames;  // the camera-like frames, planar; none for the bands
  std::vector<std::vector<uint8_t>> v210;
  explicit ShownPicture(int picture) {
    if (picture == 0) return;
    for (int n = 0; n < 4; ++n) {
      AVFrame* f = NewPicture();
      if (f == nullptr) break;
      vyxbench::DrawPicture(vyxbench::Picture(picture), n, f);
      frames.push_back(f);
      v210.emplace_back(kFrameBytes);
      vyxbench::PackV210(f, v210.back().data(), size_t(kWidth / 48 * 128));
    }
    if (v210.size() != 4) return;
    std::vector<const uint8_t*> shown;
    for (int i : {0, 1, 2, 3, 2, 1}) shown.push_back(v210[size_t(i)].data());
    vyxsim::SetCapturePictures(kWidth, kHeight, shown);
  }
  ~ShownPicture() {
    vyxsim::SetCapturePictures(0, 0, {});
    for (AVFrame* f : frames) av_frame_free(&f);
  }
  ShownPicture(const ShownPicture&) = delete;
  ShownPicture& operator=(const ShownPicture&) = delete;
};

// processors: how many the whole process is pinned to (0: all it may use).
// picture: 0 the grey bands, else the camera-like picture the device
// shows in their place (vyxbench::Picture).
void Record(benchmark::State& state, const char* code, int processors, int picture = 0) {
  std::unique_ptr<vyxbench::PinnedTo> pinned(processors > 0 ? new vyxbench::PinnedTo(processors) : nullptr);
  ShownPicture shownPicture(picture);
  const std::vector<AVFrame*>& camera = shownPicture.frames;
  vyxsim::SteppedClock clock;
  vyxsim::SetClock(&clock);
  const char* failure = nullptr;
  std::unique_ptr<StreamsDevice> device = OpenDevice(failure);
  if (!device) {
    vyxsim::SetClock(nullptr);
    state.SkipWithError(failure);
    return;
  }
  VyxVideoFormat video(VyxVideoFormatZkr4(ZKR4_FORMAT_4x1920x1080p_5994).Query());
  StreamsDataMedia media = ClipMedia(*device, code);
  StreamsPack* pack = LmrDataSingleton::getPointerToPack();

  double fps = 0, drops = 0, cpuPerFrame = 0;
  MovieFrames movie;
  const bool prores = std::string(code) == "apch";
  // FFmpeg's two encoders on the movie's own frames, at as many threads;
  // each keeps its round of least CPU per frame.
  std::map<std::string, vyxbench::ProResFigures> ffmpeg;
  auto yardsticks = [&] {
    std::vector<AVFrame*> frames, made;
    for (int shift : movie.shifts)
      if (!camera.empty()) {
        frames.push_back(camera[size_t(shift)]);
      } else if (AVFrame* f = NewPicture()) {
        DevicePicture(f, shift);
        frames.push_back(f);
        made.push_back(f);
      }
    for (const char* name : {"prores_ks", "prores_aw"}) {
      const vyxbench::ProResFigures f = vyxbench::FfmpegProRes(name, frames, 3, EncodeThreads(), false);
      auto known = ffmpeg.find(name);
      if (known == ffmpeg.end() || (f.cpuPerFrame > 0 && f.cpuPerFrame < known->second.cpuPerFrame))
        ffmpeg[name] = f;
    }
    for (AVFrame* f : made) av_frame_free(&f);
  };
  int recordings = 0;
  auto record = [&]() -> bool {
    // A device's capture stops with the engine that ran it: each recording
    // after the first opens the device again.
    if (recordings++ > 0) {
      device->Close();
      device = OpenDevice(failure);
      if (!device) {
        state.SkipWithError(failure);
        return false;
      }
    }
    std::string path = gHome.Path() + "/bench_" + code + ".mov";
    StreamsClip clip;
    if (!OpenRecordingClip(clip, path, media, *pack)) {
      state.SkipWithError("clip did not open");
      return false;
    }
    EngineCapture engine;
    OpenCaptureEngine(engine, *device, clip, media, *pack);
    const uint64_t period = uint64_t(1e9 / video.QueryFrameRateFps());
    long long last = Status(engine, 0);
    // One frame period, then a wait until the engine has taken the frame.
    // The engine takes a frame only once two wait in the ring; below that
    // nothing happens until the clock moves again.
    auto step = [&](bool recording) {
      clock.Advance(period);
      for (int wait = 0; wait < 5000 && Status(engine, 0) == last && (!recording || Status(engine, 8) < kFrames) &&
                         BufferLevel(*device) >= 2;
           ++wait)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      last = Status(engine, 0);
    };
    // The engine streams before a recording starts, as in the application:
    // a second of frames goes through it first, so that every frame's
    // memory has been filled once before the recording needs it.
    for (int n = 0; n < kStreamFrames; ++n) step(false);
    StreamsDataControl start = RecordStart(kFrames);
    engine.Write(start);
    double cpu0 = ProcessCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    // A take that stops short ends the benchmark rather than the run.
    const auto giveUp = t0 + std::chrono::seconds(30 + 2 * kFrames);
    while (Status(engine, 8) < kFrames && std::chrono::steady_clock::now() < giveUp) step(true);
    if (Status(engine, 8) < kFrames) {
      state.SkipWithError("the engine stopped short of the take's frames");
      engine.Close();
      clip.Close();
      return false;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = (ProcessCpuSeconds() - cpu0) / kFrames;
    if (cpuPerFrame == 0 || cpu < cpuPerFrame) {
      cpuPerFrame = cpu;
      fps = kFrames / seconds;
    }
    drops = std::max(drops, double(Status(engine, 1)));
    StreamsDataControl stop(1, 12);
    engine.Write(stop);
    engine.Close();
    clip.Close();
    // v210 keeps every sample; ProRes HQ may move flat grey by a step.
    movie = ReadMovie(path, camera);
    if (!camera.empty()) {
      // Noise does not survive ProRes sample for sample: its PSNR is the check.
      std::fprintf(stderr, "check %s movie of the %s: %zu frames read, %.2f dB PSNR against the device's pictures\n",
                   code, vyxbench::PictureName(vyxbench::Picture(picture)), movie.shifts.size(), movie.psnr);
      if (movie.shifts.empty()) state.SkipWithError("the movie did not read back");
    } else {
      const int tolerance = std::string(code) == "v210" ? 0 : 2, difference = movie.firstDifference;
      std::fprintf(stderr,
                   "check %s movie, first frame: %s the device's picture (largest difference %d, %d allowed)\n", code,
                   difference < 0 ? "NOT READ, unlike" : difference <= tolerance ? "matches" : "DIFFERS from",
                   difference, tolerance);
      state.counters["max_diff"] = difference;
    }
    std::remove(path.c_str());
    return true;
  };
  // The recording and the yardsticks take turns to go first; the first
  // round records first, so the yardsticks have the movie's frames.
  int round = 0;
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      if (!record()) break;
      if (prores) yardsticks();
    } else {
      if (prores) yardsticks();
      if (!record()) break;
    }
  }
  if (device) device->Close();
  vyxsim::SetClock(nullptr);

  std::vector<uint8_t> src(kFrameBytes, 0x40), dst(kFrameBytes);
  auto c0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    std::memcpy(dst.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(dst.data());
  }
  double memcpyPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / kFrames;
  state.counters["fps"] = fps;
  state.counters["drops"] = drops;
  state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1000;
  state.counters["x_memcpy"] = memcpyPerFrame > 0 ? cpuPerFrame / memcpyPerFrame : 0;
  if (prores) {
    state.counters["threads"] = EncodeThreads();
    state.counters["kb_per_frame"] = movie.bytesPerFrame / 1000;
    state.counters["psnr"] = movie.psnr;
    for (const auto& [name, f] : ffmpeg) {
      const std::string n = name.substr(7);
      state.counters[n + "_ms_per_frame"] = f.cpuPerFrame * 1000;
      state.counters[n + "_fps"] = f.wallPerFrame > 0 ? 1 / f.wallPerFrame : 0;
      state.counters[n + "_kb_per_frame"] = f.bytesPerFrame / 1000;
      state.counters[n + "_psnr"] = f.psnr;
      // CPU per frame, ours (the whole capture) over the encoder's alone,
      // and our bytes per frame over its own: the two encoders do not
      // write as many bytes.
      state.counters["x_prores_" + n] = f.cpuPerFrame > 0 ? cpuPerFrame / f.cpuPerFrame : 0;
      state.counters["bytes_x_" + n] = f.bytesPerFrame > 0 ? movie.bytesPerFrame / f.bytesPerFrame : 0;
    }
  }
}

const int kV210Frames = vyxbench::FullOrBrief(90, 8), kCheckFrames = 8, kStreamMs = vyxbench::FullOrBrief(1000, 200);
const int kRowBytes = kWidth / 48 * 128;

// The device's picture in v210 at a shift: line y is grey at luma
// 64 + (y + shift) mod 876 with Cb = Cr = 512 (frame n has shift 8n).
void V210Picture(uint8_t* frame, long long shift) {
  for (int y = 0; y < kHeight; ++y) {
    const uint32_t level = uint32_t(64 + (y + shift) % 876);
    const uint32_t even = 512u | (level << 10) | (512u << 20), odd = level | (512u << 10) | (level << 20);
    auto* words = reinterpret_cast<uint32_t*>(frame + size_t(y) * kRowBytes);
    for (int i = 0; i < kRowBytes / 4; i += 2) {
      words[i] = even;
      words[i + 1] = odd;
    }
  }
}

// A new folder on tmpfs: under /dev/shm when that is one, else under the
// private home.
std::string TmpfsFolder() {
  struct statfs fs {};
  const bool shm = statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC;
  std::string pattern = (shm ? std::string("/dev/shm") : gHome.Path()) + "/bench_lmrcapture.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) != nullptr ? std::string(name.data()) : gHome.Path();
}

struct RecordFigures {
  long long written = 0, drops = 0;
  double seconds = 0, cpu = 0;
};

// Records frames frames into a movie at path while the device runs on the
// system clock: from record start until the last frame is written.
// msPerFrame: how long the recording may take a frame before it is given up.
RecordFigures RecordMovie(StreamsDevice& device, StreamsDataMedia& media, const std::string& path, int frames,
                          int msPerFrame = 50) {
  RecordFigures figures;
  StreamsPack* pack = LmrDataSingleton::getPointerToPack();
  StreamsClip clip;
  if (!OpenRecordingClip(clip, path, media, *pack)) return figures;
  {
    EngineCapture engine;
    OpenCaptureEngine(engine, device, clip, media, *pack);
    // The engine streams before a recording starts, as in the application:
    // every frame it hands on has been filled once.
    const auto streaming = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStreamMs);
    while (Status(engine, 0) == 0 || std::chrono::steady_clock::now() < streaming)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StreamsDataControl start = RecordStart(frames);
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(2000 + msPerFrame * frames);
    engine.Write(start);
    while (Status(engine, 8) < frames && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    figures.written = Status(engine, 8);
    figures.drops = Status(engine, 1);
    StreamsDataControl stop(1, 12);
    engine.Write(stop);
    engine.Close();
    clip.Close();
    figures.cpu = ProcessCpuSeconds() - cpu0;
  }
  return figures;
}

struct MovieCheck {
  long long frames = 0, matching = 0, gaps = 0, missing = 0;
  bool ordered = true;
};

// The movie's video frames as stored (ffmpeg copies them out untouched):
// how many there are, how many equal the device's picture at the shift
// their first line shows, whether those shifts follow the device's frames
// in order, and the gaps between them (device frames not recorded).
MovieCheck CheckMovie(const std::string& path) {
  MovieCheck check;
  const std::string command = "ffmpeg -v error -i '" + path + "' -map 0:v:0 -c copy -f rawvideo - 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return check;
  std::vector<uint8_t> got(kFrameBytes), want(kFrameBytes);
  long long last = -1;
  while (fread(got.data(), 1, kFrameBytes, pipe) == kFrameBytes) {
    uint32_t first;
    std::memcpy(&first, got.data(), 4);
    const long long shift = (static_cast<long long>((first >> 10) & 0x3FF) - 64 + 876) % 876;
    V210Picture(want.data(), shift);
    check.matching += std::memcmp(got.data(), want.data(), kFrameBytes) == 0;
    if (last >= 0) {
      // Frames step 8 lines; a short recording never wraps past 876 lines.
      const long long step = (shift - last + 876) % 876;
      if (step == 0 || step % 8 != 0) {
        check.ordered = false;
      } else if (step != 8) {
        ++check.gaps;
        check.missing += step / 8 - 1;
      }
    }
    last = shift;
    ++check.frames;
  }
  pclose(pipe);
  return check;
}

// The simulated card's own share: CPU per frame of reading frames frames
// straight from the device (its picture made, then copied out of its ring)
// into four frame records in turn, more than the caches hold as the
// engine's frames are, at the device's pace.
double CardCpuPerFrame(StreamsDevice& device, int frames) {
  std::vector<std::unique_ptr<StreamsDataFrame>> records;
  for (int i = 0; i < 4; ++i) {
    records.emplace_back(new StreamsDataFrame);
    records.back()->AddData(new StreamsDataVideoImage, false);
    records.back()->AddData(new StreamsDataBlip, false);
  }
  StreamsDataControl start(1, 7), stop(1, 12);
  device.Write(start);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000 + 50 * frames);
  int turn = 0;
  auto readFrames = [&](int count) {
    int read = 0;
    while (read < count && std::chrono::steady_clock::now() < deadline) {
      if (device.Read(*records[size_t(turn) % records.size()]) == 0) {
        ++read;
        ++turn;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return read;
  };
  // Each record's memory is filled once before the clock starts, as the
  // engine's frames are by the time it records.
  readFrames(int(records.size()) + 1);
  const double cpu0 = ProcessCpuSeconds();
  const int read = readFrames(frames);
  const double cpu = ProcessCpuSeconds() - cpu0;
  device.Write(stop);
  return read > 0 ? cpu / read : 0;
}

struct WriteFigures {
  double seconds = 0, cpu = 0;
  bool ok = false;
};

// The yardstick: a plain write() of frames frames of the device's picture
// (four made beforehand, taken in turn), one call per frame continued after
// a short write, to a new file in folder, closed; then the file is removed.
WriteFigures PlainWrite(const std::string& folder, int frames) {
  WriteFigures figures;
  std::vector<std::vector<uint8_t>> pictures(4, std::vector<uint8_t>(kFrameBytes));
  for (size_t i = 0; i < pictures.size(); ++i) V210Picture(pictures[i].data(), long(8 * i));
  const std::string path = folder + "/plain.v210";
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  figures.ok = fd >= 0;
  for (int n = 0; figures.ok && n < frames; ++n) {
    const uint8_t* p = pictures[size_t(n) % pictures.size()].data();
    size_t left = kFrameBytes;
    while (left > 0) {
      const ssize_t done = ::write(fd, p, left);
      if (done <= 0) {
        figures.ok = false;
        break;
      }
      p += done;
      left -= size_t(done);
    }
  }
  if (fd >= 0) ::close(fd);
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  figures.cpu = ProcessCpuSeconds() - cpu0;
  ::unlink(path.c_str());
  return figures;
}

void BM_Record2160p5994V210(benchmark::State& state) {
  vyxsim::SetClock(nullptr);
  const char* failure = nullptr;
  std::unique_ptr<StreamsDevice> device = OpenDevice(failure);
  if (!device) {
    state.SkipWithError(failure);
    return;
  }
  StreamsDataMedia media = ClipMedia(*device, "v210");
  const std::string folder = TmpfsFolder();
  const std::string movie = folder + "/bench_v210.mov";

  // A check, not a timed run: the engine may take its time on a busy machine.
  const RecordFigures short_run = RecordMovie(*device, media, movie, kCheckFrames, 1000);
  const MovieCheck check = CheckMovie(movie);
  std::remove(movie.c_str());
  const bool good = short_run.written == kCheckFrames && check.frames == kCheckFrames &&
                    check.matching == check.frames && check.ordered;
  std::fprintf(stderr,
               "check v210 movie in %s: %lld of %d frames recorded, %lld read back, %lld of them equal to the device's "
               "picture of their frame, %s, %lld gaps: %s\n",
               folder.c_str(), short_run.written, kCheckFrames, check.frames, check.matching,
               check.ordered ? "in order" : "OUT OF ORDER", check.gaps, good ? "matches" : "DIFFERS");
  state.counters["check_ok"] = good ? 1 : 0;

  // Two rounds, the recording and the plain write taking turns to go
  // first; each side keeps its round of least CPU per frame.
  RecordFigures ours;
  MovieCheck recorded;
  WriteFigures plain;
  auto perFrame = [](const RecordFigures& f) { return f.written > 0 ? f.cpu / double(f.written) : 0; };
  int round = 0;
  for (auto _ : state) {
    auto record = [&] {
      // A device's capture stops with the engine that ran it: each
      // recording opens its own.
      if (device) device->Close();
      device = OpenDevice(failure);
      if (!device) return;
      const RecordFigures run = RecordMovie(*device, media, movie, kV210Frames);
      state.PauseTiming();
      const MovieCheck check = CheckMovie(movie);
      state.ResumeTiming();
      std::remove(movie.c_str());
      if (ours.written == 0 || (run.written > 0 && perFrame(run) < perFrame(ours))) {
        ours = run;
        recorded = check;
      }
    };
    auto write = [&] {
      const WriteFigures run = PlainWrite(folder, kV210Frames);
      if (!plain.ok || (run.ok && run.cpu < plain.cpu)) plain = run;
    };
    if (round++ % 2 == 0) {
      record();
      write();
    } else {
      write();
      record();
    }
  }
  std::fprintf(stderr, "check v210 movie of the timed run: %lld of %d frames recorded, %lld read back, %lld equal to the "
               "device's picture of their frame, %s, %lld device frames missing\n",
               ours.written, kV210Frames, recorded.frames, recorded.matching, recorded.ordered ? "in order" : "OUT OF ORDER",
               recorded.missing);
  if (device) device->Close();
  device = OpenDevice(failure);
  const double card = device ? CardCpuPerFrame(*device, kV210Frames) : 0;
  if (device) device->Close();
  if (folder != gHome.Path()) ::rmdir(folder.c_str());

  const double oursPerFrame = ours.written > 0 ? ours.cpu / double(ours.written) : 0;
  const double plainPerFrame = plain.ok ? plain.cpu / kV210Frames : 0;
  state.counters["frames"] = double(ours.written);
  state.counters["fps"] = ours.seconds > 0 ? double(ours.written) / ours.seconds : 0;
  // Device frames between the first and the last recorded one that are not
  // in the movie, and the engine's own count of dropped-frame events.
  state.counters["drops"] = double(recorded.missing);
  state.counters["drop_events"] = double(ours.drops);
  state.counters["cpu_ms_per_frame"] = oursPerFrame * 1000;
  state.counters["write_ms_per_frame"] = plainPerFrame * 1000;
  state.counters["write_GBps"] = plain.ok && plain.seconds > 0 ? double(kFrameBytes) * kV210Frames / plain.seconds / 1e9 : 0;
  state.counters["x_write"] = plainPerFrame > 0 ? oursPerFrame / plainPerFrame : 0;
  // Without the simulated card's work, which real hardware does by DMA.
  state.counters["card_ms_per_frame"] = card * 1000;
  state.counters["x_write_less_card"] = plainPerFrame > 0 ? (oursPerFrame - card) / plainPerFrame : 0;
}
BENCHMARK(BM_Record2160p5994V210)->Iterations(vyxbench::FullOrBrief(2, 1))->Unit(benchmark::kMillisecond)->UseRealTime();

// Args: processors the process is pinned to (0: all; all go first, so that
// the shared coding pool has a thread for each) and the picture: 0 the grey
// bands, 1 plasma with sensor noise (the camera-like picture).
void BM_Record2160p5994ProResHQSteppedThroughput(benchmark::State& state) {
  Record(state, "apch", int(state.range(0)), int(state.range(1)));
}
BENCHMARK(BM_Record2160p5994ProResHQSteppedThroughput)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Iterations(vyxbench::FullOrBrief(2, 1))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const int kSystemClockFrames = vyxbench::FullOrBrief(600, 6);

// Video frames of a movie as ffprobe counts its packets; -1 when it cannot.
long long MovieFrameCount(const std::string& path) {
  const std::string command =
      "ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 '" +
      path + "' 2>/dev/null";
  long long count = -1;
  if (FILE* probe = popen(command.c_str(), "r")) {
    if (fscanf(probe, "%lld", &count) != 1) count = -1;
    pclose(probe);
  }
  return count;
}

// ProRes HQ on the system clock, as the v210 row runs: the device makes
// 59.94 frames a second whether or not the engine keeps up, and the engine
// records kSystemClockFrames of them into a movie in the private home.
// Arg: the picture, 0 the grey bands, else the camera-like one
// (vyxbench::Picture). Reported: frames written, frames a second from
// record start to the last frame written, the engine's dropped-frame events
// and the process's CPU per written frame. Checked: ffprobe counts as many
// frames in the movie as were written, and its first frames decode to the
// device's picture (sample for sample but for a step on the bands, by PSNR
// on the camera-like pictures).
void BM_Record2160p5994ProResHQSystemClock(benchmark::State& state) {
  const int picture = int(state.range(0));
  ShownPicture shown(picture);
  vyxsim::SetClock(nullptr);
  const char* failure = nullptr;
  std::unique_ptr<StreamsDevice> device;
  RecordFigures run;
  const std::string path = gHome.Path() + "/bench_apch_system_clock.mov";
  for (auto _ : state) {
    // A device's capture stops with the engine that ran it: each recording opens its own.
    if (device) device->Close();
    device = OpenDevice(failure);
    if (!device) {
      state.SkipWithError(failure);
      break;
    }
    StreamsDataMedia media = ClipMedia(*device, "apch");
    // A brief run waits as long as a starved machine takes: the device's
    // frames the engine missed meanwhile are drops, counted, not a fault.
    run = RecordMovie(*device, media, path, kSystemClockFrames, vyxbench::FullOrBrief(200, 10000));
    state.PauseTiming();
    const long long counted = MovieFrameCount(path);
    const MovieFrames movie = ReadMovie(path, shown.frames, vyxbench::FullOrBrief(4, 1));
    state.ResumeTiming();
    std::remove(path.c_str());
    bool good = run.written == kSystemClockFrames && counted == run.written && !movie.shifts.empty();
    if (shown.frames.empty()) {
      good = good && movie.firstDifference >= 0 && movie.firstDifference <= 2;
      std::fprintf(stderr,
                   "check apch movie on the system clock: %lld of %d frames written, %lld in the movie, %lld drop "
                   "events, its first frame's largest difference from the device's picture %d (2 allowed): %s\n",
                   run.written, kSystemClockFrames, counted, run.drops, movie.firstDifference,
                   good ? "matches" : "DIFFERS");
    } else {
      // Noise does not survive ProRes sample for sample: its PSNR is the check.
      good = good && movie.psnr >= 25;
      std::fprintf(stderr,
                   "check apch movie of the %s on the system clock: %lld of %d frames written, %lld in the movie, "
                   "%lld drop events, %.2f dB PSNR of its first frames against the device's pictures (25 needed): %s\n",
                   vyxbench::PictureName(vyxbench::Picture(picture)), run.written, kSystemClockFrames, counted,
                   run.drops, movie.psnr, good ? "matches" : "DIFFERS");
    }
    if (run.written != kSystemClockFrames) {
      state.SkipWithError("the engine did not write every frame of the recording in the time allowed");
      break;
    }
    if (!good) {
      state.SkipWithError("the movie is not the device's frames");
      break;
    }
  }
  if (device) device->Close();
  state.counters["frames"] = double(run.written);
  state.counters["fps"] = run.seconds > 0 ? double(run.written) / run.seconds : 0;
  state.counters["drop_events"] = double(run.drops);
  state.counters["cpu_ms_per_frame"] = run.written > 0 ? run.cpu / double(run.written) * 1000 : 0;
}
BENCHMARK(BM_Record2160p5994ProResHQSystemClock)
    ->Arg(0)
    ->Arg(int(vyxbench::Picture::Plasma))
    ->Arg(int(vyxbench::Picture::Grain))
    ->Arg(int(vyxbench::Picture::Drawing))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
