// InfoPane: a read-only report of the device (model, hardware ID, serial,
// breakout hardware), its loaded FPGA design, the driver and SDK versions,
// and which pieces of the installed software are where, with their versions
// or dates. Re-read on every eighth status tick while visible; the view is
// rewritten only when a line's text changed.
#pragma once

#include <QList>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>

#include "basepane.h"

class QLabel;
class QTextEdit;

enum InfoColor : int { kInfoNormal = 0, kInfoRed = 1, kInfoGrey = 2 };

class InfoPane : public BasePane {
    Q_OBJECT
public:
    InfoPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
             VirtualRegisterModel& model);

    void InitUi() override;
    void ConnectUi() override;
    void UpdateStatus(StatusUpdateType type) override;
    void Message(CpMessage message, uint64_t param) override;

    void ReadInfo();
    void DisplayInfo();
    bool InfoChanged() const;
    void AddLine(const QString& text, InfoColor color);

    QString GetDeviceInfo(bool& missing);
    QString GetBitfileInfo(bool& missing);
    QString GetDriverVersionInfo(bool& missing);
    QString GetPCIFlashInfo(bool& missing);

    void PrintMacPlatformInfo();
    void GetFilesMatching(QString pattern, QString folder, QStringList& names, bool& failed);
    void PrintBundleInfo(const QString& folder, const QString& name);
    void PrintExeFileInfo(const QString& folder, const QString& name);
    void PrintFileInfo(const QString& folder, const QString& name);
    QString GetBundleInfo(QString path, bool& noInfo);
    QString GetFileInfo(QString path, bool& failed);
    // An installed program, library, component or file: its embedded
    // version, or its date when it carries none.
    void PrintInstalledItemInfo(const QString& folder, const QString& name);

    // The prefix the suite is installed under: the running program's own
    // when it runs from an installation (a staged one too), else the
    // configured one. Tests set another.
    static QString DefaultInstallPrefix();
    QString installPrefix = DefaultInstallPrefix();

    const QStringList& shownLines() const { return m_shownLines; }
    const QList<int>& shownColors() const { return m_shownColors; }
    QTextEdit* reportView() const { return m_report; }
    QLabel* titleLabel() const { return m_title; }

private:
    void SetupUi();
    void RetranslateUi();
    // Sub-folders of the folder that match the pattern, each as a bundle line.
    void PrintMatchingBundles(const QString& folder, const QString& pattern);
    // The item's path in the folder; false, after its red line, when nothing is there.
    bool ItemInstalled(const QString& folder, const QString& name, QString* path);
    // The Linux folder that stands for a folder of the installation.
    static QString InstalledFolder(const char* macFolder);

    QStringList m_shownLines;
    QList<int> m_shownColors;
    QStringList m_newLines;
    QList<int> m_newColors;
    QTextCharFormat m_normalFormat;
    QTextCharFormat m_redFormat;
    QTextCharFormat m_greyFormat;
    QLabel* m_title = nullptr;
    QTextEdit* m_report = nullptr;
    QTextCursor m_cursor;
    int m_tickCount = 0;
};
