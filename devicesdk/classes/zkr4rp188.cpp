/*
 * Keeps one timecode as numbers, text and register words, does frame arithmetic on it and draws it
 * into video frames. The setters that take text, a frame count or a frame rate end in the one that
 * takes four numbers, which carries overflow, rewrites the text and packs the register from it;
 * the register setter decodes in the other direction and keeps the words as given. A format
 * argument of 0 stands for the held format, which decides rate, drop-frame counting and some bit
 * positions. Burn-in has two steps: InitBurnIn renders scaled glyphs into a cache, then BurnTC
 * copies them into a frame.
 */
#include "zkr4rp188.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Indexed by a 4-bit register field. Values 10 to 15 are not decimal digits and read as '0', so
// decoded text holds digits whatever the register contains.
const char kDigitChars[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '0', '0', '0', '0', '0'};

inline uint32_t Field(uint32_t word, int shift, uint32_t mask) { return (word >> shift) & mask; }
// The value is masked to the field's width, so an oversized one loses its high bits instead of
// spilling into the neighbouring field.
inline void PutField(uint32_t& word, int shift, uint32_t mask, uint32_t value) {
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
}
inline void PutBit(uint32_t& word, int bit, bool value) { PutField(word, bit, 1, value ? 1 : 0); }

// Glyph strokes: rows 2-15, columns 2-21; each core cell gets a one-cell
// ramp of levels 2 and 1 on either side along the row.
struct Rect { int8_t r0, r1, c0, c1; };
// Just the first count rectangles are drawn; the rest of the array is zero-filled and must not be
// read, since a zero rectangle would still mark cell 0,0. Both ends of a rectangle are inclusive.
struct GlyphStrokes { Rect rects[8]; int count; };

const Rect kSegA = {2, 3, 4, 19}, kSegB = {2, 9, 18, 19}, kSegC = {8, 15, 18, 19}, kSegD = {14, 15, 4, 19},
           kSegE = {8, 15, 4, 5}, kSegF = {2, 9, 4, 5}, kSegG = {8, 9, 4, 19};

// The position in this table is the glyph index that the drawing code uses as a plain number: 10
// colon, 11 semicolon, 12 minus, 13 blank, 14 asterisk. Reordering entries means changing those
// numbers too.
const GlyphStrokes kStrokes[CRP188::kGlyphCount] = {
    {{kSegA, kSegB, kSegC, kSegD, kSegE, kSegF}, 6},                  // 0
    {{{2, 15, 11, 12}, {14, 15, 8, 16}, {2, 3, 8, 10}}, 3},          // 1
    {{kSegA, kSegB, kSegG, kSegE, kSegD}, 5},                        // 2
    {{kSegA, kSegB, kSegG, kSegC, kSegD}, 5},                        // 3
    {{kSegF, kSegG, kSegB, kSegC}, 4},                               // 4
    {{kSegA, kSegF, kSegG, kSegC, kSegD}, 5},                        // 5
    {{kSegA, kSegF, kSegG, kSegE, kSegC, kSegD}, 6},                 // 6
    {{kSegA, kSegB, kSegC}, 3},                                      // 7
    {{kSegA, kSegB, kSegC, kSegD, kSegE, kSegF, kSegG}, 7},          // 8
    {{kSegA, kSegB, kSegC, kSegD, kSegF, kSegG}, 6},                 // 9
    {{{4, 5, 11, 12}, {12, 13, 11, 12}}, 2},                         // colon
    {{{4, 5, 11, 12}, {12, 13, 11, 12}, {14, 14, 12, 12}}, 3},       // semicolon
    {{{8, 9, 6, 17}}, 1},                                            // minus
    {{}, 0},                                                         // blank
    {{{4, 13, 11, 12}, {8, 9, 6, 17}, {5, 6, 8, 9}, {5, 6, 14, 15},
      {11, 12, 8, 9}, {11, 12, 14, 15}}, 6},                         // asterisk
};

// Rasterises the strokes into one byte per cell, glyph after glyph and row after row. Strokes are
// first merged into a core mask, so overlapping segments do not disturb each other's soft edges.
struct Font {
    uint8_t cells[CRP188::kGlyphCount * CRP188::kGlyphRows * CRP188::kGlyphCols];
    Font() {
        std::memset(cells, 0, sizeof cells);
        const int R = CRP188::kGlyphRows, C = CRP188::kGlyphCols;
        for (int g = 0; g < CRP188::kGlyphCount; ++g) {
            bool core[CRP188::kGlyphRows][CRP188::kGlyphCols] = {};
            for (int k = 0; k < kStrokes[g].count; ++k) {
                const Rect& r = kStrokes[g].rects[k];
                for (int y = r.r0; y <= r.r1; ++y)
                    for (int x = r.c0; x <= r.c1; ++x) core[y][x] = true;
            }
            uint8_t* glyph = cells + g * R * C;
            for (int y = 0; y < R; ++y)
                for (int x = 0; x < C; ++x) {
                    uint8_t level = 0;
                    if (core[y][x]) {
                        level = 3;
                    } else {
                        // Distance 1 gives level 2 and distance 2 gives level 1, and max keeps the
                        // nearer one. A stroke in columns 4-5 leaves level 2 in columns 3 and 6
                        // and level 1 in columns 2 and 7.
                        for (int d = 1; d <= 2; ++d) {
                            bool near = (x - d >= 0 && core[y][x - d]) || (x + d < C && core[y][x + d]);
                            if (near) level = std::max<uint8_t>(level, uint8_t(3 - d));
                        }
                    }
                    glyph[y * C + x] = level;
                }
        }
        // The semicolon's tail ends in a soft tip.
        uint8_t* semi = cells + 11 * R * C + 15 * C;
        // Row 15 of glyph 11 has no stroke of its own, so these levels must be written after the
        // loop, which stores a value in every cell.
        semi[11] = 1; semi[12] = 2; semi[13] = 2; semi[14] = 1;
    }
};

// Rounds down to a multiple of 16 for negative input too, where a plain division would round
// towards zero: 37 gives 32 and -5 gives -16.
int32_t FloorTo16(int32_t v) { return v >= 0 ? v & ~15 : -((-v + 15) & ~15); }

}  // namespace

// The font is built on the first call and shared by all objects; initialisation of a
// function-local static is thread-safe in C++11 and later. The pointer stays valid until the
// program ends.
const uint8_t* CRP188::CharMap() {
    static const Font font;
    return font.cells;
}

// --- construction -----------------------------------------------------------

CRP188::CRP188() : fGlyphCache(nullptr) { ResetToDefault(); }

CRP188::CRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours, TimecodeFormat format)
    : fGlyphCache(nullptr) {
    // The reset must come first: a format of 0 leaves fFormat as it is, so the setter would
    // otherwise read an uninitialised member. With both at 0 the value counts as 30 frames per
    // second without drop frame.
    ResetToDefault();
    SetRP188(frames, seconds, minutes, hours, format);
}

CRP188::CRP188(const RP188_STRUCT& reg, TimecodeFormat format) : fGlyphCache(nullptr) {
    ResetToDefault();
    SetRP188(reg, format);
}

CRP188::CRP188(const std::string& text, TimecodeFormat format) : fGlyphCache(nullptr) {
    // Fields missing from the text keep the held numbers, so the reset is what makes them zero
    // here.
    ResetToDefault();
    SetRP188(text, format);
}

CRP188::CRP188(uint32_t frameCount, TimecodeFormat format) : fGlyphCache(nullptr) {
    ResetToDefault();
    SetRP188(frameCount, format);
}

// Copies carry the value, never the glyph cache (it belongs to one object).
CRP188::CRP188(const CRP188& other) : fGlyphCache(nullptr) {
    // CopyFrom leaves the cache fields alone, so the reset gives them defined values. A copy
    // starts with fCacheReady false and needs its own InitBurnIn before it can draw.
    ResetToDefault();
    CopyFrom(other);
}

CRP188& CRP188::operator=(const CRP188& other) {
    // The target keeps its own glyph cache, which stays usable because it depends on pixel format
    // and frame size, not on the timecode.
    if (this != &other) CopyFrom(other);
    return *this;
}

CRP188::~CRP188() { std::free(fGlyphCache); }

// Takes over the value and its flags but no cache field; sharing fGlyphCache would make two
// destructors free the same block. A new value member has to be added here and in ResetToDefault.
void CRP188::CopyFrom(const CRP188& o) {
    fFormat = o.fFormat;
    fValid = o.fValid;
    fFresh = o.fFresh;
    fVarFrameActive1 = o.fVarFrameActive1;
    fVarFrameActive2 = o.fVarFrameActive2;
    fFieldID = o.fFieldID;
    fDropFrame = o.fDropFrame;
    fColorFrame = o.fColorFrame;
    fTimeCode = o.fTimeCode;
    fUserBits = o.fUserBits;
    fFrames = o.fFrames;
    fSeconds = o.fSeconds;
    fMinutes = o.fMinutes;
    fHours = o.fHours;
    std::memcpy(fBinaryGroup, o.fBinaryGroup, sizeof fBinaryGroup);
    fRegister = o.fRegister;
}

// Does not touch fGlyphCache, because it runs in constructors that have already set the pointer to
// null.
void CRP188::ResetToDefault() {
    fFormat = TimecodeFormat(0);
    fValid = false;
    fFresh = false;
    fVarFrameActive1 = fVarFrameActive2 = false;
    fFieldID = 0;
    fDropFrame = false;
    fColorFrame = false;
    fTimeCode.clear();
    fUserBits.clear();
    fFrames = fSeconds = fMinutes = fHours = 0;
    std::memset(fBinaryGroup, 0, sizeof fBinaryGroup);
    fRegister = RP188_STRUCT{0, 0, 0};
    fCacheReady = false;
    fCacheFormat = ZKR4_FBF_INVALID;
    fCacheHeight = fCacheWidth = 0;
    fGlyphLineBytes = fGlyphLines = fHorizontalOffset = fFirstLine = fFrameLineBytes = 0;
}

// Drops the glyph cache (freed, so a reused object does not leak it).
void CRP188::Init() {
    std::free(fGlyphCache);
    // Cleared so that the destructor or a later InitBurnIn does not free the same block again.
    fGlyphCache = nullptr;
    fCacheReady = false;
    // The numbers, text and register words stay in place; just their validity and the format are
    // withdrawn. Getters still hand out the old value but return false.
    fValid = false;
    fFormat = TimecodeFormat(0);
}

// --- format properties ------------------------------------------------------

TimecodeFormat CRP188::Held(TimecodeFormat format) const { return format == 0 ? fFormat : format; }

// Formats 3 and 4, and 0 when no format is held, take the default of 30. The result is therefore
// never 0 and can be used as a divisor.
uint32_t CRP188::FramesPerSecond(TimecodeFormat format) const {
    switch (Held(format)) {
    case 1: return 24;
    case 2: return 25;
    case 5: return 48;
    case 6: return 50;
    case 7:
    case 8: return 60;
    default: return 30;
    }
}

bool CRP188::FormatIsDropFrame(TimecodeFormat format) const {
    TimecodeFormat f = Held(format);
    return f == 4 || f == 8;
}

// Besides the frame rate this selects the bit layout: the 25 and 50 frame formats keep the field
// mark in bit 27 of the high word, the others in bit 27 of the low word.
bool CRP188::FormatIsPAL(TimecodeFormat format) const {
    TimecodeFormat f = Held(format);
    return f == 2 || f == 6;
}

// These formats store a frame number as a pair number plus a field mark, because the register has
// just two bits for the tens of frames.
bool CRP188::FormatIs60_50fps(TimecodeFormat format) const {
    TimecodeFormat f = Held(format);
    return f >= 5 && f <= 8;
}

ZKR4FrameRate CRP188::DefaultFrameRateForTimecodeFormat(TimecodeFormat format) const {
    switch (Held(format)) {
    case 1: return ZKR4_FRAMERATE_2400;
    case 2: return ZKR4_FRAMERATE_2500;
    case 3:
    case 4: return ZKR4_FRAMERATE_3000;
    case 5:  // kept as shipped: the 48-frame format reports 50.00
    case 6: return ZKR4_FRAMERATE_5000;
    case 7:
    case 8: return ZKR4_FRAMERATE_6000;
    default: return ZKR4_FRAMERATE_UNKNOWN;
    }
}

// Drop frame skips d frame numbers in nine of every ten minutes. Format 4 gives 24 * 6 * (9 * 1798
// + 1800) = 2589408 frames a day, against 2592000 without drop.
uint32_t CRP188::MaxFramesPerDay(TimecodeFormat format) const {
    TimecodeFormat f = Held(format);
    uint32_t fps = FramesPerSecond(f);
    if (!FormatIsDropFrame(f)) return 86400 * fps;
    uint32_t d = f == 8 ? 4 : 2;
    return 24 * 6 * (9 * (60 * fps - d) + 60 * fps);
}

// --- setting ----------------------------------------------------------------

void CRP188::SetRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                      TimecodeFormat format) {
    // Stored before anything else because the helpers called below without an argument work on the
    // held format.
    if (format != 0) fFormat = format;
    const uint32_t fps = FramesPerSecond();
    const bool drop = FormatIsDropFrame();

    // The carry runs from frames up to hours, so each step sees the overflow of the one before. At
    // 30 frames per second 23:59:59 with 30 frames becomes 00:00:00 with 0 frames; past midnight
    // the day is lost.
    if (frames >= fps) {
        seconds += frames / fps;
        frames %= fps;
    }
    if (seconds >= 60) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes >= 60) {
        hours += minutes / 60;
        minutes %= 60;
    }
    if (hours > 23) hours %= 24;

    // In drop-frame counting the first numbers of a minute do not exist unless the minute is a
    // multiple of ten. In format 4, 00:01:00;00 moves to 00:01:00;02, while 00:10:00;00 stays.
    if (seconds == 0 && minutes % 10 != 0) {
        if (fFormat == 4 && frames < 2) frames = 2;
        if (fFormat == 8 && frames < 4) frames = 4;
    }

    fFrames = frames;
    fSeconds = seconds;
    fMinutes = minutes;
    fHours = hours;
    char text[64];
    std::snprintf(text, sizeof text, drop ? "%02u:%02u:%02u;%02u" : "%02u:%02u:%02u:%02u", hours, minutes, seconds,
                  frames);
    fTimeCode = text;

    // Starts from a zeroed register, so the flag bits below have to be written after it. It also
    // clears user bits, source and output filter, so callers set those after the time, not before.
    RP188StrToReg();

    fValid = true;
    fFresh = false;
    fVarFrameActive1 = fVarFrameActive2 = false;
    fDropFrame = drop;
    PutBit(fRegister.Low, 10, drop);
    SetColorFrame(false);
    // Writes its two digits into binary groups 3 and 4, so a freshly set time already has a frame
    // rate in its user bits.
    SetVaricamRate(DefaultFrameRateForTimecodeFormat());
    // For high-rate formats RP188StrToReg has just set the mark from the frame's parity, and
    // clearing it here would lose the odd frames.
    if (!FormatIs60_50fps()) SetFieldID(0);
    SetBFGBits(false, false, false);
}

// Packs the text digit by digit, taking them from fixed positions in HH:MM:SS:FF. 23:59:58:29 at
// 30 frames per second gives High 0x02030509 and Low 0x05080209 before any flags are added.
void CRP188::RP188StrToReg() {
    fRegister = RP188_STRUCT{0, 0, 0};
    // A position past the end or a character that is not a digit counts as 0.
    auto digit = [this](size_t pos) -> uint32_t {
        if (pos >= fTimeCode.size()) return 0;
        char c = fTimeCode[pos];
        return (c >= '0' && c <= '9') ? uint32_t(c - '0') : 0;
    };
    PutField(fRegister.High, 24, 0x3, digit(0));
    PutField(fRegister.High, 16, 0xF, digit(1));
    PutField(fRegister.High, 8, 0x7, digit(3));
    PutField(fRegister.High, 0, 0xF, digit(4));
    PutField(fRegister.Low, 24, 0x7, digit(6));
    PutField(fRegister.Low, 16, 0xF, digit(7));
    if (!FormatIs60_50fps()) {
        PutField(fRegister.Low, 8, 0x3, digit(9));
        PutField(fRegister.Low, 0, 0xF, digit(10));
    } else {
        // Frame 59 would need a tens digit of 5, which does not fit in two bits. It is stored as
        // pair 29 with field mark 1, and frame 58 as pair 29 with mark 0.
        uint32_t f = digit(9) * 10 + digit(10);
        uint32_t fps = FramesPerSecond();
        if (f > fps - 1) f = fps - 1;
        SetFieldID(f % 2);
        uint32_t pair = f / 2;
        PutField(fRegister.Low, 8, 0x3, pair / 10);
        PutField(fRegister.Low, 0, 0xF, pair % 10);
    }
}

// Decodes the words without range checks or carrying, so unusual digits show up in the numbers as
// they are. The drop flag and the text separator come from bit 10 of the low word, while frame
// counting follows the format.
void CRP188::SetRP188(const RP188_STRUCT& reg, TimecodeFormat format) {
    if (format != 0) fFormat = format;
    const bool dropBit = (reg.Low >> 10) & 1;
    fDropFrame = dropBit;

    char hh[2] = {kDigitChars[Field(reg.High, 24, 0x3)], kDigitChars[Field(reg.High, 16, 0xF)]};
    char mm[2] = {kDigitChars[Field(reg.High, 8, 0x7)], kDigitChars[Field(reg.High, 0, 0xF)]};
    char ss[2] = {kDigitChars[Field(reg.Low, 24, 0x7)], kDigitChars[Field(reg.Low, 16, 0xF)]};
    char ff[2];
    if (FormatIs60_50fps()) {
        uint32_t tens = uint32_t(kDigitChars[Field(reg.Low, 8, 0x3)] - '0');
        uint32_t units = uint32_t(kDigitChars[Field(reg.Low, 0, 0xF)] - '0');
        // The mark sits where SetFieldID puts it: format 6 is the one high-rate format with the
        // high-word position.
        uint32_t mark = fFormat == 6 ? (reg.High >> 27) & 1 : (reg.Low >> 27) & 1;
        // Undoes the pairing: tens 2, units 9 and mark 1 give 2 * 29 + 1 = 59. The largest
        // possible result is 79, so two digits are enough.
        uint32_t n = 2 * (10 * tens + units) + mark;
        ff[0] = char('0' + n / 10);
        ff[1] = char('0' + n % 10);
    } else {
        ff[0] = kDigitChars[Field(reg.Low, 8, 0x3)];
        ff[1] = kDigitChars[Field(reg.Low, 0, 0xF)];
    }
    fTimeCode.assign(hh, 2);
    fTimeCode += ':';
    fTimeCode.append(mm, 2);
    fTimeCode += ':';
    fTimeCode.append(ss, 2);
    fTimeCode += dropBit ? ';' : ':';
    fTimeCode.append(ff, 2);
    // Relies on both characters being digits, which kDigitChars and the arithmetic above ensure.
    auto val = [](const char* p) { return uint32_t((p[0] - '0') * 10 + (p[1] - '0')); };
    fHours = val(hh);
    fMinutes = val(mm);
    fSeconds = val(ss);
    fFrames = val(ff);

    // The triple is kept whole, so user bits, source and filter survive, unlike when a time is set
    // from numbers.
    fRegister = reg;
    fValid = true;
    fFresh = (reg.DBB >> 17) & 1;
    fVarFrameActive1 = (reg.Low >> 5) & 1;
    fVarFrameActive2 = (reg.Low >> 4) & 1;
    fColorFrame = (reg.Low >> 11) & 1;
    // Reads the register and the held format, so it must come after both have been stored.
    fFieldID = GetFieldID();
}

// Reads up to two digits at offsets 0, 3, 6 and 9 and ignores what the separators are. A field
// without digits keeps its held number: "10:20" on 05:06:07:08 gives 10:20:07:08.
void CRP188::SetRP188(const std::string& text, TimecodeFormat format) {
    if (format != 0) fFormat = format;
    fTimeCode = text;
    uint32_t values[4] = {fHours, fMinutes, fSeconds, fFrames};
    for (int k = 0; k < 4; ++k) {
        size_t pos = size_t(k) * 3;
        if (pos >= text.size()) continue;
        size_t end = std::min(text.size(), pos + 2);
        while (pos < end && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        // Parsing stops at the first character that is not a digit, and any tells a real 0 from a
        // field with no digits at all.
        uint32_t v = 0;
        bool any = false;
        while (pos < end && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + uint32_t(text[pos] - '0');
            any = true;
            ++pos;
        }
        if (any) values[k] = v;
    }
    // Carries overflow and replaces fTimeCode with the normalised text. Format 0 is enough because
    // the requested one is already held.
    SetRP188(values[3], values[2], values[1], values[0], TimecodeFormat(0));
}

// Counts of a day or more wrap, because ConvertFrameCount reduces them modulo one day.
void CRP188::SetRP188(uint32_t frameCount, TimecodeFormat format) {
    if (format != 0) fFormat = format;
    uint32_t h, m, s, f;
    ConvertFrameCount(frameCount, fFormat, h, m, s, f);
    SetRP188(f, s, m, h, TimecodeFormat(0));
}

// Picks the format from a frame rate; fractional rates share the format of their whole-number
// neighbour, so 59.94 counts as 60. doubleRate matters just for the 30, 29.97, 25 and 24 rates.
void CRP188::SetRP188(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours, ZKR4FrameRate rate,
                      bool dropFrame, bool doubleRate) {
    int32_t format;
    switch (rate) {
    case ZKR4_FRAMERATE_6000:
    case ZKR4_FRAMERATE_5994: format = 7; break;
    case ZKR4_FRAMERATE_3000:
    case ZKR4_FRAMERATE_2997: format = doubleRate ? 7 : 3; break;
    case ZKR4_FRAMERATE_2500: format = doubleRate ? 6 : 2; break;
    case ZKR4_FRAMERATE_2400: format = doubleRate ? 5 : 1; break;
    case ZKR4_FRAMERATE_2398: format = 1; break;
    case ZKR4_FRAMERATE_5000: format = 6; break;
    case ZKR4_FRAMERATE_4800: format = 5; break;
    default: format = 4; break;
    }
    // Drop frame exists for the 30 and 60 formats; with other formats the request has no effect.
    if (dropFrame) {
        if (format == 3) format = 4;
        else if (format == 7) format = 8;
    }
    SetRP188(frames, seconds, minutes, hours, TimecodeFormat(format));
}

// --- reading ----------------------------------------------------------------

bool CRP188::GetRP188Frms(uint32_t& value) const { value = fFrames; return fValid; }
// Like its neighbours, fills the output even when the held value is not valid, so callers need to
// check the result before using it.
bool CRP188::GetRP188Secs(uint32_t& value) const { value = fSeconds; return fValid; }
bool CRP188::GetRP188Mins(uint32_t& value) const { value = fMinutes; return fValid; }
bool CRP188::GetRP188Hrs(uint32_t& value) const { value = fHours; return fValid; }
bool CRP188::GetRP188Str(std::string& text) const { text = fTimeCode; return fValid; }
// Points into fTimeCode, so the pointer may dangle once the value is set again or the object is
// destroyed.
const char* CRP188::GetRP188CString() const { return fTimeCode.c_str(); }
bool CRP188::GetRP188Reg(RP188_STRUCT& reg) const { reg = fRegister; return fValid; }

// Computed afresh from the numbers and the held format; nothing caches it. The count is written
// even when the result is false.
bool CRP188::GetFrameCount(uint32_t& count) {
    ConvertTimecode(count, fFormat, fHours, fMinutes, fSeconds, fFrames);
    return fValid;
}

// Reads the register bit, not fFieldID, so it also follows direct changes to the words.
uint32_t CRP188::GetFieldID() const {
    return FormatIsPAL() ? (fRegister.High >> 27) & 1 : (fRegister.Low >> 27) & 1;
}

// Compares the four numbers and nothing else: format, flags and user bits may differ. Validity is
// checked on the right-hand operand.
bool CRP188::operator==(const CRP188& other) const {
    if (!other.fValid) return false;
    return fFrames == other.fFrames && fSeconds == other.fSeconds && fMinutes == other.fMinutes &&
           fHours == other.fHours;
}

// --- user bits --------------------------------------------------------------

void CRP188::RefreshBinaryGroups() {
    // The groups are the upper four bits of each register byte: 1-4 from the low word, 5-8 from
    // the high word. The register is the source, and fBinaryGroup is a working copy that readers
    // refresh first.
    for (int k = 0; k < 4; ++k) {
        fBinaryGroup[k] = Field(fRegister.Low, 4 + 8 * k, 0xF);
        fBinaryGroup[k + 4] = Field(fRegister.High, 4 + 8 * k, 0xF);
    }
}

bool CRP188::GetRP188UserBitsStr(std::string& text) {
    RefreshBinaryGroups();
    char buf[16];
    // Group 8 comes first, so the text reads like the number given to SetUserBits: 0x12345678
    // prints as "12 34 56 78".
    std::snprintf(buf, sizeof buf, "%X%X %X%X %X%X %X%X", fBinaryGroup[7], fBinaryGroup[6], fBinaryGroup[5],
                  fBinaryGroup[4], fBinaryGroup[3], fBinaryGroup[2], fBinaryGroup[1], fBinaryGroup[0]);
    fUserBits = buf;
    text = fUserBits;
    return fValid;
}

// The pointer leads into fUserBits and holds until the text is next rebuilt or the object goes
// away.
const char* CRP188::GetRP188UserBitsCString() {
    std::string ignored;
    GetRP188UserBitsStr(ignored);
    return fUserBits.c_str();
}

uint32_t CRP188::BinaryGroup(uint32_t index) {
    RefreshBinaryGroups();
    return (index >= 1 && index <= 8) ? fBinaryGroup[index - 1] : 0;
}

// Groups are numbered from 1. Group 6 goes to the high word at bit 4 + 8 * 1 = 12. The register
// takes the low four bits of the value, and the next refresh brings the array in line with it.
bool CRP188::SetBinaryGroup(uint32_t index, uint32_t value) {
    if (index < 1 || index > 8) return false;
    fBinaryGroup[index - 1] = value;
    uint32_t& word = index <= 4 ? fRegister.Low : fRegister.High;
    PutField(word, 4 + 8 * int((index - 1) % 4), 0xF, value);
    return true;
}

// The lowest four bits go to group 1. This replaces the frame rate digits in groups 3 and 4 and
// the two frame-active bits in group 1, which share those positions.
bool CRP188::SetUserBits(uint32_t bits) {
    for (uint32_t k = 1; k <= 8; ++k) SetBinaryGroup(k, (bits >> (4 * (k - 1))) & 0xF);
    return true;
}

// Numbers the 16 four-bit fields of both words from 1. Odd indexes hold time digits and flags,
// even ones binary groups: index 4 is bits 12-15 of the low word, which is group 2.
uint32_t CRP188::UDW(uint32_t index) const {
    if (index >= 1 && index <= 8) return Field(fRegister.Low, 4 * int(index - 1), 0xF);
    if (index >= 9 && index <= 16) return Field(fRegister.High, 4 * int(index - 9), 0xF);
    return 0;
}

// Reverses SetVaricamRate: group 4 holds the tens and group 3 the units, so 2 and 4 give 24.
uint32_t CRP188::VaricamFrameRate() {
    RefreshBinaryGroups();
    return fBinaryGroup[3] * 10 + fBinaryGroup[2];
}

// --- flags and marks ----------------------------------------------------------

void CRP188::SetDropFrame(bool value) {
    // Changes the flag and the register bit but not fFormat, so counting and the stored text stay
    // as they were.
    fDropFrame = value;
    PutBit(fRegister.Low, 10, value);
}

void CRP188::SetColorFrame(bool value) {
    fColorFrame = value;
    PutBit(fRegister.Low, 11, value);
}

void CRP188::SetFieldID(uint32_t value) {
    fFieldID = value;
    // Any nonzero value sets the bit. The position depends on the held format, so the format must
    // be set first.
    PutBit(FormatIsPAL() ? fRegister.High : fRegister.Low, 27, value != 0);
}

// Bits 0 and 2 change places with the format: the 25 and 50 frame formats use low bit 27 and high
// bit 11, the others high bit 11 and high bit 27. Neither layout touches the position that
// SetFieldID uses for the same format.
void CRP188::SetBFGBits(bool bfg0, bool bfg1, bool bfg2) {
    PutBit(fRegister.High, 26, bfg1);
    if (FormatIsPAL()) {
        PutBit(fRegister.Low, 27, bfg0);
        PutBit(fRegister.High, 11, bfg2);
    } else {
        PutBit(fRegister.High, 11, bfg0);
        PutBit(fRegister.High, 27, bfg2);
    }
}

// Field 0 selects the first flag; any other number selects the second.
void CRP188::SetVaricamFrameActive(bool active, uint32_t field) {
    if (field == 0) {
        fVarFrameActive1 = active;
        PutBit(fRegister.Low, 5, active);
    } else {
        fVarFrameActive2 = active;
        PutBit(fRegister.Low, 4, active);
    }
}

// Stores the rate as two decimal digits in the user-bit area, with fractional rates rounded up to
// whole ones: 23.98 becomes 24. A rate that is not listed is stored as 00.
void CRP188::SetVaricamRate(ZKR4FrameRate rate) {
    uint32_t code;
    switch (rate) {
    case ZKR4_FRAMERATE_6000:
    case ZKR4_FRAMERATE_5994: code = 60; break;
    case ZKR4_FRAMERATE_3000:
    case ZKR4_FRAMERATE_2997: code = 30; break;
    case ZKR4_FRAMERATE_2500: code = 25; break;
    case ZKR4_FRAMERATE_2400:
    case ZKR4_FRAMERATE_2398: code = 24; break;
    case ZKR4_FRAMERATE_5000: code = 50; break;
    case ZKR4_FRAMERATE_4800:
    case ZKR4_FRAMERATE_4795: code = 48; break;
    case ZKR4_FRAMERATE_1500:
    case ZKR4_FRAMERATE_1498: code = 15; break;
    default: code = 0; break;
    }
    PutField(fRegister.Low, 20, 0xF, code % 10);
    PutField(fRegister.Low, 28, 0xF, code / 10);
}

// Replaces the top byte of DBB and leaves the rest, including the fresh bit 17, unchanged.
uint8_t CRP188::SetSource(uint8_t source) {
    PutField(fRegister.DBB, 24, 0xFF, source);
    return source;
}

uint8_t CRP188::SetOutputFilter(uint8_t filter) {
    PutField(fRegister.DBB, 0, 0xFF, filter);
    return filter;
}

// --- frame arithmetic -------------------------------------------------------

uint32_t CRP188::AddFrames(uint32_t frames) {
    uint32_t count = 0;
    GetFrameCount(count);
    uint32_t perDay = MaxFramesPerDay();
    // The sum is formed in 64 bits so that a large step cannot wrap before it is reduced to one
    // day.
    count = uint32_t((uint64_t(count) + frames) % perDay);
    SetRP188(count, TimecodeFormat(0));
    return count;
}

uint32_t CRP188::SubtractFrames(uint32_t frames) {
    uint32_t count = 0;
    GetFrameCount(count);
    uint32_t perDay = MaxFramesPerDay();
    // Both operands are brought within one day first, so a single wrap is enough. At 30 frames per
    // second, 10 minus 25 gives 2592000 - 15 = 2591985.
    frames %= perDay;
    count %= perDay;
    count = count >= frames ? count - frames : perDay - (frames - count);
    SetRP188(count, TimecodeFormat(0));
    return count;
}

// Turns a count into time fields, wrapping at one day. Together with ConvertTimecode it must use
// the same minute and ten-minute lengths, or AddFrames and SubtractFrames would drift.
void CRP188::ConvertFrameCount(uint32_t count, TimecodeFormat format, uint32_t& hours, uint32_t& minutes,
                               uint32_t& seconds, uint32_t& frames) const {
    const uint32_t F = FramesPerSecond(format);
    if (!FormatIsDropFrame(format)) {
        count %= 86400 * F;
        hours = count / (3600 * F);
        count %= 3600 * F;
        minutes = count / (60 * F);
        count %= 60 * F;
        seconds = count / F;
        frames = count % F;
        return;
    }
    const uint32_t d = Held(format) == 8 ? 4 : 2;
    // For format 4 a shortened minute M has 1798 frames, a ten-minute block T 17982 and an hour H
    // 107892.
    const uint32_t M = 59 * F + (F - d);
    const uint32_t T = 9 * M + 60 * F;
    const uint32_t H = 6 * T;
    count %= 24 * H;
    hours = count / H;
    uint32_t r = count % H;
    minutes = 10 * (r / T);
    r %= T;
    // The first minute of each block is a full one, so it is handled apart from the nine shortened
    // ones. Count 1800 in format 4 leaves this block with minute 1 and remainder 0.
    if (r >= 60 * F) {
        minutes += 1 + (r - 60 * F) / M;
        r = (r - 60 * F) % M;
    }
    if (minutes % 10 == 0) {
        seconds = r / F;
        r %= F;
    } else if (r < F - d) {
        seconds = 0;
    } else {
        // The first second of a shortened minute has F - d frames, 28 in format 4, so it is taken
        // off before dividing. Count 1828 gives 00:01:01;00.
        seconds = 1 + (r - (F - d)) / F;
        r = (r - (F - d)) % F;
    }
    frames = r;
    // Numbering in that short first second starts at d, so count 1800 becomes 00:01:00;02.
    if (seconds == 0 && minutes % 10 != 0) frames += d;
}

// The inverse of ConvertFrameCount. Fields are taken as given, without a range check or a wrap at
// midnight.
void CRP188::ConvertTimecode(uint32_t& count, TimecodeFormat format, uint32_t hours, uint32_t minutes,
                             uint32_t seconds, uint32_t frames) const {
    const uint32_t F = FramesPerSecond(format);
    if (!FormatIsDropFrame(format)) {
        count = frames + F * (3600 * hours + 60 * minutes + seconds);
        return;
    }
    const uint32_t d = Held(format) == 8 ? 4 : 2;
    const uint32_t M = 59 * F + (F - d);
    const uint32_t T = 9 * M + 60 * F;
    const uint32_t units = minutes % 10;
    count = 6 * T * hours + T * (minutes / 10);
    // Adds the full first minute and the shortened ones already passed in this ten-minute block.
    if (units != 0) count += 60 * F + (units - 1) * M;
    if (seconds > 0) {
        // The first second of a shortened minute counts F - d frames and the later ones F, so
        // 00:01:01;00 in format 4 is 1800 + 28 = 1828.
        if (units != 0) count += F - d;
        count += F * (seconds - (units != 0 ? 1 : 0));
    }
    // In the short first second the frame number starts at d, so d is taken off: 00:01:00;02 gives
    // 1800. The skipped numbers below d count as the first frame of that minute.
    if (seconds != 0 || units == 0) count += frames;
    else if (frames >= d) count += frames - d;
}

// --- burn-in ------------------------------------------------------------------

// Glyph indexes of the timecode text: four digit pairs with separators, and
// for high-rate formats with the field mark a suffix for odd or even frames.
int CRP188::TimecodeGlyphs(bool fieldMark, int32_t* glyphs) const {
    // Writes 11 indexes, or 12 with the suffix, so the caller's array must have room for 12.
    int n = 0, suffix = -1;
    const uint32_t values[4] = {fHours, fMinutes, fSeconds, fFrames};
    for (int k = 0; k < 4; ++k) {
        uint32_t v = values[k];
        if (k == 3 && FormatIs60_50fps() && fieldMark) {
            // Frame 37 is shown as 18 with an asterisk and frame 36 as 18 with a blank, so the two
            // frames of a pair share one number.
            suffix = (v & 1) ? 14 : 13;
            v /= 2;
        }
        glyphs[n++] = int32_t(v / 10);
        glyphs[n++] = int32_t(v % 10);
        if (k < 3) glyphs[n++] = (k == 2 && FormatIsDropFrame()) ? 11 : 10;
    }
    if (suffix >= 0) glyphs[n++] = suffix;
    return n;
}

std::string CRP188::GetTimeCodeString(bool fieldMark) {
    int32_t glyphs[16];
    const int n = TimecodeGlyphs(fieldMark, glyphs);
    std::string out;
    // In ASCII the characters after '9' are ':' and ';', so indexes 10 and 11 come out as the
    // right separators. The suffix indexes 13 and 14 become '=' and '>'.
    for (int k = 0; k < n; ++k) out += char('0' + glyphs[k]);
    return out;
}

bool CRP188::InitBurnIn(ZKR4FrameBufferFormat format, SIZE frameSize, int32_t percentY) {
    // Rendering the glyphs is the costly part, so a cache built for the same format and size is
    // reused and this can be called for each frame.
    if (fCacheReady && fCacheFormat == format && fCacheHeight == frameSize.height && fCacheWidth == frameSize.width)
        return true;
    int32_t bytesPerPixel;  // format 0 handled separately (16 bytes per 6 pixels)
    switch (format) {
    case ZKR4_FBF_10BIT_YCBCR: bytesPerPixel = 0; break;
    case ZKR4_FBF_8BIT_YCBCR: bytesPerPixel = 2; break;
    case ZKR4_FBF_ARGB:
    case ZKR4_FBF_ABGR:
    case ZKR4_FBF_10BIT_DPX: bytesPerPixel = 4; break;
    default: return false;
    }
    if (frameSize.width <= 0 || frameSize.height <= 0) return false;
    const int32_t h = frameSize.height, w = frameSize.width;
    // Taller frames get larger glyphs. Frames above 900 lines but at most 1440 wide repeat cells
    // twice across instead of three times, which keeps the glyphs narrower.
    const int32_t scale = h <= 650 ? 1 : (h <= 900 ? 2 : 3);
    const int32_t repeat = (h >= 901 && w <= 1440) ? 2 : scale;
    // One glyph line is 24 cells: 64 bytes in v210, where 6 pixels take 16 bytes, 48 at two bytes
    // per pixel and 96 at four. The 18 rows are doubled before scaling, hence 36 lines.
    const int32_t lineBytes = repeat * (format == ZKR4_FBF_10BIT_YCBCR ? 64 : bytesPerPixel == 2 ? 48 : 96);
    const int32_t lines = 36 * scale;

    std::free(fGlyphCache);
    fGlyphCache = nullptr;
    // Stays false until all the geometry is stored, so after a failed allocation BurnTC refuses to
    // draw.
    fCacheReady = false;
    const size_t glyphBytes = size_t(lines) * size_t(lineBytes);
    fGlyphCache = static_cast<uint8_t*>(std::malloc(glyphBytes * kGlyphCount));
    if (!fGlyphCache) return false;

    // These tables are indexed by the font level, from 0 for the background to 3 for the stroke,
    // so the glyph box is drawn as an opaque dark field.
    static const uint8_t kY8[4] = {16, 76, 134, 192};
    static const uint8_t kRGB8[4] = {0, 85, 170, 255};
    static const uint32_t kY10[4] = {64, 356, 648, 940};
    const uint8_t* font = CharMap();
    uint8_t* out = fGlyphCache;
    for (int g = 0; g < kGlyphCount; ++g) {
        for (int row = 0; row < kGlyphRows; ++row) {
            const uint8_t* cells = font + (g * kGlyphRows + row) * kGlyphCols;
            for (int rr = 0; rr < 2 * scale; ++rr) {
                uint8_t* p = out;
                if (format == ZKR4_FBF_10BIT_YCBCR) {
                    // v210: components Cb Y Cr Y ... packed three per word.
                    const int pixels = kGlyphCols * repeat;
                    // Two components for each of 24 cells repeated up to three times. A larger
                    // repeat needs a larger array.
                    uint32_t comp[2 * 24 * 3];
                    for (int x = 0; x < pixels; ++x) {
                        comp[2 * x] = 512;
                        comp[2 * x + 1] = kY10[cells[x / repeat] & 3];
                    }
                    // A line has 48 * repeat components, which divides by three, so each glyph
                    // line ends on a whole word.
                    for (int k = 0; k < 2 * pixels; k += 3) {
                        uint32_t word = comp[k] | (comp[k + 1] << 10) | (comp[k + 2] << 20);
                        std::memcpy(p, &word, 4);
                        p += 4;
                    }
                } else {
                    for (int c = 0; c < kGlyphCols; ++c) {
                        const int level = cells[c] & 3;
                        for (int rep = 0; rep < repeat; ++rep) {
                            // Glyphs are grey: chroma is the neutral 128, and the three colour
                            // bytes are equal, which lets ARGB and ABGR share one branch.
                            if (bytesPerPixel == 2) {
                                *p++ = 128;
                                *p++ = kY8[level];
                            } else if (format == ZKR4_FBF_10BIT_DPX) {
                                const uint32_t y = kY10[level];
                                // Three equal 10-bit values fill the top 30 bits, and the bytes go
                                // out highest first whatever the host order. Level 3 gives
                                // 0xEB3ACEB0.
                                const uint32_t word = (y << 22) | (y << 12) | (y << 2);
                                *p++ = uint8_t(word >> 24);
                                *p++ = uint8_t(word >> 16);
                                *p++ = uint8_t(word >> 8);
                                *p++ = uint8_t(word);
                            } else {
                                *p++ = 0;
                                *p++ = kRGB8[level];
                                *p++ = kRGB8[level];
                                *p++ = kRGB8[level];
                            }
                        }
                    }
                }
                out += lineBytes;
            }
        }
    }

    fCacheFormat = format;
    fCacheHeight = h;
    fCacheWidth = w;
    fGlyphLineBytes = lineBytes;
    fGlyphLines = lines;
    fFrameLineBytes = format == ZKR4_FBF_10BIT_YCBCR ? int32_t(int64_t(w) * 16 / 6) : w * bytesPerPixel;
    // Centres 11 cells, the width of a timecode without suffix; a suffix goes to the right of
    // that. The offset is negative when the frame is narrower than the band, and DrawGlyph cuts
    // the overhang.
    fHorizontalOffset = (fFrameLineBytes - 11 * lineBytes) / 2;
    // A v210 group of 6 pixels takes 16 bytes, and a glyph must start on a group boundary or its
    // components would land in the wrong slots. At 1280 by 720, (3413 - 1408) / 2 = 1002 becomes
    // 992.
    if (format == ZKR4_FBF_10BIT_YCBCR) fHorizontalOffset = FloorTo16(fHorizontalOffset);
    fFirstLine = percentY != 0 ? int32_t(int64_t(percentY) * h / 100) : 8 * h / 10;
    fCacheReady = true;
    return true;
}

// Copies one glyph into cell position `cell` of the band, cut to the frame's
// lines and to the bytes of one frame line.
void CRP188::DrawGlyph(char* frame, int32_t lineBytes, int32_t cell, int32_t glyph) const {
    // Keeps the source offset inside the 15 cached glyphs; an index above 14 is drawn as a blank.
    if (glyph < 0) glyph = 0;
    if (glyph > 14) glyph = 13;
    // Takes the smaller of the caller's line pitch and the picture width, so padding bytes at the
    // end of a line are left alone.
    const int64_t rowLimit = std::min<int64_t>(lineBytes, fFrameLineBytes);
    const int64_t x0 = int64_t(fHorizontalOffset) + int64_t(cell) * fGlyphLineBytes;
    const int64_t from = std::max<int64_t>(0, x0);
    const int64_t to = std::min<int64_t>(rowLimit, x0 + fGlyphLineBytes);
    if (from >= to) return;
    const uint8_t* src = fGlyphCache + size_t(glyph) * size_t(fGlyphLines) * size_t(fGlyphLineBytes);
    for (int32_t row = 0; row < fGlyphLines; ++row) {
        const int64_t line = int64_t(fFirstLine) + row;
        if (line < 0) continue;
        if (line >= fCacheHeight) break;
        // When the left edge is cut, from - x0 skips the same number of bytes in the source: at x0
        // = -20 the copy starts 20 bytes into the glyph line. The frame buffer must hold the
        // cached height in lines of lineBytes.
        std::memcpy(frame + line * lineBytes + from, src + int64_t(row) * fGlyphLineBytes + (from - x0),
                    size_t(to - from));
    }
}

// Needs a successful InitBurnIn first, and the frame must match the format and size given there.
// An invalid value is still drawn; the result then is false.
bool CRP188::BurnTC(char* frame, int32_t lineBytes, TimecodeBurnMode mode, int32_t number, bool fieldMark) {
    if (!fCacheReady || !fGlyphCache) return false;
    if (!frame || lineBytes <= 0) return false;
    int32_t glyphs[16];
    int n = 0;
    if (mode == kTCBurnTimeCode) {
        n = TimecodeGlyphs(fieldMark, glyphs);
    } else if (mode == kTCBurnUserBits) {
        RefreshBinaryGroups();
        for (int k = 0; k < 4; ++k) {
            // Starts with group 8, the same order as the user-bits text.
            glyphs[n++] = int32_t(fBinaryGroup[7 - 2 * k]);
            glyphs[n++] = int32_t(fBinaryGroup[6 - 2 * k]);
            if (k < 3) glyphs[n++] = (k == 2 && FormatIsDropFrame()) ? 11 : 10;
        }
    } else if (mode == kTCBurnBlank) {
        for (int k = 0; k < 4; ++k) {
            glyphs[n++] = 12;
            glyphs[n++] = 12;
            if (k < 3) glyphs[n++] = 10;
        }
    } else {
        // Both number layouts fill 11 cells, 1 + 9 + 1 or 2 + 7 + 2, so they cover the same
        // centred band as a timecode.
        int signCells = 1, digits = 9, trailing = 1;
        int64_t value = number;
        // The smallest 32-bit number, also the default argument, asks for the held frame count
        // instead. Seven digits are enough, as a day at 60 frames per second has 5184000 frames.
        if (uint32_t(number) == 0x80000000u) {
            uint32_t count = 0;
            GetFrameCount(count);
            value = count;
            signCells = 2;
            digits = 7;
            trailing = 2;
        }
        const bool negative = value < 0;
        if (negative) value = -value;
        int64_t modulus = 1;
        for (int k = 0; k < digits; ++k) modulus *= 10;
        // Keeps the low digits of a number too long for the field: 1234567890 is drawn as
        // 234567890.
        value %= modulus;
        // The minus sign goes next to the digits, in the last sign cell; leading zeros are drawn,
        // so -42 shows as -000000042.
        for (int k = 0; k < signCells; ++k) glyphs[n++] = (k == signCells - 1 && negative) ? 12 : 13;
        for (int64_t div = modulus / 10; div >= 1; div /= 10) glyphs[n++] = int32_t((value / div) % 10);
        for (int k = 0; k < trailing; ++k) glyphs[n++] = 13;
    }
    for (int k = 0; k < n; ++k) DrawGlyph(frame, lineBytes, k, glyphs[k]);
    return fValid;
}

bool CRP188::BurnTC(ZKR4FrameBufferFormat, SIZE, char*) { return false; }
