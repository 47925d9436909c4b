// The subtypes the transfer decompressor registers under and the codec
// information each publishes as its 'cdci' resource.
#include <cstring>

#include "velko.h"

namespace velko {

namespace {

// Codes spelled in this form have exactly four characters: 'raw ' keeps its blank, and a literal
// of another length does not compile.
constexpr OSType F(const char (&s)[5]) { return VyxFourCC(s); }

// The resource ID links the two ends of the lookup: RegisterTransferCodec stores 'cdci' under it
// and myCodecGetCodecInfo finds it again by subtype. The flag marks formats whose information is
// given out without asking CanDoForeignConversion.
const SubtypeResource kSubtypes[] = {
    {F("v210"), 128, true},  {F("2vuy"), 129, true},  {F("raw "), 130, true},  {F("Qrez"), 132, true},
    {F("R10k"), 133, true},  {F("R10g"), 134, true},  {F("dvc "), 135, false}, {F("dvcp"), 136, false},
    {F("dvpp"), 137, false}, {F("dv5n"), 138, false}, {F("dv5p"), 139, false}, {F("jpeg"), 140, false},
    {F("dvh6"), 141, false}, {F("dvh5"), 142, false}, {F("dvhp"), 143, false}, {F("Shr3"), 144, false},
    {F("Shr6"), 145, false}, {F("rle "), 146, false}, {F("mjpa"), 147, false}, {F("mx5n"), 148, false},
    {F("mx5p"), 149, false}, {F("tga "), 150, false}, {F("tiff"), 151, false}, {F("AVdv"), 152, false},
    {F("AVDJ"), 153, false}, {F("apcn"), 154, false}, {F("apch"), 155, false}, {F("REDC"), 156, false},
    {F("apco"), 157, false}, {F("apcs"), 158, false}, {F("ap4h"), 159, false}, {F("CFHD"), 160, false},
    {F("AVdn"), 161, false}, {F("ai12"), 162, false}, {F("ai13"), 163, false}, {F("ai15"), 164, false},
    {F("ai16"), 165, false}, {F("ai1p"), 166, false}, {F("ai1q"), 167, false}, {F("ai52"), 168, false},
    {F("ai53"), 169, false}, {F("ai55"), 170, false}, {F("ai56"), 171, false}, {F("ai5p"), 172, false},
    {F("ai5q"), 173, false}, {F("mx4n"), 174, false}, {F("mx4p"), 175, false}, {F("mx3n"), 176, false},
    {F("mx3p"), 177, false},
};

// The component storage is the CodecGlobals pointer that myCodecOpen put there, so it is null
// until an instance has been opened.
ComponentResult Entry(ComponentParameters* params, Handle storage) {
  return myCodecComponentDispatch(params, reinterpret_cast<CodecGlobals*>(storage));
}

}  // namespace

// The count may be declined with null. The list is static, so the caller must not free it.
const SubtypeResource* Subtypes(int* count) {
  if (count) *count = int(sizeof kSubtypes / sizeof kSubtypes[0]);
  return kSubtypes;
}

CodecInfo MakeCodecInfo(OSType subtype) {
  CodecInfo info{};
  char name[32];
  // Spells the code from its high byte down and ends it with a zero for %s: 0x76323130 gives
  // "v210".
  const char code[5] = {char(subtype >> 24), char(subtype >> 16), char(subtype >> 8), char(subtype), 0};
  const int n = std::snprintf(name, sizeof name, "Vyx Transfer (%s)", code);
  // A Pascal string: the length byte comes first and no terminator is copied. "Vyx Transfer
  // (v210)" gives 19, well inside the 32 bytes of name.
  info.typeName[0] = uint8_t(n);
  std::memcpy(info.typeName + 1, name, size_t(n));
  info.version = 1;
  info.revisionLevel = 1;
  info.vendor = int32_t(F("VyxV"));
  info.decompressFlags = codecInfoDoes32;
  info.formatFlags = codecInfoDepth24;
  info.decompressionAccuracy = 128;
  info.decompressionSpeed = 1;
  info.minimumHeight = 1;
  info.minimumWidth = 1;
  return info;
}

int RegisterTransferCodec() {
  int registered = 0;
  for (const SubtypeResource& s : kSubtypes) {
    const ComponentDescription cd{decompressorComponentType, s.subtype, F("VyxV"), 0, 0};
    // A subtype that already has a matching component is passed over, so a second call adds no
    // duplicates and its result counts new registrations only.
    if (FindNextComponent(0, &cd) != 0) continue;
    const Component c = VyxRegisterComponent(cd, Entry, "Vyx Transfer Codec", "");
    if (c == 0) continue;
    const CodecInfo info = MakeCodecInfo(s.subtype);
    VyxSetComponentResource(c, F("cdci"), s.resourceID, &info, sizeof info);
    ++registered;
  }
  return registered;
}

}  // namespace velko
