/*
 * Walks the user through removing the suite on three pages: an introduction, the list of files
 * found, and the result. The constructor scans the inventory into two lists, one to show and one
 * to remove, and then builds the pages from them. Pressing Uninstall runs the remover through
 * pkexec when an entry to be removed is not the user's own; its exit status and output then lead
 * to finishRemoval, which deletes the user's entries in this process and writes the result page.
 * m_remover is non-null only while that process is in use, and it blocks a second start. The paths
 * that end an attempt emit uninstallFinished, including a refused authorization, which leaves the
 * file list showing.
 */
#include "MyController.h"

#include "vyxplatform.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <syslog.h>

namespace {

// pkexec's answers when the administrator's right was refused or the prompt dismissed.
constexpr int kNotAuthorized = 127;
constexpr int kDismissed = 126;

// The message goes in as an argument to "%s", so a percent sign in a file name is not read as a
// format.
void Log(const QString& message) {
    syslog(LOG_ERR, "%s", message.toUtf8().constData());
    qWarning().noquote() << message;
}

// A resource that can't be opened gives a null string, the same to the callers as an empty page.
QString ReadResource(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QPushButton* NewButton(const QString& title, const char* name) {
    auto* button = new QPushButton(title);
    button->setObjectName(QLatin1String(name));
    return button;
}

// "/a/b" gives "/a". For "/a" the slash is at 0, and with no slash the index is -1; both give "/".
QString ParentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

}  // namespace

// Stands outside any namespace because Q_INIT_RESOURCE declares a global function and can't be
// used inside one.
static void InitResources() { Q_INIT_RESOURCE(PelmUninstaller); }

pelm::Roots MyController::SystemRoots() {
    // What the remover of this installation run by pkexec will find, and the
    // user's own files.
    pelm::Roots roots = pelm::SystemRoots(pelm::UninstallerPrefix(pelm::RunningProgram()));
    roots.home = vyxplatform::HomeFolder();
    return roots;
}

QStringList MyController::DefaultRemoverCommand() {
    // Empty outside an installation: there is no remover of its own to run.
    const std::string prefix = pelm::UninstallerPrefix(pelm::RunningProgram());
    if (prefix.empty()) return {};
    // The program comes first and its arguments follow; uninstall2 splits the list that way with
    // first() and mid(1).
    return {QStringLiteral("pkexec"), QString::fromStdString(pelm::RemoverOf(prefix))};
}

// The order matters: the resources must be registered before awakeFromNib reads the page texts,
// and init must have filled the lists before initPathNameView prints them.
MyController::MyController(const pelm::Roots& roots, QWidget* parent)
    : QMainWindow(parent), m_roots(roots), m_removerCommand(DefaultRemoverCommand()) {
    InitResources();
    init();
    awakeFromNib();
}

MyController::~MyController() = default;

void MyController::init() {
    m_FullPathNameArray.clear();
    m_ShortPathNameArray.clear();
    initPathNameTable();
}

// Fills two pairs of parallel lists. m_displayRemoved[i] tells whether the shown path i will go,
// and m_removalIsUsers[i] whether removal entry i belongs to the user. The shown paths are
// appended while the other lists are replaced, which is why init clears first.
void MyController::initPathNameTable() {
    const pelm::Scan scan = pelm::ScanInventory(m_roots);
    for (const std::string& path : scan.displayList) m_FullPathNameArray << QString::fromStdString(path);
    m_displayRemoved = scan.displayRemoved;
    m_ShortPathNameArray = scan.removalList;
    m_removalIsUsers = scan.removalIsUsers;
}

QWidget* MyController::buildScreen1() {
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    m_textView1 = new QTextBrowser;
    m_textView1->setObjectName(QStringLiteral("textView1"));
    layout->addWidget(m_textView1);
    auto* buttons = new QHBoxLayout;
    m_versionText1 = new QLabel(tr("Version %1").arg(QCoreApplication::applicationVersion()));
    buttons->addWidget(m_versionText1);
    buttons->addStretch();
    QPushButton* quit = NewButton(tr("&Quit"), "quitButton1");
    QPushButton* next = NewButton(tr("&Continue"), "continueButton1");
    next->setDefault(true);
    buttons->addWidget(quit);
    buttons->addWidget(next);
    layout->addLayout(buttons);
    connect(quit, &QPushButton::clicked, this, &MyController::quitButton);
    connect(next, &QPushButton::clicked, this, &MyController::continue1);
    return screen;
}

QWidget* MyController::buildScreen2() {
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(new QLabel(tr("These files of the suite were found and will be removed, "
                                    "except those marked as kept:")));
    m_textView2 = new QTextEdit;
    m_textView2->setObjectName(QStringLiteral("textView2"));
    m_textView2->setReadOnly(true);
    layout->addWidget(m_textView2);
    auto* buttons = new QHBoxLayout;
    QPushButton* back = NewButton(tr("Go &Back"), "backButton2");
    buttons->addWidget(back);
    buttons->addStretch();
    QPushButton* quit = NewButton(tr("&Quit"), "quitButton2");
    m_nextButton2 = NewButton(tr("&Uninstall"), "uninstallButton2");
    buttons->addWidget(quit);
    buttons->addWidget(m_nextButton2);
    layout->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &MyController::backButton2);
    connect(quit, &QPushButton::clicked, this, &MyController::quitButton);
    connect(m_nextButton2, &QPushButton::clicked, this, &MyController::uninstall2);
    return screen;
}

QWidget* MyController::buildScreen3() {
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    m_textView3 = new QTextBrowser;
    m_textView3->setObjectName(QStringLiteral("textView3"));
    layout->addWidget(m_textView3);
    auto* buttons = new QHBoxLayout;
    QPushButton* back = NewButton(tr("Go &Back"), "backButton3");
    buttons->addWidget(back);
    buttons->addStretch();
    QPushButton* quit = NewButton(tr("&Quit"), "quitButton3");
    buttons->addWidget(quit);
    layout->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &MyController::backButton3);
    connect(quit, &QPushButton::clicked, this, &MyController::quitButton);
    return screen;
}

void MyController::awakeFromNib() {
    setWindowTitle(QStringLiteral("PelmUninstaller"));
    m_tabView = new QTabWidget;
    m_tabView->setObjectName(QStringLiteral("tabView"));
    // With the tab bar hidden, the pages change only through setCurrentIndex. The order of the
    // addTab calls fixes the indexes 0, 1 and 2 that the button slots, setBusy and finishRemoval
    // use.
    m_tabView->tabBar()->hide();
    m_tabView->setDocumentMode(true);
    m_tabView->addTab(buildScreen1(), tr("Introduction"));
    m_tabView->addTab(buildScreen2(), tr("Files"));
    m_tabView->addTab(buildScreen3(), tr("Done"));
    setCentralWidget(m_tabView);
    resize(640, 480);

    m_tabView->setCurrentIndex(0);
    m_textView1->setHtml(ReadResource(QStringLiteral(":/Screen1Text.html")));
    // Kept as a member because finishRemoval starts from this text again when everything went.
    m_screen3Text = ReadResource(QStringLiteral(":/Screen3Text.html"));
    m_textView3->setHtml(m_screen3Text);
    initPathNameView();
}

// Prints the paths grouped under their folders. "/a/x", "/a/y", "/b/z" give the heading "/a" with
// x and y, a blank line, then "/b" with z. Only neighbouring paths are compared, so a folder gets
// a second heading if its entries are not adjacent.
void MyController::initPathNameView() {
    m_textView2->setReadOnly(false);
    m_textView2->clear();
    QTextCursor cursor(m_textView2->document());
    QTextCharFormat folderFormat;
    folderFormat.setForeground(Qt::black);
    QTextCharFormat entryFormat;
    entryFormat.setForeground(QColor::fromRgbF(0, 0, 0.3));
    QString previousParent;
    for (qsizetype i = 0; i < m_FullPathNameArray.size(); ++i) {
        const QString& path = m_FullPathNameArray.at(i);
        const QString parent = ParentOf(path);
        if (i == 0 || parent != previousParent) {
            if (i > 0) cursor.insertText(QStringLiteral("\n"), folderFormat);
            cursor.insertText(parent + QStringLiteral("\n"), folderFormat);
            previousParent = parent;
        }
        const QString kept = m_displayRemoved[size_t(i)] ? QString() : tr("  (kept)");
        cursor.insertText(QStringLiteral("   ") + path.mid(path.lastIndexOf('/') + 1) + kept + QStringLiteral("\n"),
                          entryFormat);
    }
    if (m_FullPathNameArray.isEmpty()) cursor.insertText(tr("No Pelm files found"), folderFormat);
    m_textView2->moveCursor(QTextCursor::Start);
    m_textView2->verticalScrollBar()->setValue(0);
    m_textView2->setReadOnly(true);
}

int MyController::currentScreen() const { return m_tabView->currentIndex(); }

void MyController::continue1() { m_tabView->setCurrentIndex(1); }
void MyController::backButton2() { m_tabView->setCurrentIndex(0); }
void MyController::backButton3() { m_tabView->setCurrentIndex(1); }
void MyController::quitButton() { QApplication::quit(); }

// Covers the buttons of the file list page, Go Back and Quit included, so that none of them can be
// pressed while the remover runs.
void MyController::setBusy(bool busy) {
    for (QPushButton* button : m_tabView->widget(1)->findChildren<QPushButton*>()) button->setEnabled(!busy);
}

void MyController::uninstall2() {
    if (m_remover) return;
    // A further attempt must not report the failures of the one before.
    m_failures.clear();
    bool systemEntries = false;
    // One entry that is not the user's is enough to need the remover: flags {true, false} give
    // true, {true, true} give false.
    for (bool users : m_removalIsUsers) systemEntries |= !users;
    // Without a remover the user's own entries are still deleted by finishRemoval, and the result
    // page carries this failure.
    if (systemEntries && m_removerCommand.isEmpty()) {
        m_failures << tr("This uninstaller does not run from an installation of the suite: the suite's system "
                         "files were left in place.");
        finishRemoval();
        return;
    }
    if (!systemEntries) {
        finishRemoval();
        return;
    }
    // The remover takes no paths: it finds the same entries itself.
    m_remover = new QProcess(this);
    // Standard output is parsed line by line afterwards, so error text must not be mixed into it.
    m_remover->setProcessChannelMode(QProcess::SeparateChannels);
    connect(m_remover, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        systemRemovalFinished(code, status == QProcess::CrashExit);
    });
    connect(m_remover, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that failed to start never emits finished, so the cleanup has to happen here.
        // After a crash finished does follow, and cleaning up here too would leave
        // systemRemovalFinished with a null m_remover.
        if (error != QProcess::FailedToStart) return;
        Log(QStringLiteral("Authorization cannot be created: %1 could not be started").arg(m_removerCommand.first()));
        // Deleted later, since this runs inside a signal of that same object.
        m_remover->deleteLater();
        m_remover = nullptr;
        setBusy(false);
        emit uninstallFinished();
    });
    setBusy(true);
    m_remover->start(m_removerCommand.first(), m_removerCommand.mid(1));
}

// The output has to be read before m_remover is given up.
void MyController::systemRemovalFinished(int exitCode, bool crashed) {
    const QByteArray output = m_remover->readAllStandardOutput();
    m_remover->deleteLater();
    m_remover = nullptr;
    setBusy(false);
    // Nothing is deleted after a refusal, not even the user's own files. The list stays on screen
    // with its buttons enabled again, so the user can retry.
    if (!crashed && (exitCode == kNotAuthorized || exitCode == kDismissed)) {
        Log(QString::asprintf("Authorization failed myStatus = %0lx\n", static_cast<long>(exitCode)));
        emit uninstallFinished();
        return;
    }
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A failure line has the fields "failed", path and reason, split by tabs. Other lines are
        // skipped, among them the empty piece after a final newline.
        if (fields.size() < 3 || fields.first() != "failed") continue;
        const auto field = [&fields](int i) {
            return QString::fromUtf8(pelm::DecodeField(fields.at(i).toStdString()));
        };
        Log(QStringLiteral("Failed to remove file: %1, %2").arg(field(2), field(1)));
        m_failures << field(1) + QStringLiteral(": ") + field(2);
    }
    // A nonzero status is reported by itself only when no failure line explains it; a crash is
    // always added.
    if (crashed || (exitCode != 0 && m_failures.isEmpty())) {
        Log(QStringLiteral("Failed to remove file: status=%1, the remover").arg(exitCode));
        m_failures << tr("The remover ended with status %1.").arg(exitCode);
    }
    finishRemoval();
}

void MyController::finishRemoval() {
    // The user's own settings and data go as the user.
    for (size_t i = 0; i < m_ShortPathNameArray.size(); ++i) {
        // The remaining entries are the remover's work and are not tried here.
        if (!m_removalIsUsers[i]) continue;
        pelm::RemoveEntry(m_ShortPathNameArray[i], false, [this](const pelm::RemovalReport& r) {
            if (r.error.empty()) return;
            Log(QStringLiteral("Failed to remove file: %1, %2")
                    .arg(QString::fromStdString(r.error), QString::fromStdString(r.path)));
            m_failures << QString::fromStdString(r.path) + QStringLiteral(": ") + QString::fromStdString(r.error);
        });
    }
    // "Removed" only of what went: whatever of the list is still there is named.
    QStringList left;
    for (const pelm::Location& entry : m_ShortPathNameArray) {
        struct stat st {};
        // lstat looks at the entry itself, so a link whose target is gone still counts as left.
        // Entries removed only when empty are not listed, because they may rightly stay.
        if (!entry.onlyIfEmpty && lstat(entry.path().c_str(), &st) == 0) left << QString::fromStdString(entry.path());
    }
    QString text = m_screen3Text;
    if (!left.isEmpty() || !m_failures.isEmpty())
        text = tr("<html><body><h2>Done</h2><p>Not all of the Vyx Pelm software was removed.</p></body></html>");
    if (!left.isEmpty()) {
        text += QStringLiteral("<p><b>%1</b></p><ul>").arg(tr("These are still in place:"));
        // Paths are escaped so that "<" or "&" in a name shows as text and does not break the
        // page.
        for (const QString& path : left) text += QStringLiteral("<li>%1</li>").arg(path.toHtmlEscaped());
        text += QStringLiteral("</ul>");
    }
    if (!m_failures.isEmpty()) {
        text += QStringLiteral("<p style=\"color:#b00000\"><b>%1</b></p><ul>").arg(tr("These could not be removed:"));
        for (const QString& failure : m_failures) text += QStringLiteral("<li>%1</li>").arg(failure.toHtmlEscaped());
        text += QStringLiteral("</ul>");
    }
    m_textView3->setHtml(text);
    m_tabView->setCurrentIndex(2);
    emit uninstallFinished();
}
