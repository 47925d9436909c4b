// Colour-correction card object: software tables built from gamma, gain and
// offset, moved between host memory and the host window of the device's LUT,
// and the bank ping-pong that puts a freshly written bank on air.
#include "zkr4colorcorrection.h"

#include <cmath>

#include "zkr4colour.h"

namespace {

// The order follows ColorCorrectionColor, so one index c means the same colour here, in _hwTables
// and in _tables.
const uint32_t kWindowRegisters[3] = {kZKR4LUTRedRegister, kZKR4LUTGreenRegister, kZKR4LUTBlueRegister};

// Word 0 packs entries 0 and 1, word 511 packs entries 1022 and 1023, so the extra entry 1024 of a
// software table is not read.
void Pack(const uint16_t* table, uint32_t* words) {
    for (uint32_t i = 0; i < kZKR4LUTWordsPerColour; i++)
        words[i] = ZKR4LUTPack(table[2 * i], table[2 * i + 1]);
}

}  // namespace

CZKR4ColorCorrection::CZKR4ColorCorrection() { InitValues(); }

CZKR4ColorCorrection::CZKR4ColorCorrection(uint16_t deviceIndex, bool displayError, uint16_t deviceType)
    : CZKR4Status(deviceIndex, displayError, ZKR4DeviceType(deviceType), nullptr) {
    // Only the window: opening the device to look at it leaves its banks as
    // they are, so a program filling one meanwhile is not misdirected.
    RefreshWindow();
    InitValues();
}

CZKR4ColorCorrection::~CZKR4ColorCorrection() = default;

// The settings are neutral but the tables start zero-filled, not as a ramp: BuildTables or
// SetTables has to run before a transfer can send anything but zeros.
void CZKR4ColorCorrection::InitValues() {
    for (int c = 0; c < 3; c++) {
        _gamma[c] = 1.0;
        _gain[c] = 1.0;
        _offset[c] = 0.0;
        _tables[c].reset(new uint16_t[kTableEntries]());
    }
}

void CZKR4ColorCorrection::RefreshWindow() {
    for (int c = 0; c < 3; c++) {
        uint32_t* address = nullptr;
        // && binds tighter than ?:, so a closed device and a failed lookup both store null; code
        // that writes through _hwTables tests each colour for that.
        _hwTables[c] = IsOpen() && GetRegisterBaseAddress(kWindowRegisters[c], &address) ? address : nullptr;
    }
}

bool CZKR4ColorCorrection::SetupColorCorrectionPointers(bool keepOutputBank) {
    RefreshWindow();
    if (!IsOpen())
        return false;
    // Bank 1 of the object's LUT takes host writes; bank 0 stays on air.
    SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(_channel == ZKR4_CHANNEL1 ? 1 : 3));
    if (!keepOutputBank)
        SetColorCorrectionOutputBank(_channel, 0);
    return true;
}

bool CZKR4ColorCorrection::SetBoard(uint16_t deviceIndex) {
    CZKR4Card::SetBoard(deviceIndex);
    RefreshWindow();
    return IsOpen();
}

void CZKR4ColorCorrection::SetColorCorrectionEnable(bool enable) {
    if (IsOpen())
        SetColorCorrectionMode(_channel, ZKR4ColorCorrectionMode(enable ? 1 : 0));
}

// Expects the new tables to be in the host bank already. After SetupColorCorrectionPointers(false)
// that is bank 1: this call gives the host bank 0 and puts bank 1 on air, and the next call does
// the reverse.
void CZKR4ColorCorrection::PingPongColorCorrectionTable() {
    if (!IsOpen())
        return;
    ZKR4ColorCorrectionHostAccessBank current = ZKR4ColorCorrectionHostAccessBank(0);
    GetColorCorrectionHostAccessBank(&current, ZKR4_CHANNEL1);
    uint32_t bank = uint32_t(current);
    // Banks 4-7 count as 0-3; anything else as bank 0.
    if (bank > 7)
        bank = 0;
    bank %= 4;
    // Bit 1 picks the LUT, bit 0 the bank within it. A host bank of 6 has become 2 here, so
    // lutBase is 2 and filled is 0: host access goes to 3 and bank 0 goes on air.
    uint32_t lutBase = bank & 2;
    uint32_t filled = bank & 1;
    SetColorCorrectionHostAccessBank(ZKR4ColorCorrectionHostAccessBank(lutBase + (filled ^ 1)));
    SetColorCorrectionOutputBank(_channel, filled);
}

// The range is inclusive. On false neither output is written, so callers test the result before
// looping.
bool CZKR4ColorCorrection::ColorRange(ColorCorrectionColor color, int* first, int* last) {
    if (color == All) {
        *first = 0;
        *last = 2;
        return true;
    }
    if (int(color) < 0 || int(color) > 2)
        return false;
    *first = *last = int(color);
    return true;
}

// Stores the settings alone; the tables follow at the next BuildTables, and the device after a
// transfer.
void CZKR4ColorCorrection::SetColorCorrectionValues(ColorCorrectionColor color, double gamma, double gain,
                                                    double offset) {
    int first = 0, last = 0;
    if (!ColorRange(color, &first, &last))
        return;
    for (int c = first; c <= last; c++) {
        _gamma[c] = gamma;
        _gain[c] = gain;
        _offset[c] = offset;
    }
}

void CZKR4ColorCorrection::SetColorCorrectionGamma(ColorCorrectionColor color, double gamma) {
    int first = 0, last = 0;
    if (ColorRange(color, &first, &last))
        for (int c = first; c <= last; c++)
            _gamma[c] = gamma;
}

void CZKR4ColorCorrection::SetColorCorrectionGain(ColorCorrectionColor color, double gain) {
    int first = 0, last = 0;
    if (ColorRange(color, &first, &last))
        for (int c = first; c <= last; c++)
            _gain[c] = gain;
}

void CZKR4ColorCorrection::SetColorCorrectionOffset(ColorCorrectionColor color, double offset) {
    int first = 0, last = 0;
    if (ColorRange(color, &first, &last))
        for (int c = first; c <= last; c++)
            _offset[c] = offset;
}

void CZKR4ColorCorrection::BuildTables() {
    for (int c = 0; c < 3; c++) {
        uint16_t* table = _tables[c].get();
        for (uint32_t j = 0; j < kTableEntries; j++) {
            // Gain scales the gamma curve and offset is then added in output codes. With gamma 2,
            // gain 1 and offset 0, entry 256 gives about 511.75 before ZKR4LUTTruncate; with gamma
            // 1, gain 0.5 and offset 64, entry 1023 gives 575.5.
            double v = 1023.0 * std::pow(j / 1023.0, 1.0 / _gamma[c]) * _gain[c] + _offset[c];
            table[j] = uint16_t(ZKR4LUTTruncate(v));
        }
    }
}

// Writes land in whichever bank host access selects; PingPongColorCorrectionTable is the step that
// then puts them on air.
void CZKR4ColorCorrection::TransferTablesToHardware() {
    if (!IsOpen())
        return;
    RefreshWindow();
    for (int c = 0; c < 3; c++)
        if (_hwTables[c])
            Pack(_tables[c].get(), _hwTables[c]);
}

void CZKR4ColorCorrection::TransferTablesToBuffer(uint32_t* buffer) {
    if (!buffer)
        return;
    // Red starts at word 0, green at 512 and blue at 1024. No length is known here, so the caller
    // must provide kPackedWords words.
    for (int c = 0; c < 3; c++)
        Pack(_tables[c].get(), buffer + c * kZKR4LUTWordsPerColour);
}

bool CZKR4ColorCorrection::TransferTablesToBuffer(uint32_t* buffer, size_t words) {
    if (!buffer || words < kPackedWords)
        return false;
    TransferTablesToBuffer(buffer);
    return true;
}

// Replaces the 1024 LUT entries and leaves the extra last one as it was. A later BuildTables
// overwrites what is loaded here.
void CZKR4ColorCorrection::SetTables(const double* red, const double* green, const double* blue) {
    const double* given[3] = {red, green, blue};
    for (int c = 0; c < 3; c++) {
        if (!given[c])
            continue;
        for (uint32_t i = 0; i < kZKR4LUTEntries; i++)
            _tables[c][i] = uint16_t(ZKR4LUTCode(given[c][i]));
    }
}

void CZKR4ColorCorrection::GetTables(double* red, double* green, double* blue) {
    double* wanted[3] = {red, green, blue};
    for (int c = 0; c < 3; c++) {
        if (!wanted[c])
            continue;
        for (uint32_t i = 0; i < kZKR4LUTEntries; i++)
            wanted[c][i] = _tables[c][i];
    }
}

// Bypasses _tables, so GetTables and TransferTablesToHardware still work from the earlier software
// contents afterwards.
void CZKR4ColorCorrection::SetTablesToHardware(const double* red, const double* green, const double* blue) {
    RefreshWindow();
    const double* given[3] = {red, green, blue};
    for (int c = 0; c < 3; c++) {
        if (!given[c] || !_hwTables[c])
            continue;
        for (uint32_t i = 0; i < kZKR4LUTWordsPerColour; i++)
            _hwTables[c][i] = ZKR4LUTPack(ZKR4LUTCode(given[c][2 * i]), ZKR4LUTCode(given[c][2 * i + 1]));
    }
}

// Reads the bank that host access selects. A colour without a window leaves the caller's array
// untouched and reports no error.
void CZKR4ColorCorrection::GetTablesFromHardware(double* red, double* green, double* blue) {
    RefreshWindow();
    double* wanted[3] = {red, green, blue};
    for (int c = 0; c < 3; c++) {
        if (!wanted[c] || !_hwTables[c])
            continue;
        for (uint32_t i = 0; i < kZKR4LUTWordsPerColour; i++) {
            uint32_t word = _hwTables[c][i];
            wanted[c][2 * i] = ZKR4LUTEvenEntry(word);
            wanted[c][2 * i + 1] = ZKR4LUTOddEntry(word);
        }
    }
}

// All gives null. The pointer is into the register mapping, so fetch it again after a close and
// re-open.
uint32_t* CZKR4ColorCorrection::GetHWTableBaseAddress(ColorCorrectionColor color) {
    RefreshWindow();
    return int(color) >= 0 && int(color) < 3 ? _hwTables[color] : nullptr;
}

// Points at kTableEntries entries owned by this object; the caller must not free them.
uint16_t* CZKR4ColorCorrection::GetTableBaseAddress(ColorCorrectionColor color) {
    return int(color) >= 0 && int(color) < 3 ? _tables[color].get() : nullptr;
}
