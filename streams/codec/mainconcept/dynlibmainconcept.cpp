#include "dynlibmainconcept.h"

namespace {

#ifndef VYX_INSTALL_LIBDIR
#define VYX_INSTALL_LIBDIR "/usr/local/lib/vyx"
#endif

#define MC_ENC(root, version) root "/mc_enc_dv100.framework/Versions/" version "/mc_enc_dv100"
#define MC_DEC(root, version) root "/mc_dec_dv100.framework/Versions/" version "/mc_dec_dv100"

// The program's own frameworks first, then versions 8.5 and 8.0 of the
// machine-wide ones, then the suite's installed library folder.
const StreamsDynlibCandidate kMainConceptLibTable[DynlibMainConcept::kCandidateCount] = {
    {0, MC_ENC("$BUNDLE/Contents/Frameworks", "8.5"), "mc_enc_dv100"},
    {1, MC_ENC("$BUNDLE/Contents/Frameworks", "8.5"), "mc_enc_dv100"},
    {2, MC_DEC("$BUNDLE/Contents/Frameworks", "8.5"), "mc_dec_dv100"},
    {3, MC_DEC("$BUNDLE/Contents/Frameworks", "8.5"), "mc_dec_dv100"},
    {0, MC_ENC("/Library/Frameworks", "8.5"), "mc_enc_dv100"},
    {1, MC_ENC("/Library/Frameworks", "8.5"), "mc_enc_dv100"},
    {2, MC_DEC("/Library/Frameworks", "8.5"), "mc_dec_dv100"},
    {3, MC_DEC("/Library/Frameworks", "8.5"), "mc_dec_dv100"},
    {0, MC_ENC("/Library/Frameworks", "8.0"), "mc_enc_dv100"},
    {1, MC_ENC("/Library/Frameworks", "8.0"), "mc_enc_dv100"},
    {2, MC_DEC("/Library/Frameworks", "8.0"), "mc_dec_dv100"},
    {3, MC_DEC("/Library/Frameworks", "8.0"), "mc_dec_dv100"},
    {1, VYX_INSTALL_LIBDIR "/mc_enc_dv100", "mc_enc_dv100"},
    {3, VYX_INSTALL_LIBDIR "/mc_dec_dv100", "mc_dec_dv100"},
};

#undef MC_ENC
#undef MC_DEC

enum { kNewDec, kDoneDec, kDecompressBuffer, kGetInfoEx, kNewEnc, kDoneEnc, kCompressBuffer };

const char* const kNames[DynlibMainConcept::kFunctionCount] = {
    "DVNewDec", "DVDoneDec", "DVDecompressBuffer", "DVGetInfoEx", "DVNewEnc", "DVDoneEnc", "DVCompressBuffer",
};

}  // namespace

const StreamsDynlibCandidate* DynlibMainConcept::Candidates() { return kMainConceptLibTable; }

DynlibMainConcept::DynlibMainConcept() : m_decoder(false), m_handle(nullptr) {}

DynlibMainConcept::~DynlibMainConcept() { DynlibMainConcept::Close(); }

bool DynlibMainConcept::Open(MainConceptPluginType type) {
  if (type < kMainConceptEncoder32 || type > kMainConceptDecoder64) return false;
  m_decoder = type >= kMainConceptDecoder32;
  m_names = kNames;
  m_nameCount = kFunctionCount;
  m_candidates = kMainConceptLibTable;
  m_candidateCount = kCandidateCount;
  if (!StreamsDynlib::Open(static_cast<int>(type))) return false;
  if (m_decoder) {
    auto* make = reinterpret_cast<decltype(::DVNewDec)*>(GetFunc(kNewDec));
    m_handle = make ? make() : nullptr;
  } else {
    auto* make = reinterpret_cast<decltype(::DVNewEnc)*>(GetFunc(kNewEnc));
    m_handle = make ? make() : nullptr;
  }
  return m_handle != nullptr;
}

void DynlibMainConcept::Close() {
  if (m_handle) {
    auto* done = reinterpret_cast<decltype(::DVDoneDec)*>(GetFunc(m_decoder ? kDoneDec : kDoneEnc));
    if (done) done(m_handle);
    m_handle = nullptr;
  }
  StreamsDynlib::Close();
}

uint32_t DynlibMainConcept::DVCompressBuffer(const void* source, int pitch, void* target, uint32_t capacity, int width,
                                             int height, uint32_t a, uint32_t flags, uint32_t pixelFormat, uint32_t b,
                                             void* c) {
  auto* f = reinterpret_cast<decltype(::DVCompressBuffer)*>(GetFunc(kCompressBuffer));
  if (m_decoder || f == nullptr || m_handle == nullptr) return 0;
  return f(m_handle, source, pitch, target, capacity, width, height, a, flags, pixelFormat, b, c);
}

int DynlibMainConcept::DVDecompressBuffer(const void* source, uint32_t size, void* target, int pitch, int width,
                                          int height, uint32_t a, uint32_t pixelFormat, uint32_t b, void* c) {
  auto* f = reinterpret_cast<decltype(::DVDecompressBuffer)*>(GetFunc(kDecompressBuffer));
  if (!m_decoder || f == nullptr || m_handle == nullptr) return 0;
  return f(m_handle, source, size, target, pitch, width, height, a, pixelFormat, b, c);
}

int DynlibMainConcept::DVGetInfoEx(const void* source, uint32_t size, DVVideoInfo* video, DVAudioInfo* audio,
                                   int* value) {
  auto* f = reinterpret_cast<decltype(::DVGetInfoEx)*>(GetFunc(kGetInfoEx));
  if (!m_decoder || f == nullptr) return -1;
  return f(source, size, video, audio, value);
}
