// PelmTV: plays movies to the device output through the video output, one
// window per movie. Files named on the command line open at start; with
// --screenshot <file> the front window is saved as a PNG and the program
// quits. --device <index> picks the device (0 by default).
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include "MyDocumentController.h"
#include "MyPlayer.h"
#include "MyVideoOut.h"
#include "videooutput.h"
#include "vyxplatform.h"
#include "vyxmuxer.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName("Vyx");
  QCoreApplication::setApplicationName("PelmTV");
  vyxplatform::CheckQtSettingsFiles("Vyx", "PelmTV");
  QCommandLineParser parser;
  parser.addPositionalArgument("movies", "Movie files to open.");
  QCommandLineOption screenshot("screenshot", "Save the front window to <file> and quit.", "file");
  QCommandLineOption device("device", "Index of the device to play to.", "index", "0");
  parser.addOption(screenshot);
  parser.addOption(device);
  parser.addHelpOption();
  parser.process(app);

  VyxSetProcessIdentity(VyxFourCC("APPL"), VyxFourCC("VxTV"), "PelmTV");
  VyxRegisterMuxer(uint16_t(parser.value(device).toUInt()));
  QLW::VO::Brisa::RegisterVideoOutput();

  MyDocumentController controller;
  controller.applicationWillFinishLaunching();
  QObject::connect(&app, &QApplication::aboutToQuit, &controller, [&] { controller.applicationWillTerminate(); });
  MyPlayer* front = nullptr;
  for (const QString& path : parser.positionalArguments()) front = controller.openDocument(path);
  if (front == nullptr) front = controller.openUntitledDocument();
  front->raise();
  front->activateWindow();

  const QString shot = parser.value(screenshot);
  if (!shot.isEmpty()) {
    QTimer::singleShot(1500, &app, [&app, front, shot] {
      QPixmap image = front->screen() ? front->screen()->grabWindow(front->winId()) : QPixmap();
      if (image.isNull() || image.width() < 100) image = front->grab();
      app.exit(image.save(shot, "PNG") ? 0 : 1);
    });
  }
  const int rc = app.exec();
  return rc;
}
