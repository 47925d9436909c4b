// The kit's widget style, its colour tables and style sheets.
#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QString>

enum VyxStyleLook : int {
    VyxStyleLookNone = 0,
    VyxStyleLookGrey = 1,
    VyxStyleLookDark = 2,
    VyxStyleLookSlate = 3
};

class VyxStyle : public QProxyStyle {
public:
    VyxStyle();
    explicit VyxStyle(VyxStyleLook look);

    VyxStyleLook look() const { return m_look; }
    QString getStyleSheet();

    static QColor correctGamma(const QColor& color);
    static QColor colorWithName(const QString& look, const QString& name);
    static QString getVyxLookName(const QString& styleSheet);

    // The display's target gamma comes from this query; it returns false when
    // the display has no calibrated gamma. Tests replace it, and
    // resetTargetGamma makes the next correction ask again.
    using TargetGammaQuery = bool (*)(float* gamma);
    static void setTargetGammaQuery(TargetGammaQuery query);
    static void resetTargetGamma();

    void polish(QWidget* widget) override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    VyxStyleLook m_look;
};
