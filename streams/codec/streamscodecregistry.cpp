#include "streamscodec.h"

#include "streamscodecavi.h"
#include "streamscodecvt.h"
#include "streamsregistry.h"

void StreamsCodecRegisterModules() {
  StreamsRegisterModule("StreamsCodecAvi", []() -> StreamsLib* { return new StreamsCodecAvi; });
  StreamsRegisterModule("StreamsCodecVt", []() -> StreamsLib* { return new StreamsCodecVt; });
}
