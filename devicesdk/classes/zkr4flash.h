// Main flash programming: the progress record any process can read while a
// bit file is written into a device's configuration flash.
#ifndef ZKR4FLASH_H
#define ZKR4FLASH_H

#include <cstdint>
#include <string>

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

class CZKR4Card;

// One caller's hold on a device's flash for a programming run. While it is
// held no other claim is had, whichever program, of whichever user, asks
// for it: each claim is its own, two claims of one process included. The
// driver lets go of it when the holder's process ends, however it ends.
// The card it was taken through must outlive it.
class CZKR4FlashClaim {
public:
    CZKR4FlashClaim() = default;
    ~CZKR4FlashClaim() { LetGo(); }
    CZKR4FlashClaim(const CZKR4FlashClaim&) = delete;
    CZKR4FlashClaim& operator=(const CZKR4FlashClaim&) = delete;

    // Takes the flash of the card's device; false with the reason when it
    // is not had, Busy() telling whether another claim holds it.
    bool Take(CZKR4Card& card);
    void LetGo();
    bool Held() const { return mCard != nullptr; }
    bool Busy() const { return mBusy; }
    const std::string& Reason() const { return mReason; }
    // Whether this claim holds the flash of the card's device.
    bool Covers(const CZKR4Card& card) const;

private:
    CZKR4Card* mCard = nullptr;
    uint64_t mToken = 0;
    uint16_t mIndex = 0;
    uint64_t mDevice = 0;
    bool mBusy = false;
    std::string mReason;
};

#endif  // ZKR4FLASH_H
