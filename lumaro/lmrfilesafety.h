// Writing the files Lumaro keeps for the user so that a failed write never
// costs the old file, setting aside a file that could not be read, and
// finding what the settings store could not read of its file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace LMR {

// Writes the bytes to a temporary file in the same folder, flushes it to
// disk and renames it over the path, so the path holds either the old file
// or the new one whole. The folder must exist. False on any failure, with
// the reason in error; the old file is then untouched.
bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// What reading a file Lumaro keeps came to.
enum class FileRead { Read, Missing, Unreadable, NotAFile, TooLarge };

// Reads a regular file of at most limit bytes. The open never waits (a FIFO
// or a device in the file's place is refused, not read) and nothing beyond
// the limit is read. why tells, for a file that is there, what kept it
// from being read.
FileRead readRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* why = nullptr);

// Renames path to the first of the names nameFor gives for n = 0, 1, ...
// 999 that is free, never over another file, link or folder (a name taken
// meanwhile is skipped); the new path, or empty with errno set when it
// could not be moved.
QString setFileAside(const QString& path, const std::function<QString(int n)>& nameFor);

// Renames a file that failed to load to path.bad, or path.bad.N when that
// is taken, and returns the new path; empty when it could not be moved.
QString moveDamagedFileAside(const QString& path);

// The entries of a settings file's INI text that are not among the keys the
// settings store read from it: their keys, or "line N" for a line that names
// no key.
QStringList unreadSettingsEntries(const QByteArray& text, const QStringList& readKeys);

}  // namespace LMR
