// The calculator's video presets menu: saving, recalling, renaming and
// deleting presets, the item that matches the current settings, and the list
// kept in the settings store.
#include "DataRateController.h"
#include "EEPresetsController.h"
#include "PopupButton.h"
#include "calctestenv.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <memory>

namespace {

using calctest::AnswerNextModal;

// One preset as the tests put it in the settings store. Tests fill it by position, so the field
// order is part of every brace list below.
struct Stored {
    QString name, geometry;
    int rate;
    QString codec;
};

// Puts presets straight into the settings store, bypassing the window. Tests call it before
// open(), so that the new window finds the list there.
void WritePresets(const QList<Stored>& presets) {
    QSettings settings;
    // QSettings numbers array entries from 1 in the stored keys, though setArrayIndex counts from
    // 0: presets[0] has its name under "video presets/1/name".
    settings.beginWriteArray("video presets", static_cast<int>(presets.size()));
    for (int i = 0; i < presets.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue("name", presets[i].name);
        settings.setValue("data/Video Frame Geometry", presets[i].geometry);
        settings.setValue("data/Video Frame Rate", presets[i].rate);
        settings.setValue("data/Compression Type", presets[i].codec);
    }
    settings.endArray();
}

// Reads the list back through its own QSettings, so a test checks what was stored and not just
// what the menu shows. With no array stored, beginReadArray gives 0 and the result is empty.
QStringList StoredNames() {
    QSettings settings;
    QStringList names;
    const int n = settings.beginReadArray("video presets");
    for (int i = 0; i < n; ++i) {
        settings.setArrayIndex(i);
        names << settings.value("name").toString();
    }
    settings.endArray();
    return names;
}

class PresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        calctest::ClearSettings();
        // Taking the count also resets it. This drops whatever an earlier test left, so each test
        // counts its own answered windows from zero.
        calctest::TakeAnsweredCount();
    }
    // An answer still queued here means the code under test never ran the modal window that the
    // test expected.
    void TearDown() override { EXPECT_EQ(calctest::PendingAnswers(), 0) << "a modal window did not come up"; }

    // Starts the calculator, or restarts it when called a second time in a test. The new window is
    // built before the assignment destroys the old one, so widget and action pointers taken from
    // the earlier window must not be used afterwards.
    DataRateController& open() {
        window = std::make_unique<DataRateController>();
        window->show();
        holder = window->findChild<PopupButton*>("presetsPopup");
        return *window;
    }
    QMenu* menu() const { return holder->popupMenu(); }
    // Finds an item by tag and not by position, since positions shift as presets come and go.
    // Tests call it afresh after each change instead of keeping the action.
    QAction* item(int tag) const { return PopupButton::itemWithTag(menu(), tag); }
    // Titles of the items between the marker and the save item ("-" for a separator).
    QStringList presetItems() const {
        // Both ends are left out, so the list holds the presets and the separator before the save
        // item: {"-"} with no presets, {"Studio", "-"} with one.
        QStringList titles;
        const QList<QAction*> items = menu()->actions();
        const qsizetype from = items.indexOf(item(EEPresetsController::kPresetsMarkerTag));
        const qsizetype to = items.indexOf(item(EEPresetsController::kSaveTag));
        for (qsizetype i = from + 1; i < to; ++i)
            titles << (items[i]->isSeparator() ? QStringLiteral("-") : items[i]->text());
        return titles;
    }
    // Gives an empty list both for an item without a submenu and for an empty submenu. Tests that
    // must tell these apart check menu() against nullptr themselves.
    QStringList submenu(int tag) const {
        QStringList titles;
        if (QMenu* sub = item(tag)->menu())
            for (QAction* a : sub->actions()) titles << a->text();
        return titles;
    }
    QString shown() const { return holder->selectedItem() ? holder->selectedItem()->text() : QString(); }
    void save() { item(EEPresetsController::kSaveTag)->trigger(); }

    std::unique_ptr<DataRateController> window;
    // Owned by the window, not by the fixture; open() has to look it up again for each new window.
    PopupButton* holder = nullptr;
};

TEST_F(PresetsTest, NoPresets) {
    open();
    EXPECT_EQ(presetItems(), QStringList{"-"});
    EXPECT_FALSE(item(EEPresetsController::kRenameTag)->isEnabled());
    EXPECT_FALSE(item(EEPresetsController::kDeleteTag)->isEnabled());
    EXPECT_EQ(item(EEPresetsController::kRenameTag)->menu(), nullptr);
    EXPECT_EQ(item(EEPresetsController::kDeleteTag)->menu(), nullptr);
    EXPECT_TRUE(item(EEPresetsController::kSaveTag)->isEnabled());
    // The popup's title is its first item, which is never enabled.
    EXPECT_EQ(holder->selectedItem(), holder->itemAtIndex(0));
    EXPECT_FALSE(holder->itemAtIndex(0)->isEnabled());
}

TEST_F(PresetsTest, SaveSuggestsANameAndSelectsTheNewPreset) {
    open();
    QString suggested;
    // The answer is queued before save(), because triggering the item runs the modal panel and
    // returns only once it has closed. The suggestion has to be read before TypeName replaces it.
    AnswerNextModal([&](QWidget* panel) {
        suggested = panel->findChild<QLineEdit*>()->text();
        calctest::TypeName("Studio")(panel);
    });
    save();
    EXPECT_EQ(calctest::TakeAnsweredCount(), 1);
    EXPECT_EQ(suggested, "HD-1080 29.97  8bit YUV");
    EXPECT_EQ(presetItems(), (QStringList{"Studio", "-"}));
    // Preset items are tagged from 300 in list order, so the first preset is 300 and the hundredth
    // is 399.
    EXPECT_EQ(PopupButton::tagOf(PopupButton::itemWithTag(menu(), 300)), 300);
    EXPECT_EQ(shown(), "Studio");
    // Once a preset matches the current settings there is nothing new to save, so the save item is
    // disabled until a setting changes.
    EXPECT_FALSE(item(EEPresetsController::kSaveTag)->isEnabled());
    EXPECT_TRUE(item(EEPresetsController::kRenameTag)->isEnabled());
    EXPECT_EQ(submenu(EEPresetsController::kRenameTag), QStringList{"Studio"});
    EXPECT_EQ(submenu(EEPresetsController::kDeleteTag), QStringList{"Studio"});

    QSettings settings;
    EXPECT_EQ(StoredNames(), QStringList{"Studio"});
    EXPECT_EQ(settings.value("video presets/1/data/Video Frame Geometry").toString(), "hd1080");
    // The stored rate is the whole-number key 29, although the title shows the rate as 29.97.
    EXPECT_EQ(settings.value("video presets/1/data/Video Frame Rate").toInt(), 29);
    EXPECT_EQ(settings.value("video presets/1/data/Compression Type").toString(), "yuv8b");

    // Loaded again at the next start, and matched to the same settings.
    open();
    EXPECT_EQ(presetItems(), (QStringList{"Studio", "-"}));
    EXPECT_EQ(shown(), "Studio");
}

TEST_F(PresetsTest, CancelOrEmptyNameAddsNothing) {
    open();
    AnswerNextModal(calctest::CancelPanel());
    save();
    // Starts as true so that the test also fails if no button with tag 1 is found in the panel.
    bool okEnabledWhenEmpty = true;
    AnswerNextModal([&](QWidget* panel) {
        panel->findChild<QLineEdit*>()->setText("");
        for (QPushButton* b : panel->findChildren<QPushButton*>())
            if (b->property("tag").toInt() == 1) okEnabledWhenEmpty = b->isEnabled();
        // A valid name is put back before cancelling, which shows that Cancel drops the entry even
        // when it could have been accepted.
        panel->findChild<QLineEdit*>()->setText("x");
        calctest::CancelPanel()(panel);
    });
    save();
    EXPECT_EQ(calctest::TakeAnsweredCount(), 2);
    EXPECT_FALSE(okEnabledWhenEmpty);
    // The panel is still a child of the window after its run and is only hidden, so findChild must
    // find it here.
    EXPECT_TRUE(window->findChild<QDialog*>("namingPanel")->isHidden());
    EXPECT_EQ(presetItems(), QStringList{"-"});
    EXPECT_TRUE(StoredNames().isEmpty());
}

TEST_F(PresetsTest, MatchingFollowsTheSettings) {
    // The last two presets equal the settings a cleared store starts with; the first differs in
    // all three, so choosing it later has a visible effect.
    WritePresets({{"PAL ProRes", "pal", 25, "pr"}, {"HD", "hd1080", 29, "yuv8b"}, {"HD again", "hd1080", 29, "yuv8b"}});
    open();
    // Two presets with equal data: the first is the one shown.
    EXPECT_EQ(shown(), "HD");
    EXPECT_FALSE(item(EEPresetsController::kSaveTag)->isEnabled());

    // Any of the three settings changed clears the match.
    for (auto change : {&DataRateController::setFrameSizeIndex, &DataRateController::setFrameRateIndex,
                        &DataRateController::setCompressionIndex}) {
        (window.get()->*change)(2);
        EXPECT_EQ(holder->selectedItem(), holder->itemAtIndex(0));
        EXPECT_TRUE(item(EEPresetsController::kSaveTag)->isEnabled());
        // Puts the HD settings back so that the next round changes one setting alone. The match
        // must return without the preset being chosen from the menu.
        window->setVidSettings({{"Video Frame Geometry", "hd1080"}, {"Video Frame Rate", 29}, {"Compression Type", "yuv8b"}});
        EXPECT_EQ(shown(), "HD");
    }
    // The audio settings are no part of a preset.
    window->doSampleRatePopup(0);
    EXPECT_EQ(shown(), "HD");

    // Choosing a preset applies it and recalculates.
    item(300)->trigger();
    EXPECT_EQ(shown(), "PAL ProRes");
    EXPECT_EQ(window->findChild<QComboBox*>("frameSizePopup")->currentText(), "720x576   PAL");
    EXPECT_EQ(window->findChild<QLabel*>("videoRateField")->text(), "4.92 MBytes/sec");
    // The current settings use top-level keys with the same names as those in a preset's "data"
    // group. Choosing a preset therefore shows up here as "pal" and 25.
    EXPECT_EQ(QSettings().value("Video Frame Geometry").toString(), "pal");
    EXPECT_EQ(QSettings().value("Video Frame Rate").toInt(), 25);
}

TEST_F(PresetsTest, UnknownKeysInAPresetAreSkipped) {
    // Only the rate, 25, is a known key. The size and the codec stay as they were, which leaves
    // HD-1080 at 25 in 8bit YUV.
    WritePresets({{"Odd", "8kRed", 25, "nothing"}});
    open();
    item(300)->trigger();
    EXPECT_EQ(window->findChild<QComboBox*>("frameSizePopup")->currentText(), "1920x1080   HD-1080");
    EXPECT_EQ(window->findChild<QComboBox*>("frameRatePopup")->currentText(), "25");
    EXPECT_EQ(window->findChild<QComboBox*>("compressionPopup")->currentText(), "8bit YUV");
    // The preset still holds "8kRed" and "nothing", which differ from the settings now in force,
    // so it is not shown as matching even right after being chosen.
    EXPECT_EQ(holder->selectedItem(), holder->itemAtIndex(0));
}

TEST_F(PresetsTest, RenameKeepsNamesUnique) {
    WritePresets({{"A", "pal", 25, "pr"}, {"B", "ntsc", 29, "dv25"}});
    open();
    QMenu* rename = item(EEPresetsController::kRenameTag)->menu();
    ASSERT_NE(rename, nullptr);

    // Its own name is accepted at once.
    QString suggested;
    AnswerNextModal([&](QWidget* panel) {
        suggested = panel->findChild<QLineEdit*>()->text();
        calctest::TypeName("A")(panel);
    });
    rename->actions().at(0)->trigger();
    // A single answered window means that no alert came up: a preset's own name does not count as
    // taken when it is renamed.
    EXPECT_EQ(calctest::TakeAnsweredCount(), 1);
    EXPECT_EQ(suggested, "A");

    // Another preset's name is refused and the panel comes back.
    QString alert, info;
    // Answers are used in the order they are queued. One trigger below runs all three windows: the
    // panel with "B", the alert, then the panel again with "C".
    AnswerNextModal(calctest::TypeName("B"));
    AnswerNextModal(calctest::ReadAlert(&alert, &info));
    AnswerNextModal(calctest::TypeName("C"));
    item(EEPresetsController::kRenameTag)->menu()->actions().at(0)->trigger();
    EXPECT_EQ(calctest::TakeAnsweredCount(), 3);
    EXPECT_EQ(alert, QString::fromUtf8("A Video preset named \u201CB\u201D already exists."));
    EXPECT_EQ(info, "Please choose a different name.");
    // A renamed preset keeps its place in the list, so "C" stands where "A" was, ahead of "B".
    EXPECT_EQ(presetItems(), (QStringList{"C", "B", "-"}));
    EXPECT_EQ(submenu(EEPresetsController::kRenameTag), (QStringList{"C", "B"}));
    EXPECT_EQ(StoredNames(), (QStringList{"C", "B"}));
}

// The suggested name of a new preset is refused when another preset has it.
TEST_F(PresetsTest, SavingUnderATakenSuggestedNameAsksAgain) {
    // The name equals the one suggested for the starting settings, but the data is PAL. With
    // matching data the save item would be disabled and the naming panel could not be reached.
    WritePresets({{"HD-1080 29.97  8bit YUV", "pal", 25, "pr"}});
    open();
    QString suggested, alert, info;
    AnswerNextModal([&](QWidget* panel) {
        suggested = panel->findChild<QLineEdit*>()->text();
        calctest::TypeName(suggested)(panel);
    });
    AnswerNextModal(calctest::ReadAlert(&alert, &info));
    AnswerNextModal(calctest::TypeName("HD-1080 new"));
    save();
    EXPECT_EQ(calctest::TakeAnsweredCount(), 3);
    EXPECT_EQ(suggested, "HD-1080 29.97  8bit YUV");
    EXPECT_EQ(alert, QString::fromUtf8("A Video preset named \u201CHD-1080 29.97  8bit YUV\u201D already exists."));
    EXPECT_EQ(StoredNames(), (QStringList{"HD-1080 29.97  8bit YUV", "HD-1080 new"}));
    // The new preset was made from the current settings, so it matches them, while the older one
    // with the suggested name does not.
    EXPECT_EQ(shown(), "HD-1080 new");
}

TEST_F(PresetsTest, DeleteAsksFirst) {
    WritePresets({{"A", "pal", 25, "pr"}, {"B", "hd1080", 29, "yuv8b"}});
    open();
    QString alert, info;
    AnswerNextModal([&](QWidget* modal) {
        auto* box = static_cast<QDialog*>(modal);
        // "qt_msgbox_label" is the object name Qt gives the main text label of a QMessageBox.
        alert = box->findChild<QLabel*>("qt_msgbox_label")->text();
        calctest::PressButton("Cancel")(box);
    });
    // Submenu entries follow the list order, so index 1 is "B".
    item(EEPresetsController::kDeleteTag)->menu()->actions().at(1)->trigger();
    EXPECT_EQ(alert, QString::fromUtf8("Delete preset \u201CB\u201D?"));
    EXPECT_EQ(StoredNames(), (QStringList{"A", "B"}));

    // ReadAlert notes the texts and also confirms the alert, so this time the deletion goes
    // through.
    AnswerNextModal(calctest::ReadAlert(&alert, &info));
    item(EEPresetsController::kDeleteTag)->menu()->actions().at(1)->trigger();
    EXPECT_EQ(info, "This cannot be undone.");
    EXPECT_EQ(StoredNames(), QStringList{"A"});
    EXPECT_EQ(presetItems(), (QStringList{"A", "-"}));
    // The deleted preset matched the settings; now none does.
    EXPECT_EQ(holder->selectedItem(), holder->itemAtIndex(0));
    EXPECT_TRUE(item(EEPresetsController::kSaveTag)->isEnabled());

    AnswerNextModal(calctest::ReadAlert(&alert, &info));
    item(EEPresetsController::kDeleteTag)->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(StoredNames().isEmpty());
    EXPECT_FALSE(item(EEPresetsController::kDeleteTag)->isEnabled());
    EXPECT_EQ(item(EEPresetsController::kDeleteTag)->menu(), nullptr);
    // The count was not taken earlier in this test, so it covers all three confirmations: one
    // cancelled and two accepted.
    EXPECT_EQ(calctest::TakeAnsweredCount(), 3);
}

TEST_F(PresetsTest, AtMostAHundredPresets) {
    QList<Stored> many;
    // PAL data keeps each of these presets from matching the starting settings, so the save item
    // stays enabled and the limit itself is what stops the save.
    for (int i = 0; i < 100; ++i) many.append({QStringLiteral("P%1").arg(i), "pal", 25, "pr"});
    WritePresets(many);
    open();
    QString alert, info;
    AnswerNextModal(calctest::ReadAlert(&alert, &info));
    save();
    EXPECT_EQ(calctest::TakeAnsweredCount(), 1);  // the alert only, no naming panel
    EXPECT_EQ(alert, "Can't have more than 100 presets.");
    EXPECT_EQ(StoredNames().size(), 100);
    // 100 presets and the separator make 101 entries.
    EXPECT_EQ(presetItems().size(), 101);

    // A longer list written by hand: the first hundred are taken, and the save
    // item keeps its own tag.
    for (int i = 100; i < 130; ++i) many.append({QStringLiteral("P%1").arg(i), "pal", 25, "pr"});
    WritePresets(many);
    open();
    EXPECT_EQ(presetItems().size(), 101);
    // The item is looked up by tag, so its title shows that no preset from the overlong list has
    // taken the save item's tag.
    EXPECT_EQ(item(EEPresetsController::kSaveTag)->text(), "Save Preset…");
    // The last preset kept has index 99 and so tag 300 + 99 = 399; P100 to P129 get no item.
    EXPECT_EQ(item(399)->text(), "P99");
}

}  // namespace
