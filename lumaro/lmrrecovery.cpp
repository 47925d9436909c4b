#include "lmrrecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "lmrfilesafety.h"
#include "streamsfilemov.h"

namespace LmrRecovery {

Outcome recoverFolder(const QString& folder) {
  Outcome outcome;
  const QString suffix = QString::fromLatin1(StreamsFileMovJournal::kSuffix);
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QStringList journals = dir.entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : journals) {
    const QString journal = dir.absoluteFilePath(name);
    StreamsMovRecovery found;
    const auto result = StreamsFileMov::Recover(journal.toStdString(), found);
    const QString movie = QString::fromStdString(found.movie);
    const QString shown = QDir::toNativeSeparators(movie.isEmpty() ? journal : movie);
    if (result == StreamsFileMov::kRecordingRunning) continue;
    if (result == StreamsFileMov::kRecovered) {
      outcome.recovered << movie;
      outcome.messages << QCoreApplication::translate("LmrRecovery",
                                                      "\"%1\" was rebuilt: %2 frames, %3 seconds, are in the bin.")
                              .arg(shown)
                              .arg(found.frames)
                              .arg(found.seconds, 0, 'f', 1);
    } else {
      // Set aside, so that the next start does not try it again.
      const QString aside = LMR::moveDamagedFileAside(journal);
      outcome.messages << QCoreApplication::translate("LmrRecovery", "\"%1\" could not be rebuilt: %2.")
                              .arg(shown, QString::fromStdString(found.error));
      if (!aside.isEmpty())
        outcome.messages << QCoreApplication::translate("LmrRecovery", "Its recording log is kept as \"%1\".")
                                .arg(QDir::toNativeSeparators(aside));
    }
  }
  return outcome;
}

QString report(const Outcome& outcome) {
  if (outcome.messages.isEmpty()) return QString();
  return QCoreApplication::translate("LmrRecovery",
                                     "Lumaro ended during a recording. The movies it was writing are finished from "
                                     "what reached the disk:\n\n%1")
      .arg(outcome.messages.join(QLatin1Char('\n')));
}

}  // namespace LmrRecovery
