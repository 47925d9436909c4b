// Arbitrary text as a custom LUT file: every table entry ends up a code
// value from 0 to 1023, the result names a line that exists, and a refusal
// (and only a refusal) gives its reason.
#include "customfiles.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    LookUpTable r, g, b;
    LutRefusal why = LutRefusal::Unreadable;
    const int result = MakeCustomLUTFromText(text, r, g, b, &why);
    if (result < -1 || result > kLutEntries) std::abort();
    if ((result == -1) != (why != LutRefusal::None)) std::abort();
    if (result == -1) return 0;
    for (int i = 0; i < kLutEntries; ++i)
        if (!(r[i] >= 0 && r[i] <= 1023 && g[i] >= 0 && g[i] <= 1023 && b[i] >= 0 && b[i] <= 1023)) std::abort();
    return 0;
}
