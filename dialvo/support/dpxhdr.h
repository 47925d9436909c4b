// The 2048-byte header of a DPX image file in its file form, read and written
// in host form: an "SDPX" header is big-endian, an "XPDS" one little-endian.
// A header without either magic reads as all ones and ignores writes.
#pragma once

#include <cstdint>
#include <string>

class DpxHdr {
public:
    static const uint32_t kHeaderSize = 2048;

    DpxHdr();
    DpxHdr(const DpxHdr& other);
    DpxHdr& operator=(const DpxHdr& other);

    bool valid() const;
    void init(uint32_t magic);
    const uint8_t* GetHdr() const { return mHeader; }
    uint8_t* GetHdr() { return mHeader; }
    uint32_t GetHdrSize() const { return kHeaderSize; }

#define DPX_U32(name, offset)             \
    uint32_t get_##name() const;  \
    void set_##name(uint32_t value);
#define DPX_U16(name, offset)             \
    uint16_t get_##name() const;  \
    void set_##name(uint16_t value);
#define DPX_U8(name, offset)             \
    uint8_t get_##name() const;  \
    void set_##name(uint8_t value);
#define DPX_FLOAT(name, offset)       \
    float get_##name() const; \
    void set_##name(float value);
#define DPX_TEXT(name, offset, width)               \
    std::string get_##name() const;  \
    void set_##name(const std::string& value);
#define DPX_E_U32(name, offset)                      \
    uint32_t get_##name(int element) const;  \
    void set_##name(uint32_t value, int element);
#define DPX_E_U16(name, offset)                      \
    uint16_t get_##name(int element) const;  \
    void set_##name(uint16_t value, int element);
#define DPX_E_U8(name, offset)                      \
    uint8_t get_##name(int element) const;  \
    void set_##name(uint8_t value, int element);
#define DPX_E_FLOAT(name, offset)                 \
    float get_##name(int element) const;  \
    void set_##name(float value, int element);
#define DPX_E_TEXT(name, offset, width)                        \
    std::string get_##name(int element) const;  \
    void set_##name(const std::string& value, int element);
#include "dpxhdrfields.h"
#undef DPX_U32
#undef DPX_U16
#undef DPX_U8
#undef DPX_FLOAT
#undef DPX_TEXT
#undef DPX_E_U32
#undef DPX_E_U16
#undef DPX_E_U8
#undef DPX_E_FLOAT
#undef DPX_E_TEXT

    std::string get_fi_time_stamp() const { return get_fi_create_time(); }
    void set_fi_time_stamp() {}
    void set_s2_ids(uint8_t rid, uint8_t sid, uint8_t tid);
    void get_s2_ids(uint8_t& rid, uint8_t& sid, uint8_t& tid) const;

    // Bytes of image data the header describes, limited by the file size
    // field (0 when that is 0); all ones for an unknown descriptor.
    uint32_t get_ii_image_size() const;

private:
    bool Swapped() const;
    uint32_t U32(uint32_t offset) const;
    void SetU32(uint32_t offset, uint32_t value);
    uint16_t U16(uint32_t offset) const;
    void SetU16(uint32_t offset, uint16_t value);
    std::string Text(uint32_t offset, uint32_t width) const;
    void SetText(uint32_t offset, uint32_t width, const std::string& value);
    static bool Element(int element) { return element >= 0 && element < 8; }

    uint8_t mHeader[kHeaderSize];
};
