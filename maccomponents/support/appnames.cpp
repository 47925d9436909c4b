#include "appnames.h"

#include <cstdio>
#include <cstring>

#include "vyxquicktime.h"

namespace {
struct AppName {
  const char* codes[2];
  const char* name;
};
const AppName kApps[] = {
    {{"8BIM"}, "Photoshop"}, {{"????"}, "Unknown application"}, {{"ATve"}, "Avid"}, {{"Adob"}, "Adobe Plugin"},
    {{"VxDP"}, "Vyx ZODOrARUzarerizid"}, {{"VxQC"}, "Vyx Nimbet"}, {{"VxQT"}, "Vyx REVuDEREviveradaz"},
    {{"VxTV"}, "Vyx TV"}, {{"VxVp"}, "Vyx VTR Pendix"}, {{"BRed"}, "Boris RED"}, {{"BTVE"}, "BTV Pro"},
    {{"BugO"}, "Bug Out"}, {{"Cbst"}, "Combustion"}, {{"Clwk", "cinw"}, "ClonWerk"}, {{"DEMO"}, "Vyx Demo"},
    {{"EFsv"}, "EchoFire Server"}, {{"EnGr"}, "Lumaro"}, {{"FLiP"}, "Commotion"}, {{"FNDR"}, "Finder"},
    {{"FTch"}, "Color"}, {{"FXTC"}, "After Effects"}, {{"Flml"}, "FilmLight"}, {{"KeyG"}, "Final Cut Pro"},
    {{"MCDV"}, "HD Log"}, {{"MSIE"}, "Internet Explorer"}, {{"MaCa"}, "MacCaption"}, {{"OnCG"}, "On The Air OnCG"},
    {{"OnTE"}, "On The Air Express"}, {{"OnTN"}, "On The Air Node"}, {{"OnTV"}, "On The Air Video"},
    {{"PPro"}, "Premiere Pro"}, {{"PurE"}, "Purifier"}, {{"QTcf"}, "QTComponentFinder"}, {{"QTeq"}, "QTCompare"},
    {{"SAc2", "SAp2"}, "Color Finesse"}, {{"ZRVX"}, "Sony Zorvane"}, {{"TVOD"}, "QuickTime Player"},
    {{"Kwlp"}, "Vyx Testing"}, {{"VCrd"}, "vCard"}, {{"XPre"}, "XPression"}, {{"vyxd"}, "Vyx Daemon"},
    {{"aptv"}, "HackTV"}, {{"chat"}, "iChat Preview"}, {{"fez!"}, "iChat"}, {{"gArT"}, "Graphic Artist"},
    {{"juin"}, "just:in"}, {{"juli"}, "just:live"}, {{"juou"}, "just:out"}, {{"mVtR"}, "VirtualVTR"},
    {{"motn"}, "Motion"}, {{"pIL3"}, "particleIllusion"}, {{"pILL"}, "particleIllusion SE"},
    {{"pReD"}, "PictureReady!"}, {{"pRiz"}, "LiveType"}, {{"sprf"}, "System Preferences"},
    {{"stpr"}, "Soundtrack Pro"}, {{"svos"}, "SimpleVideoOut"}, {{"toae"}, "Tools On Air"},
};

uint32_t Code(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint8_t(s[3]);
}
}  // namespace

void FourCCText(uint32_t code, char out[5]) {
  if (code < 64) {
    std::snprintf(out, 5, "  %02u", code);
    return;
  }
  for (int i = 0; i < 4; ++i) out[i] = char(code >> (24 - 8 * i));
  out[4] = 0;
}

const char* GetApplicationString(uint32_t creator) {
  for (const AppName& a : kApps)
    for (const char* c : a.codes)
      if (c && Code(c) == creator) return a.name;
  static char unknown[16];
  char code[5];
  FourCCText(creator, code);
  std::snprintf(unknown, sizeof unknown, "App (%s)", code);
  return unknown;
}

void setStringAndPrintIfFull(int& count, const char* name, const char** slots, int columns, bool flush) {
  if (columns < 4 || columns > 8) {
    std::printf("setStringAndPrintIfFull() Error: print string not defined for %d columns!!\n", columns);
    return;
  }
  if (!(flush && (name == nullptr || *name == 0))) slots[count++] = name ? name : "";
  if (count >= columns || (flush && count > 0)) {
    std::printf("         ");
    for (int i = 0; i < count; ++i) {
      const bool more = i + 1 < count && slots[i + 1] && *slots[i + 1];
      std::printf("%s%s", slots[i], more ? ", " : "");
    }
    std::printf("\n");
    for (int i = 0; i < columns; ++i) slots[i] = "";
    count = 0;
  }
}

void PrintFlagNames(const FlagName* flags, size_t n, uint32_t value) {
  const char* slots[8] = {"", "", "", "", "", "", "", ""};
  int count = 0;
  for (size_t i = 0; i < n; ++i)
    if (value & flags[i].bit) setStringAndPrintIfFull(count, flags[i].name, slots, 6, false);
  setStringAndPrintIfFull(count, "", slots, 6, true);
}

void printCodecConditions(uint32_t flags) {
  static const FlagName kFlags[] = {
      {0x80000000u, "CodecChangedMask"}, {0x10000, "ToBuffer"},     {0x8000, "MaskMayBeChanged"},
      {0x4000, "CatchUpDiff"},           {0x2000, "DoCursor"},      {0x1000, "FirstScreen"},
      {0x800, "NewDestination"},         {0x400, "NewAccuracy"},    {0x200, "NewClut"},
      {0x100, "NewTransferMode"},        {0x80, "NewMatte"},        {0x40, "NewMask"},
      {0x20, "NewSrcRect"},              {0x10, "NewTransform"},    {0x8, "NewDepth"},
      {0x4, "FirstFrame"},               {0x2, "LastBand"},         {0x1, "FirstBand"},
  };
  std::printf("   Codec Condition Flags: 0x%08x\n", flags);
  PrintFlagNames(kFlags, sizeof kFlags / sizeof kFlags[0], flags);
}

void printVDigCaptureStateFlags(uint32_t flags) {
  static const FlagName kFlags[] = {
      {0x80, "CaptureSetSettingsEnd"}, {0x40, "CaptureSetSettingsBegin"}, {0x20, "CaptureAlwaysUseTimeBase"},
      {0x10, "CaptureLowLatency"},     {0x8, "CaptureIsForRecord"},       {0x4, "CaptureIsForPreview"},
      {0x2, "CaptureStopping"},        {0x1, "CaptureStarting"},
  };
  std::printf("   VDig Capture State Flags: 0x%08x\n", flags);
  PrintFlagNames(kFlags, sizeof kFlags / sizeof kFlags[0], flags);
}

void PrintMem(const char* title, const uint8_t* base, int cols, int rows, int colOffset, int rowOffset) {
  if (cols <= 0 || rows <= 0 || base == nullptr) {
    std::printf("PrintMem() error: printCols = %d, printRows = %d, pBase = 0x%08x\n", cols, rows,
                unsigned(reinterpret_cast<uintptr_t>(base)));
    return;
  }
  std::printf("%s  (0x%08x)\n", title ? title : "", unsigned(reinterpret_cast<uintptr_t>(base)));
  std::printf("      ");
  for (int c = 0; c < cols && c < 32; ++c) std::printf("%02x ", c + colOffset);
  std::printf("\n      ");
  for (int c = 0; c < cols && c < 32; ++c) std::printf("---");
  std::printf("\n");
  for (int r = 0; r < rows; ++r) {
    std::printf("%03x:  ", (r + rowOffset) * 32);
    for (int c = 0; c < cols && c < 32; ++c) std::printf("%02x ", base[(r + rowOffset) * 32 + c + colOffset]);
    std::printf("\n");
  }
}

void listOpenComponents(uint32_t type, uint32_t subType, uint32_t manufacturer, bool) {
  char t[5], s[5], m[5];
  FourCCText(type, t);
  FourCCText(subType, s);
  FourCCText(manufacturer, m);
  std::printf("   Open instances of %s / %s / %s:\n", t, s, m);
  const ComponentDescription cd{type, subType, manufacturer, 0, 0};
  for (Component c = FindNextComponent(0, &cd); c != 0; c = FindNextComponent(c, &cd)) {
    ComponentDescription info{};
    GetComponentInfo(c, &info, nullptr, nullptr, nullptr);
    FourCCText(info.componentType, t);
    FourCCText(info.componentSubType, s);
    FourCCText(info.componentManufacturer, m);
    std::printf("      %s / %s / %s  - %ld instance(s)\n", t, s, m, CountComponentInstances(c));
  }
}

const char* GetCodecAccuracyString(int32_t a) {
  switch (a) {
    case 0: return "codecMinQuality";
    case 256: return "codecLowQuality";
    case 512: return "codecNormalQuality";
    case 768: return "codecHighQuality";
    case 1023: return "codecMaxQuality";
    case 1024: return "codecLosslessQuality";
    default: return "";
  }
}

const char* GetBufferMemoryPrefString(int32_t p) {
  switch (p) {
    case 0: return "NoPref";
    case 1: return "MainMem";
    case 2: return "VideoMem";
    default: return p >= 3 ? "??*??" : "";
  }
}

const char* GetMatrixFlagString(int32_t f) {
  switch (f) {
    case 0: return "No Transformation";
    case 32: return "matrixFlagScaleHalf";
    case 64: return "matrixFlagScale1x";
    case 128: return "matrixFlagScale2x";
    default: return "Unknown Matrix Flag??";
  }
}

const char* GetMatrixTypeString(int32_t t) {
  static const char* const kTypes[] = {"identityMatrixType",       "translateMatrixType",
                                       "scaleMatrixType",          "scaleTranslateMatrixType",
                                       "linearMatrixType",         "linearTranslateMatrixType",
                                       "perspectiveMatrixType"};
  return t >= 0 && t <= 6 ? kTypes[t] : "Unknown Matrix Type??";
}
