// Writing the files Lumaro keeps for the user so that a failed write never
// costs the old file, and setting aside a file that could not be read.
#pragma once

#include <QByteArray>
#include <QString>

namespace LMR {

// Writes the bytes to a temporary file in the same folder, flushes it to
// disk and renames it over the path, so the path holds either the old file
// or the new one whole. The folder must exist. False on any failure, with
// the reason in error; the old file is then untouched.
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Renames a file that failed to load to path.bad, or path.bad.N when that
// is taken, and returns the new path; empty when it could not be moved.
QString moveDamagedFileAside(const QString& path);

}  // namespace LMR
