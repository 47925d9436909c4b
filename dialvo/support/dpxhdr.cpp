/*
 * Keeps a DPX header as raw bytes and gives typed access to its fields in either byte order. The
 * magic at the start decides everything: it tells whether the header is valid and whether numbers
 * must be swapped. The macros below turn the entries of dpxhdrfields.h into getter and setter
 * pairs built on U32, U16 and Text. With an invalid magic those getters return all ones or the
 * float marker and those setters do nothing, so a usable magic must be in place before fields are
 * set.
 */
#include "dpxhdr.h"

#include <cstring>

namespace {
// Image element records repeat at this distance: a field of element 2 lies 144 bytes after the
// same field of element 0.
const uint32_t kElementStride = 72;
// This is 2 to the 32nd, the value an all-ones 32-bit integer takes when converted to float.
const float kInvalidFloat = 4294967296.0f;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }

// Copying the bytes moves the bit pattern without a numeric conversion and without breaking the
// aliasing rules.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
}  // namespace

// A new header is zeroed but already valid, and big-endian, so its setters swap on this host.
DpxHdr::DpxHdr() : mHeader{} { std::memcpy(mHeader, "SDPX", 4); }

DpxHdr::DpxHdr(const DpxHdr& other) { std::memcpy(mHeader, other.mHeader, kHeaderSize); }

DpxHdr& DpxHdr::operator=(const DpxHdr& other) {
    // memmove allows source and destination to be the same, so self-assignment needs no test.
    std::memmove(mHeader, other.mHeader, kHeaderSize);
    return *this;
}

bool DpxHdr::valid() const { return std::memcmp(mHeader, "SDPX", 4) == 0 || std::memcmp(mHeader, "XPDS", 4) == 0; }

// Stores the magic in host order and leaves the other bytes as they are. 0x53445058 is stored here
// as XPDS, which selects unswapped access; fields already present are not converted.
void DpxHdr::init(uint32_t magic) { std::memcpy(mHeader, &magic, 4); }

// On this little-endian host a big-endian header is the swapped one.
bool DpxHdr::Swapped() const { return std::memcmp(mHeader, "SDPX", 4) == 0; }

uint32_t DpxHdr::U32(uint32_t offset) const {
    if (!valid())
        return 0xFFFFFFFFu;
    uint32_t v;
    // The copy works at any offset, whatever its alignment.
    std::memcpy(&v, mHeader + offset, 4);
    return Swapped() ? Swap32(v) : v;
}

void DpxHdr::SetU32(uint32_t offset, uint32_t value) {
    if (!valid())
        return;
    if (Swapped())
        value = Swap32(value);
    std::memcpy(mHeader + offset, &value, 4);
}

uint16_t DpxHdr::U16(uint32_t offset) const {
    if (!valid())
        return 0xFFFF;
    uint16_t v;
    std::memcpy(&v, mHeader + offset, 2);
    return Swapped() ? Swap16(v) : v;
}

void DpxHdr::SetU16(uint32_t offset, uint16_t value) {
    if (!valid())
        return;
    if (Swapped())
        value = Swap16(value);
    std::memcpy(mHeader + offset, &value, 2);
}

std::string DpxHdr::Text(uint32_t offset, uint32_t width) const {
    if (!valid())
        return std::string(width, '\xFF');
    const char* field = reinterpret_cast<const char*>(mHeader + offset);
    // Text that fills its field has no terminator, so the search for one stops at the width.
    return std::string(field, strnlen(field, width));
}

void DpxHdr::SetText(uint32_t offset, uint32_t width, const std::string& value) {
    if (!valid())
        return;
    // The terminator is written only if it fits. In a field of 8, "abc" writes 4 bytes and leaves
    // the other 4 unchanged, while 8 or more characters fill the field with no terminator.
    size_t n = value.size() + 1 <= width ? value.size() + 1 : width;
    std::memcpy(mHeader + offset, value.c_str(), n);
}

#define DPX_U32(name, offset) \
    uint32_t DpxHdr::get_##name() const { return U32(offset); } \
    void DpxHdr::set_##name(uint32_t value) { SetU32(offset, value); }
#define DPX_U16(name, offset) \
    uint16_t DpxHdr::get_##name() const { return U16(offset); } \
    void DpxHdr::set_##name(uint16_t value) { SetU16(offset, value); }
#define DPX_U8(name, offset) \
    uint8_t DpxHdr::get_##name() const { return valid() ? mHeader[offset] : 0xFF; } \
    void DpxHdr::set_##name(uint8_t value) { if (valid()) mHeader[offset] = value; }
// The getter tests validity itself, because the all-ones result of U32 would turn into a NaN
// rather than the marker.
#define DPX_FLOAT(name, offset) \
    float DpxHdr::get_##name() const { return valid() ? BitsFloat(U32(offset)) : kInvalidFloat; } \
    void DpxHdr::set_##name(float value) { SetU32(offset, FloatBits(value)); }
#define DPX_TEXT(name, offset, width) \
    std::string DpxHdr::get_##name() const { return Text(offset, width); } \
    void DpxHdr::set_##name(const std::string& value) { SetText(offset, width, value); }
#define DPX_E_U32(name, offset) \
    uint32_t DpxHdr::get_##name(int e) const { return Element(e) ? U32(offset + e * kElementStride) : 0xFFFFFFFFu; } \
    void DpxHdr::set_##name(uint32_t value, int e) { if (Element(e)) SetU32(offset + e * kElementStride, value); }
#define DPX_E_U16(name, offset) \
    uint16_t DpxHdr::get_##name(int e) const { return Element(e) ? U16(offset + e * kElementStride) : 0xFFFF; } \
    void DpxHdr::set_##name(uint16_t value, int e) { if (Element(e)) SetU16(offset + e * kElementStride, value); }
// These read and write the bytes directly, so they need the validity test that U32 and SetU32 make
// for the wider fields.
#define DPX_E_U8(name, offset) \
    uint8_t DpxHdr::get_##name(int e) const { \
        return Element(e) && valid() ? mHeader[offset + e * kElementStride] : 0xFF; \
    } \
    void DpxHdr::set_##name(uint8_t value, int e) { \
        if (Element(e) && valid()) mHeader[offset + e * kElementStride] = value; \
    }
#define DPX_E_FLOAT(name, offset) \
    float DpxHdr::get_##name(int e) const { \
        return Element(e) && valid() ? BitsFloat(U32(offset + e * kElementStride)) : kInvalidFloat; \
    } \
    void DpxHdr::set_##name(float value, int e) { if (Element(e)) SetU32(offset + e * kElementStride, FloatBits(value)); }
#define DPX_E_TEXT(name, offset, width) \
    std::string DpxHdr::get_##name(int e) const { \
        return Element(e) ? Text(offset + e * kElementStride, width) : std::string(width, '\xFF'); \
    } \
    void DpxHdr::set_##name(const std::string& value, int e) { \
        if (Element(e)) SetText(offset + e * kElementStride, width, value); \
    }
#include "dpxhdrfields.h"

// Single bytes have no byte order, so these two work whatever the magic is.
void DpxHdr::set_s2_ids(uint8_t rid, uint8_t sid, uint8_t tid) {
    mHeader[672] = rid;
    mHeader[673] = sid;
    mHeader[674] = tid;
}

void DpxHdr::get_s2_ids(uint8_t& rid, uint8_t& sid, uint8_t& tid) const {
    rid = mHeader[672];
    sid = mHeader[673];
    tid = mHeader[674];
}

uint32_t DpxHdr::get_ii_image_size() const {
    uint64_t pixels = get_ii_pixels(), lines = get_ii_lines(), size;
    // Descriptor 50 takes 4 bytes a pixel and 100 takes 8 bytes for 3 pixels: 1920 by 1080 gives
    // 8294400 or 5529600. Multiplying before dividing keeps the fraction, and 64 bits leave room
    // for products beyond 32.
    switch (get_ie_descriptor(0)) {
    case 50: size = pixels * lines * 4; break;
    case 100: size = pixels * lines * 8 / 3; break;
    default: return 0xFFFFFFFFu;
    }
    uint32_t fileSize = get_fi_file_size();
    if (fileSize == 0)
        return 0;
    uint32_t offset = get_fi_image_offset();
    // An image offset past the end of the file leaves no room instead of wrapping round. The
    // result is capped by what the file can hold: with a size of 8000000 and offset 2048, the
    // 8294400 above becomes 7997952.
    uint64_t room = offset <= fileSize ? fileSize - offset : 0;
    return uint32_t(size < room ? size : room);
}
