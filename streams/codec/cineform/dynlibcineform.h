// Binds the CineForm encoder or decoder library at run time. Every
// operation answers true only when its function is there and answers 0; an
// operation of the other direction answers false without a call.
#pragma once

#include "streamsdynlib.h"
#include "vyxcfhd.h"

enum CineformPluginType {
  kCineformEncoder32 = 0,
  kCineformEncoder64 = 1,
  kCineformDecoder32 = 2,
  kCineformDecoder64 = 3
};

class DynlibCineform : public StreamsDynlib {
public:
  enum { kFunctionCount = 21, kCandidateCount = 6 };

  DynlibCineform();
  ~DynlibCineform() override;

  bool Open(int kind) override { return StreamsDynlib::Open(kind); }
  void Close() override;
  virtual bool Open(CineformPluginType type);
  virtual bool GetOutputFormats(void* sample, size_t size, CFHD_PixelFormat* formats, int capacity, int* count);
  virtual bool PrepareToDecode(int width, int height, CFHD_PixelFormat format, int resolution, int flags, void* sample,
                               size_t size, int* decodedWidth, int* decodedHeight, CFHD_PixelFormat* decodedFormat);
  virtual bool DecodeSample(void* sample, size_t size, void* output, int pitch);
  virtual bool SetActiveMetadata(uint32_t track, uint32_t type, void* data, size_t size);
  virtual bool ClearActiveMetadata(void* pointer);
  virtual bool GetInputFormats(CFHD_PixelFormat* formats, int capacity, int* count);
  virtual bool PrepareToEncode(int width, int height, CFHD_PixelFormat format, int encodedFormat, int flags,
                               int quality);
  virtual bool EncodeSample(void* frame, int pitch);
  virtual bool GetSampleData(void** sample, size_t* size);
  virtual bool MetadataAdd(CFHD_MetadataRef handle, uint32_t tag, uint32_t type, size_t size, void* data,
                           int temporary);
  virtual bool MetadataAttach(CFHD_MetadataRef metadata);
  virtual bool InitSampleMetadata(uint32_t track, void* sample, size_t size);
  virtual bool ReadMetadataFromSample(void** data, size_t* size);
  virtual bool ReadMetadata(uint32_t* tag, uint32_t* type, void** data, size_t* size);
  virtual bool FindMetadata(uint32_t tag, uint32_t* type, void** data, size_t* size);
  virtual bool QueryIsStereo3D();
  virtual bool MetadataOpen(CFHD_MetadataRef* handle);
  virtual bool MetadataClose(CFHD_MetadataRef handle);

  static const StreamsDynlibCandidate* Candidates();
  bool IsDecoder() const { return m_decoder; }

private:
  template <typename F, typename... A>
  bool Call(int index, A... args) {
    F* f = reinterpret_cast<F*>(GetFunc(index));
    return f != nullptr && f(args...) == CFHD_ERROR_OKAY;
  }

  bool m_decoder;
  void* m_handle;
  CFHD_MetadataRef m_metadata;
};
