// A card open on a simulated device of a chosen model, with the device's
// registers at their power-on values and the driver's record of register
// calls started, for tests of the card's register operations.
#pragma once

#include <cstdint>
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

}  // namespace simtest
