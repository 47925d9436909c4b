#include "diagrampane.h"

#include <QPainter>
#include <QRegularExpression>

DiagramPane::DiagramPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo,
                         VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model) {}

void DiagramPane::InitUi() { m_built = true; }

void DiagramPane::ConnectUi() {}

void DiagramPane::UpdateStatus(StatusUpdateType) {}

void DiagramPane::Update(const QString&) { update(); }

bool DiagramItemTypeOf(const QObject*, int&) { return false; }

void DiagramPane::paintEvent(QPaintEvent*) {
    if (!m_built)
        return;
    static const QRegularExpression kColour("rgb\\((\\d+),(\\d+),(\\d+)\\)");
    QPainter painter(this);
    auto line = [&](int row, const QString& name, const QString& text, ItemStateType state) {
        QRegularExpressionMatch m = kColour.match(FormatLabelAttributes(state));
        painter.setPen(QColor(200, 200, 200));
        painter.drawText(QRect(12, 30 + 18 * row, 110, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.setPen(QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
        painter.drawText(QRect(124, 30 + 18 * row, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    const ZKR4DeviceInfo& info = GetBoardInfo();
    int row = 0;
    const int inputs = qMin<int>(info.videoInputs, kMaxSdiInputs);
    for (int i = 0; i < inputs; i++) {
        const ZKR4VideoFormat format = GetDeviceState().inputVideoFormat[i];
        line(row++, tr("SDI In %1").arg(i + 1), StripFormatMarker(VideoFormatName(format)),
             format != 0 && GetDeviceState().online ? kItemStateNormal : kItemStateMismatch);
    }
    line(row, tr("Frame Buffer"), GetMacroVideoFormatString(),
         GetDeviceState().online ? kItemStateNormal : kItemStateMismatch);
}
