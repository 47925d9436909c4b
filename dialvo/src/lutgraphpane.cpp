/*
 * Draws the three LUT tables read back from the device as curves, with axes, ticks and a legend.
 * InitUi first works out the rectangles and scales from the widget's size, then reads the tables
 * and turns them into pixel points; that order matters, since the points depend on the scales.
 * While visible, UpdateStatus compares a fresh read with the tables on show and sends itself
 * kMsgLutChanged on a difference, which rebuilds the points and repaints. Painting works from the
 * stored points and never touches the device.
 */
#include "lutgraphpane.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {

// The square cap lengthens each line by half its width at both ends, so strokes that meet at a
// corner leave no gap.
QPen GraphPen(const QColor& color, int width) {
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

}  // namespace

LutGraphPane::LutGraphPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                           VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model) {
    // Both copies start as the identity table, entry i holding i, so a straight diagonal is shown
    // if the tables can never be read.
    for (int c = 0; c < 3; c++)
        for (int i = 0; i < kEntries; i++)
            m_shown[c][i] = m_fresh[c][i] = double(i);
}

void LutGraphPane::InitUi() {
    UpdateGraphContentRect();
    UpdateGraphData();
}

void LutGraphPane::ConnectUi() {}

void LutGraphPane::Update(const QString&) {}

void LutGraphPane::Message(CpMessage message, uint64_t) {
    // A hidden graph ignores the message, which spares reading three tables from the device.
    if (!isVisible() || message != kMsgLutChanged)
        return;
    UpdateGraphData();
    update();
}

bool LutGraphPane::LoadLutValuesFromHw(double* red, double* green, double* blue) {
    // Returns before writing anything if there is no colour-correction object, so the caller's
    // tables and m_outputBank keep their values.
    CZKR4ColorCorrection* cc = GetModel().GetColorCorrection();
    if (!cc)
        return false;
    cc->GetColorCorrectionOutputBank(ZKR4_CHANNEL1, &m_outputBank);
    cc->GetTablesFromHardware(red, green, blue);
    return true;
}

void LutGraphPane::UpdateStatus(StatusUpdateType) {
    if (!isVisible())
        return;
    // Saved first because the load overwrites m_outputBank. A new bank counts as a change even
    // with equal tables, since the title shows its number.
    const uint32_t bank = m_outputBank;
    if (!LoadLutValuesFromHw(m_fresh[0], m_fresh[1], m_fresh[2]))
        return;
    bool changed = bank != m_outputBank;
    for (int c = 0; c < 3 && !changed; c++)
        for (int i = 0; i < kEntries && !changed; i++)
            changed = m_fresh[c][i] != m_shown[c][i];
    if (changed)
        Message(kMsgLutChanged, 0);
}

void LutGraphPane::UpdateGraphContentRect() {
    const int w = width(), h = height();
    // Margins are interpolated between two heights. At h = 210, a is 0 and the margins are 10 and
    // 0; at h = 358, a is 1 and they are 40 and 26, which leaves a content height of 292 and a
    // width of 379.
    const double a = (h - 210) / 148.0;
    const int top = int(40 * a + 10 * (1 - a) + 0.5);
    const int bottom = int(26 * a + 0.5);
    const int contentHeight = h - top - bottom;
    const int contentWidth = int(1.3 * contentHeight);
    const int left = (w - contentWidth) / 2;
    m_contentRect.setCoords(left, top, left + contentWidth - 1, h - bottom - 1);
    // The inset leaves room for the tick labels, arrows and title. setCoords takes inclusive
    // corners, so a content width of 379 gives a graph 290 wide.
    m_graphRect.setCoords(left + 39, top + 50, left + contentWidth - 51, h - bottom - 26);
    m_narrow = m_graphRect.width() < 211;
    m_xScale = m_graphRect.width() / 1024.0;
    m_yScale = m_graphRect.height() / 1024.0;
}

int LutGraphPane::XOf(double input) const { return int(m_graphRect.left() + (input * m_xScale + 0.5)); }

// Widget y grows downwards, so the scaled output is subtracted from the bottom edge.
int LutGraphPane::YOf(double output) const { return int(m_graphRect.bottom() - (output * m_yScale + 0.5)); }

int LutGraphPane::TransformX(int input) const { return XOf(input); }

int LutGraphPane::TransformY(int output) const { return YOf(output); }

void LutGraphPane::Transform(const double& input, const double& output, QPoint& point) const {
    point = QPoint(XOf(input), YOf(output));
}

void LutGraphPane::UpdateGraphData() {
    // If the read fails the old tables stay in place, and the points are still rebuilt for the
    // current scales.
    LoadLutValuesFromHw(m_shown[0], m_shown[1], m_shown[2]);
    m_pointCount = 0;
    m_sameCurves = true;
    int previous = -1;
    for (int i = 0; i < kEntries; i++) {
        const int x = XOf(i);
        if (m_sameCurves)
            m_sameCurves = m_shown[0][i] == m_shown[1][i] && m_shown[1][i] == m_shown[2][i];
        // Entries that land on the same pixel column are dropped, keeping the first. At a width of
        // 290, entries 0 and 1 share the left column and entry 2 starts the next. With at most one
        // point per entry, m_points cannot overflow.
        if (x == previous)
            continue;
        for (int c = 0; c < 3; c++)
            m_points[c][m_pointCount] = QPoint(x, YOf(m_shown[c][i]));
        m_pointCount++;
        previous = x;
    }
}

void LutGraphPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(font());
    const QPen axisPen = GraphPen(Qt::gray, 2);
    const QPen tickPen = GraphPen(Qt::lightGray, 1);
    const QRect& g = m_graphRect;
    // The text's advance and line height: its ink box would clip the last letter.
    auto textRect = [&](const QString& text) { return QRect(QPoint(0, 0), metrics.size(Qt::TextSingleLine, text)); };

    // X axis with its arrow, ticks and codes.
    painter.setPen(axisPen);
    painter.drawLine(g.left(), g.bottom(), g.right() + 18, g.bottom());
    QRect r = textRect("In");
    r.moveTo(g.right() + 26, g.bottom() - r.height() / 2);
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, "In");
    painter.setPen(tickPen);
    painter.drawLine(g.right() + 14, g.bottom() + 5, g.right() + 19, g.bottom());
    painter.drawLine(g.right() + 14, g.bottom() - 5, g.right() + 19, g.bottom());
    // A narrow graph gets four ticks, 256 to 1024, instead of eight, so that the labels have room.
    const int step = m_narrow ? 256 : 128;
    for (int code = step; code <= 1024; code += step) {
        const int x = XOf(code);
        painter.drawLine(x, g.bottom() - 3, x, g.bottom() + 3);
        const QString text = QString::number(code);
        r = textRect(text);
        r.moveTo(x - r.width() / 2, g.bottom() + 4);
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
    }

    // Y axis with its arrow, ticks and codes.
    painter.setPen(axisPen);
    painter.drawLine(g.left(), g.bottom(), g.left(), g.top() - 18);
    r = textRect("Out");
    r.moveTo(g.left() - r.width() / 2, g.top() - 25 - r.height());
    painter.drawText(r, Qt::AlignCenter, "Out");
    painter.setPen(tickPen);
    painter.drawLine(g.left() - 5, g.top() - 14, g.left(), g.top() - 19);
    painter.drawLine(g.left() + 5, g.top() - 14, g.left(), g.top() - 19);
    for (int code = step; code <= 1024; code += step) {
        const int y = YOf(code);
        painter.drawLine(g.left() - 3, y, g.left() + 3, y);
        const QString text = QString::number(code);
        r = textRect(text);
        r.moveTo(g.left() - 7 - r.width(), y - r.height() / 2);
        painter.drawText(r, Qt::AlignCenter, text);
    }

    painter.setPen(GraphPen(Qt::white, 2));
    const QString title = tr("LUT Transfer Function - Bank %1").arg(m_outputBank);
    r = textRect(title);
    r.moveTo(m_contentRect.left() + (m_contentRect.width() - r.width()) / 2, m_contentRect.top() - 2);
    painter.drawText(r, Qt::AlignCenter, title);

    // The identity diagonal, drawn before the curves so that they lie on top of it.
    painter.setPen(GraphPen(QColor(65, 65, 65), 1));
    painter.drawLine(g.left(), g.bottom(), g.right(), g.top());

    static const char* const kNames[3] = {"Red", "Green", "Blue"};
    const QColor colours[3] = {Qt::red, Qt::green, QColor(85, 85, 255)};
    int legendY = g.top() - 13;
    for (int c = 0; c < 3; c++) {
        // Equal curves would cover one another and show just the last colour, so all three and
        // their legend lines are drawn in the grey axis pen.
        painter.setPen(m_sameCurves ? axisPen : GraphPen(colours[c], 1));
        painter.drawPolyline(m_points[c], m_pointCount);
        painter.drawLine(g.left() + 20, legendY, g.left() + 30, legendY);
        const QString name = tr(kNames[c]);
        r = textRect(name);
        r.moveTo(g.left() + 35, legendY - r.height() / 2);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, name);
        legendY += r.height();
    }
}
