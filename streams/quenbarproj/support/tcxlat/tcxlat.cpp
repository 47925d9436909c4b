/*
 * Converts between running frame counts and hours, minutes, seconds and frames, both for types
 * that number straight through and for types that skip labels. tc2Frame reads one of four input
 * forms into a Fields value and multiplies it out; tc2String limits a count, splits it back into
 * Fields and writes one of the same four forms. The low 8 bits of the flags choose the type and
 * the 0xF00 bits the form, with text used when no other form matches. The two directions mirror
 * each other's drop, pair and field steps, so a change to one needs the same change in the other.
 * Nothing is kept between calls.
 */
#include "tcxlat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TypeInfo {
    const char* name;
    char separator;
    char letter;
};

TypeInfo Info(uint32_t type) {
    switch (type & TCF_TYPE_MASK) {
    case TC_FILM: return {"NTSC FILM", '-', 'F'};
    case TC_NDF: return {"NTSC Non-Drop", ':', 'N'};
    case TC_DF: return {"NTSC Drop Frame", ';', 'D'};
    case TC_PAL: return {"PAL", '.', 'P'};
    case TC_PAL720P: return {"PAL 720P", '.', 'p'};
    case TC_DF5994: return {"NTSC 59.94 720P", ';', 'd'};
    case TC_DF5997: return {"NTSC 59.97 720P", ';', ' '};
    case TC_NDF60: return {"NTSC 60 720P", ':', 'n'};
    case TC_HUNDREDTHS: return {"100ths of a second", '^', '0'};
    case TC_IRIG: return {"IRIG", '.', 'I'};
    case TC_FILM128: return {"NTSC FILM", '_', 'f'};
    case TC_2398DF: return {"23.98 Drop Frame", '+', 't'};
    // Type 0 and unlisted values are shown as non-drop, with a blank in place of the letter.
    default: return {"NTSC Non-Drop", ':', ' '};
    }
}

// Frames per second of the plainly counted types.
int PlainRate(uint32_t type) {
    switch (type) {
    case TC_FILM:
    case TC_FILM128:
    case TC_2398DF: return 24;
    case TC_PAL: return 25;
    case TC_PAL720P: return 50;
    case TC_NDF60: return 60;
    case TC_HUNDREDTHS: return 100;
    // Covers TC_NDF and unlisted types. The drop-frame types also end up here, so tc2String picks
    // their rate itself before it asks.
    default: return 30;
    }
}

// At 50 or 60 frames a second two successive frames can share one number. With TCF_FRAME_PAIRS,
// tc2Frame adds the frame field a second time and tc2String halves it, for these types alone.
bool IsPairType(uint32_t type) {
    return type == TC_PAL720P || type == TC_DF5994 || type == TC_DF5997 || type == TC_NDF60;
}

int FromBcd(uint8_t b) {
    // Bit 7 can carry a flag rather than a digit, so it is cleared first: 0xD9 becomes 0x59 and
    // gives 59. Nibbles above 9 are not refused.
    b &= 0x7F;
    return (b >> 4) * 10 + (b & 15);
}

// Keeps the last two decimal digits: 59 gives 0x59 and 123 gives 0x23.
uint8_t ToBcd(int v) { return uint8_t(((v / 10) % 10) << 4 | (v % 10)); }

struct Fields {
    int h = 0, m = 0, s = 0, f = 0;
};

// A drop-frame count: frames per hour, per ten minutes, per dropped minute
// and per second.
int64_t DropCount(const Fields& t, int perHour, int perTen, int perMinute, int perSecond) {
    // The first minute of each ten keeps its full length, so tens of minutes and single minutes
    // have separate weights. For TC_DF, 1800 + 9 * 1798 = 17982 frames make ten minutes and six of
    // those make 107892. 00:01:00;02 gives 1798 + 2 = 1800, one more than 00:00:59;29.
    return int64_t(t.h) * perHour + int64_t(t.m / 10) * perTen + int64_t(t.m % 10) * perMinute +
           int64_t(t.s) * perSecond + t.f;
}

// Undoes DropCount by peeling off hours, tens of minutes and then single minutes. The sizes passed
// in must be the same ones DropCount gets for that type, or the two no longer agree.
Fields DropSplit(uint32_t n, int perHour, int perTen, int perMinute, int dropped, int perSecond) {
    Fields t;
    t.h = int(n / uint32_t(perHour));
    const uint32_t r = n % uint32_t(perHour);
    t.m = int(r / uint32_t(perTen)) * 10;
    const uint32_t l = r % uint32_t(perTen);
    uint32_t m = l;
    // Below perMinute the count lies in the first minute of the ten and needs no correction.
    if (l > uint32_t(perMinute - 1)) {
        t.m += int(l / uint32_t(perMinute));
        m = l % uint32_t(perMinute);
        // A remainder smaller than the dropped labels belongs to the end of the minute before. For
        // TC_DF, 1799 divides into minute 1 with remainder 1; stepping back gives minute 0 with
        // 1799 left, which is 00:00:59;29. 1800 leaves 2 and stays 00:01:00;02.
        if (m < uint32_t(dropped)) {
            t.m -= 1;
            m += uint32_t(perMinute);
        }
    }
    t.s = int(m / uint32_t(perSecond));
    t.f = int(m % uint32_t(perSecond));
    return t;
}

}  // namespace

// Returns the count and also stores it in *frame when that pointer is given. A type without a
// counting rule, such as TC_IRIG, gives -1 in both places, while a null input returns 0 and leaves
// *frame alone.
int32_t tc2Frame(const void* input, uint32_t flags, int32_t* frame) {
    if (!input) return 0;
    uint32_t type = flags & TCF_TYPE_MASK;
    const uint32_t form = flags & TCF_FORM_MASK;
    const bool framesFirst = flags & TCF_FRAMES_FIRST;
    int raw[4] = {0, 0, 0, 0};
    Fields t;
    bool named = false;
    if (form == TCF_BCD) {
        uint8_t b[4];
        std::memcpy(b, input, 4);
        if (!framesFirst && (flags & TCF_FRAME_PAIRS)) {
            // Hours come first, so byte 3 holds the frames. Pair numbers stay below 30, so the two
            // top bits are not needed for digits.
            b[3] &= 0x3F;
        } else {
            // With frames first, byte 0 must hold frame numbers above 39 for these types. The 0x7F
            // mask keeps 0x59 as 59, where 0x3F would cut it to 0x19, or 19.
            const bool wide = type == TC_PAL720P || type == TC_DF5994 || type == TC_DF5997 || type == TC_NDF60 ||
                              type == TC_HUNDREDTHS;
            b[0] &= (wide && !(flags & TCF_FRAME_PAIRS)) ? 0x7F : 0x3F;
        }
        for (int i = 0; i < 4; ++i) raw[i] = FromBcd(b[i]);
        if (type == 0) type = TC_NDF;
    } else if (form == TCF_NUMBERS) {
        const auto* b = static_cast<const uint8_t*>(input);
        // Reading stops at the first byte above 60 and the remaining fields stay 0: the bytes 1,
        // 2, 99, 5 are taken as 1, 2, 0, 0.
        for (int i = 0; i < 4 && b[i] <= 60; ++i) raw[i] = b[i];
        if (type == 0) type = TC_NDF;
    } else if (form == TCF_PACKED) {
        // The other forms fall back to TC_NDF when no type is given, but a packed word without a
        // type is refused.
        if (type == 0) {
            if (frame) *frame = -1;
            return -1;
        }
        uint32_t w;
        std::memcpy(&w, input, 4);
        // Both layouts order the fields alike, the high one 7 bits further up. One bit between
        // seconds and minutes is skipped: bit 19 here, bit 12 in the low layout. Hours have 5
        // bits, so 31 is the largest that fits.
        if (flags & TCF_PACKED_HIGH) {
            t.f = (w >> 7) & 0x3F, t.s = (w >> 13) & 0x3F, t.m = (w >> 20) & 0x3F, t.h = (w >> 26) & 0x1F;
        } else {
            t.f = w & 0x3F, t.s = (w >> 6) & 0x3F, t.m = (w >> 13) & 0x3F, t.h = (w >> 19) & 0x1F;
        }
        // The fields are already in place, so the raw[] step and TCF_FRAMES_FIRST do not apply to
        // packed words.
        named = true;
    } else {
        const auto* text = static_cast<const unsigned char*>(input);
        uint32_t digits = 0, chosen = 0;
        // The scan ends after 15 characters or at the first space, control character or NUL. Each
        // digit pushes the earlier ones up a nibble, so the last eight count, and short texts
        // align to the right: "1:00:00" becomes 0x00010000, or 00:01:00:00. When several type
        // marks occur, the last one wins.
        for (int i = 0; i < 15 && text[i] > ' '; ++i) {
            const unsigned char c = text[i];
            if (c >= '0' && c <= '9') digits = (digits << 4) | uint32_t(c - '0');
            else if (c == '+' || c == 't') chosen = TC_2398DF;
            else if (c == '-' || c == 'F') chosen = TC_FILM;
            else if (c == '.' || c == 'P' || c == 'p') chosen = TC_PAL;
            else if (c == ';' || c == 'D' || c == 'd') chosen = TC_DF;
            else if (c == 'N' || c == 'n') chosen = TC_NDF;
            else if (c == '_' || c == 'f') chosen = TC_FILM128;
        }
        for (int i = 0; i < 4; ++i) {
            const uint32_t pair = (digits >> (24 - 8 * i)) & 0xFF;
            raw[i] = int(pair >> 4) * 10 + int(pair & 15);
        }
        // A type in the flags takes precedence over one recognised in the text.
        if (type == 0) type = chosen ? chosen : TC_NDF;
    }
    if (!named) {
        if (framesFirst) t.f = raw[0], t.s = raw[1], t.m = raw[2], t.h = raw[3];
        else t.h = raw[0], t.m = raw[1], t.s = raw[2], t.f = raw[3];
    }
    int64_t count;
    switch (type) {
    case TC_FILM:
    case TC_FILM128:
    case TC_NDF:
    case TC_PAL:
    case TC_PAL720P:
    case TC_NDF60:
    case TC_HUNDREDTHS: {
        const int r = PlainRate(type);
        count = int64_t(t.h) * r * 3600 + int64_t(t.m) * r * 60 + int64_t(t.s) * r + t.f;
        break;
    }
    case TC_2398DF: {
        const int64_t plain = int64_t(t.h) * 86400 + int64_t(t.m) * 1440 + int64_t(t.s) * 24 + t.f;
        // One label in every 1200 is skipped: a plain count of 1200 becomes 1199 and 2400 becomes
        // 2398. tc2String reverses this by adding n / 1199.
        count = plain - plain / 1200;
        break;
    }
    case TC_DF: count = DropCount(t, 107892, 17982, 1798, 30); break;
    case TC_DF5994: count = DropCount(t, 215784, 35964, 3596, 60); break;
    case TC_DF5997: count = DropCount(t, 215892, 35982, 3598, 60); break;
    default:
        if (frame) *frame = -1;
        return -1;
    }
    // The field holds a pair number, so it is counted twice: for TC_PAL720P, second 1 with pair 12
    // gives 50 + 12 + 12 = 74, the first frame of that pair.
    if (IsPairType(type) && (flags & TCF_FRAME_PAIRS)) count += t.f;
    if (flags & TCF_FIELDS) count *= 2;
    if (frame) *frame = int32_t(count);
    return int32_t(count);
}

uint32_t tc2Maximum(uint32_t flags) {
    const int d = (flags & TCF_FIELDS) ? 1 : 0;
    switch (flags & TCF_TYPE_MASK) {
    case TC_FILM:
    case TC_NDF:
    // For TC_NDF this is the last frame of a day, 30 * 86400 - 1. Doubled for TCF_FIELDS it is
    // 5183998, which tc2String halves back to 2591999.
    case TC_FILM128: return 2591999u << d;
    case TC_PAL: return 2159999u << d;
    case TC_PAL720P: return 4319999u;
    case TC_DF5994: return 5178815u;
    case TC_NDF60: return 5183999u;
    case TC_HUNDREDTHS:
    case TC_2398DF: return 8639999u << d;
    default: return 2589407u << d;
    }
}

int tc2String(uint32_t n, uint32_t flags, void* output) {
    if (!output) return 0;
    const uint32_t type = flags & TCF_TYPE_MASK;
    Fields t;
    // For TC_IRIG, n is a set of bit fields and not a count, so the limits and divisions of the
    // other branch are skipped.
    if (type == TC_IRIG) {
        t.h = int(n >> 26), t.m = int((n >> 20) & 0x3F), t.s = int((n >> 14) & 0x3F), t.f = int((n & 0x3FFF) / 10);
        const uint32_t variant = (flags >> 24) & 0xF;
        if (variant == 1 || variant == 2 || variant == 3 || variant == 4 || variant == 6) t.f = 0;
    } else {
        if (!(flags & TCF_100_HOURS)) {
            const uint32_t m = tc2Maximum(flags);
            // One past the maximum is let through, so a TC_NDF count of 2592000 comes out as
            // 24:00:00:00. Anything larger, including a -1 seen as unsigned, falls back to the
            // maximum.
            if (n > m + 1) n = m;
        } else {
            // Counts from hour 99 on become the last frame before hour 100. For TC_DF that range
            // runs from 99 * 107892 = 10681308 to 100 * 107892 - 1 = 10789199.
            struct Limit {
                uint32_t type, from, last;
            };
            static const Limit limits[] = {{TC_FILM128, 8553600, 8639999}, {TC_2398DF, 8553600, 8639999},
                                           {TC_NDF, 10681308, 10789199},   {TC_DF, 10681308, 10789199},
                                           {TC_PAL, 8910000, 8999999},     {TC_PAL720P, 17820000, 17999999},
                                           {TC_DF5994, 21362616, 21578399}, {TC_DF5997, 21373308, 21589199},
                                           {TC_NDF60, 21384000, 21599999}, {TC_HUNDREDTHS, 35640000, 35999999}};
            for (const Limit& l : limits)
                if (l.type == type && n >= l.from) n = l.last;
        }
        if (flags & TCF_FIELDS) n >>= 1;
        const int rate = type == TC_DF || type == TC_DF5994 || type == TC_DF5997 ? (type == TC_DF ? 30 : 60)
                                                                                 : PlainRate(type);
        if (n >= 10789200u) {
            t.h = 99, t.m = 59, t.s = 59, t.f = rate - 1;
        } else if (type == TC_DF) {
            t = DropSplit(n, 107892, 17982, 1798, 2, 30);
        } else if (type == TC_DF5994) {
            t = DropSplit(n, 215784, 35964, 3596, 4, 60);
        } else if (type == TC_DF5997) {
            t = DropSplit(n, 215892, 35982, 3598, 2, 60);
        } else {
            // Puts the skipped labels back before the plain division: 1199 becomes 1200, which is
            // 00:00:50 and frame 0.
            if (type == TC_2398DF) n += n / 1199;
            const uint32_t r = uint32_t(rate);
            t.h = int(n / (r * 3600)), t.m = int(n / (r * 60) % 60), t.s = int(n / r % 60), t.f = int(n % r);
        }
        // The two frames of a pair get the same number here: frames 24 and 25 both become 12.
        if (IsPairType(type) && (flags & TCF_FRAME_PAIRS)) t.f /= 2;
    }
    int fields[4] = {t.h, t.m, t.s, t.f};
    if (flags & TCF_FRAMES_FIRST) fields[0] = t.f, fields[1] = t.s, fields[2] = t.m, fields[3] = t.h;

    const uint32_t form = flags & TCF_FORM_MASK;
    if (form == TCF_PACKED) {
        uint32_t w;
        // The word is read even when TCF_PACKED_KEEP is clear, so output must already hold four
        // readable bytes. With that flag, the 7 bits outside the time fields survive the rewrite.
        std::memcpy(&w, output, 4);
        uint32_t out;
        if (flags & TCF_PACKED_HIGH) {
            out = uint32_t(t.f & 0x3F) << 7 | uint32_t(t.s & 0x3F) << 13 | uint32_t(t.m & 0x3F) << 20 |
                  uint32_t(t.h & 0x1F) << 26 | 1u << 19;
            if (type == TC_DF) out |= 1u << 31;
            if (flags & TCF_PACKED_KEEP) out |= w & 0x7F;
        } else {
            out = uint32_t(t.f & 0x3F) | uint32_t(t.s & 0x3F) << 6 | uint32_t(t.m & 0x3F) << 13 |
                  uint32_t(t.h & 0x1F) << 19 | 1u << 12;
            if (type == TC_DF) out |= 1u << 24;
            if (flags & TCF_PACKED_KEEP) out |= w & 0xFE000000u;
        }
        std::memcpy(output, &out, 4);
        return 0;
    }
    auto* bytes = static_cast<uint8_t*>(output);
    if (form == TCF_NUMBERS) {
        for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(fields[i]);
        return 0;
    }
    if (form == TCF_BCD) {
        for (int i = 0; i < 4; ++i) bytes[i] = ToBcd(fields[i]);
        if ((flags & TCF_BCD_DROP_BIT) && (type & 0x4)) bytes[0] |= 0x40;
        if (flags & TCF_BCD_BIT7) bytes[0] |= 0x80;
        return 0;
    }
    const TypeInfo info = Info(type);
    std::string text;
    const bool all = flags & TCF_ALL_FIELDS;
    int first = 0;
    if (!all)
        while (first < 3 && fields[first] == 0) ++first;
    for (int i = first; i < 4; ++i) {
        char digits[8];
        // The first field shown has no padding and later ones have two digits: 1800 frames of
        // TC_NDF with separators read "1:00:00", or "00:01:00:00" with TCF_ALL_FIELDS. The
        // remainder by 100 keeps each field to two digits and the text within 13 characters.
        std::snprintf(digits, sizeof digits, (all || i > first) ? "%02d" : "%d", fields[i] % 100);
        text += digits;
        if (i < 3 && (flags & TCF_SEPARATORS))
            text += i < 2 ? ':' : ((flags & TCF_COLON_FRAMES) ? ':' : info.separator);
    }
    if (flags & TCF_TYPE_LETTER) {
        text += ' ';
        text += info.letter;
    }
    std::snprintf(static_cast<char*>(output), 14, "%s", text.c_str());
    return 0;
}

int tctype2String(uint32_t type, char* buffer) {
    if (!buffer) return 0;
    // The longest name has 18 characters, which with its NUL fills the 19 bytes exactly.
    std::snprintf(buffer, 19, "%s", Info(type).name);
    if ((type & TCF_TYPE_MASK) == TC_IRIG) {
        static const char* const variants[] = {nullptr, " Type A", " Type B", " Type D", " Type E", " Type G", " Type H"};
        const uint32_t v = (type >> 24) & 0xF;
        // The range test keeps the null entry at 0 and values past the table away from strcat.
        if (v >= 1 && v <= 6) std::strcat(buffer, variants[v]);
    }
    return 0;
}

int tc2AddColons(char* destination, const char* digits, uint32_t flags) {
    if (!destination || !digits) return 0;
    char separator = ':';
    switch (flags & TCF_TYPE_MASK) {
    case TC_FILM: separator = '-'; break;
    case TC_DF:
    case TC_DF5994:
    case TC_DF5997: separator = ';'; break;
    case TC_PAL:
    case TC_PAL720P:
    case TC_IRIG: separator = '.'; break;
    case TC_HUNDREDTHS: separator = '^'; break;
    case TC_FILM128: separator = '_'; break;
    case TC_2398DF: separator = '+'; break;
    default: break;
    }
    const size_t length = std::strlen(digits);
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[i];
        const size_t remaining = length - i;  // digits from this one on
        // Pairs are formed from the right, and the type's own separator goes before the last pair:
        // for TC_DF, "01020304" becomes "01:02:03;04" and "12345" becomes "1:23;45".
        if (remaining > 1 && remaining % 2 == 1) out += remaining == 3 ? separator : ':';
    }
    if (flags & TCF_ALL_FIELDS) {
        // This path writes at least 12 bytes to destination, NUL included. The digits were already
        // copied into out, so both pointers may name the same buffer.
        std::strcpy(destination, "00:00:00:00");
        std::memcpy(destination, out.data(), out.size());
        if (out.size() > 11) destination[out.size()] = '\0';
    } else {
        std::memcpy(destination, out.data(), out.size());
        destination[out.size()] = '\0';
    }
    return 0;
}

int ub2String(uint32_t userBits, uint32_t, char* buffer) {
    if (!buffer) return 0;
    static const char digits[] = "0123456789ABCDEF";
    // Writes the highest nibble first and always eight digits, so 0x1A gives "0000001A".
    for (int i = 0; i < 8; ++i) buffer[i] = digits[(userBits >> (28 - 4 * i)) & 15];
    buffer[8] = '\0';
    return 0;
}

uint32_t ub2Value(const char* text, uint32_t, uint32_t* value) {
    uint32_t v = 0;
    if (text) {
        if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
        // Looks at no more than eight characters after the prefix. One that is not a hex digit
        // uses up a place but adds nothing, so "12-34" gives 0x1234. A null text gives 0.
        for (int i = 0; i < 8 && text[i]; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') v = (v << 4) | uint32_t(c - '0');
            else if (c >= 'A' && c <= 'F') v = (v << 4) | uint32_t(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f') v = (v << 4) | uint32_t(c - 'a' + 10);
        }
    }
    if (value) *value = v;
    return v;
}
