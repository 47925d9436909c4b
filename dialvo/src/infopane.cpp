/*
 * Builds a text report line by line and shows it in a read-only text view. UpdateStatus drives the
 * work: ReadInfo collects fresh lines and colours through AddLine, the lines are compared with the
 * ones on screen, and DisplayInfo redraws from the shown lists when they differ. The device
 * sections ask the register model's card, and do so only once the model says a board is open. The
 * installation section checks each expected item on disk and prints a version from its info
 * dictionary or, failing that, its modification date. A getter reports trouble through its missing
 * flag, which ReadInfo turns into a red line.
 */
#include "infopane.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <vector>

#include "vyxcf.h"
#include "vyxinstalled.h"
#include "vyxinstalllist.h"
#include "vyxplatform.h"
#include "zkr4utils.h"

namespace {

// Both values go in with one arg call, so a percent sign inside the first is not taken for a
// placeholder. "1.2" and "tool" give "   1.2   - tool".
QString ItemLine(const QString& value, const QString& name) { return QString("   %1   - %2").arg(value, name); }

// A driver text field: up to its size, without a terminator when it fills it.
template <size_t N>
QString FieldText(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte is not read past its end.
    return QString::fromLatin1(field, qsizetype(strnlen(field, N)));
}

// The bundle's short version when it is text that fits 63 bytes in the
// encoding (in code page 1252 one byte a character); false otherwise.
bool ShortVersion(CFDictionaryRef dictionary, CFStringEncoding encoding, QString* text) {
    // The dictionary keeps ownership of the value, so it is not released here. Its type is checked
    // before the cast because a property list may hold a number or another type under this key.
    CFTypeRef value = CFDictionaryGetValue(dictionary, CFSTR("CFBundleShortVersionString"));
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    CFStringRef version = static_cast<CFStringRef>(value);
    char converted[64];
    char utf8[64 * 3 + 1];
    // The first conversion is only a test of length and encoding; the text returned comes from the
    // second. 63 one-byte characters can grow to three bytes each in UTF-8, so 63 * 3 + 1 = 190
    // bytes are enough and the buffer has 193. On failure *text keeps its old value, which callers
    // rely on to be empty.
    if (!CFStringGetCString(version, converted, sizeof converted, encoding) ||
        !CFStringGetCString(version, utf8, sizeof utf8, kCFStringEncodingUTF8))
        return false;
    *text = QString::fromUtf8(utf8);
    return true;
}

// The caller owns a non-null result and must release it. Null means that the path could not be
// converted or no dictionary was found.
CFDictionaryRef CopyInfoDictionary(const QString& path, bool inDirectory) {
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, path.toUtf8().constData(), kCFStringEncodingUTF8);
    if (!text)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
    if (!url)
        return nullptr;
    CFDictionaryRef dictionary =
        inDirectory ? CFBundleCopyInfoDictionaryInDirectory(url) : CFBundleCopyInfoDictionaryForURL(url);
    CFRelease(url);
    return dictionary;
}

}  // namespace

InfoPane::InfoPane(QWidget* parent, const QString& title, PaneTag tag, DeviceState& state,
                   ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model)
    : BasePane(parent, title, tag, state, boardInfo, model) {
    // Only the widgets are built here; the report stays empty until InitUi asks for a full update.
    SetupUi();
    move(0, 0);
}

void InfoPane::SetupUi() {
    QVBoxLayout* layout = NewPaneLayout(this, 5, m_title);
    layout->addSpacing(5);
    m_report = new QTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setStyleSheet("background: rgb(20,20,20);");
    layout->addWidget(m_report, 1);
    // textCursor returns a separate cursor on the same document, so text inserted through it
    // appears in the view without using the view's own cursor.
    m_cursor = m_report->textCursor();
    RetranslateUi();
    m_redFormat.setForeground(QBrush(QColor(165, 80, 80), Qt::SolidPattern));
    m_greyFormat.setForeground(QBrush(QColor(170, 170, 170), Qt::SolidPattern));
    QMetaObject::connectSlotsByName(this);
}

void InfoPane::RetranslateUi() {
    setWindowTitle(tr("Vyx Pane"));
    m_title->setText(tr("Info"));
}

void InfoPane::InitUi() {
    ConnectUi();
    // A full update skips the tick count, so the report is filled at once; the view is then put
    // back at its top.
    UpdateStatus(kStatusUpdateFull);
    m_report->ensureCursorVisible();
    m_report->moveCursor(QTextCursor::Start);
}

void InfoPane::ConnectUi() { BasePane::ConnectUi(); }

void InfoPane::Message(CpMessage, uint64_t) {}

void InfoPane::UpdateStatus(StatusUpdateType type) {
    if (type != kStatusUpdatePeriodic) {
        // A non-periodic update reads at once and sets the count to 1. The next seven periodic
        // ticks see 1 to 7 and return; the eighth sees 8 and reads again.
        m_tickCount = 1;
    } else if (m_tickCount++ % 8 != 0) {
        return;
    }
    ReadInfo();
    if (m_newLines == m_shownLines)
        return;
    QScrollBar* scroll = m_report->verticalScrollBar();
    // Clearing the document loses the scroll position, so it is saved first and put back after the
    // redraw. If the report became shorter, the scroll bar limits the value to its new range.
    const int position = scroll->value();
    m_shownLines = m_newLines;
    m_shownColors = m_newColors;
    DisplayInfo();
    scroll->setValue(position);
}

// Compares the last read with what is on screen; it does not read anything itself.
bool InfoPane::InfoChanged() const { return m_newLines != m_shownLines; }

// Both lists grow together, because DisplayInfo finds a line's colour by the line's index.
void InfoPane::AddLine(const QString& text, InfoColor color) {
    m_newLines << text;
    m_newColors << color;
}

void InfoPane::ReadInfo() {
    m_newLines.clear();
    m_newColors.clear();
    bool missing = false;
    AddLine(tr("Hardware ID:"), kInfoGrey);
    // The text is stored before AddLine is called because the order in which arguments are
    // evaluated is not fixed; missing must be read after the getter has set it. The same holds for
    // the two getters below.
    const QString device = GetDeviceInfo(missing);
    AddLine(device, missing ? kInfoRed : kInfoNormal);
    AddLine(QString(), kInfoNormal);
    AddLine(tr("VideoProc Bit file:"), kInfoGrey);
    const QString bitfile = GetBitfileInfo(missing);
    AddLine(bitfile, missing ? kInfoRed : kInfoNormal);
    AddLine(QString(), kInfoNormal);
    AddLine(tr("Driver Version:"), kInfoGrey);
    const QString driver = GetDriverVersionInfo(missing);
    AddLine(driver, missing ? kInfoRed : kInfoNormal);
    AddLine(QString(), kInfoNormal);
    AddLine(tr("ZKR4 SDK Version:"), kInfoGrey);
    AddLine(QString::fromStdString(ZKR4GetVersionString(false)), kInfoNormal);
    PrintMacPlatformInfo();
}

void InfoPane::DisplayInfo() {
    m_report->clear();
    m_cursor.movePosition(QTextCursor::Start);
    // A new block follows each line, so the document ends with one empty block. An index without a
    // colour falls back to the normal format.
    for (int i = 0; i < m_shownLines.size(); i++) {
        const int color = i < m_shownColors.size() ? m_shownColors[i] : kInfoNormal;
        const QTextCharFormat& format =
            color == kInfoGrey ? m_greyFormat : (color == kInfoRed ? m_redFormat : m_normalFormat);
        m_cursor.insertText(m_shownLines[i], format);
        m_cursor.insertBlock();
    }
}

QString InfoPane::GetDeviceInfo(bool& missing) {
    VirtualRegisterModel& model = GetModel();
    // This test comes before the card is used; with no board open the method returns the red
    // notice instead.
    missing = !model.BoardOpened();
    if (missing)
        return tr("   Vyx Hardware Missing!");
    CZKR4VidProc* card = model.GetCard();
    const ZKR4DeviceID id = card->GetDeviceID();
    std::string serial;
    card->GetSerialNumberString(serial);
    QString breakout;
    // On a board that cannot take a breakout box the text stays empty, so the line ends after the
    // serial number. "No breakout hardware" means that the board could take one but none of the
    // listed kinds was reported.
    if (GetBoardInfo().canBreakoutBox) {
        switch (model.GetBreakoutHardware()) {
        case kBreakoutXLRCable: breakout = tr("XLR Breakout Cable"); break;
        case kBreakoutBNCCable: breakout = tr("BNC Breakout Cable"); break;
        case kBreakoutPBox: breakout = tr("P-Box Breakout Box"); break;
        case kBreakoutPWBox: breakout = tr("PW-Box Breakout Box"); break;
        case kBreakoutP3Box: breakout = tr("P3-Box Breakout Box"); break;
        case kBreakoutPWivBox: breakout = tr("PWiv-Box Breakout Box"); break;
        case kBreakoutP3GBox: breakout = tr("P3G-Box Breakout Box"); break;
        default: breakout = tr("No breakout hardware"); break;
        }
    }
    return tr("   %1  (0x%2)  S/N %3  %4")
        .arg(QString::fromStdString(ZKR4DeviceIDToString(id, true)), QString::number(uint32_t(id), 16),
             QString::fromStdString(serial), breakout);
}

QString InfoPane::GetBitfileInfo(bool& missing) {
    VirtualRegisterModel& model = GetModel();
    missing = !model.BoardOpened();
    if (missing)
        return tr("   Vyx Hardware Missing - no bitfile information");
    BITFILE_INFO_STRUCT info;
    // Zeroed first, so a text field the driver does not fill reads as empty.
    std::memset(&info, 0, sizeof info);
    // A failed read with the board open gives an empty line in the normal colour, since missing is
    // already false.
    if (!model.GetCard()->DriverGetBitFileInformation(info, ZKR4_BITFILE_MAIN))
        return QString();
    QString design;
    // Numbers without a case, such as 34, get the bad type text, so a new design needs its own
    // case here.
    switch (info.designType) {
    case 23: design = tr("Fenwy22 Main"); break;
    case 24: design = tr("Pelm 3G Main"); break;
    case 27: design = tr("Wiv Main"); break;
    case 28: design = tr("TulqExpress Main"); break;
    case 29: design = tr("Fenwy3G Main"); break;
    case 30: design = tr("Pelm 3G Quad"); break;
    case 31: design = tr("Pelm Wov+"); break;
    case 32: design = tr("TulqXT Main"); break;
    case 33: design = tr("Fenwy24 Main"); break;
    case 35: design = tr("Plinq Main"); break;
    case 37: design = tr("Tulq4K Main"); break;
    case 38: design = tr("Tulq4K UFC"); break;
    case 39: design = tr("Pelm4 Main"); break;
    case 40: design = tr("Pelm4 UFC"); break;
    default: design = tr("(bad bitfile type!!!)"); break;
    }
    return tr("   %1  %2  %3 ").arg(FieldText(info.dateText), FieldText(info.timeText), design);
}

QString InfoPane::GetDriverVersionInfo(bool& missing) {
    VirtualRegisterModel& model = GetModel();
    missing = !model.BoardOpened();
    if (missing)
        return tr("   Vyx Driver Version Unknown - no driver info");
    return tr("   %1").arg(QString::fromStdString(model.GetCard()->GetDriverVersionString()));
}

// With no board open, missing is left as the caller set it, so it needs a starting value.
QString InfoPane::GetPCIFlashInfo(bool& missing) {
    VirtualRegisterModel& model = GetModel();
    if (!model.BoardOpened())
        return QString();
    CZKR4VidProc* card = model.GetCard();
    QString result;
    BITFILE_INFO_STRUCT info;
    std::memset(&info, 0, sizeof info);
    if (card->DriverGetBitFileInformation(info, ZKR4_BITFILE_PCI)) {
        result = tr("   %1  %2").arg(FieldText(info.dateText), FieldText(info.timeText));
        missing = false;
    }
    uint32_t value = 0;
    // The value is tested only after a successful read. Bit 25 adds the warning and sets missing
    // to true, even when the file information above was read well, so this step has to come last.
    if (card->ReadRegister(17, value) && (value & 0x02000000)) {
        result += tr("  WARNING: PCI Flash needs reprogramming");
        missing = true;
    }
    return result;
}

// The argument is a Mac path that MapFolder translates; installPrefix plays no part.
QString InfoPane::InstalledFolder(const char* macFolder) {
    return QString::fromStdString(vyxplatform::MapFolder(macFolder));
}

void InfoPane::PrintMatchingBundles(const QString& folder, const QString& pattern) {
    QStringList names;
    bool failed = false;
    GetFilesMatching(pattern, folder, names, failed);
    for (const QString& name : names)
        PrintBundleInfo(folder, name);
}

QString InfoPane::DefaultInstallPrefix() {
    // "<prefix>/libexec/vyx/" when the program runs from an installation.
    const std::string helpers = vyxplatform::InstalledHelperPath("");
    const std::string tail = std::string("/") + VYX_INSTALL_HELPERDIR_NAME + "/";
    // With the helper folder named libexec/vyx, "/opt/x/libexec/vyx/" has 19 characters and the
    // tail 13, which leaves "/opt/x". The length must be strictly greater, so a path that is
    // nothing but the tail falls back to the configured prefix rather than yielding an empty one.
    if (helpers.size() > tail.size() && helpers.compare(helpers.size() - tail.size(), tail.size(), tail) == 0)
        return QString::fromStdString(helpers.substr(0, helpers.size() - tail.size()));
    return QStringLiteral(VYX_INSTALL_PREFIX_PATH);
}

void InfoPane::PrintMacPlatformInfo() {
    // Where the install rules put each piece, folder by folder below the
    // prefix (the programs, the libraries, the components, the helpers).
    static const std::vector<std::pair<const char*, const char*>> kInstalled = {VYX_INSTALLED_ENTRIES};
    // The map groups the entries by destination and orders the folders by name, so the report does
    // not depend on the order of the install list. A name listed twice for one folder is kept
    // once.
    std::map<QString, QStringList> folders;
    for (const auto& [destination, name] : kInstalled) {
        QStringList& names = folders[QString::fromUtf8(destination)];
        if (!names.contains(QString::fromUtf8(name)))
            names << QString::fromUtf8(name);
    }
    QString prefix = installPrefix;
    // "/opt/x//" becomes "/opt/x", while a lone "/" is kept by the size test.
    while (prefix.size() > 1 && prefix.endsWith('/'))
        prefix.chop(1);
    for (auto& [destination, names] : folders) {
        // The root prefix is joined separately, so that "bin" becomes "/bin" and not "//bin".
        const QString folder = prefix == "/" ? "/" + destination : prefix + "/" + destination;
        AddLine(QString(), kInfoNormal);
        AddLine(folder, kInfoGrey);
        names.sort();
        for (const QString& name : names)
            PrintInstalledItemInfo(folder, name);
    }
    // The device-settings store for all users, where the store keeps it.
    const QString preferences = InstalledFolder("/Users/Shared/Library/Preferences");
    AddLine(QString(), kInfoNormal);
    AddLine(preferences, kInfoGrey);
    PrintFileInfo(preferences, VirtualRegisterModel::kDeviceSettingsApplicationID);
}

void InfoPane::PrintInstalledItemInfo(const QString& folder, const QString& name) {
    QString path;
    if (!ItemInstalled(folder, name, &path))
        return;
    QString text;
    // Only a plain file is opened for its version: a FIFO or a device in its
    // place would hold the pane.
    struct stat st {};
    // stat follows symbolic links, so a link to a plain file is opened for its version too.
    const bool plain = stat(path.toUtf8().constData(), &st) == 0 && S_ISREG(st.st_mode);
    if (CFDictionaryRef dictionary = plain ? CopyInfoDictionary(path, false) : nullptr) {
        ShortVersion(dictionary, kCFStringEncodingUTF8, &text);
        CFRelease(dictionary);
    }
    // Reached with empty text when the item is not a plain file, has no dictionary, or has no
    // usable version; the date then takes the version's place.
    if (text.isEmpty()) {
        bool failed = false;
        text = GetFileInfo(path, failed);
    }
    AddLine(ItemLine(text, name), kInfoNormal);
}

void InfoPane::GetFilesMatching(QString pattern, QString folder, QStringList& names, bool& failed) {
    // Despite the method's name, only folders are matched. The list is replaced, not extended, and
    // is empty when the folder does not exist.
    names = QDir(folder).entryList(QStringList{pattern}, QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    failed = false;
}

bool InfoPane::ItemInstalled(const QString& folder, const QString& name, QString* path) {
    *path = QString("%1/%2").arg(folder, name);
    // exists follows links, so a link whose target is gone counts as not installed. The red line
    // is added here, which is why callers simply return on false.
    if (QFileInfo::exists(*path))
        return true;
    AddLine(QString("   * Uninstalled *   - %1").arg(name), kInfoRed);
    return false;
}

void InfoPane::PrintBundleInfo(const QString& folder, const QString& name) {
    QString path;
    if (!ItemInstalled(folder, name, &path))
        return;
    bool noInfo = true;
    AddLine(ItemLine(GetBundleInfo(path, noInfo), name), kInfoNormal);
}

void InfoPane::PrintExeFileInfo(const QString& folder, const QString& name) {
    QString path;
    if (!ItemInstalled(folder, name, &path))
        return;
    // Unlike PrintInstalledItemInfo, this shows a fixed text and not the date when there is no
    // usable version.
    QString version = "<unknown>";
    if (CFDictionaryRef dictionary = CopyInfoDictionary(path, false)) {
        QString text;
        if (ShortVersion(dictionary, kCFStringEncodingUTF8, &text))
            version = text;
        CFRelease(dictionary);
    }
    AddLine(ItemLine(version, name), kInfoNormal);
}

void InfoPane::PrintFileInfo(const QString& folder, const QString& name) {
    QString path;
    if (!ItemInstalled(folder, name, &path))
        return;
    // No embedded version is looked for; the line carries the modification date.
    bool failed = false;
    AddLine(ItemLine(GetFileInfo(path, failed), name), kInfoNormal);
}

QString InfoPane::GetBundleInfo(QString path, bool& noInfo) {
    CFDictionaryRef dictionary = CopyInfoDictionary(path, true);
    if (!dictionary)
        return QString();
    // Written only once a dictionary is found, so the caller must start with true.
    noInfo = false;
    QString version;
    // A missing key gives "0.0". A key whose value is not text, is too long, or has characters
    // outside code page 1252 gives an empty version instead.
    if (!CFDictionaryGetValue(dictionary, CFSTR("CFBundleShortVersionString")))
        version = "0.0";
    else
        ShortVersion(dictionary, kCFStringEncodingWindowsLatin1, &version);
    CFRelease(dictionary);
    return version;
}

QString InfoPane::GetFileInfo(QString path, bool&) {
    const QDateTime modified = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    // An unreadable or missing time gives empty text, so the item's line shows just its name. With
    // the C locale the format does not follow the user's language: 5 March 2024 at 9:07 reads
    // "03/05/2024 9:07".
    if (!modified.isValid())
        return QString();
    // The calendar year ("yyyy"), not the year of the week.
    return QLocale::c().toString(modified, "MM/dd/yyyy H:mm");
}
