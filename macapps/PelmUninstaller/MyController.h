// The uninstaller's window: an introduction, the list of what was found
// grouped by folder, and the result. The system's part of the removal runs as
// the administrator in the suite's remover (through pkexec), which finds the
// same entries itself; the user's own settings and data are removed here, as
// the user.
#pragma once

#include "PelmInventory.h"

#include <QMainWindow>
#include <QStringList>

class QLabel;
class QProcess;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTextEdit;

class MyController : public QMainWindow {
    Q_OBJECT
public:
    // The folders the scan looks in, as installed on this system.
    static pelm::Roots SystemRoots();

    explicit MyController(const pelm::Roots& roots = SystemRoots(), QWidget* parent = nullptr);
    ~MyController() override;

    const QStringList& displayList() const { return m_FullPathNameArray; }
    const std::vector<pelm::Location>& removalList() const { return m_ShortPathNameArray; }
    int currentScreen() const;
    // Failures of the last removal, as shown on screen 3.
    const QStringList& failures() const { return m_failures; }

    // The privileged command (program and arguments) the removal runs.
    static QStringList DefaultRemoverCommand();
    void setRemoverCommand(const QStringList& command) { m_removerCommand = command; }

    void continue1();
    void uninstall2();
    void backButton2();
    void backButton3();
    void quitButton();

signals:
    // The removal is over: screen 3 is shown, or screen 2 stayed.
    void uninstallFinished();

private:
    void init();
    void awakeFromNib();
    void initPathNameTable();
    void initPathNameView();
    QWidget* buildScreen1();
    QWidget* buildScreen2();
    QWidget* buildScreen3();
    void systemRemovalFinished(int exitCode, bool crashed);
    void finishRemoval();
    void setBusy(bool busy);

    pelm::Roots m_roots;
    QStringList m_FullPathNameArray;                    // display list
    std::vector<bool> m_displayRemoved;                 // parallel to it: removed, not kept
    std::vector<pelm::Location> m_ShortPathNameArray;   // removal list
    std::vector<bool> m_removalIsUsers;
    QTabWidget* m_tabView = nullptr;
    QTextBrowser* m_textView1 = nullptr;
    QTextBrowser* m_textView3 = nullptr;
    QTextEdit* m_textView2 = nullptr;
    QLabel* m_versionText1 = nullptr;
    QPushButton* m_nextButton2 = nullptr;
    QStringList m_removerCommand;
    QProcess* m_remover = nullptr;
    QStringList m_failures;
    QString m_screen3Text;
};
