// The kit's small styled controls.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

// Base for the kit's buttons, including the segments of VyxSegmentControl. The cloaked flag is
// only stored by its setter, which does not repaint; as a Qt property it can also be read by name.
class VyxPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(bool cloaked READ isCloaked WRITE setCloaked)
public:
    explicit VyxPushButton(QWidget* parent = nullptr);
    VyxPushButton(const QString& text, QWidget* parent = nullptr);
    VyxPushButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    void setCloaked(bool cloaked) { m_cloaked = cloaked; }
    bool isCloaked() const { return m_cloaked; }

protected:
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_cloaked = false;
};

// Push button with a translucent colour laid over its normal look. Three independent switches
// decide which colours may appear, and colorToPaint() settles which one does.
class VyxColoredButton : public VyxPushButton {
    Q_OBJECT
    Q_PROPERTY(bool colorEnabled READ isColorEnabled WRITE setColorEnabled)
    Q_PROPERTY(bool pressColorEnabled READ isPressColorEnabled WRITE setPressColorEnabled)
    Q_PROPERTY(bool checkColorEnabled READ isCheckColorEnabled WRITE setCheckColorEnabled)
public:
    explicit VyxColoredButton(QWidget* parent = nullptr);
    VyxColoredButton(const QString& text, QWidget* parent = nullptr);
    VyxColoredButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    void setColorEnabled(bool enabled);
    bool isColorEnabled() const { return m_colorEnabled; }
    void setColor(const QColor& color) { m_color = color; }
    QColor getColor() const { return m_color; }
    void setPressColorEnabled(bool enabled);
    bool isPressColorEnabled() const { return m_pressColorEnabled; }
    void setPressColor(const QColor& color) { m_pressColor = color; }
    QColor getPressColor() const { return m_pressColor; }
    void setCheckColorEnabled(bool enabled);
    bool isCheckColorEnabled() const { return m_checkColorEnabled; }
    void setCheckColors(const QColor& checked, const QColor& unchecked);
    void getCheckColors(QColor& checked, QColor& unchecked) const;

    QRectF rectForButtonColor() const;
    // Always writes color: the chosen tint, or a fully transparent colour together with a false
    // result.
    bool colorToPaint(QColor& color) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // All three switches start off, so a new button looks like a plain VyxPushButton although its
    // colours are already set.
    bool m_colorEnabled = false;
    QColor m_color;
    bool m_pressColorEnabled = false;
    QColor m_pressColor;
    bool m_checkColorEnabled = false;
    QColor m_checkedColor;
    QColor m_uncheckedColor;
};

// Row of checkable buttons of which one is current. The buttons have no exclusive group; the
// control itself keeps a single one checked.
class VyxSegmentControl : public QWidget {
    Q_OBJECT
public:
    VyxSegmentControl(QWidget* parent, int defaultSegmentWidth);

    void appendSegment(const QString& text, int width = -1, const QVariant& data = QVariant());
    // Hides QWidget::setEnabled(bool), so switching the whole control on or off needs a call
    // through QWidget.
    void setEnabled(bool enabled, int index);
    bool isEnabled(int index) const;
    VyxPushButton* buttonAtIndex(int index) const;
    // Returns -1 for a button that is not one of the segments.
    int indexOfButton(const VyxPushButton* button) const;

signals:
    // Both overloads are emitted for each change, the index first and then the segment's text.
    // Connecting by function pointer needs qOverload to choose between them.
    void currentSegmentChanged(int index);
    void currentSegmentChanged(const QString& text);

public slots:
    // An index out of range is ignored, so a selection cannot be cleared once made.
    void setCurrentSegment(int index);
    int currentSegment() const { return m_currentSegment; }
    int count() const;

protected slots:
    void toggleSegment(bool checked);

private:
    int m_defaultSegmentWidth;
    // Stays -1 until the first segment is appended.
    int m_currentSegment = -1;
    QHBoxLayout* m_layout;
};

class VyxCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit VyxCheckBox(QWidget* parent = nullptr);
    VyxCheckBox(const QString& text, QWidget* parent = nullptr);
};

// Slider that reports right-button presses and, when horizontal with ticks switched on, draws
// marks over the base painting.
class VyxSlider : public QSlider {
    Q_OBJECT
    Q_PROPERTY(bool bigThumbMode READ getBigTumbMode WRITE setBigThumbMode)
public:
    explicit VyxSlider(QWidget* parent = nullptr);
    VyxSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setValueNoSignal(int value);
    // Stores the flag without a repaint, so a change made while the slider is visible shows no
    // earlier than the next paint.
    void setBigThumbMode(bool big) { m_bigThumbMode = big; }
    bool getBigTumbMode() const { return m_bigThumbMode; }

signals:
    void rightClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bigThumbMode = false;
};

// Spin box that can be set without notifying listeners and that ignores the wheel when the pointer
// is outside it.
class VyxSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit VyxSpinBox(QWidget* parent = nullptr);
    void setValueNoSignal(int value);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

class VyxDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit VyxDoubleSpinBox(QWidget* parent = nullptr);
    void setValueNoSignal(double value);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// Progress bar whose filled part has a rounded right end only at the maximum. It uses its own
// widget style sheet for this, so a sheet set by a caller is replaced at the next switch.
class VyxProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit VyxProgressBar(QWidget* parent = nullptr);
    // These two hide the QProgressBar functions, which are not virtual. Calls or connections made
    // through QProgressBar bypass them and leave the end shape as it was.
    void setValue(int value);
    void setMaximum(int maximum);
};

// Label that turns mouse events into signals; the base class still handles each event before the
// signal goes out.
class VyxImageWell : public QLabel {
    Q_OBJECT
public:
    explicit VyxImageWell(QWidget* parent = nullptr);
    // Null margins select the default inset; the other constructor passes them for that reason.
    VyxImageWell(const QMargins& margins, QWidget* parent = nullptr);

signals:
    void pressed();
    void released();
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Line edit with a translated placeholder and extra room on the left. The margin is added once, in
// the constructor.
class VyxSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit VyxSearchEdit(QWidget* parent = nullptr);
    void updatePlaceholderText();
};

// Horizontal row pairing a right-aligned label of fixed width with a control that fills the rest.
// The object names it gives both widgets let a style sheet address them, and they replace names
// set earlier.
class VyxLabelAndControlLayout : public QHBoxLayout {
    Q_OBJECT
public:
    // Creates the layout without a parent, to be added to another layout or set on a widget by the
    // caller; the overload below installs it on parent directly.
    VyxLabelAndControlLayout(QLabel* label, QWidget* control, int labelWidth);
    VyxLabelAndControlLayout(QLabel* label, QWidget* control, QWidget* parent, int labelWidth);
    void setLabelAndControl(QLabel* label, QWidget* control, int labelWidth);
};
