/*
 * Reads and writes the application's preferences through QSettings and shows them in a dialog made
 * of a pane list and a stack of pages. Most setting names are looked up by term in LMR::termDB:
 * Read falls back to its default when a term has no key, and Write then stores nothing. The
 * getters touch the store and no widget, and the pages fill their controls from the same store
 * before connecting them. From then on a user's edit runs a slot that writes it at once, so there
 * is no apply step. Some slots also emit signalPreferenceChanged, after writing, so a receiver
 * that reads the store finds the new value. The pane list's row doubles as the page index, so
 * pages must be built in the order of the pane table.
 */
#include "lmrpreferences.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMap>
#include <QSettings>
#include <QStackedLayout>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>

#include "lmrdatasingleton.h"
#include "lmrfilesafety.h"
#include "lmrmodulesettings.h"
#include "lmrutils.h"
#include "streamsclip.h"
#include "streamsdatacodec.h"
#include "streamsdatamediafeatures.h"
#include "streamsfourcc.h"
#include "vyxcombobox.h"
#include "vyxcontrols.h"
#include "vyxsystemtime.h"

// Compares the raw bytes of the settings file with the keys QSettings managed to read and logs the
// entries that got lost. Where there is no file to open, as with settings kept in the Windows
// registry, it returns silently.
void LmrPreferences::logDroppedSettings() {
  // The store's status tells of a damaged file only to the first reader in
  // the process, so the file is read here again.
  static bool logged = false;
  QSettings settings;
  QFile file(settings.fileName());
  if (logged || !file.open(QIODevice::ReadOnly)) return;
  const QStringList dropped = LMR::unreadSettingsEntries(file.readAll(), settings.allKeys());
  if (dropped.isEmpty()) return;
  // Set only once something has been reported: a call that found the file whole or could not open
  // it leaves the check open for the next call.
  logged = true;
  qWarning().noquote()
      << QStringLiteral("Damaged settings file %1: dropped %2").arg(settings.fileName(), dropped.join(QStringLiteral(", ")));
}

// The setting prefs_deck_timebase stores a row number of this table, so moving or inserting rows
// changes the meaning of settings already stored. Scale over duration gives frames per second:
// 30000 / 1001 is 29.97. Rows 3 and 4 share scale, duration and rate 10 and differ only in the
// drop-frame flag. The last row, 6, is the default and the only one with rate 0.
const LmrDeckTimebaseEntry DeckTimebaseTable[7] = {
    {"Base 23.98", 24000, 1001, 7, false},     {"Base 24", 24000, 1000, 8, false},
    {"Base 25", 25000, 1000, 9, false},        {"Base 29.97 NDF", 30000, 1001, 10, false},
    {"Base 29.97 DF", 30000, 1001, 10, true}, {"Base 30", 30000, 1000, 11, false},
    {"Match Deck", 30000, 1001, 0, false},
};
// Here too the store holds the row, while the getter returns the number beside the label. The
// combo boxes are filled from these tables in the same order.
const LmrDeckValueEntry DeckTimecodeTypeTable[3] = {{"LTC", 0}, {"VITC", 1}, {"LTC + VITC", 2}};
const LmrDeckValueEntry DeckTimecodeSourceTable[2] = {{"Deck", 0}, {"Dialvo Setting", 1}};

namespace {

// A term without an entry gives an empty key, which Read and Write test for before they touch the
// store.
QString Key(const char* term) { return LMR::termDB.value(QString::fromLatin1(term)); }

// The default serves two cases: the term has no key, or the key has never been stored. No range is
// checked, so callers must bear any number a settings file may hold.
QVariant Read(const char* term, const QVariant& defaultValue) {
  QString key = Key(term);
  if (key.isEmpty()) return defaultValue;
  QSettings settings;
  return settings.value(key, defaultValue);
}

// Check boxes store Qt check states; only "checked" counts.
bool Checked(const char* term, int defaultValue) { return Read(term, defaultValue).toInt() == 2; }

// A text of exactly two decimal integers around the separator, the second
// not 0.
bool Pair(const char* term, QChar separator, int& first, int& second) {
  QStringList parts = Read(term, QString()).toString().split(separator);
  // "30000/1001" splits into two parts and goes on; an empty text, the default, splits into one
  // part and means no pair.
  if (parts.size() != 2) return false;
  bool ok1 = false, ok2 = false;
  int a = parts[0].toInt(&ok1);
  int b = parts[1].toInt(&ok2);
  // The "off" entries of the playback page are stored as "0/0" and "0:0", so a second number of 0
  // means no override. On false the caller's variables keep their values.
  if (!ok2 || b == 0) return false;
  first = ok1 ? a : 0;
  second = b;
  return true;
}

// Defaults to row 6, "Match Deck". The row is not checked against the table here, so each user
// must do that before indexing.
int DeckTimebaseRow() { return Read("prefs_deck_timebase", 6).toInt(); }

}  // namespace

// Keeps a timecode source within the two entries of the viewer page's combo box: -3 becomes 0, 1
// stays 1 and 5 becomes 1.
int clampTimecodeSource(int source) { return source < 0 ? 0 : (source >= 2 ? 1 : source); }

// Builds a grouped key without spaces in the group: "My Group" and "size" give "MyGroup/size". A
// group that is empty or only spaces gives the bare key, so no key starts with a slash.
QString LmrPreferences::settingsString(QString group, QString key) {
  group.remove(QLatin1Char(' '));
  if (group.isEmpty()) return key;
  return QStringLiteral("%1/%2").arg(group, key);
}

// The last argument is the state assumed while nothing is stored: 0 for unticked, 2 for ticked. It
// must agree with the default in the general page's row table, or dialog and program would differ
// until the page has been built once.
bool LmrPreferences::holdDeviceWhenInBackground() { return Checked("prefs_hold_device_in_background_key", 0); }
bool LmrPreferences::loadClipIntoBinAfterCapture() { return Checked("prefs_load_clip_into_bin_after_capture_key", 2); }
bool LmrPreferences::loadClipIntoViewerAfterCapture() {
  return Checked("prefs_load_clip_into_viewer_after_capture_key", 0);
}

// The value is cached in function statics and read again only after more than 333 ms, so frequent
// calls cost little and a change in the dialog can take that long to show here.
bool LmrPreferences::stopOnCaptureDroppedFrame() {
  static bool boolVal = false;
  static unsigned long long lastCheckTime = 0;
  cacheBoolCheckSetting(boolVal, Key("prefs_stop_on_capture_dropped_frame_key"), lastCheckTime, 2, 333);
  return boolVal;
}

// Works like the capture variant with statics of its own, but is off while nothing is stored.
bool LmrPreferences::stopOnPlaybackDroppedFrame() {
  static bool boolVal = false;
  static unsigned long long lastCheckTime = 0;
  cacheBoolCheckSetting(boolVal, Key("prefs_stop_on_playback_dropped_frame_key"), lastCheckTime, 0, 333);
  return boolVal;
}

// Stored as booleans by the dialog: "true" reads back as 0 through toInt.
bool LmrPreferences::enableCanvasDisplay() { return Read("prefs_viewer_draw_desktop", 1).toBool(); }
bool LmrPreferences::scriptingEnabled() { return Read("prefs_scripting_enable_key", 0).toBool(); }

// Returns the code of the combo box entry, not a rate: 0 is full frame rate, 1 is two frames per
// second, 2 is one and 3 is none.
int LmrPreferences::capturePreviewRate() { return Read("prefs_viewer_canvas_rate", 0).toInt(); }

// Cached for 333 ms like the dropped-frame settings. The stored number is returned as it is; the
// slot that writes it has already limited it to 0 or 1.
int LmrPreferences::timecodeSource() {
  static int intVal = 0;
  static unsigned long long lastCheckTime = 0;
  cacheIntSetting(intVal, Key("prefs_viewer_timecode_source"), lastCheckTime, 0, 333);
  return intVal;
}

// The default is a text, yet both it and the number written by scriptingSetPort convert through
// toInt. A stored text that is no number gives 0.
int LmrPreferences::scriptingPort() { return Read("prefs_scripting_port_key", QStringLiteral("8080")).toInt(); }
int LmrPreferences::deckPreRoll() { return Read("prefs_deck_preroll_sec", 3).toInt(); }

// Empty until a folder has been chosen in the dialog.
QString LmrPreferences::capturePath() { return Read("prefs_capture_path_key", QString()).toString(); }
QString LmrPreferences::importPath() { return Read("prefs_import_path_key", QString()).toString(); }

// Returns whether an override is set and fills the argument only then. -1 means off; 0 gives top
// to bottom and 1 gives bottom to top.
bool LmrPreferences::overrideBottomToTop(bool& bottomToTop) {
  int value = Read("prefs_playback_override_bottom_to_top", -1).toInt();
  if (value == -1) return false;
  bottomToTop = value > 0;
  return true;
}

// Reads the text written by playbackTimebaseChanged: "24000/1001" gives scale 24000 and duration
// 1001.
bool LmrPreferences::overrideTimebase(int& scale, int& duration) {
  return Pair("prefs_playback_override_timebase", QLatin1Char('/'), scale, duration);
}

bool LmrPreferences::overrideInterlace(StreamsInterlaceType& interlace) {
  int value = Read("prefs_playback_override_interlace", -1).toInt();
  if (value == -1) return false;
  // Only -1 means off. Another number outside 0 to 2 still counts as an override and becomes type
  // 3, so 7 returns true with type 3.
  interlace = (value >= 0 && value <= 2) ? StreamsInterlaceType(value) : StreamsInterlaceType(3);
  return true;
}

bool LmrPreferences::overrideAspect(int& x, int& y) {
  return Pair("prefs_playback_override_aspect", QLatin1Char(':'), x, y);
}

// True only for row 1, "Dialvo Setting". A row outside the table counts as "Deck".
bool LmrPreferences::deckTimecodeSource() {
  int row = Read("prefs_deck_timecode_source", 0).toInt();
  if (row < 0 || row > 1) return false;
  return DeckTimecodeSourceTable[row].value != 0;
}

// Turns the stored row into the table's number; a row outside the table falls back to 0, the
// number for LTC.
int LmrPreferences::deckTimecodeType() {
  int row = Read("prefs_deck_timecode_type", 0).toInt();
  if (row < 0 || row > 2) return 0;
  return DeckTimecodeTypeTable[row].value;
}

// Returns the table's rate code, not frames per second: row 1 gives 8 and the default row 6 gives
// 0. A stored number outside the table comes back unchanged, so 12 gives 12.
int LmrPreferences::deckFrameRate() {
  int row = DeckTimebaseRow();
  if (row < 0 || row > 6) return row;
  return DeckTimebaseTable[row].rate;
}

// Fills the timebase and returns the rate code in one call: row 3 sets 30000 / 1001 and returns
// 10. With a row outside the table the caller's timebase stays as it was, so it should hold a
// usable value beforehand.
int LmrPreferences::deckTimebase(VyxTimeBase& timeBase) {
  int row = DeckTimebaseRow();
  if (row >= 0 && row <= 6) timeBase.SetFrameRate(DeckTimebaseTable[row].scale, DeckTimebaseTable[row].duration);
  return deckFrameRate();
}

// True for row 4 alone, the drop-frame form of 29.97.
bool LmrPreferences::isDeckDropframe() {
  int row = DeckTimebaseRow();
  if (row < 0 || row > 6) return false;
  return DeckTimebaseTable[row].dropFrame;
}

double LmrPreferences::deckCaptureOffset() { return Read("prefs_deck_capture_offset", 0).toDouble(); }
double LmrPreferences::deckOutputOffset() { return Read("prefs_deck_output_offset", 0).toDouble(); }

// Refreshes a cached setting once its interval has passed. The value and the time belong to the
// caller and must be kept per setting; sharing one time between two settings would leave one of
// them stale. A time of 0 makes the first call read.
void LmrPreferences::cacheBoolCheckSetting(bool& value, QString key, unsigned long long& lastCheckTime,
                                           int defaultValue, unsigned int interval) {
  unsigned long long now = VyxTime::GetSystemMilliseconds();
  // The subtraction is unsigned: should the clock step back, the difference wraps to a huge number
  // and the setting is simply read again.
  if (now - lastCheckTime > interval) {
    QSettings settings;
    // Any state but 0 counts as set here, while Checked accepts only 2.
    value = settings.value(key, defaultValue).toInt() != 0;
    // The clock is asked again, so the interval runs from the end of the read and not from its
    // start.
    lastCheckTime = VyxTime::GetSystemMilliseconds();
  }
}

// The integer twin of cacheBoolCheckSetting, with the same rules for the caller's value and time.
// The number is not limited to any range.
void LmrPreferences::cacheIntSetting(int& value, QString key, unsigned long long& lastCheckTime, int defaultValue,
                                     unsigned int interval) {
  unsigned long long now = VyxTime::GetSystemMilliseconds();
  if (now - lastCheckTime > interval) {
    QSettings settings;
    value = settings.value(key, defaultValue).toInt();
    lastCheckTime = VyxTime::GetSystemMilliseconds();
  }
}

// ---------------------------------------------------------------------------
// The dialog.

const LmrPreferencePaneEntry preferencePaneEntryTable[4] = {
    {0, "General"}, {1, "Viewer"}, {2, "Serial"}, {3, "Scripting"}};

// The one dialog handed out by instance(). The destructor clears it, and the calls that work on an
// open dialog do nothing while it is null.
LmrPreferences* LmrPreferences::_instance = nullptr;

namespace {

const char kTutorialLink[] = "https://vyx.example/lumaro/scripting-tutorials";

// A label text from the terminology table, or the built-in text when the
// table has none.
QString Text(const char* term, const char* fallback) {
  QString text = LMR::termDB.value(QString::fromLatin1(term));
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// Uses a short-lived QSettings object. Other QSettings objects of the process see the value at
// once, which is why a slot may write and then signal.
void Write(const char* term, const QVariant& value) {
  QString key = Key(term);
  if (key.isEmpty()) return;
  QSettings settings;
  settings.setValue(key, value);
}

// Keeps a row at its natural width on the left, as the stretch takes the rest. The outer layout
// takes over the row, and the caller must add the outer one to a page.
QHBoxLayout* RowWithStretch(QLayout* row) {
  auto* outer = new QHBoxLayout;
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(row);
  outer->addStretch();
  return outer;
}

VyxComboBox* FixedCombo(QWidget* parent, int width) {
  auto* box = new VyxComboBox(parent);
  box->setFixedWidth(width);
  return box;
}

// One check box of the general page. The member pointer says which field of the private record
// receives the box, and the slot is the text made by SLOT(), so a misspelt signature shows up only
// when connect runs.
struct CheckRow {
  const char* textTerm;
  const char* text;
  const char* keyTerm;
  int defaultValue;
  VyxCheckBox* LmrPreferencesPrivate::*member;
  const char* slot;
};

}  // namespace

// Puts a right-aligned label of fixed width and a control side by side, 5 pixels apart. Rows given
// the same label width line up as two columns. The layout returned has no parent yet, so the
// caller must add it to another one.
QHBoxLayout* makeStrechableLayoutForLabelAndControl(QLabel* label, QWidget* control, int labelWidth, int leftMargin) {
  auto* inner = new QHBoxLayout;
  inner->setSpacing(0);
  label->setMinimumWidth(labelWidth);
  label->setMaximumWidth(labelWidth);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  inner->addWidget(label);
  inner->addSpacing(5);
  inner->addWidget(control);
  auto* outer = new QHBoxLayout;
  outer->setContentsMargins(leftMargin, 0, 0, 0);
  outer->addLayout(inner);
  outer->addStretch();
  return outer;
}

LmrPreferences::LmrPreferences(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::Dialog | Qt::Tool | Qt::WindowCloseButtonHint),
      d(new LmrPreferencesPrivate()) {
  setWindowTitle(QStringLiteral("Preferences"));
  QObject::setObjectName(objectName());
  setToolTip(QString());
  setMinimumSize(LMR::Size::preferenceMin);
  resize(LMR::Size::preferenceDefault);
  // Comes last because it fills the private record created above, and it may already emit
  // signalPreferenceChanged when the scripting server is enabled.
  initMainInterface();
}

LmrPreferences::~LmrPreferences() {
  // Cleared first, so that the static calls find no dialog during teardown and a later instance()
  // builds a new one.
  if (_instance == this) _instance = nullptr;
  // The widgets go after the record: none of them may reach a slot meanwhile.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  // Only the record is deleted here. The widgets it points to are children of the dialog and go
  // with the base class, after this body; the null pointer makes preferencePaneChanged return
  // early.
  delete d;
  d = nullptr;
}

// The parent counts only in the call that creates the dialog; later calls ignore it.
LmrPreferences* LmrPreferences::instance(QWidget* parent) {
  // The pointer is set only after the constructor returns. Code that runs on a signal sent during
  // construction must not call instance(), or it would start building a second dialog.
  if (_instance == nullptr) _instance = new LmrPreferences(parent);
  return _instance;
}

// Hides the dialog without the close event that QWidget::close sends, so the one instance and its
// pages stay for the next showing.
bool LmrPreferences::close() {
  setVisible(false);
  return true;
}

void LmrPreferences::initMainInterface() {
  auto* outer = new QHBoxLayout;
  outer->setContentsMargins(5, 5, 5, 5);
  d->paneList = new QListWidget(this);
  d->paneList->setMinimumWidth(140);
  d->paneList->setMaximumWidth(140);
  d->pageStack = new QStackedLayout;
  d->paneHeader = new QLabel(this);
  d->paneHeader->setObjectName(QStringLiteral("preferencePaneHeaderText"));
  auto* line = new QFrame(this);
  LMR::makeFrameIntoStaticLine(line, QColor(55, 60, 64, 255), Qt::Horizontal);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(d->paneHeader);
  column->addWidget(line);
  column->addLayout(d->pageStack, 1);
  outer->addWidget(d->paneList, 0);
  outer->addLayout(column);

  // The order of these calls is the order in the page stack and must match
  // preferencePaneEntryTable: row 2, "Serial", shows the third page built. A new pane needs its
  // row at the same place and a higher limit in the clamp below.
  initBasicPaneInterface();
  initViewerPaneInterface();
  initDeckPaneInterface();
  initScriptingPaneInterface();

  for (const LmrPreferencePaneEntry& entry : preferencePaneEntryTable) {
    auto* item = new QListWidgetItem(QString::fromLatin1(entry.name), d->paneList);
    item->setData(Qt::UserRole, entry.id);
  }
  setLayout(outer);
  // Connected after the pages and list rows exist, so that setting the current row below runs the
  // slot, which sets the header and the page.
  connect(d->paneList, SIGNAL(currentRowChanged(int)), this, SLOT(preferencePaneChanged(int)));
  int row = Read("prefs_last_row_pane_key", 0).toInt();
  // A stored row outside the list is pulled to its nearest end: 9 becomes 3 and -1 becomes 0. The
  // slot then stores the corrected row.
  d->paneList->setCurrentRow(std::clamp(row, 0, 3));
}

void LmrPreferences::preferencePaneChanged(int row) {
  // The list reports -1 when it has no current row; there is no page for that, and the stored row
  // must stay.
  if (row == -1 || d == nullptr) return;
  if (QListWidgetItem* item = d->paneList->item(row)) d->paneHeader->setText(item->text());
  d->pageStack->setCurrentIndex(row);
  Write("prefs_last_row_pane_key", row);
}

void LmrPreferences::initBasicPaneInterface() {
  d->generalPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->generalPage);
  // The stored numbers are Qt check states, so the defaults are 0 and 2 and not 0 and 1.
  static const CheckRow rows[] = {
      {"prefs_hold_device_in_background_text", "Hold onto device when app is in background",
       "prefs_hold_device_in_background_key", 0, &LmrPreferencesPrivate::holdDevice, SLOT(holdDeviceChecked(int))},
      {"prefs_load_clip_into_bin_after_capture_text", "Load clip into bin after capture",
       "prefs_load_clip_into_bin_after_capture_key", 2, &LmrPreferencesPrivate::loadIntoBin,
       SLOT(loadClipIntoBinAfterCaptureChecked(int))},
      {"prefs_load_clip_into_viewer_after_capture_text", "Load clip into viewer after capture",
       "prefs_load_clip_into_viewer_after_capture_key", 0, &LmrPreferencesPrivate::loadIntoViewer,
       SLOT(loadClipIntoViewerAfterCaptureChecked(int))},
      {"prefs_stop_on_capture_dropped_frame_text", "Stop Capture on dropped frame",
       "prefs_stop_on_capture_dropped_frame_key", 2, &LmrPreferencesPrivate::stopCapture,
       SLOT(stopOnCaptureDroppedFrameChecked(int))},
      {"prefs_stop_on_playback_dropped_frame_text", "Stop Playback on dropped frame",
       "prefs_stop_on_playback_dropped_frame_key", 0, &LmrPreferencesPrivate::stopPlayback,
       SLOT(stopOnPlaybackDroppedFrameChecked(int))},
  };
  for (const CheckRow& row : rows) {
    int value = Read(row.keyTerm, row.defaultValue).toInt();
    auto* box = new VyxCheckBox(Text(row.textTerm, row.text), d->generalPage);
    box->setCheckState(Qt::CheckState(value));
    // The value shown is written back, so building the page turns a default into a stored setting.
    // Changing a default in the code later does not affect users whose store already has it.
    Write(row.keyTerm, value);
    d->*row.member = box;
    layout->addWidget(box);
    // Connected after the state has been set, so filling the box does not run its slot.
    connect(box, SIGNAL(stateChanged(int)), this, row.slot);
  }

  // Adds a caption, a field and its button, and hands the field back through the reference to the
  // private record, where chooseFolder gets it from later.
  auto folderRow = [&](const char* labelTerm, const char* label, const char* keyTerm, QLineEdit*& field,
                       const char* slot) {
    layout->addWidget(new QLabel(Text(labelTerm, label), d->generalPage));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    field = new QLineEdit(Read(keyTerm, QString()).toString(), d->generalPage);
    // A path can be changed only through the button, so chooseFolder is the one place that has to
    // treat and store it.
    field->setReadOnly(true);
    field->setMinimumWidth(30);
    field->setAlignment(Qt::AlignLeft);
    auto* choose = new VyxPushButton(QStringLiteral("Choose"), d->generalPage);
    choose->setMinimumHeight(24);
    row->addWidget(field);
    row->addWidget(choose);
    layout->addLayout(row);
    connect(choose, SIGNAL(clicked()), this, slot);
  };
  folderRow("prefs_capture_path_text", "Capture path:", "prefs_capture_path_key", d->capturePath,
            SLOT(chooseCapturePathClicked()));
  folderRow("prefs_import_path_text", "Import path:", "prefs_import_path_key", d->importPath,
            SLOT(chooseImportPathClicked()));
  layout->addStretch();
  d->pageStack->addWidget(d->generalPage);
}

// These slots store the raw check state, 0 or 2, which the getters expect; a boolean would read
// back as 0 through toInt.
void LmrPreferences::holdDeviceChecked(int state) { Write("prefs_hold_device_in_background_key", state); }
void LmrPreferences::loadClipIntoBinAfterCaptureChecked(int state) {
  Write("prefs_load_clip_into_bin_after_capture_key", state);
}
void LmrPreferences::loadClipIntoViewerAfterCaptureChecked(int state) {
  Write("prefs_load_clip_into_viewer_after_capture_key", state);
}
void LmrPreferences::stopOnCaptureDroppedFrameChecked(int state) {
  Write("prefs_stop_on_capture_dropped_frame_key", state);
}
void LmrPreferences::stopOnPlaybackDroppedFrameChecked(int state) {
  Write("prefs_stop_on_playback_dropped_frame_key", state);
}

// Asks for a folder, then shows and stores it. Both path fields share the remembered folder, so
// after choosing a capture folder an empty import field starts from there.
void LmrPreferences::chooseFolder(QLineEdit* field, const QString& caption, const char* term) {
  // An empty field starts where the last folder was chosen, else at home:
  // never in the program's working folder.
  static QString lastChosen;
  QString start = field->text();
  // A relative path in the field counts as empty, since it would be resolved against the working
  // folder.
  if (start.isEmpty() || QFileInfo(start).isRelative()) start = lastChosen.isEmpty() ? QDir::homePath() : lastChosen;
  QString folder = QFileDialog::getExistingDirectory(this, caption, start,
                                                     QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  // An empty result means the user cancelled: the field, the store and the remembered folder all
  // stay as they are.
  if (folder.isEmpty()) return;
  lastChosen = folder;
  // Done after remembering the folder and before the two uses below, so the field and the store
  // hold the same text.
  LMR::fixPathForPlatform(folder, true);
  field->setText(folder);
  Write(term, folder);
}

void LmrPreferences::chooseCapturePathClicked() {
  chooseFolder(d->capturePath, QStringLiteral("Select Capture Directory"), "prefs_capture_path_key");
}
void LmrPreferences::chooseImportPathClicked() {
  chooseFolder(d->importPath, QStringLiteral("Select Import Directory"), "prefs_import_path_key");
}

// Lets code without a dialog pointer open the folder choice. It does nothing unless the dialog
// exists and never creates one.
void LmrPreferences::chooseCapturePathDialog() {
  if (_instance != nullptr && _instance->d != nullptr) _instance->chooseCapturePathClicked();
}
void LmrPreferences::chooseImportPathDialog() {
  if (_instance != nullptr && _instance->d != nullptr) _instance->chooseImportPathClicked();
}

void LmrPreferences::initViewerPaneInterface() {
  d->viewerPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->viewerPage);
  layout->setContentsMargins(0, 0, 0, 0);
  d->displayToDesktop = new VyxCheckBox(QStringLiteral("Display to desktop"), d->viewerPage);
  layout->addWidget(d->displayToDesktop);

  d->timecodeDisplay = FixedCombo(d->viewerPage, 130);
  // Item data and index are the same number in both boxes of this page. The loading code selects
  // by index and relies on it, so a new entry must keep the two equal.
  d->timecodeDisplay->addItem(QStringLiteral("Clip TC"), 0);
  d->timecodeDisplay->addItem(QStringLiteral("Frames"), 1);
  layout->addLayout(RowWithStretch(makeStrechableLayoutForLabelAndControl(
      new QLabel(QStringLiteral("Timecode Display"), d->viewerPage), d->timecodeDisplay, 160, 10)));

  d->previewRate = FixedCombo(d->viewerPage, 130);
  d->previewRate->addItem(QStringLiteral("Full frame rate"), 0);
  d->previewRate->addItem(QStringLiteral("2 frames per sec"), 1);
  d->previewRate->addItem(QStringLiteral("1 frame per sec"), 2);
  d->previewRate->addItem(QStringLiteral("0 frames per sec"), 3);
  layout->addLayout(RowWithStretch(makeStrechableLayoutForLabelAndControl(
      new QLabel(QStringLiteral("Preview Rate During Capture"), d->viewerPage), d->previewRate, 160, 10)));
  layout->addStretch();

  // Values are loaded before the connections below, so opening the dialog neither rewrites these
  // settings nor signals a change.
  d->displayToDesktop->setChecked(enableCanvasDisplay());
  d->timecodeDisplay->setCurrentIndex(clampTimecodeSource(Read("prefs_viewer_timecode_source", 0).toInt()));
  d->previewRate->setCurrentIndex(capturePreviewRate());
  connect(d->displayToDesktop, SIGNAL(stateChanged(int)), this, SLOT(displayToDesktopChecked(int)));
  connect(d->displayToDesktop, SIGNAL(stateChanged(int)), this, SLOT(update()));
  connect(d->timecodeDisplay, SIGNAL(currentIndexChanged(int)), this, SLOT(timecodeSourceChanged(int)));
  connect(d->previewRate, SIGNAL(currentIndexChanged(int)), this, SLOT(previewRateChanged(int)));
  d->pageStack->addWidget(d->viewerPage);
}

// Stored as a boolean; readers take it with toBool.
void LmrPreferences::displayToDesktopChecked(int state) {
  Write("prefs_viewer_draw_desktop", state != 0);
  // The first argument names what changed: the dialog sends 0 for the scripting server, 1 for the
  // preview rate, 2 for the deck timebase and 3 for the desktop display. Here the second carries
  // the new state.
  emit signalPreferenceChanged(3, state != 0 ? 1 : 0);
}

// The index passed in is ignored; the number stored and signalled is the item's data, the code
// that capturePreviewRate returns.
void LmrPreferences::previewRateChanged(int) {
  int value = d->previewRate->currentData().toInt();
  Write("prefs_viewer_canvas_rate", value);
  emit signalPreferenceChanged(1, value);
}

// Sends no signal: users of timecodeSource() get the change when its cache of 333 ms runs out.
void LmrPreferences::timecodeSourceChanged(int) {
  Write("prefs_viewer_timecode_source", clampTimecodeSource(d->timecodeDisplay->currentIndex()));
}

void LmrPreferences::initDeckPaneInterface() {
  d->serialPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->serialPage);
  // Fixed widths of 170 for the control and 120 for the label keep the rows of this page in two
  // columns.
  auto addRow = [&](const char* label, QWidget* control) {
    control->setFixedWidth(170);
    layout->addLayout(
        makeStrechableLayoutForLabelAndControl(new QLabel(QString::fromLatin1(label), d->serialPage), control, 120, 0));
  };
  d->deckTimecodeSource = new VyxComboBox(d->serialPage);
  for (int i = 0; i < 2; ++i) d->deckTimecodeSource->addItem(QString::fromLatin1(DeckTimecodeSourceTable[i].label), i);
  d->deckTimecodeType = new VyxComboBox(d->serialPage);
  for (int i = 0; i < 3; ++i) d->deckTimecodeType->addItem(QString::fromLatin1(DeckTimecodeTypeTable[i].label), i);
  d->deckTimebase = new VyxComboBox(d->serialPage);
  for (int i = 0; i < 7; ++i) d->deckTimebase->addItem(QString::fromLatin1(DeckTimebaseTable[i].label), i);
  d->preroll = new VyxSpinBox(d->serialPage);
  // The box limits what it shows but not what is stored: a stored 20 appears as 15 and stays 20 in
  // the store until the user edits it.
  d->preroll->setRange(0, 15);
  d->preroll->setSingleStep(1);
  // Builds both offset boxes alike, from -10.0 to 10.0 in steps of 0.1, with one decimal shown.
  auto offsetBox = [&] {
    auto* box = new VyxDoubleSpinBox(d->serialPage);
    box->setRange(-10.0, 10.0);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    return box;
  };
  d->captureOffset = offsetBox();
  d->outputOffset = offsetBox();
  addRow("Timecode Source", d->deckTimecodeSource);
  addRow("Timecode Type", d->deckTimecodeType);
  addRow("Timebase", d->deckTimebase);
  addRow("Preroll Seconds", d->preroll);
  addRow("Capture Offset", d->captureOffset);
  addRow("Output Offset", d->outputOffset);
  layout->addStretch();

  d->deckTimecodeSource->setCurrentIndex(0);
  d->deckTimecodeSource->setCurrentIndex(Read("prefs_deck_timecode_source", 0).toInt());
  d->deckTimecodeType->setCurrentIndex(0);
  d->deckTimecodeType->setCurrentIndex(Read("prefs_deck_timecode_type", 0).toInt());
  d->deckTimebase->setCurrentIndex(Read("prefs_deck_timebase", 6).toInt());
  d->preroll->setValue(deckPreRoll());
  d->captureOffset->setValue(deckCaptureOffset());
  d->outputOffset->setValue(deckOutputOffset());
  // As on the viewer page, connecting after loading keeps the stored values from being written
  // back by the act of showing them.
  connect(d->deckTimecodeSource, SIGNAL(currentIndexChanged(int)), this, SLOT(deckTimecodeSourceChanged(int)));
  connect(d->deckTimecodeType, SIGNAL(currentIndexChanged(int)), this, SLOT(deckTimecodeTypeChanged(int)));
  connect(d->deckTimebase, SIGNAL(currentIndexChanged(int)), this, SLOT(deckTimebaseChanged(int)));
  connect(d->preroll, SIGNAL(valueChanged(int)), this, SLOT(deckPreRollChanged(int)));
  connect(d->captureOffset, SIGNAL(valueChanged(double)), this, SLOT(deckCaptureOffsetChanged(double)));
  connect(d->outputOffset, SIGNAL(valueChanged(double)), this, SLOT(deckOutputOffsetChanged(double)));
  d->pageStack->addWidget(d->serialPage);
}

// Stores the row, not the table's number; deckTimecodeSource looks the number up again when it
// reads.
void LmrPreferences::deckTimecodeSourceChanged(int) {
  Write("prefs_deck_timecode_source", d->deckTimecodeSource->currentIndex());
}
void LmrPreferences::deckTimecodeTypeChanged(int) {
  Write("prefs_deck_timecode_type", d->deckTimecodeType->currentIndex());
}
void LmrPreferences::deckTimebaseChanged(int) {
  Write("prefs_deck_timebase", d->deckTimebase->currentIndex());
  // The second argument is a plain 0 and not the new row, so a receiver has to fetch the timebase
  // through the getters.
  emit signalPreferenceChanged(2, 0);
}
void LmrPreferences::deckPreRollChanged(int) { Write("prefs_deck_preroll_sec", d->preroll->value()); }
void LmrPreferences::deckCaptureOffsetChanged(double value) { Write("prefs_deck_capture_offset", value); }
void LmrPreferences::deckOutputOffsetChanged(double value) { Write("prefs_deck_output_offset", value); }

void LmrPreferences::initScriptingPaneInterface() {
  d->scriptingPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->scriptingPage);
  layout->setContentsMargins(0, 0, 0, 0);
  d->scriptingEnable = new VyxCheckBox(QStringLiteral("Enable scripting server"), d->scriptingPage);
  layout->addWidget(d->scriptingEnable);

  auto* portRow = new QHBoxLayout;
  portRow->setContentsMargins(26, 0, 0, 0);
  portRow->setSpacing(0);
  portRow->addWidget(new QLabel(QStringLiteral("Scripting server port:"), d->scriptingPage));
  portRow->addSpacing(8);
  d->scriptingPort = new QLineEdit(QString::number(scriptingPort()), d->scriptingPage);
  d->scriptingPort->setFixedWidth(60);
  d->scriptingPort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The validator holds back returnPressed while the text is not acceptable, but the Set button
  // works with any text, even an empty one. scriptingSetPort therefore checks the number itself.
  d->scriptingPort->setValidator(new QIntValidator(1, 65535, d->scriptingPort));
  portRow->addWidget(d->scriptingPort);
  auto* set = new VyxPushButton(QStringLiteral("Set"), d->scriptingPage);
  set->setMinimumHeight(22);
  portRow->addWidget(set);
  portRow->addStretch();
  layout->addLayout(portRow);

  auto* tutorialRow = new QHBoxLayout;
  tutorialRow->setContentsMargins(26, 5, 0, 0);
  tutorialRow->setSpacing(0);
  tutorialRow->addWidget(new QLabel(QStringLiteral("Scripting Tutorial:"), d->scriptingPage));
  tutorialRow->addSpacing(8);
  auto* link = new QLabel(d->scriptingPage);
  link->setTextFormat(Qt::RichText);
  link->setText(QStringLiteral("<a href=\"%1\" style=\"color: rgb(221,186,7)\">Click Here</a>")
                    .arg(QString::fromLatin1(kTutorialLink)));
  // 13 is 1 + 4 + 8, Qt's flags for selecting text with the mouse and for following links with the
  // mouse and the keyboard.
  link->setTextInteractionFlags(Qt::TextInteractionFlags(13));
  link->setOpenExternalLinks(true);
  tutorialRow->addWidget(link);
  tutorialRow->addStretch();
  layout->addLayout(tutorialRow);
  layout->addStretch();

  QWidget* owner = parentWidget();
  // Connects only if the parent has such a slot, which spares other parents a connect warning. The
  // lookup needs the signature in Qt's normalized form, without a space after the comma. It has to
  // come before the check box is set below, or the signal that starts the server would reach
  // nobody.
  if (owner != nullptr && owner->metaObject()->indexOfSlot("preferenceChanged(int,int)") >= 0)
    connect(this, SIGNAL(signalPreferenceChanged(int,int)), owner, SLOT(preferenceChanged(int,int)));
  connect(d->scriptingEnable, SIGNAL(stateChanged(int)), this, SLOT(scriptingSetEnable(int)));
  connect(set, SIGNAL(clicked()), this, SLOT(scriptingSetPort()));
  connect(d->scriptingPort, SIGNAL(returnPressed()), this, SLOT(scriptingSetPort()));
  // Checked after connecting: an enabled server is started by this.
  d->scriptingEnable->setChecked(scriptingEnabled());
  d->pageStack->addWidget(d->scriptingPage);
}

bool LmrPreferences::scriptingServerListens() {
  // The owner answers whether its server listens; without one nothing is known against it.
  QWidget* owner = parentWidget();
  // Stays true if the parent is absent or lacks the method, so the dialog warns only on a definite
  // no.
  bool running = true;
  // The owner is asked by method name, so the dialog needs no knowledge of its class. The call is
  // direct because the answer must be there when it returns.
  if (owner != nullptr && owner->metaObject()->indexOfMethod("scriptingServerRunning()") >= 0)
    QMetaObject::invokeMethod(owner, "scriptingServerRunning", Qt::DirectConnection, Q_RETURN_ARG(bool, running));
  return running;
}

// One text covers both causes. For an entry that is no number the port shown is 0, as that is what
// a failed toInt returns.
QString LmrPreferences::notListeningText(int port) {
  return tr("The scripting server cannot listen on port %1: it is not a port from 1 to 65535, or another program "
            "uses it.")
      .arg(port);
}

void LmrPreferences::scriptingSetEnable(int) {
  // The state is taken from the box and not from the argument. Unticking the box below runs this
  // slot again: that inner run stores false and signals, and asks nothing further because enable
  // is false.
  const bool enable = d->scriptingEnable->isChecked();
  Write("prefs_scripting_enable_key", enable);
  // Must follow the write, and the question below must follow it in turn: the owner has to have
  // acted on the new setting before it can say whether its server listens.
  emit signalPreferenceChanged(0, 0);
  // At start-up (the dialog not shown) the main window logs a failed start.
  if (enable && isVisible() && !scriptingServerListens()) {
    QMessageBox::warning(this, QCoreApplication::applicationName(), notListeningText(scriptingPort()), QMessageBox::Ok);
    // Unticked, the box says what runs: nothing.
    d->scriptingEnable->setChecked(false);
  }
}

// Tries a new port and goes back if the server cannot use it. With 8080 in use and 9000 entered
// but taken, 9000 is stored and signalled, the owner says no, 8080 is stored and signalled again,
// and the user is told how that went.
void LmrPreferences::scriptingSetPort() {
  bool number = false;
  const int port = d->scriptingPort->text().toInt(&number);
  // Read before anything is written, as this is the port to return to.
  const int current = scriptingPort();
  if (d->scriptingPort->hasFocus()) d->scriptingPort->selectAll();
  // The test of number matters: a text such as "abc" gives port 0, which would equal a stored 0
  // and leave without a warning.
  if (number && port == current) return;
  // "70000" and an empty text both end here: the field goes back to the current port, and nothing
  // is stored or signalled.
  if (!number || port < 1 || port > 65535) {
    QMessageBox::warning(this, QCoreApplication::applicationName(), notListeningText(port), QMessageBox::Ok);
    d->scriptingPort->setText(QString::number(current));
    return;
  }
  Write("prefs_scripting_port_key", port);
  emit signalPreferenceChanged(0, 0);
  // With the server disabled there is nothing to ask, so a port within range is kept untested; a
  // clash would show only on enabling.
  if (!scriptingEnabled() || scriptingServerListens()) return;
  // Taken: back to the port that listened.
  Write("prefs_scripting_port_key", current);
  // The second signal makes the owner pick up the restored port; without it the server would be
  // left with the refused one.
  emit signalPreferenceChanged(0, 0);
  d->scriptingPort->setText(QString::number(current));
  // Asked again, because the old port may have been taken in the meantime, or may never have
  // worked.
  const QString after = scriptingServerListens() ? tr("It stays on port %1.").arg(current)
                                                 : tr("It does not run on port %1 either.").arg(current);
  QMessageBox::warning(this, QCoreApplication::applicationName(), notListeningText(port) + QLatin1Char('\n') + after,
                       QMessageBox::Ok);
}

// Brings the open dialog in line with a setting changed elsewhere; without a dialog there is
// nothing to do, since the pages load the store when built.
void LmrPreferences::updateGuiFromPreference(LmrPrefrenceType type) {
  if (_instance == nullptr || _instance->d == nullptr) return;
  LmrPreferencesPrivate* d = _instance->d;
  switch (type) {
    case LmrPrefrenceTypeDesktopDisplay:
      // A change of state runs displayToDesktopChecked, which stores the value just read and
      // signals it. The box does not signal when its state is unchanged, so this cannot go round
      // in circles.
      if (d->displayToDesktop != nullptr) d->displayToDesktop->setChecked(enableCanvasDisplay());
      break;
    case LmrPrefrenceTypeCapturePreviewRate:
      if (d->previewRate != nullptr) d->previewRate->setCurrentIndex(capturePreviewRate());
      break;
    default:
      qDebug("updateGuiFromPreference - type not supported");
      break;
  }
}

// ---------------------------------------------------------------------------
// Playback overrides, preferred toolkits and codecs.

void LmrPreferences::updatePreferredCodecsForFourccFromSettings() {
  // First maps codec names to their positions in the capability list, then goes through the stored
  // preferences and packs a position and a code for each one that names a known codec.
  StreamsDataCodecFeatures caps;
  LmrDataSingleton::getPackCodecCaps(caps);
  long long count = 0;
  caps.QueryType(StreamsDataCodecFeatures::kEntryCount, count);
  QHash<QString, long long> positions;
  for (long long i = 0; i < count; ++i) {
    long long direction = 0, position = 0;
    StreamsPath name;
    caps.QueryType(StreamsDataCodecFeatures::kDirection, direction, (unsigned int)i);
    // The page that offers codecs uses the same test, so a name that can be chosen there can also
    // be found here.
    if ((direction & 2) == 0) continue;
    caps.QueryType(StreamsDataCodecFeatures::kToolkitName, name, (unsigned int)i);
    caps.QueryType(StreamsDataCodecFeatures::kCodecPosition, position, (unsigned int)i);
    QString text = LMR::streamsPathToQString(name);
    // The first entry wins when a name occurs more than once: with positions 3 and 7 under one
    // name, 3 is used.
    if (!positions.contains(text)) positions.insert(text, position);
  }

  // Spelled out here, while preferredCodecChanged gets its keys from LMR::settingsKeyForFourcc;
  // the two must agree or the choices are not found.
  static const QString prefix = QStringLiteral("prefs/preferred_codec_for_");
  StreamsDataPack pack;
  unsigned int n = 0;
  QSettings settings;
  const QStringList keys = settings.allKeys();
  for (QString key : keys) {
    if (!key.contains(prefix)) continue;
    // remove() alters the key, which is why the loop works on a copy.
    // "prefs/preferred_codec_for_avc1" leaves "avc1".
    QByteArray code = key.remove(prefix).toUtf8();
    // Codes are stored as four characters; other texts name no code.
    if (code.size() != 4) continue;
    unsigned int fourcc = StreamsFourccCode(code[0], code[1], code[2], code[3]);
    QString name = LMR::preferredCodecForFourcc(fourcc);
    // An empty name stands for "Program Default". A name no longer in the capability list is
    // passed over too, but stays in the store.
    if (name.isEmpty() || !positions.contains(name)) continue;
    pack.SetType(StreamsDataPack::kCodecPosition, positions.value(name), n);
    pack.SetType(StreamsDataPack::kFourcc, (long long)fourcc, n);
    // Counts only the entries kept, so position and code share an index and the pack has no gaps.
    ++n;
  }
  LmrDataSingleton::setToPack(pack);
}

void LmrPreferences::initPlaybackPaneInterface() {
  d->playbackPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->playbackPage);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(QStringLiteral("Overrides"), d->playbackPage));
  // The reference to the private record's pointer is filled first, so the caller can add items to
  // the box right after the call.
  auto addRow = [&](const char* label, VyxComboBox*& box) {
    box = FixedCombo(d->playbackPage, 120);
    layout->addLayout(makeStrechableLayoutForLabelAndControl(new QLabel(QString::fromLatin1(label), d->playbackPage),
                                                             box, 110, 10));
  };
  addRow("Bottom to Top", d->bottomToTop);
  d->bottomToTop->addItem(QStringLiteral("off"), -1);
  d->bottomToTop->addItem(QStringLiteral("top to bottom"), 0);
  d->bottomToTop->addItem(QStringLiteral("bottom to top"), 1);

  addRow("Timebase", d->timebase);
  // Builds the item data of the timebase and aspect boxes. Selecting a stored value below compares
  // such maps, so both sides must use the same names and plain integers.
  auto pair = [](const char* a, int x, const char* b, int y) {
    QVariantMap map;
    map.insert(QString::fromLatin1(a), x);
    map.insert(QString::fromLatin1(b), y);
    return map;
  };
  d->timebase->addItem(QStringLiteral("off"), pair("num", 0, "den", 0));
  // Keyed by the text shown, so rates that look alike share one entry and the last one found is
  // kept: 30000 / 1001 becomes "29.97". The entries come out in text order, in which "100.00"
  // would stand before "24.00".
  QMap<QString, QVariantMap> rates;
  for (int i = 0; i < VyxVideoFormat::QueryNumberPossibleRates(); ++i) {
    int rate = 0, scale = 0;
    // A scale of 0 is skipped because it is the divisor in the next step.
    if (!VyxVideoFormat::QueryUniqueRateAtIndex(i, rate, scale) || scale == 0) continue;
    rates.insert(QString::number(float(rate) / float(scale), 'f', 2), pair("num", rate, "den", scale));
  }
  for (auto it = rates.cbegin(); it != rates.cend(); ++it) d->timebase->addItem(it.key(), it.value());

  addRow("Interlace", d->interlace);
  d->interlace->addItem(QStringLiteral("off"), -1);
  d->interlace->addItem(QStringLiteral("progressive"), 0);
  d->interlace->addItem(QStringLiteral("lower"), 1);
  d->interlace->addItem(QStringLiteral("upper"), 2);

  addRow("Aspect", d->aspect);
  d->aspect->addItem(QStringLiteral("off"), pair("x", 0, "y", 0));
  QMap<QString, QVariantMap> aspects;
  for (int i = 0; i < 14; ++i) {
    int x = 0, y = 0;
    if (!VyxVideoFormat::QueryAspectAtIndex(i, x, y) || y == 0) continue;
    // Three decimals tell close ratios apart: 16 by 9 becomes "1.778". Equal texts merge here as
    // they do for the rates.
    aspects.insert(QString::number(float(x) / float(y), 'f', 3), pair("x", x, "y", y));
  }
  for (auto it = aspects.cbegin(); it != aspects.cend(); ++it) d->aspect->addItem(it.key(), it.value());
  layout->addStretch();

  bool bottom = false;
  // A box is moved only if an override is stored; otherwise it stays on its first entry, "off".
  if (overrideBottomToTop(bottom)) d->bottomToTop->setMatchingItemCurrentIndex(bottom);
  int a = 0, b = 0;
  if (overrideTimebase(a, b)) d->timebase->setMatchingItemCurrentIndex(pair("num", a, "den", b));
  StreamsInterlaceType interlace = StreamsInterlaceType(0);
  if (overrideInterlace(interlace)) d->interlace->setMatchingItemCurrentIndex(int(interlace));
  if (overrideAspect(a, b)) d->aspect->setMatchingItemCurrentIndex(pair("x", a, "y", b));
  connect(d->bottomToTop, SIGNAL(currentIndexChanged(int)), this, SLOT(playbackBottomToTopChanged(int)));
  connect(d->timebase, SIGNAL(currentIndexChanged(int)), this, SLOT(playbackTimebaseChanged(int)));
  connect(d->interlace, SIGNAL(currentIndexChanged(int)), this, SLOT(playbackInterlaceChanged(int)));
  connect(d->aspect, SIGNAL(currentIndexChanged(int)), this, SLOT(playbackAspectChanged(int)));
  d->pageStack->addWidget(d->playbackPage);
}

void LmrPreferences::playbackBottomToTopChanged(int) {
  Write("prefs_playback_override_bottom_to_top", d->bottomToTop->currentData().toInt());
}
// Joins the two numbers into the text that overrideTimebase splits again. "off" is stored as
// "0/0", which reads back as no override.
void LmrPreferences::playbackTimebaseChanged(int) {
  QVariantMap map = d->timebase->currentData().toMap();
  Write("prefs_playback_override_timebase", QStringLiteral("%1/%2")
                                                .arg(map.value(QStringLiteral("num")).toInt())
                                                .arg(map.value(QStringLiteral("den")).toInt()));
}
void LmrPreferences::playbackInterlaceChanged(int) {
  Write("prefs_playback_override_interlace", d->interlace->currentData().toInt());
}
// Uses a colon where the timebase has a slash, and overrideAspect expects just that: "16:9".
void LmrPreferences::playbackAspectChanged(int) {
  QVariantMap map = d->aspect->currentData().toMap();
  Write("prefs_playback_override_aspect", QStringLiteral("%1:%2")
                                              .arg(map.value(QStringLiteral("x")).toInt())
                                              .arg(map.value(QStringLiteral("y")).toInt()));
}

namespace {

// A "Program Default" box of names carrying the item data, with the stored
// name current when one of them matches it exactly.
VyxComboBox* PreferenceBox(QWidget* parent, const QStringList& names, const QVariant& data, const QString& stored) {
  auto* box = FixedCombo(parent, 150);
  box->addItem(QStringLiteral("Program Default"), data);
  // All entries of a box carry the same data, the extension or codec code the box stands for. The
  // shared slots learn from it which setting to write, and from the index whether it is the
  // default entry.
  for (const QString& name : names) box->addItem(name, data);
  // Starts at 1 to leave out "Program Default", which therefore stays current when the stored name
  // is empty or no longer offered.
  for (int i = 1; i < box->count(); ++i) {
    if (box->itemText(i) == stored) {
      box->setCurrentIndex(i);
      break;
    }
  }
  return box;
}

QHBoxLayout* HeaderRow(QWidget* parent, const char* first, const char* second) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QString::fromLatin1(first), parent);
  // Equals the label width of the rows below, so the second heading stands roughly over the boxes.
  label->setMinimumWidth(115);
  row->addWidget(label);
  row->addSpacing(20);
  row->addWidget(new QLabel(QString::fromLatin1(second), parent));
  row->addStretch();
  return row;
}

}  // namespace

// Collects the toolkits per file extension and the codecs per code, and offers a box wherever
// there are at least two to choose from.
void LmrPreferences::initUnderTheHoodPaneInterface() {
  d->underTheHoodPage = new QWidget(this);
  auto* layout = new QVBoxLayout(d->underTheHoodPage);

  QMap<QString, QStringList> toolkits;
  {
    LmrDataSingleton::instance();
    StreamsClip clip;
    StreamsDataMediaFeatures features;
    clip.Query(features);
    long long count = 0;
    features.QueryType(StreamsDataMediaFeatures::kExtCount, count);
    for (long long i = 0; i < count; ++i) {
      StreamsPath name, ext;
      features.QueryType(StreamsDataMediaFeatures::kExtClass, name, (unsigned int)i);
      features.QueryType(StreamsDataMediaFeatures::kExtension, ext, (unsigned int)i);
      // The index operator creates the list on first use, so the toolkits gather under their
      // extension in the order reported.
      toolkits[LMR::streamsPathToQString(ext)].append(LMR::streamsPathToQString(name));
    }
  }
  bool toolkitShown = false;
  for (auto it = toolkits.cbegin(); it != toolkits.cend(); ++it) {
    // One toolkit leaves nothing to prefer. As the header is added with the first row that passes,
    // a page without choices shows no header either.
    if (it.value().size() < 2) continue;
    if (!toolkitShown) {
      layout->addLayout(HeaderRow(d->underTheHoodPage, "Ext name", "Preferred Toolkit"));
      layout->addSpacing(10);
      toolkitShown = true;
    }
    VyxComboBox* box = PreferenceBox(d->underTheHoodPage, it.value(), it.key(), LMR::preferredToolkitForExt(it.key()));
    layout->addLayout(RowWithStretch(
        makeStrechableLayoutForLabelAndControl(new QLabel(it.key(), d->underTheHoodPage), box, 115, 0)));
    connect(box, SIGNAL(currentIndexChanged(int)), this, SLOT(preferredToolkitChanged(int)));
  }

  QMap<unsigned int, QStringList> codecs;
  {
    StreamsDataCodecFeatures caps;
    LmrDataSingleton::getPackCodecCaps(caps);
    long long count = 0;
    caps.QueryType(StreamsDataCodecFeatures::kEntryCount, count);
    for (long long i = 0; i < count; ++i) {
      long long direction = 0, source = 0;
      StreamsPath name;
      caps.QueryType(StreamsDataCodecFeatures::kDirection, direction, (unsigned int)i);
      if ((direction & 2) == 0) continue;
      caps.QueryType(StreamsDataCodecFeatures::kSourceFourcc, source, (unsigned int)i);
      caps.QueryType(StreamsDataCodecFeatures::kToolkitName, name, (unsigned int)i);
      QStringList& names = codecs[(unsigned int)source];
      QString text = LMR::streamsPathToQString(name);
      // Repeated names are dropped, so the size test below counts different codecs: two entries
      // under one name make no row.
      if (!names.contains(text)) names.append(text);
    }
  }
  bool codecShown = false;
  for (auto it = codecs.cbegin(); it != codecs.cend(); ++it) {
    if (it.value().size() < 2) continue;
    if (!codecShown) {
      // The gap is needed only when the toolkit section stands above.
      if (toolkitShown) layout->addSpacing(10);
      layout->addLayout(HeaderRow(d->underTheHoodPage, "Codec name", "Preferred Codec"));
      layout->addSpacing(10);
      codecShown = true;
    }
    char code[16] = {};
    StreamsFourcc::QueryFourccString(it.key(), code, sizeof code);
    VyxComboBox* box =
        PreferenceBox(d->underTheHoodPage, it.value(), it.key(), LMR::preferredCodecForFourcc(it.key()));
    layout->addLayout(RowWithStretch(makeStrechableLayoutForLabelAndControl(
        new QLabel(QString::fromLatin1(code), d->underTheHoodPage), box, 115, 0)));
    connect(box, SIGNAL(currentIndexChanged(int)), this, SLOT(preferredCodecChanged(int)));
  }
  layout->addStretch();
  d->pageStack->addWidget(d->underTheHoodPage);
}

// One slot serves all toolkit boxes, so sender() tells which one changed. Called directly, without
// a signal, it finds no box and does nothing.
void LmrPreferences::preferredToolkitChanged(int index) {
  auto* box = qobject_cast<VyxComboBox*>(sender());
  if (box == nullptr) return;
  QString ext = box->itemData(index).toString();
  QSettings settings;
  // The default is stored as an empty text and the key is kept. On the next build an empty name
  // matches no toolkit, so "Program Default" is current again.
  settings.setValue(LMR::settingsKeyForExt(ext), index == 0 ? QString() : box->currentText());
}

void LmrPreferences::preferredCodecChanged(int index) {
  auto* box = qobject_cast<VyxComboBox*>(sender());
  if (box == nullptr) return;
  // The item data carries the code as an unsigned number, the same one used as the map key when
  // the page was built.
  unsigned int fourcc = box->itemData(index).toUInt();
  {
    QSettings settings;
    settings.setValue(LMR::settingsKeyForFourcc(fourcc), index == 0 ? QString() : box->currentText());
  }
  // Has to follow the write, since it collects all stored codec choices anew and hands them on.
  // The choice thus takes effect without rebuilding the page.
  updatePreferredCodecsForFourccFromSettings();
}

void LmrPreferences::initDebugPaneInterface() {
  d->debugPage = new QWidget(this);
  // The layout belongs to the page through its constructor argument, so the pointer need not be
  // kept; the page itself is empty.
  new QVBoxLayout(d->debugPage);
  d->pageStack->addWidget(d->debugPage);
}
