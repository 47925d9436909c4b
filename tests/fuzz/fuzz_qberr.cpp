// The engine's error log with its switches and log name from a configuration
// store of any content (two length bytes, then the store text), then the
// rest of the input as message texts and codes, read back in every format.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzznosync.h"
#include "fuzzstore.h"
#include "qberr.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzstore::UsePrivateRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzstore::LoadStore(data, size)) return 0;
  ErrLogResetSettings();
  uint32_t code = 0;
  if (size >= 4) {
    std::memcpy(&code, data, 4);
    data += 4, size -= 4;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  ErrLogPut(code, text.c_str());
  ErrStrOut(code, text.c_str(), "fuzz.cpp", 1);
  ErrFmtOut(code ^ 0x80000000u, "fuzz.cpp", 2, "%s", text.c_str());
  FormatWinMsg(code);
  for (uint32_t format : {ERRLOG_PLAIN, ERRLOG_PLAIN50, ERRLOG_HTML, ERRLOG_HTMLTABLE, ERRLOG_XML}) {
    uint32_t number = 0;
    for (int i = 0; i < 4 && number != 0xFFFFFFFFu; ++i) {
      char out[512];
      uint32_t n = 0, c = 0;
      number = ErrLogGet(number, format, &n, nullptr, nullptr, nullptr, nullptr, &c, out, sizeof out);
    }
  }
  char current[1024];
  ErrLogCurrentFile(current, sizeof current);
  ErrLogClear();
  // What the run opened is closed again (see CloseStore).
  ErrLogResetSettings();
  fuzzstore::CloseStore();
  return 0;
}
