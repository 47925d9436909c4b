// Value commands: the number table, argument fields, result marks and the
// answers of a base object.
#include "zorvosettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The fields not given are zero, so no flags are set. A set command takes its value from
// dwPosition, which is why pos is the only optional argument.
MEDIACMD Block(uint32_t cmd, uint32_t sub, uint32_t pos = 0) {
    MEDIACMD c{};
    c.dwBlockSize = sizeof(MEDIACMD);
    c.dwCmd = cmd;
    c.dwSubCmd = sub;
    c.dwPosition = pos;
    return c;
}

// Counts what reaches the default operations and serves the values the
// program's own clients use.
class Driver : public CZorvoSettings {
public:
    // Stays 0 while each number finds its own row; a number missing from the table shows up here.
    int defaults = 0;
    uint32_t preroll = 0, editMode = 3, hwPort = 0, local = 0, signalFormat = 0;
    std::string recDrive;
    uint32_t getDefault(MEDIACMD*) override { return ++defaults, QB_FAIL; }
    uint32_t setDefault(MEDIACMD*) override { return ++defaults, QB_FAIL; }
    uint32_t getPreroll() override { return preroll; }
    uint32_t setPreroll(uint32_t v) override { return preroll = v, 0; }
    // The out-parameter is 100 more than the return value, so a test can tell which of the two
    // landed in which field of the block.
    uint32_t getEditMode(uint32_t* v) override { return *v = editMode + 100, editMode; }
    uint32_t setEditMode(uint32_t v) override { return editMode = v, 0; }
    uint32_t getHwPort(uint32_t* v) override { return *v = hwPort, hwPort; }
    uint32_t setHwPort(uint32_t v) override { return hwPort = v, 0; }
    uint32_t getLocal() override { return local; }
    uint32_t setLocal(uint32_t v) override { return local = v, 0; }
    uint32_t getSignalFormat(uint32_t* v, char* text) override {
        *v = 0;
        strcpy(text, "1080i");
        return signalFormat;
    }
    uint32_t setSignalFormat(uint32_t v) override { return signalFormat = v, 0; }
    uint32_t getTotalTimeAvail() override { return totalTime; }
    uint32_t setTotalTimeAvail(uint32_t v) override { return totalTime = v, 0; }
    // Leaves both out-parameters alone, so whatever a test then finds in dwStart and dwEnd was put
    // there before the call.
    uint32_t getAudInputLevel(uint32_t, uint32_t*, uint32_t*) override { return 7; }
    // Assigning to the string copies the text, so it can still be examined after the block is
    // reused.
    uint32_t setRecDrive(char* text) override { return recDrive = text, 0; }
    // Returns the length of the text it writes, from which the expected block sizes are worked
    // out.
    uint32_t getPiconFrame(char* text, uint32_t, uint32_t, bool) override {
        strcpy(text, "abcdef");
        return 6;
    }
    uint32_t totalTime = 0;
};

TEST(ValueCmd, TableWalk) {
    auto runs = ZorvoValueCommandRuns();
    ASSERT_FALSE(runs.empty());
    // Starting from 0 also requires the first run to begin above 0, a number the table does not
    // have.
    uint32_t prev = 0;
    for (auto [first, last] : runs) {
        EXPECT_LE(first, last);
        EXPECT_GT(first, prev) << "runs ascend and do not overlap";
        prev = last;
    }
    // Every number of the table reaches its own row for all three kinds;
    // numbers next to a run reach the default operations.
    Driver d;
    for (auto [first, last] : runs) {
        // The second condition ends the loop should a run reach the largest 32-bit number, where
        // ++n wraps to 0 and would stay below last for ever.
        for (uint32_t n = first; n <= last && n >= first; ++n) {
            // 14 reads a value, 15 sets it and 16 asks whether it is supported, which is why only
            // 16 is held to an answer of 0 or 1.
            for (uint32_t kind : {14u, 15u, 16u}) {
                // The block is rebuilt for each call because ValueCmd writes its answer and marks
                // into it.
                MEDIACMD c = Block(kind, n, 1);
                uint32_t r = d.ValueCmd(&c);
                if (kind == 16) {
                    EXPECT_LE(r, 1u) << n;
                }
                if (n != 1000000) {  // picture-icon answers set their own size
                    EXPECT_EQ(c.dwBlockSize, sizeof(MEDIACMD)) << n;
                }
            }
        }
        EXPECT_EQ(d.defaults, 0) << first;
        // The number before a run may end the previous run when the two touch; then it is known
        // and must not be expected in the defaults. 0 is left to the list further down.
        if (first > 1 && !ZorvoValueCommandKnown(first - 1)) {
            MEDIACMD c = Block(14, first - 1);
            d.ValueCmd(&c);
            EXPECT_EQ(d.defaults, 1) << first - 1;
            // Reset, because the check for the next run expects a count of 0 again.
            d.defaults = 0;
        }
    }
    for (uint32_t n : {0u, 35u, 89u, 3010u, 1000003u, 1100005u}) EXPECT_FALSE(ZorvoValueCommandKnown(n)) << n;
    for (uint32_t n : {1u, 109u, 612u, 739u, 3000u, 3009u, 64261u, 2147418114u})
        EXPECT_TRUE(ZorvoValueCommandKnown(n)) << n;
}

TEST(ValueCmd, ClientValuesReachTheirOperations) {
    Driver d;
    struct Case {
        uint32_t number, value, getAnswer;
        uint32_t Driver::*member;
    } cases[] = {
        {17, 30, 30, &Driver::preroll}, {109, 2, 2, &Driver::editMode}, {1016, 5, 5, &Driver::hwPort},
        {1000, 1, 1, &Driver::local},   {900, 9, 9, &Driver::signalFormat},
    };
    for (const Case& k : cases) {
        // Each row is set first and read afterwards on the same driver; the member pointer checks
        // in between that the setter itself was reached.
        MEDIACMD set = Block(15, k.number, k.value);
        EXPECT_EQ(d.ValueCmd(&set), 0u) << k.number;
        EXPECT_EQ(d.*k.member, k.value) << k.number;
        MEDIACMD get = Block(14, k.number);
        EXPECT_EQ(d.ValueCmd(&get), k.getAnswer) << k.number;
        // The answer is given twice, as the return value and in dwPosition.
        EXPECT_EQ(get.dwPosition, k.getAnswer) << k.number;
    }
    MEDIACMD get = Block(14, 109);
    d.ValueCmd(&get);
    EXPECT_EQ(get.dwStart, 102u) << "edit mode's out-parameter lands in dwStart";
    // 0x40 goes with an answer in dwPosition and 0x100 with one in dwStart; together they give
    // 0x140. The mask ignores higher bits.
    EXPECT_EQ(get.dwFlags & 0x3FFF, 0x140u);
    get = Block(14, 900);
    // 0x80, 0x200 and 0x800 must disappear, while the unrelated 0x1 has to survive.
    get.dwFlags = 0x80 | 0x200 | 0x800 | 0x1;
    d.ValueCmd(&get);
    EXPECT_STREQ(reinterpret_cast<char*>(get.arData), "1080i");
    EXPECT_EQ(get.dwFlags, 0x2140u | 0x1) << "relative bits cleared, form 4 marked";
    // 912 sets and reads the total time available.
    MEDIACMD t = Block(15, 912, 3600);
    d.ValueCmd(&t);
    t = Block(14, 912);
    EXPECT_EQ(d.ValueCmd(&t), 3600u);
    // The getter has no out-parameters, so only the mark for dwPosition appears.
    EXPECT_EQ(t.dwFlags, 0x40u);
}

TEST(ValueCmd, BaseObjectAnswers) {
    CZorvoSettings s;
    MEDIACMD c = Block(16, 8);
    // Support is found from the getter's answer: 2 turns into 1 here, and the failing time code
    // below turns into 0.
    EXPECT_EQ(s.ValueCmd(&c), 1u) << "time-code type answers 2";
    c = Block(16, 1);
    EXPECT_EQ(s.ValueCmd(&c), 0u) << "no time code on a base object";

    c = Block(14, 11);
    // Marks, numbers and text are filled with old values first. A failed read must clear them all,
    // so that a caller looking only at the block does not take its own input for an answer.
    c.dwFlags = 0x40 | 0x100;
    c.dwStart = c.dwEnd = 5;
    strcpy(reinterpret_cast<char*>(c.arData), "old");
    EXPECT_EQ(s.ValueCmd(&c), QB_FAIL);
    EXPECT_EQ(c.dwFlags, 0u);
    EXPECT_EQ(c.dwStart, QB_FAIL);
    EXPECT_EQ(c.dwEnd, QB_FAIL);
    EXPECT_EQ(c.arData[0], 0);

    c = Block(14, 3005);
    EXPECT_EQ(s.ValueCmd(&c), 0u);
    // The mark of a slot that was never set comes through the command path as well, next to the
    // answer 0.
    EXPECT_EQ(c.dwSubCmd, QB_FAIL);

    c = Block(14, 17);
    // For a number in the table a size of 0 is replaced by 1116; for 35, outside the table, it
    // stays 0.
    c.dwBlockSize = 0;
    EXPECT_EQ(s.ValueCmd(&c), 5u);
    EXPECT_EQ(c.dwBlockSize, 1116u);

    // Channel masks become all ones unless the block says they are valid.
    c = Block(14, 1);
    s.ValueCmd(&c);
    EXPECT_EQ(c.dwVideoChannels, QB_FAIL);
    c = Block(14, 1);
    // 0x20 is the flag that keeps the caller's channel masks; without it the 2 would be
    // overwritten.
    c.dwFlags = 0x20;
    c.dwVideoChannels = 2;
    s.ValueCmd(&c);
    EXPECT_EQ(c.dwVideoChannels, 2u);
    EXPECT_EQ(s.m_lastCmd[0], 14u);

    // Numbers outside the table go to the defaults and keep the block size.
    c = Block(14, 35);
    c.dwBlockSize = 0;
    EXPECT_EQ(s.ValueCmd(&c), QB_FAIL);
    EXPECT_EQ(c.dwBlockSize, 0u);
}

TEST(ValueCmd, ArgumentFieldsAndPresets) {
    Driver d;
    MEDIACMD c = Block(14, 202);
    c.dwFlags = 0x20;
    EXPECT_EQ(d.ValueCmd(&c), 7u);
    // The driver's getter wrote nothing, so 0 and 65536 are values that ValueCmd put in place
    // before the call.
    EXPECT_EQ(c.dwStart, 0u);
    EXPECT_EQ(c.dwEnd, 65536u);
    // 0x540 is 0x40, 0x100 and 0x400, for dwPosition, dwStart and dwEnd; the caller's 0x20 is
    // still there.
    EXPECT_EQ(c.dwFlags & 0x3FFF, 0x540u | 0x20);

    // 103 answers the audio edit selection.
    struct Sel : CZorvoSettings {
        uint32_t getAudSelect(uint32_t* v) override { return *v = 1, 1; }
        uint32_t getAudEdit(uint32_t* v) override { return *v = 2, 2; }
    } sel;
    c = Block(14, 103);
    EXPECT_EQ(sel.ValueCmd(&c), 2u);

    // With MPEG settings not allowed, compression answers fill dwStart and dwEnd.
    struct Gop : CZorvoSettings {
        // Return value and out-parameters all differ: 15 in both fields means the out-parameters
        // were replaced, 1 and 2 mean they were passed on.
        uint32_t getCompGOPSize(uint32_t* a, uint32_t* b) override { return *a = 1, *b = 2, 15; }
    } gop;
    c = Block(14, 905);
    EXPECT_EQ(gop.ValueCmd(&c), 15u);
    EXPECT_EQ(c.dwStart, 15u);
    EXPECT_EQ(c.dwEnd, 15u);
    // Number 720 set to 1 allows the settings on this object from now on, so the read with them
    // not allowed has to come first.
    MEDIACMD allow = Block(15, 720, 1);
    gop.ValueCmd(&allow);
    c = Block(14, 905);
    gop.ValueCmd(&c);
    EXPECT_EQ(c.dwStart, 1u);
    EXPECT_EQ(c.dwEnd, 2u);

    // Inlay file: the set form reads 9 bytes in, the get form writes at the start.
    CZorvoSettings s;
    c = Block(15, 1100008);
    // The two forms use different places, so a block filled by the get form cannot be sent back as
    // a set without moving the text by 9 bytes.
    strcpy(reinterpret_cast<char*>(c.arData) + 9, "logo.png");
    s.ValueCmd(&c);
    c = Block(14, 1100008);
    s.ValueCmd(&c);
    EXPECT_STREQ(reinterpret_cast<char*>(c.arData), "logo.png");
    EXPECT_EQ(c.dwFlags, 0u) << "flags left alone";
}

TEST(ValueCmd, RecordDriveAndPictureIcon) {
    Driver d;
    MEDIACMD c = Block(15, 1004);
    // The trailing spaces are cut and a slash is added before the driver sees the text.
    strcpy(reinterpret_cast<char*>(c.arData), "/media/rec   ");
    EXPECT_EQ(d.ValueCmd(&c), 0u);
    EXPECT_EQ(d.recDrive, "/media/rec/");
    c = Block(14, 1004);
    // The driver's setter stores the text only in recDrive and has no getter, so the text read
    // here was kept by the base class while it handled the set command.
    EXPECT_EQ(d.ValueCmd(&c), 1u);
    EXPECT_STREQ(reinterpret_cast<char*>(c.arData), "/media/rec/");
    EXPECT_EQ(c.dwFlags, 0x2040u);
    // A text that fills the whole field is cut, never overrun.
    c = Block(15, 1004);
    // No terminator is left anywhere in the field, so the length has to be limited by the field
    // and not by the text.
    memset(c.arData, 'x', sizeof c.arData);
    d.ValueCmd(&c);
    EXPECT_LT(d.recDrive.size(), sizeof c.arData);

    c = Block(14, 1000000, 12);
    EXPECT_EQ(d.ValueCmd(&c), 1u);
    // The size covers the 76 bytes in front of the text and its six characters; the unused rest of
    // the field is not counted.
    EXPECT_EQ(c.dwBlockSize, 76u + 6u);
    EXPECT_EQ(c.dwFlags & 0x2140u, 0x2140u);
    c = Block(14, 1000000, 0);
    c.dwBlockSize = 10;
    EXPECT_EQ(d.ValueCmd(&c), 6u);
    // With position 0 the length 6 itself is returned and the size is one byte larger, 83. The 10
    // passed in is replaced.
    EXPECT_EQ(c.dwBlockSize, 6u + 77u);
    EXPECT_EQ(c.dwStart, 250u) << "default picture-icon frame";
}

TEST(ValueCmd, UserLogInTexts) {
    struct Users : CZorvoSettings {
        std::string a, b, c;
        bool third = false;
        uint32_t setUserLogIn(char* x, char* y, char* z, uint32_t) override {
            a = x;
            // A null second text is recorded as "-", which keeps it apart from an empty one; for
            // the third the flag does the same.
            b = y ? y : "-";
            third = z != nullptr;
            c = z ? z : "";
            return 1;
        }
    } u;
    MEDIACMD c = Block(15, 900000);
    // The three texts follow one another, each with its terminator: 4 + 7 + 6 = 17 bytes, the last
    // one being the literal's own.
    memcpy(c.arData, "ann\0secret\0admin", 17);
    EXPECT_EQ(u.ValueCmd(&c), 1u);
    EXPECT_EQ(u.a, "ann");
    EXPECT_EQ(u.b, "secret");
    EXPECT_EQ(u.c, "admin");
    // A first text that fills the window leaves no second or third text.
    c = Block(15, 900000);
    memset(c.arData, 'n', sizeof c.arData);
    u.ValueCmd(&c);
    // The first text is still passed on in terminated form, since the override builds a string
    // from it; the other two arrive as null.
    EXPECT_EQ(u.b, "-");
    EXPECT_FALSE(u.third);
}

}  // namespace
