// Arbitrary bytes as a coded frame and its sample description handed to a
// codec module's decompress: byte 0 picks the module, code and size (bytes 1
// and 2 give the size, in 16-pixel units, where any size is allowed), byte 3
// the target layout, byte 4 half the number of following bytes that are the sample
// description; the rest is the sample. Nothing may be read past either
// buffer nor written past the target.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzztemp.h"
#include "streamscodecaviddnx.h"
#include "streamscodeccineform.h"
#include "streamscodecmainconcept.h"
#include "streamscodecvt.h"
#include "streamsdynlib.h"
#include "vyxplatform.h"

namespace {

uint32_t Code(const char* s) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
         static_cast<uint32_t>(s[3]);
}

struct Choice {
  int module;  // 0 video toolbox, 1 DNxHD, 2 CineForm, 3 DV
  const char* code;
  int width, height, field;  // 0 x 0: from bytes 1 and 2
};
const Choice kChoices[] = {
    {0, "apch", 0, 0, 0},       {0, "apcn", 0, 0, 0},       {0, "apco", 0, 0, 0},       {0, "ap4h", 0, 0, 0},
    {1, "AVdn", 1280, 720, 0},  {1, "AVdn", 1920, 1080, 0}, {1, "AVdn", 1920, 1080, 2}, {1, "AVdh", 2048, 1080, 0},
    {2, "CFHD", 0, 0, 0},       {3, "dvc ", 720, 480, 1},   {3, "dv5p", 720, 576, 1},   {3, "dvh5", 1440, 1080, 2},
};
const char* const kTargets[] = {"v210", "2vuy", "BGRA", "R10k", "ARGB"};

StreamsCodec* Make(int which) {
  switch (which) {
    case 0: return new StreamsCodecVt;
    case 1: return new StreamsCodecAvidDnx;
    case 2: return new StreamsCodecCineform;
    default: return new StreamsCodecMainConcept;
  }
}

StreamsCodec* Module(int which) {
  static std::unique_ptr<StreamsCodec> modules[4];
  static bool tried[4] = {};
  if (!tried[which]) {
    tried[which] = true;
    modules[which].reset(Make(which));
    if (modules[which]->Open() != 0) modules[which].reset();
  }
  return modules[which].get();
}

}  // namespace

// The CineForm libraries are looked for in the machine-wide folder: a
// private shared root gets the copies built beside this program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& root = fuzztemp::Folder();
  if (root.empty()) return 0;
  setenv(vyxplatform::kSharedRootVariable, root.c_str(), 1);
  const std::string folder = vyxplatform::MapFolder("/Library/Application Support/CineForm/Libs");
  vyxplatform::MakeFolders(folder, 0755);
  for (const char* name : {"libCFHDEncoder.so", "libCFHDDecoder.so"}) {
    const std::string command = "cp '" + StreamsProgramFolder() + "/" + name + "' '" + folder + "/'";
    if (std::system(command.c_str()) != 0) break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const Choice& choice = kChoices[data[0] % (sizeof kChoices / sizeof kChoices[0])];
  StreamsCodec* codec = Module(choice.module);
  if (codec == nullptr) return 0;
  const long long width = choice.width ? choice.width : 16 * (1 + data[1] % 16);
  const long long height = choice.height ? choice.height : 16 * (1 + data[2] % 16);
  size_t extra = static_cast<size_t>(data[4]) * 2;
  if (extra > size - 5) extra = size - 5;
  const uint8_t* sample = data + 5 + extra;
  const size_t sampleBytes = size - 5 - extra;
  if (sampleBytes == 0) return 0;
  StreamsDataVideoImage source, target;
  source.SetType(1, width);
  source.SetType(2, height);
  source.SetType(4, static_cast<long long>(Code(choice.code)));
  source.SetType(11, static_cast<long long>(choice.field));
  source.SetType(10, static_cast<long long>(sampleBytes));
  std::memcpy(source.QueryPointer(8), sample, sampleBytes);
  if (extra > 0) {
    source.SetType(15, static_cast<long long>(extra));
    std::memcpy(source.QueryPointer(16), data + 5, extra);
  }
  target.SetType(4, static_cast<long long>(Code(kTargets[data[3] % 5])));
  codec->Do(source, target);
  return 0;
}
