// Arbitrary bytes as JSON text: whatever the reader accepts, the writer
// writes as text the reader accepts again, and that text is stable.
#include "json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const QVariant value = Json::parse(input, &error);
    if (!error.isEmpty()) return 0;
    const QByteArray first = Json::stringify(value, &error);
    if (!error.isEmpty()) std::abort();  // the reader never builds what the writer refuses
    const QVariant again = Json::parse(first, &error);
    if (!error.isEmpty()) std::abort();
    // A second pass can still normalise numbers (-0.0 reads back as the int 0).
    const QByteArray second = Json::stringify(again);
    if (Json::stringify(Json::parse(second)) != second) std::abort();
    return 0;
}
