#include "streamsfile.h"
#include "streamsregistry.h"

namespace {

template <class T>
StreamsLib* Make() {
  return new T;
}

}  // namespace

void StreamsFileRegisterModules() {
  (void)&Make<StreamsFile>;
}
