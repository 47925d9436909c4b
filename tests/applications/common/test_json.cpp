/*
 * Tests the JSON reader and writer against each other, against tables of exact texts and error
 * messages, and against python3. Most tests parse a text, check the error string and the resulting
 * QVariant, then write it back and compare bytes, since the writer has one fixed form. Others push
 * nesting depth, input size and repeated keys to their limits. The last part exchanges files with
 * a python3 process in both directions, so python3 must be installed and a temporary folder
 * writable.
 */
#include "json.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <sys/mman.h>
#include <vector>

namespace {

// An error does not imply an invalid result: text after a complete value yields both a value and
// an error. Error texts that start with a space consist of the position alone, with no message
// before it.
struct ParseCase {
    const char* input;
    const char* error;     // nullptr: no error text expected
    const char* rewritten; // stringify of the result ("" for an invalid result)
};

// Where this reader deliberately differs from a strict JSON reader such as
// python3's json module:
//  - a comma right after [ or { is accepted: [,1] is [1];
//  - numbers may start with + and run on with signs: 1-2 reads as 0.0, +5 as 5;
//  - lower-case words end at the first other character; a byte >= 0x80 in a
//    string that starts no valid UTF-8 sequence reads as U+DC80..U+DCFF (as
//    python3's "surrogateescape") and is written back as that byte;
//  - a complete value followed by more text returns the value and an error;
//  - a bad \u escape counts its non-hex pairs as 0; unknown escapes keep the byte;
//  - a repeated key keeps every member (look-ups see the last).
// And the writer: no white space, control characters other than \b\f\n\r\t go
// out raw, doubles with 15 significant digits (2.0 becomes 2), keys in
// UTF-16 order.
const ParseCase kCases[] = {
    {"", " at line 1 pos 0", ""},
    {"   ", " at line 1 pos 3", ""},
    {" 42 ", nullptr, "42"},
    {"3000000000", nullptr, "3000000000"},
    {"1.5e3", nullptr, "1500"},
    {"1-2", nullptr, "0"},
    {"+5", nullptr, "5"},
    {"-0.25", nullptr, "-0.25"},
    {"[1,,2]", " at line 1 pos 4", ""},
    {"[1 2]", "Expected ']', ',' at line 1 pos 4", ""},
    {"{\"a\":1,}", "Expected 'string' at line 1 pos 8", ""},
    {"{\"a\" 1}", "Expected ':' at line 1 pos 6", ""},
    {"[,1]", nullptr, "[1]"},
    {"{,\"a\":1}", nullptr, "{\"a\":1}"},
    {"[1,2,]", " at line 1 pos 6", ""},
    {"[b]", "Expected ']', ',' at line 1 pos 2", ""},
    {"[true b]", "Expected ']', ',' at line 1 pos 7", ""},
    {"[nul]", "Expected ']', ',' at line 1 pos 4", ""},
    {"\"abc", " at line 1 pos 4", ""},
    {"[\n1,\n\"x\"\n", "Expected ']', ',' at line 4 pos 9", ""},
    {"{\"a\":1}x", "Expected 'end of file' at line 1 pos 8", "{\"a\":1}"},
    {"[true,false,null]", nullptr, "[true,false,null]"},
    {"{\"b\":1,\"a\":[{}]}", nullptr, "{\"a\":[{}],\"b\":1}"},
    {"\"\\u00e9\"", nullptr, "\"\\u00e9\""},
    {"\"\xc3\xa9\"", nullptr, "\"\\u00e9\""},
    {"\"\\b\\f\\n\\r\\t\\\"\\\\\\/\\q\"", nullptr, "\"\\b\\f\\n\\r\\t\\\"\\\\/q\""},
    {"\"\\uzz41\"", nullptr, "\"A\""},
    {"\"\\u12\"", nullptr, "\"u12\""},
    {"\"\\ud83d\\ude00\"", nullptr, "\"\\ud83d\\ude00\""},
    {"{\"a\":1,\"a\":2}", nullptr, "{\"a\":1,\"a\":2}"},
    {"{\"b\":1,\"a\":2,\"b\":3,\"c\":{\"x\":[],\"x\":{}}}", nullptr, "{\"a\":2,\"b\":1,\"b\":3,\"c\":{\"x\":[],\"x\":{}}}"},
    {"@", " at line 1 pos 0", ""},
};

// The error string starts as "untouched" to show that a successful parse does not even clear it.
// An invalid QVariant is written as null, hence the substitution for cases with an empty rewritten
// text.
TEST(Json, ParsesAndRewritesTable) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.input);
        QString error = "untouched";
        const QVariant v = Json::parse(QByteArray(c.input), &error);
        const std::string expected = c.error ? c.error : "untouched";
        EXPECT_EQ(error.toStdString(), expected);
        EXPECT_EQ(Json::stringify(v).toStdString(), *c.rewritten ? c.rewritten : "null");
        if (!*c.rewritten) {
            EXPECT_FALSE(v.isValid());
        }
    }
}

// An integer takes the smallest type that holds it: 3000000000 exceeds the int maximum of
// 2147483647 and becomes LongLong, while twenty nines exceed 64 bits and become Double. A fraction
// or exponent gives Double even for a whole value such as 1.5e3.
TEST(Json, NumberTypes) {
    EXPECT_EQ(Json::parse("42").typeId(), QMetaType::Int);
    EXPECT_EQ(Json::parse("3000000000").typeId(), QMetaType::LongLong);
    EXPECT_EQ(Json::parse("3000000000").toLongLong(), 3000000000LL);
    EXPECT_EQ(Json::parse("99999999999999999999").typeId(), QMetaType::Double);
    const QVariant real = Json::parse("1.5e3");
    EXPECT_EQ(real.typeId(), QMetaType::Double);
    EXPECT_EQ(real.toDouble(), 1500.0);
    const QVariant bad = Json::parse("1-2");
    EXPECT_EQ(bad.typeId(), QMetaType::Double);
    EXPECT_EQ(bad.toDouble(), 0.0);
}

// Raw bytes in a string: valid UTF-8 is decoded; every other byte is kept
// and written back as it was. The expected code units are python3's
// bytes.decode("utf-8", "surrogateescape") of the same bytes.
TEST(Json, StringsAreUtf8AndOtherBytesSurviveARewrite) {
    EXPECT_EQ(Json::parse("\"\\u00e9\"").toString(), QString(QChar(0xe9)));
    // A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus the byte, one unit per
    // byte: the cut sequence e2 82 gives 0xdce2 and 0xdc82. Some literals are split in two, as in
    // "\x82" "A", because a hex escape would otherwise swallow the letter after it as another
    // digit.
    const struct Case {
        const char* what;
        QByteArray bytes;
        std::vector<char16_t> units;
        QByteArray rewritten;  // between the quotes
    } cases[] = {
        {"two-byte", "\xc3\xa9", {0x00e9}, "\\u00e9"},
        {"name", "caf\xc3\xa9.mov", {'c', 'a', 'f', 0x00e9, '.', 'm', 'o', 'v'}, "caf\\u00e9.mov"},
        {"highest two-byte", "\xdf\xbf", {0x07ff}, "\\u07ff"},
        {"three-byte", "\xe2\x82\xac", {0x20ac}, "\\u20ac"},
        {"U+FFFF", "\xef\xbf\xbf", {0xffff}, "\\uffff"},
        {"four-byte", "\xf0\x9f\x98\x80", {0xd83d, 0xde00}, "\\ud83d\\ude00"},
        {"not UTF-8", "\xff\xfe", {0xdcff, 0xdcfe}, "\xff\xfe"},
        {"lone lead at the end", "\xc3", {0xdcc3}, "\xc3"},
        {"lead before ASCII", "\xc3(", {0xdcc3, '('}, "\xc3("},
        {"cut three-byte", "\xe2\x82" "A", {0xdce2, 0xdc82, 'A'}, "\xe2\x82" "A"},
        {"cut four-byte", "\xf0\x90\x80", {0xdcf0, 0xdc90, 0xdc80}, "\xf0\x90\x80"},
        {"overlong slash", "\xc0\xaf", {0xdcc0, 0xdcaf}, "\xc0\xaf"},
        {"overlong three-byte", "\xe0\x80\xaf", {0xdce0, 0xdc80, 0xdcaf}, "\xe0\x80\xaf"},
        {"encoded surrogate", "\xed\xa0\x80", {0xdced, 0xdca0, 0xdc80}, "\xed\xa0\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", {0xdcf4, 0xdc90, 0xdc80, 0xdc80}, "\xf4\x90\x80\x80"},
        {"no lead byte", "\xf5\x80", {0xdcf5, 0xdc80}, "\xf5\x80"},
        {"lone continuation", "\x80", {0xdc80}, "\x80"},
        {"mixed", "a\xff""b\xc3\xa9", {'a', 0xdcff, 'b', 0x00e9}, "a\xff""b\\u00e9"},
        {"escaped raw byte", "\\\xff", {0xdcff}, "\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const QString text = Json::parse("\"" + c.bytes + "\"", &error).toString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Fatal on purpose, because the loop below indexes the text by the expected length.
        ASSERT_EQ(size_t(text.size()), c.units.size());
        for (size_t i = 0; i < c.units.size(); ++i) EXPECT_EQ(text.at(qsizetype(i)).unicode(), c.units[i]) << i;
        // Writing the text inside a list also covers strings that are not at the top level.
        const QByteArray out = Json::stringify(QVariantList{text});
        EXPECT_EQ(out, "[\"" + c.rewritten + "\"]");
        EXPECT_EQ(Json::parse(out).toList().value(0).toString(), text);  // stable from here on
    }
    // Kept bytes that side by side would read as UTF-8 (only escapes make
    // them) stay escapes, so that the text reads back as it was.
    const QString pair = Json::parse("\"\\udcc3\\udca9x\\udcff\"").toString();
    // Two kept bytes, the x and one more kept byte. Written raw, the first two would be c3 a9 and
    // read back as the single character U+00E9; the last one has no such neighbour and goes out as
    // the byte ff.
    ASSERT_EQ(pair.size(), 4);
    const QByteArray out = Json::stringify(pair);
    EXPECT_EQ(out, "\"\\udcc3\\udca9x\xff\"");
    EXPECT_EQ(Json::parse(out).toString(), pair);
}

TEST(Json, NullAndDuplicateKeys) {
    QString error;
    const QVariant v = Json::parse("{\"a\":null,\"b\":[null]}", &error);
    EXPECT_TRUE(error.isEmpty());
    const QVariantMap m = v.toMap();
    // A null member is present but holds an invalid QVariant, so only contains() tells it from a
    // missing key.
    ASSERT_TRUE(m.contains("a"));
    EXPECT_FALSE(m.value("a").isValid());
}

TEST(Json, RepeatedKeysKeepEveryMemberAndLookUpTheLast) {
    QString error;
    const QVariant v = Json::parse("{\"k\":0,\"b\":\"x\",\"k\":1,\"a\":true,\"k\":2}", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The repeated k makes the reader deliver a JsonMembers instead of a QVariantMap, and code
    // that checks only for the map type would miss such an object.
    ASSERT_EQ(v.typeId(), qMetaTypeId<JsonMembers>());
    const JsonMembers members = v.value<JsonMembers>();
    QStringList keys;
    QVariantList values;
    for (const JsonMembers::Member& m : members.members()) {
        keys << m.first;
        values << m.second;
    }
    // Members are sorted by key, and those with equal keys keep their order in the text. That
    // order is what makes the last one, 2, the value that look-ups return.
    EXPECT_EQ(keys, (QStringList{"a", "b", "k", "k", "k"}));
    EXPECT_EQ(values, (QVariantList{true, "x", 0, 1, 2}));
    EXPECT_EQ(members.value("k").toInt(), 2);
    EXPECT_TRUE(members.contains("a"));
    EXPECT_FALSE(members.contains("c"));
    EXPECT_FALSE(members.value("c").isValid());

    // Callers that take the object as a map see one entry per key, the last.
    ASSERT_TRUE(v.canConvert<QVariantMap>());
    const QVariantMap map = v.toMap();
    EXPECT_EQ(map.keys(), (QStringList{"a", "b", "k"}));
    EXPECT_EQ(map.value("k").toInt(), 2);

    // Written back, every member is kept, and reading that again looks up
    // the same values.
    const QByteArray text = Json::stringify(v);
    EXPECT_EQ(text, "{\"a\":true,\"b\":\"x\",\"k\":0,\"k\":1,\"k\":2}");
    const QVariant again = Json::parse(text);
    // Equality covers the repeated members too, so this fails if a rewrite drops one or changes
    // their order.
    EXPECT_EQ(again.value<JsonMembers>(), members);
    EXPECT_EQ(again.toMap(), map);
}

TEST(Json, StringifyByType) {
    QVariantMap map;
    map.insert("b", 1);
    map.insert("a", QStringList{"x", "y"});
    EXPECT_EQ(Json::stringify(map), "{\"a\":[\"x\",\"y\"],\"b\":1}");
    EXPECT_EQ(Json::stringify(QString(QChar(0xe9))), "\"\\u00e9\"");
    EXPECT_EQ(Json::stringify(0.1), "0.1");
    // Fifteen significant digits do not restore every double exactly, which is why the comparisons
    // with python3 further down round or allow a tolerance.
    EXPECT_EQ(Json::stringify(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(Json::stringify(1e300), "1e+300");
    EXPECT_EQ(Json::stringify(QVariant()), "null");
    EXPECT_EQ(Json::stringify(true), "true");
    EXPECT_EQ(Json::stringify(uint(4000000000u)), "4000000000");
    // The largest 64-bit unsigned value must be written as an integer; going through a double
    // would change its digits.
    EXPECT_EQ(Json::stringify(qulonglong(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Json::stringify(qlonglong(-9000000000LL)), "-9000000000");
    EXPECT_EQ(Json::stringify(QChar('"')), "\"\\\"\"");
    EXPECT_EQ(Json::stringify(QByteArray("a\xff")), "\"a\\u00ff\"");
    EXPECT_EQ(Json::stringify(QVariant::fromValue<short>(-7)), "-7");
    EXPECT_EQ(Json::stringify(QString("\x01/\x7f")), "\"\x01/\x7f\"");
    QVariantHash hash;
    hash.insert("k", false);
    EXPECT_EQ(Json::stringify(hash), "{\"k\":false}");
}

// Such types are written through their conversion to a string, so the date appears in ISO form.
// They come back as plain strings when read.
TEST(Json, ValuesThatOnlyConvertToTextAreWrittenAsStrings) {
    EXPECT_EQ(Json::stringify(QDate(2024, 2, 29)), "\"2024-02-29\"");
    EXPECT_EQ(Json::stringify(QUrl("http://h/p")), "\"http://h/p\"");
    // A type with no conversion at all writes nothing.
    EXPECT_EQ(Json::stringify(QVariant::fromValue(QRandomGenerator(1))), "");
}

// JSON has no notation for NaN or infinity, so null stands in for them and the number cannot be
// recovered.
TEST(Json, NonFiniteDoublesAreWrittenAsNull) {
    EXPECT_EQ(Json::stringify(QVariantList{std::nan(""), HUGE_VAL, -HUGE_VAL}), "[null,null,null]");
}

// Exactly kMaxDepth levels must pass. The deep inputs have no closing brackets, so the nesting
// error has to be raised before the end of the input is reached. The expected message contains 512
// literally and has to change together with kMaxDepth.
TEST(Json, NestingIsCapped) {
    const int limit = JsonParser::kMaxDepth;
    const QByteArray ok = QByteArray(limit, '[') + QByteArray(limit, ']');
    QString error;
    QVariant v = Json::parse(ok, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(Json::stringify(v), ok);

    for (const QByteArray& open : {QByteArray("["), QByteArray("{\"k\":")}) {
        const QByteArray deep = open.repeated(200000);
        error.clear();
        v = Json::parse(deep, &error);
        EXPECT_FALSE(v.isValid());
        EXPECT_TRUE(error.startsWith("Nesting deeper than 512 levels at line 1 pos")) << error.toStdString();
    }
}

// The parser stacks start at 128 entries and double; an empty container and
// a leading comma each push a slot without reading a token. Nesting at and
// around every growth boundary must parse and read back whole.
TEST(Json, NestingAroundStackGrowth) {
    // A text is open repeated depth times, then inner, then close repeated as often. An empty
    // inner makes the deepest bracket pair itself the empty container.
    struct Shape {
        const char* what;
        QByteArray open, inner, close;
    } shapes[] = {
        {"arrays", "[", "", "]"},
        {"arrays around an empty one", "[", "[]", "]"},
        {"arrays with leading commas", "[,", "1", "]"},
        {"leading commas around an empty array", "[,", "[]", "]"},
        {"objects around an empty one", "{\"k\":", "{}", "}"},
        {"objects with leading commas", "{,\"k\":", "{}", "}"},
        {"arrays of objects", "[{\"k\":", "1", "}]"},
    };
    for (const Shape& s : shapes) {
        for (int depth : {62, 63, 64, 125, 126, 127, 128, 253, 254, 255, 256, 509, 510, 511}) {
            const QByteArray text = s.open.repeated(depth) + s.inner + s.close.repeated(depth);
            // Arrays of objects open two levels per repetition, so depth 256 is exactly 512 and
            // passes while 509 would be 1018 and is skipped. An empty inner container adds one
            // level, which takes depth 511 to 512.
            if (text.count('[') + text.count('{') > JsonParser::kMaxDepth) continue;
            SCOPED_TRACE(std::string(s.what) + " " + std::to_string(depth));
            QString error;
            const QVariant v = Json::parse(text, &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            QByteArray expected = text;
            // The only commas in these shapes are leading ones, which the reader accepts and the
            // writer does not produce.
            expected.replace(",", "");
            EXPECT_EQ(Json::stringify(v), expected);
        }
    }
    // Before the fix this wrote hundreds of slots past the stacks' end.
    const QByteArray crash = QByteArray(126, '[') + ',' + QByteArray(300, '[') + QByteArray(426, ']');
    QString error;
    const QVariant v = Json::parse(crash, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(Json::stringify(v), QByteArray(426, '[') + QByteArray(426, ']'));
}

TEST(Json, WriterRefusesWhatTheReaderWouldRefuse) {
    const int limit = JsonParser::kMaxDepth;
    QVariant tree;
    // Each pass wraps the tree in one more list, which ends as limit brackets around an invalid
    // value that is written as null.
    for (int i = 0; i < limit; ++i) tree = QVariantList{tree};
    QString error = "untouched";
    QByteArray text = Json::stringify(tree, &error);
    // Writing at exactly the limit succeeds and, like a successful parse, leaves the error string
    // alone.
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(text, QByteArray(limit, '[') + "null" + QByteArray(limit, ']'));
    EXPECT_TRUE(Json::parse(text).isValid());

    // One level more, in a list or in a map: no text and an error.
    for (const QVariant& deeper : {QVariant(QVariantList{tree}), QVariant(QVariantMap{{"k", tree}})}) {
        error.clear();
        text = Json::stringify(deeper, &error);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_EQ(error, "Nesting deeper than 512 levels");
    }

    // Far deeper trees are refused too, without overflowing the call stack.
    for (int i = 0; i < 100000 - limit; ++i) tree = QVariantList{tree};
    EXPECT_TRUE(Json::stringify(tree).isEmpty());
    // The tree is torn down level by level to keep the destructor shallow.
    while (tree.typeId() == QMetaType::QVariantList && !tree.toList().isEmpty()) {
        // The separate copy keeps the inner list alive while the assignment releases the outer
        // one, so one level is freed per pass. Letting the whole tree go at once would recurse
        // through all 100000 levels.
        const QVariant inner = tree.toList().first();
        tree = inner;
    }
}

// Positions are counted in an int: a larger input is refused before any of
// it is read (the pages of the mapping below are never touched).
TEST(Json, InputBeyondTheLexersPositionIsRefused) {
    // One byte more than the largest int, 2147483647.
    const size_t size = size_t(1) << 31;
    // Reading is enough for the mapping, and with MAP_NORESERVE the 2 GiB need not be backed by
    // memory or swap. This relies on a 64-bit address space.
    void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // fromRawData wraps the pages without copying them; a copy would read all 2 GiB and need as
    // much memory.
    const QByteArray huge = QByteArray::fromRawData(static_cast<const char*>(pages), qsizetype(size));
    QString error;
    const QVariant v = Json::parse(huge, &error);
    EXPECT_FALSE(v.isValid());
    EXPECT_EQ(error, "Input larger than 2147483647 bytes at line 1 pos 0");
    // The QByteArray still points at these pages, but it does not own raw data and its destructor
    // does not read it. It must not be used after this call.
    munmap(pages, size);
}

// Builds 200000 small objects whose keys cycle through k0 to k49. Nothing is timed, so a step that
// grew with the square of the input would show only as a very long run. The text is already in the
// writer's form, so it must come back byte for byte.
TEST(Json, LargeInputParsesInLinearSteps) {
    QByteArray big = "[";
    for (int i = 0; i < 200000; ++i) big += (i ? ",{\"k" : "{\"k") + QByteArray::number(i % 50) + "\":" + QByteArray::number(i) + "}";
    big += "]";
    QString error;
    const QVariant v = Json::parse(big, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(v.toList().size(), 200000);
    EXPECT_EQ(Json::stringify(v), big);
}

// ---------------------------------------------------------------- python3

bool runPython(const QString& script, const QStringList& args, QByteArray* output) {
    QProcess p;
    p.start("python3", QStringList{"-c", script} + args);
    if (!p.waitForFinished(120000)) return false;
    *output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Prepended to each script. norm brings both sides to the precision of the C++ code: integers
// outside 64 bits and all floats are rounded to 15 significant digits. The bool test has to come
// first, because Python counts True as an int and would otherwise treat it as a number.
const char* kPythonCommon = R"PY(
import json, random, sys
def norm(x):
    if isinstance(x, bool) or x is None or isinstance(x, str):
        return x
    if isinstance(x, int):
        return x if -2**63 <= x < 2**63 else float('%.15g' % x)
    if isinstance(x, float):
        return float('%.15g' % x)
    if isinstance(x, list):
        return [norm(v) for v in x]
    return {k: norm(v) for k, v in x.items()}
def dump(x):
    return json.dumps(x, ensure_ascii=True, separators=(',', ':'), sort_keys=True)
)PY";

// Python generates the corpus, the C++ code reads and rewrites it line by line, and Python
// compares the two files as values. Texts are not compared, because number spelling and escaping
// may differ.
TEST(Json, ReadsAndRewritesWhatPythonWrites) {
    const std::string dir = vyxtest::MakeTempFolder("json");
    const QString corpus = QString::fromStdString(dir + "/python.jsonl");
    const QString ours = QString::fromStdString(dir + "/ours.jsonl");

    // The fixed seed gives the same corpus on each run of a given Python version. From depth 6
    // only scalars are drawn, which ends the recursion. Keys end in their index and the character
    // pool has no digits, so no object repeats a key.
    const QString generate = QString(kPythonCommon) + R"PY(
r = random.Random(7)
def text():
    pool = ['a', 'Z', ' ', '"', '\\', '/', '\b', '\f', '\n', '\r', '\t', '\x01', '\x1f', '\x7f',
            '\u00e9', '\u20ac', '\uffff', '\U0001f600', '\u0800']
    return ''.join(r.choice(pool) for _ in range(r.randint(0, 12)))
def number():
    k = r.randint(0, 6)
    if k == 0: return r.randint(-2**31, 2**31 - 1)
    if k == 1: return r.randint(-2**63, 2**63 - 1)
    if k == 2: return r.randint(2**64, 2**70)
    if k == 3: return r.uniform(-1e6, 1e6)
    if k == 4: return r.choice([0.1, 1.5, -0.0, 1e-300, 1e300, 5e-324, 123456789012345.0])
    if k == 5: return r.randint(-9, 9) * 10.0 ** r.randint(-30, 30)
    return 0
def value(depth):
    k = r.randint(0, 9 if depth < 6 else 4)
    if k == 0: return None
    if k == 1: return r.choice([True, False])
    if k in (2, 3): return number()
    if k == 4: return text()
    if k in (5, 6): return [value(depth + 1) for _ in range(r.randint(0, 5))]
    return {text() + str(i): value(depth + 1) for i in range(r.randint(0, 5))}
with open(sys.argv[1], 'w') as f:
    for _ in range(400):
        f.write(dump(value(0)) + '\n')
)PY";
    QByteArray out;
    ASSERT_TRUE(runPython(generate, {corpus}, &out)) << out.toStdString();

    QFile in(corpus);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray rewritten;
    int lines = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine().trimmed();
        QString error;
        const QVariant v = Json::parse(line, &error);
        ASSERT_TRUE(error.isEmpty()) << line.toStdString() << ": " << error.toStdString();
        rewritten += Json::stringify(v) + '\n';
        ++lines;
    }
    // Matches the 400 lines written by the generator and guards against an empty or cut file
    // passing unnoticed.
    ASSERT_EQ(lines, 400);
    QFile o(ours);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(rewritten);
    // Closing flushes the data to disk before the Python process opens the file.
    o.close();

    // splitlines also breaks at some control characters, among them 0x0b and 0x1c to 0x1e, which
    // the writer emits raw. The generator's pool leaves them out; adding one would shift the
    // pairing of the lines.
    const QString compare = QString(kPythonCommon) + R"PY(
a = open(sys.argv[1]).read().splitlines()
b = open(sys.argv[2]).read().splitlines()
assert len(a) == len(b), (len(a), len(b))
bad = 0
for x, y in zip(a, b):
    # control characters come back raw, so read leniently
    if norm(json.loads(x)) != norm(json.loads(y, strict=False)):
        bad += 1
        print('differs:', x, y)
sys.exit(1 if bad else 0)
)PY";
    ASSERT_TRUE(runPython(compare, {corpus, ours}, &out)) << out.toStdString();
}

// Draws a random tree. From depth 5 only the first five cases are possible, and they are all
// scalars, so the recursion ends. The sequence depends on the generator passed in, so adding or
// reordering draws changes every later value.
QVariant randomValue(QRandomGenerator& r, int depth) {
    const int k = r.bounded(depth < 5 ? 10 : 5);
    switch (k) {
    case 0: return QVariant();
    case 1: return r.bounded(2) == 1;
    case 2: return int(r.generate());
    // Setting bit 40 makes a nonnegative value at least 2^40, well beyond the range of an int.
    case 3: return qlonglong(r.generate64()) | (qlonglong(1) << 40);
    case 4: {
        QString s;
        const int n = r.bounded(10);
        for (int i = 0; i < n; ++i) {
            // Both halves of a surrogate pair are separate entries, so they can come up alone as
            // well as in order. No entry lies in U+DC80 to U+DCFF: the writer would emit those as
            // raw bytes, and Python's text decoding could fail on them.
            const char16_t pool[] = {'a', '"', '\\', '/', 8, 12, 10, 13, 9, 1, 0x1f, 0x7f,
                                     0xe9, 0x20ac, 0xd83d, 0xde00, 0xfffe, 0x100};
            s += QChar(pool[r.bounded(int(sizeof(pool) / sizeof(pool[0])))]);
        }
        return s;
    }
    // The exponent runs from -20 to 19, and subtracting 0.5 adds negative values: small products
    // end up close to -0.5.
    case 5: return r.generateDouble() * std::pow(10.0, r.bounded(-20, 20)) - 0.5;
    case 6:
    case 7: {
        QVariantList l;
        const int n = r.bounded(5);
        for (int i = 0; i < n; ++i) l.append(randomValue(r, depth + 1));
        return l;
    }
    default: {
        QVariantMap m;
        const int n = r.bounded(5);
        // Only 20 different keys exist, so a later insert may replace an earlier one and the map
        // can hold fewer than n members.
        for (int i = 0; i < n; ++i) m.insert(QString("k%1\xe9").arg(r.bounded(20)), randomValue(r, depth + 1));
        return m;
    }
    }
}

// Compares a generated value with its copy after a round trip, recursing through lists and maps.
// Numbers may change type on the way, since a double of 1500 is written as 1500 and comes back as
// an Int, so numeric types are compared by value. For everything else the types must match.
bool sameValue(const QVariant& a, const QVariant& b) {
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
    };
    if (numeric(a) && numeric(b)) {
        // Two integers are compared exactly, because as doubles large neighbours beyond 2^53 could
        // look equal.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
            return a.toLongLong() == b.toLongLong();
        const double x = a.toDouble(), y = b.toDouble();
        // Rounding to 15 significant digits changes a value by at most about 5 parts in 10^15,
        // which the relative tolerance of 1e-14 covers.
        return x == y || std::fabs(x - y) <= 1e-14 * std::max(std::fabs(x), std::fabs(y));
    }
    if (a.typeId() != b.typeId()) return false;
    switch (a.typeId()) {
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        for (int i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // Maps keep their keys sorted, so comparing the key lists is enough to find missing or
        // extra members.
        if (x.keys() != y.keys()) return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!sameValue(it.value(), y.value(it.key()))) return false;
        return true;
    }
    default:
        return a == b;
    }
}

// The reverse direction: random values are written by the C++ code, loaded and written again by
// Python, then read back and compared with the originals kept in memory.
TEST(Json, PythonReadsWhatWeWrite) {
    const std::string dir = vyxtest::MakeTempFolder("json");
    const QString ours = QString::fromStdString(dir + "/ours.jsonl");
    const QString theirs = QString::fromStdString(dir + "/python.jsonl");

    // A fixed seed makes a failing index reproducible.
    QRandomGenerator r(11);
    QVariantList values;
    QByteArray text;
    for (int i = 0; i < 400; ++i) {
        values.append(randomValue(r, 0));
        text += Json::stringify(values.last()) + '\n';
    }
    QFile o(ours);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(text);
    o.close();

    // strict=False lets Python accept the raw control characters inside strings. dump escapes them
    // again, so the returned file is pure ASCII.
    const QString redump = QString(kPythonCommon) + R"PY(
with open(sys.argv[2], 'w') as f:
    for line in open(sys.argv[1]).read().splitlines():
        f.write(dump(json.loads(line, strict=False)) + '\n')
)PY";
    QByteArray out;
    ASSERT_TRUE(runPython(redump, {ours, theirs}, &out)) << out.toStdString();

    QFile in(theirs);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Runs over the values rather than the lines of the file. If Python wrote too few lines, the
    // empty read is a parse error and the test stops there.
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray line = in.readLine().trimmed();
        QString error;
        const QVariant back = Json::parse(line, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(sameValue(values[i], back)) << i << ": " << Json::stringify(values[i]).toStdString() << " vs "
                                                << line.toStdString();
    }
}

}  // namespace
