// SMPTE ST 352 payload identifiers for the SDI outputs: the static builders
// the device services call per link, and one word with its fields.
#pragma once

#include <cstdint>

#include "zkr4enums.h"

// These names are all plain uint32_t, so the compiler accepts a rate where a channel is meant.
typedef uint32_t VPIDVersion;
typedef uint32_t VPIDStandard;
typedef uint32_t VPIDPictureRate;
typedef uint32_t VPIDSampling;
typedef uint32_t VPIDChannel;
typedef uint32_t VPIDDynamicRange;
typedef uint32_t VPIDBitDepth;

class CZKR4VPID {
public:
    CZKR4VPID() { Init(); }
    virtual ~CZKR4VPID() = default;

    void Init() { mVPID = 0; }
    void SetVPID(uint32_t value) { mVPID = value; }
    uint32_t GetVPID() const { return mVPID; }
    // Success replaces the whole word, so fields set by hand, such as the dynamic range, must be
    // set afterwards.
    bool SetVPID(ZKR4VideoFormat format, ZKR4FrameBufferFormat frameBufferFormat, bool progressivePicture,
                 bool aspect16x9, VPIDChannel channel);
    bool SetVPID(ZKR4VideoFormat format, bool progressivePicture, bool aspect16x9, bool dualLinkRGB, bool rgb12Bit,
                 bool levelB, VPIDChannel channel);

    // The accessors give a field by its lowest bit and its unshifted mask. Values are the raw
    // codes, with no check that a code is defined.
    void SetVersion(VPIDVersion v) { Field(31, 1, v); }
    VPIDVersion GetVersion() const { return Get(31, 1); }
    void SetStandard(VPIDStandard v) { Field(24, 0x7F, v); }
    VPIDStandard GetStandard() const { return Get(24, 0x7F); }
    void SetProgressiveTransport(bool v) { Field(23, 1, v); }
    bool GetProgressiveTransport() const { return Get(23, 1); }
    void SetProgressivePicture(bool v) { Field(22, 1, v); }
    bool GetProgressivePicture() const { return Get(22, 1); }
    void SetPictureRate(VPIDPictureRate v) { Field(16, 0xF, v); }
    VPIDPictureRate GetPictureRate() const { return Get(16, 0xF); }
    void SetImageAspect16x9(bool v) { Field(15, 1, v); }
    bool GetImageAspect16x9() const { return Get(15, 1); }
    void SetSampling(VPIDSampling v) { Field(8, 0xF, v); }
    VPIDSampling GetSampling() const { return Get(8, 0xF); }
    void SetChannel(VPIDChannel v) { Field(6, 3, v); }
    VPIDChannel GetChannel() const { return Get(6, 3); }
    // Bits 3 and 4, which the static builders leave zero.
    void SetDynamicRange(VPIDDynamicRange v) { Field(3, 3, v); }
    VPIDDynamicRange GetDynamicRange() const { return Get(3, 3); }
    void SetBitDepth(VPIDBitDepth v) { Field(0, 3, v); }
    VPIDBitDepth GetBitDepth() const { return Get(0, 3); }

    // False, with the destination untouched, for a null destination or a
    // format without an identifier.
    static bool SetVPIDData(uint32_t* vpid, ZKR4VideoFormat format, bool progressivePicture, bool aspect16x9,
                            bool dualLinkRGB, bool rgb12Bit, bool levelB, VPIDChannel channel);
    static bool SetVPIDData(uint32_t* vpid, ZKR4VideoFormat format, ZKR4FrameBufferFormat frameBufferFormat,
                            bool progressivePicture, bool aspect16x9, VPIDChannel channel);

private:
    // Clears the field, then writes the value cut to the mask, so an oversized value cannot spill
    // into its neighbours: a rate of 0x17 is stored as 7. The other bits are kept.
    void Field(int shift, uint32_t mask, uint32_t value) { mVPID = (mVPID & ~(mask << shift)) | ((value & mask) << shift); }
    // Returns the field moved down to bit 0: from 0x85C70001, shift 24 and mask 0x7F give 5.
    uint32_t Get(int shift, uint32_t mask) const { return (mVPID >> shift) & mask; }

    // The complete word, in the bit layout that the static builders produce.
    uint32_t mVPID;
};
