// Lumaro tests run inside an application object (offscreen) with their
// settings store under the test's own temporary folder and the terminology
// table's settings keys filled.
#pragma once

#include <QSettings>
#include <QString>

namespace lmrtest {

// Empties the settings store.
void ClearSettings();

// Sets one stored value.
void Store(const QString& key, const QVariant& value);

}  // namespace lmrtest

#include <string>

namespace lmrtest {
// Runs a shell command; its standard output, and its exit status in *status.
std::string Run(const std::string& command, int* status = nullptr);

// Makes a 1920x1080 29.97 ProRes movie with a 1 kHz tone at a tenth of full
// scale, as long as ffmpeg's `length` options say ("-t 2", "-frames:v 30");
// whether ffmpeg made it.
bool MakeToneMovie(const std::string& path, const std::string& length);
}  // namespace lmrtest
