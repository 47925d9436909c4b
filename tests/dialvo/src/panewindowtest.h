// A main window on one simulated driver device with one setting pane shown:
// user actions on its widgets, status ticks, and the places a setting lands
// (the model, the device's register as another process reads it, the
// settings store as the sqlite3 tool reads it).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "mainwindow.h"

class QComboBox;

namespace panetest {

// What the shell command prints, standard error included.
std::string RunCommand(const std::string& cmd);

// The texts of a combo's entries, separators left out.
QStringList Texts(QComboBox* combo);

class PaneWindow {
public:
    // Installs the model (a zkr4sim model name) as the only device, with
    // fresh registers and store, opens a window on it and shows the pane;
    // in multi-window mode the window is the device's own, as "-M" opens it;
    // with oem, as "--oem" starts Dialvo.
    PaneWindow(const std::string& simModel, PaneTag tag, bool multiWindow = false, bool oem = false);
    ~PaneWindow();

    MainWindow& window() { return *m_window; }
    VirtualRegisterModel& model() { return m_window->model(); }
    BasePane* pane() const;
    template <class T> T* as() const { return qobject_cast<T*>(pane()); }
    bool listed() const;

    // One status tick as the timer runs it.
    void Tick();
    // Chooses the entry with that item data as a user would (false when the
    // combo has no such entry or it is disabled).
    static bool Choose(QComboBox* combo, int data);
    // The item data of the current entry, or -9999 without one.
    static int Current(QComboBox* combo);

    // The register as "zkr4sim read" prints it, or -1.
    static int64_t DeviceRegister(uint32_t reg);
    // Writes the register from another process (zkr4sim write).
    static bool WriteFromOtherProcess(uint32_t reg, uint32_t value);
    // The value stored under the key for this device, read by the sqlite3
    // tool; "-" when nothing is stored.
    // Blobs are in the table "persistenceBlobs".
    std::string Stored(const char* key, const char* column = "value", const char* table = "persistence") const;
    // Every setting stored for this device, one "name|value" line each, in
    // name order, blobs included.
    std::string StoredSettings() const;
    // Every register and virtual register of the device and every stored
    // setting of it at one moment.
    struct DeviceSnapshot {
        std::map<uint32_t, uint32_t> registers;
        std::string stored;
    };
    DeviceSnapshot Snapshot() const;
    // What differs between two snapshots, a line per register ("10145:
    // 0x0 -> 0x1092") and per stored line ("- name|old", "+ name|new");
    // empty when nothing does.
    static std::string Changes(const DeviceSnapshot& before, const DeviceSnapshot& after);

    // Ticks with the device refusing writes to the register; the writes the
    // window tried.
    int WritesWhileRefused(uint32_t reg, int ticks);

    // A PNG of width x 1 pixels of A 40, R 10, G 20, B 30 in the private
    // home; its path.
    static QString Picture(const QString& name, int width = 2);
    // Image files in the private home that do not load (a text file named
    // .png, a missing file, a picture past 4096 x 2160 pixels), each with
    // the warning its load shows.
    struct BadPicture {
        QString path;
        QString message;
    };
    static std::vector<BadPicture> BadPictures();
    // The paths of a file list in the application settings, read as Qt's
    // array form.
    static QStringList StoredFileList(const char* array, const char* key);

    // Presses "OK" in the next message box that shows and notes its text.
    static void AnswerNextBox(QString* text);

    // Saves the window's picture as <artifacts>/<name>.png; the path.
    QString Screenshot(const QString& name);

private:
    std::unique_ptr<MainWindow> m_window;
    PaneTag m_tag;
};

}  // namespace panetest
