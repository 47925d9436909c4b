// Main flash programming: the progress record any process can read while a
// bit file is written into a device's configuration flash.
#ifndef ZKR4FLASH_H
#define ZKR4FLASH_H

#include <cstdint>

// Driver virtual registers 10368 (maximum), 10369 (value) and 10370 (state).
struct SSC_GET_FIRMWARE_PROGRESS_STRUCT {
    uint32_t progressMax;
    uint32_t progressValue;
    uint32_t programState;
};

// Values of the programming state.
enum ZKR4FlashProgramState : uint32_t {
    ZKR4_FLASH_STATE_ERASING = 0,
    ZKR4_FLASH_STATE_PROGRAMMING = 3,
    ZKR4_FLASH_STATE_VERIFYING = 4,
    ZKR4_FLASH_STATE_DONE = 5
};

// Longest one flash operation (a sector erase, a page program, a status
// write, a read) may keep the flash busy before the card gives up on it.
const uint32_t kZKR4FlashOperationTimeoutMs = 5000;

#endif  // ZKR4FLASH_H
