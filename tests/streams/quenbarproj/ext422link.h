// A scripted serial link for the 9-pin driver's callbacks: it records every
// frame written and answers from a function of the frame, so tests can give
// the driver any reply bytes a deck might send.
#pragma once

#include "ext422.h"
#include "../../platform/vtrsim/ninepinline.h"

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace ext422test {

using ninepin::Bytes;
using ninepin::WithSum;

struct ScriptedLink {
    std::mutex lock;
    std::vector<Bytes> written;
    Bytes pending;
    uint32_t flushes = 0;
    bool openOk = true;
    // Answer for one frame (checksum included); an empty answer is silence.
    std::function<Bytes(const Bytes&)> answer = [](const Bytes&) { return Bytes{0x10, 0x01, 0x11}; };

    std::vector<Bytes> Written() {
        std::lock_guard<std::mutex> g(lock);
        return written;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(lock);
        written.clear();
    }

    static uint32_t Open(void* c) { return static_cast<ScriptedLink*>(c)->openOk ? 1 : 0; }
    static uint32_t Close(void*) { return 1; }
    static uint32_t Flush(void* c, int, int) {
        auto* l = static_cast<ScriptedLink*>(c);
        std::lock_guard<std::mutex> g(l->lock);
        ++l->flushes;
        l->pending.clear();
        return 1;
    }
    static uint32_t Write(void* c, uint8_t* bytes, uint32_t length, uint32_t* count) {
        auto* l = static_cast<ScriptedLink*>(c);
        std::lock_guard<std::mutex> g(l->lock);
        Bytes frame(bytes, bytes + length);
        l->written.push_back(frame);
        const Bytes a = l->answer(frame);
        l->pending.insert(l->pending.end(), a.begin(), a.end());
        *count = length;
        return 1;
    }
    static uint32_t Read(void* c, uint8_t* buffer, uint32_t length, uint32_t* count) {
        auto* l = static_cast<ScriptedLink*>(c);
        std::lock_guard<std::mutex> g(l->lock);
        const uint32_t n = length < l->pending.size() ? length : uint32_t(l->pending.size());
        std::copy(l->pending.begin(), l->pending.begin() + n, buffer);
        l->pending.erase(l->pending.begin(), l->pending.begin() + n);
        *count = n;
        return 1;
    }

    void Attach(CExt* channel) { channel->SetSerial(this, Open, Close, Flush, Read, Write); }
};

}  // namespace ext422test
