/*
 * Lets the user choose a capture's file type, codec and clip name, and keeps the choices in
 * QSettings, from which getCaptureSettings builds a CaptureSettings. Menu items carry their data
 * as variant maps: the chosen file type decides which codecs are listed, and the chosen codec
 * decides how the device is set up. Edits of the name fields and boxes end in updateClipName,
 * which composes, saves and checks the name, and a two-second timer repeats that to follow the
 * disk and the device. m_built holds this back until the widgets exist, and m_saving holds back
 * saveWidgetValue while stored values are being loaded.
 */
#include "lmrcapturesetup.h"

#include <QApplication>
#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QVariantMap>

#include <memory>

#include "lmrdatasingleton.h"
#include "lmreditinfo.h"
#include "lmrmenulabel.h"
#include "lmrpreferences.h"
#include "lmrviewerstate.h"
#include "streamsclip.h"
#include "streamsdatacontrol.h"
#include "streamsdevice.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxmenu.h"
#include "lmrutils.h"
#include "streamsfilemovjournal.h"
#include "streamsfourcc.h"
#include "vyxpixelformat.h"

namespace {

// Names longer than this are quoted in the panel with their middle left out.
constexpr int kQuotedNameLength = 40;

// The text, when longer than length characters (length < 0: never), with
// its middle replaced by an ellipsis to that length.
QString elidedInTheMiddle(const QString& text, int length) {
  if (length < 0 || text.size() <= length) return text;
  // The ellipsis takes one of the length characters and the tail gets the odd one. For length 40
  // the head is 19, the tail is 20, and the result is exactly 40 characters.
  const int head = (length - 1) / 2;
  return text.left(head) + QChar(0x2026) + text.right(length - 1 - head);
}

// The array of five is four characters and the closing null, so a code of another length does not
// compile. Being constexpr, the result can serve as a case label.
constexpr unsigned int F(const char (&s)[5]) { return StreamsFourccCode(s[0], s[1], s[2], s[3]); }

QString CaptureKey(const char* name) {
  return LmrPreferences::settingsString(QStringLiteral("capture"), QString::fromLatin1(name));
}

}  // namespace

// Reads the stored values, not the widgets, so an edit counts here only once a save slot has
// written it. The defaults are what a first start sees. In the use_ values, 2 is Qt::Checked and 0
// is Qt::Unchecked, since loadPersistantGUISettings casts them straight to Qt::CheckState.
void LmrCaptureSetup::getCaptureSettings(LMR::CaptureSettings* s) {
  if (s == nullptr) return;
  QSettings settings;
  auto text = [&](const char* name, const QString& def) { return settings.value(CaptureKey(name), def).toString(); };
  auto number = [&](const char* name, int def) { return settings.value(CaptureKey(name), def).toInt(); };
  s->fullClipName = text("full_clip_name", QString());
  s->fileName = text("file_name", QString());
  s->useFileName = number("use_file_name", 2);
  s->reelName = text("reel_name", QString());
  s->useReelInClipName = number("use_reel_in_clip_name", 2);
  s->sceneName = text("scene_name", QString());
  s->useSceneInClipName = number("use_scene_in_clip_name", 0);
  s->takeName = text("take_name", QStringLiteral("01"));
  s->useTakeInClipName = number("use_take_in_clip_name", 2);
  s->capturePath = LmrPreferences::capturePath();
  LMR::fixPathForPlatform(s->capturePath, true);
  s->captureSeqPath = text("capture_path_seq", QString());
  LMR::fixPathForPlatform(s->captureSeqPath, true);
  s->fileExt = text("file_ext", QStringLiteral("mov"));
  s->fileType = text("file_type", QStringLiteral("MOV File"));
  // The default of -1 matches no menu position and makes setFileType look for the MOV type by its
  // class name.
  s->typeIndex = number("type_index", -1);
  s->captureAnc = number("capture_anc", 0);
  s->videoFormatIndex = number("video_format_index", 0);
  s->videoFormatFcc = settings.value(CaptureKey("video_format_fcc"), 0x32767579u).toUInt();
  s->videoFormatCodecNum = number("video_format_codec_num", -1);
  s->videoFormatCodecFlag = text("video_format_codec_flag", QString());
  // The audio format is fixed here and not read from the settings. Only the state of the sixteen
  // channels below varies.
  s->audioFormatIndex = 1;
  s->audioFormatFcc = 0x34326E69u;  // 24-bit little-endian PCM
  s->audioFormatCodecNum = -1;
  s->audioFormatCodecFlag.clear();
  s->audioChannels = 16;
  // Channels are handled two at a time, and both are switched on or off before either is marked as
  // paired. For c = 4 the keys end in on_4 and on_5, then paired_4 and paired_5, all under
  // viewer/mode_0. A channel with no stored value is off and unpaired.
  for (unsigned int c = 0; c < 16; c += 2) {
    for (unsigned int ch : {c, c + 1}) {
      bool on = settings.value(QStringLiteral("viewer/mode_%1_audio_meter_on_%2").arg(0).arg(ch), 0).toInt() != 0;
      s->audioBase.SetChannelEnabled(ch, on);
    }
    for (unsigned int ch : {c, c + 1}) {
      bool paired =
          settings.value(QStringLiteral("viewer/mode_%1_audio_meter_paired_%2").arg(0).arg(ch), 0).toInt() != 0;
      s->audioBase.SetChannelPaired(ch, paired);
    }
  }
}

// The 50, 59 and 60 codes share the format of 25, 29 and 30: C050 and C025 both give 39. Only
// getFramePerVertical tells them apart, with 2 for C050 and 1 for C025, so a new code needs a look
// at both tables. A code not listed gives format 0.
Vyx_VideoFormat LmrCaptureSetup::getPreferredHwVideoFormat(unsigned int fourcc) {
  struct Row {
    unsigned int code;
    int format;
  };
  static const Row rows[] = {
      {F("C023"), 37}, {F("C024"), 38}, {F("C025"), 39}, {F("C050"), 39}, {F("C029"), 40}, {F("C059"), 40},
      {F("C030"), 41}, {F("C060"), 41}, {F("C119"), 43}, {F("C120"), 44}, {F("c023"), 24}, {F("c024"), 25},
      {F("c025"), 26}, {F("c050"), 26}, {F("c029"), 27}, {F("c059"), 27}, {F("c030"), 28}, {F("c060"), 28},
      {F("c119"), 30}, {F("c120"), 31},
  };
  for (const Row& r : rows)
    if (r.code == fourcc) return Vyx_VideoFormat(r.format);
  return Vyx_VideoFormat(0);
}

// The current format matters only for the codes that can follow either depth. With an 8-bit
// current format apcn gives 2 and ap4h gives 4; with any other depth they give 1 and 8. The
// remaining codes have one fixed answer, and an unknown code gives 0.
Vyx_PixelFormat LmrCaptureSetup::getPreferredHwPixelFormat(unsigned int fourcc, Vyx_PixelFormat current) {
  bool eightBit = VyxPixelFormat(current).QueryBitDepth() == 8;
  switch (fourcc) {
    case F("v210"):
      return Vyx_PixelFormat(1);
    case F("2vuy"):
      return Vyx_PixelFormat(2);
    case F("24BG"):
    case F("BGRA"):
      return Vyx_PixelFormat(4);
    case F("R10g"):
    case F("R10k"):
      return Vyx_PixelFormat(8);
    case F("AVdn"):
    case F("apch"):
    case F("apcn"):
    case F("apco"):
    case F("apcs"):
      return Vyx_PixelFormat(eightBit ? 2 : 1);
    case F("ap4h"):
      return Vyx_PixelFormat(eightBit ? 4 : 8);
    case F("dv25"):
    case F("dv5n"):
    case F("dvh5"):
    case F("dvh6"):
      return Vyx_PixelFormat(2);
    case F("C023"): case F("C024"): case F("C025"): case F("C029"): case F("C030"):
    case F("C050"): case F("C059"): case F("C060"):
    case F("c023"): case F("c024"): case F("c025"): case F("c029"): case F("c030"):
    case F("c050"): case F("c059"): case F("c060"):
      return Vyx_PixelFormat(31);
    case F("C119"): case F("C120"): case F("c119"): case F("c120"):
      return Vyx_PixelFormat(32);
    default:
      return Vyx_PixelFormat(0);
  }
}

// Goes with getPreferredHwVideoFormat: setupPreferredHwPixelFormat hands both results to the
// device. The 119 and 120 codes count as doubled too, although they have video formats of their
// own.
int LmrCaptureSetup::getFramePerVertical(unsigned int fourcc) {
  static const unsigned int doubled[] = {F("C050"), F("C059"), F("C060"), F("C119"), F("C120"),
                                         F("c050"), F("c059"), F("c060"), F("c119"), F("c120")};
  for (unsigned int code : doubled)
    if (code == fourcc) return 2;
  return 1;
}

// ---------------------------------------------------------------------------
// Allow tables and counters.

namespace {

// Class names, compared exactly and with case. An entry here is needed but not enough:
// populateFileTypeList also asks for the right capability flags and, for one class, a fitting
// device.
const char* const captureFileTypesToAllowEntry[] = {"StreamsFileMov", "StreamsFileBmp", "StreamsFileDpx",
                                                    "StreamsFileTga", "StreamsFileDng"};

// One permission: codes from this toolkit may be offered. A toolkit of "*" accepts any toolkit,
// and a code of kAnyCode accepts any code.
struct FourccAllow {
  const char* toolkit;
  unsigned int code;
};
// Besides being the wildcard of the table below, this value is the format of the "No Video" menu
// item, where it goes with codec number -1.
constexpr unsigned int kAnyCode = 0x20202020u;
const FourccAllow captureFourccToAllowEntry[] = {
    {"Apple Vt", kAnyCode}, {"Avid DNX", kAnyCode}, {"cineform", kAnyCode}, {"mainconcept", kAnyCode},
    {"*", F("2vuy")},       {"*", F("v210")},       {"*", F("R10k")},       {"*", F("R10g")},
    {"*", F("BGRA")},
};

QString DefaultFileName() {
  return LMR::termDB.value(QStringLiteral("capture_default_file_name"), QStringLiteral("untitled"));
}

// Used to test whether a text is blank. It works on its own copy, so the names that are composed
// keep their spaces.
QString WithoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

// A nonzero answer from QueryType is a failure. It becomes an empty string here, so callers cannot
// tell a failed query from an empty entry.
QString PathText(StreamsData& data, int key, unsigned int index) {
  StreamsPath path;
  if (data.QueryType(key, path, index) != 0) return QString();
  return LMR::streamsPathToQString(path);
}

// A failed query reads as 0. genericPopulate takes a width or height of 0 as fitting every device
// format, so a size that cannot be read does not hide a codec.
long long IntAt(StreamsData& data, int key, unsigned int index) {
  long long value = 0;
  if (data.QueryType(key, value, index) != 0) return 0;
  return value;
}

// A failed count is 0, so the loops that run up to it do nothing.
long long Count(StreamsData& data, int key) {
  long long value = 0;
  if (data.QueryType(key, value) != 0) return 0;
  return value;
}

QString FourccName(unsigned int code) {
  char name[64] = {0};
  StreamsFourcc(code).QueryName(name);
  return QString::fromLatin1(name);
}

// Capabilities of every media file class, from a temporary clip.
bool QueryMediaCaps(StreamsDataMediaFeatures& caps) {
  LmrDataSingleton::instance();
  StreamsClip clip;
  return clip.Query(caps) == 0;
}

}  // namespace

bool showFileTypeForCapture(const QString& className) {
  for (const char* name : captureFileTypesToAllowEntry)
    if (className == QLatin1String(name)) return true;
  return false;
}

// One matching row is enough. A "2vuy" code passes from any toolkit, while "cineform" passes with
// any code. Passing "*" as the toolkit, as genericPopulate does for the built-in codes, can match
// only the "*" rows.
bool showFourccForCapture(unsigned int code, QString toolkit) {
  for (const FourccAllow& row : captureFourccToAllowEntry) {
    bool codeMatches = row.code == code || row.code == kAnyCode;
    bool toolkitMatches = toolkit == QLatin1String(row.toolkit) || QLatin1String(row.toolkit) == QLatin1String("*");
    if (codeMatches && toolkitMatches) return true;
  }
  return false;
}

// Keeps the width with leading zeros: "009" becomes "010", while "99" grows to "100". The sum is
// made in 64 bits, so the largest int does not overflow. Digits beyond the range of int, such as
// "99999999999", return false and leave output untouched.
bool incrementNumberInString(QString digits, QString& output) {
  bool ok = false;
  int value = digits.toInt(&ok, 10);
  if (!ok) return false;
  output = QStringLiteral("%1").arg(qlonglong(value) + 1, digits.size(), 10, QLatin1Char('0'));
  return true;
}

// Returns the carry, not success. With wrap, 'z' gives 'a' and true, 'Z' gives 'A' and true, and
// 'b' gives 'c' and false. Without wrap the letter stays at 'Z' or 'z' and there is no carry. A
// null or non-ASCII character also returns false, with output left as it was, so the caller must
// give output a value first.
bool incrementAsciiCharacter(char c, char* output, bool wrap) {
  unsigned char u = (unsigned char)c;
  if (u == 0 || (u & 0x80) != 0) return false;
  int next = u + 1;
  bool carry = false;
  if (next >= 0x5B && next <= 0x60) {
    next = wrap ? 'A' : 'Z';
    carry = wrap;
  } else if (next > 'z') {
    next = wrap ? 'a' : 'z';
    carry = wrap;
  }
  *output = char(next);
  return carry;
}

// ---------------------------------------------------------------------------
// The panel.

LmrCaptureSetup::LmrCaptureSetup(QWidget* parent, LmrViewerState* viewerState)
    : QWidget(parent), m_viewerState(viewerState) {
  // Must come before anything is loaded or saved, because settingsString builds the panel's keys
  // from the object name.
  QWidget::setObjectName(LMR::termDB.value(QStringLiteral("capture"), QStringLiteral("Capture")));
  initDevice();
  initMainInterface();
  // From here on every widget that updateClipName reads exists, and it may run.
  m_built = true;
  populateFileTypeList();
  loadPersistantGUISettings();
  // Saving is switched on only after the load. Each setText and setCheckState in the load runs the
  // same slots as typing does, and the clip names composed on the way come from half-loaded
  // fields.
  m_saving = true;
  updateTimer();
  m_timer = new QTimer(this);
  connect(m_timer, &QTimer::timeout, this, &LmrCaptureSetup::updateTimer);
  m_timer->start(2000);
}

// The constructor calls this before it makes the timer, hence the null test. Called from
// startupDevice, it starts the timer that shutdownDevice stopped.
void LmrCaptureSetup::initDevice() {
  if (m_timer != nullptr) m_timer->start(2000);
}

void LmrCaptureSetup::initMainInterface() {
  // Fetched once and kept for the life of the panel. genericPopulate reads this codec list at each
  // fill, while the file type capabilities are queried anew each time.
  LmrDataSingleton::getPackCodecCaps(m_codecCaps);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(30);
  grid->setVerticalSpacing(4);
  outer->addLayout(grid);
  auto rowLabel = [&](const QString& text) {
    auto* label = new QLabel(text, this);
    label->setMinimumWidth(70);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  auto newRow = [&](int row) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    grid->addLayout(layout, row, 0);
    return layout;
  };

  QHBoxLayout* row = newRow(0);
  QLabel* typeLabel = rowLabel(tr("File Type"));
  typeLabel->setMinimumHeight(23);
  row->addWidget(typeLabel);
  row->addSpacing(12);
  m_fileTypeLabel = new LmrMenuLabel(QStringLiteral("MOV"), this);
  m_fileTypeLabel->setObjectName(QStringLiteral("activeLabel"));
  row->addWidget(m_fileTypeLabel);
  row->addSpacing(5);
  auto* bar = new QLabel(QStringLiteral("|"), this);
  bar->setObjectName(QStringLiteral("realBrightText"));
  row->addWidget(bar);
  row->addSpacing(5);
  m_codecLabel = new LmrMenuLabel(QStringLiteral("ProRes 422"), this);
  m_codecLabel->setObjectName(QStringLiteral("activeLabel"));
  m_codecLabel->setMinimumHeight(23);
  row->addWidget(m_codecLabel);
  row->addStretch();

  row = newRow(1);
  row->addWidget(rowLabel(LMR::termDB.value(QStringLiteral("capture_full_clip_name_label"), QStringLiteral("Clip Name"))));
  row->addSpacing(5);
  m_clipName = new QLineEdit(this);
  m_clipName->setReadOnly(true);
  row->addWidget(m_clipName, 1);

  // field and box are references to the member pointers, so the call sets the members themselves.
  // bump is the text made by SLOT(), matched at run time: a misspelled slot still compiles and
  // only gives a warning when the panel is built.
  auto addNameRow = [&](int index, const QString& label, QLineEdit*& field, VyxCheckBox*& box, const char* bump) {
    QHBoxLayout* layout = newRow(index);
    layout->addWidget(rowLabel(label));
    layout->addSpacing(5);
    field = new QLineEdit(this);
    layout->addWidget(field, 1);
    layout->addSpacing(5);
    auto* plus = new VyxPushButton(QString(), this);
    plus->setObjectName(QStringLiteral("plusButton"));
    layout->addWidget(plus, 0, Qt::AlignVCenter);
    layout->addSpacing(5);
    box = new VyxCheckBox(this);
    box->setMaximumSize(19, 19);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    connect(plus, SIGNAL(clicked()), this, bump);
  };
  addNameRow(2, LMR::termDB.value(QStringLiteral("capture_file_name_label"), QStringLiteral("File Name")), m_fileName,
             m_useFileName, SLOT(bumpFileNameCount()));
  addNameRow(3, tr("Tape"), m_reel, m_useReel, SLOT(bumpReelCount()));
  addNameRow(4, tr("Scene"), m_scene, m_useScene, SLOT(bumpSceneCount()));
  addNameRow(5, tr("Take"), m_take, m_useTake, SLOT(bumpTakeCount()));

  m_nameProblem = new QLabel(this);
  m_nameProblem->setObjectName(QStringLiteral("nameProblem"));
  m_nameProblem->setWordWrap(true);
  m_nameProblem->setStyleSheet(QStringLiteral("color: #ff5050;"));
  m_nameProblem->hide();
  grid->addWidget(m_nameProblem, 6, 0, 1, -1);

  // Kept outside the layout: their states are set and saved, never shown.
  m_freeSpace = new QLabel(this);
  m_freeSpace->setObjectName(QStringLiteral("realBrightText"));
  m_freeSpace->setContentsMargins(0, 0, 0, 0);
  m_freeSpace->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  m_freeSpace->hide();
  m_captureAnc = new VyxCheckBox(tr("Capture ANC"), this);
  m_captureAnc->hide();
  m_fileTypeMenu = new VyxMenu(this);
  m_codecMenu = new VyxMenu(this);
  m_about = new VyxPushButton(tr("About"), this);
  m_about->setObjectName(QStringLiteral("aboutButton"));
  m_about->setToolTip(LMR::termDB.value(QStringLiteral("capture_format_about_button_tooltip"),
                                        QStringLiteral("Information about selected codec")));
  m_about->hide();
  m_configure = new VyxPushButton(tr("Configure"), this);
  m_configure->setObjectName(QStringLiteral("configureButton"));
  m_configure->setToolTip(LMR::termDB.value(QStringLiteral("capture_format_config_button_tooltip"),
                                            QStringLiteral("Configure optional settings for selected codec")));
  m_configure->hide();

  // The signals are connected last, so that setting up the widgets above runs none of the slots.
  connect(m_fileTypeLabel, &LmrMenuLabel::menuClicked, this, &LmrCaptureSetup::postMenu);
  connect(m_codecLabel, &LmrMenuLabel::menuClicked, this, &LmrCaptureSetup::postMenu);
  connect(m_fileName, &QLineEdit::textChanged, this, &LmrCaptureSetup::fileNameChanged);
  connect(m_fileName, &QLineEdit::returnPressed, this, &LmrCaptureSetup::fileNameReturnPressed);
  connect(m_reel, &QLineEdit::textChanged, this, &LmrCaptureSetup::reelChanged);
  connect(m_scene, &QLineEdit::textChanged, this, &LmrCaptureSetup::sceneChanged);
  connect(m_scene, &QLineEdit::returnPressed, this, &LmrCaptureSetup::sceneReturnPressed);
  connect(m_take, &QLineEdit::textChanged, this, &LmrCaptureSetup::takeChanged);
  // Connected by name, as updateClipName has two overloads and the signature picks the one taking
  // the int. Inside that call sender() is the changed box, which is how updateClipName knows which
  // setting to save.
  for (VyxCheckBox* box : {m_useFileName, m_useReel, m_useScene, m_useTake})
    connect(box, SIGNAL(stateChanged(int)), this, SLOT(updateClipName(int)));
  connect(m_captureAnc, &QCheckBox::stateChanged, this, &LmrCaptureSetup::captureAncCheckboxChanged);
  connect(m_fileTypeMenu, &VyxMenu::currentIndexChanged, this, &LmrCaptureSetup::fileTypeChanged);
  connect(m_codecMenu, &VyxMenu::currentIndexChanged, this, &LmrCaptureSetup::videoCodecChanged);
  connect(m_about, &QPushButton::clicked, this, &LmrCaptureSetup::codecAboutButtonClicked);
  connect(m_configure, &QPushButton::clicked, this, &LmrCaptureSetup::codecConfigureButtonClicked);
}

LmrCaptureSetup::~LmrCaptureSetup() = default;

QString LmrCaptureSetup::settingsString(QString key) { return LmrPreferences::settingsString(objectName(), key); }

QString LmrCaptureSetup::generateShortFileTypeName(QString name) {
  return name.remove(QStringLiteral("Xeldo ")).remove(QStringLiteral(" File"));
}

// The removals run in order, and the longer texts must come before the shorter ones they contain:
// with "720p" first, "720p50 " would leave "50 " behind. "1080i50 10 bit Uncompressed" becomes
// "10b YCbCr".
QString LmrCaptureSetup::generateShortVideoFormatName(QString name) {
  static const char* const removed[] = {"Apple ", "AVID ",    " Encoder", "MC ",      "720p50 ", "720p60 ", "720p ",
                                        "720p",   "1080i50 ", "1080i50",  "1080i60 ", "1080i60", "1080i ",  "1080i"};
  for (const char* text : removed) name.remove(QString::fromLatin1(text));
  return name.replace(QStringLiteral(" bit"), QStringLiteral("b")).replace(QStringLiteral("Uncompressed"),
                                                                             QStringLiteral("YCbCr"));
}

QString LmrCaptureSetup::generateShortAudioFormatName(QString name) {
  return name.replace(QStringLiteral(" bit"), QStringLiteral("b")).replace(QStringLiteral("float PCM"),
                                                                             QStringLiteral("fPCM"));
}

// Makes the data of one codec menu item. videoCodecChanged, saveVideoCodecSetting and
// setupPreferredHwPixelFormat read it back by these key names, so a renamed key must change there
// too. A codec number of -1 marks an item that does not come from the codec list, which then has
// neither about nor configure.
QVariant LmrCaptureSetup::makeVariantForCodecData(unsigned int format, int codecNum, int aboutPassback,
                                                  int configPassback, bool aboutAvail, bool configAvail,
                                                  QString flag) {
  QVariantMap map;
  map.insert(QStringLiteral("format"), format);
  map.insert(QStringLiteral("codec_num"), codecNum);
  map.insert(QStringLiteral("a_passback_num"), aboutPassback);
  map.insert(QStringLiteral("c_passback_num"), configPassback);
  map.insert(QStringLiteral("about_avail"), aboutAvail);
  map.insert(QStringLiteral("config_avail"), configAvail);
  map.insert(QStringLiteral("flag"), flag);
  return map;
}

// ---------------------------------------------------------------------------
// Clip naming.

bool LmrCaptureSetup::currentTypeIsSequence() const {
  if (m_fileTypeMenu == nullptr) return false;
  return m_fileTypeMenu->itemData(m_fileTypeMenu->currentIndex()).toMap().value(QStringLiteral("is_seq")).toBool();
}

// Selects the stored type and repairs an index that no longer fits. A negative index picks the
// first MOV item and stays negative if there is none; an index past the end picks the first item,
// so a stored 7 in a menu of 4 selects 0.
void LmrCaptureSetup::setFileType(LMR::CaptureSettings* settings) {
  if (settings == nullptr || m_fileTypeMenu == nullptr) return;
  int i = settings->typeIndex;
  int n = m_fileTypeMenu->count();
  if (i < 0) {
    for (int k = 0; k < n; ++k) {
      if (m_fileTypeMenu->itemData(k).toMap().value(QStringLiteral("toolkit_name")).toString() ==
          QLatin1String("StreamsFileMov")) {
        i = k;
        break;
      }
    }
  } else if (i >= n) {
    i = 0;
  }
  m_fileTypeMenu->setCurrentIndex(i);
  if (i != settings->typeIndex) {
    // The load runs with saving off, which would lose the repaired index. Saving is forced on for
    // this one write and then put back as it was.
    bool saving = m_saving;
    m_saving = true;
    saveFileTypeSetting();
    m_saving = saving;
  }
}

// Joins the checked, non-blank parts with underscores. With all boxes checked, "shot", reel "001",
// a blank scene and take "01" give "shot_001_01", with no double underscore for the scene.
// fileName stands in for the text of the name field, so scriptSetUserParam can try a name without
// touching the field, but it too counts only if its box is checked.
QString LmrCaptureSetup::generateClipName(bool withExtension, bool withPath, QString* fileName) {
  QString name;
  if (m_useFileName->checkState() == Qt::Checked) name += fileName != nullptr ? *fileName : m_fileName->text();
  const std::pair<VyxCheckBox*, QLineEdit*> parts[] = {{m_useReel, m_reel}, {m_useScene, m_scene}, {m_useTake, m_take}};
  for (const auto& part : parts) {
    if (part.first->checkState() != Qt::Checked || WithoutSpaces(part.second->text()).isEmpty()) continue;
    if (!WithoutSpaces(name).isEmpty()) name += QLatin1Char('_');
    name += part.second->text();
  }
  static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
  // Keeps digits at the end of the name apart from a sequence number that follows: "shot_01"
  // becomes "shot_01_".
  if (currentTypeIsSequence() && trailingDigits.match(name).hasMatch()) name += QLatin1Char('_');
  // Reached when no part is checked or all are blank. Without it the result would be just a dot
  // and the extension.
  if (WithoutSpaces(name).isEmpty()) name.prepend(DefaultFileName());
  if (withExtension) name += QLatin1Char('.') + m_fileExt;
  // The folder is put in front with no separator, so capturePath must end with one. updateClipName
  // joins its sequence path the same way.
  if (withPath) name.prepend(LmrPreferences::capturePath());
  return name;
}

bool LmrCaptureSetup::updateClipName(int) { return updateClipName(); }

// The one place where the clip name is composed, shown, saved and checked; edits, box changes, a
// new file type and the timer all come here. Returns whether a capture of this name already
// exists, and false before the panel is built.
bool LmrCaptureSetup::updateClipName() {
  if (!m_built) return false;
  QString name = generateClipName(false, false, nullptr);
  QString path = LmrPreferences::capturePath();
  // The sequence folder is the capture path and the name without extension. For a single file it
  // is empty, and the empty text must be saved as well, because CaptureSettings::isSequence goes
  // by it alone.
  QString seq = currentTypeIsSequence() ? path + name : QString();
  // Written only on a change, as the timer brings this method back every two seconds.
  if (seq != m_seqPath) {
    m_seqPath = seq;
    saveCapturePathSetting();
  }
  name += QLatin1Char('.') + m_fileExt;
  m_clipName->setText(name);
  saveClipNameSetting();
  // sender() is null on a direct call, and the cast gives null when a text field, a menu or the
  // timer sent the signal. Only a real change of a box saves a box state.
  if (auto* box = qobject_cast<VyxCheckBox*>(sender())) {
    if (box == m_useFileName) saveUseFileNameSetting();
    if (box == m_useReel) saveUseReelInClipNameSetting();
    if (box == m_useScene) saveUseSceneInClipNameSetting();
    if (box == m_useTake) saveUseTakeInClipNameSetting();
  }
  // For a single file this looks for name in the capture folder. For a sequence it ignores name
  // and asks whether the sequence folder holds anything.
  bool exists = LMR::CaptureSettings::doesCaptureFileExist(path, m_seqPath, name);
  // The label quotes a long name shortened, so that the reason shows.
  const QString problem = path.isEmpty() ? QString() : fileNameProblem(name, path, kQuotedNameLength);
  if (m_nameProblem->text() != problem) m_nameProblem->setText(problem);
  m_nameProblem->setVisible(!problem.isEmpty());
  if (isVisible()) {
    QString text;
    if (!path.isEmpty()) {
      double freeSpace = 0.0, totalSpace = 0.0;
      const bool known = LMR::getFreeTotalSpace(path, freeSpace, totalSpace);
      text = QStringLiteral("%1 GB free at capture path").arg(freeSpace, 0, 'f', 1);
      // A stop the viewer tells: "error:" and the words for the user.
      const QString folder = QDir::toNativeSeparators(QDir::cleanPath(path));
      // A missing folder is tested first, because it has no free space to speak of and deserves
      // its own message. known keeps a failed query, which leaves freeSpace at 0.0, from passing
      // for a full disk and stopping a good recording. Batch captures are left alone.
      if (LmrDataSingleton::capturing() && !LmrDataSingleton::batchCapturing()) {
        if (!QFileInfo(path).isDir())
          emit requestStop(QStringLiteral("error:") +
                           tr("The capture folder \"%1\" is gone (renamed or deleted): the recording stopped.").arg(folder));
        else if (known && freeSpace < kMinimumFreeGigabytes)
          emit requestStop(QStringLiteral("error:") +
                           tr("Only %1 is free on the disk of \"%2\", less than the 1 GB a recording needs: the "
                              "recording stopped.")
                               .arg(LMR::gigabytesText(freeSpace), folder));
      }
    }
    m_freeSpace->setText(text);
  }
  return exists;
}

// Returns the reason why a recording cannot use this name, or an empty string if it can.
// quotedLength shortens only the name quoted in the message, not the name that is tested; a
// negative value quotes it whole.
QString LmrCaptureSetup::fileNameProblem(const QString& fileName, const QString& folder, int quotedLength) {
  for (const QChar c : fileName)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
      return tr("The file name holds a control character (such as a line break), which a file name cannot hold.");
  // The journal lies beside the movie under the same name with a suffix, so the longer of the two
  // must fit. The length is counted in encoded bytes, as an accented letter takes two in UTF-8.
  // With a limit of 255 and a suffix of 10, a name of 245 bytes passes and one of 246 does not.
  const QString journal = QString::fromLatin1(StreamsFileMovJournal::kSuffix);
  const int limit = LMR::fileNameLimit(folder);
  const int bytes = int(QFile::encodeName(fileName).size());
  if (bytes + journal.size() > limit)
    return tr("The file name \"%1\" is too long: it has %2 bytes, and the capture folder takes at most %3 for a "
              "recording, whose journal adds \"%4\" to the name.")
        .arg(elidedInTheMiddle(fileName, quotedLength))
        .arg(bytes)
        .arg(limit - journal.size())
        .arg(journal);
  return QString();
}

// Runs the checks before a recording opens its file and returns the first problem, or an empty
// string. It only looks and changes nothing on the disk. An ordinary file that already exists
// under the name is no problem here.
QString LmrCaptureSetup::recordingStartProblem(const QString& folder, const QString& fileName) {
  const QString problem = fileNameProblem(fileName, folder);
  if (!problem.isEmpty()) return problem;
  // The movie's recording log: the movie is being written, or is rebuilt
  // from it at the next start. Opening the movie would empty it first.
  const QFileInfo log(QDir(folder), fileName + QString::fromLatin1(StreamsFileMovJournal::kSuffix));
  // exists() follows a link and is false when its target is gone, so isSymLink is needed to notice
  // a dangling link as well.
  if (log.exists() || log.isSymLink())
    return tr("A recording log \"%1\" is beside the movie: another recording is writing it, or one that ended "
              "without finishing left it, and the next start of Lumaro finishes the movie from it. No recording was "
              "started.")
        .arg(QDir::toNativeSeparators(log.absoluteFilePath()));
  // Only a file of its own is recorded into.
  const QFileInfo target(QDir(folder), fileName);
  const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
  // Links must be caught first: isDir and isFile below answer for the target, so a link to an
  // ordinary file would pass as one.
  if (target.isSymLink())
    return tr("\"%1\" is a link, and a recording writes only into a file of its own, so none was started.").arg(shown);
  if (target.isDir())
    return tr("\"%1\" is a folder, and a recording writes only into a file, so none was started.").arg(shown);
  // With links and folders ruled out, what exists and is not a regular file must be something like
  // a pipe or a device.
  if (target.exists() && !target.isFile())
    return tr("\"%1\" is a named pipe or a device, and a recording writes only into a file, so none was started.")
        .arg(shown);
  double freeSpace = 0.0, totalSpace = 0.0;
  // Space that cannot be measured does not prevent a start. updateClipName applies the same
  // minimum while the recording runs.
  if (LMR::getFreeTotalSpace(folder, freeSpace, totalSpace) && freeSpace < kMinimumFreeGigabytes)
    return tr("Only %1 is free on the disk of \"%2\": a recording needs at least 1 GB free, so none was started.")
        .arg(LMR::gigabytesText(freeSpace), QDir::toNativeSeparators(QDir::cleanPath(folder)));
  return QString();
}

// Steps a field on by the first rule that fits: blank gives "1", "A009" gives "A010", "12b" gives
// "12c", "12z" gives "13a", "z" gives "a" and "shot" gives "shot1". The final setText runs the
// field's change slot, which saves it and composes the clip name again.
void LmrCaptureSetup::genericBumpCount(QLineEdit* field) {
  QString t = field->text();
  QString s = t.trimmed();
  QString result;
  static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
  static const QRegularExpression digitsLetter(QStringLiteral("^(\\d+)([a-zA-Z]{1})$"));
  QRegularExpressionMatch m;
  if (s.isEmpty()) {
    result = QStringLiteral("1");
  } else if ((m = trailingDigits.match(t)).hasMatch()) {
    QString next;
    result = t;
    // Only the digits at the end are replaced, and the text before them is kept. If the number is
    // too large for an int the field stays as it is.
    if (incrementNumberInString(m.captured(1), next)) result = t.left(m.capturedStart(1)) + next;
  } else if ((m = digitsLetter.match(s)).hasMatch()) {
    QString digits = m.captured(1);
    char letter = m.captured(2).at(0).toLatin1();
    char next = letter;
    // The carry from z to a, or Z to A, moves on to the digits, as in "12z" to "13a". If the
    // digits cannot be counted up, only the letter wraps.
    if (incrementAsciiCharacter(letter, &next, true)) {
      QString more;
      if (incrementNumberInString(digits, more)) digits = more;
    }
    result = (digits + QLatin1Char(next)).trimmed();
  } else if (s.size() == 1 && s.at(0).isLetter() && s.at(0).toLatin1() >= 1 && s.at(0).unicode() <= 127) {
    char next = s.at(0).toLatin1();
    incrementAsciiCharacter(next, &next, true);
    result = QString(QLatin1Char(next));
  } else {
    result = t + QLatin1Char('1');
  }
  field->setText(result);
}

// If this changes the field, takeChanged runs and saves the take and the clip name.
void LmrCaptureSetup::setTake01() { m_take->setText(QStringLiteral("01")); }

// With Ctrl held, each plus button resets its field instead of counting it up.
static bool ControlHeld() { return QApplication::keyboardModifiers().testFlag(Qt::ControlModifier); }

// A new file name starts again at take 01, whether it was counted up or reset to the default. Reel
// and scene do the same.
void LmrCaptureSetup::bumpFileNameCount() {
  if (ControlHeld())
    m_fileName->setText(DefaultFileName());
  else
    genericBumpCount(m_fileName);
  setTake01();
}

void LmrCaptureSetup::bumpReelCount() {
  if (ControlHeld()) {
    m_reel->setText(QStringLiteral("001"));
    setTake01();
  } else {
    setTake01();
    genericBumpCount(m_reel);
  }
}

// Ctrl empties the scene, which drops it from the clip name even while its box is checked, since
// generateClipName skips blank parts.
void LmrCaptureSetup::bumpSceneCount() {
  if (ControlHeld()) {
    m_scene->clear();
    setTake01();
  } else {
    setTake01();
    genericBumpCount(m_scene);
  }
}

void LmrCaptureSetup::bumpTakeCount() {
  if (ControlHeld())
    m_take->clear();
  else
    genericBumpCount(m_take);
}

// The argument is not used, as the save reads the field itself. The same holds for the reel, scene
// and take slots.
void LmrCaptureSetup::fileNameChanged(QString) {
  saveFileNameSetting();
  updateClipName();
}
void LmrCaptureSetup::reelChanged(QString) {
  saveReelNameSetting();
  updateClipName();
}
void LmrCaptureSetup::sceneChanged(QString) {
  saveSceneNameSetting();
  updateClipName();
}
void LmrCaptureSetup::takeChanged(QString) {
  saveTakeNameSetting();
  updateClipName();
}
// Return in the name or scene field starts again at take 01. If the take already reads 01, setText
// emits no signal, and the two calls after it still save and refresh the name.
void LmrCaptureSetup::fileNameReturnPressed() {
  setTake01();
  saveTakeNameSetting();
  updateClipName();
}
void LmrCaptureSetup::sceneReturnPressed() { fileNameReturnPressed(); }

// ---------------------------------------------------------------------------
// File type and codec menus.

bool LmrCaptureSetup::deviceCanDoToolkit(const QString& className) {
  // Only the DNG class depends on the hardware. It is offered when there is a device that can do
  // pixel format 31, and without a device it is left out.
  if (className != QLatin1String("StreamsFileDng")) return true;
  StreamsDevice* device = m_viewerState != nullptr ? m_viewerState->device() : nullptr;
  return device != nullptr && device->QueryCanDoPixelFormat(Vyx_PixelFormat(31));
}

// Joins two lists of the capabilities: toolkits, indexed by j, and file extensions, indexed by e,
// which name their class. Each menu item keeps j as "toolkit", because its position in the menu is
// a different number.
void LmrCaptureSetup::populateFileTypeList() {
  m_fileTypeMenu->clear();
  StreamsDataMediaFeatures caps;
  if (!QueryMediaCaps(caps)) return;
  QMap<QString, long long> flagsOfClass;
  long long extensions = Count(caps, 6);
  // The flags are listed per extension but wanted per class. For a class with several extensions
  // the last flags count, while the loop further down takes the first extension.
  for (long long e = 0; e < extensions; ++e) flagsOfClass[PathText(caps, 1, e)] = IntAt(caps, 4, e);
  // Keyed by the type text, so the menu comes out sorted by it and two toolkits with the same text
  // share one item. The stored type_index is a position in this order.
  QMap<QString, QVariantMap> items;
  long long toolkits = Count(caps, 9);
  for (long long j = 0; j < toolkits; ++j) {
    QString n = PathText(caps, 7, j);
    long long flags = flagsOfClass.value(n);
    // Bit 1 is required together with at least one of the other four. Flags of 0x81 pass and make
    // a sequence type, while 0x80 or 0x01 alone are refused.
    if (!showFileTypeForCapture(n) || !deviceCanDoToolkit(n) || !(flags & 1) || !(flags & (0x40 | 0x4 | 0x8 | 0x80)))
      continue;
    QVariantMap item;
    item.insert(QStringLiteral("toolkit"), int(j));
    item.insert(QStringLiteral("toolkit_name"), n);
    item.insert(QStringLiteral("is_seq"), (flags & 0x80) != 0);
    QString ext;
    for (long long e = 0; e < extensions; ++e) {
      if (PathText(caps, 1, e) == n) {
        ext = PathText(caps, 2, e);
        break;
      }
    }
    item.insert(QStringLiteral("ext"), ext);
    QString type = PathText(caps, 3, j);
    item.insert(QStringLiteral("type"), type);
    items.insert(type, item);
  }
  for (auto it = items.cbegin(); it != items.cend(); ++it) m_fileTypeMenu->addAction(it.key(), it.value());
}

void LmrCaptureSetup::populateVideoCodecList(StreamsDataMediaFeatures caps) {
  int index = m_fileTypeMenu->currentIndex();
  if (index < 0) return;
  bool ok = false;
  // The position of the toolkit in the capabilities, which genericPopulate needs to find the class
  // name. An item without this entry leaves the codec menu as it was.
  int toolkit = m_fileTypeMenu->itemData(index).toMap().value(QStringLiteral("toolkit")).toInt(&ok);
  if (!ok) return;
  genericPopulate(index, toolkit, caps, m_codecMenu, 13);
  // Added after the groups, so it comes last and is there for every file type, even one that
  // offers no codec.
  QAction* none = m_codecMenu->addAction(tr("No Video"), makeVariantForCodecData(kAnyCode, -1, 0, 0, false, false,
                                                                                 QString()));
  none->setEnabled(true);
}

// Fills a menu with the codecs that the chosen file class can hold. Entries are first collected
// into groups and then added group by group under headers. listKind is the capability key from
// which the labels of fixed formats are read.
void LmrCaptureSetup::genericPopulate(int fileTypeIndex, int toolkitIndex, StreamsDataMediaFeatures caps,
                                      VyxMenu* menu, int listKind) {
  // Clearing and filling must not run videoCodecChanged, which saves the codec and sets up the
  // device, on a half-built list. The earlier blocking state is put back on both ways out.
  bool blocked = menu->blockSignals(true);
  StreamsDevice* device = m_viewerState != nullptr ? m_viewerState->device() : nullptr;
  // The size and field order of the device's default format decide which codecs are offered, which
  // is why updateTimer fills the menu again after a change of format.
  VyxVideoFormat format(device != nullptr ? device->QueryDefaultVideoFormat() : Vyx_VideoFormat(0));
  long long width = format.QueryWidth(), height = format.QueryHeight();
  long long field = format.QueryInterlace();
  menu->clear();
  if (fileTypeIndex < 0) {
    menu->blockSignals(blocked);
    return;
  }
  QString n = PathText(caps, 7, toolkitIndex);
  // The outer key is the toolkit and sets the order of the groups; "z" and "zBuilt In" are named
  // so that they sort behind the others. The inner key is the label, so within a group the labels
  // are sorted and a second codec with the same label replaces the first.
  QMap<QString, QMap<QString, QVariant>> groups;
  // Compares the whole data map, so an entry counts as a duplicate only if format, numbers and
  // flag all agree, whatever its label. Looking up a group that is missing creates it, and the
  // caller then fills it.
  auto holdsEqual = [&](const QString& group, const QVariant& data) {
    const QMap<QString, QVariant>& items = groups[group];
    for (const QVariant& v : items)
      if (v == data) return true;
    return false;
  };
  bool container = false;
  long long videos = Count(caps, 14);
  for (long long k = 0; k < videos; ++k) {
    if (PathText(caps, 10, k) != n) continue;
    unsigned int code = (unsigned int)IntAt(caps, 12, k);
    // An entry with this code says that the class is a container: its codecs come from m_codecCaps
    // and the built-in list. Any other code is one fixed format that the class writes itself.
    if (code == F("CONT")) {
      container = true;
      long long codecs = Count(m_codecCaps, 16);
      for (long long l = 0; l < codecs; ++l) {
        if (IntAt(m_codecCaps, 9, l) != 1) continue;
        // The display size is compared when the codec gives one, otherwise the coded size. A codec
        // coded as 1440 by 1080 but shown as 1920 by 1080 therefore fits a 1920 by 1080 device.
        long long w = IntAt(m_codecCaps, 5, l) != 0 ? IntAt(m_codecCaps, 5, l) : IntAt(m_codecCaps, 3, l);
        long long h = IntAt(m_codecCaps, 6, l) != 0 ? IntAt(m_codecCaps, 6, l) : IntAt(m_codecCaps, 4, l);
        long long order = IntAt(m_codecCaps, 7, l);
        // A size of 0 fits every device, and so does order 3 for the field order. On a 1920 by
        // 1080 device a codec fixed at 1280 by 720 is skipped.
        if ((w != 0 && w != width) || (h != 0 && h != height) || (order != 3 && order != field)) continue;
        unsigned int output = (unsigned int)IntAt(m_codecCaps, 2, l);
        QString toolkitName = PathText(m_codecCaps, 15, l);
        if (!showFourccForCapture(output, toolkitName)) continue;
        QString text = PathText(m_codecCaps, 8, l);
        if (text.isEmpty()) text = FourccName(output);
        // LMR::getAspectRatioAndRealRes takes this text apart again, so the names and the
        // semicolons must stay the same in both places.
        QString flag = QStringLiteral("x=%1;y=%2;xprime=%3;yprime=%4")
                           .arg(IntAt(m_codecCaps, 3, l))
                           .arg(IntAt(m_codecCaps, 4, l))
                           .arg(IntAt(m_codecCaps, 5, l))
                           .arg(IntAt(m_codecCaps, 6, l));
        QVariant data = makeVariantForCodecData(output, int(IntAt(m_codecCaps, 14, l)), int(IntAt(m_codecCaps, 13, l)),
                                                int(IntAt(m_codecCaps, 12, l)), IntAt(m_codecCaps, 11, l) > 0,
                                                IntAt(m_codecCaps, 10, l) > 0, flag);
        // Codec toolkits made for the other container are left out: no quicktime codecs in AVI
        // files and no avi codecs in MOV or QT files.
        if (n == QLatin1String("StreamsFileAvi") && toolkitName == QLatin1String("quicktime")) continue;
        if ((n == QLatin1String("StreamsFileMov") || n == QLatin1String("StreamsFileQt")) &&
            toolkitName == QLatin1String("avi"))
          continue;
        if (holdsEqual(toolkitName, data)) continue;
        groups[toolkitName].insert(text, data);
      }
    } else {
      QVariant data = makeVariantForCodecData(code, -1, 0, 0, false, false, QString());
      groups[QStringLiteral("z")].insert(PathText(caps, listKind, k), data);
    }
  }
  // Done once after the loop, however many container entries the class has. The "*" lets through
  // only the five codes that the allow table grants to every toolkit.
  if (container) {
    unsigned int count = StreamsFourcc::QueryFourccCount(StreamsFourccFamily(1));
    for (unsigned int i = 0; i < count; ++i) {
      unsigned int code = StreamsFourcc::QueryFourccFromOffset(StreamsFourccFamily(1), i);
      if (!showFourccForCapture(code, QStringLiteral("*"))) continue;
      QVariant data = makeVariantForCodecData(code, -1, 0, 0, false, false, QString());
      if (holdsEqual(QStringLiteral("zBuilt In"), data)) continue;
      groups[QStringLiteral("zBuilt In")].insert(FourccName(code), data);
    }
  }
  for (auto g = groups.cbegin(); g != groups.cend(); ++g) {
    if (g.value().isEmpty()) continue;
    QString header;
    if (g.key() == QLatin1String("zBuilt In"))
      header = QStringLiteral("Built In");
    else if (g.key() == QLatin1String("avi"))
      header = QStringLiteral("VFW");
    else if (g.key() != QLatin1String("z"))
      header = LMR::capitalizeString(g.key());
    // Headers are disabled items but still take up a position. An index into this menu therefore
    // counts them, and the first item may be one that cannot be chosen.
    if (!header.isEmpty()) menu->addAction(QStringLiteral("- %1 -").arg(header))->setEnabled(false);
    for (auto it = g.value().cbegin(); it != g.value().cend(); ++it) menu->addAction(it.key(), it.value())->setEnabled(true);
  }
  menu->blockSignals(blocked);
}

// Tries in turn the text passed in, the codec last saved for this file type, the one that suits
// the device's pixel format, "8 bit YCbCr" and the first enabled item. With pixel format 8 and
// nothing remembered it looks for "10 bit BE RGB". The index stays negative if all of these fail.
void LmrCaptureSetup::selectBestVideoCodecMenuItem(QString lastSelectedText) {
  int index = m_codecMenu->indexOfItemMatchingText(lastSelectedText);
  if (index < 0) {
    QSettings settings;
    // The key holds the file type's text, so each type remembers its own codec.
    // saveVideoCodecSetting writes the same key.
    QString stored = settings.value(settingsString(QStringLiteral("video_codec_%1").arg(m_fileTypeMenu->currentIndexText())),
                                    QStringLiteral("not-found"))
                         .toString();
    index = m_codecMenu->indexOfItemMatchingText(stored);
  }
  if (index < 0) {
    StreamsDevice* device = m_viewerState != nullptr ? m_viewerState->device() : nullptr;
    int pixel = device != nullptr ? int(device->QueryPixelFormat()) : 0;
    QString preferred = QStringLiteral("8 bit YCbCr");
    switch (pixel) {
      case 1: preferred = QStringLiteral("10 bit YCbCr"); break;
      case 3:
      case 4: preferred = QStringLiteral("8 bit BGRA"); break;
      case 8: preferred = QStringLiteral("10 bit BE RGB"); break;
      case 31: preferred = QStringLiteral("UHD 10 bit 24"); break;
      case 32: preferred = QStringLiteral("UHD 10 bit 120"); break;
      default: break;
    }
    index = m_codecMenu->indexOfItemMatchingText(preferred);
  }
  if (index < 0) index = m_codecMenu->indexOfItemMatchingText(QStringLiteral("8 bit YCbCr"));
  if (index < 0) {
    // Skips the disabled group headers, which a plain index 0 could hit.
    for (int i = 0; i < m_codecMenu->count(); ++i) {
      if (m_codecMenu->itemEnabled(i)) {
        index = i;
        break;
      }
    }
  }
  m_codecMenu->setCurrentIndex(index);
}

// The codec list is filled first, then the extension and type are taken over, and only then is the
// name composed, so that it carries the new extension. If the capabilities cannot be read, the
// earlier extension and type stay.
void LmrCaptureSetup::fileTypeChanged(int index) {
  if (index == -1) {
    m_codecMenu->clear();
  } else {
    StreamsDataMediaFeatures caps;
    if (QueryMediaCaps(caps)) {
      populateVideoCodecList(caps);
      QVariantMap item = m_fileTypeMenu->itemData(m_fileTypeMenu->currentIndex()).toMap();
      m_fileExt = item.value(QStringLiteral("ext")).toString();
      m_fileType = item.value(QStringLiteral("type")).toString();
      m_fileTypeLabel->setText(generateShortFileTypeName(m_fileType));
    }
    selectBestVideoCodecMenuItem(m_codecMenu->currentIndexText());
  }
  saveFileTypeSetting();
  updateClipName(0);
}

void LmrCaptureSetup::repopulateCodecMenus() {
  StreamsDataMediaFeatures caps;
  if (!QueryMediaCaps(caps)) return;
  // The text must be read before the menu is filled again. The codec is found again by its text
  // because its position may shift when the list changes with the device format.
  QString current = m_codecMenu->currentIndexText();
  populateVideoCodecList(caps);
  selectBestVideoCodecMenuItem(current);
}

// Copies the data of the chosen item into members, which the about and configure buttons use
// later, then sets up the device and saves the choice.
void LmrCaptureSetup::videoCodecChanged(int) {
  if (m_codecMenu != nullptr) {
    QVariantMap item = m_codecMenu->itemData(m_codecMenu->currentIndex()).toMap();
    m_codecNum = item.value(QStringLiteral("codec_num")).toInt();
    m_aboutPassback = item.value(QStringLiteral("a_passback_num")).toInt();
    m_configPassback = item.value(QStringLiteral("c_passback_num")).toInt();
    m_aboutAvail = item.value(QStringLiteral("about_avail")).toBool();
    m_configAvail = item.value(QStringLiteral("config_avail")).toBool();
    m_codecLabel->setText(generateShortVideoFormatName(m_codecMenu->currentIndexText()));
  } else {
    m_codecNum = m_aboutPassback = m_configPassback = 0;
    m_aboutAvail = m_configAvail = false;
  }
  m_about->setEnabled(m_aboutAvail);
  m_configure->setEnabled(m_configAvail);
  setupPreferredHwPixelFormat();
  saveVideoCodecSetting();
}

void LmrCaptureSetup::setupPreferredHwPixelFormat() {
  if (m_codecMenu == nullptr || m_viewerState == nullptr) return;
  // Works only on a device that is already acquired, and only if its direction is 2, the same
  // value that updateTimer asks for.
  StreamsDevice* device = m_viewerState->deviceIfAcquired();
  if (device == nullptr || int(device->QueryDirection()) != 2) return;
  unsigned int code = m_codecMenu->itemData(m_codecMenu->currentIndex()).toMap().value(QStringLiteral("format")).toUInt();
  // Read before the device is changed, so the choice between 8 and 10 bit rests on the format from
  // before this codec.
  Vyx_PixelFormat current = device->QueryDefaultPixelFormat();
  device->SetVideoFormat(getPreferredHwVideoFormat(code));
  device->SetPixelFormat(getPreferredHwPixelFormat(code, current));
  device->SetFramesPerVertical((unsigned int)getFramePerVertical(code));
  // Comes last, once video format, pixel format and frames per vertical are all set.
  device->InitForStreaming();
}

// ---------------------------------------------------------------------------
// Saving and loading.

void LmrCaptureSetup::saveWidgetValue(QWidget* widget, QString settingName, QString type, QString method) {
  saveWidgetValue(widget, settingName, type, method, QVariant());
}

// Writes one value under the panel's key, unless saving is off. type and method tell how the value
// is read and must match the widget's class: a wrong pair, a null widget or a failed cast writes
// nothing and gives no message.
void LmrCaptureSetup::saveWidgetValue(QWidget* widget, QString settingName, QString type, QString method,
                                      QVariant extra) {
  if (!m_saving) return;
  QVariant value;
  if (type == QLatin1String("QLineEdit") && method == QLatin1String("text")) {
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (field == nullptr) return;
    value = field->text();
  } else if ((type == QLatin1String("QCheckBox") || type == QLatin1String("VyxCheckBox")) &&
             method == QLatin1String("checkState")) {
    auto* box = qobject_cast<QCheckBox*>(widget);
    if (box == nullptr) return;
    value = int(box->checkState());
  } else if (type == QLatin1String("VyxComboBox") && method == QLatin1String("currentIndex")) {
    auto* combo = qobject_cast<VyxComboBox*>(widget);
    if (combo == nullptr) return;
    value = combo->currentIndex();
  } else if (type == QLatin1String("VyxMenu") && method == QLatin1String("currentIndex")) {
    auto* menu = qobject_cast<VyxMenu*>(widget);
    if (menu == nullptr) return;
    value = menu->currentIndex();
  } else if (widget == nullptr && extra.isValid()) {
    if (type == QLatin1String("quint32") && extra.canConvert<qulonglong>())
      value = extra.toULongLong();
    else if (type == QLatin1String("int") && extra.canConvert<int>())
      value = extra.toInt();
    else if (type == QLatin1String("QString") && extra.canConvert<QString>())
      value = extra.toString();
    else
      return;
  } else {
    return;
  }
  QSettings settings;
  settings.setValue(settingsString(settingName), value);
  settings.sync();
}

void LmrCaptureSetup::saveClipNameSetting() {
  saveWidgetValue(m_clipName, QStringLiteral("full_clip_name"), QStringLiteral("QLineEdit"), QStringLiteral("text"));
}
void LmrCaptureSetup::saveFileNameSetting() {
  saveWidgetValue(m_fileName, QStringLiteral("file_name"), QStringLiteral("QLineEdit"), QStringLiteral("text"));
}
void LmrCaptureSetup::saveUseFileNameSetting() {
  saveWidgetValue(m_useFileName, QStringLiteral("use_file_name"), QStringLiteral("VyxCheckBox"),
                  QStringLiteral("checkState"));
}
void LmrCaptureSetup::saveReelNameSetting() {
  saveWidgetValue(m_reel, QStringLiteral("reel_name"), QStringLiteral("QLineEdit"), QStringLiteral("text"));
}
void LmrCaptureSetup::saveUseReelInClipNameSetting() {
  saveWidgetValue(m_useReel, QStringLiteral("use_reel_in_clip_name"), QStringLiteral("VyxCheckBox"),
                  QStringLiteral("checkState"));
}
void LmrCaptureSetup::saveSceneNameSetting() {
  saveWidgetValue(m_scene, QStringLiteral("scene_name"), QStringLiteral("QLineEdit"), QStringLiteral("text"));
}
void LmrCaptureSetup::saveUseSceneInClipNameSetting() {
  saveWidgetValue(m_useScene, QStringLiteral("use_scene_in_clip_name"), QStringLiteral("VyxCheckBox"),
                  QStringLiteral("checkState"));
}
void LmrCaptureSetup::saveTakeNameSetting() {
  saveWidgetValue(m_take, QStringLiteral("take_name"), QStringLiteral("QLineEdit"), QStringLiteral("text"));
}
void LmrCaptureSetup::saveUseTakeInClipNameSetting() {
  saveWidgetValue(m_useTake, QStringLiteral("use_take_in_clip_name"), QStringLiteral("VyxCheckBox"),
                  QStringLiteral("checkState"));
}
void LmrCaptureSetup::saveCapturePathSetting() {
  saveWidgetValue(nullptr, QStringLiteral("capture_path_seq"), QStringLiteral("QString"), QString(), m_seqPath);
}
// The extension and type text are stored beside the index, so getCaptureSettings can supply them
// without the menu.
void LmrCaptureSetup::saveFileTypeSetting() {
  saveWidgetValue(m_fileTypeMenu, QStringLiteral("type_index"), QStringLiteral("VyxMenu"),
                  QStringLiteral("currentIndex"));
  saveWidgetValue(nullptr, QStringLiteral("file_ext"), QStringLiteral("QString"), QString(), m_fileExt);
  saveWidgetValue(nullptr, QStringLiteral("file_type"), QStringLiteral("QString"), QString(), m_fileType);
}
void LmrCaptureSetup::saveCaptureAncSetting() {
  saveWidgetValue(m_captureAnc, QStringLiteral("capture_anc"), QStringLiteral("VyxCheckBox"),
                  QStringLiteral("checkState"));
}

// Does not go through saveWidgetValue, so it writes whatever m_saving says. The codec is stored
// twice: by its text under a key for each file type, for selectBestVideoCodecMenuItem, and as
// index, format, number and flag for getCaptureSettings.
void LmrCaptureSetup::saveVideoCodecSetting() {
  if (m_codecMenu == nullptr) return;
  QSettings settings;
  QVariantMap item = m_codecMenu->itemData(m_codecMenu->currentIndex()).toMap();
  settings.setValue(settingsString(QStringLiteral("video_codec_%1").arg(m_fileTypeMenu->currentIndexText())),
                    m_codecMenu->currentIndexText());
  settings.setValue(settingsString(QStringLiteral("video_format_index")), m_codecMenu->currentIndex());
  settings.setValue(settingsString(QStringLiteral("video_format_fcc")), item.value(QStringLiteral("format")));
  settings.setValue(settingsString(QStringLiteral("video_format_codec_num")), item.value(QStringLiteral("codec_num")));
  settings.setValue(settingsString(QStringLiteral("video_format_codec_flag")), item.value(QStringLiteral("flag")));
  settings.sync();
}

void LmrCaptureSetup::captureAncCheckboxChanged(int) { saveCaptureAncSetting(); }

void LmrCaptureSetup::savePersistantGUISettings() {
  if (!m_saving) return;
  saveClipNameSetting();
  saveFileNameSetting();
  saveUseFileNameSetting();
  saveReelNameSetting();
  saveUseReelInClipNameSetting();
  saveSceneNameSetting();
  saveUseSceneInClipNameSetting();
  saveTakeNameSetting();
  saveUseTakeInClipNameSetting();
  saveCapturePathSetting();
  saveFileTypeSetting();
  saveCaptureAncSetting();
  saveVideoCodecSetting();
}

// Fills the widgets from the settings. Callers keep m_saving off meanwhile, since each field that
// changes here runs its own save slot.
void LmrCaptureSetup::loadPersistantGUISettings() {
  LMR::CaptureSettings settings;
  getCaptureSettings(&settings);
  // Only a missing or empty name is replaced, so the name field does not start out blank.
  if (settings.fileName.isEmpty()) settings.fileName = DefaultFileName();
  m_useFileName->setCheckState(Qt::CheckState(settings.useFileName));
  m_fileName->setText(settings.fileName);
  m_reel->setText(settings.reelName);
  m_useReel->setCheckState(Qt::CheckState(settings.useReelInClipName));
  m_scene->setText(settings.sceneName);
  m_useScene->setCheckState(Qt::CheckState(settings.useSceneInClipName));
  m_take->setText(settings.takeName);
  m_useTake->setCheckState(Qt::CheckState(settings.useTakeInClipName));
  m_fileExt = settings.fileExt;
  m_fileType = settings.fileType;
  // The file type comes last, because selecting it can run fileTypeChanged, which composes the
  // clip name from the fields filled above.
  setFileType(&settings);
}

// ---------------------------------------------------------------------------
// Refresh, device, menus, codec dialogs and scripting.

void LmrCaptureSetup::updateTimer() {
  StreamsDevice* device = m_viewerState != nullptr ? m_viewerState->device() : nullptr;
  if (device != nullptr) {
    if (int(device->QueryDirection()) != 2) return;
    unsigned int format = (unsigned int)device->QueryVideoFormat();
    // The codecs on offer depend on the device's format, so they are listed again only when it
    // changes; filling on every tick would also select and save the codec each time.
    if (format != m_lastVideoFormat) {
      m_lastVideoFormat = format;
      repopulateCodecMenus();
    }
  }
  updateClipName();
}

// Only a change of clip or mode matters. The timer then runs in capture mode and stops in the
// others, and with it the regular checks of the disk and the device.
void LmrCaptureSetup::updateEditInfo(const LmrEditInfo& info) {
  if (info.changed() != EditInfoChangedClip && info.changed() != EditInfoChangedMode) return;
  if (info.mode() == LMR::ViewerModeCapture)
    m_timer->start(2000);
  else
    m_timer->stop();
}

void LmrCaptureSetup::startupDevice(int) {
  initDevice();
  // Saving is off during the load for the reason given in the constructor, and on again for what
  // the user does next.
  m_saving = false;
  loadPersistantGUISettings();
  m_saving = true;
}

void LmrCaptureSetup::shutdownDevice(int) { m_timer->stop(); }

// Serves both labels, and w tells which one was clicked. Setting the index runs fileTypeChanged or
// videoCodecChanged through the menu's signal, so nothing more is done here.
void LmrCaptureSetup::postMenu(QMouseEvent* e, QWidget* w) {
  VyxMenu* menu = nullptr;
  if (w == m_fileTypeLabel)
    menu = m_fileTypeMenu;
  else if (w == m_codecLabel)
    menu = m_codecMenu;
  if (menu == nullptr || e == nullptr) return;
  // Opens the menu ten pixels up and left of the click, so that the pointer starts inside it. exec
  // waits for the choice; closing the menu without one gives no matching item, and the selection
  // stays.
  QAction* chosen = menu->exec(e->globalPosition().toPoint() - QPoint(10, 10));
  int index = menu->indexOfMatchingAction(chosen);
  if (index >= 0 && index < menu->count())
    menu->setCurrentIndex(index);
  else
    qDebug("postMenu - bad index=%d", index);
}

namespace {

// Sends one codec command with the codec number and its passback number. The two buttons differ
// only in the command and in which passback number they send.
void WriteCodecCommand(long long command, int codec, int passback) {
  StreamsDataControl control;
  control.SetType(StreamsDataControl::kCommand, command);
  control.SetType(StreamsDataControl::kValue, (long long)codec);
  control.SetType(StreamsDataControl::kCount, (long long)passback);
  control.SetType(StreamsDataControl::kSpeed, 0LL);
  LmrDataSingleton::writeToPack(control);
}

}  // namespace

void LmrCaptureSetup::codecAboutButtonClicked() { WriteCodecCommand(27, m_codecNum, m_aboutPassback); }
void LmrCaptureSetup::codecConfigureButtonClicked() { WriteCodecCommand(26, m_codecNum, m_configPassback); }

// Sets the clip's file name from a script. An empty result means that the name was taken or that
// the parameter is not "file_name"; otherwise the text says why it was refused, and the field is
// unchanged.
QString LmrCaptureSetup::scriptSetUserParam(QString name, const QVariant& value) {
  if (name != QLatin1String("file_name")) return QString();
  QString candidate = value.toString();
  // A remote name stays a name: no folder part, no "." or "..".
  if (candidate.contains(QLatin1Char('/')) || candidate.contains(QLatin1Char('\\')) ||
      candidate == QLatin1String(".") || candidate.contains(QLatin1String(".."))) {
    qDebug("LmrCaptureSetup::scriptSetUserParam - file name refused");
    return tr("The clip name \"%1\" is refused: a clip name has no folder part (no \"/\" or \"\\\") and no \"..\".")
        .arg(candidate);
  }
  // The whole composed name is tested, because reel, scene, take and extension add to its length.
  const QString problem = fileNameProblem(generateClipName(true, false, &candidate), LmrPreferences::capturePath());
  if (!problem.isEmpty()) {
    qDebug().noquote() << "LmrCaptureSetup::scriptSetUserParam - file name refused:" << problem;
    return problem;
  }
  bool unique = false;
  // Tries the name as given and then with one to four underscores: "shot", "shot_" and so on up to
  // "shot____". The last round adds none, so candidate is always a name that was tested.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!QFile::exists(generateClipName(true, true, &candidate))) {
      unique = true;
      break;
    }
    if (attempt < 4) candidate += QLatin1Char('_');
  }
  if (!unique) {
    QApplication::beep();
    qDebug("LmrCaptureSetup::scriptSetUserParam - Unable to find unique file name");
    return tr("No free clip name was found for \"%1\" in the capture folder.").arg(value.toString());
  }
  if (m_fileName->text() != candidate) {
    m_fileName->setText(candidate);
    sceneReturnPressed();
  }
  return QString();
}

// Moves the selection off a disabled item to the next enabled one, going round past the end: with
// 4 items and item 3 disabled it tries 3, 0, 1, 2. Returns true only if the selection moved, so an
// enabled current item, an empty menu and a menu with all items disabled give false.
bool makeSureDisabledItemNotSelectedInCombo(VyxMenu* menu) {
  if (menu == nullptr) return false;
  int n = menu->count();
  int current = menu->currentIndex();
  int start = current < 0 ? 0 : current;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    if (!menu->itemEnabled(i)) continue;
    if (i == current) return false;
    menu->setCurrentIndex(i);
    return true;
  }
  return false;
}
