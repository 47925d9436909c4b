// A settable flag that threads wait on with a time-out, in manual-reset or
// automatic-reset mode.
#pragma once

#include "vyxstatus.h"

#include <cstdint>

class VyxEventImpl;

class VyxEvent {
public:
    // The name is not used.
    explicit VyxEvent(bool manualReset = false, const char* name = nullptr);
    virtual ~VyxEvent();

    // Sets the state and wakes every thread waiting at that moment.
    virtual VyxStatus Signal();
    virtual VyxStatus Clear();
    virtual VyxStatus SetState(bool signalled);
    // Tests without waiting, like WaitForSignal(0): 2 when set, -3 when not.
    virtual VyxStatus GetState(bool* signalled);
    virtual VyxStatus SetManualReset(bool manualReset);
    virtual VyxStatus GetManualReset(bool* manualReset);
    // 2 when the event was set or was signalled during the wait, -3 on time-out.
    // An automatic-reset event is cleared on the way out.
    virtual VyxStatus WaitForSignal(uint32_t timeoutMs = 0xFFFFFFFFu);
    // No system event object on this platform: 2, nothing written.
    virtual VyxStatus GetEventObject(uint64_t* eventObject);

    VyxEvent(const VyxEvent&) = delete;
    VyxEvent& operator=(const VyxEvent&) = delete;

private:
    VyxEventImpl* mpImpl;
};
