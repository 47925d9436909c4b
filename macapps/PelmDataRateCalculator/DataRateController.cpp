/*
 * Builds the calculator window, restores its selections from QSettings and turns them into
 * formatted data rates and a storage total. Each selection is held as an index, used both for the
 * popup row and for the value table or descriptor lookup behind it. A change by the user updates
 * the member, writes the store and ends in doCalculations, which reads the members and not the
 * widgets. Video settings also pass through updatePresetsPopup, so that the preset menu can follow
 * them. Construction has a fixed order: value tables, widgets, stored selections, unit sizes,
 * first calculation, and the presets controller last.
 */
#include "DataRateController.h"

#include "PopupButton.h"
#include "VidPresetsController.h"
#include "VideoFormatDescriptor.h"
#include "VyxClickURLView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

// The first three texts are both settings keys and the keys of a preset map, so changing one cuts
// off stored settings and any preset saved under it. Geometry, compression and frame rate are
// stored as descriptor keys and survive a reordering of their tables.
const char kGeometryKey[] = "Video Frame Geometry";
const char kCompressionKey[] = "Compression Type";
const char kFrameRateKey[] = "Video Frame Rate";
// Sample rate, sample bits, channels and duration are stored as plain list indices: inserting or
// reordering entries in init changes what a stored number means, appending does not.
const char kSampleRateKey[] = "Audio Sample Rate";
const char kSampleBitsKey[] = "Audio Sample Bits";
const char kChannelsKey[] = "Audio Channels";
const char kDurationKey[] = "Duration";
const char kMultiplierKey[] = "Multiplier";
const char kUnitsKey[] = "DisplayUnits";

// These defaults are descriptor keys, 29 included, and not indices. The descriptor tables must
// know all three, because awakeFromNib uses their lookup result as the last fallback.
const char kDefaultGeometry[] = "hd1080";
const char kDefaultCompression[] = "yuv8b";
constexpr int kDefaultFrameRate = 29;

// The registered defaults: what a key reads as while the store has no value.
QVariant RegisteredDefault(const QString& key) {
    // Built once, on first use. The numbers are indices into the lists of init: 2 is 48.0 KHz, 3
    // is 24 bits, 1 is two channels, 4 is one hour; units 1 is kDecimalBytes. A key left out here
    // would read as an invalid QVariant, which converts to 0.
    static const QVariantMap defaults = {
        {kGeometryKey, QString(kDefaultGeometry)},
        {kCompressionKey, QString(kDefaultCompression)},
        {kFrameRateKey, kDefaultFrameRate},
        {kSampleRateKey, 2},
        {kSampleBitsKey, 3},
        {kChannelsKey, 1},
        {kDurationKey, 4},
        {kMultiplierKey, 1.0},
        {kUnitsKey, 1},
    };
    return defaults.value(key);
}

// A default-constructed QSettings takes its location from the application's organization and
// application names, so both must be set before the window is built.
QVariant StoredValue(const QString& key) { return QSettings().value(key, RegisteredDefault(key)); }

// A stored list index, or the registered default when the store holds
// something that is not an index of the list.
int StoredIndex(const QString& key, int count) {
    // toInt reports text that is no number through ok. With five sample rates a stored 4 is kept,
    // while 5, -1 or "abc" gives the default 2; the store itself is left as it was.
    bool ok = false;
    const int index = StoredValue(key).toInt(&ok);
    return ok && index >= 0 && index < count ? index : RegisteredDefault(key).toInt();
}

// This and the four helpers below copy the text out of a stack buffer into a QString, so the
// result outlives the call.
QString SizeKey(int ndx) {
    char text[kVideoDescriptorTextSize];
    VideoSizeKeyAtNdx(ndx, text);
    return QString::fromUtf8(text);
}
QString SizeName(int ndx) {
    char text[kVideoDescriptorTextSize];
    VideoSizeNameAtNdx(ndx, text);
    return QString::fromUtf8(text);
}
QString CodecKey(int ndx) {
    char text[kVideoDescriptorTextSize];
    VideoCodecKeyAtNdx(ndx, text);
    return QString::fromUtf8(text);
}
QString CodecName(int ndx) {
    char text[kVideoDescriptorTextSize];
    VideoCodecNameAtNdx(ndx, text);
    return QString::fromUtf8(text);
}
QString RateName(int ndx) {
    char text[kVideoDescriptorTextSize];
    VideoRateNameAtNdx(ndx, text);
    return QString::fromUtf8(text);
}

// Made without a parent: the form layout it is added to hands it to the group box, which then owns
// it. The same holds for the fields from NewResultField.
QComboBox* NewPopup(const char* name) {
    auto* popup = new QComboBox;
    popup->setObjectName(QLatin1String(name));
    popup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return popup;
}

QLabel* NewResultField(const char* name) {
    auto* field = new QLabel;
    field->setObjectName(QLatin1String(name));
    field->setFrameShape(QFrame::StyledPanel);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Results cannot be edited but can be selected with the mouse for copying.
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->setMinimumWidth(180);
    return field;
}

}  // namespace

// Kept outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// must be used at global scope. It has to run before awakeFromNib opens the help page.
static void InitResources() { Q_INIT_RESOURCE(PelmDataRateCalculator); }

// init must come before awakeFromNib, which fills the popups from the title lists and checks
// stored indices against the sizes of the value lists.
DataRateController::DataRateController(QWidget* parent) : QMainWindow(parent) {
    InitResources();
    init();
    awakeFromNib();
}

DataRateController::~DataRateController() = default;

// Fills the lists and gives the audio, duration, multiplier and unit members their defaults;
// awakeFromNib then replaces these with the stored selections. The three video indices stay 0
// until then, as they need a descriptor lookup.
void DataRateController::init() {
    // Titles and values are parallel lists sharing one index, so an entry must be added to or
    // removed from both at the same place.
    m_sampleRateTitles = {"32.0 KHz", "44.1 KHz", "48.0 KHz", "88.2 KHz", "96.0 KHz"};
    m_sampleRateValues = {32000.f, 44100.f, 48000.f, 88200.f, 96000.f};
    m_audioBitsTitles = {" 8", "16", "20", "24", "32"};
    // Bytes one sample occupies, not bits: 20-bit samples are counted in three bytes, as 24-bit
    // ones are.
    m_audioBitsValues = {1.f, 2.f, 3.f, 3.f, 4.f};
    m_numChannelsTitles = {"0", "2", "4", "6", "8", "10", "12", "14", "16"};
    // The entry 0 stands for no audio: it makes the audio rate 0 and leaves the total to the video
    // alone.
    m_numChannelsValues = {0.f, 2.f, 4.f, 6.f, 8.f, 10.f, 12.f, 14.f, 16.f};
    m_durationTitles = {"1 second", "1 minute", "15 minutes", "30 minutes", "1 hour",
                        "1 day",    "1 week",   "1 month",    "1 year"};
    // Seconds. A month counts as 30 days (30 * 86400 = 2592000) and a year as 365 days.
    m_durationValues = {1.f, 60.f, 900.f, 1800.f, 3600.f, 86400.f, 604800.f, 2592000.f, 31536000.f};
    m_sampleRateIndex = RegisteredDefault(kSampleRateKey).toInt();
    m_audioBitsIndex = RegisteredDefault(kSampleBitsKey).toInt();
    m_numChannelsIndex = RegisteredDefault(kChannelsKey).toInt();
    m_durationIndex = RegisteredDefault(kDurationKey).toInt();
    m_multiplier = RegisteredDefault(kMultiplierKey).toDouble();
    m_unitsSelect = RegisteredDefault(kUnitsKey).toInt();
}

QWidget* DataRateController::buildVideoBox() {
    auto* box = new QGroupBox(tr("Video"));
    auto* form = new QFormLayout(box);
    m_presetsPopup = new PopupButton;
    m_presetsPopup->setObjectName(QStringLiteral("presetsPopup"));
    // The entries are told apart by tags from EEPresetsController, since their texts are
    // translated. Nothing is connected here; the menu's holder is passed to the presets controller
    // at the end of awakeFromNib.
    QMenu* menu = m_presetsPopup->popupMenu();
    menu->setTitle(tr("Video"));
    QAction* title = menu->addAction(tr("Video Presets"));
    // Disabled, so it serves as a heading and cannot be chosen.
    title->setEnabled(false);
    PopupButton::setTag(menu->addSeparator(), EEPresetsController::kPresetsMarkerTag);
    menu->addSeparator();
    PopupButton::setTag(menu->addAction(tr("Save Preset…")), EEPresetsController::kSaveTag);
    PopupButton::setTag(menu->addAction(tr("Rename Preset")), EEPresetsController::kRenameTag);
    PopupButton::setTag(menu->addAction(tr("Delete Preset")), EEPresetsController::kDeleteTag);
    form->addRow(tr("Presets:"), m_presetsPopup);

    m_compressionPopup = NewPopup("compressionPopup");
    m_frameSizePopup = NewPopup("frameSizePopup");
    m_frameRatePopup = NewPopup("frameRatePopup");
    form->addRow(tr("Compression:"), m_compressionPopup);
    form->addRow(tr("Frame Size:"), m_frameSizePopup);
    form->addRow(tr("Frame Rate:"), m_frameRatePopup);
    // activated is emitted for a choice by the user only. The setters can therefore call
    // setCurrentIndex on the same popup without being entered again.
    connect(m_compressionPopup, &QComboBox::activated, this, &DataRateController::doCompressionPopup);
    connect(m_frameSizePopup, &QComboBox::activated, this, &DataRateController::doFrameSizePopup);
    connect(m_frameRatePopup, &QComboBox::activated, this, &DataRateController::doFrameRatePopup);
    return box;
}

QWidget* DataRateController::buildAudioBox() {
    auto* box = new QGroupBox(tr("Audio"));
    auto* form = new QFormLayout(box);
    m_sampleRatePopup = NewPopup("sampleRatePopup");
    m_audioBitsPopup = NewPopup("audioBitsPopup");
    m_numChannelsPopup = NewPopup("numChannelsPopup");
    form->addRow(tr("Sample Rate:"), m_sampleRatePopup);
    form->addRow(tr("Sample Size (bits):"), m_audioBitsPopup);
    form->addRow(tr("Channels:"), m_numChannelsPopup);
    connect(m_sampleRatePopup, &QComboBox::activated, this, &DataRateController::doSampleRatePopup);
    connect(m_audioBitsPopup, &QComboBox::activated, this, &DataRateController::doAudioBitsPopup);
    connect(m_numChannelsPopup, &QComboBox::activated, this, &DataRateController::doNumChannelsPopup);
    return box;
}

QWidget* DataRateController::buildTotalBox() {
    auto* box = new QGroupBox(tr("Storage"));
    auto* form = new QFormLayout(box);
    m_durationPopup = NewPopup("durationPopup");
    form->addRow(tr("Duration:"), m_durationPopup);
    connect(m_durationPopup, &QComboBox::activated, this, &DataRateController::doDurationPopup);
    m_multiplierField = new QLineEdit;
    m_multiplierField->setObjectName(QStringLiteral("multiplierField"));
    // Accepts 0 to 1e9 with up to six decimals and no exponent. The C locale fixes the decimal
    // point whatever the user's locale, matching how awakeFromNib writes the field and
    // doMultiplier reads it.
    auto* validator = new QDoubleValidator(0.0, 1e9, 6, m_multiplierField);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_multiplierField->setValidator(validator);
    m_multiplierField->setMaximumWidth(100);
    form->addRow(tr("Multiplier:"), m_multiplierField);
    // Emitted on Return or loss of focus once the validator accepts the text, so half-typed
    // numbers are not calculated or stored.
    connect(m_multiplierField, &QLineEdit::editingFinished, this, &DataRateController::doMultiplier);

    auto* units = new QWidget;
    auto* unitsLayout = new QVBoxLayout(units);
    unitsLayout->setContentsMargins(0, 0, 0, 0);
    m_unitsGroup = new QButtonGroup(this);
    const std::pair<int, QString> cells[] = {
        {kBinaryBytes, tr("Bytes (1 K = 1024)")},
        {kDecimalBytes, tr("Bytes (1 K = 1000)")},
        {kBits, tr("Bits (1 K = 1000)")},
    };
    for (const auto& [tag, title] : cells) {
        auto* cell = new QRadioButton(title);
        cell->setObjectName(QStringLiteral("unitsCell%1").arg(tag));
        // The button's id is its Units value. That same number is stored, passed to doUnitsSwitch
        // and used to pick the unit word in makeDataRateString.
        m_unitsGroup->addButton(cell, tag);
        unitsLayout->addWidget(cell);
    }
    form->addRow(tr("Units:"), units);
    connect(m_unitsGroup, &QButtonGroup::idClicked, this, &DataRateController::doUnitsSwitch);
    return box;
}

QWidget* DataRateController::buildResultsBox() {
    auto* box = new QGroupBox(tr("Results"));
    auto* form = new QFormLayout(box);
    m_videoRateField = NewResultField("videoRateField");
    m_audioRateField = NewResultField("audioRateField");
    m_totalField = NewResultField("totalField");
    form->addRow(tr("Video Data Rate:"), m_videoRateField);
    form->addRow(tr("Audio Data Rate:"), m_audioRateField);
    form->addRow(tr("Total:"), m_totalField);
    return box;
}

// Creates the widgets first, then fills the popups, and only then selects rows, because an index
// can be selected only once its row exists.
void DataRateController::awakeFromNib() {
    setWindowTitle(QStringLiteral("PelmDataRateCalculator"));
    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    grid->addWidget(buildVideoBox(), 0, 0);
    grid->addWidget(buildAudioBox(), 0, 1);
    grid->addWidget(buildTotalBox(), 1, 0);
    grid->addWidget(buildResultsBox(), 1, 1);
    auto* link = new VyxClickURLView(QUrl(QStringLiteral("https://www.vyx.example/")));
    link->setObjectName(QStringLiteral("clickURLView"));
    link->setText(QStringLiteral("<b>Vyx</b> &mdash; www.vyx.example"));
    grid->addWidget(link, 2, 1, Qt::AlignRight);
    setCentralWidget(central);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Quit"), QKeySequence::Quit, qApp, &QApplication::quit);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("PelmDataRateCalculator Help"), this, &DataRateController::showHelp);

    // Rows are added in table order: the popup row is used directly as the descriptor index, so no
    // row may be skipped or sorted.
    const unsigned sizes = CountOfVideoSizeItems();
    for (unsigned i = 0; i < sizes; ++i)
        addItemWithName(m_frameSizePopup, QStringLiteral("%1x%2   %3")
                                              .arg(VideoSizeWidthAtNdx(i))
                                              .arg(VideoSizeHeightAtNdx(i))
                                              .arg(SizeName(i)));
    QStringList names;
    for (unsigned i = 0; i < CountOfVideoRateItems(); ++i) names << RateName(i);
    buildPopup(m_frameRatePopup, names);
    names.clear();
    for (unsigned i = 0; i < CountOfVideoCodecItems(); ++i) names << CodecName(i);
    buildPopup(m_compressionPopup, names);
    buildPopup(m_sampleRatePopup, m_sampleRateTitles);
    buildPopup(m_audioBitsPopup, m_audioBitsTitles);
    buildPopup(m_numChannelsPopup, m_numChannelsTitles);
    buildPopup(m_durationPopup, m_durationTitles);

    // With the Qt::Window flag the help is a window of its own, yet as a child of this one it is
    // deleted along with it.
    m_helpWindow = new QWidget(this, Qt::Window);
    m_helpWindow->setObjectName(QStringLiteral("helpWindow"));
    m_helpWindow->setWindowTitle(tr("PelmDataRateCalculator Help"));
    m_helpWindow->resize(520, 480);
    m_helpText = new QTextBrowser;
    auto* helpLayout = new QVBoxLayout(m_helpWindow);
    helpLayout->addWidget(m_helpText);
    QFile helpFile(QStringLiteral(":/PelmSystemTestDataRate.html"));
    // If the page cannot be opened the help window still works and is merely blank.
    if (helpFile.open(QIODevice::ReadOnly)) m_helpText->setHtml(QString::fromUtf8(helpFile.readAll()));

    // Selections as stored; unknown keys and indices outside their lists give
    // the registered defaults.
    int ndx = VideoCodecNdxForKey(StoredValue(kCompressionKey).toString().toUtf8().constData());
    m_compressionIndex = ndx >= 0 ? ndx : VideoCodecNdxForKey(kDefaultCompression);
    // The temporary byte array lives until the end of the full expression, so the pointer is valid
    // during the lookup; it must not be kept in a variable beyond it.
    ndx = VideoSizeNdxForKey(StoredValue(kGeometryKey).toString().toUtf8().constData());
    m_frameSizeIndex = ndx >= 0 ? ndx : VideoSizeNdxForKey(kDefaultGeometry);
    bool ok = false;
    const int rateKey = StoredValue(kFrameRateKey).toInt(&ok);
    // A stored rate that is no number takes the same way as an unknown key: -1, then the default.
    ndx = ok ? VideoRateNdxForKey(rateKey) : -1;
    m_frameRateIndex = ndx >= 0 ? ndx : VideoRateNdxForKey(kDefaultFrameRate);
    m_sampleRateIndex = StoredIndex(kSampleRateKey, m_sampleRateValues.size());
    m_audioBitsIndex = StoredIndex(kSampleBitsKey, m_audioBitsValues.size());
    m_numChannelsIndex = StoredIndex(kChannelsKey, m_numChannelsValues.size());
    m_durationIndex = StoredIndex(kDurationKey, m_durationValues.size());
    const double multiplier = StoredValue(kMultiplierKey).toDouble(&ok);
    // Texts such as "nan" and "inf" convert successfully, so ok alone would let them through into
    // the field and the total.
    m_multiplier = ok && std::isfinite(multiplier) ? multiplier : RegisteredDefault(kMultiplierKey).toDouble();
    const int units = StoredValue(kUnitsKey).toInt(&ok);
    // The group returns null for an id it does not have, which makes this the range check for the
    // stored unit.
    m_unitsSelect = ok && m_unitsGroup->button(units) ? units : RegisteredDefault(kUnitsKey).toInt();

    // Showing the restored selections emits no activated or idClicked signal, so nothing is
    // written back to the store here.
    m_compressionPopup->setCurrentIndex(m_compressionIndex);
    m_frameSizePopup->setCurrentIndex(m_frameSizeIndex);
    m_frameRatePopup->setCurrentIndex(m_frameRateIndex);
    m_sampleRatePopup->setCurrentIndex(m_sampleRateIndex);
    m_audioBitsPopup->setCurrentIndex(m_audioBitsIndex);
    m_numChannelsPopup->setCurrentIndex(m_numChannelsIndex);
    m_durationPopup->setCurrentIndex(m_durationIndex);
    m_multiplierField->setText(QString::number(m_multiplier, 'g', 10));
    m_unitsGroup->button(m_unitsSelect)->setChecked(true);

    // Must follow the choice of unit and precede the first calculation: the larger unit sizes
    // start at 0, and any positive rate would then exceed the exa step and be divided by zero.
    initSizeConstants();
    doCalculations();

    // Created last, so that currentVidSettings already gives the restored selections when the
    // controller asks for them. Until setController has been called, updatePresetsPopup does
    // nothing.
    m_ownPresets = new VidPresetsController(this, this);
    m_ownPresets->setSettingsMenuHolder(m_presetsPopup);
    m_ownPresets->awakeFromNib();
    updatePresetsPopup();
}

// Replaces whatever the popup held; row i becomes titles[i]. Filling an empty popup makes row 0
// current, so the selection has to be set afterwards.
void DataRateController::buildPopup(QComboBox* popup, const QStringList& titles) {
    popup->clear();
    popup->addItems(titles);
}

// The video slots go through the setters that setVidSettings uses too, so a choice by hand and an
// applied preset are stored and shown alike.
void DataRateController::doCompressionPopup(int index) { setCompressionIndex(index); }
void DataRateController::doFrameRatePopup(int index) { setFrameRateIndex(index); }
void DataRateController::doFrameSizePopup(int index) { setFrameSizeIndex(index); }

// Duration and the audio settings are not part of a preset, so these slots do no preset matching.
// The popup already shows the new row when the slot runs.
void DataRateController::doDurationPopup(int index) {
    m_durationIndex = index;
    QSettings().setValue(kDurationKey, index);
    doCalculations();
}

void DataRateController::doSampleRatePopup(int index) {
    m_sampleRateIndex = index;
    QSettings().setValue(kSampleRateKey, index);
    doCalculations();
}

void DataRateController::doAudioBitsPopup(int index) {
    m_audioBitsIndex = index;
    QSettings().setValue(kSampleBitsKey, index);
    doCalculations();
}

void DataRateController::doNumChannelsPopup(int index) {
    m_numChannelsIndex = index;
    QSettings().setValue(kChannelsKey, index);
    doCalculations();
}

void DataRateController::doMultiplier() {
    // Text that does not parse would give 0; through the signal only text the validator accepted
    // arrives.
    m_multiplier = QLocale::c().toDouble(m_multiplierField->text());
    QSettings().setValue(kMultiplierKey, m_multiplier);
    doCalculations();
}

void DataRateController::doUnitsSwitch(int tag) {
    m_unitsSelect = tag;
    // Changes nothing after a click, but keeps the buttons right when the method is called
    // directly. setChecked emits no idClicked, so this does not recurse.
    if (QAbstractButton* cell = m_unitsGroup->button(tag)) cell->setChecked(true);
    QSettings().setValue(kUnitsKey, tag);
    // The unit sizes must be renewed before the results are formatted, or the new unit word would
    // appear beside a number scaled by the old factor.
    initSizeConstants();
    doCalculations();
}

// The index must be a valid row. The member is set before updatePresetsPopup because
// currentVidSettings is built from the members; the two setters below keep the same order.
void DataRateController::setCompressionIndex(int index) {
    m_compressionIndex = index;
    QSettings().setValue(kCompressionKey, CodecKey(index));
    m_compressionPopup->setCurrentIndex(index);
    updatePresetsPopup();
    doCalculations();
}

void DataRateController::setFrameRateIndex(int index) {
    m_frameRateIndex = index;
    QSettings().setValue(kFrameRateKey, VideoRateKeyAtNdx(index));
    m_frameRatePopup->setCurrentIndex(index);
    updatePresetsPopup();
    doCalculations();
}

void DataRateController::setFrameSizeIndex(int index) {
    m_frameSizeIndex = index;
    QSettings().setValue(kGeometryKey, SizeKey(index));
    m_frameSizePopup->setCurrentIndex(index);
    updatePresetsPopup();
    doCalculations();
}

void DataRateController::initSizeConstants() {
    // Only binary bytes count in steps of 1024; decimal bytes and bits both use 1000.
    const double k = m_unitsSelect == kBinaryBytes ? 1024.0 : 1000.0;
    m_kiloByte = k;
    m_megaByte = k * k;
    m_gigaByte = m_megaByte * k;
    m_teraByte = m_gigaByte * k;
    m_petaByte = m_teraByte * k;
    m_exaByte = m_petaByte * k;
}

QString DataRateController::makeDataRateString(double value) const {
    // Ordered from largest to smallest because the loop stops at the first unit exceeded; in
    // another order a large value would stop at a smaller unit.
    const std::pair<double, const char*> steps[] = {
        {m_exaByte, "%3.2f E"}, {m_petaByte, "%3.2f P"}, {m_teraByte, "%3.2f T"},
        {m_gigaByte, "%3.2f G"}, {m_megaByte, "%3.2f M"}, {m_kiloByte, "%3.2f K"},
    };
    char text[128];
    std::snprintf(text, sizeof text, "%3.2f ", value);
    for (const auto& [unit, format] : steps) {
        // Strictly greater: exactly 1000 stays "1000.00 Bytes" in decimal units, while 1001
        // becomes "1.00 KBytes".
        if (value > unit) {
            std::snprintf(text, sizeof text, format, value / unit);
            break;
        }
    }
    // In the order of Units. The word follows the prefix letter directly, so K and "iBytes" join
    // to "KiBytes".
    static const char* const words[] = {"iBytes", "Bytes", "bits"};
    const int word = m_unitsSelect >= 0 && m_unitsSelect <= 2 ? m_unitsSelect : kDecimalBytes;
    return QString::fromLatin1(text) + QLatin1String(words[word]);
}

// Expects every index to lie within its list, since at() does not tolerate others; StoredIndex and
// the popups' own rows see to that.
void DataRateController::doCalculations() {
    const float sampleRate = m_sampleRateValues.at(m_sampleRateIndex);
    const float sampleBytes = m_audioBitsValues.at(m_audioBitsIndex);
    const float channels = m_numChannelsValues.at(m_numChannelsIndex);
    const float duration = m_durationValues.at(m_durationIndex);

    // Gives bytes per second, and the call also receives the address of the ratio that
    // compressionRatio() returns.
    double video = VideoDataRate(m_frameSizeIndex, m_frameRateIndex, m_compressionIndex, &videoCompressionRatio);
    // With the defaults 48000 * 3 * 2 = 288000 bytes per second.
    float audio = sampleRate * sampleBytes * channels;
    // Converted before the total is formed, so the rates and the total are all in bits. The audio
    // above becomes 2304000, shown as "2.30 Mbits/sec".
    if (m_unitsSelect == kBits) {
        video *= 8;
        audio *= 8;
    }
    m_videoRateField->setText(makeDataRateString(video) + QStringLiteral("/sec"));
    m_audioRateField->setText(makeDataRateString(audio) + QStringLiteral("/sec"));
    // The product is formed in double and narrowed to float at the end, whose roughly seven digits
    // cover the two decimals shown. The default audio alone for one hour is 288000 * 3600 =
    // 1036800000, or "1.04 GBytes".
    const float total = static_cast<float>((video + audio) * duration * m_multiplier);
    m_totalField->setText(makeDataRateString(total));
}

// Null is allowed and turns preset matching off.
void DataRateController::setController(EEPresetsController* controller) { presetsController = controller; }

void DataRateController::updatePresetsPopup() {
    if (presetsController) presetsController->selectPresetMatchingCurrentSettings();
}

QString DataRateController::suggestedNameForCurrentSettings() const {
    return SizeName(m_frameSizeIndex) + QStringLiteral(" ") + RateName(m_frameRateIndex) + QStringLiteral("  ") +
           CodecName(m_compressionIndex);
}

// Holds keys instead of indices, so a saved preset does not depend on table order. The same three
// entries are read by setVidSettings.
QVariantMap DataRateController::currentVidSettings() const {
    return {
        {kGeometryKey, SizeKey(m_frameSizeIndex)},
        {kFrameRateKey, VideoRateKeyAtNdx(m_frameRateIndex)},
        {kCompressionKey, CodecKey(m_compressionIndex)},
    };
}

void DataRateController::setVidSettings(const QVariantMap& settings) {
    // Applied through the plain setters so one change does not rematch half-way.
    EEPresetsController* presets = presetsController;
    // While this is null the setters' calls to updatePresetsPopup have no effect; the pointer must
    // be put back before the single match at the end.
    presetsController = nullptr;
    int ndx = VideoSizeNdxForKey(settings.value(kGeometryKey).toString().toUtf8().constData());
    // A setting whose key is unknown leaves the current selection alone, so a preset may apply in
    // part.
    if (ndx >= 0) setFrameSizeIndex(ndx);
    bool ok = false;
    const int rateKey = settings.value(kFrameRateKey).toInt(&ok);
    ndx = ok ? VideoRateNdxForKey(rateKey) : -1;
    if (ndx >= 0) setFrameRateIndex(ndx);
    ndx = VideoCodecNdxForKey(settings.value(kCompressionKey).toString().toUtf8().constData());
    if (ndx >= 0) setCompressionIndex(ndx);
    presetsController = presets;
    updatePresetsPopup();
    doCalculations();
}

bool DataRateController::presetEqualToPreset(const QVariantMap& a, const QVariantMap& b) const {
    // Values read back from the settings file are text: compare them as text.
    if (a.keys() != b.keys()) return false;
    // The key lists are equal here, so each lookup in b finds an entry. A frame rate held as the
    // number 29 equals one read back as the text "29".
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (it.value().toString() != b.value(it.key()).toString()) return false;
    return true;
}

void DataRateController::showHelp() {
    m_helpWindow->show();
    // Brings the window to the front when it is already open behind another.
    m_helpWindow->raise();
}

void DataRateController::closeEvent(QCloseEvent* event) {
    // Writes pending changes out now instead of leaving them to a later automatic sync.
    QSettings().sync();
    QMainWindow::closeEvent(event);
}
