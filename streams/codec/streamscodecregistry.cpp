/*
 * Registers one factory for each codec module under its name. A factory captures nothing and
 * returns a new object on each call, so modules made this way share only what their classes hold
 * as static state.
 */
#include "streamscodec.h"

#include "streamscodecavi.h"
#include "streamscodecaviddnx.h"
#include "streamscodeccineform.h"
#include "streamscodecmainconcept.h"
#include "streamscodecvt.h"
#include "streamsregistry.h"

void StreamsCodecRegisterModules() {
  StreamsRegisterModule("StreamsCodecMainConcept", []() -> StreamsLib* { return new StreamsCodecMainConcept; });
  StreamsRegisterModule("StreamsCodecCineform", []() -> StreamsLib* { return new StreamsCodecCineform; });
  StreamsRegisterModule("StreamsCodecAvi", []() -> StreamsLib* { return new StreamsCodecAvi; });
  StreamsRegisterModule("StreamsCodecAvidDnx", []() -> StreamsLib* { return new StreamsCodecAvidDnx; });
  StreamsRegisterModule("StreamsCodecVt", []() -> StreamsLib* { return new StreamsCodecVt; });
}
