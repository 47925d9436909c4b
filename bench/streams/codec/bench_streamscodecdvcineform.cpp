// 1080-line DVCPRO HD and 1080p CineForm through their modules and
// libraries beside libavcodec's dvvideo and cfhd coders called directly on
// the same picture.
#include <cstdlib>
#include <string>

#include "benchcodec.h"
#include "streamscodeccineform.h"
#include "streamscodecmainconcept.h"
#include "vyxbenchhome.h"
#include "vyxplatform.h"

using namespace benchcodec;

namespace {

// Serves both directions. The libavcodec encoder is opened for decoding too, because it makes the
// coded frame that both decoders then read.
void DvCase(benchmark::State& state, bool encode) {
  StreamsCodecMainConcept codec;
  // Opening comes before anything is allocated from libavcodec, so this early return has nothing
  // to free.
  if (codec.Open() != 0) {
    state.SkipWithError("the DV frameworks are not beside the benchmark");
    return;
  }
  // DVCPRO HD stores 1080-line pictures at 50 Hz with 1440 samples a line, so the shared 1920
  // width does not apply.
  const int w = 1440, h = 1080;
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P, w, h);
  // DVCPRO HD 1080i50 needs the 25 Hz rate.
  AVCodecContext* enc = OpenEncoder("dvvideo", AV_PIX_FMT_YUV422P, w, h, nullptr, 0, false, AVRational{1, 25});
  if (encode)
    CompareEncode(state, codec, "2vuy", "dvh5", w, h, enc, frame);
  else
    CompareDecode(state, codec, "dvh5", "2vuy", w, h, enc, frame, AV_CODEC_ID_DVVIDEO);
  av_frame_free(&frame);
  // enc may be null here if the encoder did not open; freeing a null context does nothing.
  avcodec_free_context(&enc);
}

void BM_DvEncodeDvcproHd(benchmark::State& state) { DvCase(state, true); }
void BM_DvDecodeDvcproHd(benchmark::State& state) { DvCase(state, false); }
// Wall-clock time is used because coders may work on several threads, whose CPU time the main
// thread's figure would miss.
BENCHMARK(BM_DvEncodeDvcproHd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DvDecodeDvcproHd)->Unit(benchmark::kMillisecond)->UseRealTime();

void CineformCase(benchmark::State& state, bool encode) {
  // The libraries live in the machine-wide CineForm folder, here below a private root.
  vyxbench::PrivateHome home("bench_cineform");
  const std::string folder = vyxplatform::MapFolder("/Library/Application Support/CineForm/Libs");
  vyxplatform::MakeFolders(folder, 0755);
  for (const char* name : {"libCFHDEncoder.so", "libCFHDDecoder.so"}) {
    // The paths are quoted for the shell because the folder name contains a space.
    const std::string command = std::string("cp '") + VYX_CODEC_LIBDIR + "/" + name + "' '" + folder + "/'";
    // A failed copy only ends the loop. Whether the benchmark can run is decided by Open below,
    // which reports the missing libraries.
    if (std::system(command.c_str()) != 0) break;
  }
  // Declared after home, so the codec is destroyed first, and opened only once the libraries have
  // been copied.
  StreamsCodecCineform codec;
  if (codec.Open() != 0) {
    state.SkipWithError("the CineForm libraries are not installed");
    return;
  }
  // The cfhd encoder takes 4:2:2 at 10 bits, not 8, so the frame is made in that format while our
  // module is handed 2vuy.
  AVFrame* frame = PlanarPicture(AV_PIX_FMT_YUV422P10LE, kWidth, kHeight);
  AVCodecContext* enc = OpenEncoder("cfhd", AV_PIX_FMT_YUV422P10LE, kWidth, kHeight, nullptr);
  if (encode)
    CompareEncode(state, codec, "2vuy", "CFHD", kWidth, kHeight, enc, frame);
  else
    CompareDecode(state, codec, "CFHD", "2vuy", kWidth, kHeight, enc, frame, AV_CODEC_ID_CFHD);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
}

void BM_CineformEncode1080(benchmark::State& state) { CineformCase(state, true); }
void BM_CineformDecode1080(benchmark::State& state) { CineformCase(state, false); }
BENCHMARK(BM_CineformEncode1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CineformDecode1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
