// The list of jobs the driver carries out with one frame-ring transfer:
// register writes and reads, a timecode write and a timecode read. The
// records live inside the object and the header points at them, so the
// object is never copied bitwise.
#pragma once

#include <cstdint>
#include <ostream>

#include "zkr4driverstructs.h"

enum AutoCircTaskType : uint32_t {
    eAutoCircTaskNone = 0,
    eAutoCircTaskRegisterWrite = 1,
    eAutoCircTaskRegisterRead = 2,
    eAutoCircTaskTimeCodeWrite = 3,
    eAutoCircTaskTimeCodeRead = 4,
};

struct AutoCircRegisterTask {
    uint32_t regNum;
    uint32_t mask;
    uint32_t shift;
    uint32_t value;
};

struct AutoCircTimeCodeTask {
    RP188_STRUCT TCInOut1, TCInOut2, LTCEmbedded, LTCAnalog, LTCEmbedded2, LTCAnalog2;
    RP188_STRUCT TCInOut3, TCInOut4, TCInOut5, TCInOut6, TCInOut7, TCInOut8;
    RP188_STRUCT LTCEmbedded3, LTCEmbedded4, LTCEmbedded5, LTCEmbedded6, LTCEmbedded7, LTCEmbedded8;
};
static_assert(sizeof(AutoCircTimeCodeTask) == 216, "timecode task body");

// The body of a record as one of its two forms.
AutoCircRegisterTask* RegisterTaskOf(AutoCircGenericTask* task);
const AutoCircRegisterTask* RegisterTaskOf(const AutoCircGenericTask* task);
AutoCircTimeCodeTask* TimeCodeTaskOf(AutoCircGenericTask* task);
const AutoCircTimeCodeTask* TimeCodeTaskOf(const AutoCircGenericTask* task);

class CZKR4Task {
public:
    static const uint32_t kTaskVersion = 1;
    static const uint32_t kMaxTasks = 128;

    CZKR4Task();
    CZKR4Task(const CZKR4Task& other);
    virtual ~CZKR4Task();

    virtual bool Init();
    virtual void Clear();
    virtual AutoCircGenericTask* AddRegisterWriteTask(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF,
                                                      uint32_t shift = 0);
    virtual AutoCircGenericTask* AddRegisterReadTask(uint32_t reg, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    // Slots in this order; a null pointer is "no timecode" (low word all ones).
    virtual AutoCircGenericTask* AddTimeCodeWriteTask(const RP188_STRUCT* tcInOut1, const RP188_STRUCT* tcInOut2,
                                                      const RP188_STRUCT* ltcEmbedded, const RP188_STRUCT* ltcAnalog,
                                                      const RP188_STRUCT* ltcEmbedded2, const RP188_STRUCT* ltcAnalog2,
                                                      const RP188_STRUCT* tcInOut3, const RP188_STRUCT* tcInOut4,
                                                      const RP188_STRUCT* tcInOut5, const RP188_STRUCT* tcInOut6,
                                                      const RP188_STRUCT* tcInOut7, const RP188_STRUCT* tcInOut8);
    virtual AutoCircGenericTask* AddTimeCodeReadTask();
    virtual AutoCircGenericTask* GetTask(uint32_t index);
    // Past the count: a cleared record of the caller's thread.
    virtual const AutoCircGenericTask* GetTask(uint32_t index) const;
    virtual uint32_t GetNumTasks() const { return mTaskStruct.numTasks; }
    virtual uint32_t GetMaxTasks() const { return mTaskStruct.maxTasks; }
    virtual AUTOCIRCULATE_TASK_STRUCT* GetTaskStruct() { return &mTaskStruct; }
    virtual CZKR4Task& operator=(const CZKR4Task& other);
    virtual operator AUTOCIRCULATE_TASK_STRUCT() const { return mTaskStruct; }
    virtual operator AUTOCIRCULATE_TASK_STRUCT*() { return &mTaskStruct; }

    static bool InitTaskArray(AutoCircGenericTask* tasks, uint32_t count);
    static uint32_t CopyTaskArray(AutoCircGenericTask* destination, uint32_t destinationTaskSize,
                                  uint32_t destinationMax, const AutoCircGenericTask* source, uint32_t sourceTaskSize,
                                  uint32_t sourceCount);

private:
    AutoCircGenericTask* Next();

    AUTOCIRCULATE_TASK_STRUCT mTaskStruct;
    AutoCircGenericTask mTaskArray[kMaxTasks];
};

std::ostream& operator<<(std::ostream& out, const CZKR4Task& list);
std::ostream& operator<<(std::ostream& out, const AutoCircGenericTask& task);
std::ostream& operator<<(std::ostream& out, const AutoCircRegisterTask& task);
std::ostream& operator<<(std::ostream& out, const AutoCircTimeCodeTask& task);
