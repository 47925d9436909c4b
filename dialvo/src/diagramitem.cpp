/*
 * Draws the boxes of the block diagram and turns mouse input on them into signals. The display
 * state, written from outside, picks the icon that painting and hit testing both use. A press on
 * the icon starts a click, moves update the pressed look, and a release inside emits Clicked.
 * Converter items reuse the base drawing and lay a second picture over it. SetPixmap and writes to
 * the public state fields do not repaint, so Update has to follow them.
 */
#include "diagramitem.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

DiagramItem::DiagramItem(QWidget* parent) : QWidget(parent), m_iconSize(-1, -1) {
    show();
}

DiagramItem::~DiagramItem() {
    qDeleteAll(m_labels);
    for (QIcon*& icon : m_icons) {
        delete icon;
        icon = nullptr;
    }
}

// The item owns one QIcon per slot and replaces the old one. All slots share one icon size, so the
// last pixmap set decides how large every state is drawn.
void DiagramItem::SetPixmap(const QPixmap& pixmap, int slot) {
    if (slot < 0 || slot >= kIconSlots) {
        qDebug() << "DiagramItem::SetPixmap - bad item state";
        return;
    }
    delete m_icons[slot];
    m_icons[slot] = new QIcon(pixmap);
    m_iconSize = pixmap.size();
}

void DiagramItem::SetLabel(int index, QLabel* label) {
    QLabel* old = m_labels.value(index, nullptr);
    // Setting the same label again must stop here, or the delete below would free the label about
    // to be stored.
    if (old == label) return;
    delete old;
    m_labels.insert(index, label);
}

void DiagramItem::SetVisible(bool visible) {
    setVisible(visible);
    // The labels are switched one by one through the map, which may hold null entries because
    // SetLabel accepts a null label.
    for (QLabel* label : std::as_const(m_labels)) {
        if (label) label->setVisible(visible);
    }
}

void DiagramItem::Update(const char*) {
    update();
}

int DiagramItem::GetActiveIconIndex() const {
    // States clamp to 0 to 3, so a state of 7 asks for slot 3; an empty slot falls back to slot 0,
    // which may be empty too, hence the null checks in the callers.
    const int slot = m_displayState < 0 ? 0 : (m_displayState > 3 ? 3 : m_displayState);
    return m_icons[slot] ? slot : 0;
}

bool DiagramItem::Contains(const QPoint& point) const {
    const QIcon* icon = m_icons[GetActiveIconIndex()];
    if (!icon) return false;
    const QPixmap pixmap = icon->pixmap(m_iconSize, QIcon::Mode(m_iconMode));
    // The margin trims every edge: a 100 x 60 picture accepts x from 7 to 92 and y from 7 to 52.
    const QRect area = QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize())
                           .adjusted(kHitMargin, kHitMargin, -kHitMargin, -kHitMargin);
    return area.contains(point, false);
}

bool DiagramItem::PaintBaseIcon(QPainter& painter) const {
    const QIcon* icon = m_icons[GetActiveIconIndex()];
    if (!icon) return false;
    painter.drawPixmap(0, 0, icon->pixmap(m_iconSize, QIcon::Mode(m_iconMode), QIcon::Off));
    return true;
}

void DiagramItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintBaseIcon(painter);
}

void DiagramItem::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!Contains(event->position().toPoint())) return;
    m_pressed = true;
    m_inside = true;
    m_iconMode = QIcon::Selected;
    event->accept();
    update();
}

void DiagramItem::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    m_inside = Contains(event->position().toPoint());
    const int mode = m_inside ? QIcon::Selected : QIcon::Normal;
    if (mode != m_iconMode) {
        m_iconMode = mode;
        update();
    }
}

void DiagramItem::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed && m_inside) {
        emit Clicked();
        event->accept();
    }
    m_pressed = false;
    m_inside = false;
    m_iconMode = QIcon::Normal;
    update();
}

void DiagramItem::contextMenuEvent(QContextMenuEvent* event) {
    emit ContextMenuClicked(event, this);
    // Dropping the press keeps a release that arrives after the menu from emitting Clicked.
    m_pressed = false;
    m_iconMode = QIcon::Normal;
    update();
}

namespace {

// Overlay file names by conversion; one name serves both sides where the
// picture does not depend on the side.
struct OverlayFiles {
    const char* in;
    const char* out;
};
// Rows follow ConverterIconType, since OverlayPath indexes them by type; a new type needs its row
// at the same position.
const OverlayFiles kOverlayFiles[kConverterIconTypeCount] = {
    {"crossup_in", "crossup_out"},     {"down_in", "down_out"},
    {"up_in", "up_out"},               {"crossdown_in", "crossdown_out"},
    {"letterbox_in", "letterbox_out"}, {"hcrop_in", "hcrop_out"},
    {"pillarbox_in", "pillarbox_out"}, {"vcrop_in", "vcrop_out"},
    {"deinterlace", "deinterlace"},    {"quad1", "quad1"},
    {"quad2", "quad2"},                {"quad3", "quad3"},
    {"quad4", "quad4"},                {"4kqtr", "4kqtr"},
    {"pulldown_out", "pulldown_out"},  {"4k_half_rate", "4k_half_rate"},
};

}  // namespace

QString ConverterItem::OverlayPath(int element) {
    if (element < 0 || element >= 2 * kConverterIconTypeCount) return QString();
    // Element 5 gives row 2 and is odd, so the path is :/media/up_out.png.
    const OverlayFiles& files = kOverlayFiles[element / 2];
    return QStringLiteral(":/media/%1.png").arg(QLatin1String(element % 2 ? files.out : files.in));
}

ConverterItem::ConverterItem(QWidget* parent) : DiagramItem(parent) {
    // Down and up first, then the 720-to-1080 cross-conversion, then the rest.
    static const int kLoadOrder[kConverterIconTypeCount] = {1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool failed = false;
    for (int type : kLoadOrder) {
        for (int side = 0; side < 2; ++side) {
            const int element = 2 * type + side;
            if (!m_overlays[element].load(OverlayPath(element))) failed = true;
        }
    }
    if (failed) qDebug() << "Failed to load icon";
}

ConverterItem::~ConverterItem() = default;

int ConverterItem::GetActiveIconIndex() const {
    return (m_iconType == kConverterDown || m_iconType == kConverterUp) ? m_iconType : 0;
}

void ConverterItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!PaintBaseIcon(painter)) return;
    const int element = 2 * m_iconType + m_side;
    // The range test must come first, as it guards the array access after it.
    if (element < 0 || element >= 2 * kConverterIconTypeCount || m_overlays[element].isNull()) return;
    const QIcon overlay(m_overlays[element]);
    painter.drawPixmap(QPointF(10.0, 8.0), overlay.pixmap(IconSize(), QIcon::Mode(IconMode())));
}
