// Recordings cut off by a crash or a power cut: their movies are finished
// from the journal each left beside itself, at the next start.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace LmrRecovery {

struct Outcome {
  QStringList recovered;  // movies rebuilt or found finished, to go into the bin
  QStringList messages;   // one line per journal found, for the user
};

// Rebuilds the movie of every journal in the folder that no running
// recording holds; a finished movie beside its own journal goes into the
// bin as it is; a take whose journal may have been written with another
// file (a copy, a move to another disk) is rebuilt beside it. Journals and
// rebuilt movies whose making died before they were in place go.
Outcome recoverFolder(const QString& folder);

// The report for the user, or an empty text when nothing was found.
QString report(const Outcome& outcome);

}  // namespace LmrRecovery
