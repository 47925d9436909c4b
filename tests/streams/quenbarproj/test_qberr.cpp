// The error log: repeats, the message list and its read-back formats, code
// words, and where the log file may go.
#include "qbcfg.h"
#include "qberr.h"
#include "qbos.h"
#include "vyxtestenv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, so a log that was never written fails in the
// caller's comparison, not here.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text and code start out empty and zero, so a call that fills in nothing still returns defined
// values.
std::string Get(uint32_t number, uint32_t format, uint32_t* code = nullptr) {
    char text[1024] = "";
    uint32_t n = 0, c = 0;
    ErrLogGet(number, format, &n, nullptr, nullptr, nullptr, nullptr, &c, text, sizeof text);
    if (code) *code = c;
    return text;
}

TEST(ErrorLog, RepeatsAreCollapsedInTheLogFile) {
    const std::string log = vyxtest::MakeTempFolder("log") + "/engine.log";
    ErrLogSetName(log.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ErrLogPut(0, "same text\n"), 0);
    EXPECT_EQ(ErrLogPut(0, "same text\n"), -2);
    EXPECT_EQ(ErrLogPut(0, "same text\n"), -2);
    // Equal texts are only counted; a different text ends the run and brings out the count. It
    // includes the first message, so one result of 0 and two of -2 make x3.
    ErrOut("other text\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[repeat x3]\nother text\n"), std::string::npos) << err;
    const std::string file = ReadAll(log);
    EXPECT_EQ(file.rfind("LOG STARTED ", 0), 0u);
    EXPECT_NE(file.find("\t\t\t\t\t\t[repeat x3]\n"), std::string::npos) << file;
    // First and last position can only agree if the text does not occur twice, so the repeats left
    // no copy of their own.
    EXPECT_EQ(file.find("same text"), file.rfind("same text"));
    ErrLogClose();
}

TEST(ErrorLog, ListKeepsTheNewest999AndReadsBackInFourForms) {
    // The number makes each text different, so none is folded as a repeat. Message 0 is pushed
    // out, which puts message 1 at index 0.
    for (int i = 0; i < 1000; ++i) ErrFmtOut(QBERR_STATUS, nullptr, 0, "message %d", i);
    EXPECT_EQ(ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 999u + 1);
    EXPECT_NE(Get(0, ERRLOG_PLAIN).find("message 1\n"), std::string::npos);

    ErrMsgOut(0xE8041005u, "bad <channel> & more", nullptr, nullptr, nullptr, 0);
    const uint32_t last = 1000;
    uint32_t code = 0;
    const std::string xml = Get(last, ERRLOG_XML, &code);
    EXPECT_EQ(code, 0xE8041005u);
    EXPECT_NE(xml.find("<errorCode>0xE8041005</errorCode>"), std::string::npos);
    EXPECT_NE(xml.find("<message>bad &lt;channel&gt; &amp; more"), std::string::npos) << xml;
    EXPECT_NE(Get(last, ERRLOG_HTML).find("<FONT color=Red>0xE8041005  bad &lt;channel&gt;"), std::string::npos);
    EXPECT_NE(Get(last, ERRLOG_HTMLTABLE).find("<td class=qberrmsg><font color=Red>bad &lt;"), std::string::npos);
    EXPECT_EQ(Get(last, 7).rfind("bad <channel> & more", 0), 0u);
    // An index past the end returns 0xFFFFFFFF, the same value that asks for the count when it is
    // passed in as the index.
    EXPECT_EQ(ErrLogGet(5000, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0xFFFFFFFFu);

    // A small buffer is never overrun.
    char tiny[8];
    ErrLogGet(last, ERRLOG_XML, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, tiny, sizeof tiny);
    // Eight bytes hold seven characters and the terminator.
    EXPECT_EQ(std::string(tiny), "<messag");
    ErrLogSetMode(ERRLOG_CLEAR, nullptr);
    EXPECT_EQ(ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0u);
}

TEST(ErrorLog, CodesDecodeIntoWords) {
    EXPECT_STREQ(FormatWinMsg(0xE8041001u), "ERROR [zorvoExt] Channel->Doesn't Exist ");
    EXPECT_STREQ(FormatWinMsg(5), "ERR:5 (0x00000005) ");
    EXPECT_STREQ(FormatWinMsg(0xFFFFFFFFu), " ");
    EXPECT_STREQ(FormatWinMsg(0x6FFF2020u), "INFO: [Quenbar] Memory->No Allocation Available ");
    // The top two bits choose the severity: 0xA is binary 1010, so 10 gives WARNING, where 0xE
    // gives 11 for ERROR and 0x6 gives 01 for INFO. The parts 0x01230000 and 0x00009000 have no
    // name and are printed as hex in their own places.
    EXPECT_STREQ(FormatWinMsg(0xA1239FFFu), "WARNING: [Unknown 0x01230000] Unknown0x00009000->OutOfRange0x00009FFF->");
}

TEST(ErrorLog, TheConfiguredLogNameStaysInTheConfigurationFolder) {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    ErrLogResetSettings();
    // First report: the settings are read and the missing name is written as ".".
    ErrOut("first");
    char text[1024];
    int length = sizeof text;
    ASSERT_EQ(qbCFGValueString(QBCFG_DEFAULT, "Zorvo\\Advanced\\Debug", "DefaultLogName", text, &length, 0), 0);
    EXPECT_STREQ(text, ".");
    char file[QB_MAX_PATH];
    EXPECT_EQ(ErrLogCurrentFile(file, sizeof file), 0) << file;

    struct Case {
        const char* configured;
        std::string expected;  // "" = no log file
    };
    const Case cases[] = {
        {"C:/logs/deck.log", std::string(folder) + "logs/deck.log"},
        {"C:/../../escape.log", ""},
        {"/tmp/elsewhere.log", std::string(folder) + "inetpub/debugout.log"},  // cleared, then the web folder
    };
    for (const Case& c : cases) {
        // The settings are read at the first report after a reset. The reset and the new name must
        // therefore both come before ErrOut, or the case would be judged by the file of the case
        // before it.
        ErrLogResetSettings();
        std::snprintf(text, sizeof text, "%s", c.configured);
        length = sizeof text;
        qbCFGValueString(QBCFG_DEFAULT, "Zorvo\\Advanced\\Debug", "DefaultLogName", text, &length, 1);
        ErrOut("report %s", c.configured);
        ErrLogCurrentFile(file, sizeof file);
        EXPECT_EQ(file, c.expected) << c.configured;
    }
    ErrLogClose();
}

TEST(ErrorLog, DumpWritesTheListToTheConfigurationFolder) {
    ErrOut("dumped message");
    // The path works in both directions: a name of blanks counts as none given, and the name that
    // was chosen comes back in the same buffer.
    char path[QB_MAX_PATH] = "   ";
    ErrLogSetMode(ERRLOG_DUMP, path);
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    EXPECT_EQ(std::string(path), std::string(folder) + "debugout.log");
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.rfind("Error     Time(ms)                Message\n", 0), 0u) << text;
    EXPECT_NE(text.find("dumped message"), std::string::npos);
}

TEST(ErrorLog, LogFileWrapsAtHalfAMegabyte) {
    const std::string log = vyxtest::MakeTempFolder("wrap") + "/engine.log";
    ErrLogSetName(log.c_str());
    const std::string line(200, 'w');
    // Each message has at least 202 characters, so 3000 of them make more than 606,000, well past
    // the limit of 0x80000 = 524,288. The 512 bytes allowed on top leave room for a last line that
    // crosses the limit.
    for (int i = 0; i < 3000; ++i) ErrOut("%d %s", i, line.c_str());
    ErrLogClose();
    const std::string file = ReadAll(log);
    EXPECT_LE(file.size(), size_t(0x80000 + 512));
    EXPECT_NE(file.find("\tLog Wrapped\n"), std::string::npos);
    EXPECT_NE(file.find("2999 www"), std::string::npos);
}

TEST(ErrorLog, ReportFormsWithFileAndLine) {
    ErrStrOut(QBERR_WARNING, "text", "deck.cpp", 12);
    // The count less 1 is the index of the newest entry, here the report made just before.
    EXPECT_EQ(Get(ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) - 1, 7),
              "\ndeck.cpp(12) : text  ");
    ErrMsgBox(0xE8041001u, "box", nullptr, nullptr, "deck.cpp", 7);
    // The code appears first as a signed number: 0xE8041001 - 2^32 = -402386943. The code
    // 0x20000000 below has its top bit clear and stays positive.
    EXPECT_EQ(Get(ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) - 1, 7),
              "box\n-402386943 [0xE8041001]\nERROR [zorvoExt] Channel->Doesn't Exist \ndeck.cpp @ line 7");
    ErrMsgOut(0x20000000u, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(Get(ErrLogGet(0xFFFFFFFFu, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0) - 1, 7),
              "No error supplied  536870912 [0x20000000] {SUCCESS: [Unknown 0x00000000] Handle->DList }  ");
    EXPECT_EQ(ErrStrOut(0, nullptr, nullptr, 0), 0xFFFFFFFFu);
}

}  // namespace
