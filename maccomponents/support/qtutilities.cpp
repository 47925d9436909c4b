/*
 * Looks up components and the running application, and reads, writes and names the extensions of
 * image descriptions. The extension readers share one path: count the entries of a type, fetch the
 * last one, copy a bounded number of bytes, then swap them from big-endian to host order. When an
 * extension is absent they still fill in defaults, while the returned error tells that it was
 * absent.
 */
#include "qtutilities.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The order is type, primaries, transfer function, matrix, in host byte order. The PAL record {5,
// 2, 6} thus means EBU 3213 primaries, an unknown transfer function and the ITU-R 601 matrix.
const NCLCColorInfoImageDescriptionExtension kImColorParamsHD = {VyxFourCC("nclc"), 1, 1, 1};
const NCLCColorInfoImageDescriptionExtension kImColorParamsNTSC = {VyxFourCC("nclc"), 6, 2, 6};
const NCLCColorInfoImageDescriptionExtension kImColorParamsPAL = {VyxFourCC("nclc"), 5, 2, 6};
// Field count first, then the field ordering detail.
const FieldInfoImageDescriptionExtension kImFieldsNTSC = {2, 14};
const FieldInfoImageDescriptionExtension kImFieldsPAL = {2, 9};
const FieldInfoImageDescriptionExtension kImFieldsHDi = {2, 9};
const FieldInfoImageDescriptionExtension kImFieldsProg = {1, 0};
const FieldInfoImageDescriptionExtension kImFieldUnknown = {0, 0};
const PixelAspectRatioImageDescriptionExtension kImAspectNTSC = {10, 11};
const PixelAspectRatioImageDescriptionExtension kImAspectNTSC_AE = {648, 720};
const PixelAspectRatioImageDescriptionExtension kImAspectPAL = {59, 54};
const PixelAspectRatioImageDescriptionExtension kImAspectPAL_AE = {768, 720};
const PixelAspectRatioImageDescriptionExtension kImAspectHD = {1, 1};
// Four fractions: width, height, horizontal offset and vertical offset. This one reads 704/1 by
// 480/1 with both offsets 0/1.
const CleanApertureImageDescriptionExtension kImApertureNTSC = {704, 1, 480, 1, 0, 1, 0, 1};
const CleanApertureImageDescriptionExtension kImAperturePAL = {702, 1, 576, 1, 0, 1, 0, 1};
const CleanApertureImageDescriptionExtension kImApertureHD1080 = {1888, 1, 1062, 1, 0, 1, 0, 1};
const CleanApertureImageDescriptionExtension kImApertureHD720 = {1248, 1, 702, 1, 0, 1, 0, 1};
// 16.16 fixed point: 2 + 0x3333 / 65536 is about 2.2.
const Fixed kImGamma601 = 0x00023333;

namespace {
// Swaps unconditionally, so applying it twice restores the value: 1 becomes 0x01000000 and then 1
// again.
uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Swap16(uint16_t v) { return __builtin_bswap16(v); }

// The data of the last extension of the type, at most n bytes; the lookup's
// result (-1 when absent) and the bytes read.
OSErr LastExtension(ImageDescriptionHandle desc, OSType type, void* out, long n, long* got) {
  *got = 0;
  Handle h = nullptr;
  const OSErr e = GetImageDescriptionExtensionData(desc, type, &h);
  if (e != noErr) return e;
  *got = std::min<long>(GetHandleSize(h), n);
  // A short extension fills only the front of out, so callers must check got before they use the
  // bytes.
  std::memcpy(out, h->data, size_t(*got));
  // For an oversized extension got reports its full size, not the bytes copied. With n = 10 and 18
  // bytes stored, 10 are copied and got is 18, which still passes a test for at least 10.
  if (GetHandleSize(h) > n) *got = GetHandleSize(h);
  DisposeHandle(h);
  return noErr;
}
}  // namespace

OSType GetCurrentAppID() {
  ProcessSerialNumber psn{};
  GetCurrentProcess(&psn);
  unsigned char name[256] = {};
  ProcessInfoRec info{};
  info.processInfoLength = sizeof info;
  // The name comes back as a Pascal string, so 256 bytes cover the length byte and up to 255
  // characters.
  info.processName = reinterpret_cast<char*>(name);
  const OSErr e = GetProcessInformation(&psn, &info);
  if (e != noErr) {
    std::printf("Error %d returned from GetProcessInformation()!\n", e);
    return VyxFourCC("????");
  }
  if (info.processType == VyxFourCC("APPL")) {
    if (info.processSignature == VyxFourCC("QT32")) return VyxFourCC("FXTC");
    if (info.processSignature != VyxFourCC("????")) return info.processSignature;
  }
  if (info.processType == VyxFourCC("FNDR") && info.processSignature == VyxFourCC("MACS")) return VyxFourCC("FNDR");
  const char kAdobe[] = "Adobe QT32 Server";
  // Compares the length byte with 17 before the characters, so a longer name with the same
  // beginning does not match.
  if (name[0] == sizeof kAdobe - 1 && std::memcmp(name + 1, kAdobe, sizeof kAdobe - 1) == 0) return VyxFourCC("FXTC");
  return VyxFourCC("????");
}

OSErr GetQuickTimeVersion(uint32_t* version) {
  long v = 0;
  const OSErr e = Gestalt(VyxFourCC("qtim"), &v);
  if (e == noErr && version) *version = uint32_t(v);
  return e;
}

// Returns the first match, or 0 if there is none. A zero manufacturer matches any.
Component FindSpecifiedComponent(OSType type, OSType subType, OSType manufacturer) {
  const ComponentDescription cd{type, subType, manufacturer, 0, 0};
  return FindNextComponent(0, &cd);
}

bool ComponentHasOpenInstance(OSType type, OSType subType, OSType manufacturer) {
  const Component c = FindSpecifiedComponent(type, subType, manufacturer);
  return c != 0 && CountComponentInstances(c) > 0;
}

bool IsHostLittleEndian() {
  const uint16_t one = 1;
  uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Keeps at most one extension of a type: an existing one makes the call return -1 and stays
// unchanged. Null data with a positive size adds zero bytes.
OSErr AddImageDescExtension(ImageDescriptionHandle desc, OSType type, long size, const void* data) {
  long count = 0;
  OSErr e = CountImageDescriptionExtensionType(desc, long(type), &count);
  if (e != noErr) return e;
  if (count > 0) return -1;
  Handle h = NewHandleClear(size);
  if (h == nullptr) return memFullErr;
  if (size > 0 && data) std::memcpy(h->data, data, size_t(size));
  e = AddImageDescriptionExtension(desc, h, long(type));
  DisposeHandle(h);
  return e;
}

// Index 0 removes all entries of the type, a negative index the last one, and an index beyond the
// count the first one. With three entries, -1 removes number 3, 2 removes number 2 and 5 removes
// number 1.
OSErr RemoveImageDescExtension(ImageDescriptionHandle desc, OSType type, long index) {
  if (desc == nullptr || GetHandleSize(desc) == 0) return paramErr;
  long n = 0;
  OSErr e = CountImageDescriptionExtensionType(desc, long(type), &n);
  if (e != noErr) return e;
  if (index == 0) {
    e = noErr;
    // Goes from the last entry down, because removing one shifts the numbers of those after it.
    for (long k = n; k >= 1; --k) e = RemoveImageDescriptionExtension(desc, long(type), k);
    return e;
  }
  // With nothing to remove, the call is still made so that the caller gets the service's own
  // error.
  if (n == 0) return RemoveImageDescriptionExtension(desc, long(type), 1);
  const long which = index < 0 ? n : index > n ? 1 : index;
  return RemoveImageDescriptionExtension(desc, long(type), which);
}

// Fetches the last extension of the type, whose number equals the count. On success the caller
// owns the handle and must dispose of it; out is null if the type is absent.
OSErr GetImageDescriptionExtensionData(ImageDescriptionHandle desc, OSType type, Handle* out) {
  if (out == nullptr) return paramErr;
  *out = nullptr;
  long n = 0;
  const OSErr e = CountImageDescriptionExtensionType(desc, long(type), &n);
  if (e != noErr) return e;
  if (n == 0) return -1;
  const OSErr got = GetImageDescriptionExtension(desc, out, long(type), n);
  if (got != noErr) return got;
  return *out ? OSErr(noErr) : OSErr(-1);
}

// The outputs are filled in even when an error is returned, as the result is that of the last
// lookup made. With neither extension present, gamma is 144179 (about 2.2), matrix is 6 and the
// result is -1.
OSErr GetImageInfo(ImageDescriptionHandle desc, Fixed* gamma, int16_t* matrix) {
  bool haveGamma = false, haveMatrix = false;
  uint8_t colr[10];
  long got = 0;
  OSErr e = LastExtension(desc, VyxFourCC("colr"), colr, sizeof colr, &got);
  if (e == noErr && got >= 10) {
    NCLCColorInfoImageDescriptionExtension nclc;
    // Copied field by field from the packed 10-byte layout, because the compiler may pad the
    // structure.
    std::memcpy(&nclc.colorParamType, colr, 4);
    std::memcpy(&nclc.primaries, colr + 4, 2);
    std::memcpy(&nclc.transferFunction, colr + 6, 2);
    std::memcpy(&nclc.matrix, colr + 8, 2);
    EndianSwapNCLC(nclc);
    if (nclc.colorParamType == VyxFourCC("nclc")) {
      if (matrix) *matrix = int16_t(nclc.matrix);
      haveMatrix = true;
      // Only transfer function 1 settles the gamma here, at 145636 / 65536, about 2.222. Any other
      // code leaves it to the gama extension while the matrix is kept.
      if (nclc.transferFunction == 1) {
        if (gamma) *gamma = 145636;
        haveGamma = true;
      }
    }
  }
  if (!haveGamma) {
    Fixed g;
    e = LastExtension(desc, VyxFourCC("gama"), &g, 4, &got);
    if (e == noErr && got >= 4) {
      if (gamma) *gamma = Fixed(Swap32(uint32_t(g)));
      haveGamma = true;
    }
  }
  if (!haveGamma && gamma) *gamma = 144179;
  if (!haveMatrix && matrix) *matrix = 6;
  return e;
}

// Without a usable extension the height decides: 720 lines give {1, 0}, 576 or 1080 give {2, 9},
// and 486 give {2, 14}. A null description counts as height 0 and ends in the last case.
OSErr GetFieldExtData(ImageDescriptionHandle desc, uint8_t* fieldCount, uint8_t* fieldDetail) {
  uint8_t fiel[2];
  long got = 0;
  const OSErr e = LastExtension(desc, VyxFourCC("fiel"), fiel, 2, &got);
  if (e != noErr || got < 2) {
    const ImageDescription* id = VyxImageDesc(desc);
    const int h = id ? id->height : 0;
    if (h >= 701 && h <= 799) {
      fiel[0] = 1;
      fiel[1] = 0;
    } else if (h > 529) {
      fiel[0] = 2;
      fiel[1] = 9;
    } else {
      fiel[0] = 2;
      fiel[1] = 14;
    }
  }
  if (fieldCount) *fieldCount = fiel[0];
  if (fieldDetail) *fieldDetail = fiel[1];
  return e;
}

// The stored word is big-endian, whereas fallback is already in host order and is not swapped.
static OSErr Word32Ext(ImageDescriptionHandle desc, OSType type, uint32_t fallback, uint32_t* out) {
  uint32_t v;
  long got = 0;
  const OSErr e = LastExtension(desc, type, &v, 4, &got);
  if (out) *out = e == noErr && got >= 4 ? Swap32(v) : fallback;
  return e;
}

OSErr GetRangeExtData(ImageDescriptionHandle desc, uint32_t* range) {
  return Word32Ext(desc, VyxFourCC("Rnge"), 0, range);
}

OSErr GetDpxEExtData(ImageDescriptionHandle desc, uint32_t* byteOrder) {
  return Word32Ext(desc, VyxFourCC("DpxE"), 1, byteOrder);
}

// Swaps in place and returns the same object, so it works in either direction and can be used
// inside an expression.
NCLCColorInfoImageDescriptionExtension& EndianSwapNCLC(NCLCColorInfoImageDescriptionExtension& e) {
  e.colorParamType = Swap32(e.colorParamType);
  e.primaries = Swap16(e.primaries);
  e.transferFunction = Swap16(e.transferFunction);
  e.matrix = Swap16(e.matrix);
  return e;
}
GammaImageDescriptionExtension& EndianSwapGAMA(GammaImageDescriptionExtension& e) {
  e = Fixed(Swap32(uint32_t(e)));
  return e;
}
// Both fields are single bytes, so there is no byte order to change.
FieldInfoImageDescriptionExtension& EndianSwapFIEL(FieldInfoImageDescriptionExtension& e) { return e; }
RangeImageDescriptionExtension& EndianSwapRNGE(RangeImageDescriptionExtension& e) {
  e = Swap32(e);
  return e;
}
DpxEImageDescriptionExtension& EndianSwapDpxE(DpxEImageDescriptionExtension& e) {
  e = Swap32(e);
  return e;
}
PixelAspectRatioImageDescriptionExtension& EndianSwapPASP(PixelAspectRatioImageDescriptionExtension& e) {
  e.hSpacing = Swap32(e.hSpacing);
  e.vSpacing = Swap32(e.vSpacing);
  return e;
}
// The eight fields are all 32-bit words, so one loop over their addresses swaps them, going
// through unsigned to keep the bit patterns of negative offsets.
CleanApertureImageDescriptionExtension& EndianSwapCLAP(CleanApertureImageDescriptionExtension& e) {
  int32_t* w[] = {&e.cleanApertureWidthN, &e.cleanApertureWidthD, &e.cleanApertureHeightN, &e.cleanApertureHeightD,
                  &e.horizOffN,           &e.horizOffD,           &e.vertOffN,             &e.vertOffD};
  for (int32_t* p : w) *p = int32_t(Swap32(uint32_t(*p)));
  return e;
}

// Code 2 is a defined value meaning unknown and has its own name, distinct from the default for
// unlisted codes. The strings are literals and must not be freed.
const char* GetNclcMatrixString(int code) {
  switch (code) {
    case 1: return "kQTMatrix_ITU_R_709_2";
    case 2: return "kQTMatrix_Unknown";
    case 6: return "kQTMatrix_ITU_R_601_4";
    case 7: return "kQTMatrix_SMPTE_240M_1995";
    default: return "Unknown matrix";
  }
}

const char* GetNclcPrimariesString(int code) {
  switch (code) {
    case 1: return "kQTPrimaries_ITU_R709_2";
    case 2: return "kQTPrimaries_Unknown";
    case 5: return "kQTPrimaries_EBU_3213";
    case 6: return "kQTPrimaries_SMPTE_C";
    default: return "Unknown primary";
  }
}

const char* GetNclcTransferFunctionString(int code) {
  switch (code) {
    case 1: return "kQTTransferFunction_ITU_R709_2";
    case 2: return "kQTTransferFunction_Unknown";
    case 7: return "kQTTransferFunction_SMPTE_240M_1995";
    default: return "Unknown transfer function";
  }
}
