/*
 * Builds and paints a device's block diagram out of child widgets. InitUi discards earlier boxes,
 * creates the frame buffer, then turns the table from EntriesForDevice into boxes, labels and
 * converters. Register files them in m_allItems, from which DisposeAllItems deletes them, and in
 * typed lists and pointers that are mere aliases. Layout leaves two anchor points in a box;
 * Connectors joins these anchors according to the item states and the SDI transport types in
 * DeviceState, and paintEvent draws the result. Nothing is drawn until InitUi has run.
 */
#include "diagrampane.h"

#include <QDebug>
#include <QLabel>
#include <QContextMenuEvent>
#include <QPainter>

#include "zkr4devicefeatures.h"

namespace {

// Indexed by the clamped frame buffer size type, so the length must match the 0 to 6 clamp in
// CreateDiagramItem. The last two sizes share one picture.
const char* const kFrameBufferFiles[7] = {"fb_p3", "fb_wiv", "fb_p3g", "fb_tulqhd", "fb_quad", "fb_f1", "fb_f1"};

// Reads from the Qt resources. A name that is not there gives a null pixmap of size 0 x 0, and a
// box sized from it would collapse without an error.
QPixmap Media(const QString& name) {
    return QPixmap(QStringLiteral(":/media/%1.png").arg(name));
}

// The flat cap ends a line exactly at its anchor point, and the miter join keeps the right-angled
// bends of the paired connectors square.
QPen ConnectorPen(int r, int g, int b) {
    return QPen(QBrush(QColor(r, g, b)), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Transport values that make Connectors treat four neighbouring SDI boxes as one group; the values
// of IsDualTransport group two.
bool IsQuadTransport(int t) { return t == 5 || t == 7 || t == 8; }
bool IsDualTransport(int t) { return t == 3 || t == 6; }

// Rows of the input or output boxes are 51 pixels apart, starting at y = 28.
constexpr int kRowTop = 28;
// Both columns share this grid. Row 2 starts at 28 + 2 * 51 = 130, and a box 41 pixels high is
// centred in it at y = 135.
constexpr int kRowPitch = 51;
constexpr int kInputX = 87;
constexpr int kShiftedInputX = 117;
constexpr int kFrameBufferTop = 20;

}  // namespace

// Only loads pictures and pens. No box exists until InitUi runs, because the boxes depend on the
// device.
DiagramPane::DiagramPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : QWidget(parent), CpSupport(state, boardInfo, model) {
    for (int t = 0; t < 7; ++t) {
        m_frameBufferPixmaps[t][0] = Media(kFrameBufferFiles[t]);
        m_frameBufferPixmaps[t][1] = Media(QString(kFrameBufferFiles[t]) + "_c");
    }
    // The position of a suffix is the state number under which SetItemIcons later installs the
    // picture, so the order must not change. HDMI and analog use the first three and have no "_d"
    // picture.
    const char* const suffixes[4] = {"", "_s", "_c", "_d"};
    for (int s = 0; s < 4; ++s) m_sdiPixmaps[s] = Media(QString("sdi") + suffixes[s]);
    for (int s = 0; s < 3; ++s) {
        m_hdmiPixmaps[s] = Media(QString("hdmi") + suffixes[s]);
        m_analogPixmaps[s] = Media(QString("analog") + suffixes[s]);
    }
    // States 0 and 1 look the same for the reference input, so slot 1 repeats the plain picture to
    // keep the state numbering.
    m_referencePixmaps[0] = Media("refin");
    m_referencePixmaps[1] = Media("refin");
    m_referencePixmaps[2] = Media("refin_c");
    m_converterPixmaps[0] = Media("converter");
    m_converterPixmaps[1] = Media("converter_down");
    m_converterPixmaps[2] = Media("converter_up");
    m_normalPen = ConnectorPen(93, 108, 120);
    m_alertPen = ConnectorPen(128, 86, 86);
}

// Deleting the boxes here also takes them out of the pane's child list, so the QWidget destructor
// does not delete them again.
DiagramPane::~DiagramPane() {
    DisposeAllItems();
}

// Rows count separately for the left and right columns, and a gap in the row numbers leaves an
// empty place. The order of the SDI entries matters: they are appended to the SDI lists in this
// order, and Connectors groups neighbours in those lists.
std::vector<DiagramEntry> DiagramPane::EntriesForDevice(ZKR4DeviceID id) {
    const DiagramItemType in = kDiagramSdiIn, out = kDiagramSdiOut, hin = kDiagramHdmiIn, hout = kDiagramHdmiOut,
                          ain = kDiagramAnalogIn, aout = kDiagramAnalogOut, ref = kDiagramReferenceIn;
    const DiagramItemDetail row = kDetailByRow, shifted = kDetailByRowShifted, centred = kDetailCentred;
    switch (id) {
    case DEVICE_ID_WIV:
        return {{in, row, 0, 0, "SDI In 1"},   {hin, row, 1, 0, "HDMI In"},     {ain, row, 2, 0, "Analog In"},
                {ref, shifted, 3, 0, "Ref In"}, {out, row, 0, 0, "SDI Out 1"},  {hout, row, 1, 1, "HDMI Out"},
                {aout, row, 2, 0, "Analog Out"}};
    case DEVICE_ID_TULQEXPRESS:
        return {{in, row, 0, 0, "SDI In 1"},  {hin, row, 1, 0, "HDMI In"},   {ref, row, 2, 0, "Ref In"},
                {out, row, 0, 0, "SDI Out 1"}, {hout, row, 1, 0, "HDMI Out"}, {aout, row, 2, 0, "Analog Out"}};
    case DEVICE_ID_FENWY22:
        return {{in, row, 0, 0, "SDI In 1"}, {in, row, 1, 1, "SDI In 2"}, {ref, row, 2, 0, "Ref In"},
                {out, row, 0, 0, "SDI Out 1"}, {out, row, 1, 1, "SDI Out 2"}};
    // The index counts within a direction, not by caption: "SDI 3" is output index 0. Input row 2
    // stays empty so that the reference lines up with Analog Out in row 3.
    case DEVICE_ID_PELM3G:
    case DEVICE_ID_PELM4UFC:
        return {{in, row, 0, 0, "SDI 1"},  {in, row, 1, 1, "SDI 2"},     {ref, row, 3, 0, "Ref In"},
                {out, row, 0, 0, "SDI 3"}, {out, row, 1, 1, "SDI 4"},    {hout, row, 2, 0, "HDMI Out"},
                {aout, row, 3, 0, "Analog Out"}};
    case DEVICE_ID_PELM3GQUAD:
    case DEVICE_ID_PELM4:
        return {{in, row, 0, 0, "SDI 1"},  {in, row, 1, 1, "SDI 2"},  {in, row, 2, 2, "SDI 3"},
                {in, row, 3, 3, "SDI 4"},  {ref, row, 5, 0, "Ref In"}, {out, row, 0, 0, "SDI 1"},
                {out, row, 1, 1, "SDI 2"}, {out, row, 2, 2, "SDI 3"}, {out, row, 3, 3, "SDI 4"},
                {hout, row, 4, 0, "HDMI Out"}, {aout, row, 5, 0, "Analog Out"}};
    case DEVICE_ID_WOV_PLUS:
        return {{in, row, 0, 0, "SDI In 1"},  {ain, row, 1, 0, "Analog In"},  {ref, row, 2, 0, "Ref In"},
                {out, row, 0, 0, "SDI Out 1"}, {out, row, 1, 1, "SDI Out 2"}, {aout, row, 2, 0, "Analog Out"}};
    case DEVICE_ID_TULQXT:
        return {{in, row, 0, 0, "SDI In 1"},  {in, row, 1, 1, "SDI In 2"},   {hin, row, 2, 0, "HDMI In"},
                {ref, row, 3, 0, "Ref In"},    {out, row, 0, 0, "SDI Out 1"}, {out, row, 1, 1, "SDI Out 2"},
                {hout, row, 2, 0, "HDMI Out"}, {aout, row, 3, 0, "Analog Out"}};
    case DEVICE_ID_FENWY24:
        return {{in, row, 0, 0, "SDI 1"},  {in, row, 1, 1, "SDI 2"},      {in, row, 2, 2, "SDI 3"},
                {in, row, 3, 3, "SDI 4"},  {ref, shifted, 4, 0, "Ref In"}, {out, row, 0, 0, "SDI 1"},
                {out, row, 1, 1, "SDI 2"}, {out, row, 2, 2, "SDI 3"},     {out, row, 3, 3, "SDI 4"}};
    // Without inputs the SDI input list stays empty and m_reference, m_hdmiIn and m_analogIn stay
    // null, so users of these must allow for that.
    case DEVICE_ID_PLINQ:
        return {{out, row, 0, 0, "SDI Out"}, {hout, row, 1, 0, "HDMI Out"}};
    // "SDI Mon" is an ordinary SDI output as far as the lists go: the fifth entry, index 4. A
    // group of four therefore covers positions 0 to 3 and leaves it to be connected on its own.
    case DEVICE_ID_TULQ4K:
        return {{in, row, 0, 0, "SDI 1"},  {in, row, 1, 1, "SDI 2"},  {in, row, 2, 2, "SDI 3"},
                {in, row, 3, 3, "SDI 4"},  {hin, row, 4, 0, "HDMI In"}, {ref, row, 5, 0, "Ref In"},
                {out, row, 0, 0, "SDI 1"}, {out, row, 1, 1, "SDI 2"}, {out, row, 2, 2, "SDI 3"},
                {out, row, 3, 3, "SDI 4"}, {hout, row, 4, 0, "HDMI Out"}, {out, row, 5, 4, "SDI Mon"}};
    case DEVICE_ID_TULQ4KUFC:
        return {{in, row, 0, 0, "SDI 1"},   {in, row, 1, 1, "SDI 2"},    {hin, row, 2, 0, "HDMI In"},
                {ref, row, 3, 0, "Ref In"}, {out, row, 0, 0, "SDI 1"},   {out, row, 1, 1, "SDI 2"},
                {hout, row, 2, 0, "HDMI Out"}, {out, row, 3, 2, "SDI Mon"}};
    // Centred entries take their height from the frame buffer, so their row of 0 has no effect.
    // The lone input carries index 1 but sits at position 0 of m_sdiInputs; index and list
    // position are not interchangeable.
    default:
        return {{in, centred, 0, 1, "SDI In"}, {ref, shifted, 2, 0, "Ref In"}, {out, centred, 0, 0, "SDI Out"}};
    }
}

// Leaves out the reference input, unlike the local input flag in CreateDiagramItem, which counts
// it because it sits in the left column.
bool DiagramPane::IsInputItemType(int type) {
    return type == kDiagramSdiIn || type == kDiagramHdmiIn || type == kDiagramAnalogIn ||
           type == kDiagramInputConverter;
}

void DiagramPane::InitUi() {
    // Makes repeated calls possible: without it a second call would stack new boxes on the old
    // ones and lengthen the SDI lists.
    DisposeAllItems();
    // Must come before the entries, since a centred box reads the position and height of
    // m_frameBuffer.
    CreateDiagramItem(kDiagramFrameBuffer, kDetailByRow, 0, 0, tr("Frame Buffer"));
    for (const DiagramEntry& e : EntriesForDevice(DeviceID()))
        CreateDiagramItem(e.type, e.detail, e.row, e.index, tr(e.name));
    m_built = true;
}

// Nothing to do here: signals are connected box by box in ConnectItem as Register takes them in.
void DiagramPane::ConnectUi() {}

void DiagramPane::Update(const char*) {
    // Only schedules a repaint. The connectors are worked out afresh in paintEvent, so changed
    // item states show without further bookkeeping.
    update();
}

void DiagramPane::DisposeAllItems() {
    // Deletes at once and leaves the pointers in the list, hence the clear that follows.
    // Converters are in this list too, so the converter lists must not be deleted separately.
    qDeleteAll(m_allItems);
    m_allItems.clear();
    m_sdiInputs.clear();
    m_sdiOutputs.clear();
    m_inputConverters.clear();
    m_outputConverters.clear();
    // These would otherwise dangle. m_built keeps its value; the null m_frameBuffer is what makes
    // Connectors return nothing from here on.
    m_frameBuffer = m_reference = m_hdmiIn = m_hdmiOut = m_analogIn = m_analogOut = nullptr;
    m_hdmiInConverter = m_hdmiOutConverter = m_analogInConverter = m_analogOutConverter = nullptr;
}

void DiagramPane::SetItemIcons(DiagramItem* item) {
    const QPixmap* pixmaps = nullptr;
    int count = 0;
    switch (item->m_type) {
    case kDiagramSdiIn:
    case kDiagramSdiOut:
        pixmaps = m_sdiPixmaps, count = 4;
        break;
    case kDiagramHdmiIn:
    case kDiagramHdmiOut:
        pixmaps = m_hdmiPixmaps, count = 3;
        break;
    case kDiagramAnalogIn:
    case kDiagramAnalogOut:
        pixmaps = m_analogPixmaps, count = 3;
        break;
    case kDiagramReferenceIn:
        pixmaps = m_referencePixmaps, count = 3;
        break;
    // Returns before the resize, so an item of another type keeps its size. The frame buffer and
    // the converters get their pictures where they are created.
    default:
        qDebug() << "Warning: unsupported icon not installed";
        return;
    }
    for (int s = 0; s < count; ++s) item->SetPixmap(pixmaps[s], s);
    // The picture for state 0 sets the size for good, so the other states should have the same
    // dimensions.
    item->resize(pixmaps[0].size());
}

// The parent decides the coordinates the caller must use: pane coordinates for captions beside a
// box, box coordinates for the notes inside the frame buffer. The object name repeats from box to
// box, as it holds only the label index.
QLabel* DiagramPane::NewLabelAtIndex(DiagramItem* item, QWidget* parent, int index, Qt::Alignment alignment) {
    QLabel* label = new QLabel(parent);
    QFont font(QStringLiteral("Verdana"));
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    label->setFont(font);
    label->setObjectName(QStringLiteral("ItemLabel%1").arg(index));
    // A caller that sets its own style sheet, as for the blue format labels, replaces this one
    // instead of adding to it; the font set above then remains.
    label->setStyleSheet(QStringLiteral("font: 11px Verdana;"));
    label->setAlignment(alignment);
    // Needed because a child created after its parent became visible stays hidden until shown.
    label->show();
    item->SetLabel(index, label);
    return label;
}

// Reads the item's left anchor, so the item must be placed first. The converter copies the item's
// index, which ties the two together.
ConverterItem* DiagramPane::CreateConverter(DiagramItem* item, bool input) {
    const int w = width();
    ConverterItem* converter = new ConverterItem(this);
    converter->m_type = input ? kDiagramInputConverter : kDiagramOutputConverter;
    converter->m_index = item->m_index;
    for (int s = 0; s < 3; ++s) converter->SetPixmap(m_converterPixmaps[s], s);
    converter->resize(m_converterPixmaps[0].size());
    const int cw = converter->width(), ch = converter->height();
    const int cx = input ? 147 : w - 204;
    // Centres the converter on the connector's height: with an anchor at y = 54 and a 30 pixel
    // high icon, (108 - 30) / 2 = 39, so it spans 39 to 69.
    const int cy = (2 * item->m_leftAnchor.y() - ch) / 2;
    converter->move(cx, cy);
    converter->show();
    QLabel* caption = NewLabelAtIndex(converter, this, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    caption->setText(tr("Converter"));
    // Centres the 85 pixel caption under the icon. For cx = 147 and cw = 40 the centre is 167 and
    // the caption starts at (334 - 85) / 2 = 124. It is a child of the pane because it is wider
    // than such an icon.
    caption->setGeometry((2 * ((2 * cx + cw) / 2) - 85) / 2, cy + ch - 5, 85, 14);
    return converter;
}

// The steps build on each other: the picture gives the size, the size the position, the position
// the anchors, and the anchors the converter. Horizontal positions use the pane's width at the
// time of the call.
DiagramItem* DiagramPane::CreateDiagramItem(DiagramItemType type, DiagramItemDetail detail, int row, int index,
                                            const QString& name) {
    const int w = width();
    DiagramItem* item = new DiagramItem(this);
    item->m_index = index;
    item->m_type = type;
    item->show();
    ConverterItem* converter = nullptr;
    // Relies on the numeric order of the item types. Such an item gets no picture, place or
    // labels, but is still registered so that DisposeAllItems deletes it.
    if (type > kDiagramReferenceIn) {
        qDebug() << "Warning: unsupported item not used";
        Register(item, nullptr);
        return item;
    }
    const bool input = type == kDiagramSdiIn || type == kDiagramHdmiIn || type == kDiagramAnalogIn ||
                       type == kDiagramReferenceIn;
    const QString blue = QStringLiteral("color: rgb(72,147,189)");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    if (type == kDiagramFrameBuffer) {
        // Keeps the index inside the seven-entry picture table whatever the device lookup returns.
        const int sizeType = std::clamp(GetFrameBufferSizeType(DeviceID()), 0, 6);
        // The frame buffer has pictures for states 0 and 2 only; state 1 is not given one here.
        item->SetPixmap(m_frameBufferPixmaps[sizeType][0], 0);
        item->SetPixmap(m_frameBufferPixmaps[sizeType][1], 2);
        item->resize(m_frameBufferPixmaps[sizeType][1].size());
        const int fw = item->width(), fh = item->height();
        const int x = (w - fw) / 2, y = kFrameBufferTop;
        item->move(x, y);
        // Anchors lie 7 pixels inside the box. Child widgets are painted over the pane, so the
        // line ends run beneath the picture. With w = 600 and fw = 100, x is 250 and the anchors
        // are at 257 and 343.
        item->m_leftAnchor = QPoint(x + 7, y + fh / 2);
        item->m_rightAnchor = QPoint(x + fw - 7, y + fh / 2);
        QLabel* format = NewLabelAtIndex(item, this, 0, centre);
        format->setText(QStringLiteral("1080i29.97"));
        format->setStyleSheet(blue);
        format->setGeometry((w - 85) / 2, y - 9, 85, 16);
        QLabel* title = NewLabelAtIndex(item, this, 1, centre);
        title->setText(name);
        title->setGeometry((w - 85) / 2, y + fh - 4, 85, 16);
        // Tops of the eight notes, which become labels 2 to 9. They are children of the box, so
        // these are offsets from its own top edge. The last two break the 16 pixel step.
        const int noteY[8] = {17, 33, 49, 65, 81, 97, 119, 132};
        for (int n = 0; n < 8; ++n) {
            QLabel* note = NewLabelAtIndex(item, item, n + 2, centre);
            note->setStyleSheet(QStringLiteral("color: rgb(200,200,200)"));
            note->setGeometry((fw - 85) / 2, noteY[n], 85, 16);
            if (n == 0) note->setText(QStringLiteral("YUV-10"));
        }
    } else {
        SetItemIcons(item);
        const int iw = item->width(), ih = item->height();
        // The shifted detail affects inputs alone; outputs stand 131 pixels from the right edge
        // whatever the detail.
        int x = input ? (detail == kDetailByRowShifted ? kShiftedInputX : kInputX) : w - 131;
        int y = kRowTop + kRowPitch * row + (kRowPitch - ih) / 2;
        // Replaces the row position. For a frame buffer at y = 20 with height 300 the middle is
        // 170, and a 41 pixel box starts at 150. Without a frame buffer the row position stands.
        if (detail == kDetailCentred && m_frameBuffer)
            y = (2 * m_frameBuffer->y() + m_frameBuffer->height()) / 2 - ih / 2;
        item->move(x, y);
        item->m_leftAnchor = QPoint(x + 7, y + ih / 2);
        item->m_rightAnchor = QPoint(x + iw - 7, y + ih / 2);
        if (input) {
            QLabel* format = NewLabelAtIndex(item, this, 0, right);
            format->setText(QStringLiteral("1080i29.97"));
            format->setStyleSheet(blue);
            // This label and the title below it both end at x + 2, so the right-aligned texts line
            // up although their widths differ.
            format->setGeometry(x - 85, y + 6, 87, 14);
            QLabel* title = NewLabelAtIndex(item, this, 1, right);
            title->setText(name);
            title->setGeometry(x - 83, y + 20, 85, 14);
            // The reference has no converter, and its label 2 holds the source to the right of the
            // "Genlock:" caption, whereas on other boxes label 2 is a third line under the title.
            if (type == kDiagramReferenceIn) {
                QLabel* source = NewLabelAtIndex(item, this, 2, left);
                source->setText(tr("Freerun"));
                source->setGeometry(x + 87, y + 28, 85, 14);
                QLabel* genlock = NewLabelAtIndex(item, this, 3, right);
                genlock->setText(tr("Genlock:"));
                genlock->setGeometry(x + 32, y + 28, 50, 14);
            } else {
                NewLabelAtIndex(item, this, 2, right)->setGeometry(x - 83, y + 34, 85, 14);
                converter = CreateConverter(item, true);
            }
        } else {
            QLabel* format = NewLabelAtIndex(item, this, 0, left);
            format->setText(QStringLiteral("1080i29.97"));
            format->setStyleSheet(blue);
            format->setGeometry(w - 92, y + 6, 87, 14);
            QLabel* title = NewLabelAtIndex(item, this, 1, left);
            title->setText(name);
            title->setGeometry(w - 92, y + 20, 85, 14);
            NewLabelAtIndex(item, this, 2, left)->setGeometry(w - 92, y + 34, 85, 14);
            converter = CreateConverter(item, false);
        }
    }
    Register(item, converter);
    return item;
}

// An SDI box and its converter are appended together, so the same position in the two lists
// belongs to one connector. Appending to one alone would shift the pairs that follow.
void DiagramPane::Register(DiagramItem* item, ConverterItem* converter) {
    switch (item->m_type) {
    case kDiagramFrameBuffer:
        m_frameBuffer = item;
        break;
    case kDiagramSdiIn:
        m_sdiInputs.append(item);
        m_inputConverters.append(converter);
        break;
    case kDiagramSdiOut:
        m_sdiOutputs.append(item);
        m_outputConverters.append(converter);
        break;
    case kDiagramHdmiIn:
        m_hdmiIn = item, m_hdmiInConverter = converter;
        break;
    case kDiagramHdmiOut:
        m_hdmiOut = item, m_hdmiOutConverter = converter;
        break;
    case kDiagramAnalogIn:
        m_analogIn = item, m_analogInConverter = converter;
        break;
    case kDiagramAnalogOut:
        m_analogOut = item, m_analogOutConverter = converter;
        break;
    case kDiagramReferenceIn:
        m_reference = item;
        break;
    default:
        break;
    }
    // Done for each type, including those the switch passes over, since this list decides what
    // gets deleted.
    m_allItems.append(item);
    ConnectItem(item);
    if (converter) {
        m_allItems.append(converter);
        ConnectItem(converter);
    }
}

// Looks upwards for the nearest ancestor that has a ChangePane() slot. The search happens once, at
// creation, so the pane must already be under its window; if none is found, clicks lead nowhere
// but context menus still work.
void DiagramPane::ConnectItem(DiagramItem* item) {
    // The main window may hold the pane inside its central widget.
    for (QWidget* window = parentWidget(); window; window = window->parentWidget()) {
        if (window->metaObject()->indexOfSlot("ChangePane()") >= 0) {
            // The string form of connect is used because the window is known here only as a
            // QWidget with a slot found by name.
            connect(item, SIGNAL(Clicked()), window, SLOT(ChangePane()));
            break;
        }
    }
    connect(item, &DiagramItem::ContextMenuClicked, this, &DiagramPane::ContextMenu);
}

// A null sender also gives false, and type is left untouched in that case. Converters count as
// diagram items and report their own type.
bool DiagramItemTypeOf(const QObject* sender, int& type) {
    const DiagramItem* item = qobject_cast<const DiagramItem*>(sender);
    if (!item) return false;
    type = item->m_type;
    return true;
}

// --- Connectors ---------------------------------------------------------------

void DiagramPane::ConnectItems(std::vector<DiagramConnector>& out, const DiagramItem* from, const DiagramItem* to,
                               bool useDestinationY, int state) const {
    if (state == kItemStateDisabled) return;
    // Both ends take the same y, so the line is level and meets the frame buffer at the height of
    // the smaller box, not at its middle anchor.
    const int y = useDestinationY ? to->m_leftAnchor.y() : from->m_rightAnchor.y();
    QPolygon line;
    line << QPoint(from->m_rightAnchor.x(), y) << QPoint(to->m_leftAnchor.x(), y);
    out.push_back({line, state == kItemStateMismatch});
}

void DiagramPane::ConnectDualWireInItems(std::vector<DiagramConnector>& out, const DiagramItem* a,
                                         const DiagramItem* b, const DiagramItem* fb, int stateA, int stateB,
                                         double u, double v) const {
    // The first box decides whether the pair is drawn at all; a disabled second box still gets its
    // line, in the alert pen.
    if (stateA == kItemStateDisabled) return;
    const int xa = a->m_rightAnchor.x(), ya = a->m_rightAnchor.y(), yb = b->m_rightAnchor.y();
    const int xf = fb->m_leftAnchor.x();
    // u is the share of the way from the boxes to the frame buffer at which the lines bend; v is
    // how far each line moves towards the other's height. For heights 53 and 104 and v = 0.44, y1
    // is 75 and y2 is 81, so the lines enter the frame buffer 6 pixels apart.
    const int xm = int(xf * u + xa * (1 - u));
    const int y1 = int(yb * v + ya * (1 - v));
    const int y2 = int(a->m_leftAnchor.y() * v + b->m_leftAnchor.y() * (1 - v));
    QPolygon first, second;
    first << QPoint(xa, ya) << QPoint(xm, ya) << QPoint(xm, y1) << QPoint(xf, y1);
    second << QPoint(xa, yb) << QPoint(xm, yb) << QPoint(xm, y2) << QPoint(xf, y2);
    out.push_back({first, stateA == kItemStateMismatch});
    out.push_back({second, stateB == kItemStateMismatch || stateB == kItemStateDisabled});
}

void DiagramPane::ConnectDualWireOutItems(std::vector<DiagramConnector>& out, const DiagramItem* fb,
                                          const DiagramItem* a, const DiagramItem* b, int stateA, int stateB,
                                          double u, double v) const {
    const int xf = fb->m_rightAnchor.x();
    const int xa = a->m_leftAnchor.x(), ya = a->m_leftAnchor.y();
    const int xb = b->m_leftAnchor.x(), yb = b->m_leftAnchor.y();
    // Here u runs from the frame buffer to the boxes, so 0.87 bends close to the outputs,
    // mirroring 0.13 on the input side.
    const int xm = int(xa * u + xf * (1 - u));
    const int y1 = int(yb * v + ya * (1 - v));
    const int y2 = int(ya * v + yb * (1 - v));
    QPolygon first, second;
    first << QPoint(xf, y1) << QPoint(xm, y1) << QPoint(xm, ya) << QPoint(xa, ya);
    second << QPoint(xf, y2) << QPoint(xm, y2) << QPoint(xm, yb) << QPoint(xb, yb);
    out.push_back({first, stateA == kItemStateMismatch});
    out.push_back({second, stateB == kItemStateMismatch});
}

// Converters play no part: a line passes under them to the frame buffer. The result is computed
// from the current states on each call and nothing is cached.
std::vector<DiagramConnector> DiagramPane::Connectors() const {
    std::vector<DiagramConnector> out;
    if (!m_built || !m_frameBuffer) return out;
    const DeviceState& state = GetDeviceState();
    const bool quadCapable = ZKR4DeviceCanDo4KVideo(DeviceID());
    const DiagramItem* fb = m_frameBuffer;
    const auto st = [](const DiagramItem* item) { return item->m_connectionState; };

    const int inputs = int(m_sdiInputs.size());
    for (int j = 0; j < inputs;) {
        // Positions beyond the state array count as transport 0, which belongs to no group and
        // gives a single line.
        const int t = j < kMaxSdiInputs ? state.inputTransportType[j] : 0;
        const QList<DiagramItem*>& in = m_sdiInputs;
        // On a device without 4K support a quad transport value falls through to the single line
        // at the bottom.
        if (quadCapable && IsQuadTransport(t)) {
            // With fewer than four boxes left from here, this box gets no line and the next one is
            // judged by its own transport type.
            if (j + 3 < inputs) {
                // Inner pair first, then the outer pair with a bend further right, so that the
                // outer lines pass the ends of the inner ones without crossing. Boxes at heights
                // 53, 104, 155 and 206 enter at 120, 126, 132 and 138. The first box's state
                // governs all four lines.
                ConnectDualWireInItems(out, in[j + 1], in[j + 2], fb, st(in[j]), st(in[j]), 0.13, 0.44);
                ConnectDualWireInItems(out, in[j], in[j + 3], fb, st(in[j]), st(in[j]), 0.17, 0.44);
                j += 4;
            } else {
                j += 1;
            }
        } else if (IsDualTransport(t)) {
            // A last box without a partner gets no line: with two inputs and j = 1, 2 < 2 fails.
            if (j + 1 < inputs) {
                ConnectDualWireInItems(out, in[j], in[j + 1], fb, st(in[j]), st(in[j + 1]), 0.13, 0.44);
                j += 2;
            } else {
                j += 1;
            }
        } else {
            ConnectItems(out, in[j], fb, false, st(in[j]));
            j += 1;
        }
    }
    // Either pointer is null when the device has no such connector.
    for (const DiagramItem* item : {m_hdmiIn, m_analogIn})
        if (item) ConnectItems(out, item, fb, false, st(item));

    const int outputs = int(m_sdiOutputs.size());
    for (int j = 0; j < outputs;) {
        // Transport is looked up by list position, not by the item's index. After a group of four,
        // position 4 is judged by its own entry.
        const int t = j < kMaxSdiOutputs ? state.outputTransportType[j] : 0;
        const QList<DiagramItem*>& o = m_sdiOutputs;
        if (quadCapable && IsQuadTransport(t)) {
            if (j + 3 < outputs) {
                ConnectDualWireOutItems(out, fb, o[j + 1], o[j + 2], st(o[j]), st(o[j + 1]), 0.87, 0.44);
                ConnectDualWireOutItems(out, fb, o[j], o[j + 3], st(o[j]), st(o[j + 1]), 0.83, 0.44);
                j += 4;
            } else {
                j += 1;
            }
        } else if (IsDualTransport(t)) {
            if (j + 1 < outputs) {
                ConnectDualWireOutItems(out, fb, o[j], o[j + 1], st(o[j]), st(o[j + 1]), 0.87, 0.44);
                j += 2;
            } else {
                j += 1;
            }
        } else {
            ConnectItems(out, o[j], fb, false, st(o[j]));
            j += 1;
        }
    }
    // The line starts at the frame buffer, whose anchor is at its middle, so the destination's
    // height is used to keep it level with the output box.
    for (const DiagramItem* item : {m_hdmiOut, m_analogOut})
        if (item) ConnectItems(out, fb, item, true, st(item));
    return out;
}

// Runs before the child widgets are painted, which is why boxes and converters cover the lines.
void DiagramPane::paintEvent(QPaintEvent*) {
    const std::vector<DiagramConnector> connectors = Connectors();
    if (connectors.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DiagramConnector& c : connectors) {
        painter.setPen(c.alert ? m_alertPen : m_normalPen);
        painter.drawPolyline(c.points);
    }
}
