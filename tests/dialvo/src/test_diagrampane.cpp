/*
 * Checks what the diagram pane builds for a device: the place, labels, icons and order of its
 * boxes, the wires between them, and where a click on a box ends up. The layout tests call Build
 * and compare against fixed coordinates. The connector tests derive from the same fixture, build
 * one four-channel card in SetUp and then change transport types or box states; Connectors()
 * reflects such changes without a rebuild. The click test makes its own window and pane. The moc
 * include at the end is needed because a class with Q_OBJECT is defined in this source file.
 */
#include "diagrampane.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "diagrampanetest.h"
#include "diagramtestapp.h"
#include "zkr4devicefeatures.h"

namespace {

using diagramtest::PaneFixture;

QRect Geometry(const QWidget* w) { return w ? w->geometry() : QRect(); }

class DiagramLayout : public ::testing::Test, public PaneFixture {};

// Positions worked out by hand from the layout rules for a 540-pixel pane.
TEST_F(DiagramLayout, FourChannelCard) {
    DiagramPane& pane = Build(DEVICE_ID_PELM4);
    ASSERT_NE(pane.FrameBufferItem(), nullptr);
    // The box is centred in the pane: (540 - 89) / 2 gives 225 in whole pixels. Wires meet it 7
    // pixels inside its edges, at 225 + 7 = 232 and 225 + 89 - 7 = 307, the x values used by the
    // connector tests.
    EXPECT_EQ(Geometry(pane.FrameBufferItem()), QRect(225, 20, 89, 314));
    ASSERT_EQ(pane.SdiInputItems().size(), 4);
    ASSERT_EQ(pane.SdiOutputItems().size(), 4);
    const int rows[4] = {32, 83, 134, 185};
    for (int r = 0; r < 4; ++r) {
        const DiagramItem* in = pane.SdiInputItems()[r];
        const DiagramItem* out = pane.SdiOutputItems()[r];
        // Rows are 51 pixels apart. Anchors lie 7 pixels inside the box at half its height: 87 + 7
        // = 94 on the left, 87 + 45 - 7 = 125 on the right, and 32 + 21 = 53 down for the first
        // row.
        EXPECT_EQ(Geometry(in), QRect(87, rows[r], 45, 42)) << r;
        EXPECT_EQ(in->m_leftAnchor, QPoint(94, rows[r] + 21)) << r;
        EXPECT_EQ(in->m_rightAnchor, QPoint(125, rows[r] + 21)) << r;
        EXPECT_EQ(in->m_index, r);
        EXPECT_EQ(Geometry(out), QRect(409, rows[r], 45, 42)) << r;
        EXPECT_EQ(out->m_leftAnchor, QPoint(416, rows[r] + 21)) << r;
        EXPECT_EQ(in->Label(1)->text(), QString("SDI %1").arg(r + 1));
        EXPECT_EQ(out->Label(1)->text(), QString("SDI %1").arg(r + 1));
    }
    // Boxes of different height share the row grid by their centres. The centres are 53 + 51 *
    // row, so the fifth row is at 257: this box starts at 257 - 25 = 232, and its 43-pixel
    // converter at 257 - 22 = 235.
    EXPECT_EQ(Geometry(pane.HdmiOutputItem()), QRect(409, 232, 31, 50));
    EXPECT_EQ(pane.HdmiOutputItem()->m_leftAnchor, QPoint(416, 257));
    EXPECT_EQ(Geometry(pane.HdmiOutputConverter()), QRect(336, 235, 58, 43));
    EXPECT_EQ(Geometry(pane.AnalogOutputItem()), QRect(409, 286, 45, 44));
    EXPECT_EQ(Geometry(pane.ReferenceItem()), QRect(87, 287, 45, 42));
    EXPECT_EQ(pane.HdmiInputItem(), nullptr);
    EXPECT_EQ(pane.AnalogInputItem(), nullptr);

    // Converters of the first input and output and the input's caption.
    EXPECT_EQ(Geometry(pane.InputConverters()[0]), QRect(147, 31, 58, 43));
    EXPECT_EQ(Geometry(pane.InputConverters()[0]->Label(1)), QRect(133, 69, 85, 14));
    EXPECT_EQ(pane.InputConverters()[0]->Label(1)->text(), "Converter");
    EXPECT_EQ(Geometry(pane.OutputConverters()[0]), QRect(336, 31, 58, 43));
    EXPECT_EQ(pane.InputConverters()[0]->m_type, int(kDiagramInputConverter));
    EXPECT_EQ(pane.OutputConverters()[3]->m_type, int(kDiagramOutputConverter));
    EXPECT_EQ(pane.OutputConverters()[3]->m_index, 3);
}

TEST_F(DiagramLayout, LabelsAroundTheBoxes) {
    DiagramPane& pane = Build(DEVICE_ID_PELM4);
    const DiagramItem* in = pane.SdiInputItems()[0];
    const DiagramItem* out = pane.SdiOutputItems()[0];
    const DiagramItem* fb = pane.FrameBufferItem();
    const DiagramItem* ref = pane.ReferenceItem();
    struct Case {
        const char* what;
        const QLabel* label;
        QRect geometry;
        QString text;
        Qt::Alignment alignment;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter, left = Qt::AlignLeft | Qt::AlignVCenter,
                        centre = Qt::AlignHCenter | Qt::AlignVCenter;
    // Geometry is relative to the parent widget, so the pixel format and the last note are
    // measured from the frame-buffer box and the rest from the pane. The format label of an input
    // is 2 pixels wider than its name, but both end at x = 89, which keeps the right-aligned texts
    // flush.
    const Case cases[] = {
        {"input format", in->Label(0), {2, 38, 87, 14}, "1080i29.97", right},
        {"input name", in->Label(1), {4, 52, 85, 14}, "SDI 1", right},
        {"input status", in->Label(2), {4, 66, 85, 14}, "", right},
        {"output format", out->Label(0), {448, 38, 87, 14}, "1080i29.97", left},
        {"output name", out->Label(1), {448, 52, 85, 14}, "SDI 1", left},
        {"output status", out->Label(2), {448, 66, 85, 14}, "", left},
        {"frame-buffer format", fb->Label(0), {227, 11, 85, 16}, "1080i29.97", centre},
        {"frame-buffer name", fb->Label(1), {227, 330, 85, 16}, "Frame Buffer", centre},
        {"pixel format", fb->Label(2), {2, 17, 85, 16}, "YUV-10", centre},
        {"last note", fb->Label(9), {2, 132, 85, 16}, "", centre},
        {"genlock source", ref->Label(2), {174, 315, 85, 14}, "Freerun", left},
        {"genlock title", ref->Label(3), {119, 315, 50, 14}, "Genlock:", right},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.label, nullptr) << c.what;
        EXPECT_EQ(c.label->geometry(), c.geometry) << c.what;
        EXPECT_EQ(c.label->text(), c.text) << c.what;
        EXPECT_EQ(c.label->alignment(), c.alignment) << c.what;
        EXPECT_TRUE(c.label->styleSheet().startsWith("font: 11px Verdana;") ||
                    c.label->styleSheet().startsWith("color: rgb(")) << c.what;
    }
    EXPECT_EQ(in->Label(0)->styleSheet(), "color: rgb(72,147,189)");
    EXPECT_EQ(fb->Label(5)->styleSheet(), "color: rgb(200,200,200)");
    EXPECT_EQ(in->Label(1)->objectName(), "ItemLabel1");
    // The notes live inside the frame-buffer box; the other labels on the pane.
    EXPECT_EQ(fb->Label(2)->parentWidget(), fb);
    EXPECT_EQ(fb->Label(0)->parentWidget(), &pane);
    // The reference has no status line of its own and no converter.
    EXPECT_EQ(ref->Labels().size(), 4);
}

TEST_F(DiagramLayout, DevicesOutsideTheTableGetThreeBoxes) {
    DiagramPane& pane = Build(DEVICE_ID_FENWY3G);
    EXPECT_EQ(Geometry(pane.FrameBufferItem()), QRect(225, 20, 89, 116));
    ASSERT_EQ(pane.SdiInputItems().size(), 1);
    ASSERT_EQ(pane.SdiOutputItems().size(), 1);
    // The single row is centred on the frame buffer instead of using the 51-pixel grid: 20 + 116 /
    // 2 = 78, less half the box height, gives 57. Its m_index is 1 although it is the only input
    // in the list, so the index must not be taken for a list position.
    EXPECT_EQ(Geometry(pane.SdiInputItems()[0]), QRect(87, 57, 45, 42));
    EXPECT_EQ(pane.SdiInputItems()[0]->m_index, 1);
    EXPECT_EQ(Geometry(pane.SdiOutputItems()[0]), QRect(409, 57, 45, 42));
    EXPECT_EQ(Geometry(pane.ReferenceItem()), QRect(117, 134, 45, 42));
    EXPECT_EQ(pane.AllItems().size(), 6);
}

TEST_F(DiagramLayout, RowsIndexesAndFrameBufferSizes) {
    struct Case {
        ZKR4DeviceID id;
        QSize frameBuffer;
        int items;  // converters included
    };
    // The count is the frame buffer and the reference plus two for a box with a converter. For
    // DEVICE_ID_TULQXT that is 2 + 2 * 7 = 16, from three inputs and four outputs.
    const Case cases[] = {
        {DEVICE_ID_WIV, {89, 175}, 14},       {DEVICE_ID_TULQEXPRESS, {89, 160}, 12},
        {DEVICE_ID_FENWY22, {89, 160}, 10},   {DEVICE_ID_PELM3G, {89, 217}, 14},
        {DEVICE_ID_PELM3GQUAD, {89, 314}, 22}, {DEVICE_ID_WOV_PLUS, {89, 160}, 12},
        {DEVICE_ID_TULQXT, {89, 217}, 16},    {DEVICE_ID_FENWY24, {89, 216}, 18},
        {DEVICE_ID_PLINQ, {89, 116}, 5},      {DEVICE_ID_TULQ4K, {89, 314}, 24},
        {DEVICE_ID_TULQ4KUFC, {89, 217}, 16}, {DEVICE_ID_PELM4UFC, {89, 217}, 14},
    };
    for (const Case& c : cases) {
        DiagramPane& pane = Build(c.id);
        EXPECT_EQ(pane.FrameBufferItem()->size(), c.frameBuffer) << std::hex << c.id;
        EXPECT_EQ(pane.AllItems().size(), c.items) << std::hex << c.id;
    }
    DiagramPane& wiv = Build(DEVICE_ID_WIV);
    EXPECT_EQ(wiv.SdiOutputItems()[0]->m_index, 0);
    EXPECT_EQ(wiv.HdmiOutputItem()->m_index, 1);
    EXPECT_EQ(Geometry(wiv.HdmiOutputItem()), QRect(409, 79, 31, 50));
    EXPECT_EQ(Geometry(wiv.ReferenceItem()), QRect(117, 185, 45, 42));
    DiagramPane& tulq = Build(DEVICE_ID_TULQ4K);
    EXPECT_EQ(tulq.SdiOutputItems()[4]->m_index, 4);
    EXPECT_EQ(tulq.SdiOutputItems()[4]->Label(1)->text(), "SDI Mon");
    // Index and row are separate things: this output has index 4, but its centre is 287 + 21 =
    // 308, which is the sixth row of the grid.
    EXPECT_EQ(Geometry(tulq.SdiOutputItems()[4]), QRect(409, 287, 45, 42));
}

TEST_F(DiagramLayout, ItemsInCreationOrderWithTheirIcons) {
    DiagramPane& pane = Build(DEVICE_ID_TULQXT);
    // The frame buffer comes first, then the inputs with their converter (8) right after them, the
    // reference (7), and the outputs with theirs (9). Code that walks AllItems can rely on a
    // converter following its box.
    const int types[] = {0, 1, 8, 1, 8, 3, 8, 7, 2, 9, 2, 9, 4, 9, 6, 9};
    ASSERT_EQ(pane.AllItems().size(), int(std::size(types)));
    for (int i = 0; i < int(std::size(types)); ++i) EXPECT_EQ(pane.AllItems()[i]->m_type, types[i]) << i;
    struct Slots {
        const DiagramItem* item;
        bool filled[5];
    };
    // Filled slots need not be contiguous: the frame buffer has icons in 0 and 2 but none in 1, so
    // a caller has to test the slot it wants for null.
    const Slots cases[] = {
        {pane.SdiInputItems()[0], {true, true, true, true, false}},
        {pane.HdmiInputItem(), {true, true, true, false, false}},
        {pane.AnalogOutputItem(), {true, true, true, false, false}},
        {pane.ReferenceItem(), {true, true, true, false, false}},
        {pane.FrameBufferItem(), {true, false, true, false, false}},
        {pane.HdmiOutputConverter(), {true, true, true, false, false}},
    };
    for (const Slots& c : cases)
        for (int s = 0; s < 5; ++s) EXPECT_EQ(c.item->Icon(s) != nullptr, c.filled[s]) << c.item->m_type << "/" << s;
}

TEST_F(DiagramLayout, RebuildReplacesEveryItem) {
    DiagramPane& pane = Build(DEVICE_ID_PELM4);
    QPointer<DiagramItem> old = pane.SdiInputItems()[0];
    // This label is a child of the pane, not of its box, so deleting the box alone would leave it
    // on screen. Both pointers are tested right after InitUi, so the deletion may not be deferred
    // to the event loop.
    QPointer<QLabel> oldLabel = pane.SdiInputItems()[0]->Label(0);
    info.deviceID = DEVICE_ID_PLINQ;
    pane.InitUi();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(oldLabel.isNull());
    EXPECT_TRUE(pane.SdiInputItems().isEmpty());
    EXPECT_EQ(pane.SdiOutputItems().size(), 1);
    pane.DisposeAllItems();
    EXPECT_TRUE(pane.AllItems().isEmpty());
    EXPECT_EQ(pane.FrameBufferItem(), nullptr);
    EXPECT_EQ(pane.HdmiOutputItem(), nullptr);
}

TEST_F(DiagramLayout, UnsupportedTypesAreReported) {
    DiagramPane& pane = Build(DEVICE_ID_PLINQ);
    diagramtest::DebugCapture debug;
    // An unsupported type is reported but still gives an item: it has no labels and an invalid
    // icon size, and it is appended to AllItems, so it is disposed of with the others.
    DiagramItem* odd = pane.CreateDiagramItem(kDiagramInputConverter, kDetailByRow, 0, 0, "x");
    EXPECT_EQ(debug.count("Warning: unsupported item not used"), 1);
    EXPECT_EQ(odd->IconSize(), QSize(-1, -1));
    EXPECT_TRUE(odd->Labels().isEmpty());
    EXPECT_EQ(pane.AllItems().last(), odd);
    pane.SetItemIcons(pane.FrameBufferItem());
    EXPECT_EQ(debug.count("Warning: unsupported icon not installed"), 1);
}

// --- Connectors -------------------------------------------------------------------

QPolygon Poly(std::initializer_list<QPoint> points) { return QPolygon(QList<QPoint>(points)); }

class DiagramConnectors : public DiagramLayout {
protected:
    // Type 1 makes every link a single one, so a test that changes one slot sees only the effect
    // of that change against the ten wires of the plain card.
    void SetUp() override {
        Build(DEVICE_ID_PELM4);
        for (int j = 0; j < kMaxSdiInputs; ++j) state.inputTransportType[j] = ZKR4SDITransportType(1);
        for (int j = 0; j < kMaxSdiOutputs; ++j) state.outputTransportType[j] = ZKR4SDITransportType(1);
    }
    // Points are compared in order, so the direction in which a wire is drawn matters. Straight
    // SDI output wires run from the output's right anchor at 447 back to 232, while HDMI and
    // analog ones start at the frame buffer, at 307.
    bool Has(const QPolygon& points, bool alert) const {
        for (const DiagramConnector& c : pane->Connectors())
            if (c.points == points && c.alert == alert) return true;
        return false;
    }
    int Count() const { return int(pane->Connectors().size()); }
};

TEST_F(DiagramConnectors, SingleLinksRunStraight) {
    EXPECT_EQ(Count(), 10);
    const int ys[4] = {53, 104, 155, 206};
    for (int y : ys) {
        EXPECT_TRUE(Has(Poly({{125, y}, {232, y}}), false)) << y;
        EXPECT_TRUE(Has(Poly({{447, y}, {232, y}}), false)) << y;
    }
    EXPECT_TRUE(Has(Poly({{307, 257}, {416, 257}}), false));
    EXPECT_TRUE(Has(Poly({{307, 308}, {416, 308}}), false));
}

TEST_F(DiagramConnectors, StatesChooseThePenOrNoLine) {
    pane->SdiInputItems()[1]->m_connectionState = kItemStateDisabled;
    pane->SdiInputItems()[2]->m_connectionState = kItemStateMismatch;
    pane->HdmiOutputItem()->m_connectionState = kItemStateConverted;
    EXPECT_EQ(Count(), 9);
    EXPECT_FALSE(Has(Poly({{125, 104}, {232, 104}}), false));
    EXPECT_TRUE(Has(Poly({{125, 155}, {232, 155}}), true));
    EXPECT_TRUE(Has(Poly({{307, 257}, {416, 257}}), false));
}

TEST_F(DiagramConnectors, DualLinkInputsBendNearTheInputs) {
    // Type 3 joins the input to the next one. Both wires turn at 125 + 13 = 138 and enter 3 pixels
    // either side of the middle of their rows: (53 + 104) / 2 = 78, so 75 and 81. The second input
    // keeps its own pen.
    state.inputTransportType[0] = ZKR4SDITransportType(3);
    pane->SdiInputItems()[1]->m_connectionState = kItemStateMismatch;
    EXPECT_EQ(Count(), 10);
    EXPECT_TRUE(Has(Poly({{125, 53}, {138, 53}, {138, 75}, {232, 75}}), false));
    EXPECT_TRUE(Has(Poly({{125, 104}, {138, 104}, {138, 81}, {232, 81}}), true));
    EXPECT_TRUE(Has(Poly({{125, 155}, {232, 155}}), false));

    // A pair whose first input is not in use has neither wire.
    pane->SdiInputItems()[0]->m_connectionState = kItemStateDisabled;
    EXPECT_EQ(Count(), 8);
}

TEST_F(DiagramConnectors, QuadLinkInputsEnterSideBySide) {
    ASSERT_TRUE(ZKR4DeviceCanDo4KVideo(DEVICE_ID_PELM4));
    // The four wires enter 6 pixels apart around (53 + 206) / 2 = 129, at 120, 126, 132 and 138.
    // The inner pair turns at x = 138 and the outer pair at 143. With one shared x, the first
    // wire's drop from 53 to 120 would lie on top of the second's from 104 to 126.
    state.inputTransportType[0] = ZKR4SDITransportType(5);
    EXPECT_EQ(Count(), 10);
    EXPECT_TRUE(Has(Poly({{125, 104}, {138, 104}, {138, 126}, {232, 126}}), false));
    EXPECT_TRUE(Has(Poly({{125, 155}, {138, 155}, {138, 132}, {232, 132}}), false));
    EXPECT_TRUE(Has(Poly({{125, 53}, {143, 53}, {143, 120}, {232, 120}}), false));
    EXPECT_TRUE(Has(Poly({{125, 206}, {143, 206}, {143, 138}, {232, 138}}), false));
}

TEST_F(DiagramConnectors, LinksShortOfTheirPartnerDrawNothing) {
    state.inputTransportType[3] = ZKR4SDITransportType(3);
    EXPECT_FALSE(Has(Poly({{125, 206}, {232, 206}}), false));
    EXPECT_EQ(Count(), 9);
    // Back to a single link, so that the count of 9 below comes from the output alone.
    state.inputTransportType[3] = ZKR4SDITransportType(1);
    state.outputTransportType[2] = ZKR4SDITransportType(7);  // quad from the third output: three left
    // Outputs 3 and 4 are too few for a group of four, so the third output gets no wire. The
    // fourth is not swallowed by the failed group and keeps its own straight wire.
    EXPECT_FALSE(Has(Poly({{447, 155}, {232, 155}}), false));
    EXPECT_TRUE(Has(Poly({{447, 206}, {232, 206}}), false));
    EXPECT_EQ(Count(), 9);
}

TEST_F(DiagramConnectors, DualLinkOutputsFanOutNearTheOutputs) {
    state.outputTransportType[0] = ZKR4SDITransportType(6);
    pane->SdiOutputItems()[0]->m_connectionState = kItemStateDisabled;  // still drawn, normal pen
    pane->SdiOutputItems()[1]->m_connectionState = kItemStateMismatch;
    // These wires start at the frame buffer's right side and turn 15 pixels before the output's
    // left anchor, at 416 - 15 = 401. The first output's state does not hide the pair here, unlike
    // a disabled first input.
    EXPECT_TRUE(Has(Poly({{307, 75}, {401, 75}, {401, 53}, {416, 53}}), false));
    EXPECT_TRUE(Has(Poly({{307, 81}, {401, 81}, {401, 104}, {416, 104}}), true));
    EXPECT_EQ(Count(), 10);
}

TEST_F(DiagramConnectors, NothingBeforeTheDiagramIsBuilt) {
    QImage built = pane->grab().toImage();
    pane->SetBuilt(false);
    EXPECT_EQ(Count(), 0);
    // A second grab paints the pane again, so the pixel test covers the painting as well as the
    // list. At x = 140 the sample lies between the input box, which ends at 132, and its
    // converter, which starts at 147.
    QImage cleared = pane->grab().toImage();
    // Between the first input and its converter only the connector is drawn.
    EXPECT_EQ(QColor(built.pixel(140, 53)), QColor(93, 108, 120));
    EXPECT_NE(QColor(cleared.pixel(140, 53)), QColor(93, 108, 120));
}

TEST_F(DiagramConnectors, Pens) {
    for (const QPen* pen : {&pane->NormalPen(), &pane->AlertPen()}) {
        EXPECT_EQ(pen->width(), 2);
        EXPECT_EQ(pen->style(), Qt::SolidLine);
        EXPECT_EQ(pen->capStyle(), Qt::FlatCap);
        EXPECT_EQ(pen->joinStyle(), Qt::MiterJoin);
    }
    EXPECT_EQ(pane->NormalPen().color(), QColor(93, 108, 120));
    EXPECT_EQ(pane->AlertPen().color(), QColor(128, 86, 86));
}

// A stand-in main window: the item clicks reach its ChangePane slot.
class Window : public QWidget {
    Q_OBJECT
public:
    int changes = 0;
    QObject* lastSender = nullptr;
public slots:
    // sender() is only valid while a slot runs because of a signal, so it is stored here for the
    // test to read after the click.
    void ChangePane() {
        ++changes;
        lastSender = sender();
    }
};

TEST(DiagramClicks, ReachTheWindow) {
    PaneFixture f;
    Window window;
    f.info.deviceID = DEVICE_ID_PELM4;
    CZKR4DeviceScanner(false).SetVideoAttributes(f.info);
    // The window is passed only as the parent, and the test makes no connection itself, so the
    // pane has to reach ChangePane from there. The pane must be declared after the window: locals
    // are destroyed in reverse, and a parent that went first would delete this stack object.
    DiagramPane pane(&window, f.state, f.info, f.model);
    pane.resize(540, 210);
    pane.InitUi();
    window.show();
    DiagramItem* sdi = pane.SdiOutputItems()[1];
    QTest::mouseClick(sdi, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(window.changes, 1);
    EXPECT_EQ(window.lastSender, sdi);
    QTest::mouseClick(pane.OutputConverters()[0], Qt::LeftButton, Qt::NoModifier, QPoint(29, 21));
    EXPECT_EQ(window.changes, 2);
    // The window asks the sender which kind of box it is.
    int type = -1;
    // Takes whatever object sent the signal. It returns false for a widget that is not a diagram
    // box and for null, so type may be used only after a true result.
    EXPECT_TRUE(DiagramItemTypeOf(sdi, type));
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(DiagramItemTypeOf(pane.OutputConverters()[0], type));
    EXPECT_EQ(type, 9);
    EXPECT_FALSE(DiagramItemTypeOf(&window, type));
    EXPECT_FALSE(DiagramItemTypeOf(nullptr, type));
}

}  // namespace

#include "test_diagrampane.moc"
