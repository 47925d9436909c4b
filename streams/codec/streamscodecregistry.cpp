#include "streamscodec.h"

#include "streamscodecavi.h"
#include "streamsregistry.h"

void StreamsCodecRegisterModules() {
  StreamsRegisterModule("StreamsCodecAvi", []() -> StreamsLib* { return new StreamsCodecAvi; });
}
