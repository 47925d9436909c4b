#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "lmrrecovery.h"
#include "streamsfilemov.h"
#include "vyxtestenv.h"

namespace {

void Save(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Load(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A journal that cannot be replayed is reported and set aside, so the next
// start does not report it again; one a running recording holds is left
// alone and not reported; a folder without journals reports nothing.
TEST(RecoveryTest, DamagedJournalsAreReportedAndSetAsideRunningOnesLeftAlone) {
  const QString folder = QString::fromStdString(vyxtest::MakeTempFolder("lmrrecovery"));
  EXPECT_TRUE(LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty());

  const QByteArray mdat("\0\0\0\1mdat\0\0\0\0\0\0\0\0", 16);
  const QString damaged = folder + QStringLiteral("/damaged.mov");
  Save(damaged, mdat);
  Save(damaged + QLatin1String(StreamsFileMovJournal::kSuffix), QByteArray("not a journal"));
  const std::string running = (folder + QStringLiteral("/running.mov")).toStdString();
  Save(QString::fromStdString(running), mdat);
  StreamsFileMovJournal held;
  ASSERT_TRUE(held.Open(running));
  ASSERT_TRUE(held.Flush());

  const LmrRecovery::Outcome outcome = LmrRecovery::recoverFolder(folder);
  EXPECT_TRUE(outcome.recovered.isEmpty());
  const QString text = LmrRecovery::report(outcome);
  EXPECT_TRUE(text.contains(QStringLiteral("damaged.mov\" could not be rebuilt: the journal is damaged"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("running.mov"))) << text.toStdString();
  const QString aside = damaged + QLatin1String(StreamsFileMovJournal::kSuffix) + QStringLiteral(".bad");
  EXPECT_TRUE(text.contains(aside)) << text.toStdString();
  EXPECT_EQ(Load(aside), QByteArray("not a journal"));
  EXPECT_EQ(Load(damaged), mdat);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(StreamsFileMovJournal::PathFor(running))));

  EXPECT_TRUE(LmrRecovery::report(LmrRecovery::recoverFolder(folder)).isEmpty()) << "reported once";
  held.Close(true);
}

}  // namespace
