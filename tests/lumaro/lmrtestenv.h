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
}  // namespace lmrtest
