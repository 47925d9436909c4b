// The LUT curve view shown in the diagram's place while the LUT pane is
// selected: the red, green and blue tables the device really holds, read
// back from the card, as transfer curves with axes, ticks and a legend.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "cpsupport.h"

class LutGraphPane : public QWidget, public CpSupport {
    Q_OBJECT
    Q_INTERFACES(CpSupport)
public:
    static const int kEntries = 1024;

    LutGraphPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);

    virtual void InitUi();
    virtual void ConnectUi();
    virtual void UpdateStatus(StatusUpdateType type);
    virtual void Message(CpMessage message, uint64_t param);

    void Update(const QString& caller);

    // Reads channel 1's output bank and the three tables from the card;
    // false when the model has no colour-correction object.
    bool LoadLutValuesFromHw(double* red, double* green, double* blue);
    void UpdateGraphContentRect();
    void UpdateGraphData();

    int TransformX(int input) const;
    int TransformY(int output) const;
    void Transform(const double& input, const double& output, QPoint& point) const;

    const QRect& contentRect() const { return m_contentRect; }
    const QRect& graphRect() const { return m_graphRect; }
    uint32_t outputBank() const { return m_outputBank; }
    bool narrow() const { return m_narrow; }
    bool sameCurves() const { return m_sameCurves; }
    int pointCount() const { return m_pointCount; }
    // Channel 0 red, 1 green, 2 blue.
    const double* shownTable(int channel) const { return m_shown[channel]; }
    const QPoint* points(int channel) const { return m_points[channel]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int XOf(double input) const;
    int YOf(double output) const;

    QRect m_contentRect;
    QRect m_graphRect;
    double m_xScale = 0.0;
    double m_yScale = 0.0;
    uint32_t m_outputBank = 0;
    bool m_narrow = true;
    bool m_sameCurves = true;
    double m_shown[3][kEntries];
    double m_fresh[3][kEntries];
    int m_pointCount = 0;
    QPoint m_points[3][kEntries];
};
