/*
 * Points the base loader at two constant tables, the candidate files and the primitive names, and
 * opens Tamsa for one program width. Open first looks for a candidate file and then leaves the
 * loading to the base class. The error of a failed open without any file is kept for the process,
 * one per kind and under a lock, so later opens can fail early with the same text.
 */
#include "dynlibipp.h"

#include <mutex>
#include <string>

namespace {

#ifndef VYX_INSTALL_LIBDIR
#define VYX_INSTALL_LIBDIR "/usr/local/lib/vyx"
#endif

// Only absolute folders: beside the program, in the user's own library
// folder and in the suite's installed library folder.
const StreamsDynlibCandidate kIppTable[DynlibIpp::kCandidateCount] = {
    {0, "$BUNDLE/Contents/Resources/libtamsa.so", "libtamsa.so"},
    {1, "$BUNDLE/Contents/Resources/libtamsa.so", "libtamsa.so"},
    {0, "./libtamsa.so", "libtamsa.so"},
    {1, "./libtamsa.so", "libtamsa.so"},
    {0, "$HOME/lib/libtamsa.so", "libtamsa.so"},
    {1, "$HOME/lib/libtamsa.so", "libtamsa.so"},
    {0, VYX_INSTALL_LIBDIR "/libtamsa.so", "libtamsa.so"},
    {1, VYX_INSTALL_LIBDIR "/libtamsa.so", "libtamsa.so"},
};

// The position of a name is the row number its wrapper in the header passes: ResizeGetBufSize is
// row 27. Moving a name without its row would bind a wrapper to another primitive.
const char* const kFuncTable[DynlibIpp::kFunctionCount] = {
    "SwapChannels_8u_C3C4R", "SwapChannels_8u_C4C3R", "SwapChannels_8u_C3R",
    "SwapChannels_8u_AC4R", "BGRToYCbCr422_8u_C3C2R", "BGRToYCbCr422_8u_AC4C2R",
    "YCbCr422ToBGR_8u_C2C4R", "YCbCr422ToBGR_8u_C2C3R", "CbYCr422ToBGR_709HDTV_8u_C2C3R",
    "CbYCr422ToBGR_709HDTV_8u_C2C4R", "BGRToCbYCr422_709HDTV_8u_C3C2R", "BGRToCbYCr422_709HDTV_8u_AC4C2R",
    "GammaFwd_8u_C3R", "GammaFwd_8u_C3IR", "GammaInv_8u_C3R",
    "GammaInv_8u_C3IR", "GammaFwd_8u_AC4R", "GammaFwd_8u_AC4IR",
    "GammaInv_8u_AC4R", "GammaInv_8u_AC4IR", "YCrCb420ToCbYCr422_8u_P3C2R",
    "YCrCb420ToYCbCr422_8u_P3C2R", "BGRToCbYCr422_8u_AC4C2R", "ResizeYUV422_8u_C2R",
    "ResizeSqrPixel_8u_AC4R", "ResizeSqrPixel_8u_C4R", "ResizeSqrPixel_8u_C3R",
    "ResizeGetBufSize", "Mirror_8u_C3R", "Mirror_8u_C4R",
    "Mirror_8u_C3IR", "Mirror_8u_C4IR", "WarpPerspective_8u_C3R",
    "WarpPerspective_8u_C4R", "CbYCr422ToBGR_8u_C2C4R", "ImageJaehne_8u_AC4R",
    "ImageRamp_8u_AC4R", "QualityIndex_8u32f_C1R", "QualityIndex_8u32f_C3R",
    "QualityIndex_8u32f_AC4R", "YCbCr422ToYCrCb420_8u_C2P3R", "CbYCr422ToYCrCb420_8u_C2P3R",
    "CopyManaged_8u_C1R", "CFAToRGB_8u_C1C3R", "CFAToRGB_16u_C1C3R",
};

}  // namespace

const StreamsDynlibCandidate* DynlibIpp::Candidates() { return kIppTable; }
const char* const* DynlibIpp::FunctionNames() { return kFuncTable; }

DynlibIpp::DynlibIpp() : m_opened(false) {}

DynlibIpp::~DynlibIpp() { DynlibIpp::Close(); }

bool DynlibIpp::Open(IppPluginType kind) {
  m_names = kFuncTable;
  m_nameCount = kFunctionCount;
  m_candidates = kIppTable;
  m_candidateCount = kCandidateCount;
  // Every image module opens Tamsa: that none of its files is there is told
  // once a process, and later opens that find none answer it quietly.
  static std::mutex toldLock;
  static std::string toldMissing[2];
  const int k = kind == kIppPlugin64 ? 1 : 0;
  bool present = false;
  // Checked at each open, so a library installed while the program runs is found despite a
  // remembered failure. For kIppPlugin64 the rows tried are 1, 3, 5 and 7.
  for (int i = 0; i < kCandidateCount && !present; ++i)
    present = kIppTable[i].kind == kind && FileExists(kIppTable[i].path);
  if (!present) {
    std::lock_guard<std::mutex> lock(toldLock);
    if (!toldMissing[k].empty()) {
      // Drops whatever an earlier open left behind; the remembered text is set after it.
      Close();
      m_error = toldMissing[k];
      return false;
    }
  }
  bool ok = StreamsDynlib::Open(static_cast<int>(kind));
  if (ok) m_opened = true;
  // A failure with a file present is not remembered, so the next open tries the load again.
  if (!ok && !present) {
    std::lock_guard<std::mutex> lock(toldLock);
    toldMissing[k] = m_error;
  }
  return ok;
}

void DynlibIpp::Close() {
  m_opened = false;
  StreamsDynlib::Close();
}
