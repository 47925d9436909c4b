/*
 * Gives stock Qt widgets small changes in behaviour and painting: buttons that refuse focus, a
 * tinted button, a slider with its own tick marks, value setters that stay silent, and a progress
 * bar that reshapes its end. Most classes stand alone and call the base class around their own
 * step. The segment control is the exception, being built from push buttons in one layout. There a
 * click travels from the button's toggled signal through toggleSegment() to setCurrentSegment(),
 * which corrects the check states and then announces the change.
 */
#include "vyxcontrols.h"

#include "vyxstyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {
// The alpha of 122 out of 255 lets a little over half of what lies beneath show through, so the
// button's own drawing stays visible under the tint.
const QColor kDefaultColor(255, 122, 0, 122);
const QColor kDefaultPressColor(255, 255, 255, 122);
const QColor kDefaultCheckedColor(0, 255, 0, 122);
// Alpha 0: an unchecked button shows no tint until setCheckColors() supplies another colour.
const QColor kDefaultUncheckedColor(0, 0, 0, 0);

// The two sheets differ only in the right-hand corners of the filled part: square while the bar is
// partly filled, rounded when it reaches the end.
const char* const kSquareEndSheet = "VyxProgressBar::chunk{border-top-right-radius: 0px;border-bottom-right-radius: 0px;}";
const char* const kRoundEndSheet = "VyxProgressBar::chunk{border-top-right-radius: 5px;border-bottom-right-radius: 5px;}";
}  // namespace

// ------------------------------------------------------------ push button

VyxPushButton::VyxPushButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::NoFocus); }

VyxPushButton::VyxPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // The button never takes keyboard focus, so a click leaves the focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

VyxPushButton::VyxPushButton(const QIcon& icon, const QString& text, QWidget* parent)
    : QPushButton(icon, text, parent) {
    setFocusPolicy(Qt::NoFocus);
}

// The whole widget rectangle reacts to the mouse, whatever outline the style draws inside it.
bool VyxPushButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// --------------------------------------------------------- coloured button

VyxColoredButton::VyxColoredButton(QWidget* parent)
    : VyxPushButton(parent), m_color(kDefaultColor), m_pressColor(kDefaultPressColor),
      m_checkedColor(kDefaultCheckedColor), m_uncheckedColor(kDefaultUncheckedColor) {}

VyxColoredButton::VyxColoredButton(const QString& text, QWidget* parent)
    : VyxPushButton(text, parent), m_color(kDefaultColor), m_pressColor(kDefaultPressColor),
      m_checkedColor(kDefaultCheckedColor), m_uncheckedColor(kDefaultUncheckedColor) {}

VyxColoredButton::VyxColoredButton(const QIcon& icon, const QString& text, QWidget* parent)
    : VyxPushButton(icon, text, parent), m_color(kDefaultColor), m_pressColor(kDefaultPressColor),
      m_checkedColor(kDefaultCheckedColor), m_uncheckedColor(kDefaultUncheckedColor) {}

// Repaints at once, whereas setColor() only stores the colour and shows at the next paint.
void VyxColoredButton::setColorEnabled(bool enabled) {
    m_colorEnabled = enabled;
    repaint();
}

void VyxColoredButton::setPressColorEnabled(bool enabled) {
    m_pressColorEnabled = enabled;
    repaint();
}

void VyxColoredButton::setCheckColorEnabled(bool enabled) {
    m_checkColorEnabled = enabled;
    // The check colours depend on isChecked(), so the button is made checkable exactly while they
    // are in use.
    setCheckable(enabled);
    repaint();
}

// Stores both colours without a repaint; set them before setCheckColorEnabled(true) to have them
// shown straight away.
void VyxColoredButton::setCheckColors(const QColor& checked, const QColor& unchecked) {
    m_checkedColor = checked;
    m_uncheckedColor = unchecked;
}

void VyxColoredButton::getCheckColors(QColor& checked, QColor& unchecked) const {
    checked = m_checkedColor;
    unchecked = m_uncheckedColor;
}

// Insets the tint from the widget's edges. A 100 by 30 button gives x 0.65 to 98.65 and y 3 to 27.
QRectF VyxColoredButton::rectForButtonColor() const { return QRectF(0.65, 3.0, width() - 2.0, height() - 6.0); }

// Picks the tint by priority and returns false when there is none. Check colours win outright, so
// the press colour is not seen while they are enabled. Otherwise the normal colour applies when
// the button is up and the press colour when it is down. With only the normal colour enabled, the
// tint disappears while the button is held.
bool VyxColoredButton::colorToPaint(QColor& color) const {
    color = QColor(0, 0, 0, 0);
    if (m_checkColorEnabled) {
        color = isChecked() ? m_checkedColor : m_uncheckedColor;
        return true;
    }
    if (m_colorEnabled && !isDown()) {
        color = m_color;
        return true;
    }
    if (m_pressColorEnabled && isDown()) {
        color = m_pressColor;
        return true;
    }
    return false;
}

void VyxColoredButton::paintEvent(QPaintEvent* event) {
    // The base class draws first and finishes with its own painter before a second one is opened
    // on the widget; the translucent tint then lies on top.
    VyxPushButton::paintEvent(event);
    QColor color;
    if (!colorToPaint(color)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color));
    painter.drawRoundedRect(rectForButtonColor(), 1.5, 1.5, Qt::AbsoluteSize);
}

// --------------------------------------------------------- segment control

VyxSegmentControl::VyxSegmentControl(QWidget* parent, int defaultSegmentWidth)
    : QWidget(parent), m_defaultSegmentWidth(defaultSegmentWidth) {
    m_layout = new QHBoxLayout;
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Two stretches bracket the segments and keep them centred. They stay in the layout for good,
    // and the index arithmetic in count(), buttonAtIndex() and appendSegment() depends on them.
    m_layout->addStretch();
    m_layout->addStretch();
    setLayout(m_layout);
}

void VyxSegmentControl::appendSegment(const QString& text, int width, const QVariant&) {
    // A width of -1 stands for the default given to the constructor. Minimum and maximum are then
    // set alike, which fixes the segment's width.
    if (width == -1) width = m_defaultSegmentWidth;
    VyxPushButton* button = new VyxPushButton(text, this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setMinimumWidth(width);
    button->setMaximumWidth(width);
    connect(button, &QAbstractButton::toggled, this, &VyxSegmentControl::toggleSegment);
    // Inserts before the trailing stretch. With two segments the layout holds four entries, so the
    // new button goes to position 3.
    m_layout->insertWidget(m_layout->count() - 1, button);
    const int n = count();
    for (int i = 0; i < n; ++i) {
        // All names are assigned again because the former last segment is now an inner one. With
        // three segments they are Start, Within, End; a lone segment is Start.
        const char* name = i == 0 ? "segmentedControlStart" : i == n - 1 ? "segmentedControlEnd" : "segmentedControlWithin";
        buttonAtIndex(i)->setObjectName(QLatin1String(name));
    }
    // The first segment added becomes current, which also emits both change signals.
    if (m_currentSegment < 0) setCurrentSegment(0);
}

int VyxSegmentControl::count() const { return m_layout->count() - 2; }

VyxPushButton* VyxSegmentControl::buttonAtIndex(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    // Position 0 is the leading stretch, so segment i sits at layout position i + 1.
    QLayoutItem* item = m_layout->itemAt(index + 1);
    return item ? qobject_cast<VyxPushButton*>(item->widget()) : nullptr;
}

int VyxSegmentControl::indexOfButton(const VyxPushButton* button) const {
    for (int i = 0; i < count(); ++i)
        if (buttonAtIndex(i) == button) return i;
    return -1;
}

// Acts on a single segment and ignores an index out of range. Disabling the current segment does
// not move the selection.
void VyxSegmentControl::setEnabled(bool enabled, int index) {
    if (VyxPushButton* b = buttonAtIndex(index)) b->setEnabled(enabled);
}

bool VyxSegmentControl::isEnabled(int index) const {
    const VyxPushButton* b = buttonAtIndex(index);
    return b && b->isEnabled();
}

void VyxSegmentControl::setCurrentSegment(int index) {
    if (index < 0 || index >= count()) return;
    // Check states are rewritten even when the index is unchanged. Clicking the current segment
    // unchecks its button, and this pass checks it again. Signals are blocked so that setChecked()
    // does not call back into toggleSegment().
    for (int i = 0; i < count(); ++i) {
        VyxPushButton* b = buttonAtIndex(i);
        const QSignalBlocker blocker(b);
        b->setChecked(false);
    }
    {
        VyxPushButton* b = buttonAtIndex(index);
        const QSignalBlocker blocker(b);
        b->setChecked(true);
    }
    // A repeated selection ends here, after the buttons are restored, so listeners hear only real
    // changes.
    if (index == m_currentSegment) return;
    m_currentSegment = index;
    emit currentSegmentChanged(index);
    emit currentSegmentChanged(buttonAtIndex(index)->text());
}

// Finds the segment through sender(), so it works only when invoked by a button's signal. The
// checked argument is ignored: being switched on or off both mean that this segment was chosen.
void VyxSegmentControl::toggleSegment(bool) {
    const int index = indexOfButton(qobject_cast<VyxPushButton*>(sender()));
    if (index >= 0) setCurrentSegment(index);
}

// -------------------------------------------------------------- check box

VyxCheckBox::VyxCheckBox(QWidget* parent) : QCheckBox(parent) { setFocusPolicy(Qt::NoFocus); }

VyxCheckBox::VyxCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setFocusPolicy(Qt::NoFocus);
}

// ----------------------------------------------------------------- slider

VyxSlider::VyxSlider(QWidget* parent) : QSlider(parent) {}

VyxSlider::VyxSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

// The slider still moves and redraws, since only outgoing signals are blocked; connected slots do
// not see the new value.
void VyxSlider::setValueNoSignal(int value) {
    blockSignals(true);
    setValue(value);
    blockSignals(false);
}

void VyxSlider::mousePressEvent(QMouseEvent* event) {
    // Emitted before the base class handles the press, so a listener still reads the value from
    // before it.
    if (event->button() == Qt::RightButton) emit rightClick();
    QSlider::mousePressEvent(event);
}

void VyxSlider::mouseReleaseEvent(QMouseEvent* event) { QSlider::mouseReleaseEvent(event); }

void VyxSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    if (orientation() != Qt::Horizontal || tickPosition() == QSlider::NoTicks) return;
    const QRect contents = contentsRect();
    if (tickInterval() <= 0) return;
    // Number of marks. A range of 0 to 100 with interval 10 gives 10. An interval larger than the
    // range, or an empty range, gives 0, and the return below then avoids dividing by zero.
    const int n = int(double(maximum() - minimum()) / double(tickInterval()));
    if (n <= 0) return;
    const int spacing = contents.width() / n;
    const QColor color = isEnabled() ? QColor(55, 60, 64) : QColor(27, 32, 36, 100);
    QPainter painter(this);
    painter.setPen(VyxStyle::correctGamma(color));
    int x = 7;
    for (int k = 0; k < n; ++k) {
        // The last mark is pinned near the right edge instead of following the step. For width 210
        // and 10 marks, spacing is 21 and the step 22: marks fall at 7, 29 and so on to 183, and
        // the last at 202.
        if (k == n - 1) x = contents.width() - 8;
        painter.drawLine(x, contents.bottom() - 10, x, contents.bottom() - 5);
        x += spacing + 1;
    }
}

// -------------------------------------------------------------- spin boxes

VyxSpinBox::VyxSpinBox(QWidget* parent) : QSpinBox(parent) {}

// Updates the displayed number without emitting valueChanged; the spin box's range still limits
// the value.
void VyxSpinBox::setValueNoSignal(int value) {
    blockSignals(true);
    setValue(value);
    blockSignals(false);
}

void VyxSpinBox::wheelEvent(QWheelEvent* event) {
    if (rect().contains(event->position().toPoint()))
        QSpinBox::wheelEvent(event);
    else
        event->accept();
}

VyxDoubleSpinBox::VyxDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void VyxDoubleSpinBox::setValueNoSignal(double value) {
    blockSignals(true);
    setValue(value);
    blockSignals(false);
}

void VyxDoubleSpinBox::wheelEvent(QWheelEvent* event) {
    if (rect().contains(event->position().toPoint()))
        QDoubleSpinBox::wheelEvent(event);
    else
        event->accept();
}

// ------------------------------------------------------------ progress bar

VyxProgressBar::VyxProgressBar(QWidget* parent) : QProgressBar(parent) {}

// Swaps the sheet only when the value reaches or leaves the maximum, since applying a sheet
// restyles the widget. With maximum 100, going 99 to 100 rounds the end, 100 to 40 squares it, and
// 40 to 41 touches nothing. The test needs the old value, so it runs before the base call.
void VyxProgressBar::setValue(int value) {
    if (this->value() == maximum() && value != maximum())
        setStyleSheet(QLatin1String(kSquareEndSheet));
    else if (this->value() != maximum() && value == maximum())
        setStyleSheet(QLatin1String(kRoundEndSheet));
    QProgressBar::setValue(value);
}

void VyxProgressBar::setMaximum(int maximum) {
    // The parameter hides maximum() here, so the new limit is compared with the current value. At
    // value 50, setMaximum(50) rounds the end.
    setStyleSheet(QLatin1String(maximum == value() ? kRoundEndSheet : kSquareEndSheet));
    QProgressBar::setMaximum(maximum);
}

// -------------------------------------------------------------- image well

VyxImageWell::VyxImageWell(QWidget* parent) : VyxImageWell(QMargins(), parent) {}

VyxImageWell::VyxImageWell(const QMargins& margins, QWidget* parent) : QLabel(parent, Qt::WindowFlags()) {
    // Null margins, meaning all four are zero, are replaced by 2 pixels a side, so explicit zero
    // margins also end up as 2.
    setContentsMargins(margins.isNull() ? QMargins(2, 2, 2, 2) : margins);
}

void VyxImageWell::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    emit pressed();
}

// Any mouse button counts, and clicked() follows released() without a check of where the pointer
// is.
void VyxImageWell::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    emit released();
    emit clicked();
}

void VyxImageWell::mouseDoubleClickEvent(QMouseEvent* event) {
    // The QWidget handler forwards to mousePressEvent(), so pressed() comes before
    // doubleClicked(). A full double click emits pressed, released, clicked, pressed,
    // doubleClicked, released, clicked.
    QWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ------------------------------------------------------------ search field

VyxSearchEdit::VyxSearchEdit(QWidget* parent) : QLineEdit(parent) {
    updatePlaceholderText();
    QMargins m = textMargins();
    // Adds 20 pixels to the existing left margin, so text and placeholder start further in.
    m.setLeft(m.left() + 20);
    setTextMargins(m);
}

// tr() is evaluated on each call, so calling this again after a language change picks up the new
// translation.
void VyxSearchEdit::updatePlaceholderText() { setPlaceholderText(tr("Search")); }

// ------------------------------------------------------- label and control

VyxLabelAndControlLayout::VyxLabelAndControlLayout(QLabel* label, QWidget* control, int labelWidth) {
    setLabelAndControl(label, control, labelWidth);
}

VyxLabelAndControlLayout::VyxLabelAndControlLayout(QLabel* label, QWidget* control, QWidget* parent, int labelWidth)
    : QHBoxLayout(parent) {
    setLabelAndControl(label, control, labelWidth);
}

// Both constructors end here. Neither pointer is checked, so both must be valid. Each call appends
// a pair to the row, so a second call adds widgets rather than replacing the first ones.
void VyxLabelAndControlLayout::setLabelAndControl(QLabel* label, QWidget* control, int labelWidth) {
    setSpacing(5);
    label->setObjectName(QStringLiteral("combinedLabel"));
    // Equal minimum and maximum fix the label's width, so stacked rows given the same labelWidth
    // line up their controls.
    label->setMinimumWidth(labelWidth);
    label->setMaximumWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addWidget(label, 0, Qt::AlignVCenter);
    control->setObjectName(QStringLiteral("combinedControl"));
    // The stretch factor of 1 gives the control the width left over by the label.
    addWidget(control, 1);
}
