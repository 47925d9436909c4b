/*
 * Creates the one application object and routes Qt messages into the live DebugCapture. Its
 * constructor installs the handler and its destructor restores the previous one; both use shared
 * statics, so one capture may live at a time.
 */
#include "diagramtestapp.h"

#include <QtGlobal>

#include "vyxapplication.h"

namespace diagramtest {

namespace {
DebugCapture* sCapture = nullptr;
QtMessageHandler sPrevious = nullptr;

void OnMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (sCapture) {
        // qDebug() quotes strings and ends with a space per argument.
        QString line = text.trimmed();
        // Strips one enclosing pair of quotes: a line of 5 characters keeps mid(1, 3). The size
        // check stops a lone quote matching both ends.
        if (line.size() >= 2 && line.startsWith('"') && line.endsWith('"')) line = line.mid(1, line.size() - 2);
        sCapture->Add(line);
    }
    (void)type;
}
}  // namespace

void App() {
    static int argc = 1;
    static char name[] = "test_dialvo_diagram";
    static char* argv[] = {name, nullptr};
    static VyxApplication* instance = new VyxApplication(argc, argv, VyxStyleLookSlate);
    (void)instance;
}

DebugCapture::DebugCapture() {
    sCapture = this;
    sPrevious = qInstallMessageHandler(OnMessage);
}

DebugCapture::~DebugCapture() {
    qInstallMessageHandler(sPrevious);
    sCapture = nullptr;
}

int DebugCapture::count(const QString& text) const {
    int n = 0;
    for (const QString& line : m_lines) n += line.contains(text) ? 1 : 0;
    return n;
}

}  // namespace diagramtest
