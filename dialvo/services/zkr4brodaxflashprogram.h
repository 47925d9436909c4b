// The older card family's SPI configuration flash, programmed one register
// access at a time: FPGA bit files for the first chip, raw images (with the
// boot loader's boot string) for the second, Motorola S-record dumps of a
// chip, and the EDID EEPROM as Intel-hex records. Every failure throws a
// pointer to a constant message text; progress goes to standard output.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "zkr4card.h"

class CZKR4BrodaxFlashProgram : public CZKR4Card {
public:
    CZKR4BrodaxFlashProgram(uint16_t deviceIndex, bool displayError = false,
                            ZKR4DeviceType deviceType = DEVICETYPE_ZKR4);
    ~CZKR4BrodaxFlashProgram() override;

    bool CheckFlashErased(uint32_t region) override;
    // Polls until the busy bit clears; false when it stays set past the
    // time-out (SetFlashBusyTimeout).
    bool WaitForFlashNOTBusy() override;
    void SetFlashBusyTimeout(uint32_t milliseconds) override;
    // The programmer stays on its device.
    bool SetBoard(uint16_t deviceIndex) override;

    bool SetDeviceProperties();
    uint32_t ReadDeviceID();
    void SetBitFile(const std::string& path);
    bool DetermingFlashTypeAndBlockNumberFromFileName(const std::string& path);
    // A header held in memory, at most size bytes long; fills the header fields.
    bool ParseHeader(const uint8_t* buffer, size_t size);
    bool ReadHeader(int32_t region);
    void Program();
    bool FastProgramFlash256(uint32_t address, const uint32_t* words);
    bool ProgramFlashValue(uint32_t address, uint32_t value);
    void EraseSector(uint32_t address);
    bool VerifyFlash(int32_t region);
    void EraseBlock();
    void EraseBlock(int32_t region);
    void EraseChip(uint32_t chip);
    virtual void SRecordOutput(const std::string& text);
    bool CreateSRecord();
    bool CreateEDIDIntelRecord();
    // Loads a binary EDID of 128 or 256 bytes (a shorter table is padded
    // with 0xFF) as the table ProgramEDIDHexFile writes.
    void SetEDIDFile(const std::string& path);
    // Writes the loaded table; false, writing nothing, when none is loaded.
    bool ProgramEDIDHexFile();

    const std::string& GetDate() const { return mDate; }
    const std::string& GetTime() const { return mTime; }
    const std::string& GetDesignName() const { return mDesignName; }
    const std::string& GetPartName() const { return mPartName; }
    uint32_t GetStreamLength() const { return mStreamLength; }
    uint32_t GetFlashSize() const { return mFlashSize; }
    uint32_t GetFlashDeviceID() const { return mFlashDeviceID; }
    int32_t GetFlashRegion() const { return mFlashRegion; }
    uint32_t GetChipSelect() const { return mChipSelect; }
    int32_t GetFileSize() const { return mFileSize; }
    bool GetPageProgramSupported() const { return mPageProgramSupported; }
    uint32_t GetRegionBase(int32_t region) const { return mRegionBase[RegionIndex(region)]; }
    uint32_t GetRegionBlockCount(int32_t region) const { return mRegionBlockCount[RegionIndex(region)]; }

    // The bit-file buffer; a bit file must leave its last page inside it.
    static const uint32_t kBitFileBufferSize = 0x7E2670;

    CZKR4BrodaxFlashProgram(const CZKR4BrodaxFlashProgram&) = delete;
    CZKR4BrodaxFlashProgram& operator=(const CZKR4BrodaxFlashProgram&) = delete;

private:
    static int32_t RegionIndex(int32_t region) { return region >= 1 && region <= 3 ? region : 0; }
    void Command(uint32_t command);
    void Wait();
    void WriteStatus(uint32_t status);
    uint32_t ReadWord(uint32_t address);
    uint32_t BufferWord(uint32_t index) const;
    void Refuse(const char* message);
    uint32_t BytesWritten() const;

    uint8_t* mBitFileBuffer = nullptr;
    uint8_t* mEDIDTable = nullptr;
    int32_t mFileSize = 0;
    std::string mBitFileName;
    std::string mDate;
    std::string mTime;
    std::string mDesignName;
    std::string mPartName;
    uint32_t mFlashSize = 0;
    uint32_t mBlockSize = 0;
    uint32_t mRegionBase[4] = {0x000000, 0x400000, 0xC00000, 0x800000};
    uint32_t mRegionBlockCount[4] = {0, 0, 0, 0};
    uint32_t mStreamLength = 0;
    bool mPageProgramSupported = false;
    int32_t mFlashRegion = 0;
    uint32_t mChipSelect = 0;
    uint32_t mFlashDeviceID = 0;
    uint32_t mBusyTimeoutMs = kZKR4FlashOperationTimeoutMs;
    std::array<uint8_t, 256> mEDIDStorage{};
};
