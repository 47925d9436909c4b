/*
 * Provides a Fusion-based style whose look is chosen at construction, together with the style
 * sheet text that belongs to that look. Sheets come from built-in resources and hold colour names,
 * which getStyleSheet replaces with values from a table for the dark or slate look. The same
 * tables answer colorWithName, so code that paints by hand gets the colours the sheet uses. These
 * colours and the QMdiArea background pass through correctGamma, which depends on a display gamma
 * cached for the whole process. After a gamma change, a sheet has to be fetched again to pick up
 * the new values.
 */
#include "vyxstyle.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QStyleFactory>
#include <QStyleOption>

#include <vector>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the anonymous
// one below. The call is needed when the resources are linked in from a static library, where they
// would otherwise not be registered.
static void initVyxResources() { Q_INIT_RESOURCE(vyxapp); }

namespace {

// The name is kept as a bare pointer, so it has to be a string literal or something else that
// lives as long as the table.
struct NamedColor {
    const char* name;
    QColor color;
};

// The factor is a percentage that divides the HSV brightness: 100 changes nothing, and 170 divides
// by 1.7. For (94,107,111) the strongest component drops from 111 to about 65 while the hue stays
// the same.
QColor darker(int r, int g, int b, int a, int factor) { return QColor(r, g, b, a).darker(factor); }

// Rows that are the beginning of a later row's name come after it, so plain
// replacement in table order replaces every name whole.
std::vector<NamedColor> darkRows() {
    // The first three rows have to stay the text colours, because slateRows skips them by
    // position. As an example of the order rule, if defaultTextColor came before
    // defaultTextColorBright, the sheet would end up with rgb(135,150,166)Bright, which is not a
    // colour.
    return {
        {"vyxdark_defaultTextColorBright", QColor(207, 231, 255, 255)},
        {"vyxdark_defaultTextColor", QColor(135, 150, 166, 255)},
        {"vyxdark_disabledTextColor", QColor(86, 89, 92, 255)},
        {"vyxdark_charcoalGreyColorAlpha0", QColor(27, 32, 36, 0)},
        {"vyxdark_charcoalGreyColorAlpha100", QColor(27, 32, 36, 100)},
        {"vyxdark_charcoalGreyColor", QColor(27, 32, 36, 255)},
        {"vyxdark_mediumGreyColor", QColor(55, 60, 64, 255)},
        {"vyxdark_disabledBackgroundGradientStop0", QColor(44, 50, 54, 255)},
        {"vyxdark_disabledBackgroundGradientStop1_0", QColor(45, 51, 55, 255)},
        {"vyxdark_defaultWindowBackground", QColor(50, 57, 60, 255)},
        {"vyxdark_selectionGradientStop0", QColor(66, 142, 188, 255)},
        {"vyxdark_selectionGradientStop1_0", QColor(49, 112, 154, 255)},
        {"vyxdark_buttonGradientStop0", QColor(87, 91, 92, 255)},
        {"vyxdark_buttonGradientStop1_0", QColor(56, 66, 71, 255)},
        {"vyxdark_buttonTopBorderDisabled", darker(94, 107, 111, 255, 170)},
        {"vyxdark_buttonLeftBorderDisabled", darker(75, 90, 94, 255, 150)},
        {"vyxdark_buttonRightBorderDisabled", darker(73, 88, 93, 255, 150)},
        {"vyxdark_buttonBottomBorderDisabled", darker(50, 65, 71, 255, 110)},
        {"vyxdark_buttonTopBorder", QColor(94, 107, 111, 255)},
        {"vyxdark_buttonLeftBorder", QColor(75, 90, 94, 255)},
        {"vyxdark_buttonRightBorder", QColor(73, 88, 93, 255)},
        {"vyxdark_buttonBottomBorder", QColor(50, 65, 71, 255)},
        {"vyxdark_buttonPressedGradientStop1_0", QColor(170, 170, 170, 255)},
        {"vyxdark_buttonPressedGradientStop0_6", QColor(119, 119, 119, 255)},
        {"vyxdark_buttonPressedGradientStop0_5", QColor(119, 119, 119, 255)},
        {"vyxdark_buttonPressedGradientStop0", QColor(170, 170, 170, 255)},
        {"vyxdark_buttonFlatBackground", QColor(187, 187, 187, 255)},
        {"vyxdark_greyBackgroundGradientStop1_0", QColor(32, 37, 38, 255)},
        {"vyxdark_greyBackgroundGradientStop0_5", QColor(33, 38, 39, 255)},
        {"vyxdark_greyBackgroundGradientStop0", QColor(32, 40, 41, 255)},
        {"vyxdark_baseWindowGroupBoxGradientStop1_0", QColor(28, 33, 37, 255)},
        {"vyxdark_baseWindowGroupBoxGradientStop0", QColor(46, 52, 56, 255)},
        {"vyxdark_baseWindowGroupBoxTopBorder", QColor(81, 95, 124, 255)},
        {"vyxdark_baseWindowGroupBoxLeftBorder", QColor(58, 64, 67, 255)},
        {"vyxdark_baseWindowGroupBoxRightBorder", QColor(52, 58, 62, 255)},
        {"vyxdark_baseWindowGroupBoxBottomBorder", QColor(41, 47, 49, 255)},
        {"vyxdark_titlebarPushButtonGradientStop1_0", QColor(60, 70, 79, 255)},
        {"vyxdark_titlebarPushButtonGradientStop0_5", QColor(46, 54, 60, 255)},
        {"vyxdark_titlebarPushButtonGradientStop0", QColor(81, 101, 111, 255)},
        {"vyxdark_mediaButtonGradientStop1_0", QColor(32, 35, 61, 255)},
        {"vyxdark_mediaButtonGradientStop0_5", QColor(19, 22, 25, 255)},
        {"vyxdark_mediaButtonGradientStop0", QColor(42, 56, 74, 255)},
        {"vyxdark_mediaButtonTopBorder", QColor(58, 76, 113, 255)},
        {"vyxdark_mediaButtonBottomBorder", QColor(57, 62, 65, 255)},
        {"vyxdark_mediaButtonDisabledBackgroundStop1_0", darker(45, 51, 55, 255, 150)},
        {"vyxdark_mediaButtonDisabledBackgroundStop0", darker(44, 50, 54, 255, 150)},
        {"vyxdark_mediaButtonDisabledTopBorder", darker(58, 76, 113, 255, 150)},
        {"vyxdark_mediaButtonDisabledBottomBorder", darker(57, 62, 65, 255, 150)},
        {"vyxdark_segmentedButtonGradientStop1_0", QColor(32, 35, 61, 255)},
        {"vyxdark_segmentedButtonGradientStop0_5", QColor(19, 22, 25, 255)},
        {"vyxdark_segmentedButtonGradientStop0", QColor(42, 56, 74, 255)},
        {"vyxdark_buttonThatLooksLikeLabelCheckedBorder", QColor(49, 117, 142, 255)},
        {"vyxdark_labelThumbnailViewTopBorder", QColor(21, 24, 26, 255)},
        {"vyxdark_labelThumbnailViewLeftBorder", QColor(28, 31, 33, 255)},
        {"vyxdark_comboBoxBackgroundGradientStop1_0", QColor(38, 43, 47, 255)},
        {"vyxdark_comboBoxOpenedGradientStop1_0", QColor(45, 51, 55, 255)},
        {"vyxdark_comboBoxOpenedGradientStop0_66", QColor(35, 41, 46, 255)},
        {"vyxdark_comboBoxOpenedGradientStop0", QColor(33, 38, 43, 255)},
        {"vyxdark_comboBoxCloakedGradientStop1_0", QColor(38, 43, 47, 0)},
        {"vyxdark_comboBoxCloakedGradientStop0_66", QColor(29, 34, 38, 0)},
        {"vyxdark_comboBoxCloakedGradientStopHover1_0", QColor(38, 43, 47, 100)},
        {"vyxdark_comboBoxCloakedGradientStopHover0_66", QColor(29, 34, 38, 100)},
        {"vyxdark_spinboxBottomBorder", QColor(52, 57, 58, 255)},
        {"vyxdark_spinboxDownButtonTopBorder", QColor(86, 93, 96, 255)},
        {"vyxdark_menuItemSelectedBottomBorder", QColor(47, 108, 148, 255)},
        {"vyxdark_tabWidgetPaneBorder", QColor(112, 112, 112, 255)},
        {"vyxdark_tabBarTabBackground", QColor(170, 170, 170, 255)},
        {"vyxdark_tabBarTabBorder", QColor(153, 153, 153, 255)},
        {"vyxdark_tabBarTabSelectedBorderBottom", QColor(187, 187, 187, 255)},
        {"vyxdark_tabBarTabSelectedBorder", QColor(80, 80, 80, 255)},
        {"vyxdark_listViewGradientStop1_0", QColor(57, 65, 69, 255)},
        {"vyxdark_listViewGradientStop0", QColor(48, 55, 62, 255)},
        {"vyxdark_listViewAltGradientStop1_0", QColor(51, 56, 61, 255)},
        {"vyxdark_listViewAltGradientStop0", QColor(47, 52, 56, 255)},
        {"vyxdark_treeViewBranchTopBorder", QColor(68, 74, 78, 255)},
        {"vyxdark_treeViewBranchBottomBorder", QColor(43, 48, 54, 255)},
        {"vyxdark_headerViewLeftBorder", QColor(46, 50, 51, 255)},
        {"vyxdark_headerViewRightBorder", QColor(36, 42, 46, 255)},
        {"vyxdark_headerViewTextColor", QColor(141, 153, 163, 255)},
        {"vyxdark_splitterHandleGradientStop1_0", QColor(31, 36, 40, 255)},
        {"vyxdark_splitterHandleGradientStop0", QColor(50, 59, 62, 255)},
        {"vyxdark_scrollAreaCorderGradientStop1_0", QColor(33, 39, 45, 255)},
        {"vyxdark_scrollAreaCorderGradientStop0", QColor(28, 33, 38, 255)},
        {"vyxdark_scrollBarHandleBackground", QColor(55, 63, 67, 255)},
        {"vyxdark_scrollBarHandleBorder", QColor(99, 106, 110, 255)},
        {"vyxdark_scrollBarLineBackground", QColor(30, 35, 40, 255)},
        {"vyxdark_scrollBarHandleGradientStop1_0", QColor(48, 54, 58, 255)},
        {"vyxdark_scrollBarHandleLeftRightBorder", QColor(64, 72, 77, 255)},
        {"vyxdark_scrollBarHandleBottomBorder", QColor(59, 66, 71, 255)},
        {"vyxdark_progressBarGradient1_0", QColor(55, 76, 101, 255)},
        {"vyxdark_progressBarGradient0_8", QColor(57, 66, 96, 255)},
        {"vyxdark_progressBarGradient0_5", QColor(52, 57, 84, 255)},
        {"vyxdark_progressBarGradient0_2", QColor(57, 66, 96, 255)},
        {"vyxdark_progressBarGradient0", QColor(55, 76, 101, 255)},
    };
}

// The order rule for names that begin other names holds here too, so defaultTextColorRealBright
// and defaultTextColorBright are listed before defaultTextColor. The rows added from the dark
// table have a different prefix and cannot clash with these.
std::vector<NamedColor> slateRows() {
    std::vector<NamedColor> rows = {
        {"vyxslate_defaultTextColorRealBright", QColor(206, 206, 206, 255)},
        {"vyxslate_defaultTextColorBright", QColor(153, 153, 153, 255)},
        {"vyxslate_defaultTextColor", QColor(136, 136, 136, 255)},
        {"vyxslate_disabledTextColor", QColor(87, 87, 87, 255)},
        {"vyxslate_yellowTextColor", QColor(221, 186, 7, 255)},
        {"vyxslate_warningTextColor", QColor(152, 29, 29, 255)},
        {"vyxslate_brightestTextColor", QColor(255, 255, 255, 255)},
        {"vyxslate_defaultSelectionTextColor", QColor(255, 255, 255, 255)},
        {"vyxslate_defaultSelectionBackgroundColor", QColor(96, 96, 96, 255)},
        {"vyxslate_alternateSelectionTextColor", QColor(101, 73, 13, 255)},
        {"vyxslate_alternateSelectionBackgroundColor", QColor(164, 122, 33, 255)},
        {"vyxslate_lineEditColor", QColor(206, 206, 206, 255)},
        {"vyxslate_lineEditDisabledColor", QColor(98, 98, 98, 255)},
        {"vyxslate_comboBoxColor", QColor(206, 206, 206, 255)},
        {"vyxslate_comboBoxDisabledColor", QColor(98, 98, 98, 255)},
        {"vyxslate_scrollBarHandleBackground", QColor(55, 55, 55, 255)},
        {"vyxslate_scrollBarHandleBorder", QColor(63, 63, 63, 255)},
    };
    const std::vector<NamedColor> dark = darkRows();
    // Takes the dark rows from the fourth one on, so a slate sheet may also use vyxdark_ names,
    // except the three text colours that have slate versions above. Adding a row at the top of
    // darkRows would shift what is left out here.
    rows.insert(rows.end(), dark.begin() + 3, dark.end());
    return rows;
}

// Both tables are built once during static initialisation and stay constant, so the pointers
// handed out by tableForLook remain valid while the program runs.
const std::vector<NamedColor> kDarkTable = darkRows();
const std::vector<NamedColor> kSlateTable = slateRows();

// Null means there is nothing to replace, as for the grey look, whose sheet is returned as it was
// read.
const std::vector<NamedColor>* tableForLook(VyxStyleLook look) {
    switch (look) {
    case VyxStyleLookDark: return &kDarkTable;
    case VyxStyleLookSlate: return &kSlateTable;
    default: return nullptr;
    }
}

// No display calibrator on this platform: the display is taken as 2.2.
bool noCalibratedGamma(float*) { return false; }

// Never null, because setTargetGammaQuery puts the default in place of a null argument.
// correctGamma can therefore call it without a check.
VyxStyle::TargetGammaQuery g_gammaQuery = noCalibratedGamma;
// Zero means not asked yet. The value is shared by all VyxStyle objects.
float g_targetGamma = 0.0f;

}  // namespace

VyxStyle::VyxStyle() : VyxStyle(VyxStyleLookDark) {}

// QProxyStyle takes ownership of the Fusion style. The resources are registered here, before
// getStyleSheet or drawPrimitive can ask for a file from them.
VyxStyle::VyxStyle(VyxStyleLook look) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_look(look) {
    initVyxResources();
}

// Dropping the cached value makes the next correctGamma call ask the new query. Passing null goes
// back to the default, which reports no calibration and so leads to 2.2.
void VyxStyle::setTargetGammaQuery(TargetGammaQuery query) {
    g_gammaQuery = query ? query : noCalibratedGamma;
    g_targetGamma = 0.0f;
}

// For use when the display's gamma may have changed: the query stays and is asked again at the
// next colour.
void VyxStyle::resetTargetGamma() { g_targetGamma = 0.0f; }

// Brightens colours for displays with a gamma below 2.0 and leaves others as they are. The query
// runs on first use, and its result is kept until a reset; if it returns false, 2.2 is taken. With
// 2.2, (50,57,60) comes back unchanged, while with 1.8 the brightness is multiplied by 1.15, so
// the 60 becomes 69. Alpha is not affected.
QColor VyxStyle::correctGamma(const QColor& color) {
    if (g_targetGamma == 0.0f) {
        float gamma = 0.0f;
        g_targetGamma = g_gammaQuery(&gamma) ? gamma : 2.2f;
    }
    if (double(g_targetGamma) < 2.0) return color.lighter(115);
    return color;
}

// Returns a null string if the look has no sheet or the resource cannot be opened, so a caller
// cannot tell these two cases apart.
QString VyxStyle::getStyleSheet() {
    QString resource;
    switch (m_look) {
    case VyxStyleLookGrey: resource = QStringLiteral(":/vyxapp/styles/grey.css"); break;
    case VyxStyleLookDark: resource = QStringLiteral(":/vyxapp/styles/dark.css"); break;
    case VyxStyleLookSlate: resource = QStringLiteral(":/vyxapp/styles/slate.css"); break;
    default: return QString();
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    const QByteArray bytes = file.readAll();
    // The text ends at the first zero byte, if there is one, so padding after it does not get into
    // the sheet.
    const int end = bytes.indexOf('\0');
    QString sheet = QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
    if (const std::vector<NamedColor>* table = tableForLook(m_look)) {
        // Each row is one pass over the whole sheet, in table order. The inserted text contains
        // only rgb or rgba and numbers, so a later row can never match inside an earlier
        // replacement.
        for (const NamedColor& row : *table) {
            const QColor c = correctGamma(row.color);
            // Opaque colours are written without alpha. At gamma 2.2, charcoalGreyColor becomes
            // rgb(27,32,36) and charcoalGreyColorAlpha100 becomes rgba(27,32,36,100), with alpha
            // on the 0 to 255 scale.
            const QString value = c.alpha() == 255
                                      ? QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue())
                                      : QStringLiteral("rgba(%1,%2,%3,%4)")
                                            .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
            sheet.replace(QLatin1String(row.name), value, Qt::CaseSensitive);
        }
    }
    return sheet;
}

// The look is compared with the translated words for dark and slate, so the caller must pass the
// text in the current interface language. The name has to be the full row name with its prefix, in
// the same case. An unknown look or name gives an invalid QColor, which callers can detect with
// isValid().
QColor VyxStyle::colorWithName(const QString& look, const QString& name) {
    const std::vector<NamedColor>* table = nullptr;
    if (look == QCoreApplication::translate("VyxStyle", "dark"))
        table = &kDarkTable;
    else if (look == QCoreApplication::translate("VyxStyle", "slate"))
        table = &kSlateTable;
    if (!table) return QColor();
    for (const NamedColor& row : *table)
        if (name == QLatin1String(row.name)) return correctGamma(row.color);
    return QColor();
}

QString VyxStyle::getVyxLookName(const QString& styleSheet) {
    // Empty parts are kept so that a blank first line still counts and index 1 is always the
    // second line.
    const QStringList parts = styleSheet.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    // Reads the name from the second line, so lines of a, NAME=Dark and b give Dark. Fewer than
    // three parts give a null string. If the line has no NAME= in it, the whole line is returned.
    // The copy is needed because remove() changes the string in place and parts is const.
    if (parts.size() > 2) return QString(parts.at(1)).remove(QStringLiteral("NAME="));
    return QString();
}

// QMdiArea fills its background with a brush of its own, which is set here for the two dark looks.
// The colour repeats the vyxdark_defaultWindowBackground row, so change both together. It is
// corrected when the widget is polished, so a later gamma change reaches it only with another
// polish.
void VyxStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if ((m_look == VyxStyleLookDark || m_look == VyxStyleLookSlate) && widget && widget->inherits("QMdiArea"))
        static_cast<QMdiArea*>(widget)->setBackground(QBrush(correctGamma(QColor(50, 57, 60, 255))));
}

void VyxStyle::polish(QPalette& palette) { QProxyStyle::polish(palette); }

void VyxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // Leaves out the focus rectangle for every look, not just the dark ones.
    if (element == PE_FrameFocusRect) return;
    // The slate look paints its own check mark at the image's natural size, 5 pixels right and 2
    // down from the corner of the option's rectangle. Without an option or a painter the call goes
    // on to the base style.
    if (element == PE_IndicatorMenuCheckMark && m_look == VyxStyleLookSlate && option && painter) {
        const QPixmap mark(QStringLiteral(":/vyxapp/media/slate/checkmark.png"));
        painter->drawPixmap(option->rect.x() + 5, option->rect.y() + 2, mark);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void VyxStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    // Fusion draws parts of a control through proxy(), so those primitives come back to
    // drawPrimitive above and its exceptions apply inside controls as well.
    QProxyStyle::drawControl(element, option, painter, widget);
}

void VyxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int VyxStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int VyxStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // Disabled text is drawn flat, without the light offset copy that etching puts behind it.
    if (hint == SH_EtchDisabledText) return 0;
    // Makes a combo box open its list like a popup menu over the current item, not as a drop-down
    // list below the box.
    if (hint == SH_ComboBox_Popup) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
