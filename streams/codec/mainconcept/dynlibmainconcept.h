// Binds the DV encoder or decoder framework at run time.
#pragma once

#include "streamsdynlib.h"
#include "vyxdv.h"

enum MainConceptPluginType {
  kMainConceptEncoder32 = 0,
  kMainConceptEncoder64 = 1,
  kMainConceptDecoder32 = 2,
  kMainConceptDecoder64 = 3
};

class DynlibMainConcept : public StreamsDynlib {
public:
  enum { kFunctionCount = 7, kCandidateCount = 14 };

  DynlibMainConcept();
  ~DynlibMainConcept() override;

  bool Open(int kind) override { return StreamsDynlib::Open(kind); }
  void Close() override;
  // True when the framework is loaded and its encoder or decoder made.
  virtual bool Open(MainConceptPluginType type);
  // The compressed byte count, 0 for a failure or on a decoder.
  virtual uint32_t DVCompressBuffer(const void* source, int pitch, void* target, uint32_t capacity, int width,
                                    int height, uint32_t a, uint32_t flags, uint32_t pixelFormat, uint32_t b,
                                    void* c);
  // Non-zero for success; 0 when not available.
  virtual int DVDecompressBuffer(const void* source, uint32_t size, void* target, int pitch, int width, int height,
                                 uint32_t a, uint32_t pixelFormat, uint32_t b, void* c);
  virtual int DVGetInfoEx(const void* source, uint32_t size, DVVideoInfo* video, DVAudioInfo* audio, int* value);

  static const StreamsDynlibCandidate* Candidates();
  bool IsDecoder() const { return m_decoder; }

private:
  bool m_decoder;
  DVHandle m_handle;
};
