// A workspace file read into the values the main window takes from it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace LMR {

// Largest window extent or position a workspace may name: what a display
// server addresses with 16-bit coordinates.
constexpr int kWorkspaceMaxCoordinate = 32767;
// A workspace is a few hundred bytes; a file far larger than this is none
// and is not read.
constexpr qint64 kWorkspaceMaxBytes = 1 << 20;
// Viewer modes are 0, 1 and 2.
constexpr int kWorkspaceMaxViewerMode = 2;

struct WorkspaceValues {
  bool parsed = false;  // the document is JSON; error says why not
  QString error;
  std::optional<int> width, height;  // both or neither, each 1..kWorkspaceMaxCoordinate
  std::optional<int> x, y;           // both or neither, each 0..kWorkspaceMaxCoordinate
  std::optional<int> binWidth;       // splitter sizes, each 0..kWorkspaceMaxCoordinate
  std::optional<int> viewerWidth;
  int viewerMode = 0;  // 0..kWorkspaceMaxViewerMode
  bool prefsVisible = false;
};

// Reads the "workspace" member of the member named revision of the document.
// A value that is not a number counts as absent; numbers are rounded and
// bounded, sizes and positions out of range are absent or clamped.
WorkspaceValues parseWorkspace(const QByteArray& document, const QString& revision);

}  // namespace LMR
