/*
 * Converts between a running frame count and hours, minutes, seconds and frames, read from or
 * written to text and packed BCD. The object keeps just the count and a half-rate flag; the time
 * base and the drop-frame choice come with each call, so a reader has to pass the same ones as the
 * writer to get the same fields back. The parsing setters end in SetHmsf, and the text and BCD
 * queries start from QueryHmsf. Both take their frame figures from MakeCadence, which keeps the
 * two directions consistent.
 */
#include "vyxtimecode.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

const size_t kMaxNarrowChars = 255;
const size_t kMaxCleanupChars = 1023;

// The rate figures every split and compose step needs.
struct Cadence {
    // Already halved when halfRate is set, so fps and drops then describe frame pairs.
    int64_t scale;
    int64_t duration;
    bool halfRate;
    uint32_t fps;
    // Frame numbers skipped at the start of each minute that is not a multiple of ten, used only
    // for drop-frame counting.
    uint32_t drops;
};

Cadence MakeCadence(const VyxTimeBase& timeBase, bool halfRateFlag) {
    Cadence c;
    timeBase.GetFrameRate(c.scale, c.duration);
    // Needs both the caller's flag and a recognised rate of 47.95 or more. An unrecognised rate
    // yields Unknown, which is 0, and so stays at full rate.
    c.halfRate = halfRateFlag && timeBase.GetVyxFrameRate() >= Vyx_FrameRate4795;
    if (c.halfRate) c.scale /= 2;
    c.fps = 0;
    c.drops = 0;
    // With a zero duration fps and drops stay 0, so callers have to check before dividing by them.
    if (c.duration != 0) {
        const double exact = static_cast<double>(c.scale) / static_cast<double>(c.duration);
        c.fps = VyxTimeCodeRound(exact);
        // Two numbers in a thirty-frame second is about 0.066666. At 30000/1001 the product is
        // 1.998 and rounds to 2; at a full 60000/1001 it is 3.996 and rounds to 4.
        c.drops = VyxTimeCodeRound(exact * 0.066666);
    }
    return c;
}

// Narrow text to wide, one multibyte character at a time; a byte that does not
// decode counts as one character so that it still separates fields.
std::wstring Widen(const char* text, size_t maxChars) {
    std::wstring out;
    if (text == nullptr) return out;
    std::mbstate_t state{};
    const char* p = text;
    size_t left = std::strlen(text);
    while (left > 0 && out.size() < maxChars) {
        wchar_t wc = 0;
        const size_t n = std::mbrtowc(&wc, p, left, &state);
        if (n == 0) break;
        // Covers both an invalid sequence and one cut off by the end of the text. The conversion
        // state is unspecified after an invalid sequence, so it is reset before the next byte.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            state = std::mbstate_t{};
            ++p;
            --left;
            continue;
        }
        out.push_back(wc);
        p += n;
        left -= n;
    }
    return out;
}

bool Contains(const wchar_t* text, wchar_t c) { return text != nullptr && std::wcschr(text, c) != nullptr; }

// Puts tens in the high nibble and units in the low one: 29 becomes 2 * 16 + 9, which is 0x29. The
// value has to be below 100 for the tens to fit.
uint8_t ToBcd(uint32_t value) { return static_cast<uint8_t>((value / 10) * 16 + value % 10); }

}  // namespace

// Rounds halves up for non-negative input, so 29.97 gives 30.
uint32_t VyxTimeCodeRound(double x) { return static_cast<uint32_t>(static_cast<int64_t>(x + 0.5)); }

// Half-rate counting is on by default; it has no effect below 47.95 frames per second.
VyxTimeCode::VyxTimeCode() : mFrame(0), mHalfRate(true) {}

VyxTimeCode::VyxTimeCode(uint32_t frame) : mFrame(frame), mHalfRate(true) {}

// mHalfRate has to be initialised before Set runs, because SetHmsf reads it to choose the cadence.
VyxTimeCode::VyxTimeCode(const wchar_t* timeCode, const VyxTimeBase& timeBase, bool dropFrame, bool halfRate)
    : mFrame(0), mHalfRate(halfRate) {
    Set(timeCode, timeBase, dropFrame);
}

VyxTimeCode::VyxTimeCode(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame, bool halfRate)
    : mFrame(0), mHalfRate(halfRate) {
    Set(timeCode, timeBase, dropFrame);
}

VyxTimeCode::VyxTimeCode(const wchar_t* timeCode, const VyxTimeBase& timeBase) : mFrame(0), mHalfRate(true) {
    Set(timeCode, timeBase);
}

VyxTimeCode::VyxTimeCode(const char* timeCode, const VyxTimeBase& timeBase) : mFrame(0), mHalfRate(true) {
    Set(timeCode, timeBase);
}

VyxTimeCode::VyxTimeCode(const VyxTimeCode& other) = default;

VyxTimeCode::~VyxTimeCode() {}

// Takes over the count alone and keeps the target's own mHalfRate, whereas the copy constructor
// copies both.
VyxTimeCode& VyxTimeCode::operator=(const VyxTimeCode& other) {
    mFrame = other.mFrame;
    return *this;
}

void VyxTimeCode::Set(uint32_t frame) { mFrame = frame; }

void VyxTimeCode::Set(const wchar_t* timeCode, const VyxTimeBase& timeBase, bool dropFrame) {
    uint32_t fields[4] = {0, 0, 0, 0};  // frames, seconds, minutes, hours
    if (timeCode != nullptr) {
        int field = 0;
        uint32_t weight = 1;
        // Reads from the right, so short text fills the small fields first: "1:02" is one second
        // and two frames. Any non-digit ends a field, two in a row leave a field at 0, and reading
        // stops after the hours. Null text sets the count to 0.
        for (size_t i = std::wcslen(timeCode); i > 0 && field < 4; --i) {
            const wchar_t c = timeCode[i - 1];
            if (c >= L'0' && c <= L'9') {
                // The weight grows by ten per digit because the units digit is met first.
                fields[field] += static_cast<uint32_t>(c - L'0') * weight;
                weight *= 10;
            } else {
                ++field;
                weight = 1;
            }
        }
    }
    SetHmsf(fields[3], fields[2], fields[1], fields[0], timeBase, dropFrame);
}

void VyxTimeCode::Set(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame) {
    const std::wstring wide = Widen(timeCode, kMaxNarrowChars);
    Set(wide.c_str(), timeBase, dropFrame);
}

void VyxTimeCode::Set(const wchar_t* timeCode, const VyxTimeBase& timeBase) {
    // With no flag given, a ';' or '.' anywhere in the text selects drop-frame counting.
    Set(timeCode, timeBase, Contains(timeCode, L';') || Contains(timeCode, L'.'));
}

void VyxTimeCode::Set(const char* timeCode, const VyxTimeBase& timeBase) {
    const std::wstring wide = Widen(timeCode, kMaxNarrowChars);
    Set(wide.c_str(), timeBase);
}

void VyxTimeCode::SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                          const VyxTimeBase& timeBase, bool dropFrame) {
    int64_t scale = 0, duration = 0;
    timeBase.GetFrameRate(scale, duration);
    // Without a usable rate the fields have no meaning as a count, so the time code becomes 0.
    if (scale == 0 || duration == 0) {
        mFrame = 0;
        return;
    }
    const Cadence c = MakeCadence(timeBase, mHalfRate);
    uint32_t count;
    if (!dropFrame) {
        count = c.fps * 3600u * hours + c.fps * 60u * minutes + c.fps * seconds + frames;
    } else {
        // In 29.97 drop-frame counting the numbers 00 and 01 do not exist at the start of these
        // minutes, so such input moves to the first valid number: 00:01:00;00 is taken as
        // 00:01:00;02.
        if (seconds == 0 && minutes % 10 != 0 && frames < 2) frames = 2;
        const uint32_t totalMinutes = hours * 60u + minutes;
        // Subtracts the skipped numbers for each minute passed except every tenth. At 30 fps with
        // 2 drops, 00:01:00;02 is 1802 - 2 = 1800, directly after 1799 for 00:00:59;29, and
        // 00:10:00;00 is 18000 - 2 * 9 = 17982.
        count = c.fps * 3600u * hours + c.fps * 60u * minutes + c.fps * seconds + frames -
                c.drops * (totalMinutes - totalMinutes / 10u);
    }
    // The fields counted pairs of frames, so the stored count returns to single frames: one second
    // at 60 is 30 pairs and is stored as 60.
    if (c.halfRate) count *= 2u;
    mFrame = count;
}

// Reads four BCD bytes, frames first and hours last. The masks remove flag bits that share the
// tens nibble; 0x40 in the first byte marks drop-frame. A first byte of 0x52 therefore means frame
// 12, drop-frame. Null leaves the time code unchanged.
void VyxTimeCode::SetSMPTEString(const char* bcd, const VyxTimeBase& timeBase) {
    if (bcd == nullptr) return;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bcd);
    const uint32_t frames = ((b[0] >> 4) & 0x3) * 10u + (b[0] & 0xF);
    const uint32_t seconds = ((b[1] >> 4) & 0x7) * 10u + (b[1] & 0xF);
    const uint32_t minutes = ((b[2] >> 4) & 0x7) * 10u + (b[2] & 0xF);
    const uint32_t hours = ((b[3] >> 4) & 0x3) * 10u + (b[3] & 0xF);
    SetHmsf(hours, minutes, seconds, frames, timeBase, (b[0] & 0x40) != 0);
}

void VyxTimeCode::SetWithCleanup(const char* timeCode, const VyxTimeBase& timeBase, bool dropFrame) {
    if (timeCode == nullptr) return;
    const std::string input(timeCode, strnlen(timeCode, kMaxCleanupChars));
    // Text that already has separators is parsed as it stands, and its own separators then decide
    // drop-frame instead of the argument.
    if (input.find(':') != std::string::npos || input.find(';') != std::string::npos) {
        Set(input.c_str(), timeBase);
        return;
    }
    // Digits are poured into this template from the right, so "1234" becomes 00:00:12:34. The last
    // separator carries the drop-frame choice to Set, which takes no flag here.
    std::string text = dropFrame ? "00:00:00;00" : "00:00:00:00";
    int pos = static_cast<int>(text.size()) - 1;
    for (size_t i = input.size(); i > 0 && pos >= 0; --i) {
        const char ch = input[i - 1];
        if (ch < '0' || ch > '9') continue;
        text[static_cast<size_t>(pos)] = ch;
        --pos;
        // Positions 2, 5 and 8 hold the separators and must not be overwritten. Once pos passes
        // the left end, after eight digits, the remaining ones are ignored.
        if (pos == 2 || pos == 5 || pos == 8) --pos;
    }
    Set(text.c_str(), timeBase);
}

void VyxTimeCode::SetRP188(uint32_t /*dbb*/, uint32_t low, uint32_t high, const VyxTimeBase& timeBase) {
    uint32_t frames = ((low >> 8) & 0x3) * 10u + (low & 0xF);
    // The frame tens have two bits, so at these rates the words number frame pairs and one more
    // bit selects the frame within the pair: pair 12 with the bit set becomes 25. That bit is in
    // the high word at 50 and in the low word at 59.94 and 60.
    if (timeBase.IsCloseTo(50000, 1000)) {
        frames = frames * 2u + ((high >> 27) & 1u);
    } else if (timeBase.IsCloseTo(60000, 1000) || timeBase.IsCloseTo(60000, 1001)) {
        frames = frames * 2u + ((low >> 27) & 1u);
    }
    // Units and tens lie in separate nibbles with other bits between them. A low word of
    // 0x01050204 gives 15 seconds and, in the frame bits, 24.
    const uint32_t seconds = ((low >> 24) & 0x7) * 10u + ((low >> 16) & 0xF);
    const uint32_t minutes = ((high >> 8) & 0x7) * 10u + (high & 0xF);
    const uint32_t hours = ((high >> 24) & 0x3) * 10u + ((high >> 16) & 0xF);
    SetHmsf(hours, minutes, seconds, frames, timeBase, (low & (1u << 10)) != 0);
}

uint32_t VyxTimeCode::QueryFrame() const { return mFrame; }

void VyxTimeCode::QueryHmsf(uint32_t& hours, uint32_t& minutes, uint32_t& seconds, uint32_t& frames,
                            const VyxTimeBase& timeBase, bool dropFrame) const {
    hours = minutes = seconds = frames = 0;
    const Cadence c = MakeCadence(timeBase, mHalfRate);
    // Rates below one frame per second are refused too, which guarantees that fps is at least 1
    // for the divisions below. The outputs are then all 0.
    if (c.scale == 0 || c.duration == 0 || c.scale < c.duration) return;

    // At half rate two successive frames share one number: counts 60 and 61 both read as pair 30,
    // one second exactly.
    uint64_t count = c.halfRate ? mFrame / 2u : mFrame;
    const uint64_t fps = c.fps;
    const uint64_t perMinute = fps * 60;
    if (!dropFrame) {
        const uint64_t perHour = perMinute * 60;
        // Counts past 24 hours wrap to the start of the day.
        count %= perHour * 24;
        hours = static_cast<uint32_t>(count / perHour);
        count %= perHour;
        minutes = static_cast<uint32_t>(count / perMinute);
        count %= perMinute;
        seconds = static_cast<uint32_t>(count / fps);
        frames = static_cast<uint32_t>(count % fps);
        return;
    }
    const uint64_t drops = c.drops;
    // At 30 fps with 2 drops, a shortened minute has 1798 frames, ten minutes have 9 * 1798 + 1800
    // = 17982 and an hour has 107892.
    const uint64_t droppedMinute = perMinute - drops;
    const uint64_t tenMinutes = 9 * droppedMinute + perMinute;
    const uint64_t perHour = 6 * tenMinutes;
    count %= perHour * 24;
    uint64_t h = count / perHour;
    count %= perHour;
    uint64_t m = (count / tenMinutes) * 10;
    count %= tenMinutes;
    // The first minute of each ten is full length, so it is taken off separately before dividing
    // by the shorter minute. A count of 1800 becomes minute 1 with nothing left over.
    if (count >= perMinute) {
        m += 1;
        count -= perMinute;
        m += count / droppedMinute;
        count %= droppedMinute;
    }
    uint64_t s, f;
    if (m % 10 == 0) {
        s = count / fps;
        f = count % fps;
    } else if (count >= fps - drops) {
        // The first second of a shortened minute holds only fps - drops frames, 28 in the example,
        // and later seconds hold 30. Frame 28 of such a minute is therefore second 1, frame 0.
        s = 1 + (count - (fps - drops)) / fps;
        f = (count - (fps - drops)) % fps;
    } else {
        s = 0;
        f = count;
    }
    // The numbers in that first second begin after the skipped ones, so count 1800 reads as
    // 00:01:00;02, the reverse of SetHmsf.
    if (s == 0 && m % 10 != 0) f += drops;
    hours = static_cast<uint32_t>(h);
    minutes = static_cast<uint32_t>(m);
    seconds = static_cast<uint32_t>(s);
    frames = static_cast<uint32_t>(f);
}

// Formats through the narrow version and widens the result; the buffer needs room for
// QueryStringSize() wide characters, terminator included.
void VyxTimeCode::QueryString(wchar_t* buffer, const VyxTimeBase& timeBase, bool dropFrame) const {
    if (buffer == nullptr) return;
    char narrow[16];
    QueryString(narrow, timeBase, dropFrame);
    for (int i = 0; i < QueryStringSize(); ++i) {
        buffer[i] = static_cast<wchar_t>(static_cast<unsigned char>(narrow[i]));
        if (narrow[i] == '\0') break;
    }
}

void VyxTimeCode::QueryString(char* buffer, const VyxTimeBase& timeBase, bool dropFrame) const {
    if (buffer == nullptr) return;
    uint32_t h, m, s, f;
    QueryHmsf(h, m, s, f, timeBase, dropFrame);
    // Formatted wide enough for any field, then cut to the 12-character buffer.
    char text[64];
    // Only the last separator changes with dropFrame, and the Set overloads without a flag read
    // that ';' back as drop-frame.
    std::snprintf(text, sizeof text, dropFrame ? "%02u:%02u:%02u;%02u" : "%02u:%02u:%02u:%02u", h, m, s, f);
    const size_t n = static_cast<size_t>(QueryStringSize()) - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Writes four raw BCD bytes in the order SetSMPTEString reads, without a terminator. Frame 29 with
// drop-frame is 0x29 | 0x40 = 0x69.
void VyxTimeCode::QuerySMPTEString(char* buffer, const VyxTimeBase& timeBase, bool dropFrame) const {
    if (buffer == nullptr) return;
    uint32_t h, m, s, f;
    QueryHmsf(h, m, s, f, timeBase, dropFrame);
    buffer[0] = static_cast<char>(ToBcd(f) | (dropFrame ? 0x40 : 0));
    buffer[1] = static_cast<char>(ToBcd(s));
    buffer[2] = static_cast<char>(ToBcd(m));
    buffer[3] = static_cast<char>(ToBcd(h));
}

void VyxTimeCode::QueryRP188(uint32_t* dbb, uint32_t* low, uint32_t* high, const VyxTimeBase& /*timeBase*/,
                             bool /*dropFrame*/) const {
    if (dbb) *dbb = 0;
    if (low) *low = 0;
    if (high) *high = 0;
}

// Looks for ';' only, while Set without a flag also takes '.' as drop-frame.
bool VyxTimeCode::QueryIsDropFrame(const wchar_t* timeCode) { return Contains(timeCode, L';'); }

bool VyxTimeCode::QueryIsDropFrame(const char* timeCode) {
    return timeCode != nullptr && std::strchr(timeCode, ';') != nullptr;
}

bool VyxTimeCode::QueryIsRP188DropFrame(uint32_t /*dbb*/, uint32_t low, uint32_t /*high*/) {
    // The same bit that SetRP188 uses for its drop-frame choice.
    return (low & (1u << 10)) != 0;
}

// The comparisons use the frame count alone, so objects that differ only in mHalfRate are equal.
bool VyxTimeCode::operator==(const VyxTimeCode& other) const { return mFrame == other.mFrame; }
bool VyxTimeCode::operator!=(const VyxTimeCode& other) const { return mFrame != other.mFrame; }
bool VyxTimeCode::operator<(const VyxTimeCode& other) const { return mFrame < other.mFrame; }
bool VyxTimeCode::operator<(int frames) const { return mFrame < static_cast<uint32_t>(frames); }
bool VyxTimeCode::operator>(const VyxTimeCode& other) const { return mFrame > other.mFrame; }
bool VyxTimeCode::operator>(int frames) const { return mFrame > static_cast<uint32_t>(frames); }

VyxTimeCode& VyxTimeCode::operator+=(const VyxTimeCode& other) {
    mFrame += other.mFrame;
    return *this;
}
VyxTimeCode& VyxTimeCode::operator+=(int frames) {
    // Unsigned arithmetic wraps, so a negative argument moves the count back: 10 plus -3 gives 7.
    mFrame += static_cast<uint32_t>(frames);
    return *this;
}
VyxTimeCode& VyxTimeCode::operator-=(const VyxTimeCode& other) {
    // Stops at 0 instead of wrapping: 5 minus 8 gives 0.
    mFrame = other.mFrame > mFrame ? 0 : mFrame - other.mFrame;
    return *this;
}
VyxTimeCode& VyxTimeCode::operator-=(int frames) {
    const uint32_t f = static_cast<uint32_t>(frames);
    mFrame = f > mFrame ? 0 : mFrame - f;
    return *this;
}
// Starts from a copy of the left operand, so the result keeps that operand's mHalfRate.
VyxTimeCode VyxTimeCode::operator+(const VyxTimeCode& other) const {
    VyxTimeCode r(*this);
    r += other;
    return r;
}
VyxTimeCode VyxTimeCode::operator+(int frames) const {
    VyxTimeCode r(*this);
    r += frames;
    return r;
}
VyxTimeCode VyxTimeCode::operator-(const VyxTimeCode& other) const {
    VyxTimeCode r(*this);
    r -= other;
    return r;
}
VyxTimeCode VyxTimeCode::operator-(int frames) const {
    VyxTimeCode r(*this);
    r -= frames;
    return r;
}
