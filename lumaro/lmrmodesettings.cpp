/*
 * Runs the settings area of the viewer: one page per viewer mode, the audio meters beside it and a
 * strip with notices below. updateEditInfo drives it: on a mode change it saves the widgets under
 * the old mode, then loads the new mode's values from QSettings and passes them to the viewer
 * state. The user's changes travel through the slots to QSettings, the viewer state or both.
 * m_currentMode is -1 until the first mode is known, and until then no mode settings are saved or
 * passed on. Capture matters are forwarded to the capture setup.
 */
#include "lmrmodesettings.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "lmraudiochannelgroup.h"
#include "lmrcapturesetup.h"
#include "lmrpreferences.h"
#include "lmrviewerstate.h"
#include "streamsdataframework.h"
#include "streamsfourcc.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"

namespace {

// Heights of this area with the settings hidden and shown. setSettingsVisible gives the rest of
// the viewer's default height to the pane above.
constexpr int kSplitterBottomMin = 69;        // gViewerSplitterBottomMin
constexpr int kSplitterBottomPreferred = 236;  // gViewerSplitterBottomPreferred

// Takes exactly four characters plus the closing zero; a literal of another length does not
// compile.
constexpr unsigned int F(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

// Fills in both numbers before the common prefix is added: mode 2 and channel 5 give
// "mode_2_audio_meter_on_5". Changing a format text orphans the values users have already stored.
QString Key(const QString& format, int a, int b) { return LmrModeSettings::settingsString(format.arg(a).arg(b)); }
QString MeterOnKey(int mode, int channel) {
  return Key(QStringLiteral("mode_%1_audio_meter_on_%2"), mode, channel);
}
QString MeterPairedKey(int mode, int channel) {
  return Key(QStringLiteral("mode_%1_audio_meter_paired_%2"), mode, channel);
}

// The user's choice between a label and a menu, aligned left.
QLabel* RightLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

// The viewer state may be null; the area then has no meters and the slots leave the state alone.
// The widgets must exist before the settings are loaded into them.
LmrModeSettings::LmrModeSettings(QWidget* parent, LmrViewerState* viewerState)
    : QGroupBox(parent), m_viewerState(viewerState) {
  initMainInterface();
  loadPersistantGUISettings();
}

LmrModeSettings::~LmrModeSettings() = default;

QString LmrModeSettings::settingsString(QString name) {
  return LmrPreferences::settingsString(QStringLiteral("viewer"), name);
}

// Clips with one of these codes can be played at another rate; the menu then offers a list of
// rates.
bool LmrModeSettings::canDoOptionRateChange(unsigned int fourcc) {
  static const unsigned int codes[] = {F("24BG"), F("BGRA"), F("C10h"), F("C10s"), F("R10g"), F("R10k")};
  for (unsigned int code : codes)
    if (code == fourcc) return true;
  return false;
}

// Group 3 has the rate items, group 1 only Auto and No Video. The number is part of the settings
// key, so each group remembers its own choice.
int LmrModeSettings::getVideoOptionsGroupForClip(const LmrEditInfo& info) {
  return canDoOptionRateChange(info.videoFcc()) ? 3 : 1;
}

// The data of a video option item. Category 1 holds 0 for Auto or 1 for No Video; category 2 holds
// a rate code.
QVariantList LmrModeSettings::MakeVariantList(int category, int value) { return QVariantList{category, value}; }

void LmrModeSettings::initMainInterface() {
  // Read once, here. The meters are built for this count and every later loop over them relies on
  // it, so a change in the audio format does not reach them.
  m_channelCount = m_viewerState != nullptr ? m_viewerState->audioFormat.GetChannelCount() : 0;

  m_metersBox = new QWidget(this);
  auto* metersLayout = new QHBoxLayout(m_metersBox);
  metersLayout->setContentsMargins(14, 13, 14, 0);
  metersLayout->setSpacing(1);
  m_meters = new LmrAudioChannelGroup(this, int(m_channelCount));
  // Equal minimum and maximum fix the width at 16 pixels per channel, so 8 channels take 128.
  m_meters->setMinimumWidth(16 * int(m_channelCount));
  m_meters->setMaximumWidth(16 * int(m_channelCount));
  m_meters->setMinimumHeight(174);
  metersLayout->addWidget(m_meters, 0, Qt::AlignTop);
  metersLayout->addStretch();

  m_capturePage = new QWidget(this);
  auto* captureLayout = new QVBoxLayout(m_capturePage);
  captureLayout->setContentsMargins(7, 12, 14, 7);
  m_captureSetup = new LmrCaptureSetup(this, m_viewerState);
  captureLayout->addWidget(m_captureSetup);
  captureLayout->addStretch();

  m_playbackPage = new QWidget(this);
  auto* playbackLayout = new QVBoxLayout(m_playbackPage);
  playbackLayout->setContentsMargins(20, 16, 14, 7);
  auto* optionsRow = new QHBoxLayout;
  optionsRow->addWidget(new QLabel(tr("Video Options:"), m_playbackPage), 0, Qt::AlignLeft | Qt::AlignVCenter);
  m_videoOptions = new VyxComboBox(m_playbackPage);
  m_videoOptions->setMinimumWidth(138);
  m_videoOptions->setMaximumWidth(138);
  // These first items carry no data, so picking one does nothing until
  // updateVideoOptionsMenuForClip has rebuilt the menu.
  m_videoOptions->addItem(tr("Auto"));
  m_videoOptions->addItem(tr("No Video"));
  optionsRow->addWidget(m_videoOptions, 0, Qt::AlignLeft | Qt::AlignVCenter);
  optionsRow->addStretch();
  optionsRow->addSpacing(13);
  playbackLayout->addLayout(optionsRow);
  playbackLayout->addStretch();

  m_ettPage = new QWidget(this);
  auto* ettLayout = new QVBoxLayout(m_ettPage);
  ettLayout->setContentsMargins(0, 16, 14, 7);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(5);
  grid->setVerticalSpacing(5);
  grid->addWidget(RightLabel(tr("Operation Type"), m_ettPage), 0, 0);
  m_operation = new VyxComboBox(m_ettPage);
  // The slot works with the item's index, 0 for Insert and 1 for Assemble, so the order of the
  // items matters.
  m_operation->addItem(tr("Insert"), 0);
  m_operation->addItem(tr("Assemble"), 1);
  grid->addWidget(m_operation, 0, 1);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(0);
  m_video = new VyxCheckBox(tr("Video"), m_ettPage);
  m_video->setChecked(true);
  m_preview = new VyxCheckBox(tr("Preview"), m_ettPage);
  boxes->addWidget(m_video);
  boxes->addSpacing(20);
  boxes->addWidget(m_preview);
  boxes->addStretch();
  grid->addLayout(boxes, 1, 1);
  grid->addItem(new QSpacerItem(10, 53), 2, 0);
  QLabel* clipRateLabel = RightLabel(tr("Clip Rate"), m_ettPage);
  clipRateLabel->setMinimumWidth(110);
  QLabel* deckRateLabel = RightLabel(tr("Deck Rate"), m_ettPage);
  deckRateLabel->setMinimumWidth(110);
  m_clipRate = new QLineEdit(m_ettPage);
  m_clipRate->setReadOnly(true);
  m_deckRate = new QLineEdit(m_ettPage);
  m_deckRate->setReadOnly(true);
  grid->addWidget(clipRateLabel, 3, 0);
  grid->addWidget(m_clipRate, 3, 1);
  grid->addWidget(deckRateLabel, 4, 0);
  grid->addWidget(m_deckRate, 4, 1);
  ettLayout->addLayout(grid);
  ettLayout->addStretch();

  m_pages = new QStackedWidget(this);
  // setViewerMode uses the mode's number as the page index, so the pages must be added in the
  // order of those numbers.
  m_pages->addWidget(m_capturePage);
  m_pages->addWidget(m_playbackPage);
  m_pages->addWidget(m_ettPage);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  top->addWidget(m_pages);
  top->addWidget(m_metersBox, 0, Qt::AlignLeft);
  layout->addLayout(top);
  auto* strip = new QFrame(this);
  strip->setObjectName(QStringLiteral("iconStripFrame"));
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  m_icon = new QLabel(strip);
  m_leftText = new QLabel(strip);
  m_leftText->setObjectName(QStringLiteral("yellowText"));
  m_rightText = new QLabel(strip);
  m_rightText->setObjectName(QStringLiteral("yellowText"));
  stripLayout->addSpacing(10);
  stripLayout->addWidget(m_icon);
  stripLayout->addSpacing(10);
  stripLayout->addWidget(m_leftText);
  stripLayout->addStretch();
  stripLayout->addWidget(m_rightText);
  stripLayout->addSpacing(10);
  layout->addWidget(strip);
  setMinimumHeight(kSplitterBottomPreferred);

  // Connected after everything is built: the first item added to a combo box changes its index,
  // and ettOperationTypeChanged would run before m_video exists. activated reports the user's
  // picks only, while currentIndexChanged also reports changes made by code; the load methods
  // depend on that difference.
  connect(m_videoOptions, SIGNAL(activated(int)), this, SLOT(videoOptionsMenuChanged(int)));
  connect(m_operation, SIGNAL(currentIndexChanged(int)), this, SLOT(ettOperationTypeChanged(int)));
  connect(m_video, SIGNAL(stateChanged(int)), this, SLOT(ettVideoArmChanged(int)));
  connect(m_preview, SIGNAL(stateChanged(int)), this, SLOT(ettPreviewChanged(int)));
  connect(m_captureSetup, SIGNAL(requestStop(QString)), this, SLOT(passOnRequestStop(QString)));
  connect(m_meters, SIGNAL(channelsChanged()), this, SLOT(audioMetersChanges()));
}

void LmrModeSettings::loadPersistantGUISettings() { m_captureSetup->loadPersistantGUISettings(); }

// Stores the current mode as well, which otherwise happens only when it is left. sync() writes the
// settings out at once.
void LmrModeSettings::savePersistantGUISettings() {
  m_captureSetup->savePersistantGUISettings();
  if (m_currentMode != -1) savePersistantModeSettings(LMR::ViewerMode(m_currentMode));
  QSettings().sync();
}

// Only turns the page; the mode's settings are exchanged in updateEditInfo. A mode without a page
// leaves the present one showing.
void LmrModeSettings::setViewerMode(LMR::ViewerMode mode) {
  if (int(mode) >= 0 && int(mode) < m_pages->count()) m_pages->setCurrentIndex(int(mode));
}

void LmrModeSettings::updateEditInfo(const LmrEditInfo& info) {
  m_captureSetup->updateEditInfo(info);
  if (info.changed() == EditInfoChangedMode) {
    // Saving comes first because the meters still show the mode being left. Loading first would
    // store the new mode's values under the old mode's keys.
    if (m_currentMode != -1) savePersistantModeSettings(LMR::ViewerMode(m_currentMode));
    m_currentMode = info.mode();
    loadPersistantModeSettings(LMR::ViewerMode(m_currentMode));
  } else if (info.changed() == EditInfoChangedClip && info.mode() == LMR::ViewerModePlayback) {
    // A clip can arrive for playback while another mode is still current, so the change of mode is
    // made up for here.
    if (m_currentMode != LMR::ViewerModePlayback) {
      if (m_currentMode != -1) savePersistantModeSettings(LMR::ViewerMode(m_currentMode));
      m_currentMode = LMR::ViewerModePlayback;
      loadPersistantModeSettings(LMR::ViewerModePlayback);
    }
    // The menu is rebuilt first, because the stored choice is looked up among its items.
    updateVideoOptionsMenuForClip(info);
    loadPersistantVideoOptionsForClip(info);
  }
}

// The keys contain the mode, so each mode keeps its own set of channels.
void LmrModeSettings::savePersistantModeSettings(LMR::ViewerMode mode) {
  QSettings settings;
  for (unsigned int i = 0; i < m_channelCount; ++i) {
    settings.setValue(MeterOnKey(mode, int(i)), m_meters->isOn(int(i)) ? 1 : 0);
    settings.setValue(MeterPairedKey(mode, int(i)), m_meters->isPaired(int(i)) ? 1 : 0);
  }
  if (mode == LMR::ViewerModeEditToTape)
    settings.setValue(settingsString(QStringLiteral("ett_operation_index")), m_operation->currentIndex());
}

void LmrModeSettings::loadPersistantModeSettings(LMR::ViewerMode mode) {
  QSettings settings;
  // Stored as integers 1 or 0; read as booleans so that "true" counts too.
  auto flag = [&](const QString& key) { return settings.value(key, true).toBool(); };
  switch (mode) {
    case LMR::ViewerModeEditToTape: {
      m_meters->setPairingEnabled(false);
      m_meters->setPairedAll(false);
      m_meters->setForceSelectAll(false);
      int index = settings.value(settingsString(QStringLiteral("ett_operation_index")), 0).toInt();
      // Setting the index it already has emits no signal, so the slot is called by hand; otherwise
      // the enabled states and the viewer state would not follow the loaded operation.
      if (index == m_operation->currentIndex())
        ettOperationTypeChanged(index);
      else
        m_operation->setCurrentIndex(index);
      break;
    }
    case LMR::ViewerModePlayback:
      m_meters->setPairingEnabled(false);
      m_meters->setPairedAll(false);
      m_meters->setMeterEnable(true);
      m_meters->setForceSelectAll(true);
      m_videoOptions->setCurrentIndex(settings.value(settingsString(QStringLiteral("play_video_options")), 0).toInt());
      break;
    case LMR::ViewerModeCapture:
      m_meters->setPairingEnabled(true);
      m_meters->setMeterEnable(true);
      m_meters->setForceSelectAll(false);
      for (unsigned int i = 0; i < m_channelCount; ++i) m_meters->setPaired(int(i), flag(MeterPairedKey(mode, int(i))));
      break;
    default:
      break;
  }
  // A channel with no stored value counts as on. The values are then passed on to wherever the
  // mode needs them.
  for (unsigned int i = 0; i < m_channelCount; ++i) m_meters->setOn(int(i), flag(MeterOnKey(mode, int(i))));
  encodeMeterValues(mode);
}

// Each mode keeps its channels elsewhere: capture in QSettings, playback as one flag in the
// framework record, edit to tape as one flag per channel in the viewer state.
void LmrModeSettings::encodeMeterValues(LMR::ViewerMode mode) {
  switch (mode) {
    case LMR::ViewerModeCapture: {
      QSettings settings;
      for (unsigned int i = 0; i < m_channelCount; ++i) {
        settings.setValue(MeterOnKey(mode, int(i)), m_meters->isOn(int(i)) ? 1 : 0);
        settings.setValue(MeterPairedKey(mode, int(i)), m_meters->isPaired(int(i)) ? 1 : 0);
      }
      break;
    }
    case LMR::ViewerModePlayback: {
      if (m_viewerState == nullptr) break;
      // The record is read in full, changed in one field and set again, so its other fields keep
      // their values.
      StreamsDataFramework record;
      m_viewerState->Query(record);
      // Playback has one switch for the whole group, taken from channel 0. Without channels it is
      // off.
      bool on = m_channelCount > 0 && m_meters->isOn(0);
      record.SetType(StreamsDataFramework::kAudioMeters, on ? 1LL : 0LL);
      m_viewerState->Set(record);
      break;
    }
    case LMR::ViewerModeEditToTape:
      if (m_viewerState == nullptr) break;
      // At most 16 flags are written, however many channels there are.
      for (unsigned int i = 0; i < m_channelCount && i < 16; ++i) m_viewerState->ettAudioArmed[i] = m_meters->isOn(int(i));
      break;
    default:
      break;
  }
}

void LmrModeSettings::updateVideoOptionsMenuForClip(const LmrEditInfo& info) {
  // Kept because videoOptionsMenuChanged needs the clip to know which group a choice is stored
  // under.
  m_editInfo = info;
  m_videoOptions->clear();
  m_videoOptions->addItem(tr("Auto"), MakeVariantList(1, 0));
  m_videoOptions->addItem(tr("No Video"), MakeVariantList(1, 1));
  if (getVideoOptionsGroupForClip(info) != 3) return;
  m_videoOptions->addSeparator();
  static const struct {
    const char* text;
    int rate;
  } rates[] = {{"23.98 fps", 7},  {"24.00 fps", 8},  {"25.00 fps", 9},  {"29.97 fps", 10},
               {"30.00 fps", 11}, {"50.00 fps", 14}, {"59.94 fps", 15}, {"60.00 fps", 16}};
  for (const auto& r : rates) m_videoOptions->addItem(tr(r.text), MakeVariantList(2, r.rate));
}

// Looks for the choice stored for the clip's group, then for that of group 1, and settles for the
// first item. With nothing stored, the defaults lead to Auto.
void LmrModeSettings::loadPersistantVideoOptionsForClip(const LmrEditInfo& info) {
  int category = 1, value = 0;
  getPreferenceForVideoOption(getVideoOptionsGroupForClip(info), category, value);
  int index = m_videoOptions->indexOfItemMatchingData(MakeVariantList(category, value));
  if (index < 0) {
    getPreferenceForVideoOption(1, category, value);
    index = m_videoOptions->indexOfItemMatchingData(MakeVariantList(category, value));
  }
  if (index < 0) index = 0;
  m_videoOptions->setCurrentIndex(index);
  // Setting the index by code does not emit activated, so the slot is called here. It also stores
  // the choice, so after a fallback the clip's group takes over the item now shown.
  videoOptionsMenuChanged(index);
}

// Returns category 1 and value 0, the Auto item, when nothing is stored. Group 3 reads the keys
// made from "mode_1_cat_3_options_op" and "mode_1_cat_3_options_val".
void LmrModeSettings::getPreferenceForVideoOption(int group, int& category, int& value) {
  QSettings settings;
  category = settings.value(Key(QStringLiteral("mode_%1_cat_%2_options_op"), 1, group), 1).toInt();
  value = settings.value(Key(QStringLiteral("mode_%1_cat_%2_options_val"), 1, group), 0).toInt();
}

void LmrModeSettings::setPreferenceForVideoOption(int group, int category, int value) {
  QSettings settings;
  settings.setValue(Key(QStringLiteral("mode_%1_cat_%2_options_op"), 1, group), category);
  settings.setValue(Key(QStringLiteral("mode_%1_cat_%2_options_val"), 1, group), value);
}

void LmrModeSettings::videoOptionsMenuChanged(int index) {
  QVariant data = m_videoOptions->itemData(index);
  // An index of -1, or an item without a pair of numbers, ends here with nothing stored or
  // changed.
  if (data.typeId() != QMetaType::QVariantList) return;
  QVariantList pair = data.toList();
  if (pair.size() != 2) return;
  int category = pair[0].toInt(), value = pair[1].toInt();
  setPreferenceForVideoOption(getVideoOptionsGroupForClip(m_editInfo), category, value);
  if (m_viewerState == nullptr) return;
  StreamsDataFramework record;
  m_viewerState->Query(record);
  // The dialog stores the desktop display as a boolean.
  record.SetType(StreamsDataFramework::kDesktopVideo, LmrPreferences::enableCanvasDisplay() ? 1LL : 0LL);
  // The item "29.97 fps" holds 2 and 10, which gives override mode 2 with rate code 10.
  if (category == 2) {
    record.SetType(StreamsDataFramework::kRateOverrideMode, 2LL);
    record.SetType(StreamsDataFramework::kRateCode, (long long)value);
    record.SetType(StreamsDataFramework::kRateOverrideSet, 1LL);
  } else if (category == 1) {
    // Auto and No Video both reset the rate code, so a rate chosen earlier does not linger. They
    // differ in the last field: 1 for Auto, 0 for No Video.
    record.SetType(StreamsDataFramework::kRateOverrideMode, 1LL);
    record.SetType(StreamsDataFramework::kRateCode, 0LL);
    record.SetType(StreamsDataFramework::kRateOverrideSet, value == 1 ? 0LL : 1LL);
  }
  m_viewerState->Set(record);
}

// An assemble edit replaces all tracks on the tape, so the choice of video and channels is locked.
// Only the enabled state changes; the video box keeps its check mark for the return to Insert.
void LmrModeSettings::ettOperationTypeChanged(int index) {
  bool assemble = index == 1;
  m_video->setEnabled(!assemble);
  m_meters->setMeterEnable(!assemble);
  m_preview->setEnabled(true);
  if (m_viewerState != nullptr) m_viewerState->ettOperation = index;
}

void LmrModeSettings::ettVideoArmChanged(int state) {
  if (m_viewerState != nullptr) m_viewerState->ettVideoArmed = state != 0;
}

void LmrModeSettings::ettPreviewChanged(int state) {
  if (m_viewerState != nullptr) m_viewerState->ettPreview = state != 0;
}

// Repeated calls with the same value do nothing. The two sizes sent add up to the viewer's default
// height: 700 would give 631 and 69 when hiding. The strip with the notices stays visible.
void LmrModeSettings::setSettingsVisible(bool visible) {
  if (visible == m_settingsVisible) return;
  int height = LMR::Size::viewerDefault.height();
  if (!visible) {
    m_pages->hide();
    m_meters->hide();
    // Lowered before the signal, since a splitter does not shrink a widget below its minimum
    // height.
    setMinimumHeight(kSplitterBottomMin);
    emit updateSplitterSize(QList<int>{height - kSplitterBottomMin, kSplitterBottomMin});
  } else {
    m_pages->show();
    m_meters->show();
    setMinimumHeight(kSplitterBottomPreferred);
    emit updateSplitterSize(QList<int>{height - kSplitterBottomPreferred, kSplitterBottomPreferred});
  }
  // Changes after the signal, so a slot connected directly still sees the old value.
  m_settingsVisible = visible;
}

void LmrModeSettings::disclosureClicked() { setSettingsVisible(!settingsVisible()); }

// An index of -1 stands for no device and hides the capture setup. In playback the menu is rebuilt
// and the stored video option applied again.
void LmrModeSettings::startupDevice(int index) {
  if (m_captureSetup == nullptr) return;
  m_captureSetup->startupDevice(index);
  m_captureSetup->setVisible(index != -1);
  if (m_viewerState != nullptr && m_viewerState->getMode() == LMR::ViewerModePlayback) {
    updateVideoOptionsMenuForClip(m_editInfo);
    loadPersistantVideoOptionsForClip(m_editInfo);
  }
}

void LmrModeSettings::shutdownDevice(int index) { m_captureSetup->shutdownDevice(index); }

void LmrModeSettings::setCapturing(bool capturing) {
  if (m_captureSetup != nullptr) m_captureSetup->setCapturing(capturing);
}

bool LmrModeSettings::capturing() const { return m_captureSetup != nullptr && m_captureSetup->capturing(); }

QString LmrModeSettings::scriptSetUserParam(QString name, const QVariant& value) {
  return m_captureSetup->scriptSetUserParam(name, value);
}

// A null text or path leaves that part as it is, while an empty text that is not null clears it.
// The icon's visibility is set on every call.
void LmrModeSettings::setNotificationArea(bool showIcon, QString rightText, QString leftText, QString iconPath) {
  if (!rightText.isNull()) m_rightText->setText(rightText);
  if (!leftText.isNull()) m_leftText->setText(leftText);
  if (!iconPath.isNull()) m_icon->setPixmap(QPixmap(iconPath));
  m_icon->setVisible(showIcon);
}

// The record holds 16 levels; a device with more channels shows the first 16.
void LmrModeSettings::updateVUMeters(AudioMeterData data) {
  for (unsigned int i = 0; i < m_channelCount && i < 16; ++i) m_meters->setValue(int(i), data.level[i]);
}

void LmrModeSettings::bumpTakeCount() { m_captureSetup->bumpTakeCount(); }
void LmrModeSettings::setClipRateText(QString text) { m_clipRate->setText(text); }
void LmrModeSettings::setDeckRateText(QString text) { m_deckRate->setText(text); }
void LmrModeSettings::passOnRequestStop(QString reason) { emit requestStop(reason); }

// Before the first mode is known there is no mode to file the channels under, so the change is not
// passed on.
void LmrModeSettings::audioMetersChanges() {
  if (m_currentMode != -1) encodeMeterValues(LMR::ViewerMode(m_currentMode));
}
