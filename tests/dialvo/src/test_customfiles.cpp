/*
 * Writes LUT tables and pictures into a temporary folder, hands them to the readers and compares
 * return codes, user messages and the buffers stored in a VirtualRegisterModel. The fixture owns
 * the folder and the model and collects messages through a sink that is installed before each test
 * and removed after it. A refused LUT file leaves an identity table in the model, whereas a
 * refused picture leaves the stored one untouched. The later tests cover hostile shapes of input,
 * such as huge claimed chunks, sparse files and FIFOs, and the drawing of the custom test pattern.
 */
#include "customfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "cpsupport.h"
#include "diagramtestapp.h"
#include "vyxtestenv.h"

namespace {

// Holds one call of the message sink, so a test can check both how many boxes would appear and
// what each says.
struct Message {
    CustomFileMessage kind;
    QString text;
};

// The members are public because ExpectRefusedUnread, a free function, works on the fixture from
// outside.
class CustomFiles : public ::testing::Test {
public:
    void SetUp() override {
        diagramtest::App();
        folder = QString::fromStdString(vyxtest::MakeTempFolder("customfiles"));
        SetCustomFileMessageSink([this](CustomFileMessage kind, const QString& text) {
            messages.push_back({kind, text});
        });
    }
    // The sink captures this fixture by pointer. Left installed, it would write into a destroyed
    // object at the next message.
    void TearDown() override { SetCustomFileMessageSink(nullptr); }

    // The QFile closes when the function returns, so the bytes are on disk before a reader opens
    // the path. EXPECT is used because the fatal ASSERT form cannot stand in a function that
    // returns a value.
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = folder + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::vector<double> Stored(const char* key) {
        // A table is 1025 doubles, which is the 8200 bytes asked for below. The fill of -1 makes
        // entries that were never written stand out.
        std::vector<double> table(1025, -1.0);
        EXPECT_TRUE(model.GetRegistryDataBuffer(key, table.data(), 8200, "")) << key;
        return table;
    }

    QString folder;
    VirtualRegisterModel model;
    std::vector<Message> messages;
};

// Line k holds k - 1 three times; sep between values, end after each line.
QByteArray Ramp(int lines, const char* sep, const char* end) {
    // For three lines with a space and a line feed this gives "0 0 0", "1 1 1" and "2 2 2", each
    // ended. No separator follows the third value, since that would make the line a bad one.
    QByteArray out;
    for (int k = 0; k < lines; ++k) out += QByteArray::number(k) + sep + QByteArray::number(k) + sep +
                                           QByteArray::number(k) + end;
    return out;
}

using Check = std::function<void(const LookUpTable& r, const LookUpTable& g, const LookUpTable& b)>;

void RampCheck(const LookUpTable& r, const LookUpTable& g, const LookUpTable& b, int goodLines) {
    for (int i = 0; i < 1025; ++i) {
        // Past the last good line the table repeats its value, and 1023 is the ceiling. With 10
        // good lines entries 9 to 1024 all hold 9; with 1025 lines the last one says 1024 and is
        // stored as 1023.
        const double want = std::min(std::min(i, goodLines - 1), 1023);
        ASSERT_EQ(r[i], want) << i;
        ASSERT_EQ(g[i], want) << i;
        ASSERT_EQ(b[i], want) << i;
    }
}

// The return code is 0 for a whole file, -1 for a refused one, and otherwise the number of the
// first bad or absent line, counted from 1. Ten good lines thus give 11.
TEST_F(CustomFiles, LutFilesOfEveryLineEnd) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
        Check check;
    };
    // The count is captured by value because the inner function is called later, when the outer
    // one has long returned.
    const auto ramp = [](int good) { return [good](auto& r, auto& g, auto& b) { RampCheck(r, g, b, good); }; };
    const auto none = [](auto&, auto&, auto&) {};
    const Case cases[] = {
        {"cr", Ramp(1025, " ", "\r"), 0, ramp(1025)},
        {"lf", Ramp(1025, " ", "\n"), 0, ramp(1025)},
        {"crlf", Ramp(1025, ",", "\r\n"), 0, ramp(1025)},
        {"cr-then-lfs", Ramp(1025, "\t", "\r\n\n\n"), 0, ramp(1025)},
        {"no-final-end", Ramp(1025, " ", "\n").chopped(1), 0, ramp(1025)},
        {"1024-lines", Ramp(1024, " ", "\r\n"), 0, ramp(1024)},
        {"10-lines", Ramp(10, " ", "\n"), 11, ramp(10)},
        {"blank-line-2", "5 5 5\n\n7 7 7\n", 2,
         [](auto& r, auto&, auto&) {
             EXPECT_EQ(r[0], 5);
             EXPECT_EQ(r[1], 5);
             EXPECT_EQ(r[2], 7);
         }},
        // No line good: the file cannot be read.
        {"trailing-space", "1 2 3 \n", -1, none},
        {"two-commas", "1,,2,3\n", -1, none},
        {"empty", "", -1, none},
        {"only-line-ends", "\r\n\n\r", -1, none},
        {"random-bytes", QByteArray::fromHex("8f00e13cc47f0a9b21ff5e0d3301"), -1, none},
        // Lines before the first good one take its values, not black.
        {"bad-then-good", "x\n1 2 3\n", 1,
         [](auto& r, auto& g, auto& b) {
             EXPECT_EQ(r[0], 1);
             EXPECT_EQ(g[0], 2);
             EXPECT_EQ(b[0], 3);
             EXPECT_EQ(r[1], 1);
         }},
        {"two-fields", "4 4 4\n1 2\n", 2, [](auto& r, auto&, auto&) { EXPECT_EQ(r[1], 4); }},
        {"limits", "2000 -5 7\n", 2,
         [](auto& r, auto& g, auto& b) {
             // Values are clamped to 0 to 1023, not rejected: 2000 becomes 1023 and -5 becomes 0.
             // The result is 2 only because the file ends after one line.
             EXPECT_EQ(r[0], 1023);
             EXPECT_EQ(g[0], 0);
             EXPECT_EQ(b[0], 7);
             EXPECT_EQ(r[1024], 1023);
         }},
        // Three fields are not three numbers.
        {"words", QByteArray("alpha beta gamma\n").repeated(1024), -1, none},
        {"a-word-among-numbers", "1 2 3\n4 five 6\n7 8 9\n", 2,
         [](auto& r, auto& g, auto& b) {
             // One word spoils its whole line: the 4 and the 6 around it are dropped, and all
             // three colours repeat the line before.
             EXPECT_EQ(r[1], 1);
             EXPECT_EQ(g[1], 2);
             EXPECT_EQ(b[1], 3);
             EXPECT_EQ(r[2], 7);
         }},
        {"number-then-letters", "10 20 30x\n", -1, none},
        {"not-finite", "nan 1 2\ninf 1 2\n1 -inf 2\n", -1, none},
        {"hex-is-not-decimal", "0x10 1 2\n", -1, none},
        {"fractions", "1.5 2.25 1e2\n", 2,
         [](auto& r, auto& g, auto& b) {
             // Fractions are stored as they are, without rounding, and an exponent is accepted:
             // 1e2 is 100.
             EXPECT_EQ(r[0], 1.5);
             EXPECT_EQ(g[0], 2.25);
             EXPECT_EQ(b[0], 100);
         }},
    };
    for (const Case& c : cases) {
        LookUpTable r, g, b;
        const QString path = Write(QString("%1.txt").arg(c.name), c.bytes);
        EXPECT_EQ(MakeCustomLUTFromFilePath(path, r, g, b), c.result) << c.name;
        c.check(r, g, b);
        // A failed ASSERT inside RampCheck returns only from RampCheck. This stops the loop at the
        // broken case and names it.
        if (::testing::Test::HasFailure()) FAIL() << "case " << c.name;
    }
}

// Lines "r g b" for n entries, value(i) in each colour, LF ends.
QByteArray LutLines(int n, const std::function<QByteArray(int)>& value) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out += value(i) + " " + value(i) + " " + value(i) + "\n";
    return out;
}

// A colour cube of side n, red fastest, values from 0 to top.
QByteArray CubeFile(int n, double top) {
    QByteArray out = "TITLE \"cube\"\nLUT_3D_SIZE " + QByteArray::number(n) + "\n";
    // Blue is the outer loop and red the inner one, so red changes with each line. Side 8 gives
    // 512 lines after the two header lines.
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r)
                out += QByteArray::number(r * top / (n - 1), 'f', 6) + " " +
                       QByteArray::number(g * top / (n - 1), 'f', 6) + " " +
                       QByteArray::number(b * top / (n - 1), 'f', 6) + "\n";
    return out;
}

// Files of other shapes than a plain table: a header before it, other
// formats, words. None may load as black tables.
TEST_F(CustomFiles, LutFilesWithHeadersAndOtherFormats) {
    // Adds the reason for a refusal to the result, since -1 alone cannot tell a 3D cube from a
    // file of words.
    struct Case {
        const char* name;
        QByteArray bytes;
        int result;
        LutRefusal why;
        Check check;
    };
    const auto none = [](auto&, auto&, auto&) {};
    const auto unit = [](int i) { return QByteArray::number(i / 255.0, 'f', 6); };
    const auto fraction = [](int i) { return QByteArray::number(i / 1024.0, 'f', 3); };
    const auto code = [](int i) { return QByteArray::number(i * 4); };
    const auto invert = [](int i) { return QByteArray::number(1023 - i); };
    const Case cases[] = {
        {"1d-cube-of-0-1", "TITLE \"ramp\"\nLUT_1D_SIZE 256\n" + LutLines(256, unit), -1,
         LutRefusal::UnitRange, none},
        {"0-1-in-a-plain-table", LutLines(1025, fraction), -1, LutRefusal::UnitRange, none},
        // Whole zeros are a deliberate black table, not levels of 0-1.
        {"black-table", LutLines(1025, [](int) { return QByteArray("0"); }), 0, LutRefusal::None,
         [](auto& r, auto& g, auto& b) {
             // A table of zeros would also fit the rule that refuses levels from 0 to 1, so this
             // case guards the exception made for it.
             EXPECT_EQ(r[7], 0);
             EXPECT_EQ(g[1023], 0);
             EXPECT_EQ(b[0], 0);
         }},
        // One value above 1 is a table of code values.
        {"fractions-and-one-code", "0.5 0.25 0\n2 2 2\n", 3, LutRefusal::None,
         [](auto& r, auto& g, auto&) {
             EXPECT_EQ(r[0], 0.5);
             EXPECT_EQ(g[0], 0.25);
             EXPECT_EQ(r[1], 2);
         }},
        {"1d-cube-of-codes", "TITLE \"ramp\"\nLUT_1D_SIZE 256\n" + LutLines(256, code), 1, LutRefusal::None,
         [](auto& r, auto& g, auto& b) {
             // The two header lines take entries 0 and 1 and borrow the first good value, 0. Value
             // i then sits at entry i + 2: entry 3 holds 1 * 4 = 4, entry 257 holds 255 * 4 =
             // 1020, and the rest repeat 1020.
             for (int i : {0, 1, 2}) {
                 EXPECT_EQ(r[i], 0) << i;
                 EXPECT_EQ(b[i], 0) << i;
             }
             EXPECT_EQ(g[3], 4);
             EXPECT_EQ(r[257], 1020);
             EXPECT_EQ(r[1024], 1020);
         }},
        {"3d-cube-of-0-1", CubeFile(8, 1.0), -1, LutRefusal::ThreeDimensional, none},
        {"3d-cube-of-codes", CubeFile(8, 1023.0), -1, LutRefusal::ThreeDimensional, none},
        {"3d-size-after-comments", "# made by hand\r\n  lut_3d_size\t2\r\n" + LutLines(8, code), -1,
         LutRefusal::ThreeDimensional, none},
        {"words-then-one-good-line", QByteArray("alpha beta gamma\n").repeated(1024) + "100 200 300\n", -1,
         LutRefusal::NotNumbers, none},
        {"more-words-than-numbers", "a\nb\nc\n10 20 30\n40 50 60\n", -1, LutRefusal::NotNumbers, none},
        {"as-many-words-as-numbers", "a\nb\n10 20 30\n40 50 60\n", 1, LutRefusal::None,
         [](auto& r, auto& g, auto& b) {
             // Two word lines against two number lines is still accepted; the case above, three
             // against two, is refused. The number lines keep their places, so 40 arrives at entry
             // 3.
             EXPECT_EQ(r[0], 10);
             EXPECT_EQ(g[1], 20);
             EXPECT_EQ(b[1], 30);
             EXPECT_EQ(r[3], 40);
         }},
        {"blank", " \r\n\t\n", -1, LutRefusal::Empty, none},
        // A comment before a whole inverting table: entry 0 is white, not
        // black, and the table runs one entry late.
        {"comment-then-1024-lines", "# inverse\n" + LutLines(1024, invert), 1, LutRefusal::None,
         [](auto& r, auto& g, auto& b) {
             EXPECT_EQ(r[0], 1023);
             EXPECT_EQ(g[0], 1023);
             EXPECT_EQ(b[0], 1023);
             // Entry 1 holds the first inverted value, 1023 - 0. The 1024 values then run on to
             // entry 1024, which gets 1023 - 1023 = 0.
             EXPECT_EQ(r[1], 1023);
             EXPECT_EQ(r[2], 1022);
             EXPECT_EQ(b[1024], 0);
         }},
    };
    for (const Case& c : cases) {
        LookUpTable r, g, b;
        // Starts with a reason that no case expects, so an accepted file must set it to None
        // itself.
        LutRefusal why = LutRefusal::Unreadable;
        const QString path = Write(QString("%1.cube").arg(c.name), c.bytes);
        // A file over the length limit is refused whatever it holds. Without this check a case
        // could pass with -1 and never reach the rule it is meant for.
        ASSERT_LE(c.bytes.size(), 20500) << c.name;
        EXPECT_EQ(MakeCustomLUTFromFilePath(path, r, g, b, &why), c.result) << c.name;
        EXPECT_EQ(int(why), int(c.why)) << c.name;
        c.check(r, g, b);
        if (::testing::Test::HasFailure()) FAIL() << "case " << c.name;
    }
}

TEST_F(CustomFiles, LutFileLengthLimit) {
    LookUpTable r, g, b;
    QByteArray exact = QByteArray("2 2 2\n").repeated(20500 / 6);
    // 20500 / 6 is 3416 whole lines, or 20496 bytes, and four line ends fill the rest. Lines past
    // the 1025 entries do not spoil the result, which is still 0.
    exact += QByteArray(20500 - exact.size(), '\n');
    ASSERT_EQ(exact.size(), 20500);
    EXPECT_EQ(MakeCustomLUTFromFilePath(Write("exact.txt", exact), r, g, b), 0);
    // One byte more than the limit turns the same content from accepted into refused.
    EXPECT_EQ(MakeCustomLUTFromFilePath(Write("long.txt", exact + "\n"), r, g, b), -1);
    EXPECT_EQ(MakeCustomLUTFromFilePath(folder + "/missing.txt", r, g, b), -1);
}

// Random bytes hold no line of three numbers: every such file is refused,
// never loaded as black tables.
TEST_F(CustomFiles, RandomBytesAreNoLutFile) {
    // The fixed seed gives the same 200 files on each run, so a failing file number can be found
    // again.
    std::mt19937 random(20261230);
    for (int n = 0; n < 200; ++n) {
        QByteArray bytes(4000, 0);
        for (char& c : bytes) c = char(random() & 0xFF);
        LookUpTable r, g, b;
        const QString path = Write(QString("random-%1.lut").arg(n), bytes);
        ASSERT_EQ(MakeCustomLUTFromFilePath(path, r, g, b), -1) << "file " << n;
    }
}

// Covers the user's view of a load: the return value, the message box and the tables left behind.
// After a refusal the identity is stored, which is why those rows expect 5 at entry 5 and 1023 at
// entry 1024.
TEST_F(CustomFiles, SavingALutStoresTablesOrIdentity) {
    struct Case {
        const char* name;
        QString path;
        bool ok;
        int messageKind;  // -1 none
        QString message;
        int entry5;       // red entries 5 and 1024 stored
        int entry1024;
    };
    // One byte over the limit of 20500.
    const QString tooLong = Write("too-long.txt", QByteArray(20501, '1'));
    const QString partial = Write("partial.lut", Ramp(10, " ", "\n"));
    const QString whole = Write("whole.lut", QByteArray("9 8 7\r").repeated(1025));
    const QString noGoodLine = Write("nothing.lut", QByteArray::fromHex("00ff10e3a5"));
    const QString empty = Write("empty.lut", "");
    const QString words = Write("words.lut", QByteArray("alpha beta gamma\n").repeated(1024));
    const QString cube = Write("cube.cube", CubeFile(8, 1023.0));
    const QString unit = Write("unit.cube", "LUT_1D_SIZE 3\n0 0 0\n0.5 0.5 0.5\n1 1 1\n");
    const Case cases[] = {
        {"empty path", "", false, int(CustomFileMessage::Warning), "No File Specified", 5, 1023},
        {"missing", folder + "/gone.lut", false, int(CustomFileMessage::Warning), "Cannot find file \"gone.lut\"", 5, 1023},
        {"too long", tooLong, false, int(CustomFileMessage::Critical),
         "Read Error: Unable to open or read file \"too-long.txt\".", 5, 1023},
        {"partial", partial, true, int(CustomFileMessage::Warning),
         "File \"partial.lut\" load complete.\n\nNote: Incorrect data found starting on line 11.", 5, 9},
        // Refused for their content: the box says why.
        {"no good line", noGoodLine, false, int(CustomFileMessage::Critical),
         "Read Error: \"nothing.lut\" is not a LUT file: most of its lines are not three numbers (red, green "
         "and blue).", 5, 1023},
        {"empty", empty, false, int(CustomFileMessage::Critical),
         "Read Error: \"empty.lut\" is empty: a LUT file holds lines of red, green and blue values.", 5, 1023},
        {"words", words, false, int(CustomFileMessage::Critical),
         "Read Error: \"words.lut\" is not a LUT file: most of its lines are not three numbers (red, green "
         "and blue).", 5, 1023},
        {"3d cube", cube, false, int(CustomFileMessage::Critical),
         "Read Error: \"cube.cube\" is a 3D LUT (it has a LUT_3D_SIZE line); only lines of red, green and "
         "blue values for each code value can be loaded.", 5, 1023},
        {"0-1", unit, false, int(CustomFileMessage::Critical),
         "Read Error: Every value in \"unit.cube\" lies within 0-1, but the tables hold 10-bit code values "
         "from 0 to 1023: scale the file's values to 0-1023.", 5, 1023},
        {"whole", whole, true, -1, "", 9, 9},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Fills the red table with -7 before each case. Loaded values are clamped at 0, so -7 can
        // survive only if the save stored nothing.
        model.SetRegistryDataBuffer("Custom LUT File Red Data", std::vector<double>(1025, -7.0).data(), 8200);
        EXPECT_EQ(SaveLutFileData(model, c.path), c.ok) << c.name;
        if (c.messageKind < 0) {
            EXPECT_TRUE(messages.empty()) << c.name;
        } else {
            // Exactly one message is required, as a second box for the same failure would be a
            // fault the text check alone would miss. ASSERT also keeps the index below in range.
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(int(messages[0].kind), c.messageKind) << c.name;
            EXPECT_EQ(messages[0].text, c.message) << c.name;
        }
        const std::vector<double> red = Stored("Custom LUT File Red Data");
        EXPECT_EQ(red[5], c.entry5) << c.name;
        EXPECT_EQ(red[1024], c.entry1024) << c.name;
    }
    // These tables come from the last case, "whole", whose lines read 9 8 7. A case added after it
    // would change what is read here.
    const std::vector<double> blue = Stored("Custom LUT File Blue Data");
    const std::vector<double> green = Stored("Custom LUT File Green Data");
    EXPECT_EQ(green[3], 8);
    EXPECT_EQ(blue[3], 7);
}

// A picture is kept under four keys made from one base name: Width, Height, Size and Data. Width
// and height are handed back even when the data is absent, as -1 if the key does not exist.
QByteArray StoredPicture(VirtualRegisterModel& model, const char* name, int* width, int* height) {
    const std::string base(name);
    *width = model.GetRegistryIntValue((base + " Width").c_str(), -1);
    *height = model.GetRegistryIntValue((base + " Height").c_str(), -1);
    const int size = model.GetRegistryIntValue((base + " Size").c_str(), -1);
    // A missing size reads as -1, which must not reach the buffer's constructor or the read below.
    if (size <= 0) return {};
    QByteArray data(size, 0);
    if (!model.GetRegistryDataBuffer((base + " Data").c_str(), data.data(), size, "")) return {};
    return data;
}

TEST_F(CustomFiles, PicturesBecomeARGBRows) {
    // 3 x 2 pictures with a known colour per pixel, written in several layouts.
    QImage rgba(3, 2, QImage::Format_RGBA8888);
    QImage rgb(3, 2, QImage::Format_RGB32);
    QImage grey(3, 2, QImage::Format_Grayscale8);
    QImage indexed(3, 2, QImage::Format_Indexed8);
    // The colour table comes before the pixels, because setPixel on an indexed image takes a
    // position in this table and not a colour.
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Alpha is 100 in row 0 and 150 in row 1. Pixel (2, 1) is therefore stored as 150, 20,
            // 20, 32, with the colours not multiplied by alpha.
            rgba.setPixelColor(x, y, QColor(10 * x, 20 * y, 30 + x, 100 + 50 * y));
            rgb.setPixelColor(x, y, QColor(40 * x, 60 * y, 7));
            // Three grey pixels take three bytes, which QImage pads to four in each row. The
            // stored rows must hold pixels only.
            grey.setPixel(x, y, qRgb(50 * (x + y), 50 * (x + y), 50 * (x + y)));
            indexed.setPixel(x, y, (x + y) % 2);
        }
    struct Case {
        const char* file;
        QImage image;
        std::vector<uint8_t> argb;  // rows top to bottom, A R G B
    };
    const Case cases[] = {
        {"rgba.png", rgba, {100, 0, 0, 30, 100, 10, 0, 31, 100, 20, 0, 32,
                            150, 0, 20, 30, 150, 10, 20, 31, 150, 20, 20, 32}},
        {"rgb.png", rgb, {255, 0, 0, 7, 255, 40, 0, 7, 255, 80, 0, 7,
                          255, 0, 60, 7, 255, 40, 60, 7, 255, 80, 60, 7}},
        {"grey.png", grey, {255, 0, 0, 0, 255, 50, 50, 50, 255, 100, 100, 100,
                            255, 50, 50, 50, 255, 100, 100, 100, 255, 150, 150, 150}},
        {"indexed-ü.png", indexed, {255, 10, 20, 30, 255, 200, 100, 50, 255, 10, 20, 30,
                                    255, 200, 100, 50, 255, 10, 20, 30, 255, 200, 100, 50}},
    };
    for (const Case& c : cases) {
        // One file name has a letter outside ASCII, so the bytes are decoded as UTF-8 explicitly.
        const QString path = folder + "/" + QString::fromUtf8(c.file);
        ASSERT_TRUE(c.image.save(path, "PNG")) << c.file;
        messages.clear();
        EXPECT_TRUE(SaveGraphicFileData(model, kCustomTestPatternName, path)) << c.file;
        EXPECT_TRUE(messages.empty()) << c.file;
        int w = 0, h = 0;
        const QByteArray data = StoredPicture(model, "Custom Test Pattern", &w, &h);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        // Comparing whole vectors also checks the length: 3 * 2 pixels of 4 bytes make 24, with no
        // padding between rows.
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), c.argb) << c.file;
    }
}

TEST_F(CustomFiles, PictureFailuresKeepTheStoredPicture) {
    QImage small(2, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    const QString good = folder + "/good.png";
    ASSERT_TRUE(small.save(good));
    // Stores a picture that the failures below must leave in place. It is 2 x 1, so its data is 2
    // * 1 * 4 = 8 bytes.
    ASSERT_TRUE(SaveGraphicFileData(model, kDskGraphicFileName, good));

    // The largest picture is 4096 x 2160; one column more is refused.
    QImage big(4097, 2160, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    big.fill(0);
    const QString tooBig = folder + "/big.png";
    ASSERT_TRUE(big.save(tooBig));
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {folder + "/nothing.png", "Cannot find file \"nothing.png\""},
        {Write("text.png", "not a picture"), "\"text.png\" is not a valid graphics file"},
        {tooBig, "\"big.png\" graphics file is too large"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(SaveGraphicFileData(model, kDskGraphicFileName, c.path));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        int w = 0, h = 0;
        // Size and width are still those of good.png, so a refusal neither clears the entry nor
        // writes half of a new one.
        EXPECT_EQ(StoredPicture(model, "DSK Graphic File", &w, &h).size(), 8);
        EXPECT_EQ(w, 2);
    }

    QImage largest(4096, 2160, QImage::Format_Grayscale8);
    largest.fill(9);
    const QString fits = folder + "/largest.png";
    ASSERT_TRUE(largest.save(fits));
    EXPECT_TRUE(SaveGraphicFileData(model, kDskGraphicFileName, fits));
    int w = 0, h = 0;
    const QByteArray data = StoredPicture(model, "DSK Graphic File", &w, &h);
    // 4096 * 2160 * 4 bytes is 35389440, so the limit itself is included.
    EXPECT_EQ(data.size(), 35389440);
    EXPECT_EQ(h, 2160);
    // The last byte is the blue of the bottom right pixel. It is 9 only if the whole buffer was
    // stored.
    EXPECT_EQ(uint8_t(data[data.size() - 1]), 9);
}

// A 2 x 1 PNG and the offsets of its end chunk and of the end of its header chunk.
QByteArray SmallPng(const QString& path, qsizetype* iend) {
    QImage small(2, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    if (!small.save(path)) return {};
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray png = in.readAll();
    *iend = png.size() - 12;
    // The end chunk is 12 bytes long: a length, a type and a checksum of 4 bytes each, with no
    // data. Its type starts 4 bytes in, and an empty result tells the caller that the layout was
    // not as expected.
    return png.mid(*iend + 4, 4) == "IEND" ? png : QByteArray();
}

// A text chunk of 2 GB less 16 bytes put at the offset is refused before the
// PNG library sets the claimed length aside. The peak only shows the first
// such reservation of a process, so each test makes one.
void ExpectRefusedUnread(CustomFiles& t, const char* name, bool beforeTheImage) {
    // Builds a file that stops soon after a chunk header with a huge length. Two things must hold:
    // the picture is refused with the usual message, and the peak address space hardly grows.
    qsizetype iend = 0;
    const QByteArray png = SmallPng(t.folder + "/good.png", &iend);
    ASSERT_FALSE(png.isEmpty());
    // The signature has 8 bytes and the header chunk 25: 4 for the length, 4 for the type, 13 of
    // data and 4 for the checksum. The early position is thus 33.
    const qsizetype at = beforeTheImage ? 8 + 25 : iend;
    // The length stays below the 2^31 - 1 that PNG allows, so the number alone is not invalid.
    // Only a comparison with the file, which holds 7 bytes of it, shows that it cannot be true.
    const QByteArray claim = QByteArray::fromHex("7ffffff0") + "tEXt" + "Comment";
    const long long before = vyxtest::PeakAddressSpace();
    // A reading of 0 would make the comparison of peaks below meaningless.
    ASSERT_GT(before, 0);
    EXPECT_FALSE(SaveGraphicFileData(t.model, kDskGraphicFileName, t.Write(name, png.left(at) + claim)));
    ASSERT_EQ(t.messages.size(), 1u);
    EXPECT_EQ(t.messages[0].text, QString("\"%1\" is not a valid graphics file").arg(name));
    // The claim is almost 2 GB, so a growth limit of 1 GB separates a reader that reserved it from
    // one that did not.
    EXPECT_LT(vyxtest::PeakAddressSpace() - before, 1LL << 30);
}

TEST_F(CustomFiles, APngChunkLongerThanTheFileIsRefusedUnreadBeforeTheImage) {
    // Here the chunk follows the header directly, so the reader meets it before any image data.
    ExpectRefusedUnread(*this, "early.png", true);
}

TEST_F(CustomFiles, APngChunkLongerThanTheFileIsRefusedUnreadAfterTheImage) {
    // The same claim stands where the end chunk should be, after complete image data. A decodable
    // picture in front of it must not get the file accepted.
    ExpectRefusedUnread(*this, "late.png", false);
    // Bytes after the end chunk are no chunk: such a file is still read.
    qsizetype iend = 0;
    const QByteArray png = SmallPng(folder + "/good.png", &iend);
    EXPECT_TRUE(SaveGraphicFileData(model, kDskGraphicFileName, Write("tail.png", png + "trailing bytes")));
}

// The pane-support functions read and store through the support object's model.
TEST_F(CustomFiles, PaneSupportStoresInItsModel) {
    DeviceState state;
    ClearDeviceState(state);
    ZKR4DeviceInfo info;
    CpSupport support(state, info, model);
    // The three colours differ, so a mix-up between the tables would show: red 3, green 2, blue 1.
    const QString lut = Write("support.lut", QByteArray("3 2 1\n").repeated(1025));
    EXPECT_TRUE(support.SaveLutFileData(lut));
    EXPECT_EQ(Stored("Custom LUT File Green Data")[7], 2);
    LookUpTable r, g, b;
    // This call needs no support object and only fills the three tables; the model is not
    // involved.
    EXPECT_EQ(CpSupport::MakeCustomLUTFromFilePath(lut, r, g, b), 0);
    EXPECT_EQ(b[1024], 1);

    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(QColor(1, 2, 3));
    const QString png = folder + "/support.png";
    ASSERT_TRUE(picture.save(png));
    EXPECT_TRUE(support.SaveGraphicFileData(kCustomTestPatternName, png));
    int w = 0, h = 0;
    const QByteArray data = StoredPicture(model, "Custom Test Pattern", &w, &h);
    EXPECT_EQ(w, 5);
    // The first pixel is opaque, so it is stored as 255, 1, 2, 3. The explicit length compares
    // exactly four bytes.
    EXPECT_EQ(data.left(4), QByteArray("\xff\x01\x02\x03", 4));
}

// On the simulator's first device: the placeholder of the custom entries is
// never drawn, and nothing is shown while an application owns the device.
TEST_F(CustomFiles, TestPatternChoices) {
    model.SetCard(new CZKR4VidProc(), DEVICE_ID_TULQ4K, 0, DEVICETYPE_ZKR4);
    ASSERT_TRUE(model.BoardOpened());
    model.SetDefaultVideoOutMode(DefaultVideoOutMode(4));
    model.SetTestPatternChoice(16);
    // Reads both settings back first. If one had not been taken, the cases that expect no note
    // would pass without testing anything.
    ASSERT_EQ(int(model.GetDefaultVideoOutMode(true)), 4);
    ASSERT_EQ(model.GetTestPatternChoice(true), 16);
    const QString placeholder = "loadTestPattern: Can't render pattern kTestPatternCustom";
    // Choices are judged against the number of custom files: with one file, 17 is that file and 18
    // is past it. The count in notes is how often the placeholder's message may appear.
    struct Case {
        const char* what;
        uint32_t owner;
        int choice;
        int files;
        int notes;
    };
    const Case cases[] = {
        {"placeholder", 0, 16, 0, 1},
        {"placeholder while owned", 0x456e4772, 16, 0, 0},
        {"a custom file", 0, 17, 1, 0},
        {"past the custom files: the default pattern", 0, 18, 1, 0},
    };
    for (const Case& c : cases) {
        model.SetTestPatternChoice(c.choice);
        // A new capture for each case, started before the call, so the notes of one case are not
        // counted in the next.
        diagramtest::DebugCapture debug;
        LoadTestPattern(model, c.owner, c.files);
        EXPECT_EQ(debug.count(placeholder), c.notes) << c.what;
    }
}

// No card is set here. Mode 4 and choice 16 are the values that produce one note on an open
// device, so the lack of any debug line comes from the closed one.
TEST_F(CustomFiles, TestPatternNeedsAnOpenDevice) {
    diagramtest::DebugCapture debug;
    model.SetDefaultVideoOutMode(DefaultVideoOutMode(4));
    model.SetTestPatternChoice(16);
    LoadTestPattern(model, 0, 0);
    EXPECT_TRUE(debug.lines().isEmpty());
}

}  // namespace

namespace {

// A FIFO in the place of a LUT, keyer graphic or test pattern file is
// refused at once with the reader's message; the stored value is kept.
// A PNG signature followed by gigabytes of zeros (a sparse file), or by a
// chunk other than the header: no chunk walk through the zeros, the picture
// refused as not valid and the stored one kept.
TEST_F(CustomFiles, APngOfZerosIsRefusedWithoutWalkingIt) {
    qsizetype iend = 0;
    const QByteArray png = SmallPng(folder + "/good.png", &iend);
    ASSERT_FALSE(png.isEmpty());
    // Stores the good picture first; its 8 bytes are what must still be there after each refusal.
    ASSERT_TRUE(SaveGraphicFileData(model, kDskGraphicFileName, folder + "/good.png"));
    const QByteArray signature = png.left(8);
    // The second case is a well-formed PNG except for a small text chunk squeezed in between the
    // signature and the header chunk.
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 size;  // grown to this with a hole of zeros
    } cases[] = {
        {"zeros.png", signature, qint64(10) << 30},
        {"text first.png", signature + QByteArray::fromHex("00000004") + "tEXt" + "abcd" + QByteArray(4, 0) + png.mid(8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.bytes);
        if (c.size) {
            // Growing the file leaves a hole, so the 10 GB need not be written out. A file system
            // that cannot do this stops the test here.
            ASSERT_TRUE(QFile::resize(path, c.size));
        }
        messages.clear();
        // Set to true so that the check below passes only when the reader really ran and returned
        // false.
        bool read = true;
        // Walking the zeros chunk by chunk would take very long, so a time limit shows the
        // difference. Nothing has to be released here, hence the null last argument.
        EXPECT_TRUE(vyxtest::ReturnsWithin([&] { read = SaveGraphicFileData(model, kDskGraphicFileName, path); }, 60,
                                           nullptr));
        EXPECT_FALSE(read);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, QString("\"%1\" is not a valid graphics file").arg(c.name));
        int w = 0, h = 0;
        EXPECT_EQ(StoredPicture(model, "DSK Graphic File", &w, &h).size(), 8);
        // Removes the file at once, so the 10 GB one does not stay in the folder for the rest of
        // the run.
        QFile::remove(path);
    }
}

// Opening a FIFO for reading normally waits until a writer appears. None comes here, so a reader
// that simply opens the path would hang and not fail.
TEST_F(CustomFiles, AFifoIsRefusedWithoutBlocking) {
    const std::string fifoLut = folder.toStdString() + "/lut.txt";
    const std::string fifoPicture = folder.toStdString() + "/pattern.png";
    ASSERT_TRUE(vyxtest::MakeFifo(fifoLut));
    ASSERT_TRUE(vyxtest::MakeFifo(fifoPicture));
    const QString lut = QString::fromStdString(fifoLut), picture = QString::fromStdString(fifoPicture);
    // Brings four ways into the readers to one form, a function that returns true when the file
    // was accepted.
    struct Case {
        const char* what;
        std::string fifo;
        std::function<bool()> read;
        QString message;
    } cases[] = {
        {"LUT", fifoLut, [&] { return SaveLutFileData(model, lut); },
         "Read Error: Unable to open or read file \"lut.txt\"."},
        {"LUT tables", fifoLut,
         [&] {
             LookUpTable r, g, b;
             // A return code of 0 or more means the tables were filled, so only -1 counts as a
             // refusal.
             return MakeCustomLUTFromFilePath(lut, r, g, b) >= 0;
         },
         ""},
        {"keyer graphic", fifoPicture, [&] { return SaveGraphicFileData(model, kDskGraphicFileName, picture); },
         "\"pattern.png\" is not a valid graphics file"},
        {"test pattern", fifoPicture, [&] { return SaveGraphicFileData(model, kCustomTestPatternName, picture); },
         "\"pattern.png\" is not a valid graphics file"},
    };
    for (const Case& c : cases) {
        messages.clear();
        bool read = true;
        // The time limit turns a hang into a failure. The release call goes along with it, for the
        // FIFO of this very case.
        EXPECT_TRUE(vyxtest::ReturnsWithin([&] { read = c.read(); }, 20, [&] { vyxtest::ReleaseFifo(c.fifo); }))
            << c.what << " blocked";
        EXPECT_FALSE(read) << c.what;
        // The case that only fills tables is judged by its return code, so it has no message to
        // compare.
        if (c.message.isEmpty()) continue;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].text, c.message) << c.what;
    }
}

}  // namespace
