/*
 * Builds a small log dialog that is also a streams endpoint. Bytes written to its streams side are
 * copied into a string and sent out as a signal; Qt queues that signal when the writer runs on
 * another thread, so the text is inserted on the dialog's own. The slot that inserts a line also
 * trims the text once it passes a line limit, and one flag, flipped by a button, decides whether
 * lines are taken or dropped.
 */
#include "lmrlogwindow.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "lmrutils.h"
#include "streamsdataancillary.h"
#include "vyxcontrols.h"

LmrLogger::LmrLogger(QWidget* parent, int) : QDialog(parent) {
  setWindowFlags(Qt::CustomizeWindowHint | Qt::Dialog | Qt::Tool | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("Logger"));
  QDialog::setObjectName(objectName());
  setToolTip(tr("Shows debug log"));
  resize(LMR::Size::loggerDefault);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  auto* buttons = new QHBoxLayout;
  auto* marker = new VyxPushButton(tr("insert marker"), this);
  auto* pause = new VyxPushButton(tr("stop updates"), this);
  auto* clear = new VyxPushButton(tr("clear"), this);
  buttons->addWidget(marker, 0);
  buttons->addStretch(0);
  buttons->addWidget(pause, 0);
  buttons->addStretch(0);
  buttons->addWidget(clear, 0);
  layout->addLayout(buttons);
  view_ = new QTextEdit(this);
  view_->setReadOnly(true);
  layout->addWidget(view_, 1);

  connect(marker, &QPushButton::clicked, this, &LmrLogger::insertMarker);
  connect(pause, &QPushButton::clicked, this, &LmrLogger::startStopUpdates);
  connect(clear, &QPushButton::clicked, this, &LmrLogger::clearLog);
  // An emit on the dialog's own thread calls log directly, and one from another thread is queued.
  connect(this, &LmrLogger::logEntry, this, &LmrLogger::log);

  SetId("LmrLogger");
  Open();
}

LmrLogger::~LmrLogger() { Close(); }

StreamsErr LmrLogger::Open() {
  Log("Open: %s", "LmrLogger");
  return 0;
}

StreamsErr LmrLogger::Close() {
  Log("Close: %s", "LmrLogger");
  return 0;
}

StreamsErr LmrLogger::Read(StreamsData& data) { return StreamsIo::Read(data); }

StreamsErr LmrLogger::Write(StreamsData& data) {
  if (!data.IsSameId("StreamsDataBuffer")) return StreamsIo::Write(data);
  const long long address = data.QueryInt64(StreamsDataBuffer::kAddress);
  const long long size = data.QueryInt64(StreamsDataBuffer::kSize);
  // An empty write succeeds with zero bytes done, and the address is not read.
  if (address == 0 || size <= 0) {
    data.SetType(StreamsDataBuffer::kBytesDone, 0LL);
    return 0;
  }
  if (!view_) {
    data.SetType(StreamsDataBuffer::kBytesDone, 0LL);
    return 5;
  }
  // The string copies size bytes and needs no terminator, so the queued signal does not depend on
  // the caller's buffer.
  emit logEntry(QString::fromLatin1(reinterpret_cast<const char*>(address), static_cast<qsizetype>(size)));
  data.SetType(StreamsDataBuffer::kBytesDone, size);
  return 0;
}

QString LmrLogger::text() const { return view_->toPlainText(); }

bool LmrLogger::close() {
  setVisible(false);
  return true;
}

void LmrLogger::log(QString str) {
  // Lines that come while updates are stopped are dropped, not kept for later.
  if (!updating_) return;
  if (!str.endsWith(QLatin1Char('\n'))) str += tr("\n");
  QTextCursor cursor = view_->textCursor();
  // A click in the text moves its cursor, so it goes back to the end before each insert.
  cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
  view_->setTextCursor(cursor);
  view_->insertPlainText(str);
  const QString all = view_->toPlainText();
  // With 1001 line ends the split gives 1002 parts. The loop takes parts 902 to 1001, and the
  // last, after the final line end, is empty, so at most 99 lines stay.
  if (all.count(QLatin1Char('\n')) <= 1000) return;
  updating_ = false;
  view_->clear();
  const QStringList parts = all.split(QLatin1Char('\n'));
  for (qsizetype i = qMax<qsizetype>(0, parts.size() - 100); i < parts.size(); ++i) {
    if (parts.at(i).isEmpty()) continue;
    cursor = view_->textCursor();
    cursor.movePosition(QTextCursor::End);
    view_->setTextCursor(cursor);
    view_->insertPlainText(parts.at(i) + QLatin1Char('\n'));
  }
  updating_ = true;
}

void LmrLogger::insertMarker() {
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  QTextCursor cursor = view_->textCursor();
  cursor.movePosition(QTextCursor::End);
  view_->setTextCursor(cursor);
  view_->insertHtml(QStringLiteral("<span style='background-color: black;color: red';>%1</span><br />").arg(stamp));
}

void LmrLogger::startStopUpdates() {
  auto* button = qobject_cast<QPushButton*>(sender());
  // The button then names what its next click does; called without a button, this flips the flag
  // alone.
  updating_ = !updating_;
  if (button) button->setText(updating_ ? tr("stop updates") : tr("start updates"));
}

void LmrLogger::clearLog() { view_->clear(); }
