// The input select pane on simulated devices: its lists by the device's
// inputs, choices landing in the model, the device and the store, embedded
// audio following the video input, channel maps the source cannot serve,
// pane messages, and settings changed by another process.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>

#include "inputpane.h"
#include "panewindowtest.h"
#include "pnptestutil.h"
#include "vyxcombobox.h"

using panetest::PaneWindow;
using panetest::Texts;

namespace {


// Runs the input select pane in a window on a simulated device and follows each choice into the
// model, the registers, the store and back into the boxes after a tick. Entries are picked by item
// data, not by position: sources carry 5000 plus their input type, SDI formats 6001 to 6003, and
// audio and map entries small numbers. The settings depend on each other, since the video input
// moves the embedded audio and the audio source decides the channel maps. The order of choices
// within a test therefore matters.
struct InputWindow : PaneWindow {
    explicit InputWindow(const char* sim) : PaneWindow(sim, kTabInputSelect), p(as<InputPane>()) {}
    const ZKR4DeviceInfo& info() { return window().boardInfo(); }
    InputPane* p;
};

// The source list the device's inputs call for.
QStringList SourcesFor(const ZKR4DeviceInfo& info) {
    // A sum below 2 gives the single entry "Input". One SDI input without analog outputs makes 1
    // and stops here; two SDI inputs make 2 and get the named entries.
    if (info.videoInputs + 2 * info.analogVideoOutputs < 2)
        return {"Input"};
    QStringList s;
    if (info.videoInputs == 1)
        s << "SDI";
    else if (info.videoInputs >= 2)
        s << "SDI 1" << "SDI 2" << "Dual Link";
    // HDMI and analog come after the SDI entries, and each adds one entry however many such inputs
    // there are.
    if (info.hdmiVideoInputs)
        s << "HDMI";
    if (info.analogVideoInputs)
        s << "Analog";
    return s;
}

TEST(InputPane, ListsOnATwoInputDevice) {
    InputWindow w("pelm3g");
    ASSERT_NE(w.p, nullptr);
    ASSERT_TRUE(w.listed());
    // Guards the lookup of entry 2 below, which is the dual-link entry only when "SDI 1" and "SDI
    // 2" stand before it.
    ASSERT_GE(w.info().videoInputs, 2);
    EXPECT_EQ(Texts(w.p->sourceCombo()), SourcesFor(w.info()));
    EXPECT_EQ(w.p->sourceCombo()->itemData(2).toInt(), 5400);
    EXPECT_EQ(Texts(w.p->rateCombo()), QStringList{"48000"});
    if (w.info().canDualLink) {
        // Only the first three entries are compared, so further SDI formats would not fail the
        // test.
        EXPECT_EQ(Texts(w.p->sdiCombo()).mid(0, 3), (QStringList{"YUV", "RGB-SMPTE", "RGB-Full"}));
    }
    w.Screenshot("inputpane_pelm3g");
}

TEST(InputPane, ListsOnA4KDevice) {
    InputWindow w("tulq4k");
    ASSERT_TRUE(w.listed());
    EXPECT_EQ(Texts(w.p->sourceCombo()), SourcesFor(w.info()));
    // With sixteen embedded channels one entry covers them all and the upper group has none of its
    // own; the eight-channel test further down shows the split list.
    if (w.info().embeddedAudioInputChannels == 16) {
        QStringList audio = Texts(w.p->audioCombo());
        EXPECT_TRUE(audio.contains("Embedded Ch 1-16"));
        EXPECT_FALSE(audio.contains("Embedded Ch 9-16"));
    }
    w.Screenshot("inputpane_tulq4k");
}

// The OEM family's two-input card started with "--oem": a signal on SDI
// input 1 shows as the current source, and each source reaches the
// device's input select (1 SDI 2, 5 the dual-link pair, as on the other
// two-input cards).
TEST(InputPane, TheOemTwoInputCardListsAndSelectsItsInputs) {
    // Uses PaneWindow directly because InputWindow passes only the model and the tab, and this
    // test needs the last argument to start as OEM.
    PaneWindow w("fenwy22", kTabInputSelect, false, true);
    InputPane* p = w.as<InputPane>();
    ASSERT_NE(p, nullptr);
    // Shows that the OEM start took effect: without it the same card reports the generic device ID
    // and a one-entry list.
    ASSERT_EQ(w.window().boardInfo().deviceID, DEVICE_ID_FENWY22);
    // The signal has to be there before the tick that reads the inputs, or the source box would
    // have nothing to follow.
    ASSERT_EQ(pnptest::Tool("input sim0 1 1080i5994"), 0);
    w.Tick();
    EXPECT_EQ(Texts(p->sourceCombo()), (QStringList{"SDI 1", "SDI 2", "Dual Link"}));
    EXPECT_EQ(p->sourceCombo()->currentText(), "SDI 1");
    struct Case {
        int sourceData;
        // The number expected in the register and, as text, in the store. The last row returns to
        // SDI 1, so select 0 is also reached by a real change.
        int select;
        const char* shown;
    } cases[] = {{5101, 1, "SDI 2"}, {5400, 5, "Dual Link"}, {5100, 0, "SDI 1"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::Choose(p->sourceCombo(), c.sourceData)) << c.shown;
        EXPECT_EQ(PaneWindow::DeviceRegister(10020), c.select) << c.shown;
        EXPECT_EQ(w.Stored("Video Input"), std::to_string(c.select)) << c.shown;
        w.Tick();
        EXPECT_EQ(p->sourceCombo()->currentText(), c.shown);
    }
    w.Screenshot("inputpane_fenwy22_oem");
}

// Without "--oem" the same card is a generic device with a one-input
// record: its single entry "Input".
TEST(InputPane, TheOemCardWithoutOemIsAGenericOneInputDevice) {
    InputWindow w("fenwy22");
    ASSERT_NE(w.p, nullptr);
    EXPECT_EQ(w.info().deviceID, kGenericDeviceID);
    EXPECT_EQ(Texts(w.p->sourceCombo()), QStringList{"Input"});
}

TEST(InputPane, NotListedForAPlaybackOnlyDevice) {
    InputWindow w("plinq");
    EXPECT_FALSE(w.listed());
}

TEST(InputPane, VideoChoicesReachModelDeviceAndStore) {
    InputWindow w("pelm3g");
    struct Case {
        int sourceData;
        // The type is the source data less 5000, so 5101 stands for type 101.
        int type;
    } cases[] = {{5101, 101}, {5400, 400}, {5100, 100}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), c.sourceData)) << c.sourceData;
        // The select number for an input depends on the model, so it is turned back into a type
        // for this device before comparing. The store keeps the select number, not the type.
        const ZKR4InputVideoSelect select = w.model().GetVideoInputSelect(true);
        EXPECT_EQ(CpSupport::GetInputVideoTypeForIndex(DEVICE_ID_PELM3G, select), c.type) << c.sourceData;
        EXPECT_EQ(w.Stored("Video Input"), std::to_string(int(select))) << c.sourceData;
        w.Tick();
        EXPECT_EQ(PaneWindow::Current(w.p->sourceCombo()), c.sourceData);
    }
}

// Embedded audio moves with the video input between SDI inputs 1 and 2.
// The upper group is set the way the block diagram sets it, since sixteen
// embedded channels list it in no entry.
TEST(InputPane, EmbeddedAudioFollowsTheVideoInput) {
    InputWindow w("pelm3g");
    // SDI 2 must be the source first, because the number stored for an embedded group depends on
    // the current video input.
    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 5101));  // SDI 2
    // On SDI 2 the groups 2 and 3 are stored as 4 and 5. A choice of 4 is already the SDI 2 number
    // and stays, and 6 passes through unchanged.
    struct Case {
        int choice;
        const char* stored;
    } onSdi2[] = {{2, "4"}, {3, "5"}, {4, "4"}, {6, "6"}};
    for (const Case& c : onSdi2) {
        w.p->SetInputAudioSelect(ZKR4InputAudioSelect(c.choice));
        EXPECT_EQ(w.Stored("Audio Input"), c.stored) << c.choice;
    }
    w.p->SetInputAudioSelect(ZKR4InputAudioSelect(3));
    // The group stored as 5 for SDI 2 becomes 3 again on SDI 1. The reverse follows below, where 2
    // chosen on SDI 1 turns into 4 once SDI 2 is selected.
    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 5100));  // back to SDI 1
    EXPECT_EQ(w.Stored("Audio Input"), "3");
    EXPECT_EQ(w.model().GetAudioInputSelect(true), 3);
    ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 2));
    EXPECT_EQ(w.Stored("Audio Input"), "2");
    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 5101));
    EXPECT_EQ(w.Stored("Audio Input"), "4");
    w.Tick();
    EXPECT_EQ(w.p->audioCombo()->currentText(), "Embedded Ch 1-16") << "4 shows as 2";
}

TEST(InputPane, EightEmbeddedChannelsInTwoGroups) {
    InputWindow w("pelmwiv");
    ASSERT_EQ(w.info().embeddedAudioInputChannels, 8);
    const QStringList audio = Texts(w.p->audioCombo());
    EXPECT_TRUE(audio.contains("Embedded Ch 1-8"));
    EXPECT_TRUE(audio.contains("Embedded Ch 9-16"));
    ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 2));
    EXPECT_EQ(Texts(w.p->mapCombo()), (QStringList{"1-2 to 1-2", "3-4 to 1-2", "5-6 to 1-2", "7-8 to 1-2"}));
    ASSERT_TRUE(PaneWindow::Choose(w.p->mapCombo(), 3));
    // Changing the group refills the map box. The labels move up by eight channels, but each group
    // has four entries.
    ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 3));
    EXPECT_EQ(Texts(w.p->mapCombo()), (QStringList{"9-10 to 1-2", "11-12 to 1-2", "13-14 to 1-2", "15-16 to 1-2"}));
    // The tick must find the upper group again from the device and not fall back to the first one.
    w.Tick();
    EXPECT_EQ(w.p->audioCombo()->currentText(), "Embedded Ch 9-16");
    w.Screenshot("inputpane_pelmwiv");
}

TEST(InputPane, ChannelMapsByAudioSource) {
    InputWindow w("pelm3g");
    const ZKR4DeviceInfo& info = w.info();
    ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 2));
    const int n = info.embeddedAudioInputChannels;
    QStringList expected;
    const char* const pairs[] = {"1-2", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16"};
    // Pair k is listed when the source has both its channels. With n = 8, k = 3 passes as 8 > 7
    // and k = 4 fails as 8 > 9 is false, leaving four pairs; n = 16 gives all eight. The first
    // pair is expected even when n is 0.
    for (int k = 0; k < 8 && (k == 0 || n > 2 * k + 1); k++)
        expected << QString(pairs[k]) + " to 1-2";
    EXPECT_EQ(Texts(w.p->mapCombo()), expected);

    // A map other than 0 is needed here, or the fall back to 0 on HDMI below could not be told
    // from no change.
    ASSERT_TRUE(PaneWindow::Choose(w.p->mapCombo(), 3));  // 7-8
    EXPECT_EQ(w.Stored("Audio Map Select"), "3");
    EXPECT_EQ(PaneWindow::DeviceRegister(10159), 3);
    if (n == 8) {
        ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 3));  // 9-16: four pairs numbered from 0
        EXPECT_EQ(Texts(w.p->mapCombo()),
                  (QStringList{"9-10 to 1-2", "11-12 to 1-2", "13-14 to 1-2", "15-16 to 1-2"}));
        EXPECT_EQ(w.Stored("Audio Map Select"), "3") << "channel 7 of eight is still there";
    }
    if (info.hdmiAudioInputChannels) {
        // The map is corrected by the change of audio source itself: the store and the register
        // are read without a tick in between.
        ASSERT_TRUE(PaneWindow::Choose(w.p->audioCombo(), 7));
        EXPECT_EQ(Texts(w.p->mapCombo()), QStringList{"1-2 to 1-2"});
        EXPECT_EQ(w.Stored("Audio Map Select"), "0") << "HDMI has no channel 7";
        EXPECT_EQ(PaneWindow::DeviceRegister(10159), 0);
    }
}

TEST(InputPane, SdiFormatAndMessages) {
    InputWindow w("pelm3g");
    if (!w.info().canDualLink)
        GTEST_SKIP() << "needs dual link";
    // One entry sets two stored values, the format and the RGB range: 6003 gives format 1 with
    // range 1, and 6002 changes the range to 2. YUV sets only the format back to 0, so the range
    // survives until RGB is chosen again.
    ASSERT_TRUE(PaneWindow::Choose(w.p->sdiCombo(), 6003));  // RGB-Full
    EXPECT_EQ(w.Stored("SDI Input1 Format Select"), "1");
    EXPECT_EQ(w.Stored("SDI Input1 RGB Range"), "1");
    EXPECT_EQ(PaneWindow::DeviceRegister(10132), 1);
    ASSERT_TRUE(PaneWindow::Choose(w.p->sdiCombo(), 6002));  // RGB-SMPTE
    EXPECT_EQ(w.Stored("SDI Input1 RGB Range"), "2");
    ASSERT_TRUE(PaneWindow::Choose(w.p->sdiCombo(), 6001));  // YUV keeps the range
    EXPECT_EQ(w.Stored("SDI Input1 Format Select"), "0");
    EXPECT_EQ(w.Stored("SDI Input1 RGB Range"), "2");
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->sdiCombo()), 6001);

    // The block diagram's menus.
    w.p->Message(kMsgSdiInFormatSelect, 1);
    w.p->Message(kMsgSdiInRgbRange, 1);
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->sdiCombo()), 6003);
    // The message carries the device's own select number, so the input type is translated for this
    // model first.
    w.p->Message(kMsgInputSelect, uint64_t(CpSupport::GetInputVideoSelectForType(DEVICE_ID_PELM3G, kInputTypeSdi2)));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->sourceCombo()), 5101);

    // Level-A and level-B primaries rule out RGB.
    w.model().SetVideoFormat(ZKR4VideoFormat(23));
    w.Tick();
    VyxComboBox* sdi = w.p->sdiCombo();
    // The RGB entries stay in the list and are only disabled, so each can still be found by its
    // data.
    EXPECT_FALSE(sdi->itemEnabled(sdi->findData(6002)));
    EXPECT_FALSE(sdi->itemEnabled(sdi->findData(6003)));
    EXPECT_TRUE(sdi->itemEnabled(sdi->findData(6001)));
}

TEST(InputPane, LtcOnTheReferenceConnector) {
    InputWindow w("tulq4k");
    if (!w.info().canLTCInOnRefPort)
        GTEST_SKIP() << "no LTC on the reference connector";
    EXPECT_EQ(Texts(w.p->ltcCombo()), (QStringList{"Reference", "LTC"}));
    ASSERT_TRUE(PaneWindow::Choose(w.p->ltcCombo(), 1));
    // Only bit 0x10 of this register belongs to the setting, so the check masks out the rest.
    EXPECT_EQ(PaneWindow::DeviceRegister(95) & 0x10, 0x10);
    EXPECT_EQ(w.Stored("LTC On Ref-In Select"), "1");
    w.p->Message(kMsgLtcOnRefIn, 0);
    EXPECT_EQ(PaneWindow::DeviceRegister(95) & 0x10, 0);
    // Another process sets it again: the pane follows on the next tick.
    const int64_t reg95 = PaneWindow::DeviceRegister(95);
    // The bit is added to the value just read, which leaves the other bits of the register as they
    // were.
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(95, uint32_t(reg95 | 0x10)));
    w.Tick();
    EXPECT_EQ(PaneWindow::Current(w.p->ltcCombo()), 1);
}

// The LTC/Ref box after the input format label stays where it is whatever
// the label says.
TEST(InputPane, LtcBoxStaysPutWhenTheFormatTextChanges) {
    InputWindow w("tulq4k");
    if (!w.info().canLTCInOnRefPort)
        GTEST_SKIP() << "no LTC on the reference connector";
    w.p->show();
    // Sets the label's text and gives the box's left edge in pane coordinates. The layouts, nested
    // ones included, are activated by hand so that the new positions apply at once, without
    // waiting for the event loop.
    auto ltcLeft = [&w](const QString& text) {
        w.p->formatLabel()->setText(text);
        w.p->layout()->activate();
        for (QLayout* layout : w.p->findChildren<QLayout*>()) layout->activate();
        return w.p->ltcCombo()->mapTo(w.p, QPoint()).x();
    };
    // The empty text is the narrowest case and serves as the reference; the texts below differ in
    // width, so a label that grew with its text would push the box away from it.
    const int left = ltcLeft(QString());
    for (const char* text : {"525i29.97", "1080i29.97", "1080sf23.98", "1080p59.94a", "4Kp59.94", "Un-Matched"})
        EXPECT_EQ(ltcLeft(QString::fromLatin1(text)), left) << text;
}

TEST(InputPane, DualLinkLabelAndOtherProcess) {
    InputWindow w("pelm3g");
    w.model().SetVideoFormat(ZKR4VideoFormat(2));
    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 5400));
    w.Tick();
    EXPECT_EQ(w.p->formatLabel()->text(), "Un-Matched");

    ASSERT_TRUE(PaneWindow::Choose(w.p->sourceCombo(), 5100));
    w.Tick();
    // Back on a single input the label must lose the dual-link text, so the same tick that set it
    // also has to clear it.
    EXPECT_NE(w.p->formatLabel()->text(), "Un-Matched");
    ASSERT_TRUE(PaneWindow::WriteFromOtherProcess(10159, 1));  // channel map 3-4
    w.Tick();
    // A source with a single pair has no entry for map 1, so the box is checked only when it lists
    // more.
    if (w.p->mapCombo()->count() > 1) {
        EXPECT_EQ(PaneWindow::Current(w.p->mapCombo()), 1);
    }
}

}  // namespace

