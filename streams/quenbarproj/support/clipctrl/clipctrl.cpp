/*
 * Handles clip names held in fixed eight-character, space-padded fields, and keeps a processor
 * feature word. The public overloads only adapt char and unsigned char pointers, then forward to
 * one shared helper per operation in the unnamed namespace, so a change of behaviour belongs in
 * the helper. The helpers work in place on the caller's memory and keep no state. The feature word
 * is the one shared variable, filled on first request.
 */
#include "clipctrl.h"

#include "qbutil.h"

#include <cstring>
#include <strings.h>

uint32_t CPUFeatureFlagsIntern = 0;

namespace {

using uchar = unsigned char;

// Writes nine bytes whatever the source length, so d needs CLIP_FIELD + 1. Control characters
// become spaces and longer names are cut: "AB\n" gives "AB" followed by six spaces and the
// terminator.
int CopyClip(uchar* d, const uchar* s) {
    if (!d) return -1;
    if (!s) return -2;
    int i = 0;
    for (; i < CLIP_FIELD && s[i]; ++i) d[i] = s[i] < 32 ? ' ' : s[i];
    for (; i < CLIP_FIELD; ++i) d[i] = ' ';
    d[CLIP_FIELD] = 0;
    return 0;
}

bool Blank(uchar c) { return c == ' ' || c == 0; }

// Zero means a match and any other result a mismatch or null argument; the sign gives no sort
// order. Characters of name past the eighth are ignored.
int CompareClip(const uchar* field, const uchar* name) {
    if (!field) return -1;
    if (!name) return -2;
    for (int i = 0; i < CLIP_FIELD; ++i) {
        if (!name[i]) {
            for (int j = i; j < CLIP_FIELD; ++j)
                if (!Blank(field[j])) return 1;
            return 0;
        }
        // The field ended first, so name may go on with spaces only.
        if (!field[i]) {
            for (int j = i; j < CLIP_FIELD && name[j]; ++j)
                if (!Blank(name[j])) return -11;
            return 0;
        }
        if (field[i] != name[i]) return 1;
    }
    return 0;
}

// A control character ends the name and blanks the rest, except in first place, where it becomes
// '?' and the scan goes on. The buffer needs length + 1 bytes.
int Pad(uchar* b, int length) {
    if (!b) return -1;
    if (length == 0) length = CLIP_FIELD;
    for (int i = 0; i < length; ++i) {
        if (b[i] >= 1 && b[i] <= 31) {
            if (i == 0) {
                b[0] = '?';
                continue;
            }
            for (int j = i; j < length; ++j) b[j] = ' ';
            break;
        }
    }
    b[length] = 0;
    return 0;
}

// Walks back from b[length], zeroing spaces and control characters until a printable one, so "AB"
// plus six spaces with length 8 becomes "AB".
int Term(uchar* b, int length) {
    if (!b) return -1;
    b[length] = 0;
    for (int i = length; i >= 0; --i) {
        if (b[i] > ' ') break;
        b[i] = 0;
    }
    return 0;
}

int Special(const char* name) {
    if (!name) return 0;
    struct Reserved {
        const char* text;
        size_t count;
    };
    // Each count limits the comparison to a prefix, so "::testcard" is reserved through "::Test".
    static const Reserved reserved[] = {{"::Test", 6}, {"::VTR_TC", 8}, {"::Black", 7}, {"::Bars", 6},
                                        {"::Film", 6}, {"::Edit", 6},   {"::Specia", 8}};
    for (const Reserved& r : reserved)
        if (strncasecmp(name, r.text, r.count) == 0) return 1;
    return 0;
}

int Writable(const char* path) {
    if (!path || !*path) return 0;
    char ext[QB_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    return strncasecmp(ext, ".hdr", 4) == 0 || strcasecmp(ext, ".dhdr") == 0 || strncasecmp(ext, ".rtin", 5) == 0 ||
                   strncasecmp(ext, ".rtindex", 8) == 0
               ? 1
               : 0;
}

const uchar* U(const char* p) { return reinterpret_cast<const uchar*>(p); }
uchar* U(char* p) { return reinterpret_cast<uchar*>(p); }
const char* C(const uchar* p) { return reinterpret_cast<const char*>(p); }

}  // namespace

int strcpyClip(char* d, const char* s) { return CopyClip(U(d), U(s)); }
int strcpyClip(unsigned char* d, const char* s) { return CopyClip(d, U(s)); }
int strcpyClip(char* d, const unsigned char* s) { return CopyClip(U(d), s); }
int strcpyClip(unsigned char* d, const unsigned char* s) { return CopyClip(d, s); }
int strcmpClip(const char* f, const char* n) { return CompareClip(U(f), U(n)); }
int strcmpClip(const unsigned char* f, const char* n) { return CompareClip(f, U(n)); }
int strcmpClip(const char* f, const unsigned char* n) { return CompareClip(U(f), n); }
int strcmpClip(const unsigned char* f, const unsigned char* n) { return CompareClip(f, n); }
int padClip(char* b, int length) { return Pad(U(b), length); }
int padClip(unsigned char* b, int length) { return Pad(b, length); }
int termClip(char* b, int length) { return Term(U(b), length); }
int termClip(unsigned char* b, int length) { return Term(b, length); }
int IsSpecialClip(const char* name) { return Special(name); }
int IsSpecialClip(const unsigned char* name) { return Special(C(name)); }
int IsWritableClip(const char* path) { return Writable(path); }
int IsWritableClip(const unsigned char* path) { return Writable(C(path)); }

uint32_t CPUFeatureFlags() {
    // Zero stands for "not set up yet".
    if (CPUFeatureFlagsIntern == 0) CPUSetupFeatureFlag();
    return CPUFeatureFlagsIntern;
}

uint32_t CPUSetupFeatureFlag() {
    CPUFeatureFlagsIntern = 0x06809213u;
    return CPUFeatureFlagsIntern;
}
