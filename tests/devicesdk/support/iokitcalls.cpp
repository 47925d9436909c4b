#include "iokitcalls.h"

IOKitCalls::IOKitCalls(Answer answer) : mAnswer(std::move(answer)) {
    VyxIOKitSetCallHook(&IOKitCalls::Hook, this);
}

IOKitCalls::~IOKitCalls() {
    VyxIOKitSetCallHook(nullptr, nullptr);
}

bool IOKitCalls::Hook(void* context, const VyxIOKitCall& call, kern_return_t* result) {
    IOKitCalls* self = static_cast<IOKitCalls*>(context);
    RecordedCall r;
    r.connection = call.connection;
    r.selector = call.selector;
    // Inputs are copied because the caller's buffers may be gone when a test looks; outputStruct
    // stays a bare address.
    if (call.input && call.inputCount)
        r.input.assign(call.input, call.input + call.inputCount);
    if (call.inputStruct && call.inputStructSize) {
        const uint8_t* p = static_cast<const uint8_t*>(call.inputStruct);
        r.inputStruct.assign(p, p + call.inputStructSize);
    }
    r.outputStructSize = call.outputStructSize ? *call.outputStructSize : 0;
    r.outputStruct = call.outputStruct;
    r.outputCount = call.outputCount ? *call.outputCount : 0;
    {
        std::lock_guard<std::mutex> g(self->mLock);
        self->mCalls.push_back(r);
    }
    // Runs after the lock is released, so the callback may itself use Calls() or Clear(). False
    // leaves the call unanswered.
    return self->mAnswer ? self->mAnswer(call, result) : false;
}

std::vector<RecordedCall> IOKitCalls::Calls() const {
    std::lock_guard<std::mutex> g(mLock);
    return mCalls;
}

std::vector<RecordedCall> IOKitCalls::Calls(uint32_t selector) const {
    std::vector<RecordedCall> out;
    // Walks a copy made under the lock; holding mLock here too would deadlock.
    for (const RecordedCall& c : Calls()) {
        if (c.selector == selector)
            out.push_back(c);
    }
    return out;
}

void IOKitCalls::Clear() {
    std::lock_guard<std::mutex> g(mLock);
    mCalls.clear();
}
