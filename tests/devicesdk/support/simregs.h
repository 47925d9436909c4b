// A card open on a simulated device of a chosen model, with the device's
// registers at their power-on values and the driver's record of register
// calls started, for tests of the card's register operations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simtesthooks.h"
#include "vyxsimdriver.h"
#include "zkr4card.h"

namespace simtest {

struct ModelDevice {
    uint32_t deviceID = 0;
    std::vector<uint32_t> sdiInputs;  // formats of the SDI inputs (missing ones: no signal)
    uint32_t hdmi = 0, analog = 0, reference = 0;
};

// The serial of the simulated device that stands for a model.
std::string SerialOf(uint32_t deviceID);

// Makes that device the only installed one and opens the card on it.
bool OpenModel(CZKR4Card& card, const ModelDevice& device);
bool OpenModel(CZKR4Card& card, uint32_t deviceID);

// Changes what the inputs of the device opened last carry.
bool SetInputs(const ModelDevice& device);

// Starts a fresh record of register calls; the writes recorded since.
void StartRecord();
std::vector<vyxsim::RegisterAccess> Writes();
// Registers written since the record started, in order.
std::vector<uint32_t> WrittenRegisters();

// A register's whole value, read past the card.
uint32_t RegisterValue(CZKR4Card& card, uint32_t reg);

// Holds the flash of the device at that index in a forked child, with a
// claim of its own taken through a card of its own, until the child is
// killed. With a uid, the child then runs as that user (and its group), as
// another user's program would. The child's process id, or 0.
int HoldFlashInChild(uint16_t index, unsigned uid = 0);

// Another process's attempt, forked when made (before the test starts a
// thread: a child forked beside a running thread may inherit its locks
// held), run when Run() is called. Run() gives body's result (100 when the
// child did not exit, 101 when it could not be made); a child never run is
// killed.
class ChildAttempt {
public:
    explicit ChildAttempt(const std::function<int()>& body);
    ~ChildAttempt();
    int Run();
    ChildAttempt(const ChildAttempt&) = delete;
    ChildAttempt& operator=(const ChildAttempt&) = delete;

private:
    int mPid = -1;
    int mGo = -1;
};

}  // namespace simtest
