/*
 * Checks the small controls one widget at a time: geometry and object names are read directly,
 * drawing is judged by single pixels of a rendered image, and signals are counted with spies while
 * mouse and wheel events are sent in. Pixel tests first give the widget a plain black style sheet,
 * so that only the drawing under test leaves colour. The last test swaps Qt's message handler for
 * one that collects texts in a global list, and puts the old one back.
 */
#include "guitestapp.h"
#include "vyxcontrols.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { guitest::app(); }
};

// hitButton is protected in Qt's button classes; the using declaration makes it callable from a
// test.
class HitProbe : public VyxPushButton {
public:
    using VyxPushButton::hitButton;
};

TEST_F(ControlsTest, PushButtonHitsWholeRectAndTakesNoFocus) {
    HitProbe b;
    b.resize(40, 24);
    EXPECT_TRUE(b.hitButton(QPoint(39, 23)));
    EXPECT_TRUE(b.hitButton(QPoint(0, 0)));
    EXPECT_FALSE(b.hitButton(QPoint(40, 10)));
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(VyxCheckBox("x").focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(VyxColoredButton("x").focusPolicy(), Qt::NoFocus);
}

TEST_F(ControlsTest, ColoredButtonChoosesItsOverlay) {
    VyxColoredButton b("x");
    b.resize(40, 24);
    EXPECT_EQ(b.rectForButtonColor(), QRectF(0.65, 3, 38, 18));
    QColor c;
    // With no colour switched on there is nothing to paint; the result is false and the colour is
    // set to fully transparent.
    EXPECT_FALSE(b.colorToPaint(c));
    EXPECT_EQ(c, QColor(0, 0, 0, 0));

    b.setColorEnabled(true);
    b.setPressColorEnabled(true);
    b.setCheckColorEnabled(true);
    EXPECT_TRUE(b.isCheckable());
    b.setChecked(true);
    ASSERT_TRUE(b.colorToPaint(c));
    EXPECT_EQ(c, QColor(0, 255, 0, 122));
    // Check colours outrank the plain colour: unchecked, the button reports its transparent off
    // colour, still with true, although the plain colour is on as well.
    b.setChecked(false);
    ASSERT_TRUE(b.colorToPaint(c));
    EXPECT_EQ(c.alpha(), 0);

    b.setCheckColorEnabled(false);
    EXPECT_FALSE(b.isCheckable());
    b.setColorEnabled(false);
    EXPECT_FALSE(b.colorToPaint(c));
    // The press colour was enabled further up and applies only while the button is down.
    b.setDown(true);
    ASSERT_TRUE(b.colorToPaint(c));
    EXPECT_EQ(c, QColor(255, 255, 255, 122));
    b.setDown(false);
    b.setColorEnabled(true);
    ASSERT_TRUE(b.colorToPaint(c));
    EXPECT_EQ(c, QColor(255, 122, 0, 122));
    QColor on, off;
    b.getCheckColors(on, off);
    EXPECT_EQ(on, QColor(0, 255, 0, 122));
    EXPECT_EQ(off, QColor(0, 0, 0, 0));
}

TEST_F(ControlsTest, ColoredButtonPaintsOverlayPixels) {
    VyxColoredButton b("");
    // Without border and image the background is pure black, so pixels can be compared exactly.
    b.setStyleSheet("VyxColoredButton { border: none; border-image: none; background: black; }");
    b.resize(40, 24);
    b.setCheckColorEnabled(true);
    b.setCheckColors(QColor(0, 255, 0, 255), QColor(0, 0, 0, 0));
    b.setChecked(true);
    const QImage on = guitest::render(&b);
    EXPECT_EQ(on.pixel(20, 12), qRgb(0, 255, 0));
    EXPECT_EQ(on.pixel(20, 1), qRgb(0, 0, 0));  // above the overlay
    b.setChecked(false);
    EXPECT_EQ(guitest::render(&b).pixel(20, 12), qRgb(0, 0, 0));
}

TEST_F(ControlsTest, SegmentControlNamesAndSignals) {
    VyxSegmentControl s(nullptr, 80);
    QSignalSpy byIndex(&s, qOverload<int>(&VyxSegmentControl::currentSegmentChanged));
    QSignalSpy byText(&s, qOverload<const QString&>(&VyxSegmentControl::currentSegmentChanged));
    EXPECT_EQ(s.currentSegment(), -1);
    // The first segment becomes current by itself and emits each signal once; later ones leave the
    // selection alone.
    s.appendSegment("CAPTURE");
    EXPECT_EQ(s.currentSegment(), 0);
    EXPECT_EQ(byIndex.count(), 1);
    EXPECT_EQ(byText.count(), 1);
    EXPECT_EQ(s.buttonAtIndex(0)->objectName(), "segmentedControlStart");
    s.appendSegment("PLAYBACK", 120);
    s.appendSegment("EDIT TO TAPE");
    EXPECT_EQ(byIndex.count(), 1);
    EXPECT_EQ(s.buttonAtIndex(1)->objectName(), "segmentedControlWithin");
    EXPECT_EQ(s.buttonAtIndex(2)->objectName(), "segmentedControlEnd");
    // The end name moves on to the new last segment, and the former last one becomes an inner one.
    s.appendSegment("Fourth");
    EXPECT_EQ(s.count(), 4);
    EXPECT_EQ(s.buttonAtIndex(2)->objectName(), "segmentedControlWithin");
    EXPECT_EQ(s.buttonAtIndex(3)->objectName(), "segmentedControlEnd");
    // A width given on appending overrides the constructor's 80 for that segment.
    EXPECT_EQ(s.buttonAtIndex(1)->maximumWidth(), 120);
    EXPECT_EQ(s.buttonAtIndex(0)->minimumWidth(), 80);
    EXPECT_EQ(s.buttonAtIndex(4), nullptr);
    EXPECT_EQ(s.indexOfButton(s.buttonAtIndex(2)), 2);

    // Index 0 is current already, and -1 and 4 lie outside the four segments, so none of them
    // emits.
    for (int i : {0, -1, 4}) s.setCurrentSegment(i);
    EXPECT_EQ(byIndex.count(), 1);

    s.resize(400, 30);
    s.show();
    QTest::mouseClick(s.buttonAtIndex(0), Qt::LeftButton);  // the current one
    EXPECT_TRUE(s.buttonAtIndex(0)->isChecked());
    EXPECT_EQ(byIndex.count(), 1);
    QTest::mouseClick(s.buttonAtIndex(2), Qt::LeftButton);
    EXPECT_EQ(s.currentSegment(), 2);
    ASSERT_EQ(byIndex.count(), 2);
    EXPECT_EQ(byIndex.last().at(0).toInt(), 2);
    EXPECT_EQ(byText.last().at(0).toString(), "EDIT TO TAPE");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.buttonAtIndex(i)->isChecked(), i == 2);

    // The form with an index acts on one segment; an index out of range reads as disabled.
    s.setEnabled(false, 1);
    EXPECT_FALSE(s.isEnabled(1));
    EXPECT_FALSE(s.isEnabled(9));
}

TEST_F(ControlsTest, SliderTicksAndSignals) {
    VyxSlider s(Qt::Horizontal);
    // Groove, handle and pages are made black or zero-sized, so the ticks are the only thing in
    // the tick colour.
    s.setStyleSheet("VyxSlider { background: black; border: none; margin: 0; padding: 0; min-height: 30px; max-height: 30px; }"
                    "VyxSlider::groove { background: black; border: none; height: 0px; }"
                    "VyxSlider::handle { background: black; width: 0px; image: none; }"
                    "VyxSlider::sub-page, VyxSlider::add-page { background: black; }");
    s.setRange(0, 100);
    s.setTickInterval(25);
    s.setTickPosition(QSlider::TicksAbove);
    s.resize(200, 30);
    const QImage image = guitest::render(&s);
    const int bottom = s.contentsRect().bottom();
    const QRgb tick = qRgb(55, 60, 64);
    for (int x : {7, 58, 109, 192}) {
        EXPECT_EQ(image.pixel(x, bottom - 7), tick) << x;
        EXPECT_NE(image.pixel(x, bottom - 12), tick) << x;
    }
    EXPECT_NE(image.pixel(160, bottom - 7), tick);

    s.setTickInterval(0);
    const QImage none = guitest::render(&s);
    EXPECT_NE(none.pixel(7, bottom - 7), tick);

    QSignalSpy changed(&s, &QSlider::valueChanged);
    // The value changes silently, and signals must be unblocked afterwards, or later changes would
    // go unnoticed.
    s.setValueNoSignal(40);
    EXPECT_EQ(s.value(), 40);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(s.signalsBlocked());

    QSignalSpy right(&s, &VyxSlider::rightClick);
    s.show();
    QTest::mouseClick(&s, Qt::RightButton, Qt::NoModifier, QPoint(100, 15));
    EXPECT_EQ(right.count(), 1);
    s.setBigThumbMode(true);
    EXPECT_TRUE(s.property("bigThumbMode").toBool());
}

TEST_F(ControlsTest, SpinBoxesIgnoreWheelOutside) {
    VyxSpinBox spin;
    spin.setRange(0, 100);
    spin.setValue(50);
    spin.resize(80, 22);
    VyxDoubleSpinBox dspin;
    dspin.setRange(0, 100);
    dspin.setValue(50);
    dspin.resize(80, 22);
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(&spin), static_cast<QAbstractSpinBox*>(&dspin)}) {
        // With a size of 80 by 22 the first position lies outside and the second inside, so of two
        // upward notches one counts: 50 becomes 51.
        for (QPointF pos : {QPointF(100, 5), QPointF(40, 11)}) {
            QWheelEvent e(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &e);
        }
    }
    EXPECT_EQ(spin.value(), 51);
    EXPECT_EQ(dspin.value(), 51.0);
    QSignalSpy changed(&spin, &QSpinBox::valueChanged);
    spin.setValueNoSignal(3);
    dspin.setValueNoSignal(2.5);
    EXPECT_EQ(spin.value(), 3);
    EXPECT_EQ(dspin.value(), 2.5);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ControlsTest, ProgressBarRoundsEndOnlyWhenFull) {
    VyxProgressBar p;
    EXPECT_TRUE(p.styleSheet().isEmpty());
    // Setting the value or the maximum rewrites the sheet: 5px at the right end when the value
    // equals the maximum, 0px below it.
    p.setMaximum(100);
    EXPECT_TRUE(p.styleSheet().contains("0px"));
    p.setValue(100);
    EXPECT_TRUE(p.styleSheet().contains("5px"));
    p.setValue(50);
    EXPECT_EQ(p.styleSheet(), "VyxProgressBar::chunk{border-top-right-radius: 0px;border-bottom-right-radius: 0px;}");
    p.setValue(100);
    EXPECT_EQ(p.styleSheet(), "VyxProgressBar::chunk{border-top-right-radius: 5px;border-bottom-right-radius: 5px;}");
    p.setValue(50);
    // Lowering the maximum to the value of 50 fills the bar too, so the end is rounded again.
    p.setMaximum(50);
    EXPECT_TRUE(p.styleSheet().contains("5px"));
}

TEST_F(ControlsTest, ImageWellMarginsAndSignals) {
    // Margins of zero on all sides are replaced by 2 each; a single non-zero side keeps the given
    // set.
    VyxImageWell zero(QMargins(0, 0, 0, 0));
    EXPECT_EQ(zero.contentsMargins(), QMargins(2, 2, 2, 2));
    VyxImageWell kept(QMargins(0, 0, 0, 1));
    EXPECT_EQ(kept.contentsMargins(), QMargins(0, 0, 0, 1));
    VyxImageWell well;
    well.resize(50, 50);
    well.show();
    QStringList order;
    QObject::connect(&well, &VyxImageWell::pressed, [&] { order << "pressed"; });
    QObject::connect(&well, &VyxImageWell::released, [&] { order << "released"; });
    QObject::connect(&well, &VyxImageWell::clicked, [&] { order << "clicked"; });
    QObject::connect(&well, &VyxImageWell::doubleClicked, [&] { order << "double"; });
    // The right click comes first, so the first three entries are its own; the double click only
    // adds entries after them.
    QTest::mouseClick(&well, Qt::RightButton);
    QTest::mouseDClick(&well, Qt::LeftButton);
    EXPECT_EQ(order.mid(0, 3), (QStringList{"pressed", "released", "clicked"}));
    EXPECT_TRUE(order.contains("double"));
}

TEST_F(ControlsTest, SearchFieldAndLabelLayout) {
    VyxSearchEdit search;
    QLineEdit plain;
    EXPECT_EQ(search.placeholderText(), "Search");
    EXPECT_EQ(search.textMargins().left(), plain.textMargins().left() + 20);

    QWidget host;
    QLabel* label = new QLabel("Format");
    QWidget* control = new QWidget;
    VyxLabelAndControlLayout* layout = new VyxLabelAndControlLayout(label, control, &host, 90);
    EXPECT_EQ(layout->spacing(), 5);
    EXPECT_EQ(label->objectName(), "combinedLabel");
    EXPECT_EQ(control->objectName(), "combinedControl");
    // Equal minimum and maximum fix the label at 90 pixels; the stretch factors give extra width
    // to the control.
    EXPECT_EQ(label->minimumWidth(), 90);
    EXPECT_EQ(label->maximumWidth(), 90);
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(layout->stretch(0), 0);
    EXPECT_EQ(layout->stretch(1), 1);
}

// Qt's message handler is a plain function without user data, so it collects into a global.
QStringList gWarnings;
void CollectWarnings(QtMsgType, const QMessageLogContext&, const QString& text) { gWarnings << text; }

// Styled and shown, the search field says nothing: the style asks no size a
// widget cannot have.
TEST_F(ControlsTest, StyledSearchFieldIsQuiet) {
    gWarnings.clear();
    // The host lives in an inner block, so messages from its destruction are still collected
    // before the previous handler returns.
    QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    {
        QWidget host;
        auto* search = new VyxSearchEdit(&host);
        search->ensurePolished();
        host.show();
        QCoreApplication::processEvents();
        EXPECT_GE(search->height(), 22);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(gWarnings.filter("setMaximumSize").isEmpty()) << gWarnings.join("\n").toStdString();
}

}  // namespace
