// Records the user-client calls that reach the IOKit stand-in and, when asked,
// answers some of them in place of the simulated driver.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "vyxiokittest.h"

struct RecordedCall {
    io_connect_t connection;
    uint32_t selector;
    std::vector<uint64_t> input;
    std::vector<uint8_t> inputStruct;
    size_t outputStructSize;  // what the caller offered
    void* outputStruct;
    uint32_t outputCount;
};

class IOKitCalls {
public:
    // Returns true when it answered the call (result in *result).
    using Answer = std::function<bool(const VyxIOKitCall& call, kern_return_t* result)>;

    explicit IOKitCalls(Answer answer = nullptr);
    ~IOKitCalls();
    IOKitCalls(const IOKitCalls&) = delete;
    IOKitCalls& operator=(const IOKitCalls&) = delete;

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> Calls(uint32_t selector) const;
    void Clear();

private:
    static bool Hook(void* context, const VyxIOKitCall& call, kern_return_t* result);
    Answer mAnswer;
    mutable std::mutex mLock;
    std::vector<RecordedCall> mCalls;
};
