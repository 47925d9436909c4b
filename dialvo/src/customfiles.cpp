/*
 * Turns files the user picks into data in the device's settings store and keeps the lists and
 * folders behind the file dialogs. A picture is checked, decoded, repacked as A, R, G, B pixels
 * and stored with its width, height and size; a refused picture leaves the store as it was. A LUT
 * file goes from path to text to three tables, and a refused one is replaced by identity tables.
 * The readers send their messages through one replaceable sink shared by the whole process. A last
 * part chooses which test pattern to draw from the model's output mode.
 */
#include "customfiles.h"

#include "vyxplatform.h"
#include "vyxregularqfile.h"

#include <cmath>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <vector>

const char* const kCustomTestPatternName = "Custom Test Pattern";
const char* const kDskGraphicFileName = "DSK Graphic File";

namespace {

const char* const kLastDirectoryKey = "LastDirectoryPath";

// QSettings cannot be copied, so returning it by value relies on the object being built directly
// in the caller. Each call makes a new object on the same settings.
QSettings AppSettings() {
    return QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
}

// Relative paths are resolved against the current directory and "." and ".." are folded out of the
// text. Symbolic links are not followed, so a link and its target stay two different paths.
QString CleanAbsolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The order red, green, blue must match the table order in StoreLUT, which pairs the two arrays by
// index.
const char* const kLutKeys[3] = {"Custom LUT File Red Data", "Custom LUT File Green Data",
                                 "Custom LUT File Blue Data"};

void ShowMessageBox(CustomFileMessage kind, const QString& text) {
    const QString title = QApplication::applicationName();
    QWidget* parent = QApplication::activeWindow();
    if (kind == CustomFileMessage::Critical)
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
    else
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

// Held inside the function so that it is built on first use, whichever code sets or calls it
// first.
CustomFileMessageSink& Sink() {
    static CustomFileMessageSink sink = ShowMessageBox;
    return sink;
}

// An empty sink is allowed and drops the message.
void Report(CustomFileMessage kind, const QString& text) {
    if (Sink()) Sink()(kind, text);
}

// The format needs a %1, which takes the file name without its folder. Translation comes first, so
// the text looked up is the one with the placeholder still in it.
QString QuotedName(const char* format, const QString& path) {
    return QCoreApplication::translate("CpSupport", format).arg(QFileInfo(path).fileName());
}

void StoreLUT(VirtualRegisterModel& model, const LookUpTable& red, const LookUpTable& green,
              const LookUpTable& blue) {
    const LookUpTable* tables[3] = {&red, &green, &blue};
    for (int c = 0; c < 3; ++c)
        model.SetRegistryDataBuffer(kLutKeys[c], tables[c]->entries, int(sizeof(tables[c]->entries)));
}

void StoreIdentityLUT(VirtualRegisterModel& model) {
    LookUpTable identity;
    MakeIdentityLUT(identity);
    StoreLUT(model, identity, identity, identity);
}


// A PNG is damaged when one of its chunks claims more bytes than the file
// has left: the PNG library would set aside the claimed length (up to 2 GB)
// before finding that out. Leaves the file at its start.
bool PngChunksFit(QFile& file) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    char head[8];
    // Any file without the PNG signature passes, because the image reader judges the other
    // formats. Peeking does not move the position, so this early return also leaves the file at
    // its start.
    if (file.peek(head, 8) != 8 || std::memcmp(head, kSignature, 8) != 0) return true;
    const qint64 size = file.size();
    bool fits = true;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the next one
    // starts 12 + length bytes on. An IHDR of 13 bytes at 8 puts the second chunk at 33. Fewer
    // than 8 bytes left end the walk without a refusal.
    for (qint64 at = 8; at + 8 <= size;) {
        uchar chunk[8];
        if (!file.seek(at) || file.read(reinterpret_cast<char*>(chunk), 8) != 8) break;
        // Widened before the shift by 24: a first byte of 0x80 or more must give a large positive
        // length, not a negative one that would pass the size test and send the walk backwards.
        const qint64 length = qint64(chunk[0]) << 24 | chunk[1] << 16 | chunk[2] << 8 | chunk[3];
        // The header chunk comes first, and every chunk type is four
        // letters: zeros or other bytes are no chunks to walk.
        bool letters = true;
        // The limit of 0x80 keeps out bytes above ASCII that some locales count as letters.
        for (int i = 4; i < 8; ++i) letters = letters && std::isalpha(chunk[i]) && chunk[i] < 0x80;
        // In a file of 100 bytes, a chunk at 33 may claim at most 100 - 33 - 12 = 55 bytes. With
        // fewer than 12 bytes left the right side is negative, so even a length of 0 is refused.
        if (length > size - at - 12 || !letters || (at == 8 && std::memcmp(chunk + 4, "IHDR", 4) != 0)) {
            fits = false;
            break;
        }
        // Bytes after the end chunk are not looked at.
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        at += 12 + length;
    }
    return file.seek(0) && fits;
}

// A field that is a finite decimal number (a word, "nan" or "inf" is not).
bool ParseLutValue(const QString& field, double* value) {
    bool ok = false;
    *value = field.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// The texts are untranslated and still hold %1; QuotedName translates them and fills in the file
// name.
const char* LutRefusalText(LutRefusal why) {
    switch (why) {
    case LutRefusal::Empty:
        return "Read Error: \"%1\" is empty: a LUT file holds lines of red, green and blue values.";
    case LutRefusal::NotNumbers:
        return "Read Error: \"%1\" is not a LUT file: most of its lines are not three numbers (red, green "
               "and blue).";
    case LutRefusal::ThreeDimensional:
        return "Read Error: \"%1\" is a 3D LUT (it has a LUT_3D_SIZE line); only lines of red, green and "
               "blue values for each code value can be loaded.";
    case LutRefusal::UnitRange:
        return "Read Error: Every value in \"%1\" lies within 0-1, but the tables hold 10-bit code values "
               "from 0 to 1023: scale the file's values to 0-1023.";
    case LutRefusal::None:
    case LutRefusal::Unreadable:
        break;
    }
    return "Read Error: Unable to open or read file \"%1\".";
}

double LimitLutValue(double value) {
    // Tested before the clamp, whose comparisons are all false for NaN and would hand it back
    // unchanged. Other values are cut to the range: -5 gives 0 and 1500 gives 1023.
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, 1023.0);
}

}  // namespace

void SetCustomFileMessageSink(CustomFileMessageSink sink) {
    Sink() = std::move(sink);
}

// The destination must hold width * height * 4 bytes, with no gaps between rows. Source rows may
// be padded, so each is found by its stride: a QImage row of three RGB pixels has 9 bytes of data
// but takes 12. With hasAlpha a source pixel must have at least four bytes.
void RGBComponentSwizel(const uint8_t* source, uint8_t* destination, int width, int height, int sourceBytesPerPixel,
                        int sourceBytesPerRow, bool hasAlpha) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * size_t(sourceBytesPerRow);
        uint8_t* out = destination + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const uint8_t* pixel = row + size_t(x) * size_t(sourceBytesPerPixel);
            // Pixels without alpha become fully opaque.
            out[0] = hasAlpha ? pixel[3] : 255;
            out[1] = pixel[0];
            out[2] = pixel[1];
            out[3] = pixel[2];
        }
    }
}

bool SaveGraphicFileData(VirtualRegisterModel& model, const QString& name, const QString& path) {
    if (!QFileInfo::exists(path)) {
        Report(CustomFileMessage::Warning, QuotedName("Cannot find file \"%1\"", path));
        return false;
    }
    // Opened so that a FIFO or a device in the file's place cannot block.
    QFile file;
    // The chunk walk has to come before the reader and must rewind the file, since the reader
    // starts at the current position.
    if (!OpenRegularQFile(file, path) || !PngChunksFit(file)) {
        Report(CustomFileMessage::Warning, QuotedName("\"%1\" is not a valid graphics file", path));
        return false;
    }
    // The lower-case suffix tells the reader which format to try first; with its default settings
    // it can still recognise the format from the contents.
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    const QSize declared = reader.size();
    // Tested before decoding, so that a small file declaring a huge picture costs no memory. The
    // limit itself passes: 4096 x 2160 x 4 is exactly 35389440, while 4097 x 2160 is refused.
    if (declared.isValid() && uint64_t(declared.width()) * uint64_t(declared.height()) * 4 > kMaxGraphicBytes) {
        Report(CustomFileMessage::Warning, QuotedName("\"%1\" graphics file is too large", path));
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        Report(CustomFileMessage::Warning, QuotedName("\"%1\" is not a valid graphics file", path));
        return false;
    }
    // Measured again on the decoded image, because some formats declare no size and skip the first
    // test.
    const uint64_t size = uint64_t(image.width()) * uint64_t(image.height()) * 4;
    if (size > kMaxGraphicBytes) {
        Report(CustomFileMessage::Warning, QuotedName("\"%1\" graphics file is too large", path));
        return false;
    }
    // Grey, indexed and packed images become 8-bit R, G, B (A) rows first.
    const bool alpha = image.hasAlphaChannel();
    // Both formats fix the order of bytes in memory, so byte 0 is red on every processor, as
    // RGBComponentSwizel expects.
    image = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    std::vector<uint8_t> pixels(size);
    RGBComponentSwizel(image.constBits(), pixels.data(), image.width(), image.height(), alpha ? 4 : 3,
                       int(image.bytesPerLine()), alpha);

    // Reached only after every check has passed. The size is at most kMaxGraphicBytes here, so the
    // casts to int cannot overflow.
    const std::string base = name.toStdString();
    model.SetRegistryIntValue((base + " Width").c_str(), image.width());
    model.SetRegistryIntValue((base + " Height").c_str(), image.height());
    model.SetRegistryIntValue((base + " Size").c_str(), int(size));
    model.SetRegistryDataBuffer((base + " Data").c_str(), pixels.data(), int(size));
    return true;
}

void MakeIdentityLUT(LookUpTable& table) {
    for (int i = 0; i < kLutEntries; ++i) table[i] = std::min(i, 1023);
}

int MakeCustomLUTFromText(const QString& text, LookUpTable& red, LookUpTable& green, LookUpTable& blue,
                          LutRefusal* why) {
    LutRefusal ignored;
    // Gives the code below one place to write the reason, whether or not the caller wants it.
    LutRefusal& refusal = why ? *why : ignored;
    refusal = LutRefusal::None;
    const auto refuse = [&](LutRefusal reason) {
        refusal = reason;
        return -1;
    };
    if (text.size() > kMaxLutFileCharacters) return refuse(LutRefusal::Unreadable);
    if (text.trimmed().isEmpty()) return refuse(LutRefusal::Empty);
    // A carriage return with any line feeds after it ends a line, and so does a
    // line feed alone: files from every system read alike.
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n*|\n"));
    // Every single separator splits, so two spaces in a row or a space at the line's end add an
    // empty field: "1  2 3" has four fields and counts as bad.
    static const QRegularExpression kSeparator(QStringLiteral("[ ,\t]"));
    static const QRegularExpression kCubeSize(QStringLiteral("^\\s*LUT_3D_SIZE(\\s|$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kLevelsSize(QStringLiteral("^\\s*LUT_1D_SIZE(\\s|$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split(kLineEnd);
    bool levelsFile = false;
    for (const QString& line : lines) {
        // Every line is searched, also those past the last table entry, before any value is
        // parsed.
        if (kCubeSize.match(line).hasMatch()) return refuse(LutRefusal::ThreeDimensional);
        levelsFile = levelsFile || kLevelsSize.match(line).hasMatch();
    }
    // The text after the last line end is no line of its own when empty.
    const int present = int(lines.size()) - (lines.last().isEmpty() ? 1 : 0);
    // Starts at zero, so entries before the first good line are black until the loop at the end
    // fills them.
    double last[3] = {0, 0, 0};
    // firstBad is a line number from 1, with 0 for none; firstGood is an index from 0, with -1 for
    // none.
    int firstBad = 0, firstGood = -1, good = 0, bad = 0;
    bool allUnit = true, anyFraction = false;
    // Always fills all 1025 entries, whatever the file's length. A file of 500 good lines repeats
    // its last values from entry 500 on and returns 501. Lines beyond the 1025th are not parsed.
    for (int k = 0; k < kLutEntries; ++k) {
        bool isGood = false;
        if (k < lines.size()) {
            const QStringList fields = lines[k].split(kSeparator);
            double values[3] = {0, 0, 0};
            isGood = fields.size() == 3;
            for (int c = 0; isGood && c < 3; ++c) isGood = ParseLutValue(fields[c], &values[c]);
            if (isGood)
                for (int c = 0; c < 3; ++c) {
                    // Looks at the values as written, before they are limited: a -3 would become 0
                    // and wrongly pass as a level within 0-1.
                    allUnit = allUnit && values[c] >= 0.0 && values[c] <= 1.0;
                    anyFraction = anyFraction || values[c] != std::floor(values[c]);
                    // Changed only when all three fields were good, so the three colours of an
                    // entry always come from the same line.
                    last[c] = LimitLutValue(values[c]);
                }
        }
        // Entries past the end of the text count as neither good nor bad, so a short file is not
        // refused for its length.
        if (k < present) ++(isGood ? good : bad);
        if (isGood && firstGood < 0) firstGood = k;
        if (!isGood && firstBad == 0) firstBad = k + 1;
        red[k] = last[0];
        green[k] = last[1];
        blue[k] = last[2];
    }
    // Words, random bytes or another format with a number line here and
    // there: read as a table it would black out the picture.
    if (good == 0 || bad > good) return refuse(LutRefusal::NotNumbers);
    // Fractions of one, or a 1D cube's size line, mean levels of 0-1; a
    // plain table of whole zeros and ones is a deliberate dark one.
    if (allUnit && (anyFraction || levelsFile)) return refuse(LutRefusal::UnitRange);
    // A header before the table takes the first entry's values, not black.
    for (int k = 0; k < firstGood; ++k) {
        // At least one line was good by now, so firstGood is a valid index. With two header lines,
        // entries 0 and 1 take the values of entry 2.
        red[k] = red[firstGood];
        green[k] = green[firstGood];
        blue[k] = blue[firstGood];
    }
    // 1024 good lines are a whole table: the last entry repeats the one before.
    return firstBad == kLutEntries ? 0 : firstBad;
}

int MakeCustomLUTFromFilePath(const QString& path, LookUpTable& red, LookUpTable& green, LookUpTable& blue,
                              LutRefusal* why) {
    // Set first so that the early returns below carry it; the parser overwrites it with its own
    // result.
    if (why) *why = LutRefusal::Unreadable;
    QFile file;
    if (!OpenRegularQFile(file, path)) return -1;
    // No character takes more than four bytes, so a longer file is too long.
    const QByteArray bytes = file.read(qint64(kMaxLutFileCharacters) * 4 + 1);
    if (bytes.size() > qint64(kMaxLutFileCharacters) * 4) return -1;
    // Bytes that are not valid UTF-8 become replacement characters, so a binary file fails later
    // as lines that are not numbers.
    const QString text = QString::fromUtf8(bytes);
    return MakeCustomLUTFromText(text, red, green, blue, why);
}

// Each refusal stores the identity tables, so a LUT loaded earlier does not stay in force after a
// failed load.
bool SaveLutFileData(VirtualRegisterModel& model, const QString& path) {
    if (path.isEmpty()) {
        Report(CustomFileMessage::Warning, QCoreApplication::translate("CpSupport", "No File Specified"));
        StoreIdentityLUT(model);
        return false;
    }
    if (!QFileInfo::exists(path)) {
        Report(CustomFileMessage::Warning, QuotedName("Cannot find file \"%1\"", path));
        StoreIdentityLUT(model);
        return false;
    }
    LookUpTable red, green, blue;
    LutRefusal why = LutRefusal::None;
    const int result = MakeCustomLUTFromFilePath(path, red, green, blue, &why);
    if (result < 0) {
        Report(CustomFileMessage::Critical, QuotedName(LutRefusalText(why), path));
        StoreIdentityLUT(model);
        return false;
    }
    // A positive result is only a warning: the tables are complete, with the bad lines filled in,
    // and are still stored.
    if (result > 0) {
        Report(CustomFileMessage::Warning,
               QCoreApplication::translate("CpSupport",
                                           "File \"%1\" load complete.\n\nNote: Incorrect data found starting on "
                                           "line %2.")
                   .arg(QFileInfo(path).fileName())
                   .arg(result));
    }
    StoreLUT(model, red, green, blue);
    return true;
}

// Mode 2 draws pattern 16 in RGBA, mode 4 draws the user's choice in the chosen render format, and
// every other mode draws nothing.
void LoadTestPattern(VirtualRegisterModel& model, uint32_t streamingApplication, int customPatternFiles) {
    if (!model.BoardOpened() || streamingApplication != 0) return;
    const int mode = model.GetDefaultVideoOutMode(true);
    if (mode == 2) {
        model.DisplayTestPattern(ZKR4_CHANNEL1, 16, ZKR4_FBF_RGBA);
        return;
    }
    if (mode != 4) return;
    int choice = model.GetTestPatternChoice(true);
    // Choices above 16 stand for the custom files in order. With two files 17 and 18 are valid,
    // and 19 falls back to pattern 8.
    if (choice > 16 + customPatternFiles) choice = 8;
    if (choice == 16) {
        qDebug() << "loadTestPattern: Can't render pattern kTestPatternCustom\n";
        return;
    }
    model.DisplayTestPattern(ZKR4_CHANNEL1, choice, model.GetTestPatternRenderFormat());
}

QStringList ReadFileList(const char* array, const char* key) {
    QSettings settings = AppSettings();
    QStringList files;
    // A missing array has size 0 and gives an empty list.
    const int n = settings.beginReadArray(array);
    for (int i = 0; i < n; i++) {
        settings.setArrayIndex(i);
        files << settings.value(key).toString();
    }
    settings.endArray();
    return files;
}

void WriteFileList(const char* array, const char* key, const QStringList& files) {
    QSettings settings = AppSettings();
    // Without this, a list that shrinks from five files to two would leave the keys of the old
    // entries behind. No size is passed below, so Qt derives it from the highest index set.
    settings.remove(array);
    settings.beginWriteArray(array);
    for (int i = 0; i < files.size(); i++) {
        settings.setArrayIndex(i);
        settings.setValue(key, files[i]);
    }
    settings.endArray();
}

// Both sides are normalised, so differently written paths to one place match. The first of several
// equal entries wins.
int FindFile(const QStringList& files, const QString& path) {
    const QString absolute = CleanAbsolutePath(path);
    for (int i = 0; i < files.size(); i++)
        if (CleanAbsolutePath(files[i]) == absolute) return i;
    return -1;
}

QString LastFolder(const char* key) { return AppSettings().value(key, QDir::homePath()).toString(); }

QString LastImageFolder() { return LastFolder(kLastDirectoryKey); }

QString ChooseFile(QWidget* parent, const QString& caption, const QString& start, const char* folderKey) {
    QFileDialog dialog(parent, caption, start);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // exec() runs its own event loop, so timers and other events are still handled while the
    // dialog is open.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    AppSettings().setValue(folderKey, dialog.directory().absolutePath());
    return chosen ? dialog.selectedFiles().first() : QString();
}

QString ChooseImageFile(QWidget* parent, const QString& start) {
    return ChooseFile(parent, QCoreApplication::translate("CpSupport", "Open Image File"), start, kLastDirectoryKey);
}
