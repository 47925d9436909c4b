// Separator rows of the panes' boxes are no choice: a click on one, or the
// arrow keys through one, leave every register of the device and every
// stored setting as they were.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "controlpane.h"
#include "dskeyerpane.h"
#include "formatpane.h"
#include "hdmipane.h"
#include "lutpane.h"
#include "panewindowtest.h"
#include "vyxcombobox.h"

using panetest::PaneWindow;

namespace {

std::vector<int> SeparatorRows(VyxComboBox* combo) {
    std::vector<int> rows;
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemData(i).toInt() == VyxComboBox::kSeparatorData)
            rows.push_back(i);
    return rows;
}

void SettleWindow(PaneWindow& w) {
    for (int i = 0; i < 4; i++)
        w.Tick();  // past the rescan that follows the window's start
}

// Clicks the row in the open pop-up, the pointer moved onto it first as a
// hand would; the indexes the box reported as chosen.
QList<int> ClickRow(VyxComboBox* combo, int row) {
    QSignalSpy chosen(combo, &QComboBox::activated);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QPoint at = view->visualRect(combo->model()->index(row, 0)).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    combo->hidePopup();
    QList<int> rows;
    for (const QList<QVariant>& args : chosen)
        rows << args.at(0).toInt();
    return rows;
}

// The row the pop-up's highlight rests on after the key, pressed with the
// highlight on `from`; the pop-up closes without a choice.
int RowAfterKey(VyxComboBox* combo, int from, Qt::Key key) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(combo->model()->index(from, 0));
    QTest::keyClick(view, key);
    const int row = view->currentIndex().row();
    QTest::keyClick(view, Qt::Key_Escape);
    combo->hidePopup();
    return row;
}

// A LUT file of 1025 lines, each value its line number.
QString LinearLutFile() {
    const QString path = QDir::home().filePath("linear.lut");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        for (int i = 0; i < 1025; i++)
            file.write(QByteArray::number(i) + " " + QByteArray::number(i) + " " + QByteArray::number(i) + "\n");
    return path;
}

struct SeparatorBox {
    const char* name;
    std::function<VyxComboBox*(BasePane*)> combo;
};

struct SeparatorPane {
    const char* sim;
    PaneTag tag;
    // Fills the pane's file lists where their separators come with files.
    std::function<void(BasePane*)> prepare;
    std::vector<SeparatorBox> boxes;
};

template <class P> std::function<VyxComboBox*(BasePane*)> ComboOf(VyxComboBox* (P::*combo)() const) {
    return [combo](BasePane* pane) { return (qobject_cast<P*>(pane)->*combo)(); };
}

TEST(SeparatorRows, ChoosingOneChangesNoRegisterAndNoSetting) {
    const SeparatorPane cases[] = {
        {"tulq4k",
         kTabHdmi,
         nullptr,
         {{"Protocol", ComboOf(&HdmiPane::protocolCombo)},
          {"Color Space", ComboOf(&HdmiPane::colorSpaceCombo)},
          {"Audio Ch", ComboOf(&HdmiPane::outAudioCombo)}}},
        {"pelmwiv",
         kTabHdmi,
         nullptr,
         {{"Protocol", ComboOf(&HdmiPane::protocolCombo)},
          {"Color Space", ComboOf(&HdmiPane::colorSpaceCombo)},
          {"Audio Selection", ComboOf(&HdmiPane::inAudioCombo)}}},
        {"tulq4k",
         kTabLut,
         [](BasePane* pane) {
             LutPane* p = qobject_cast<LutPane*>(pane);
             PaneWindow::Choose(p->typeCombo(), 6);  // User LUT File: the file box takes part
             p->chooseFile = [](const QString&) { return LinearLutFile(); };
             p->addButton()->click();
             EXPECT_EQ(panetest::Texts(p->fileCombo()), (QStringList{"linear.lut", "Clear Files"}));
         },
         {{"LUT Type", ComboOf(&LutPane::typeCombo)}, {"LUT Files", ComboOf(&LutPane::fileCombo)}}},
        {"pelmwiv", kTabFormat, nullptr, {{"Iso Convert", ComboOf(&FormatPane::isoCombo)}}},
        {"tulq4k",
         kTabDsKeyer,
         [](BasePane* pane) {
             DsKeyerPane* p = qobject_cast<DsKeyerPane*>(pane);
             p->chooseFile = [](const QString&) { return PaneWindow::Picture("key.png"); };
             PaneWindow::Choose(p->graphicFileCombo(), 0);
             EXPECT_TRUE(panetest::Texts(p->graphicFileCombo()).contains("key.png"));
         },
         {{"Graphic File", ComboOf(&DsKeyerPane::graphicFileCombo)}}},
        {"tulq4k",
         kTabControl,
         [](BasePane* pane) {
             ControlPane* p = qobject_cast<ControlPane*>(pane);
             p->chooseFile = [](const QString&) { return PaneWindow::Picture("bars.png"); };
             PaneWindow::Choose(p->patternCombo(), 16);
             EXPECT_TRUE(panetest::Texts(p->patternCombo()).contains("bars.png"));
         },
         {{"Test Pattern", ComboOf(&ControlPane::patternCombo)}}},
    };
    for (const SeparatorPane& c : cases) {
        PaneWindow w(c.sim, c.tag);
        BasePane* pane = w.pane();
        ASSERT_NE(pane, nullptr) << c.sim << " " << c.tag;
        SettleWindow(w);
        if (c.prepare)
            c.prepare(pane);
        SettleWindow(w);
        std::set<VyxComboBox*> named;
        for (const SeparatorBox& box : c.boxes) {
            SCOPED_TRACE(std::string(c.sim) + " " + box.name);
            VyxComboBox* combo = box.combo(pane);
            named.insert(combo);
            ASSERT_TRUE(combo->isVisibleTo(pane) && combo->isEnabled());
            const std::vector<int> separators = SeparatorRows(combo);
            ASSERT_FALSE(separators.empty());
            for (int s : separators) {
                SCOPED_TRACE("row " + std::to_string(s));
                const PaneWindow::DeviceSnapshot before = w.Snapshot();
                EXPECT_EQ(ClickRow(combo, s), QList<int>());
                w.Tick();
                EXPECT_EQ(PaneWindow::Changes(before, w.Snapshot()), "");
                if (s > 0 && combo->itemEnabled(s - 1)) {
                    EXPECT_NE(RowAfterKey(combo, s - 1, Qt::Key_Down), s);
                }
                if (s + 1 < combo->count() && combo->itemEnabled(s + 1)) {
                    EXPECT_NE(RowAfterKey(combo, s + 1, Qt::Key_Up), s);
                }
                w.Tick();
                EXPECT_EQ(PaneWindow::Changes(before, w.Snapshot()), "");
            }
        }
        // No box of the pane with a separator is left out of the table.
        for (VyxComboBox* combo : pane->findChildren<VyxComboBox*>()) {
            if (combo->isVisibleTo(pane) && !SeparatorRows(combo).empty()) {
                EXPECT_TRUE(named.count(combo)) << c.sim << " pane " << c.tag << ": a box with "
                                                << combo->itemText(0).toStdString() << " first";
            }
        }
    }
}

}  // namespace
