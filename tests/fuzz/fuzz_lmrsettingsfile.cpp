// Arbitrary bytes as Lumaro's settings file: what the settings store reads of
// it, and the entries Lumaro names as dropped, none of which the store read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QSet>
#include <QSettings>

#include "fuzztemp.h"
#include "lmrfilesafety.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new file each time: the store serves a file it read before from a cache.
  static unsigned long count = 0;
  const std::string path = fuzztemp::WriteFile("Lumaro" + std::to_string(count++) + ".conf", data, size);
  if (path.empty()) return 0;
  const QByteArray text(reinterpret_cast<const char*>(data), int(size));
  QStringList keys;
  {
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    keys = settings.allKeys();
  }
  const QSet<QString> read(keys.begin(), keys.end());
  for (const QString& entry : LMR::unreadSettingsEntries(text, keys))
    if (read.contains(entry)) std::abort();
  std::remove(path.c_str());
  return 0;
}
