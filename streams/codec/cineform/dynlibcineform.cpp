/*
 * Loads the CineForm encoder or decoder library at run time and forwards calls to it by index into
 * a table of function names. Open picks the side, loads the library and opens its handle, plus a
 * metadata handle for a decoder; Close releases them again. Most methods first check the side or
 * the metadata handle and return false without a library call when it does not fit. Decoding runs
 * PrepareToDecode and then DecodeSample; encoding runs PrepareToEncode once, then EncodeSample and
 * GetSampleData for each frame.
 */
#include "dynlibcineform.h"

namespace {

#ifndef VYX_INSTALL_LIBDIR
// Joined to the file names below as adjacent literals, so a build that sets its own value must
// give a quoted string without a closing slash.
#define VYX_INSTALL_LIBDIR "/usr/local/lib/vyx"
#endif

// The machine-wide CineForm folder, then the suite's installed library folder.
const StreamsDynlibCandidate kCineformLibTable[DynlibCineform::kCandidateCount] = {
    {0, "/Library/Application Support/CineForm/Libs/libCFHDEncoder.so", "libCFHDEncoder.so"},
    {1, "/Library/Application Support/CineForm/Libs/libCFHDEncoder.so", "libCFHDEncoder.so"},
    {2, "/Library/Application Support/CineForm/Libs/libCFHDDecoder.so", "libCFHDDecoder.so"},
    {3, "/Library/Application Support/CineForm/Libs/libCFHDDecoder.so", "libCFHDDecoder.so"},
    {1, VYX_INSTALL_LIBDIR "/libCFHDEncoder.so", "libCFHDEncoder.so"},
    {3, VYX_INSTALL_LIBDIR "/libCFHDDecoder.so", "libCFHDDecoder.so"},
};

// Each value is an index into kNames, so the two lists must change together: kOpenEncoder is 7 and
// kNames[7] is CFHD_OpenEncoder. The function type given to Call is chosen apart from the index
// and must name the same function.
enum {
  kOpenDecoder, kGetOutputFormats, kPrepareToDecode, kDecodeSample, kSetActiveMetadata, kClearActiveMetadata,
  kCloseDecoder, kOpenEncoder, kGetInputFormats, kPrepareToEncode, kEncodeSample, kGetSampleData, kOpenMetadata,
  kAddMetadata, kAttachMetadata, kCloseMetadata, kCloseEncoder, kInitSampleMetadata, kReadMetadataFromSample,
  kReadMetadata, kFindMetadata
};

// Names missing at the end would compile as null entries, so the list must stay as long as
// kFunctionCount.
const char* const kNames[DynlibCineform::kFunctionCount] = {
    "CFHD_OpenDecoder",       "CFHD_GetOutputFormats",       "CFHD_PrepareToDecode", "CFHD_DecodeSample",
    "CFHD_SetActiveMetadata", "CFHD_ClearActiveMetadata",    "CFHD_CloseDecoder",    "CFHD_OpenEncoder",
    "CFHD_GetInputFormats",   "CFHD_PrepareToEncode",        "CFHD_EncodeSample",    "CFHD_GetSampleData",
    "CFHD_OpenMetadata",      "CFHD_AddMetadata",            "CFHD_AttachMetadata",  "CFHD_CloseMetadata",
    "CFHD_CloseEncoder",      "CFHD_InitSampleMetadata",     "CFHD_ReadMetadataFromSample",
    "CFHD_ReadMetadata",      "CFHD_FindMetadata",
};

}  // namespace

const StreamsDynlibCandidate* DynlibCineform::Candidates() { return kCineformLibTable; }

DynlibCineform::DynlibCineform() : m_decoder(false), m_handle(nullptr), m_metadata(nullptr) {}

DynlibCineform::~DynlibCineform() { DynlibCineform::Close(); }

bool DynlibCineform::Open(CineformPluginType type) {
  if (type < kCineformEncoder32 || type > kCineformDecoder64) return false;
  m_decoder = type >= kCineformDecoder32;
  m_names = kNames;
  m_nameCount = kFunctionCount;
  m_candidates = kCineformLibTable;
  m_candidateCount = kCandidateCount;
  if (!StreamsDynlib::Open(static_cast<int>(type))) return false;
  if (m_decoder) {
    if (!Call<decltype(CFHD_OpenDecoder)>(kOpenDecoder, &m_handle, static_cast<void*>(nullptr))) return false;
    // If this fails, the decoder opened above stays in m_handle until Close or the destructor
    // releases it. Encoders do not get here, so their m_metadata stays null.
    return MetadataOpen(&m_metadata);
  }
  return Call<decltype(CFHD_OpenEncoder)>(kOpenEncoder, &m_handle, static_cast<void*>(nullptr));
}

void DynlibCineform::Close() {
  // The close functions live in the loaded library, so both handles go before the library does.
  // Clearing each one lets a second Close, such as the destructor's, skip it.
  if (m_metadata) {
    MetadataClose(m_metadata);
    m_metadata = nullptr;
  }
  if (m_handle) {
    if (m_decoder)
      Call<decltype(CFHD_CloseDecoder)>(kCloseDecoder, m_handle);
    else
      Call<decltype(CFHD_CloseEncoder)>(kCloseEncoder, m_handle);
    m_handle = nullptr;
  }
  StreamsDynlib::Close();
}

bool DynlibCineform::GetOutputFormats(void* sample, size_t size, CFHD_PixelFormat* formats, int capacity, int* count) {
  return m_decoder && Call<decltype(CFHD_GetOutputFormats)>(kGetOutputFormats, m_handle, sample, size, formats,
                                                            capacity, count);
}

// The actual size and format come back through the last three pointers; the buffer and pitch later
// given to DecodeSample have to fit them.
bool DynlibCineform::PrepareToDecode(int width, int height, CFHD_PixelFormat format, int resolution, int flags,
                                     void* sample, size_t size, int* decodedWidth, int* decodedHeight,
                                     CFHD_PixelFormat* decodedFormat) {
  return m_decoder && Call<decltype(CFHD_PrepareToDecode)>(kPrepareToDecode, m_handle, width, height, format,
                                                           resolution, flags, sample, size, decodedWidth,
                                                           decodedHeight, decodedFormat);
}

bool DynlibCineform::DecodeSample(void* sample, size_t size, void* output, int pitch) {
  return m_decoder && Call<decltype(CFHD_DecodeSample)>(kDecodeSample, m_handle, sample, size, output, pitch);
}

// Uses both handles; testing m_metadata is enough because Open creates it only after the decoder
// handle.
bool DynlibCineform::SetActiveMetadata(uint32_t track, uint32_t type, void* data, size_t size) {
  return m_metadata && Call<decltype(CFHD_SetActiveMetadata)>(kSetActiveMetadata, m_handle, m_metadata, track, type,
                                                              data, size);
}

bool DynlibCineform::ClearActiveMetadata(void* pointer) {
  return m_decoder && Call<decltype(CFHD_ClearActiveMetadata)>(kClearActiveMetadata, m_handle, pointer);
}

// m_decoder is also false before the first Open, so this test tells encoder from decoder but not
// whether an encoder is open: a successful Open has to come first, here and for the other encoder
// calls.
bool DynlibCineform::GetInputFormats(CFHD_PixelFormat* formats, int capacity, int* count) {
  return !m_decoder && Call<decltype(CFHD_GetInputFormats)>(kGetInputFormats, m_handle, formats, capacity, count);
}

bool DynlibCineform::PrepareToEncode(int width, int height, CFHD_PixelFormat format, int encodedFormat, int flags,
                                     int quality) {
  return !m_decoder && Call<decltype(CFHD_PrepareToEncode)>(kPrepareToEncode, m_handle, width, height, format,
                                                            encodedFormat, flags, quality);
}

bool DynlibCineform::EncodeSample(void* frame, int pitch) {
  return !m_decoder && Call<decltype(CFHD_EncodeSample)>(kEncodeSample, m_handle, frame, pitch);
}

// The address is passed on without a copy and the memory stays the encoder's, so the sample has to
// be used or copied before the next frame is encoded.
bool DynlibCineform::GetSampleData(void** sample, size_t* size) {
  return !m_decoder && Call<decltype(CFHD_GetSampleData)>(kGetSampleData, m_handle, sample, size);
}

// Open creates no metadata handle for an encoder. The handle comes from MetadataOpen, is filled
// here, tied to the encoder by MetadataAttach, and is the caller's to release with MetadataClose.
bool DynlibCineform::MetadataAdd(CFHD_MetadataRef handle, uint32_t tag, uint32_t type, size_t size, void* data,
                                 int temporary) {
  return !m_decoder && Call<decltype(CFHD_AddMetadata)>(kAddMetadata, handle, tag, type, size, data, temporary);
}

bool DynlibCineform::MetadataAttach(CFHD_MetadataRef metadata) {
  return !m_decoder && Call<decltype(CFHD_AttachMetadata)>(kAttachMetadata, m_handle, metadata);
}

// Points the metadata handle at a sample, which has to happen before the three reading methods
// below, since they work on that handle.
bool DynlibCineform::InitSampleMetadata(uint32_t track, void* sample, size_t size) {
  return m_metadata && Call<decltype(CFHD_InitSampleMetadata)>(kInitSampleMetadata, m_metadata, track, sample, size);
}

bool DynlibCineform::ReadMetadataFromSample(void** data, size_t* size) {
  return m_metadata && Call<decltype(CFHD_ReadMetadataFromSample)>(kReadMetadataFromSample, m_metadata, data, size);
}

bool DynlibCineform::ReadMetadata(uint32_t* tag, uint32_t* type, void** data, size_t* size) {
  return m_metadata && Call<decltype(CFHD_ReadMetadata)>(kReadMetadata, m_metadata, tag, type, data, size);
}

// Here tag goes in and selects the entry, while ReadMetadata fills in the tag of the next entry in
// turn.
bool DynlibCineform::FindMetadata(uint32_t tag, uint32_t* type, void** data, size_t* size) {
  return m_metadata && Call<decltype(CFHD_FindMetadata)>(kFindMetadata, m_metadata, tag, type, data, size);
}

bool DynlibCineform::QueryIsStereo3D() { return false; }

bool DynlibCineform::MetadataOpen(CFHD_MetadataRef* handle) {
  return Call<decltype(CFHD_OpenMetadata)>(kOpenMetadata, handle);
}

// The handle is passed by value, so the caller's variable still holds it after closing and has to
// be cleared, as Close does with m_metadata.
bool DynlibCineform::MetadataClose(CFHD_MetadataRef handle) {
  return Call<decltype(CFHD_CloseMetadata)>(kCloseMetadata, handle);
}
