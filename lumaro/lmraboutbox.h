// Lumaro's about box: icon, product name, application and SDK versions, the
// copyright notice and the credits of the libraries, toolkits and codecs.
#pragma once

#include <QDialog>

class QTextEdit;

// Registers the shell's pictures (":/resources/media/"); once per process.
void initShellResources();

class LmrAbout : public QDialog {
  Q_OBJECT

 public:
  explicit LmrAbout(QWidget* parent = nullptr);
  ~LmrAbout() override;
  static QString objectName() { return QStringLiteral("about"); }

  // The version and the first copyright line as shown; the build's version
  // and information line take the table's place when the build has them.
  static QString versionString(const char* buildVersion);
  static QString copyrightString(const char* buildVersion, const char* buildInfo);
  QString credits() const;

 private:
  void initMainInterface();
  void initThirdPartyCopyrightList();

  QTextEdit* credits_ = nullptr;
};
