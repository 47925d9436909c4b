// One RP188 timecode value kept in three forms: numbers, text and the
// register triple the device carries; user bits, drop-frame arithmetic and
// burn-in of the timecode into frames.
#ifndef ZKR4RP188_H
#define ZKR4RP188_H

#include <cstdint>
#include <string>

#include "zkr4enums.h"
#include "zkr4types.h"

// 0 keeps the held format; 1 24, 2 25, 3 30, 4 30 drop frame, 5 48, 6 50,
// 7 60, 8 60 drop frame frames per second.
enum TimecodeFormat : int32_t {};

// 0 timecode, 1 user bits, 3 dashes; any other value draws a number.
enum TimecodeBurnMode : int32_t {
    kTCBurnTimeCode = 0,
    kTCBurnUserBits = 1,
    kTCBurnFrameCount = 2,
    kTCBurnBlank = 3
};

#ifndef ZKR4_SIZE_DEFINED
#define ZKR4_SIZE_DEFINED
struct SIZE {
    int32_t width;
    int32_t height;
};
#endif

class CRP188 {
public:
    CRP188();
    CRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
           TimecodeFormat format = TimecodeFormat(0));
    explicit CRP188(const RP188_STRUCT& reg, TimecodeFormat format = TimecodeFormat(0));
    explicit CRP188(const std::string& text, TimecodeFormat format = TimecodeFormat(0));
    explicit CRP188(uint32_t frameCount, TimecodeFormat format = TimecodeFormat(0));
    CRP188(const CRP188& other);
    CRP188& operator=(const CRP188& other);
    virtual ~CRP188();

    void SetRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                  TimecodeFormat format = TimecodeFormat(0));
    void SetRP188(const RP188_STRUCT& reg, TimecodeFormat format = TimecodeFormat(0));
    void SetRP188(const std::string& text, TimecodeFormat format = TimecodeFormat(0));
    void SetRP188(uint32_t frameCount, TimecodeFormat format = TimecodeFormat(0));
    void SetRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                  ZKR4FrameRate rate, bool dropFrame = false, bool doubleRate = false);
    void Init();

    bool GetRP188Frms(uint32_t& value) const;
    bool GetRP188Secs(uint32_t& value) const;
    bool GetRP188Mins(uint32_t& value) const;
    bool GetRP188Hrs(uint32_t& value) const;
    bool GetRP188Str(std::string& text) const;
    const char* GetRP188CString() const;
    bool GetRP188Reg(RP188_STRUCT& reg) const;
    bool GetFrameCount(uint32_t& count);
    bool IsFreshRP188() const { return fFresh; }
    uint32_t GetFieldID() const;
    uint8_t GetSource() const { return uint8_t(fRegister.DBB >> 24); }
    uint8_t GetOutputFilter() const { return uint8_t(fRegister.DBB & 0xFF); }
    bool operator==(const CRP188& other) const;
    uint32_t MaxFramesPerDay(TimecodeFormat format = TimecodeFormat(0)) const;

    uint32_t FramesPerSecond(TimecodeFormat format = TimecodeFormat(0)) const;
    bool FormatIsDropFrame(TimecodeFormat format = TimecodeFormat(0)) const;
    bool FormatIsPAL(TimecodeFormat format = TimecodeFormat(0)) const;
    bool FormatIs60_50fps(TimecodeFormat format = TimecodeFormat(0)) const;
    ZKR4FrameRate DefaultFrameRateForTimecodeFormat(TimecodeFormat format = TimecodeFormat(0)) const;

    bool GetRP188UserBitsStr(std::string& text);
    const char* GetRP188UserBitsCString();
    uint32_t BinaryGroup(uint32_t index);
    bool SetBinaryGroup(uint32_t index, uint32_t value);
    bool SetUserBits(uint32_t bits);
    uint32_t UDW(uint32_t index) const;
    uint32_t VaricamFrameRate();

    void SetDropFrame(bool value);
    void SetColorFrame(bool value);
    void SetFieldID(uint32_t value);
    void SetBFGBits(bool bfg0, bool bfg1, bool bfg2);
    void SetVaricamFrameActive(bool active, uint32_t field);
    void SetVaricamRate(ZKR4FrameRate rate);
    uint8_t SetSource(uint8_t source);
    uint8_t SetOutputFilter(uint8_t filter);

    uint32_t AddFrames(uint32_t frames);
    uint32_t SubtractFrames(uint32_t frames);
    void ConvertFrameCount(uint32_t count, TimecodeFormat format, uint32_t& hours, uint32_t& minutes,
                           uint32_t& seconds, uint32_t& frames) const;
    void ConvertTimecode(uint32_t& count, TimecodeFormat format, uint32_t hours, uint32_t minutes,
                         uint32_t seconds, uint32_t frames) const;

    std::string GetTimeCodeString(bool fieldMark = false);
    bool InitBurnIn(ZKR4FrameBufferFormat format, SIZE frameSize, int32_t percentY = 0);
    // Draws clipped to the frame the cache was built for; true when the
    // value is valid and the cache is ready.
    bool BurnTC(char* frame, int32_t lineBytes, TimecodeBurnMode mode = kTCBurnTimeCode,
                int32_t number = int32_t(0x80000000u), bool fieldMark = false);
    bool BurnTC(ZKR4FrameBufferFormat format, SIZE frameSize, char* frame);

    // The 15 glyphs of 18 rows by 24 cells, intensity levels 0-3.
    static const uint8_t* CharMap();
    enum { kGlyphCount = 15, kGlyphRows = 18, kGlyphCols = 24 };

    // Flags of the held value, readable by callers; the setters keep them in
    // step with the register words.
    bool fValid;
    bool fFresh;             // DBB bit 17 of the last decoded triple
    bool fVarFrameActive1;   // low-word bit 5
    bool fVarFrameActive2;   // low-word bit 4
    uint32_t fFieldID;
    bool fDropFrame;         // low-word bit 10
    bool fColorFrame;        // low-word bit 11

private:
    void ResetToDefault();
    TimecodeFormat Held(TimecodeFormat format) const;
    void RP188StrToReg();
    void RefreshBinaryGroups();
    int TimecodeGlyphs(bool fieldMark, int32_t* glyphs) const;
    void CopyFrom(const CRP188& other);
    void DrawGlyph(char* frame, int32_t lineBytes, int32_t cell, int32_t glyph) const;

    TimecodeFormat fFormat;
    std::string fTimeCode;
    std::string fUserBits;
    uint32_t fFrames;
    uint32_t fSeconds;
    uint32_t fMinutes;
    uint32_t fHours;
    uint32_t fBinaryGroup[8];
    RP188_STRUCT fRegister;

    bool fCacheReady;
    uint8_t* fGlyphCache;
    ZKR4FrameBufferFormat fCacheFormat;
    int32_t fCacheHeight;
    int32_t fCacheWidth;
    int32_t fGlyphLineBytes;
    int32_t fGlyphLines;
    int32_t fHorizontalOffset;
    int32_t fFirstLine;
    int32_t fFrameLineBytes;
};

#endif // ZKR4RP188_H
