// The preset pane on simulated devices: the preset file as Python's INI
// reader sees it, save and load through the device's registers and the
// settings store, refused names, failed writes and deletes, missing and
// unreadable presets, the listing, and the reset to defaults.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include "dialvoapp.h"
#include "panetestutil.h"
#include "panewindowtest.h"
#include "presetfile.h"
#include "presetpane.h"
#include "vyxcontrols.h"
#include "vyxstyle.h"

using panetest::PaneWindow;

namespace {

enum Kind { I, U, B };
struct Expected {
    const char* key;
    Kind kind;
};

// The preset keys and their value types, spelling included.
const Expected kPartKeys[] = {
    {"Video Input Select", I}, {"Analog In Type", I}, {"Audio Input Select", I}, {"Audio Map Select", I},
    {"LTC On RefIn Select", B}, {"SDI Input1 Format Select", I}, {"SDI Input1 RGB Ranage", I},
    {"SDI Input1 Stereo 3D Mode", I}, {"SDI Input2 Format Select", I}, {"SDI Input2 RGB Ranage", I},
    {"SDI Input2 Stereo 3D Mode", I}, {"Primary Video Format", I}, {"Secondary Video Format", I},
    {"Up Convert Mode", I}, {"Plass Line 21", B}, {"Down Convert Mode", I}, {"Iso Convert Mode", I},
    {"Iso Convert Enable", B}, {"VANC Mode", B}, {"FrameBuffer RGB Range", I}, {"FrameBuffer Stereo 3D Mode", I},
    {"Digital Video Out1", I}, {"Digital Video Out2", I}, {"Digital Video Out3", I}, {"Digital Video Out4", I},
    {"SDI Output1 RGB Range", I}, {"SDI Output1 Stereo 3D Mode", I}, {"SDI Output2 RGB Range", I},
    {"SDI Output2 Stereo 3D Mode", I}, {"Analog Video Out", I}, {"Analog Type", I}, {"Analog Black Level", I},
    {"Monitor Audio", I}, {"Default Pelm Out", I}, {"Test Pattern", I}, {"Test Pattern Format", I},
    {"Reference Source", I}, {"Horiz Timing", I}, {"Vert Timing", I}, {"DSK Mode", I}, {"DSK Matte Color", U},
    {"DSK Foreground Mode", I}, {"DSK Audio Mode", I}, {"DSK Foreground Fade Mode", I},
    {"Setup Audio Gain Disable", B}, {"Setup DBL Audio Enable", B}, {"Setup Analog Level", I},
    {"Video Limiting", I}, {"Active Video Out Filter", U}, {"Audio Intput Delay", I}, {"Audio Output Delay", I},
    {"Use Progressive", B}, {"Codec Video Out Pause", I}, {"Codec Pulldown Pattern", I},
    {"Codec Pulldown Offset", U}, {"Codec Color Space", I}, {"Codec Gamma", I}, {"Codec Gamma UI", I},
    {"Codec RGB Range", I}, {"HDMI In Range", I}, {"HDMI In Color Space", I}, {"HDMI In Audio Channels", I},
    {"HDMI In Audio Channel Count", I}, {"HDMI Out Range", I}, {"HDMI Out Select", I},
    {"HDMI Out Color Space Mode", I}, {"HDMI Out Protocol", I}, {"HDMI Out Stereo Select", I},
    {"HDMI Out Audio Channels", I}, {"HDMI Out Audio Channel Map", U}, {"RP188 Source", I}, {"Timecode Type", U},
    {"Output Timecode Offset", U}, {"Use QT Timecode", B}, {"Timecode Burn In", I}, {"User Bits", B},
    {"Timelapse Enabled", B}, {"Timelapse Captured Value", U}, {"Timelapse Captured Units", I},
    {"Timelapse Interval Value", U}, {"Timelapse Interval Units", I}, {"Pan Mode", I}, {"Pan Mode Offset H", U},
    {"Pan Mode Offset V", U},
};
const std::set<std::string> kPanKeys = {"Pan Mode", "Pan Mode Offset H", "Pan Mode Offset V"};

// The file's keys and values as configparser reads them; {"!error", output}
// when it does not parse.
std::map<std::string, std::string> ParseWithPython(const QString& path) {
    const std::string out = panetest::RunCommand("python3 " PRESET_INI_SCRIPT " '" + path.toStdString() + "'; echo \"rc=$?\"");
    std::map<std::string, std::string> keys;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        start = end == std::string::npos ? out.size() : end + 1;
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            keys[line.substr(0, tab)] = line.substr(tab + 1);
        else if (line.rfind("rc=", 0) == 0 && line != "rc=0")
            return {{"!error", out}};
    }
    return keys;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// What the next dialog showed; it is answered with `answer` (a button text,
// or for a text-input dialog the name to type, with "<cancel>" to cancel).
struct DialogSeen {
    bool shown = false;
    QString title, label, text, defaultButton;
    QStringList buttons;
    bool triggerBlocked = false;
};

// Answers the next dialog that shows while it lives; stops looking when it
// goes.
class DialogAnswer {
public:
    explicit DialogAnswer(const QString& answer, QWidget* trigger = nullptr) : m_poll(new QTimer) {
        QObject::connect(m_poll, &QTimer::timeout, [this, answer, trigger] { Poll(answer, trigger); });
        m_poll->start(10);
    }
    ~DialogAnswer() { delete m_poll; }
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;
    DialogSeen seen;

private:
    void Poll(const QString& answer, QWidget* trigger) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (QInputDialog* in = qobject_cast<QInputDialog*>(w)) {
                seen = DialogSeen{true, in->windowTitle(), in->labelText(), in->textValue(), {}, {},
                                  trigger && trigger->signalsBlocked()};
                if (answer == "<cancel>") {
                    in->reject();
                } else {
                    in->setTextValue(answer);
                    in->accept();
                }
            } else if (QMessageBox* box = qobject_cast<QMessageBox*>(w)) {
                seen = DialogSeen{true, box->windowTitle(), {}, box->text(),
                                  box->defaultButton() ? box->defaultButton()->text() : QString(), {},
                                  trigger && trigger->signalsBlocked()};
                QAbstractButton* press = nullptr;
                for (QAbstractButton* b : box->buttons()) {
                    seen.buttons << b->text();
                    if (b->text() == answer)
                        press = b;
                }
                if (press)
                    press->click();
                else
                    box->reject();
            } else {
                continue;
            }
            m_poll->stop();
            return;
        }
    }
    QTimer* m_poll;
};

struct PresetWindow : PaneWindow {
    explicit PresetWindow(const char* sim) : PaneWindow(sim, kTabPresets), p(as<PresetPane>()) {
        // The devices found at start-up count as arrivals: the rescan they
        // ask for rebuilds the pane list (and the preset list) on the third
        // tick. Let it pass before the test selects entries.
        for (int i = 0; i < 3; i++)
            Tick();
    }

    // Saves through the Save button and the name dialog.
    DialogSeen Save(const QString& name) {
        DialogAnswer answer(name, p->saveButton());
        p->saveButton()->click();
        return answer.seen;
    }
    // Selects the entry and presses Load; the text of an error box, if any.
    QString Load(const QString& name) {
        Select(name);
        DialogAnswer answer("OK");
        p->loadButton()->click();
        return answer.seen.shown ? answer.seen.text : QString();
    }
    void Select(const QString& name) {
        const QList<QListWidgetItem*> items = p->presetList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        p->presetList()->setCurrentItem(items.first());
        Tick();  // as the status timer does before the user's next click
    }
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < p->presetList()->count(); i++)
            names << p->presetList()->item(i)->text();
        return names;
    }
    QString Current() const {
        return p->presetList()->currentItem() ? p->presetList()->currentItem()->text() : QString();
    }
    // The preset folder that the folder mapping gives for the model name.
    static QString FolderFor(const QString& modelName) {
        return QDir::homePath() + "/.local/share/Vyx/" + modelName + " Presets/";
    }

    PresetPane* p;
};

TEST(PresetPane, LayoutAndLabels) {
    PresetWindow w("tulq4k");
    ASSERT_NE(w.p, nullptr);
    EXPECT_TRUE(w.listed());
    EXPECT_EQ(w.p->windowTitle(), "Presets");
    EXPECT_EQ(w.p->saveButton()->text(), "Save Preset...");
    EXPECT_EQ(w.p->loadButton()->text(), "Load Preset");
    EXPECT_EQ(w.p->deleteButton()->text(), "Delete");
    EXPECT_EQ(w.p->resetButton()->text(), "Reset To Default...");
    for (VyxPushButton* b : {w.p->saveButton(), w.p->loadButton(), w.p->deleteButton(), w.p->resetButton()})
        EXPECT_GE(b->width(), 110);
    EXPECT_EQ(w.p->presetList()->styleSheet(),
              "background: rgb(20,20,20);border-left: 1px solid rgb(17,17,17);border-top: 1px solid "
              "rgb(14,14,14);border-right: 1px solid rgb(17,17,17);border-bottom: 1px solid rgb(70,70,70);");
    // The list's dark inside and its lighter bottom edge, as drawn.
    const QImage list = w.p->presetList()->grab().toImage();
    EXPECT_EQ(list.pixel(list.width() / 2, list.height() - 10), qRgb(20, 20, 20));
    EXPECT_EQ(list.pixel(list.width() / 2, list.height() - 1), qRgb(70, 70, 70));
    EXPECT_EQ(w.p->presetFolder(), PresetWindow::FolderFor("Tulq4K"));
    EXPECT_TRUE(QDir(w.p->presetFolder()).exists());
    // No entry is current: the tick disables Load and Delete.
    EXPECT_FALSE(w.p->loadButton()->isEnabled());
    EXPECT_FALSE(w.p->deleteButton()->isEnabled());
    EXPECT_TRUE(w.p->saveButton()->isEnabled());
    w.Save("Studio A");
    w.Tick();
    EXPECT_TRUE(w.p->loadButton()->isEnabled());
    EXPECT_TRUE(w.p->deleteButton()->isEnabled());
    w.Screenshot("presetpane_tulq4k");
}

// The keys a saved preset holds, as configparser reads them, on a device
// with 2K video and on one without.
void CheckSavedKeys(const char* sim) {
    {
        PresetWindow w(sim);
        const bool can2K = w.window().boardInfo().can2KVideo;
        EXPECT_EQ(can2K, std::string(sim) == "pelm3g");
        const DialogSeen seen = w.Save("MyPreset");
        EXPECT_EQ(seen.title, "Save Preset");
        EXPECT_EQ(seen.label, "Preset name:");
        EXPECT_EQ(seen.text, "MyPreset");
        EXPECT_TRUE(seen.triggerBlocked) << "the Save button's signals are blocked while the dialog shows";
        EXPECT_EQ(w.Listed(), QStringList{"MyPreset"});
        EXPECT_EQ(w.Current(), "MyPreset") << w.p->presetFolder().toStdString();

        const QString path = w.p->presetFolder() + "MyPreset";
        const auto keys = ParseWithPython(path);
        ASSERT_EQ(keys.count("!error"), 0u) << keys.begin()->second;
        std::set<std::string> expected;
        for (const Expected& e : kPartKeys)
            if (can2K || !kPanKeys.count(e.key))
                expected.insert(e.key);
        std::set<std::string> found;
        for (const auto& kv : keys)
            found.insert(kv.first);
        EXPECT_EQ(found, expected);
        for (const Expected& e : kPartKeys) {
            auto it = keys.find(e.key);
            if (it == keys.end())
                continue;
            const std::string& v = it->second;
            if (e.kind == B) {
                EXPECT_TRUE(v == "true" || v == "false") << e.key << "=" << v;
            } else {
                char* end = nullptr;
                const long long n = std::strtoll(v.c_str(), &end, 10);
                EXPECT_TRUE(!v.empty() && *end == '\0') << e.key << "=" << v;
                if (e.kind == U)
                    EXPECT_TRUE(n >= 0 && n <= 4294967295LL) << e.key << "=" << v;
                else
                    EXPECT_TRUE(n >= -2147483648LL && n <= 2147483647LL) << e.key << "=" << v;
            }
        }
        // The two keys of channel 1's frame-buffer range hold one value.
        EXPECT_EQ(keys.at("FrameBuffer RGB Range"), keys.at("Codec RGB Range"));
    }
}

TEST(PresetPane, SavedFileHoldsTheKeysConfigparserReadsWith2K) { CheckSavedKeys("pelm3g"); }
TEST(PresetPane, SavedFileHoldsTheKeysConfigparserReadsWithout2K) { CheckSavedKeys("tulq4k"); }

// Settings saved, changed, and loaded back: the model, the device's registers
// read by zkr4sim from another process, and the store read by sqlite3.
TEST(PresetPane, LoadRestoresRegistersAndStore) {
    PresetWindow w("tulq4k");
    VirtualRegisterModel& m = w.model();
    struct Setting {
        const char* presetKey;
        uint32_t reg;
        const char* storeKey;
        uint32_t saved, changed;
        void (*set)(VirtualRegisterModel&, uint32_t);
    } settings[] = {
        {"Audio Map Select", 10159, "Audio Map Select", 1, 0,
         [](VirtualRegisterModel& m, uint32_t v) { m.SetAudioMapSelect(ZKR4AudioMapSelect(v)); }},
        {"VANC Mode", 10121, "VANC Mode", 1, 0, [](VirtualRegisterModel& m, uint32_t v) { m.SetVANCMode(v); }},
        {"Use Progressive", 10367, "Use Progressive", 1, 0,
         [](VirtualRegisterModel& m, uint32_t v) { m.SetUseProgressive(v); }},
        {"Active Video Out Filter", 10158, "Active Video Out Filter", 0x80000005u, 3,
         [](VirtualRegisterModel& m, uint32_t v) { m.SetActiveVideoOutFilter(v); }},
        {"Codec Pulldown Offset", 10148, "Reverse Pulldown Offset", 3, 1,
         [](VirtualRegisterModel& m, uint32_t v) { m.SetReversePulldownOffset(v); }},
        {"Iso Convert Enable", 10124, "Iso Convert Enable", 1, 0,
         [](VirtualRegisterModel& m, uint32_t v) { m.SetIsoConvertEnable(v); }},
    };
    for (const Setting& s : settings)
        s.set(m, s.saved);
    m.SetMatteColor(0xFF102030u);
    w.Save("Saved");
    const auto keys = ParseWithPython(w.p->presetFolder() + "Saved");
    EXPECT_EQ(keys.at("DSK Matte Color"), std::to_string(0xFF102030u));
    EXPECT_EQ(keys.at("Active Video Out Filter"), std::to_string(0x80000005u));
    EXPECT_EQ(keys.at("VANC Mode"), "true");

    for (const Setting& s : settings)
        s.set(m, s.changed);
    m.SetMatteColor(0x00000001u);
    for (const Setting& s : settings)
        ASSERT_EQ(PaneWindow::DeviceRegister(s.reg), int64_t(s.changed)) << s.presetKey;

    QSignalSpy refresh(w.p, &BasePane::Refresh);
    EXPECT_EQ(w.Load("Saved"), QString());
    EXPECT_EQ(refresh.count(), 1);
    for (const Setting& s : settings) {
        EXPECT_EQ(PaneWindow::DeviceRegister(s.reg), int64_t(s.saved)) << s.presetKey;
        EXPECT_EQ(w.Stored(s.storeKey), std::to_string(int32_t(s.saved))) << s.presetKey;
    }
    EXPECT_EQ(m.GetMatteColor(true), 0xFF102030u);
    EXPECT_EQ(m.GetMatteColor(false), 0xFF102030u);
    EXPECT_EQ(m.GetActiveVideoOutFilter(true), 0x80000005u);
}

// A hand-edited file: missing keys apply 0 (false); "true" and "false"
// for every bool key; unsigned values past 2^31 and negative ints keep
// their bits; numbers that are not numbers give 0.
TEST(PresetPane, ReadsHandEditedFiles) {
    panetest::EnsureApplication();
    const std::vector<PresetKey> keys = PresetKeys();
    ASSERT_EQ(keys.size(), sizeof kPartKeys / sizeof kPartKeys[0]);
    auto index = [&](const char* key) {
        for (size_t i = 0; i < keys.size(); i++)
            if (qstrcmp(keys[i].key, key) == 0)
                return int(i);
        return -1;
    };
    const QString path = QDir::homePath() + "/hand-edited";
    for (const char* word : {"true", "false"}) {
        QByteArray text = "[General]\n";
        for (const Expected& e : kPartKeys)
            if (e.kind == B)
                text += QByteArray(e.key).replace(" ", "%20") + "=" + word + "\n";
        WriteFile(path, text);
        PresetValues values;
        ASSERT_EQ(ReadPresetFile(path, true, values), PresetFileStatus::Ok);
        for (const Expected& e : kPartKeys) {
            const int i = index(e.key);
            ASSERT_GE(i, 0) << e.key;
            EXPECT_EQ(values[i], e.kind == B && std::string(word) == "true" ? 1u : 0u) << e.key << " " << word;
        }
    }
    WriteFile(path,
              "[General]\nDSK%20Matte%20Color=4294901760\nHoriz%20Timing=-5\nAudio%20Map%20Select=two\n"
              "Pan%20Mode=2\nPan%20Mode%20Offset%20H=4000000000\n");
    struct Case {
        const char* key;
        bool can2K;
        uint32_t value;
    } cases[] = {
        {"DSK Matte Color", false, 0xFFFF0000u}, {"Horiz Timing", false, uint32_t(-5)},
        {"Audio Map Select", false, 0},          {"Pan Mode", false, 0},
        {"Pan Mode", true, 2},                   {"Pan Mode Offset H", true, 4000000000u},
        {"Use Progressive", true, 0},
    };
    for (const Case& c : cases) {
        PresetValues values;
        ASSERT_EQ(ReadPresetFile(path, c.can2K, values), PresetFileStatus::Ok);
        EXPECT_EQ(values[index(c.key)], c.value) << c.key << " 2K " << c.can2K;
    }
}

// Loading a file that lacks keys on a device without 2K video: the missing
// keys apply 0 or false, the pan keys of the file are ignored.
TEST(PresetPane, MissingKeysApplyZeroAndPanKeysNeed2K) {
    PresetWindow w("tulq4k");
    ASSERT_FALSE(w.window().boardInfo().can2KVideo);
    VirtualRegisterModel& m = w.model();
    m.SetUseProgressive(true);
    m.SetAudioMapSelect(ZKR4AudioMapSelect(1));
    m.SetPanMode(ZKR4PanMode(1));
    WriteFile(w.p->presetFolder() + "Partial", "[General]\nVANC%20Mode=true\nPan%20Mode=3\n");
    w.p->InitUi();
    EXPECT_EQ(w.Load("Partial"), QString());
    EXPECT_TRUE(m.GetVANCMode(true));
    EXPECT_EQ(w.Stored("VANC Mode"), "1");
    EXPECT_FALSE(m.GetUseProgressive(true));
    EXPECT_EQ(w.Stored("Use Progressive"), "0");
    EXPECT_EQ(int(m.GetAudioMapSelect(true)), 0);
    EXPECT_EQ(int(m.GetPanMode(false)), 1);
}

// Out-of-range numbers for every key reach the setters unchecked; the
// device and the next ticks take them without harm.
TEST(PresetPane, ExtremeValuesLoad) {
    PresetWindow w("tulq4k");
    for (const char* value : {"4294967295", "2147483647", "-2147483648"}) {
        QByteArray text = "[General]\n";
        for (const Expected& e : kPartKeys)
            text += QByteArray(e.key).replace(" ", "%20") + "=" + (e.kind == B ? "true" : value) + "\n";
        WriteFile(w.p->presetFolder() + "Extreme", text);
        w.p->InitUi();
        EXPECT_EQ(w.Load("Extreme"), QString()) << value;
        w.Tick();
        w.Tick();
    }
}

// Names that would reach outside the preset folder, and empty or cancelled
// names: nothing is written and the list stays as it was.
TEST(PresetPane, RefusedAndCancelledNames) {
    PresetWindow w("tulq4k");
    const QString folder = w.p->presetFolder();
    QDir parent(folder);
    ASSERT_TRUE(parent.cdUp());
    const QStringList parentBefore = parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char* name : {"../escape", "a/b", "/tmp/x", ".hidden", "..", "."}) {
        DialogAnswer box("OK");
        EXPECT_FALSE(w.p->SavePreset(name)) << name;
        EXPECT_TRUE(box.seen.shown) << name;
        EXPECT_TRUE(box.seen.text.contains("cannot be used as a preset name")) << box.seen.text.toStdString();
        EXPECT_TRUE(w.Listed().isEmpty()) << name;
    }
    for (const char* typed : {"<cancel>", ""}) {
        const DialogSeen seen = w.Save(typed);
        EXPECT_TRUE(seen.shown);
        EXPECT_TRUE(w.Listed().isEmpty()) << typed;
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), parentBefore);
    EXPECT_FALSE(QFile::exists(QDir::homePath() + "/.local/share/Vyx/escape"));
}

// A refusal shows its whole text: the box's label is as tall as its wrapped
// lines need, and as wide as its longest word, however long the name.
TEST(PresetPane, RefusalBoxShowsItsWholeText) {
    PresetWindow w("tulq4k");
    // In the application's own sheet, whose font the box is sized for.
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    VyxStyle look(VyxStyleLookSlate);
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(DialvoStyleSheet(look));
    struct Case {
        const char* what;
        QString name;
        const char* said;
    } cases[] = {
        {"refused_name", "a/b", "cannot be used as a preset name"},
        {"long_name", QString(300, QLatin1Char('n')), "300 bytes long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int shownHeight = -1, neededHeight = -1, lineHeight = 0, shownWidth = -1, widestWord = -1;
        QString text;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                QMessageBox* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible())
                    continue;
                QApplication::processEvents();
                QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
                if (label) {
                    text = label->text();
                    shownHeight = label->contentsRect().height();
                    neededHeight = label->heightForWidth(label->width()) - (label->height() - shownHeight);
                    lineHeight = label->fontMetrics().height();
                    shownWidth = label->contentsRect().width();
                    for (const QString& word : text.split(QRegularExpression("\\s+")))
                        widestWord = qMax(widestWord, label->fontMetrics().horizontalAdvance(word));
                }
                box->grab().save(QString(ARTIFACT_DIR) + "/presetpane_" + c.what + ".png");
                box->accept();
                return;
            }
        });
        poll.start(10);
        EXPECT_FALSE(w.p->SavePreset(c.name));
        ASSERT_GT(lineHeight, 0) << "no refusal box";
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_GE(neededHeight, 2 * lineHeight) << "the text takes two lines";
        EXPECT_GE(shownHeight, neededHeight) << "the last line is cut off";
        EXPECT_LE(widestWord, shownWidth) << "a word runs out of the box: " << text.toStdString();
    }
    qApp->setStyleSheet(sheet);
}

// A name longer than the preset folder takes is refused with that reason,
// and the limit the box gives is the true one: a name of that many bytes
// saves, and saves again over its file; one more byte is refused. Names count in bytes, as the file system
// counts them.
TEST(PresetPane, TooLongANameIsRefusedWithItsReason) {
    PresetWindow w("tulq4k");
    const QString folder = w.p->presetFolder();
    w.Save("Kept");
    ASSERT_EQ(w.Listed(), QStringList{"Kept"});
    const std::string nameMax = panetest::RunCommand("getconf NAME_MAX '" + folder.toStdString() + "'");
    ASSERT_GE(std::atoi(nameMax.c_str()), 255) << nameMax;

    auto refusal = [&w](const QString& name) {
        DialogAnswer box("OK");
        EXPECT_FALSE(w.p->SavePreset(name));
        return box.seen.text;
    };
    const QString box = refusal(QString(300, QLatin1Char('x')));
    EXPECT_TRUE(box.contains("could not be saved")) << box.toStdString();
    EXPECT_TRUE(box.contains("the name is 300 bytes long")) << box.toStdString();
    const QRegularExpressionMatch limit = QRegularExpression("at most (\\d+) bytes").match(box);
    ASSERT_TRUE(limit.hasMatch()) << box.toStdString();
    const int most = limit.captured(1).toInt();
    EXPECT_LE(most, std::atoi(nameMax.c_str()));

    // Saved again over the file it made: the save then writes beside it
    // under a longer temporary name.
    const QString fits(most, QLatin1Char('y'));
    for (int save = 1; save <= 2; save++) {
        DialogAnswer box("OK");
        EXPECT_TRUE(w.p->SavePreset(fits)) << "save " << save << ": " << box.seen.text.toStdString();
        EXPECT_FALSE(box.seen.shown) << box.seen.text.toStdString();
    }
    EXPECT_EQ(ParseWithPython(folder + fits).count("Primary Video Format"), 1u);
    const QString over = refusal(QString(most + 1, QLatin1Char('z')));
    EXPECT_TRUE(over.contains(QString("the name is %1 bytes long").arg(most + 1))) << over.toStdString();
    // Two bytes a letter: half as many letters fit.
    const QString wide(most / 2 + 1, QChar(0xe9));
    EXPECT_TRUE(refusal(wide).contains(QString("the name is %1 bytes long").arg(2 * (most / 2 + 1))));
    EXPECT_EQ(w.Listed(), (QStringList{"Kept", fits}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A save or a delete that fails is reported and leaves the list alone.
TEST(PresetPane, FailedSaveAndDeleteAreReported) {
    PresetWindow w("tulq4k");
    const QString folder = w.p->presetFolder();
    ASSERT_TRUE(QDir().mkpath(folder + "Busy/inside"));
    w.Save("Kept");
    ASSERT_EQ(w.Listed(), QStringList{"Kept"});

    DialogAnswer box("OK");
    EXPECT_FALSE(w.p->SavePreset("Busy"));
    EXPECT_TRUE(box.seen.text.contains("could not be saved")) << box.seen.text.toStdString();
    EXPECT_TRUE(box.seen.text.contains("a folder of that name is in the way")) << box.seen.text.toStdString();
    EXPECT_EQ(w.Listed(), QStringList{"Kept"});
    EXPECT_EQ(w.Current(), "Kept");

    // A link in the folder is not followed out of it.
    const QString outside = QDir::homePath() + "/outside.txt";
    WriteFile(outside, "outside");
    ASSERT_TRUE(QFile::link(outside, folder + "Linked"));
    DialogAnswer linkBox("OK");
    EXPECT_FALSE(w.p->SavePreset("Linked"));
    EXPECT_TRUE(linkBox.seen.text.contains("could not be saved")) << linkBox.seen.text.toStdString();
    EXPECT_TRUE(linkBox.seen.text.contains("a symbolic link")) << linkBox.seen.text.toStdString();
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("outside"));
    EXPECT_EQ(w.Listed(), QStringList{"Kept"});

    // The listed file was replaced by a folder that cannot be removed.
    ASSERT_TRUE(QFile::remove(folder + "Kept"));
    ASSERT_TRUE(QDir().mkpath(folder + "Kept/inside"));
    DialogAnswer deleteBox("OK");
    w.Tick();
    w.p->deleteButton()->click();
    EXPECT_TRUE(deleteBox.seen.text.contains("could not be deleted")) << deleteBox.seen.text.toStdString();
    EXPECT_EQ(w.Listed(), QStringList{"Kept"});
    EXPECT_TRUE(QDir(folder + "Kept").exists());
}

// A FIFO under the chosen name is refused without being opened: the save
// neither waits for a writer nor puts a file in its place.
TEST(PresetPane, SaveOverAFifoIsRefusedAtOnce) {
    PresetWindow w("tulq4k");
    const QString fifo = w.p->presetFolder() + "Pipe";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Lets a save that opened the FIFO to read it go on, so that the test
    // fails rather than hangs.
    std::thread writer([path = QFile::encodeName(fifo)] {
        const int fd = open(path.constData(), O_WRONLY);
        if (fd >= 0)
            close(fd);
    });
    DialogAnswer box("OK");
    const bool saved = w.p->SavePreset("Pipe");
    // Releases the writer's open when nothing read the FIFO.
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0)
        close(reader);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(box.seen.text.contains("not a regular file is in the way")) << box.seen.text.toStdString();
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(w.Listed().isEmpty());
}

// A preset whose file went away, or is a folder or a link, is an error, and
// no setting changes.
TEST(PresetPane, MissingOrUnreadablePresetChangesNothing) {
    PresetWindow w("tulq4k");
    VirtualRegisterModel& m = w.model();
    m.SetAudioMapSelect(ZKR4AudioMapSelect(1));
    m.SetVANCMode(true);
    for (const char* name : {"Gone", "Folder", "Link"})
        w.Save(name);
    m.SetAudioMapSelect(ZKR4AudioMapSelect(2));
    m.SetVANCMode(false);
    ASSERT_TRUE(QFile::remove(w.p->presetFolder() + "Gone"));
    ASSERT_TRUE(QFile::remove(w.p->presetFolder() + "Folder"));
    ASSERT_TRUE(QDir().mkpath(w.p->presetFolder() + "Folder"));
    // A listed file replaced by a link to a preset outside the folder.
    const QString outside = QDir::homePath() + "/outside-preset";
    ASSERT_TRUE(QFile::rename(w.p->presetFolder() + "Link", outside));
    ASSERT_TRUE(QFile::link(outside, w.p->presetFolder() + "Link"));
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"Gone", "The preset \"Gone\" no longer exists; no setting was changed."},
                 {"Folder", "The preset \"Folder\" could not be read; no setting was changed."},
                 {"Link", "The preset \"Link\" could not be read; no setting was changed."}};
    for (const Case& c : cases) {
        EXPECT_EQ(w.Load(c.name), c.message);
        EXPECT_EQ(PaneWindow::DeviceRegister(10159), 2) << c.name;
        EXPECT_EQ(w.Stored("Audio Map Select"), "2") << c.name;
        EXPECT_EQ(w.Stored("VANC Mode"), "0") << c.name;
        EXPECT_EQ(w.Listed(), (QStringList{"Folder", "Gone", "Link"}));
    }
}

// Files that are not presets (cut short, random bytes, none of the keys, far
// larger than any preset) are refused with a message naming the file; no
// register of the device and no stored setting changes.
TEST(PresetPane, DamagedPresetFilesAreRefusedAndChangeNothing) {
    PresetWindow w("tulq4k");
    VirtualRegisterModel& m = w.model();
    m.SetAudioMapSelect(ZKR4AudioMapSelect(1));
    m.SetVANCMode(true);
    w.Save("Whole");
    const QString folder = w.p->presetFolder();
    QFile whole(folder + "Whole");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray saved = whole.readAll();
    whole.close();
    ASSERT_GT(saved.size(), 200);
    // Cut a little past the middle, inside a line.
    qsizetype cut = saved.size() * 6 / 10;
    while (saved[cut - 1] == '\n')
        cut++;
    std::mt19937 random(71);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random());
    QByteArray large;
    large.reserve(40 << 20);
    for (int i = 0; large.size() < (40 << 20); i++)
        large += "Unrelated%20Key%20" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"Cut", saved.left(cut), "it ends in the middle of a line, cut short"},
        {"Random", noise, "it holds none of the settings of a preset"},
        {"Unrelated", "[General]\nColour=3\nNot%20A%20Preset=true\n", "it holds none of the settings of a preset"},
        {"Large", large, "it is far larger than any preset"},
    };
    for (const Case& c : cases)
        WriteFile(folder + c.name, c.bytes);
    large.clear();
    w.p->InitUi();
    w.Tick();
    const PaneWindow::DeviceSnapshot before = w.Snapshot();
    ASSERT_FALSE(before.registers.empty());
    ASSERT_NE(before.stored.find("Audio Map Select|1"), std::string::npos) << before.stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.Load(c.name), QString("The file \"%1\" is not a preset (%2); no setting was changed.")
                                      .arg(folder + c.name, c.reason));
        EXPECT_EQ(PaneWindow::Changes(before, w.Snapshot()), "");
    }
    QFile::remove(folder + "Large");
}

// Saving under a listed name rewrites the file; the list keeps one entry and
// the selection stays. Deleting moves the selection up; the last delete
// leaves nothing current and the tick disables Load and Delete.
TEST(PresetPane, ResaveAndDelete) {
    PresetWindow w("tulq4k");
    VirtualRegisterModel& m = w.model();
    for (const char* name : {"beta", "Alpha", "gamma"})
        w.Save(name);
    EXPECT_EQ(w.Listed(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(w.Current(), "gamma");
    w.Select("Alpha");
    m.SetMatteColor(0x12345678u);
    w.Save("beta");
    EXPECT_EQ(w.Listed(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(w.Current(), "Alpha");
    EXPECT_EQ(ParseWithPython(w.p->presetFolder() + "beta").at("DSK Matte Color"), std::to_string(0x12345678u));

    w.Select("Alpha");
    w.p->deleteButton()->click();
    EXPECT_EQ(w.Listed(), (QStringList{"beta", "gamma"}));
    EXPECT_EQ(w.Current(), "beta");
    EXPECT_FALSE(QFile::exists(w.p->presetFolder() + "Alpha"));
    w.Select("gamma");
    w.p->deleteButton()->click();
    EXPECT_EQ(w.Current(), "beta");
    w.p->deleteButton()->click();
    EXPECT_TRUE(w.Listed().isEmpty());
    EXPECT_EQ(w.Current(), QString());
    w.Tick();
    EXPECT_FALSE(w.p->loadButton()->isEnabled());
    EXPECT_FALSE(w.p->deleteButton()->isEnabled());
    // Nothing current: Load changes nothing and still asks for a refresh.
    QSignalSpy refresh(w.p, &BasePane::Refresh);
    w.p->loadButton()->setEnabled(true);
    w.p->loadButton()->click();
    EXPECT_EQ(refresh.count(), 1);
}

// Only regular files are listed, sorted; new files appear on the next
// InitUi.
TEST(PresetPane, ListsRegularFilesOnly) {
    PresetWindow w("tulq4k");
    const QString folder = w.p->presetFolder();
    for (const char* name : {"zeta", "Eta", ".hidden"})
        WriteFile(folder + name, "[General]\n");
    ASSERT_TRUE(QDir().mkpath(folder + "subfolder"));
    ASSERT_TRUE(QFile::link(folder + "zeta", folder + "link"));
    EXPECT_TRUE(w.Listed().isEmpty());
    w.p->InitUi();
    EXPECT_EQ(w.Listed(), (QStringList{"Eta", "zeta"}));
    EXPECT_EQ(w.Current(), QString());
}

// The reset box: Cancel changes nothing, Reset brings back the defaults;
// both ask for a refresh.
TEST(PresetPane, ResetToDefault) {
    PresetWindow w("tulq4k");
    VirtualRegisterModel& m = w.model();
    const int32_t defaultMap = int32_t(m.GetAudioMapSelect(false));
    m.SetAudioMapSelect(ZKR4AudioMapSelect(defaultMap == 2 ? 1 : 2));
    const std::string changed = w.Stored("Audio Map Select");
    QSignalSpy refresh(w.p, &BasePane::Refresh);

    DialogAnswer cancel("Cancel", w.p->resetButton());
    w.p->resetButton()->click();
    EXPECT_EQ(cancel.seen.title, "My Application");
    EXPECT_EQ(cancel.seen.text, "Reset Vyx device to its default settings?\n\nThis may cause a loss of your current "
                           "device state.\nDo you with to continue?");
    EXPECT_EQ(cancel.seen.buttons.size(), 2);
    EXPECT_EQ(cancel.seen.defaultButton, "Cancel");
    EXPECT_TRUE(cancel.seen.triggerBlocked);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(w.Stored("Audio Map Select"), changed);

    DialogAnswer reset("Reset");
    w.p->resetButton()->click();
    EXPECT_EQ(refresh.count(), 2);
    EXPECT_EQ(int32_t(m.GetAudioMapSelect(true)), defaultMap);
    EXPECT_EQ(PaneWindow::DeviceRegister(10159), defaultMap);
}

// Devices of one model share a folder; other models have their own.
TEST(PresetPane, OneFolderPerModel) {
    panetest::EnsureApplication();
    struct Case {
        ZKR4DeviceID id;
        const char* name;
    } cases[] = {{DEVICE_ID_TULQ4K, "Tulq4K"}, {DEVICE_ID_TULQ4KUFC, "Tulq4K"}, {DEVICE_ID_PLINQ, "Plinq"},
                 {DEVICE_ID_WIV, "PELM Wiv"}};
    for (const Case& c : cases) {
        panetest::SupportFixture f;
        f.UseDevice(c.id);
        PresetPane pane(nullptr, "Presets", kTabPresets, f.state, f.info, f.model);
        pane.InitUi();
        EXPECT_EQ(pane.presetFolder(), PresetWindow::FolderFor(c.name)) << c.name;
    }
}

}  // namespace
