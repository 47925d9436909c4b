// BasePane: the base of every setting pane. A pane reads the shared
// DeviceState, writes settings through the register model and talks to the
// other panes only through BroadcastMessage, which the main window relays.
#pragma once

#include <QMutex>
#include <QString>
#include <QWidget>

#include "cpsupport.h"

class BasePane : public QWidget, public CpSupport {
    Q_OBJECT
    Q_INTERFACES(CpSupport)
public:
    BasePane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state, ZKR4DeviceInfo& boardInfo,
             VirtualRegisterModel& model);

    const QString& name() const { return m_title; }
    PaneTag tag() const { return m_tag; }
    bool isConnected() const { return m_connected; }

    // Builds the pane's widgets for the current device, then connects them.
    virtual void InitUi();
    virtual void ConnectUi();
    virtual void UpdateStatus(StatusUpdateType type);
    virtual void Message(CpMessage message, uint64_t param);

signals:
    // Asks the main window for a status tick 100 ms later.
    void Refresh();
    void BroadcastMessage(CpMessage msg, uint64_t param);

private:
    QString m_title;
    PaneTag m_tag;
    bool m_connected = false;
};

// Holds a pane's re-entrancy guard from a successful try to the end of the
// scope; never waits.
class PaneGuard {
public:
    explicit PaneGuard(QMutex& mutex) : m_mutex(mutex), m_held(mutex.tryLock()) {}
    ~PaneGuard() {
        if (m_held)
            m_mutex.unlock();
    }
    PaneGuard(const PaneGuard&) = delete;
    PaneGuard& operator=(const PaneGuard&) = delete;
    bool held() const { return m_held; }

private:
    QMutex& m_mutex;
    bool m_held;
};

// The pane's outer layout (margins 15, 0, 15, 15) with its centred title
// label (16-pixel font) as the first item; the label through `title`.
class QLabel;
class QVBoxLayout;
QVBoxLayout* NewPaneLayout(QWidget* pane, int spacing, QLabel*& title);

// A combo box of a fixed width.
VyxComboBox* NewFixedCombo(QWidget* parent, int width);

// After a fill: every entry can be chosen but the separators, whose marker
// is no setting. Item flags stay with their rows, so each refill calls it
// again.
void EnableAllButSeparators(VyxComboBox* combo);

// The pane of a tag for the main window: the pane class when it is built
// in, else a plain BasePane with the title.
BasePane* CreatePane(PaneTag tag, QWidget* parent, const QString& title, DeviceState& state,
                     ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);
