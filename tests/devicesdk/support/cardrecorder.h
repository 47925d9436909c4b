// A card whose driver requests are recorded and answered by the test: frame
// ring commands, interrupt waits and counts, and register reads.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "zkr4status.h"

// Stands in for a card by overriding the driver calls of CZKR4Status. Requests are stored in
// arrival order, and answers come from the public members, which a test fills beforehand.
class CardRecorder : public CZKR4Status {
public:
    struct Wait {
        INTERRUPT_ENUMS kind;
        uint32_t timeoutMs;
    };

    // Shallow copies: pointers inside a command may no longer be valid when the test inspects it.
    std::vector<AUTOCIRCULATE_DATA> commands;
    std::map<uint32_t, bool> refusedCommands;  // by command number
    int32_t reportedState = 0;                 // the ring state a status command reports

    std::vector<Wait> waits;
    std::deque<bool> waitResults;  // answers in turn; then true
    std::vector<INTERRUPT_ENUMS> countRequests;
    std::vector<INTERRUPT_ENUMS> interruptConfigs;

    std::map<uint32_t, uint32_t> regs;
    std::map<uint32_t, std::deque<uint32_t>> queued;  // values a register answers in turn
    std::map<uint32_t, bool> failingReads;
    std::vector<uint32_t> reads;

    void SetOpen(bool open) { _boardOpened = open; }

    bool AutoCirculate(AUTOCIRCULATE_DATA& command) override {
        commands.push_back(command);
        // The command is recorded before this check, so refused ones appear in the list too.
        // Numbers not in the map are accepted.
        if (refusedCommands[command.eCommand])
            return false;
        if (command.eCommand == eGetAutoCirc && command.pointer1)
            static_cast<AUTOCIRCULATE_STATUS_STRUCT*>(command.pointer1)->state =
                ZKR4AutoCirculateState(reportedState);
        return true;
    }
    bool WaitForInterrupt(INTERRUPT_ENUMS kind, uint32_t timeoutMs) override {
        waits.push_back({kind, timeoutMs});
        bool ok = true;
        if (!waitResults.empty()) {
            ok = waitResults.front();
            waitResults.pop_front();
        }
        // The event count moves only for a successful wait; a timed-out one leaves it alone.
        if (ok)
            BumpEventCount(kind);
        return ok;
    }
    bool GetInterruptCount(INTERRUPT_ENUMS kind, uint32_t* count) override {
        countRequests.push_back(kind);
        *count = 1000 + uint32_t(kind);
        // The count differs by kind, so a mix-up between interrupts shows in the value.
        return true;
    }
    bool ConfigureInterrupt(bool enable, INTERRUPT_ENUMS kind) override {
        interruptConfigs.push_back(kind);
        // The base class still does its own work; only the kind is noted here.
        return CZKR4Status::ConfigureInterrupt(enable, kind);
    }
    bool ReadRegister(uint32_t reg, uint32_t* value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override {
        reads.push_back(reg);
        if (failingReads[reg]) {
            *value = 0;
            return false;
        }
        uint32_t raw = regs[reg];
        auto q = queued.find(reg);
        if (q != queued.end() && !q->second.empty()) {
            raw = q->second.front();
            // The last queued value is kept and repeats: {1, 2} answers 1, 2, 2, and so on. An
            // empty queue falls back to regs.
            if (q->second.size() > 1)
                q->second.pop_front();
        }
        *value = (raw & mask) >> shift;
        return true;
    }
    using CZKR4Status::ReadRegister;

    std::vector<uint32_t> CommandNumbers() const {
        std::vector<uint32_t> numbers;
        for (const auto& c : commands)
            numbers.push_back(c.eCommand);
        return numbers;
    }
};
