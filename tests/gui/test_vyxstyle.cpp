/*
 * Checks the style's sheets, colours, gamma correction and primitive drawing on style objects
 * built in the tests, and the flat slate backgrounds on real widgets under the shared application.
 * Sheets are tested as text, drawing by comparing pixels. The gamma query and the value kept from
 * it are shared by all style objects, so a fixture helper installs a fake query and TearDown takes
 * it out again after every test.
 */
#include "guitestapp.h"
#include "vyxapplication.h"
#include "vyxcombobox.h"
#include "vyxstyle.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionMenuItem>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

namespace {

float g_fakeGamma = 0;
int g_queries = 0;
// Hands out the gamma the test has set and counts the calls, which shows when the style uses its
// kept value.
bool fakeGamma(float* gamma) {
    ++g_queries;
    *gamma = g_fakeGamma;
    return true;
}

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override { guitest::app(); }
    void TearDown() override { VyxStyle::setTargetGammaQuery(nullptr); }
    // Installing a query also drops the gamma kept so far; without that a change from 1.8 to 2.0
    // within one test would have no effect.
    static void useGamma(float gamma) {
        g_fakeGamma = gamma;
        g_queries = 0;
        VyxStyle::setTargetGammaQuery(fakeGamma);
    }
};

TEST_F(StyleTest, SheetsReplaceEveryPlaceholderWhole) {
    for (VyxStyleLook look : {VyxStyleLookDark, VyxStyleLookSlate}) {
        VyxStyle style(look);
        const QString sheet = style.getStyleSheet();
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_FALSE(sheet.contains("vyxdark_")) << look;
        EXPECT_FALSE(sheet.contains("vyxslate_")) << look;
        // Names can begin alike: replacing vyxdark_charcoalGreyColor first inside
        // vyxdark_charcoalGreyColorAlpha100 would leave rgb(27,32,36)Alpha100. The pattern finds
        // such a closing bracket followed directly by a name character.
        EXPECT_FALSE(sheet.contains(QRegularExpression("\\)[A-Za-z0-9_]"))) << "half-replaced name in look " << look;
    }
    VyxStyle dark(VyxStyleLookDark);
    const QString d = dark.getStyleSheet();
    EXPECT_TRUE(d.contains("rgba(27,32,36,100)"));
    EXPECT_TRUE(d.contains("rgb(27,32,36)"));
    // Rows made darker when the table is built.
    EXPECT_TRUE(d.contains(QString("rgb(%1,%2,%3)").arg(QColor(94, 107, 111).darker(170).red())
                               .arg(QColor(94, 107, 111).darker(170).green())
                               .arg(QColor(94, 107, 111).darker(170).blue())));
    VyxStyle slate(VyxStyleLookSlate);
    const QString s = slate.getStyleSheet();
    EXPECT_TRUE(s.contains("color: rgb(206,206,206)"));
    EXPECT_TRUE(s.contains("font: 11px Verdana"));
}

TEST_F(StyleTest, SheetsByLook) {
    VyxStyle grey(VyxStyleLookGrey);
    const QString g = grey.getStyleSheet();
    EXPECT_TRUE(g.startsWith("/*\nNAME=grey\n"));
    EXPECT_EQ(VyxStyle::getVyxLookName(g), "grey");
    EXPECT_EQ(VyxStyle::getVyxLookName(VyxStyle(VyxStyleLookSlate).getStyleSheet()), "slate");
    EXPECT_EQ(VyxStyle::getVyxLookName(VyxStyle(VyxStyleLookDark).getStyleSheet()), "dark");
    EXPECT_TRUE(VyxStyle(VyxStyleLookNone).getStyleSheet().isEmpty());
    // A look number without a sheet gives an empty string, as the look None does.
    EXPECT_TRUE(VyxStyle(VyxStyleLook(4)).getStyleSheet().isEmpty());
    EXPECT_EQ(VyxStyle().look(), VyxStyleLookDark);
    // The name is read from a NAME= entry on the second line; text with one line or without the
    // entry gives an empty name.
    EXPECT_EQ(VyxStyle::getVyxLookName("one line"), "");
    EXPECT_EQ(VyxStyle::getVyxLookName("one\ntwo"), "");
    EXPECT_EQ(VyxStyle::getVyxLookName("/*\nNAME=x\n"), "x");
}

// The maker's two logos are in the kit's tree, one for light and one for black grounds.
TEST_F(StyleTest, MakerLogos) {
    const QImage light(":/vyxapp/media/vyxlogo.png"), dark(":/vyxapp/media/vyxlogo_for_on_black.png");
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(light.size(), dark.size());
    // The darkest opaque pixel of the one and the lightest of the other.
    auto extreme = [](const QImage& image, bool darkest) {
        // The search starts at the opposite extreme, so any opaque pixel can replace the start
        // value.
        int best = darkest ? 255 : 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Partly transparent edge pixels are left out, as their colour would blend with
                // the ground.
                if (c.alpha() == 255) best = darkest ? std::min(best, c.lightness()) : std::max(best, c.lightness());
            }
        return best;
    };
    EXPECT_LT(extreme(light, true), 64);
    EXPECT_GT(extreme(dark, false), 192);
}

TEST_F(StyleTest, ColorWithName) {
    struct Case {
        const char* look;
        const char* name;
        QColor expected;
    };
    // The look name must match exactly, so Slate with a capital finds nothing. The slate look also
    // knows a name that begins with vyxdark_, though not each of them, while the dark look lacks
    // the vyxslate_ name tried here. Pairs that aren't found give an invalid colour.
    const Case cases[] = {
        {"slate", "vyxdark_mediumGreyColor", QColor(55, 60, 64)},
        {"slate", "vyxdark_defaultTextColor", QColor()},
        {"slate", "vyxslate_yellowTextColor", QColor(221, 186, 7)},
        {"dark", "vyxdark_defaultTextColor", QColor(135, 150, 166)},
        {"dark", "vyxdark_charcoalGreyColorAlpha100", QColor(27, 32, 36, 100)},
        {"dark", "vyxslate_yellowTextColor", QColor()},
        {"grey", "vyxdark_mediumGreyColor", QColor()},
        {"Slate", "vyxdark_mediumGreyColor", QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.look) + "/" + c.name);
        const QColor got = VyxStyle::colorWithName(c.look, c.name);
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        // An invalid colour still has an rgba value, so that is compared only for valid ones.
        if (c.expected.isValid()) {
            EXPECT_EQ(got.rgba(), c.expected.rgba());
        }
    }
}

TEST_F(StyleTest, GammaBelowTwoLightensColours) {
    const QColor base(50, 57, 60);
    useGamma(1.8f);
    // 1.8 is below the limit of 2, so the colour is lightened to 115 percent.
    EXPECT_EQ(VyxStyle::correctGamma(base), base.lighter(115));
    EXPECT_EQ(g_queries, 1);
    VyxStyle::correctGamma(base);
    EXPECT_EQ(g_queries, 1);  // kept after the first read
    // The sheet's colours pass through the same correction when it is built.
    const QColor l = QColor(27, 32, 36).lighter(115);
    EXPECT_TRUE(VyxStyle(VyxStyleLookDark).getStyleSheet().contains(
        QString("rgb(%1,%2,%3)").arg(l.red()).arg(l.green()).arg(l.blue())));

    QMdiArea area;
    VyxStyle slate(VyxStyleLookSlate);
    // So does the background that polish gives an MDI area.
    slate.polish(&area);
    EXPECT_EQ(area.background().color(), base.lighter(115));

    // Exactly 2.0 already counts as high enough and leaves the colour alone.
    useGamma(2.0f);
    EXPECT_EQ(VyxStyle::correctGamma(base), base);
    useGamma(0.0f);  // a stored 0 is read again at every correction
    VyxStyle::correctGamma(base);
    VyxStyle::correctGamma(base);
    EXPECT_EQ(g_queries, 2);
    VyxStyle::setTargetGammaQuery(nullptr);
    EXPECT_EQ(VyxStyle::correctGamma(base), base);  // no calibration: 2.2
}

TEST_F(StyleTest, PolishAndHints) {
    VyxStyle grey(VyxStyleLookGrey);
    QMdiArea area;
    const QBrush before = area.background();
    // The grey look leaves the area as it is; the dark one sets its own background.
    grey.polish(&area);
    EXPECT_EQ(area.background(), before);
    VyxStyle dark(VyxStyleLookDark);
    dark.polish(&area);
    EXPECT_EQ(area.background().color(), QColor(50, 57, 60));
    EXPECT_EQ(dark.styleHint(QStyle::SH_EtchDisabledText), 0);
    EXPECT_EQ(dark.styleHint(QStyle::SH_ComboBox_Popup), 1);
}

TEST_F(StyleTest, FocusRectNeverDrawnAndSlateCheckMarkIsTheImage) {
    QImage blank(40, 40, QImage::Format_ARGB32);
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 40);
    // With the focus state set a style would normally draw the rectangle, so an image left empty
    // shows that the drawing is suppressed.
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    for (VyxStyleLook look : {VyxStyleLookGrey, VyxStyleLookDark, VyxStyleLookSlate}) {
        VyxStyle style(look);
        blank.fill(Qt::transparent);
        QPainter p(&blank);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p);
        p.end();
        EXPECT_EQ(blank, [] { QImage i(40, 40, QImage::Format_ARGB32); i.fill(Qt::transparent); return i; }());
    }

    const QImage mark = QImage(":/vyxapp/media/slate/checkmark.png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(mark.isNull());
    QStyleOptionMenuItem item;
    item.rect = QRect(3, 4, 20, 20);
    item.state = QStyle::State_Enabled | QStyle::State_On;
    item.palette.setColor(QPalette::Text, Qt::red);
    auto drawMark = [&](VyxStyleLook look) {
        QImage out(40, 40, QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        VyxStyle(look).drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &item, &p);
        return out;
    };
    // Every opaque pixel of the image lands at (x + 5, y + 2) of the option's rectangle.
    auto matchesMark = [&](const QImage& out) {
        int opaque = 0;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (qAlpha(mark.pixel(x, y)) == 255) {
                    ++opaque;
                    // The option starts at (3, 4), so 3 + 5 = 8 and 4 + 2 = 6.
                    if (out.pixel(8 + x, 6 + y) != mark.pixel(x, y)) return false;
                }
        // Without an opaque pixel the loop would compare nothing, which must not count as a match.
        return opaque > 0;
    };
    EXPECT_TRUE(matchesMark(drawMark(VyxStyleLookSlate)));
    EXPECT_FALSE(matchesMark(drawMark(VyxStyleLookDark)));
}

TEST_F(StyleTest, ApplicationInstallsStyleAndSheet) {
    VyxApplication* app = guitest::app();
    ASSERT_NE(app->vyxStyle(), nullptr);
    // With a sheet set, the application's style wraps ours.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ComboBox_Popup), 1);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_EtchDisabledText), 0);
    EXPECT_EQ(app->vyxStyle()->look(), VyxStyleLookSlate);
    EXPECT_EQ(VyxStyle::getVyxLookName(app->styleSheet()), "slate");
    // The sheet is emptied on the shared application, so updateStyleSheet must bring it back, for
    // this check and for later tests in the process.
    app->setStyleSheet(QString());
    app->updateStyleSheet();
    EXPECT_EQ(app->styleSheet(), app->vyxStyle()->getStyleSheet());
}

// Pixels of a region that are not the given colour.
int pixelsOff(const QImage& image, const QRect& region, QRgb colour) {
    // The mask below drops alpha, so just red, green and blue are compared.
    int off = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) ++off;
    return off;
}

// Where the slate look gives a flat colour, the window's tiled picture must
// not show through.
TEST_F(StyleTest, SlateBackgroundsAreFlatWhereTheLookSaysSo) {
    const QRgb groupColour = qRgb(30, 30, 30), menuColour = qRgb(49, 49, 49);

    QGroupBox box(QStringLiteral("Group"));
    box.resize(300, 200);
    box.show();
    QImage image = guitest::render(&box);
    // The insets leave out the frame and, with 24 at the top, the title.
    EXPECT_EQ(pixelsOff(image, box.contentsRect().adjusted(8, 24, -8, -8), groupColour), 0) << "group box";

    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(300, 200);
    tree.show();
    image = guitest::render(&tree);
    EXPECT_EQ(pixelsOff(image, tree.viewport()->geometry().adjusted(4, 4, -4, -4), groupColour), 0) << "item view";

    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.resize(400, 300);
    window.show();
    QMenuBar* bar = window.menuBar();
    const QRect title = bar->actionGeometry(bar->actions().last());
    image = guitest::render(bar);
    // The strip begins 10 pixels right of the last title and ends 10 pixels before the bar's right
    // edge, where nothing but background lies.
    EXPECT_EQ(pixelsOff(image, QRect(title.right() + 10, 2, bar->width() - title.right() - 20, bar->height() - 4),
                        menuColour), 0)
        << "menu bar";

    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    menu.addAction(QStringLiteral("Three"));
    menu.popup(QPoint(10, 10));
    image = guitest::render(&menu);
    // The right end of the rows, clear of text, borders and highlight.
    EXPECT_EQ(pixelsOff(image, QRect(menu.width() - 18, 4, 12, menu.height() - 8), menuColour), 0) << "menu";
    menu.hide();

    VyxComboBox combo;
    for (const char* item : {"1080i 59.94", "720p 59.94", "1080p 25", "486i 59.94"})
        combo.addItem(QString::fromLatin1(item), 0);
    combo.resize(200, 20);
    combo.show();
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    // visualRect counts from the viewport, but the image shows the whole view, so the viewport's
    // offset is added.
    const QRect last = view->visualRect(view->model()->index(3, 0)).translated(view->viewport()->pos());
    image = guitest::render(view);
    // The strip of 24 columns near the right end lies beyond the short item texts in a combo 200
    // wide.
    EXPECT_EQ(pixelsOff(image, QRect(last.right() - 30, last.top() + 2, 24, last.height() - 4), menuColour), 0)
        << "combo pop-up";
    combo.hidePopup();
}

// The window picture repeats every 64 pixels: its last row and column run on
// into its first without a step.
TEST_F(StyleTest, SlateBackgroundPictureTilesWithoutSeams) {
    const QImage tile(QStringLiteral(":/vyxapp/media/slate/background.png"));
    ASSERT_FALSE(tile.isNull());
    // The remainder wraps around the edges: in a tile 64 wide, column 64 reads column 0, so the
    // seam is compared like any other pair of neighbours.
    const auto grey = [&](int x, int y) { return qGray(tile.pixel(x % tile.width(), y % tile.height())); };
    int steepest = 0;
    // Comparing with the right and the lower neighbour alone is enough to cover every adjacent
    // pair.
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            steepest = std::max({steepest, std::abs(grey(x + 1, y) - grey(x, y)), std::abs(grey(x, y + 1) - grey(x, y))});
    EXPECT_LE(steepest, 1);
}

}  // namespace
