// The library entry: one decompressor per subtype.
#include "velko.h"

extern "C" __attribute__((visibility("default"))) void VyxComponentRegister(void) { velko::RegisterTransferCodec(); }
