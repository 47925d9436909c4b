/*
 * Fills the about box from the term table, the build's own texts and the feature lists of the
 * streams library. The constructor registers the pictures, sets up the window and then builds the
 * labels and the credits box. The credits are written line by line at the end of the text, and the
 * cursor goes back to the top when they are complete. The two static text functions take the
 * build's strings as arguments, so they work without a dialog.
 */
#include "lmraboutbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "lmrdatasingleton.h"
#include "lmrutils.h"
#include "streamsclip.h"
#include "streamsdatacodec.h"
#include "streamsdatamediafeatures.h"
#include "zkr4utils.h"

#ifndef LUMARO_BUILD_VERSION
// A null text is refused by buildText, which leaves the term table's text in use.
#define LUMARO_BUILD_VERSION nullptr
#endif
#ifndef LUMARO_BUILD_INFO
#define LUMARO_BUILD_INFO nullptr
#endif

namespace {

// A build text that fits 63 bytes of UTF-8; else none.
bool buildText(const char* text, QString& out) {
  // On refusal out is left alone, so callers load their fallback into it first. A text of 64 bytes
  // is refused whole, not cut; the length counts bytes, not characters.
  if (!text || !*text || qstrlen(text) > 63) return false;
  out = QString::fromUtf8(text);
  return true;
}

QString GetPlatformSpecificVersionString() { return LmrAbout::versionString(LUMARO_BUILD_VERSION); }

QString GetPlatformSpecificCopyrightString() {
  return LmrAbout::copyrightString(LUMARO_BUILD_VERSION, LUMARO_BUILD_INFO);
}

void appendLine(QTextEdit* edit, const StreamsPath& path) {
  char buffer[120] = {};
  // A failed query empties the buffer, so its entry becomes a blank line.
  if (!path.Query(buffer, static_cast<int>(sizeof buffer))) buffer[0] = 0;
  // insertPlainText writes at the cursor, which therefore has to be at the end for the lines to
  // keep their order.
  QTextCursor cursor = edit->textCursor();
  cursor.movePosition(QTextCursor::End);
  edit->setTextCursor(cursor);
  edit->insertPlainText(QString::fromUtf8(buffer) + QLatin1Char('\n'));
}

}  // namespace

void initShellResources() {
  static const bool done = [] {
    // Qt's macro cannot be used inside a namespace, so this function stays at global scope.
    Q_INIT_RESOURCE(lumaroshell);
    return true;
  }();
  (void)done;
}

QString LmrAbout::versionString(const char* buildVersion) {
  QString version = LMR::termDB[QStringLiteral("app_version")];
  buildText(buildVersion, version);
  return version;
}

// Works on its own copy of the line. The version is cut out first, whether it came from the build
// or the table, and then each "(C)" becomes the table's sign. With version "1.2", "App 1.2 (C) X"
// loses the "1.2" but keeps the spaces on both sides of it.
QString LmrAbout::copyrightString(const char* buildVersion, const char* buildInfo) {
  QString line = LMR::termDB[QStringLiteral("about_copyright_line1")];
  const QString version = versionString(buildVersion);
  buildText(buildInfo, line);
  if (!version.isEmpty()) line.remove(version, Qt::CaseSensitive);
  line.replace(QStringLiteral("(C)"), LMR::termDB[QStringLiteral("copyright_sign")], Qt::CaseSensitive);
  return line;
}

LmrAbout::LmrAbout(QWidget* parent) : QDialog(parent) {
  // Has to come before initMainInterface, which loads the icon from these resources.
  initShellResources();
  setWindowFlags(Qt::CustomizeWindowHint | Qt::Dialog | Qt::Tool | Qt::WindowCloseButtonHint);
  setWindowTitle(LMR::termDB[QStringLiteral("about_dialog_title")]);
  // The static objectName() of this class hides QObject's, so this sets the name to "about".
  QDialog::setObjectName(objectName());
  setToolTip(tr(""));
  resize(380, 400);
  initMainInterface();
}

LmrAbout::~LmrAbout() = default;

QString LmrAbout::credits() const { return credits_->toPlainText(); }

void LmrAbout::initMainInterface() {
  auto* layout = new QVBoxLayout;
  auto* icon = new QLabel(this);
  auto* name = new QLabel(this);
  auto* version = new QLabel(this);
  auto* copyright1 = new QLabel(this);
  auto* copyright2 = new QLabel(this);
  credits_ = new QTextEdit(this);
  credits_->setReadOnly(true);

  icon->setPixmap(QPixmap(QStringLiteral(":/resources/media/icon-48.png")));
  name->setText(LMR::termDB[QStringLiteral("full_app_name")]);
  name->setStyleSheet(QStringLiteral("font-weight: bold;font-size: 16px;"));
  version->setText(GetPlatformSpecificVersionString() + QStringLiteral(" (SDK ") +
                   QString::fromStdString(ZKR4GetVersionString(false)) + QStringLiteral(")"));
  version->setStyleSheet(QStringLiteral("font-size: 13px;"));
  copyright1->setText(GetPlatformSpecificCopyrightString());
  copyright2->setText(LMR::termDB[QStringLiteral("about_copyright_line2")]);
  icon->setObjectName(QStringLiteral("icon"));
  name->setObjectName(QStringLiteral("name"));
  version->setObjectName(QStringLiteral("version"));
  copyright1->setObjectName(QStringLiteral("copyright1"));
  copyright2->setObjectName(QStringLiteral("copyright2"));
  // Needs credits_ to exist already, as the lines go straight into it.
  initThirdPartyCopyrightList();

  layout->addSpacing(10);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  layout->addWidget(version, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  layout->addWidget(copyright1, 0, Qt::AlignHCenter);
  layout->addWidget(copyright2, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(credits_, 1);
  // The only stretching entry in the column, so the credits box takes the height the labels leave.
  layout->addLayout(row, 1);
  setLayout(layout);
}

void LmrAbout::initThirdPartyCopyrightList() {
  credits_->insertPlainText(tr("VTR/DDR serial deck control library\n"));
  credits_->insertPlainText(tr("Deck control by Vyx Systems\n\n"));

  StreamsClip clip;
  StreamsDataMediaFeatures media;
  clip.Query(media);
  const long long mediaTexts = media.QueryInt64(StreamsDataMediaFeatures::kNameCount);
  for (long long i = 0; i < mediaTexts; ++i) {
    StreamsPath text;
    media.QueryType(StreamsDataMediaFeatures::kName, text, static_cast<unsigned int>(i));
    appendLine(credits_, text);
  }

  StreamsDataCodecFeatures codecs;
  LmrDataSingleton::getPackCodecCaps(codecs);
  // Starts at zero so that a query that does not write the count adds no codec lines.
  long long codecTexts = 0;
  codecs.QueryType(StreamsDataCodecFeatures::kTextCount, codecTexts);
  for (long long i = 0; i < codecTexts; ++i) {
    StreamsPath text;
    codecs.QueryType(StreamsDataCodecFeatures::kCodecText, text, static_cast<unsigned int>(i));
    appendLine(credits_, text);
  }

  // Back to the start, so that the box opens on the first credits and not on the last line added.
  QTextCursor cursor = credits_->textCursor();
  cursor.movePosition(QTextCursor::Start);
  credits_->setTextCursor(cursor);
}
