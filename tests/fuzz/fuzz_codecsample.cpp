// Arbitrary bytes as a coded frame handed to a codec module's decompress:
// byte 0 picks the module and code, bytes 1 and 2 the width and height in
// 16-pixel units, byte 3 the target layout; the rest is the sample. The
// decoded picture must stay inside the target and nothing may be read past
// the sample.
#include <cstdint>
#include <cstring>
#include <memory>

#include "streamscodecvt.h"

namespace {

uint32_t Code(const char* s) {
  return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
         static_cast<uint32_t>(s[3]);
}

struct Choice {
  int module;  // 0 video toolbox
  const char* code;
};
const Choice kChoices[] = {{0, "apch"}, {0, "apcn"}, {0, "apco"}, {0, "ap4h"}};
const char* const kTargets[] = {"v210", "2vuy", "BGRA", "R10k"};

StreamsCodec* Module(int which) {
  static std::unique_ptr<StreamsCodecVt> vt;
  if (which == 0) {
    if (!vt) {
      vt.reset(new StreamsCodecVt);
      vt->Open();
    }
    return vt.get();
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const Choice& choice = kChoices[data[0] % (sizeof kChoices / sizeof kChoices[0])];
  const long long width = 16 * (1 + data[1] % 16);
  const long long height = 16 * (1 + data[2] % 16);
  StreamsCodec* codec = Module(choice.module);
  if (codec == nullptr) return 0;
  StreamsDataVideoImage source, target;
  source.SetType(1, width);
  source.SetType(2, height);
  source.SetType(4, static_cast<long long>(Code(choice.code)));
  source.SetType(10, static_cast<long long>(size - 4));
  std::memcpy(source.QueryPointer(8), data + 4, size - 4);
  target.SetType(4, static_cast<long long>(Code(kTargets[data[3] % 4])));
  codec->Do(source, target);
  return 0;
}
