/*
 * Finishes movies whose recording was cut short and tells the user what became of them.
 * recoverFolder first clears temporary files, then hands each journal to StreamsFileMov::Recover
 * and turns the result into a path for the bin, a message, or both. Results that end in continue
 * leave the journal to what Recover did with it; those that break go on to have it set aside.
 * report then joins the messages into one text.
 */
#include "lmrrecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "lmrfilesafety.h"
#include "streamsfilefd.h"
#include "streamsfilemov.h"

namespace LmrRecovery {

namespace {

// A rebuilt movie whose sound ends before its picture, as a stop says it.
QString shortSound(const StreamsMovRecovery& found) {
  // Empty when the sound is complete, so callers append it unconditionally; the text starts with a
  // space because it follows another sentence.
  if (found.unheard == 0) return QString();
  return QCoreApplication::translate("LmrRecovery",
                                     " Its sound ends %1 frame(s) before the picture; every frame of the picture is "
                                     "kept.")
      .arg(found.unheard);
}

}  // namespace

Outcome recoverFolder(const QString& folder) {
  Outcome outcome;
  const QString suffix = QString::fromLatin1(StreamsFileMovJournal::kSuffix);
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  // What a journal's creation, or a rebuild beside a movie, that died left
  // under its temporary name.
  for (const char* kind : {StreamsFileMovJournal::kSuffix, StreamsFileMov::kRebuiltKind}) {
    // The wildcard only gathers candidates; IsCreationTemp decides on each name before a file is
    // removed.
    const QString temp = QString::fromStdString(streamsfile::CreationTempPattern(kind));
    for (const QString& name : dir.entryList({temp}, QDir::Files | QDir::Hidden | QDir::System))
      if (streamsfile::IsCreationTemp(QFile::encodeName(name).toStdString(), kind))
        streamsfile::RemoveCreationTemp(QFile::encodeName(dir.absoluteFilePath(name)).toStdString());
  }
  // Listed once, before the loop, so files renamed or rebuilt on the way do not change what is
  // visited; sorting by name fixes the order of the messages.
  const QStringList journals = dir.entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : journals) {
    const QString journal = dir.absoluteFilePath(name);
    StreamsMovRecovery found;
    const auto result = StreamsFileMov::Recover(journal.toStdString(), found);
    const QString movie = QString::fromStdString(found.movie);
    // When Recover names no movie, the messages show the journal's path instead.
    const QString shown = QDir::toNativeSeparators(movie.isEmpty() ? journal : movie);
    const QString why = QString::fromStdString(found.error);
    const QString rebuilt = QString::fromStdString(found.rebuilt);
    // Translates the text with its %1 markers still in place, as the lookup goes by the literal;
    // the values are filled in afterwards.
    auto say = [&](const char* text) { return QCoreApplication::translate("LmrRecovery", text); };
    switch (result) {
      case StreamsFileMov::kRecordingRunning:
        // The journal belongs to a recording still in progress: no message, and it must not reach
        // the code that moves it aside.
        continue;
      case StreamsFileMov::kRecovered:
        outcome.recovered << movie;
        // Seconds are shown with one decimal: 12.34 reads 12.3.
        outcome.messages << say("\"%1\" was rebuilt: %2 frames, %3 seconds, are in the bin.")
                                    .arg(shown)
                                    .arg(found.frames)
                                    .arg(found.seconds, 0, 'f', 1) +
                                shortSound(found);
        continue;
      case StreamsFileMov::kRebuiltBeside:
        // Its journal may have been written with another file: the movie
        // and its journal stay as they are.
        outcome.recovered << rebuilt;
        outcome.messages << say("\"%1\" was rebuilt as \"%2\": %3 frames, %4 seconds, are in the bin. Its recording "
                                "log cannot tell for certain that it was written with this very file (a copied, moved "
                                "or restored take), so the movie and its log were left as they are; remove them once "
                                "the rebuilt movie plays.")
                                    .arg(shown, QDir::toNativeSeparators(rebuilt))
                                    .arg(found.frames)
                                    .arg(found.seconds, 0, 'f', 1) +
                                shortSound(found);
        continue;
      case StreamsFileMov::kRebuiltEarlier:
        // The bin gets the rebuilt file, not the cut-off movie.
        outcome.recovered << rebuilt;
        outcome.messages << say("\"%1\" was rebuilt as \"%2\" at an earlier start, and is in the bin; the movie and "
                                "its recording log are left as they are until you remove them.")
                                .arg(shown, QDir::toNativeSeparators(rebuilt));
        continue;
      case StreamsFileMov::kRecoverLater:
        // Another user's journal, a movie not writable now, no room: a later
        // start may manage it.
        outcome.messages << say("\"%1\" could not be rebuilt now: %2. Its recording log stays beside it, and the "
                                "next start tries again.")
                                .arg(shown, why);
        continue;
      case StreamsFileMov::kMovieTaken:
        // Finished before Lumaro ended, its journal not yet removed.
        outcome.recovered << movie;
        outcome.messages << say("\"%1\" was finished before Lumaro ended, and is in the bin; its recording log "
                                "is removed.")
                                .arg(shown);
        continue;
      case StreamsFileMov::kMovieNotSynced:
        // Not added to the bin list, and the journal is not set aside here.
        outcome.messages << say("\"%1\" is a finished movie, but %2.").arg(shown, why);
        continue;
      case StreamsFileMov::kMovieEmpty:
        // Nothing goes into the bin, as the file no longer exists.
        outcome.messages << say("\"%1\" held no frame: Lumaro ended before any reached the disk. It was removed with "
                                "its recording log.")
                                .arg(shown);
        continue;
      case StreamsFileMov::kMovieFinished:
        outcome.messages << say("\"%1\" is a finished movie and was left as it is: %2.").arg(shown, why);
        break;
      case StreamsFileMov::kRecoverFailed:
        outcome.messages << say("\"%1\" could not be rebuilt: %2.").arg(shown, why);
        break;
    }
    // A journal read and found unusable is set aside, so that the next start
    // does not try it again.
    const QString aside = LMR::moveDamagedFileAside(journal);
    // An empty path means the move failed; the journal then keeps its name and the next start
    // finds it again.
    if (!aside.isEmpty())
      outcome.messages << say("Its recording log is kept as \"%1\".").arg(QDir::toNativeSeparators(aside));
    else
      outcome.messages << say("Its recording log could not be set aside and stays as \"%1\".")
                              .arg(QDir::toNativeSeparators(journal));
  }
  return outcome;
}

QString report(const Outcome& outcome) {
  // Journals of running recordings add no message, so a folder holding nothing else also gives the
  // empty text.
  if (outcome.messages.isEmpty()) return QString();
  return QCoreApplication::translate("LmrRecovery",
                                     "Lumaro ended during a recording. The movies it was writing are finished from "
                                     "what reached the disk:\n\n%1")
      .arg(outcome.messages.join(QLatin1Char('\n')));
}

}  // namespace LmrRecovery
