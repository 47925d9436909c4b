// The CineForm encoder and decoder libraries' functions as our stand-ins
// export them: 0 is success, any other answer an error below. Both
// libraries carry the metadata functions.
#ifndef VYXCFHD_H
#define VYXCFHD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CFHD_API __attribute__((visibility("default")))

typedef void* CFHD_DecoderRef;
typedef void* CFHD_EncoderRef;
typedef void* CFHD_MetadataRef;
typedef int32_t CFHD_Error;
typedef uint32_t CFHD_PixelFormat;  // a FourCC; '2vuy' is the one both sides take

enum {
  CFHD_ERROR_OKAY = 0,
  CFHD_ERROR_INVALID_ARGUMENT = 1,
  CFHD_ERROR_OUTOFMEMORY = 2,
  CFHD_ERROR_BADFORMAT = 3,
  CFHD_ERROR_BADSAMPLE = 5,
  CFHD_ERROR_UNEXPECTED = 10,
  CFHD_ERROR_METADATA_END = 0x100,
  CFHD_ERROR_NOT_FOUND = 0x101,
};

CFHD_API CFHD_Error CFHD_OpenDecoder(CFHD_DecoderRef* decoder, void* allocator);
CFHD_API CFHD_Error CFHD_GetOutputFormats(CFHD_DecoderRef decoder, void* sample, size_t size,
                                          CFHD_PixelFormat* formats, int capacity, int* count);
// Reads the sample's picture size; the decoded size and format come back.
CFHD_API CFHD_Error CFHD_PrepareToDecode(CFHD_DecoderRef decoder, int width, int height, CFHD_PixelFormat format,
                                         int resolution, int flags, void* sample, size_t size, int* decodedWidth,
                                         int* decodedHeight, CFHD_PixelFormat* decodedFormat);
// Writes the decoded height's lines of pitch bytes each.
CFHD_API CFHD_Error CFHD_DecodeSample(CFHD_DecoderRef decoder, void* sample, size_t size, void* output, int pitch);
CFHD_API CFHD_Error CFHD_SetActiveMetadata(CFHD_DecoderRef decoder, CFHD_MetadataRef metadata, uint32_t track,
                                           uint32_t type, void* data, size_t size);
CFHD_API CFHD_Error CFHD_ClearActiveMetadata(CFHD_DecoderRef decoder, void* pointer);
CFHD_API CFHD_Error CFHD_CloseDecoder(CFHD_DecoderRef decoder);

CFHD_API CFHD_Error CFHD_OpenEncoder(CFHD_EncoderRef* encoder, void* allocator);
CFHD_API CFHD_Error CFHD_GetInputFormats(CFHD_EncoderRef encoder, CFHD_PixelFormat* formats, int capacity,
                                         int* count);
CFHD_API CFHD_Error CFHD_PrepareToEncode(CFHD_EncoderRef encoder, int width, int height, CFHD_PixelFormat format,
                                         int encodedFormat, int flags, int quality);
CFHD_API CFHD_Error CFHD_EncodeSample(CFHD_EncoderRef encoder, void* frame, int pitch);
// The sample stays the encoder's until the next encode or close.
CFHD_API CFHD_Error CFHD_GetSampleData(CFHD_EncoderRef encoder, void** sample, size_t* size);
CFHD_API CFHD_Error CFHD_AttachMetadata(CFHD_EncoderRef encoder, CFHD_MetadataRef metadata);
CFHD_API CFHD_Error CFHD_CloseEncoder(CFHD_EncoderRef encoder);

CFHD_API CFHD_Error CFHD_OpenMetadata(CFHD_MetadataRef* metadata);
CFHD_API CFHD_Error CFHD_AddMetadata(CFHD_MetadataRef metadata, uint32_t tag, uint32_t type, size_t size,
                                     void* data, int temporary);
CFHD_API CFHD_Error CFHD_CloseMetadata(CFHD_MetadataRef metadata);
CFHD_API CFHD_Error CFHD_InitSampleMetadata(CFHD_MetadataRef metadata, uint32_t track, void* sample, size_t size);
CFHD_API CFHD_Error CFHD_ReadMetadataFromSample(CFHD_MetadataRef metadata, void** data, size_t* size);
CFHD_API CFHD_Error CFHD_ReadMetadata(CFHD_MetadataRef metadata, uint32_t* tag, uint32_t* type, void** data,
                                      size_t* size);
CFHD_API CFHD_Error CFHD_FindMetadata(CFHD_MetadataRef metadata, uint32_t tag, uint32_t* type, void** data,
                                      size_t* size);

#ifdef __cplusplus
}
#endif

#endif  // VYXCFHD_H
