// Software colour tables with gamma, gain and offset per colour, moved to and
// from the host window of a device LUT.
#ifndef ZKR4COLORCORRECTION_H
#define ZKR4COLORCORRECTION_H

#include <memory>

#include "zkr4status.h"

class CZKR4ColorCorrection : public CZKR4Status {
public:
    enum ColorCorrectionColor { Red = 0, Green = 1, Blue = 2, All = 3 };

    // Software tables have one entry past the LUT; it is built, never sent.
    static const uint32_t kTableEntries = 1025;
    // Packed red, green and blue tables, as in the host window.
    static const uint32_t kPackedWords = 3 * 512;

    CZKR4ColorCorrection();
    CZKR4ColorCorrection(uint16_t deviceIndex, bool displayError, uint16_t deviceType);
    ~CZKR4ColorCorrection() override;

    bool SetupColorCorrectionPointers(bool keepOutputBank);
    bool SetBoard(uint16_t deviceIndex) override;
    void SetColorCorrectionEnable(bool enable);
    void PingPongColorCorrectionTable();

    void SetColorCorrectionValues(ColorCorrectionColor color, double gamma, double gain, double offset);
    void SetColorCorrectionGamma(ColorCorrectionColor color, double gamma);
    void SetColorCorrectionGain(ColorCorrectionColor color, double gain);
    void SetColorCorrectionOffset(ColorCorrectionColor color, double offset);
    void BuildTables();

    // Tables in host memory are 1024 doubles; a null table is skipped.
    void TransferTablesToHardware();
    void TransferTablesToBuffer(uint32_t* buffer);
    // The same into a buffer of that many words; false (nothing written) for
    // one shorter than kPackedWords.
    bool TransferTablesToBuffer(uint32_t* buffer, size_t words);
    void SetTables(const double* red, const double* green, const double* blue);
    void GetTables(double* red, double* green, double* blue);
    void SetTablesToHardware(const double* red, const double* green, const double* blue);
    void GetTablesFromHardware(double* red, double* green, double* blue);

    uint32_t* GetHWTableBaseAddress(ColorCorrectionColor color);
    uint16_t* GetTableBaseAddress(ColorCorrectionColor color);

private:
    void InitValues();
    // Points the window tables at the current register mapping (which a
    // close and re-open may have moved), or at nothing while closed.
    void RefreshWindow();
    // The colours a setter addresses: one, or all three for All; none above.
    static bool ColorRange(ColorCorrectionColor color, int* first, int* last);

    uint32_t* _hwTables[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<uint16_t[]> _tables[3];
    double _gamma[3];
    double _gain[3];
    double _offset[3];
    ZKR4Channel _channel = ZKR4_CHANNEL1;
};

#endif  // ZKR4COLORCORRECTION_H
