// Frame-ring task lists: capacity, the records each add makes, copies and
// assignment between lists, the const getter and the diagnostic text.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "zkr4task.h"

namespace {

TEST(TaskList, AddsUpToTheMaximumAndRecordsWhatWasAsked) {
    CZKR4Task list;
    AUTOCIRCULATE_TASK_STRUCT header = list;
    EXPECT_EQ(header.taskVersion, 1u);
    EXPECT_EQ(header.taskSize, 220u);
    EXPECT_EQ(header.maxTasks, 128u);
    EXPECT_EQ(header.numTasks, 0u);

    AutoCircGenericTask* w = list.AddRegisterWriteTask(12, 0x55, 0xF0, 4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->taskType, 1u);
    EXPECT_EQ(RegisterTaskOf(w)->regNum, 12u);
    EXPECT_EQ(RegisterTaskOf(w)->mask, 0xF0u);
    EXPECT_EQ(RegisterTaskOf(w)->shift, 4u);
    EXPECT_EQ(RegisterTaskOf(w)->value, 0x55u);
    AutoCircGenericTask* r = list.AddRegisterReadTask(50);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->taskType, 2u);
    EXPECT_EQ(RegisterTaskOf(r)->value, 0u);
    EXPECT_EQ(list.GetTaskStruct()->taskArray, list.GetTask(0));

    for (int i = 2; i < 128; i++)
        ASSERT_NE(list.AddTimeCodeReadTask(), nullptr) << i;
    EXPECT_EQ(list.AddRegisterWriteTask(1, 1), nullptr);
    EXPECT_EQ(list.AddRegisterReadTask(1), nullptr);
    EXPECT_EQ(list.AddTimeCodeReadTask(), nullptr);
    EXPECT_EQ(list.AddTimeCodeWriteTask(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(list.GetNumTasks(), 128u);

    list.Clear();
    EXPECT_EQ(list.GetTask(0), nullptr);
    const CZKR4Task& constant = list;
    const AutoCircGenericTask* past = constant.GetTask(0);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->taskType, 0u);
    for (uint32_t word : past->taskWords)
        EXPECT_EQ(word, 0u);
}

TEST(TaskList, TimecodeWriteFillsTheGivenSlots) {
    CZKR4Task list;
    AutoCircGenericTask* none = list.AddTimeCodeWriteTask(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->taskType, 3u);
    const uint32_t* words = none->taskWords;
    for (int slot = 0; slot < 18; slot++) {
        EXPECT_EQ(words[slot * 3 + 0], 0u) << slot;
        EXPECT_EQ(words[slot * 3 + 1], slot < 12 ? 0xFFFFFFFFu : 0u) << slot;
        EXPECT_EQ(words[slot * 3 + 2], 0u) << slot;
    }
    RP188_STRUCT a{1, 2, 3}, b{4, 5, 6};
    AutoCircGenericTask* some = list.AddTimeCodeWriteTask(&a, nullptr, &b, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, nullptr, nullptr, &a);
    const AutoCircTimeCodeTask* tc = TimeCodeTaskOf(some);
    EXPECT_EQ(tc->TCInOut1.High, 3u);
    EXPECT_EQ(tc->LTCEmbedded.DBB, 4u);  // byte offset 24 of the body
    EXPECT_EQ(some->taskWords[6], 4u);
    EXPECT_EQ(tc->TCInOut8.Low, 2u);
    EXPECT_EQ(some->taskWords[33 + 1], 2u);  // TCInOut8 at body offset 132
    EXPECT_EQ(tc->TCInOut2.Low, 0xFFFFFFFFu);
}

TEST(TaskList, AssignmentAndCopiesKeepTheirOwnHeader) {
    CZKR4Task five, twenty;
    for (uint32_t i = 0; i < 5; i++)
        five.AddRegisterWriteTask(100 + i, i);
    for (uint32_t i = 0; i < 20; i++)
        twenty.AddRegisterReadTask(200 + i);
    twenty = five;
    EXPECT_EQ(twenty.GetNumTasks(), 5u);
    EXPECT_EQ(RegisterTaskOf(twenty.GetTask(4))->regNum, 104u);
    EXPECT_NE(twenty.GetTaskStruct()->taskArray, five.GetTaskStruct()->taskArray);
    twenty.AddTimeCodeReadTask();  // behind the copied ones the records were zeroed
    EXPECT_EQ(twenty.GetNumTasks(), 6u);
    AUTOCIRCULATE_TASK_STRUCT* header = twenty;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(header->taskArray) + 7 * 220;
    for (int i = 0; i < 220; i++)
        ASSERT_EQ(record[i], 0) << i;

    CZKR4Task copy(five);
    EXPECT_EQ(copy.GetTaskStruct()->taskVersion, 1u);
    EXPECT_EQ(copy.GetTaskStruct()->taskSize, 220u);
    EXPECT_EQ(copy.GetMaxTasks(), 128u);
    EXPECT_EQ(copy.GetNumTasks(), 5u);
    EXPECT_EQ(copy.GetTaskStruct()->taskArray, copy.GetTask(0));

    // A source with smaller records is copied record by record at its own stride.
    AutoCircGenericTask source[3] = {};
    for (int i = 0; i < 3; i++)
        source[i].taskType = uint32_t(i + 1);
    AutoCircGenericTask destination[2] = {};
    EXPECT_EQ(CZKR4Task::CopyTaskArray(destination, 220, 2, source, 220, 3), 2u);
    EXPECT_EQ(destination[1].taskType, 2u);
    EXPECT_EQ(CZKR4Task::CopyTaskArray(nullptr, 220, 2, source, 220, 3), 0u);
    EXPECT_FALSE(CZKR4Task::InitTaskArray(nullptr, 1));
}

TEST(TaskList, ConstGetterGivesEachThreadItsOwnRecord) {
    const CZKR4Task list;
    const AutoCircGenericTask* here = list.GetTask(3);
    const AutoCircGenericTask* there = nullptr;
    std::thread other([&] { there = list.GetTask(3); });
    other.join();
    EXPECT_NE(here, there);
}

TEST(TaskList, DiagnosticText) {
    CZKR4Task list;
    list.AddRegisterWriteTask(12, 0xAB, 0xFF00, 8);
    list.AddRegisterReadTask(50);
    RP188_STRUCT tc{0x1, 0x2, 0x3};
    list.AddTimeCodeWriteTask(&tc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr);
    std::ostringstream out;
    out << list;
    const std::string text = out.str();
    const std::string head =
        "3 task(s):\n"
        "[0] RegWrite: reg=12, mask=0x0000ff00, shift=8, value=0x000000ab\n"
        "[1] RegRead: reg=50, mask=0xffffffff, shift=0, value=0x00000000\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("[2] TCWrite:\n    TCInOut1: RP188 DBB=0x00000001, HI=0x00000003, LO=00000002\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n LTCEmbedded: "), std::string::npos);
    EXPECT_NE(text.find("\n  LTCAnalog2: "), std::string::npos);
    EXPECT_LT(text.find("LTCEmbedded8: "), text.find("   LTCAnalog: "));
    AutoCircGenericTask odd = {};
    odd.taskType = 9;
    std::ostringstream none;
    none << odd;
    EXPECT_EQ(none.str(), "");
}

}  // namespace
