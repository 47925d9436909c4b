// Image sequences cut off by a crash or a power cut: each left a mark beside
// its frames, and the next start puts what reached the disk in the bin.
#pragma once

#include <QString>
#include <QStringList>

namespace LmrSeqRecovery {

struct Outcome {
  QStringList recovered;  // first frames of the sequences rescued, to go into the bin
  QStringList messages;   // what was found and done, for the user
};

// Rescues the sequence of every mark in the folder and in the folders in it
// (not through links) that no running recording holds: frames cut short are
// set aside, the sound file's header is finished, the mark goes.
Outcome recoverFolder(const QString& folder);

// Rescues the sequence of one mark.
void recoverMark(const QString& mark, Outcome& outcome);

// The report for the user, or an empty text when nothing was found.
QString report(const Outcome& outcome);

// Whether one of the clips put in the bin at start is the take the capture
// panel would record next (its clip name): that take has then been used.
bool usesClipName(const QStringList& clips, const QString& clipName);

}  // namespace LmrSeqRecovery
