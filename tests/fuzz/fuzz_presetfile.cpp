// Arbitrary bytes as a preset file: it reads with one value per key (bools 0
// or 1, keys the device cannot use 0), or is refused with a reason, and the
// values written back read the same.
#include "presetfile.h"

#include <cstdint>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir(QDir::tempPath() + "/fuzz_presetfile-XXXXXX");
    const QString path = dir.path() + "/preset";
    const QString again = dir.path() + "/again";
    const bool can2K = size > 0 && (data[0] & 1);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const std::vector<PresetKey> keys = PresetKeys();
    PresetValues values;
    QString why;
    const PresetFileStatus status = ReadPresetFile(path, can2K, values, &why);
    if (status == PresetFileStatus::NotAPreset && why.isEmpty()) std::abort();
    if (status != PresetFileStatus::Ok) {
        QFile::remove(path);
        return 0;
    }
    if (values.size() != keys.size()) std::abort();
    for (size_t i = 0; i < keys.size(); i++) {
        if (keys[i].type == PresetValueType::Bool && values[i] > 1) std::abort();
        if (keys[i].only2K && !can2K && values[i] != 0) std::abort();
    }
    if (!WritePresetFile(again, values, can2K)) std::abort();
    PresetValues reread;
    if (ReadPresetFile(again, can2K, reread) != PresetFileStatus::Ok || reread != values) std::abort();
    QFile::remove(path);
    QFile::remove(again);
    return 0;
}
