// Timecode: a frame count split into hours, minutes, seconds and frames at a
// time base given to each conversion, with or without drop-frame numbering.
#pragma once

#include <cstdint>
#include <cwchar>

#include "vyxtimebase.h"

// x + 0.5 truncated toward zero, cut to unsigned 32 bits.
uint32_t VyxTimeCodeRound(double x);

class VyxTimeCode {
public:
    VyxTimeCode();
    VyxTimeCode(uint32_t frame);
    VyxTimeCode(const wchar_t* timeCode, const VyxTimeBase& timeBase, bool dropFrame, bool halfRate);
    VyxTimeCode(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame, bool halfRate);
    VyxTimeCode(const wchar_t* timeCode, const VyxTimeBase& timeBase);
    VyxTimeCode(const char* timeCode, const VyxTimeBase& timeBase);
    VyxTimeCode(const VyxTimeCode& other);
    virtual ~VyxTimeCode();

    // Copies the frame count only; the half-rate flag stays.
    VyxTimeCode& operator=(const VyxTimeCode& other);

    void Set(uint32_t frame);
    void Set(const wchar_t* timeCode, const VyxTimeBase& timeBase, bool dropFrame);
    void Set(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame);
    // Drop frame when the text holds ';' or '.'.
    void Set(const wchar_t* timeCode, const VyxTimeBase& timeBase);
    void Set(const char* timeCode, const VyxTimeBase& timeBase);
    void SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames, const VyxTimeBase& timeBase,
                 bool dropFrame);
    void SetSMPTEString(const char* bcd, const VyxTimeBase& timeBase);
    // Loosely typed entry: bare digits fill "00:00:00:00" from the right.
    void SetWithCleanup(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame);
    void SetRP188(uint32_t dbb, uint32_t low, uint32_t high, const VyxTimeBase& timeBase);

    uint32_t QueryFrame() const;
    void QueryHmsf(uint32_t& hours, uint32_t& minutes, uint32_t& seconds, uint32_t& frames,
                   const VyxTimeBase& timeBase, bool dropFrame) const;
    // Buffers of QueryStringSize() characters.
    void QueryString(wchar_t* buffer, const VyxTimeBase& timeBase, bool dropFrame) const;
    void QueryString(char* buffer, const VyxTimeBase& timeBase, bool dropFrame) const;
    // Four BCD bytes: frames, seconds, minutes, hours.
    void QuerySMPTEString(char* buffer, const VyxTimeBase& timeBase, bool dropFrame) const;
    void QueryRP188(uint32_t* dbb, uint32_t* low, uint32_t* high, const VyxTimeBase& timeBase,
                    bool dropFrame) const;

    static bool QueryIsDropFrame(const wchar_t* timeCode);
    static bool QueryIsDropFrame(const char* timeCode);
    static bool QueryIsRP188DropFrame(uint32_t dbb, uint32_t low, uint32_t high);
    static int QueryStringSize() { return 12; }
    static int QuerySMPTEStringSize() { return 4; }

    bool operator==(const VyxTimeCode& other) const;
    bool operator!=(const VyxTimeCode& other) const;
    bool operator<(const VyxTimeCode& other) const;
    bool operator<(int frames) const;
    bool operator>(const VyxTimeCode& other) const;
    bool operator>(int frames) const;
    VyxTimeCode& operator+=(const VyxTimeCode& other);
    VyxTimeCode& operator+=(int frames);
    // Never goes below 0.
    VyxTimeCode& operator-=(const VyxTimeCode& other);
    VyxTimeCode& operator-=(int frames);
    VyxTimeCode operator+(const VyxTimeCode& other) const;
    VyxTimeCode operator+(int frames) const;
    VyxTimeCode operator-(const VyxTimeCode& other) const;
    VyxTimeCode operator-(int frames) const;

private:
    uint32_t mFrame;
    bool mHalfRate;
};
