// Binds the DNxHD codec library at run time and keeps its encoders and
// decoders alive between frames, one per distinct set of settings.
#pragma once

#include <string>
#include <vector>

#include "streamsbuffer.h"
#include "streamsdatavideoimage.h"
#include "streamsdynlib.h"
#include "vyxdnxhd.h"

enum DnxHdPluginType { kDnxHdPlugin32 = 0, kDnxHdPlugin64 = 1 };

class DnxSettingsState {
public:
  virtual ~DnxSettingsState() {}
  bool operator==(const DnxSettingsState& o) const {
    return compressionId == o.compressionId && layout1 == o.layout1 && layout2 == o.layout2 && layout3 == o.layout3 &&
           layout4 == o.layout4 && frameLayout == o.frameLayout && decoderOption == o.decoderOption &&
           width == o.width && height == o.height && threads == o.threads;
  }
  int32_t compressionId = 1272;
  int32_t layout1 = 1;
  int32_t layout2 = 1;
  int32_t layout3 = 2;
  int32_t layout4 = 1;
  int32_t frameLayout = 64;
  int32_t decoderOption = 1;
  int32_t width = 1920;
  int32_t height = 1080;
  int32_t threads = 2;
  DNX_Handle encoder = nullptr;
  DNX_Handle decoder = nullptr;
};

class DynlibDnxHdState {
public:
  DynlibDnxHdState() : scratch(0, 4096), encodeScratch(0, 4096) {}
  std::vector<DnxSettingsState> encoders;
  std::vector<DnxSettingsState> decoders;
  StreamsBuffer scratch;        // 16-bit RGB decodes, touched only by decodes
  StreamsBuffer encodeScratch;  // sources with padded rows, touched only by encodes
};

class DynlibDnxHd : public StreamsDynlib {
public:
  enum { kFunctionCount = 12, kCandidateCount = 8, kMissing = -1004 };

  DynlibDnxHd();
  ~DynlibDnxHd() override;

  bool Open(int kind) override { return StreamsDynlib::Open(kind); }
  void Close() override;
  virtual bool Open(DnxHdPluginType kind);
  virtual bool GetAPIVersion(int* major, int* minor, int* patch, int* build, char* text);
  virtual bool GetErrorString(int code, char* text);
  virtual int EncodeFrame(StreamsDataVideoImage* source, StreamsDataVideoImage* target, unsigned int compressionId,
                          unsigned int threads);
  virtual int DecodeFrame(StreamsDataVideoImage* source, StreamsDataVideoImage* target, unsigned int compressionId,
                          unsigned int threads);

  static const StreamsDynlibCandidate* Candidates();
  static const char* const* FunctionNames();
  // Cached coders, for tests.
  size_t EncoderCount() const { return m_state ? m_state->encoders.size() : 0; }
  size_t DecoderCount() const { return m_state ? m_state->decoders.size() : 0; }
  const DnxSettingsState* Encoder(size_t i) const { return i < EncoderCount() ? &m_state->encoders[i] : nullptr; }
  const DnxSettingsState* Decoder(size_t i) const { return i < DecoderCount() ? &m_state->decoders[i] : nullptr; }
  // The library's text for the last failed conversion, or empty.
  const std::string& QueryLastError() const { return m_lastError; }

private:
  template <typename F>
  F* Fn(int index) {
    return reinterpret_cast<F*>(GetFunc(index));
  }
  DnxSettingsState Settings(StreamsDataVideoImage* image, unsigned int uncompressed, unsigned int compressionId,
                            unsigned int threads, bool encoding);
  int Failed(int code);

  DynlibDnxHdState* m_state;
  std::string m_lastError;
};

const char* GetDnxFlavorStringFromID(DNX_CompressionID_t id);
// Packs one line of little-endian 16-bit RGB into 'R10k' words; answers the pixel count.
int NONSSE_RGB48_LE_To_DPX_BE(void* target, void* source, int pixels);
