/*
 * Tests the diagram's context menus in two ways: by the messages the pane broadcasts once an entry
 * is chosen, and by the text, enabled flag and check mark of the entries it builds. Choose sends a
 * context menu event to a box, and ChoosingPane answers the menu in place of a user, picking by
 * data value. Entries has the pane fill a menu directly, so nothing opens and nothing is sent.
 * Both work on the pane from the latest Make call and on the fixture's shared state, so a test
 * sets its state fields first and then calls Make.
 */
#include "diagrampane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>

#include "diagrampanetest.h"
#include "vyxmenu.h"
#include "zkr4devicefeatures.h"

namespace {

// A pane whose menus "open" by choosing the entry with a given data value,
// as a user would, but only when that entry is there and enabled.
class ChoosingPane : public DiagramPane {
public:
    using DiagramPane::DiagramPane;
    // Data value of the entry to pick. An action without data reads as 0 through toInt, and 0 is
    // also a real choice (Free Run), so the idle value is -1.
    int choose = -1;
    int opened = 0;
    QPoint openedAt;
    QStringList texts;

protected:
    // Takes the place of showing the menu, so no popup waits for input. A null result plays the
    // user who closes the menu without choosing, which is what a missing or disabled entry leads
    // to.
    QAction* ExecMenu(VyxMenu& menu, const QPoint& at) override {
        ++opened;
        openedAt = at;
        texts.clear();
        QAction* chosen = nullptr;
        for (int i = 0; i < menu.count(); ++i) {
            QAction* a = menu.actionAt(i);
            if (!a || a->isSeparator()) continue;
            texts << a->text();
            if (a->data().toInt() == choose && a->isEnabled()) chosen = a;
        }
        return chosen;
    }
};

struct Sent {
    int message;
    int64_t param;
    bool operator==(const Sent& o) const { return message == o.message && param == o.param; }
};

// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of Sent.
// Without it a failed comparison would print the struct as raw bytes.
void PrintTo(const Sent& s, std::ostream* out) { *out << "{" << s.message << ", " << s.param << "}"; }

class DiagramMenus : public ::testing::Test, public diagramtest::PaneFixture {
protected:
    // Builds a fresh pane for the device and destroys the previous one, so a reference from an
    // earlier call dangles afterwards. The state is not reset here: what a test has set carries
    // over to the next device.
    ChoosingPane& Make(ZKR4DeviceID id) {
        info = ZKR4DeviceInfo();
        info.deviceID = id;
        CZKR4DeviceScanner(false).SetVideoAttributes(info);
        menuPane = std::make_unique<ChoosingPane>(nullptr, state, info, model);
        menuPane->resize(540, 210);
        menuPane->InitUi();
        return *menuPane;
    }
    // Right-clicks the item, choosing the entry with that data; the messages sent.
    std::vector<Sent> Choose(DiagramItem* item, int data) {
        QSignalSpy spy(menuPane.get(), &DiagramPane::BroadcastMessage);
        menuPane->choose = data;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(300, 200));
        QApplication::sendEvent(item, &event);
        std::vector<Sent> out;
        // The signal carries its parameter unsigned. The cast to a signed type turns the wrapped
        // value of a transport set to Auto back into the -1 that the table expects.
        for (const QList<QVariant>& args : spy)
            out.push_back({args.at(0).value<CpMessage>(), int64_t(args.at(1).value<unsigned long long>())});
        return out;
    }
    // Entries of a freshly built menu: data to (enabled, checked).
    struct Entry {
        QString text;
        int data;
        bool enabled;
        bool checked;
    };
    // Copies the entries out as values, because the actions go away with the local menu.
    // Separators are skipped, so index 0 is the title where the menu has one.
    std::vector<Entry> Entries(DiagramItem* item) {
        VyxMenu menu;
        menuPane->BuildContextMenu(item, menu);
        std::vector<Entry> out;
        for (int i = 0; i < menu.count(); ++i) {
            QAction* a = menu.actionAt(i);
            if (!a || a->isSeparator()) continue;
            out.push_back({a->text(), a->data().toInt(), a->isEnabled(), a->isChecked()});
        }
        return out;
    }
    // Returns the first match as a pointer into the vector passed in, so the vector must outlive
    // it. A temporary will do only for a null test in the same expression.
    const Entry* Find(const std::vector<Entry>& entries, int data) {
        for (const Entry& e : entries)
            if (e.data == data) return &e;
        return nullptr;
    }
    // Being a member of the derived fixture, it is destroyed before PaneFixture, which holds the
    // state, info and model the pane was given.
    std::unique_ptr<ChoosingPane> menuPane;
};

// Each case: a device, the box, the settings the menu opens on, the entry
// chosen and the pane messages that must follow (numbers as the pane
// protocol lists them).
TEST_F(DiagramMenus, ChoicesBecomeMessages) {
    enum Box { kFb, kSdiIn1, kSdiOut1, kSdiOut2, kSdiOut3, kHdmiOut, kAnalogOut, kRef, kHdmiIn, kAnalogIn, kConv };
    struct Case {
        const char* what;
        ZKR4DeviceID id;
        Box box;
        int data;
        std::vector<Sent> sent;
    };
    // Several groups of data values are a base plus the number sent: 4004 sends 4, 1507 sends 7,
    // 1832 sends 32, and 3999, one below 4000, sends -1. SDI output selections go out unchanged,
    // 1003 as 1003. Inputs follow no single offset: 5101 sends 1, 5200 and 5300 send 2, 5400 sends
    // 5. The message number depends on the connector too, with selections of the first SDI output
    // sent as 5 and those of the second or third as 6.
    const Case cases[] = {
        {"primary 1080i25", DEVICE_ID_PELM4, kFb, 1, {{0, 1}}},
        {"primary 720p59.94", DEVICE_ID_TULQXT, kFb, 4, {{0, 4}}},
        {"input SDI 2", DEVICE_ID_PELM4, kSdiIn1, 5101, {{12, 1}}},
        {"input dual link", DEVICE_ID_PELM4, kSdiIn1, 5400, {{12, 5}}},
        {"input SDI 2 on the Fenwy22", DEVICE_ID_FENWY22, kSdiIn1, 5101, {{12, 1}}},
        {"input dual link on the Fenwy22", DEVICE_ID_FENWY22, kSdiIn1, 5400, {{12, 5}}},
        {"input SDI 2 on the Fenwy24", DEVICE_ID_FENWY24, kSdiIn1, 5101, {{12, 1}}},
        {"input HDMI from the HDMI box", DEVICE_ID_TULQXT, kHdmiIn, 5300, {{12, 2}}},
        {"input analog from the analog box", DEVICE_ID_WIV, kAnalogIn, 5200, {{12, 2}}},
        {"SDI input YUV", DEVICE_ID_PELM4, kSdiIn1, 6001, {{13, 0}}},
        {"SDI input RGB full", DEVICE_ID_PELM4, kSdiIn1, 6003, {{13, 1}, {14, 1}}},
        {"SDI input RGB SMPTE", DEVICE_ID_PELM4, kSdiIn1, 6002, {{13, 1}, {14, 2}}},
        {"output 1 RGB full", DEVICE_ID_PELM4, kSdiOut1, 1003, {{5, 1003}}},
        {"output 2 secondary select", DEVICE_ID_TULQXT, kSdiOut2, 1001, {{6, 1001}}},
        {"output 3 video and key", DEVICE_ID_PELM4, kSdiOut3, 1004, {{6, 1004}}},
        {"output 1 transport 3Gb", DEVICE_ID_PELM4, kSdiOut1, 4004, {{3, 4}}},
        {"output 3 transport dual link", DEVICE_ID_PELM4, kSdiOut3, 4003, {{4, 3}}},
        {"output 3 transport auto", DEVICE_ID_PELM4, kSdiOut3, 3999, {{4, -1}}},
        {"output 1 secondary 525i29.97", DEVICE_ID_TULQXT, kSdiOut1, 1800 + 32, {{1, 32}}},
        {"output 2 secondary 720p59.94", DEVICE_ID_TULQXT, kSdiOut2, 1800 + 4, {{2, 4}}},
        {"HDMI quadrant 3", DEVICE_ID_PELM4, kHdmiOut, 1507, {{7, 7}}},
        {"HDMI secondary", DEVICE_ID_TULQXT, kHdmiOut, 1800 + 4, {{8, 4}}},
        {"analog 4K quarter", DEVICE_ID_PELM4, kAnalogOut, 1509, {{10, 9}}},
        {"analog secondary", DEVICE_ID_TULQXT, kAnalogOut, 1800 + 32, {{11, 32}}},
        {"reference video in", DEVICE_ID_PELM4, kRef, 2, {{16, 2}}},
        {"reference free run", DEVICE_ID_PELM4, kRef, 0, {{16, 0}}},
        {"LTC on the reference", DEVICE_ID_TULQXT, kRef, 1001, {{15, 1}}},
        {"reference connector back to reference", DEVICE_ID_TULQXT, kRef, 1000, {{15, 0}}},
        {"no LTC choice without LTC on the reference", DEVICE_ID_PELM4, kRef, 1001, {}},
        {"no secondary without a converter", DEVICE_ID_PELM4, kSdiOut1, 1800 + 32, {}},
        {"converters have no menu", DEVICE_ID_PELM4, kConv, 0, {}},
        {"titles cannot be chosen", DEVICE_ID_PELM4, kSdiOut1, 9000, {}},
    };
    for (const Case& c : cases) {
        ClearDeviceState(state);
        state.online = true;
        state.videoFormat = ZKR4VideoFormat(2);  // 1080i29.97
        // The primary format cases need mode 1: under mode 0 the frame-buffer entries are
        // disabled, so choosing one would send nothing.
        state.defaultVideoOutMode = DefaultVideoOutMode(1);
        ChoosingPane& pane = Make(c.id);
        DiagramItem* item = nullptr;
        switch (c.box) {
        case kFb: item = pane.FrameBufferItem(); break;
        case kSdiIn1: item = pane.SdiInputItems().value(0); break;
        case kSdiOut1: item = pane.SdiOutputItems().value(0); break;
        case kSdiOut2: item = pane.SdiOutputItems().value(1); break;
        case kSdiOut3: item = pane.SdiOutputItems().value(2); break;
        case kHdmiOut: item = pane.HdmiOutputItem(); break;
        case kAnalogOut: item = pane.AnalogOutputItem(); break;
        case kRef: item = pane.ReferenceItem(); break;
        case kHdmiIn: item = pane.HdmiInputItem(); break;
        case kAnalogIn: item = pane.AnalogInputItem(); break;
        case kConv: item = pane.InputConverters().value(0); break;
        }
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(Choose(item, c.data), c.sent) << c.what;
        if (c.box == kConv) {
            EXPECT_EQ(pane.opened, 0) << c.what;
        } else {
            // The event's global position is (300, 200), so the menu is expected 10 pixels up and
            // left of the pointer. openedAt starts at (0, 0), so this also proves that a menu did
            // open in the cases that send nothing.
            EXPECT_EQ(pane.openedAt, QPoint(290, 190)) << c.what;
        }
    }
}

TEST_F(DiagramMenus, FrameBufferMenuFollowsOwnerAndOutputMode) {
    state.videoFormat = ZKR4VideoFormat(1);
    struct Case {
        uint32_t owner;
        int outMode;
        bool enabled;
    };
    // Only owner 0 together with mode 1 leaves the entries enabled. The second row changes the
    // mode alone and the third the owner alone, so either is enough to disable them; the last row
    // changes both.
    const Case cases[] = {{0, 1, true}, {0, 0, false}, {0x456e4772 /* 'EnGr' */, 1, false}, {1, 4, false}};
    for (const Case& c : cases) {
        state.streamingApplication = c.owner;
        state.defaultVideoOutMode = DefaultVideoOutMode(c.outMode);
        ChoosingPane& pane = Make(DEVICE_ID_PELM4);
        const std::vector<Entry> entries = Entries(pane.FrameBufferItem());
        ASSERT_FALSE(entries.empty());
        for (const Entry& e : entries) EXPECT_EQ(e.enabled, c.enabled) << e.text.toStdString() << " owner " << c.owner;
        ASSERT_NE(Find(entries, 1), nullptr);
        EXPECT_TRUE(Find(entries, 1)->checked);
        EXPECT_EQ(Find(entries, 1)->text, "1080i25");
        EXPECT_FALSE(Find(entries, 2)->checked);
        // Ties the enabled flag seen through Entries to the event path: the entry for format 2
        // exists but is disabled, so ExecMenu returns null and no message may follow.
        if (!c.enabled) {
            EXPECT_TRUE(Choose(pane.FrameBufferItem(), 2).empty());
        }
    }
}

TEST_F(DiagramMenus, FrameBufferMenuListsWhatTheDeviceCanDo) {
    state.defaultVideoOutMode = DefaultVideoOutMode(1);
    // 2K formats by their numbers: 2Kp23.98, 2Kp24, 2Kp25, 2Ksf23.98, 2Ksf24, 2Ksf25, 2Kp60.
    const int twoK[] = {13, 14, 26, 15, 16, 27, 110};
    ChoosingPane& wov = Make(DEVICE_ID_WOV_PLUS);
    const std::vector<Entry> entries = Entries(wov.FrameBufferItem());
    ASSERT_FALSE(entries.empty());
    for (int f : twoK) EXPECT_EQ(Find(entries, f), nullptr) << f;
    for (const Entry& e : entries) EXPECT_TRUE(ZKR4DeviceCanDoVideoFormat(DEVICE_ID_WOV_PLUS, ZKR4VideoFormat(e.data)));
    // The menu keeps its order: 525 formats first, then 720p, then 1080.
    EXPECT_EQ(entries.front().text, ZKR4DeviceCanDoVideoFormat(DEVICE_ID_WOV_PLUS, ZKR4VideoFormat(34))
                                        ? "525i23.98" : "525i29.97");
    ChoosingPane& quad = Make(DEVICE_ID_PELM4);
    const std::vector<Entry> all = Entries(quad.FrameBufferItem());
    const Entry* uhd = Find(all, 100);  // UHDp50
    if (ZKR4DeviceCanDoVideoFormat(DEVICE_ID_PELM4, ZKR4VideoFormat(100))) {
        ASSERT_NE(uhd, nullptr);
        EXPECT_EQ(uhd->text, "UHDp50");
    }
}

TEST_F(DiagramMenus, OutputMenus) {
    state.videoFormat = ZKR4VideoFormat(2);
    state.secondaryVideoFormat = ZKR4VideoFormat(32);
    // Selection 2 with range 1 must show as entry 1003, and transport 4 as entry 4004. The range
    // is set in slot 0, although the menu examined belongs to the output at index 2.
    state.sdiOutputSelect[2] = ZKR4OutputVideoSelect(2);
    state.sdiOutputRGBRange[0] = ZKR4RGBRangeMode(1);
    state.sdiOutTransportType = ZKR4SDITransportType(4);
    state.hdmiOutputSelect = ZKR4OutputVideoSelect(7);
    ChoosingPane& pane = Make(DEVICE_ID_TULQ4K);

    // The monitor output of a 4K device offers nothing but its title.
    const std::vector<Entry> mon = Entries(pane.SdiOutputItems()[4]);
    ASSERT_EQ(mon.size(), 1u);
    EXPECT_EQ(mon[0].text, "SDI Out Auto");
    EXPECT_FALSE(mon[0].enabled);

    const std::vector<Entry> sdi3 = Entries(pane.SdiOutputItems()[2]);
    ASSERT_FALSE(sdi3.empty());
    EXPECT_EQ(sdi3[0].text, "- SDI Out Select -");
    EXPECT_FALSE(sdi3[0].enabled);
    ASSERT_NE(Find(sdi3, 1003), nullptr);
    EXPECT_TRUE(Find(sdi3, 1003)->checked);  // dual-link RGB at full range
    EXPECT_FALSE(Find(sdi3, 1000)->checked);
    ASSERT_NE(Find(sdi3, 3999), nullptr);    // "Auto" on a 4K device
    EXPECT_EQ(Find(sdi3, 3999)->text, "Auto");
    EXPECT_TRUE(Find(sdi3, 4004)->checked);
    EXPECT_EQ(Find(sdi3, 4004)->text, "3Gb");

    const std::vector<Entry> hdmi = Entries(pane.HdmiOutputItem());
    ASSERT_NE(Find(hdmi, 1507), nullptr);
    EXPECT_EQ(Find(hdmi, 1507)->text, "Quadrant 3");
    EXPECT_TRUE(Find(hdmi, 1507)->checked);
    for (int q : {1505, 1506, 1508}) EXPECT_NE(Find(hdmi, q), nullptr) << q;
    // The secondary entry is optional here, so its absence passes. Where it exists it must be
    // checked, since 1832 is 1800 plus the secondary format 32 set above.
    if (const Entry* secondary = Find(hdmi, 1832)) {
        EXPECT_TRUE(secondary->checked);
    }

    // A device without 4K has no quadrants, and no dual-stream "Auto".
    ChoosingPane& xt = Make(DEVICE_ID_TULQXT);
    const std::vector<Entry> xtHdmi = Entries(xt.HdmiOutputItem());
    EXPECT_EQ(Find(xtHdmi, 1505), nullptr);
    EXPECT_EQ(Find(xtHdmi, 1510), nullptr);
    EXPECT_EQ(Find(Entries(xt.SdiOutputItems()[0]), 3999), nullptr);
}

TEST_F(DiagramMenus, InputMenus) {
    state.videoFormat = ZKR4VideoFormat(24);  // 1080p59.94a, a level-A format
    state.inputVideoSelect = ZKR4InputVideoSelect(1);
    // Format select 1 with range 2 matches what choosing entry 6002 sends, {13, 1} and {14, 2}, so
    // that entry must come up checked. Both values sit in slot 0, while the menu is opened on the
    // fourth input.
    state.sdiInputFormatSelect[0] = ZKR4SDIInputFormatSelect(1);
    state.sdiInputRGBRange[0] = ZKR4RGBRangeMode(2);
    ChoosingPane& pane = Make(DEVICE_ID_PELM4);
    const std::vector<Entry> in = Entries(pane.SdiInputItems()[3]);
    ASSERT_NE(Find(in, 5101), nullptr);
    EXPECT_EQ(Find(in, 5101)->text, "SDI 2");
    EXPECT_TRUE(Find(in, 5101)->checked);
    EXPECT_EQ(Find(in, 5400)->text, "Dual Link");
    ASSERT_NE(Find(in, 6002), nullptr);
    EXPECT_TRUE(Find(in, 6002)->checked);     // RGB in SMPTE range
    EXPECT_FALSE(Find(in, 6002)->enabled);    // not with a 3G level-A format
    EXPECT_FALSE(Find(in, 6003)->enabled);
    EXPECT_TRUE(Find(in, 6001)->enabled);
    EXPECT_EQ(in.front().text, "- Source -");

    // No SDI inputs and no analog outputs: the input menus hold only a title.
    ChoosingPane& plinq = Make(DEVICE_ID_PLINQ);
    (void)plinq;
    for (ZKR4DeviceID id : {DEVICE_ID_TULQEXPRESS, DEVICE_ID_WIV}) {
        ChoosingPane& p = Make(id);
        const int n = ZKR4DeviceGetNumVideoInputs(id), a = ZKR4DeviceGetNumAnlgVideoOutputs(id);
        const std::vector<Entry> hdmiIn = Entries(p.HdmiInputItem());
        // The full menu needs enough inputs to choose between. One SDI input and no analog output
        // gives 1 + 0 = 1, so only the title; two SDI inputs give 2 and one input with one analog
        // output gives 1 + 2 = 3, so both get the entries.
        if (n + 2 * a < 2) {
            ASSERT_EQ(hdmiIn.size(), 1u);
            EXPECT_EQ(hdmiIn[0].text, "Input");
        } else {
            EXPECT_NE(Find(hdmiIn, n == 1 ? 5100 : 5101), nullptr);
            EXPECT_NE(Find(hdmiIn, 5300), nullptr);
        }
    }
}

TEST_F(DiagramMenus, ReferenceMenu) {
    state.displayReferenceSelect = ReferenceSelect(1);
    // Set for both devices, so a device that cannot take LTC on its reference port must leave the
    // entry out whatever the state says.
    state.ltcOnRefIn = true;
    for (ZKR4DeviceID id : {DEVICE_ID_TULQXT, DEVICE_ID_FENWY22}) {
        ChoosingPane& pane = Make(id);
        const std::vector<Entry> ref = Entries(pane.ReferenceItem());
        const bool ltc = ZKR4DeviceCanDoLTCInOnRefPort(id);
        ASSERT_NE(Find(ref, 1), nullptr);
        // Find takes the first match, so this also requires that no entry ahead of Free Run reads
        // as 0, which a title without data would do.
        EXPECT_EQ(Find(ref, 0)->text, "Free Run");
        EXPECT_EQ(Find(ref, 1)->text, "Ref In");
        EXPECT_EQ(Find(ref, 2)->text, "Video In");
        EXPECT_TRUE(Find(ref, 1)->checked);
        EXPECT_EQ(Find(ref, 1001) != nullptr, ltc);
        if (ltc) {
            EXPECT_TRUE(Find(ref, 1001)->checked);
            EXPECT_EQ(ref.front().text, "- Genlock -");
        }
    }
}

}  // namespace
