// Host identity, component look-ups and the image-description extensions
// ('colr', 'gama', 'fiel', 'pasp', 'clap', 'Rnge', 'DpxE'), kept in host order
// in memory and big-endian inside descriptions.
#pragma once

#include <cstdint>

#include "vyxicm.h"

// The members add up to 10 bytes, but with a four-byte OSType ordinary alignment rounds sizeof up
// to 12, so a size taken from sizeof counts two bytes past matrix.
struct NCLCColorInfoImageDescriptionExtension {
  OSType colorParamType;
  uint16_t primaries;
  uint16_t transferFunction;
  uint16_t matrix;
};
// Both members are single bytes, so the layout is the same in host and big-endian order.
struct FieldInfoImageDescriptionExtension {
  uint8_t fieldCount;
  uint8_t fieldOrderings;
};
// The two numbers count as a ratio: 10 over 11 describes pixels slightly narrower than they are
// high.
struct PixelAspectRatioImageDescriptionExtension {
  uint32_t hSpacing;
  uint32_t vSpacing;
};
// Each quantity is a fraction of an N and a D member, so a usable D is not zero. The members are
// signed because the offsets can point either way from the picture's centre.
struct CleanApertureImageDescriptionExtension {
  int32_t cleanApertureWidthN, cleanApertureWidthD;
  int32_t cleanApertureHeightN, cleanApertureHeightD;
  int32_t horizOffN, horizOffD;
  int32_t vertOffN, vertOffD;
};
// Fixed is 16.16: a gamma of 2.2 is held as 144179, which is 2.2 * 65536 cut to a whole number.
typedef Fixed GammaImageDescriptionExtension;
// This and the next typedef are one and the same type to the compiler, so passing one to the
// other's function compiles without complaint.
typedef uint32_t RangeImageDescriptionExtension;
typedef uint32_t DpxEImageDescriptionExtension;

extern const NCLCColorInfoImageDescriptionExtension kImColorParamsHD, kImColorParamsNTSC, kImColorParamsPAL;
extern const FieldInfoImageDescriptionExtension kImFieldsNTSC, kImFieldsPAL, kImFieldsHDi, kImFieldsProg,
    kImFieldUnknown;
extern const PixelAspectRatioImageDescriptionExtension kImAspectNTSC, kImAspectNTSC_AE, kImAspectPAL,
    kImAspectPAL_AE, kImAspectHD;
extern const CleanApertureImageDescriptionExtension kImApertureNTSC, kImAperturePAL, kImApertureHD1080,
    kImApertureHD720;
extern const Fixed kImGamma601;

// 10-bit RGB frame byte order of a 'DpxE' extension.
enum { kDpxELittleEndian = 0 };

OSType GetCurrentAppID();
OSErr GetQuickTimeVersion(uint32_t* version);
Component FindSpecifiedComponent(OSType type, OSType subType, OSType manufacturer);
bool ComponentHasOpenInstance(OSType type, OSType subType, OSType manufacturer);
bool IsHostLittleEndian();

OSErr AddImageDescExtension(ImageDescriptionHandle desc, OSType type, long size, const void* data);
OSErr RemoveImageDescExtension(ImageDescriptionHandle desc, OSType type, long index);
OSErr GetImageDescriptionExtensionData(ImageDescriptionHandle desc, OSType type, Handle* out);
OSErr GetImageInfo(ImageDescriptionHandle desc, Fixed* gamma, int16_t* matrix);
OSErr GetFieldExtData(ImageDescriptionHandle desc, uint8_t* fieldCount, uint8_t* fieldDetail);
OSErr GetRangeExtData(ImageDescriptionHandle desc, uint32_t* range);
OSErr GetDpxEExtData(ImageDescriptionHandle desc, uint32_t* byteOrder);

// The swap functions take a non-const reference, so the kIm constants above can't be passed
// directly: copy one first and swap the copy.
NCLCColorInfoImageDescriptionExtension& EndianSwapNCLC(NCLCColorInfoImageDescriptionExtension& e);
GammaImageDescriptionExtension& EndianSwapGAMA(GammaImageDescriptionExtension& e);
FieldInfoImageDescriptionExtension& EndianSwapFIEL(FieldInfoImageDescriptionExtension& e);
RangeImageDescriptionExtension& EndianSwapRNGE(RangeImageDescriptionExtension& e);
DpxEImageDescriptionExtension& EndianSwapDpxE(DpxEImageDescriptionExtension& e);
PixelAspectRatioImageDescriptionExtension& EndianSwapPASP(PixelAspectRatioImageDescriptionExtension& e);
CleanApertureImageDescriptionExtension& EndianSwapCLAP(CleanApertureImageDescriptionExtension& e);

const char* GetNclcMatrixString(int code);
const char* GetNclcPrimariesString(int code);
const char* GetNclcTransferFunctionString(int code);
