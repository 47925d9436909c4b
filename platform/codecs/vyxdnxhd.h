// The DNxHD codec library's functions, as our stand-in library exports
// them. Every function answers 0 for success or one of the error codes
// below; the layout values and frame layout are those the library's users
// pass (uncompressed layout 1024, 1, 2 'v210'; 1, 2, 4 ARGB; 16, 2, 64
// 16-bit RGB, big-endian when encoding, little-endian when decoding; 1, 1, 2
// '2vuy'; frame layout 64 progressive, 1 fields).
#ifndef VYXDNXHD_H
#define VYXDNXHD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DNX_API __attribute__((visibility("default")))

typedef int32_t DNX_CompressionID_t;
typedef void* DNX_Handle;

enum {
  DNX_ERR_NOT_INITIALIZED = -1001,
  DNX_ERR_ARGUMENT = -1002,
  DNX_ERR_CANNOT_ENCODE = -1003,
  DNX_ERR_BUFFER_TOO_SMALL = -1005,
  DNX_ERR_BAD_FRAME = -1006,
  DNX_ERR_CODING = -1007,
};

DNX_API int DNX_Initialize(void);
DNX_API int DNX_Finalize(void);
// The text receives at most 64 bytes.
DNX_API int DNX_GetVersion(int* major, int* minor, int* patch, int* build, char* text);
// Bytes of one compressed frame; 0 when the library cannot code the ID at that size.
DNX_API int DNX_GetCompressedBufferSize(DNX_CompressionID_t id, int width, int height);
DNX_API int DNX_CreateEncoder(DNX_CompressionID_t id, int layout1, int layout2, int layout3, int layout4, int frameLayout,
                      int reserved1, int reserved2, int threads, int width, int height, DNX_Handle* encoder);
DNX_API int DNX_CreateDecoder(DNX_CompressionID_t id, int layout1, int layout2, int layout3, int layout4, int option,
                      int frameLayout, int reserved1, int reserved2, int threads, int width, int height,
                      DNX_Handle* decoder);
// Writes nothing unless the whole frame fits the capacity.
DNX_API int DNX_EncodeFrame(DNX_Handle encoder, const void* source, void* target, uint32_t sourceBytes, uint32_t capacity,
                    uint32_t* compressedBytes);
DNX_API int DNX_DecodeFrame(DNX_Handle decoder, const void* source, void* target, uint32_t sourceBytes, uint32_t capacity);
// Reads a frame header: compression ID, width, lines per field, field count, bit depth, 4:4:4 flag.
DNX_API int DNX_GetInfoFromCompressedFrame(const void* source, uint32_t sourceBytes, DNX_CompressionID_t* id, int* width,
                                   int* lines, int* fields, int* bitDepth, int* is444);
// The text receives at most 256 bytes.
DNX_API int DNX_GetErrorString(int code, char* text);
DNX_API int DNX_DeleteEncoder(DNX_Handle encoder);
DNX_API int DNX_DeleteDecoder(DNX_Handle decoder);

#ifdef __cplusplus
}
#endif

#endif  // VYXDNXHD_H
