/*
 * Builds, copies and prints a bounded list of driver jobs. The Add methods take the next free
 * record from Next() and set its type; register and timecode bodies are two views of the same raw
 * words in a record. The count in the header decides which records are live, and GetTask and the
 * list printer go by it. Init() has to run before anything else, because it sets the limits and
 * the array pointer that Next() and the assignment operator rely on.
 */
#include "zkr4task.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

#include "zkr4utils_names.h"

// Reinterprets the body in place without looking at taskType, so the caller must know which form
// the record holds.
AutoCircRegisterTask* RegisterTaskOf(AutoCircGenericTask* task) {
    return reinterpret_cast<AutoCircRegisterTask*>(task->taskWords);
}
const AutoCircRegisterTask* RegisterTaskOf(const AutoCircGenericTask* task) {
    return reinterpret_cast<const AutoCircRegisterTask*>(task->taskWords);
}
AutoCircTimeCodeTask* TimeCodeTaskOf(AutoCircGenericTask* task) {
    return reinterpret_cast<AutoCircTimeCodeTask*>(task->taskWords);
}
const AutoCircTimeCodeTask* TimeCodeTaskOf(const AutoCircGenericTask* task) {
    return reinterpret_cast<const AutoCircTimeCodeTask*>(task->taskWords);
}

CZKR4Task::CZKR4Task() { Init(); }

// Init() comes first because the assignment reads this object's own taskSize and maxTasks as its
// limits and does not set them.
CZKR4Task::CZKR4Task(const CZKR4Task& other) {
    Init();
    *this = other;
}

CZKR4Task::~CZKR4Task() = default;

bool CZKR4Task::Init() {
    std::memset(&mTaskStruct, 0, sizeof mTaskStruct);
    mTaskStruct.taskVersion = kTaskVersion;
    mTaskStruct.taskSize = sizeof(AutoCircGenericTask);
    mTaskStruct.numTasks = 0;
    mTaskStruct.maxTasks = kMaxTasks;
    // A copy of the header alone still points at this array, so it is good only while this object
    // lives.
    mTaskStruct.taskArray = mTaskArray;
    InitTaskArray(mTaskArray, kMaxTasks);
    return true;
}

void CZKR4Task::Clear() { mTaskStruct.numTasks = 0; }

// Hands out the record at the count, then raises the count: with 5 tasks it returns index 5 and
// the count becomes 6. At 128 it returns null. The record may still hold data from before a
// Clear(), which resets the count alone.
AutoCircGenericTask* CZKR4Task::Next() {
    if (mTaskStruct.numTasks >= mTaskStruct.maxTasks)
        return nullptr;
    return &mTaskArray[mTaskStruct.numTasks++];
}

// The parameters run value, mask, shift, but the struct is filled as register, mask, shift, value.
// Body words past these four are not touched.
AutoCircGenericTask* CZKR4Task::AddRegisterWriteTask(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    AutoCircGenericTask* task = Next();
    if (task) {
        task->taskType = eAutoCircTaskRegisterWrite;
        *RegisterTaskOf(task) = AutoCircRegisterTask{reg, mask, shift, value};
    }
    return task;
}

AutoCircGenericTask* CZKR4Task::AddRegisterReadTask(uint32_t reg, uint32_t mask, uint32_t shift) {
    AutoCircGenericTask* task = Next();
    if (task) {
        task->taskType = eAutoCircTaskRegisterRead;
        *RegisterTaskOf(task) = AutoCircRegisterTask{reg, mask, shift, 0};
    }
    return task;
}

AutoCircGenericTask* CZKR4Task::AddTimeCodeWriteTask(
    const RP188_STRUCT* tcInOut1, const RP188_STRUCT* tcInOut2, const RP188_STRUCT* ltcEmbedded,
    const RP188_STRUCT* ltcAnalog, const RP188_STRUCT* ltcEmbedded2, const RP188_STRUCT* ltcAnalog2,
    const RP188_STRUCT* tcInOut3, const RP188_STRUCT* tcInOut4, const RP188_STRUCT* tcInOut5,
    const RP188_STRUCT* tcInOut6, const RP188_STRUCT* tcInOut7, const RP188_STRUCT* tcInOut8) {
    AutoCircGenericTask* task = Next();
    if (!task)
        return nullptr;
    // Clears leftovers from an earlier use and zeroes LTCEmbedded3 to LTCEmbedded8, which have no
    // parameter here.
    std::memset(task, 0, sizeof *task);
    task->taskType = eAutoCircTaskTimeCodeWrite;
    AutoCircTimeCodeTask* tc = TimeCodeTaskOf(task);
    const std::pair<RP188_STRUCT*, const RP188_STRUCT*> slots[] = {
        {&tc->TCInOut1, tcInOut1},   {&tc->TCInOut2, tcInOut2},       {&tc->LTCEmbedded, ltcEmbedded},
        {&tc->LTCAnalog, ltcAnalog}, {&tc->LTCEmbedded2, ltcEmbedded2}, {&tc->LTCAnalog2, ltcAnalog2},
        {&tc->TCInOut3, tcInOut3},   {&tc->TCInOut4, tcInOut4},       {&tc->TCInOut5, tcInOut5},
        {&tc->TCInOut6, tcInOut6},   {&tc->TCInOut7, tcInOut7},       {&tc->TCInOut8, tcInOut8}};
    // A missing timecode sets Low alone; its other words stay zero from the memset above, so that
    // step must come first.
    for (const auto& slot : slots) {
        if (slot.second)
            *slot.first = *slot.second;
        else
            slot.first->Low = 0xFFFFFFFF;
    }
    return task;
}

AutoCircGenericTask* CZKR4Task::AddTimeCodeReadTask() {
    AutoCircGenericTask* task = Next();
    if (task) {
        std::memset(task, 0, sizeof *task);
        task->taskType = eAutoCircTaskTimeCodeRead;
    }
    return task;
}

// Null past the count even when the index lies within the array: with 2 tasks, index 2 gives null.
AutoCircGenericTask* CZKR4Task::GetTask(uint32_t index) {
    return index < mTaskStruct.numTasks ? &mTaskArray[index] : nullptr;
}

const AutoCircGenericTask* CZKR4Task::GetTask(uint32_t index) const {
    if (index < mTaskStruct.numTasks)
        return &mTaskArray[index];
    // One record per thread, so that two readers never share it.
    static thread_local AutoCircGenericTask empty;
    std::memset(&empty, 0, sizeof empty);
    return &empty;
}

// Copies records and count but not the header, so taskArray keeps pointing at this object's array.
// Self-assignment must leave early, because the clearing below would wipe the source.
CZKR4Task& CZKR4Task::operator=(const CZKR4Task& other) {
    if (&other == this)
        return *this;
    InitTaskArray(mTaskArray, kMaxTasks);
    mTaskStruct.numTasks = CopyTaskArray(mTaskArray, mTaskStruct.taskSize, mTaskStruct.maxTasks,
                                         other.mTaskStruct.taskArray, other.mTaskStruct.taskSize,
                                         other.mTaskStruct.numTasks);
    return *this;
}

bool CZKR4Task::InitTaskArray(AutoCircGenericTask* tasks, uint32_t count) {
    if (!tasks)
        return false;
    std::memset(tasks, 0, size_t(count) * sizeof(AutoCircGenericTask));
    return true;
}

// Steps through each array by its own record size and copies the smaller size. With source records
// of 100 bytes and destination records of 120, record 2 goes from byte 200 to byte 240 and its
// last 20 bytes are left as they were. Surplus records are dropped: 200 into room for 128 copies
// and returns 128. The arrays must not overlap, as memcpy requires.
uint32_t CZKR4Task::CopyTaskArray(AutoCircGenericTask* destination, uint32_t destinationTaskSize,
                                  uint32_t destinationMax, const AutoCircGenericTask* source, uint32_t sourceTaskSize,
                                  uint32_t sourceCount) {
    if (!destination || !source)
        return 0;
    uint32_t count = std::min(sourceCount, destinationMax);
    uint32_t bytes = std::min(sourceTaskSize, destinationTaskSize);
    auto* to = reinterpret_cast<uint8_t*>(destination);
    auto* from = reinterpret_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < count; i++)
        std::memcpy(to + size_t(i) * destinationTaskSize, from + size_t(i) * sourceTaskSize, bytes);
    return count;
}

// The width applies to one number, while base and fill stay set on the stream, so those two are
// saved and restored. A mask of 0xFF prints as 0x000000ff.
std::ostream& operator<<(std::ostream& out, const AutoCircRegisterTask& task) {
    std::ios::fmtflags flags = out.flags();
    char fill = out.fill();
    out << "reg=" << std::dec << task.regNum << ", mask=0x" << std::hex << std::setw(8) << std::setfill('0')
        << task.mask << ", shift=" << std::dec << task.shift << ", value=0x" << std::hex << std::setw(8)
        << std::setfill('0') << task.value;
    out.flags(flags);
    out.fill(fill);
    return out;
}

std::ostream& operator<<(std::ostream& out, const AutoCircTimeCodeTask& task) {
    const std::pair<const char*, const RP188_STRUCT*> lines[] = {
        {"    TCInOut1: ", &task.TCInOut1},     {"    TCInOut2: ", &task.TCInOut2},
        {"    TCInOut3: ", &task.TCInOut3},     {"    TCInOut4: ", &task.TCInOut4},
        {"    TCInOut5: ", &task.TCInOut5},     {"    TCInOut6: ", &task.TCInOut6},
        {"    TCInOut7: ", &task.TCInOut7},     {"    TCInOut8: ", &task.TCInOut8},
        {" LTCEmbedded: ", &task.LTCEmbedded},  {"LTCEmbedded2: ", &task.LTCEmbedded2},
        {"LTCEmbedded3: ", &task.LTCEmbedded3}, {"LTCEmbedded4: ", &task.LTCEmbedded4},
        {"LTCEmbedded5: ", &task.LTCEmbedded5}, {"LTCEmbedded6: ", &task.LTCEmbedded6},
        {"LTCEmbedded7: ", &task.LTCEmbedded7}, {"LTCEmbedded8: ", &task.LTCEmbedded8},
        {"   LTCAnalog: ", &task.LTCAnalog},    {"  LTCAnalog2: ", &task.LTCAnalog2}};
    for (const auto& line : lines)
        out << line.first << *line.second << std::endl;
    return out;
}

// The type picks how the body is read; an unknown type prints nothing.
std::ostream& operator<<(std::ostream& out, const AutoCircGenericTask& task) {
    switch (task.taskType) {
    case eAutoCircTaskNone: out << "<none>"; break;
    case eAutoCircTaskRegisterWrite: out << "RegWrite: " << *RegisterTaskOf(&task); break;
    case eAutoCircTaskRegisterRead: out << "RegRead: " << *RegisterTaskOf(&task); break;
    case eAutoCircTaskTimeCodeWrite: out << "TCWrite:" << std::endl << *TimeCodeTaskOf(&task); break;
    case eAutoCircTaskTimeCodeRead: out << "TCRead:" << std::endl << *TimeCodeTaskOf(&task); break;
    default: break;
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const CZKR4Task& list) {
    out << list.GetNumTasks() << " task(s):" << std::endl;
    for (uint32_t i = 0; i < list.GetNumTasks(); i++)
        out << "[" << i << "] " << *list.GetTask(i) << std::endl;
    return out;
}
