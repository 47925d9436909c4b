// The DV encoder and decoder frameworks' functions as our stand-ins export
// them. The format flags the encoder takes: 0x400 DVCPRO HD, 0x100
// DVCPRO50 (without either, DV25), 0x40 the 50 Hz family of DVCPRO HD
// (standard definition takes its rate from the height: 480 lines 29.97 Hz,
// 576 lines 25 Hz). 0x59565955 is the only pixel format: 8-bit 4:2:2 in the
// byte order Cb Y Cr Y.
#ifndef VYXDV_H
#define VYXDV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DV_API __attribute__((visibility("default")))

typedef void* DVHandle;

enum { kDVFlagHd = 0x400, kDVFlag50Mbit = 0x100, kDVFlag50Hz = 0x40, kDVPixelFormat = 0x59565955 };

typedef struct {
  int32_t width;
  int32_t height;
  int32_t frameBytes;
  int32_t fiftyHz;
} DVVideoInfo;

typedef struct {
  int32_t reserved;
} DVAudioInfo;

DV_API DVHandle DVNewDec(void);
DV_API void DVDoneDec(DVHandle decoder);
// Non-zero on success: writes height lines of pitch bytes, scaled to width x height.
DV_API int DVDecompressBuffer(DVHandle decoder, const void* source, uint32_t sourceBytes, void* target, int pitch,
                              int width, int height, uint32_t reserved1, uint32_t pixelFormat, uint32_t reserved2,
                              void* reserved3);
// 0 when the bytes start a DV frame; fills the video information.
DV_API int DVGetInfoEx(const void* source, uint32_t sourceBytes, DVVideoInfo* video, DVAudioInfo* audio,
                       int* reserved);
DV_API DVHandle DVNewEnc(void);
DV_API void DVDoneEnc(DVHandle encoder);
// The number of bytes written, or 0 when the picture cannot be coded or the
// frame does not fit the capacity.
DV_API uint32_t DVCompressBuffer(DVHandle encoder, const void* source, int pitch, void* target, uint32_t capacity,
                                 int width, int height, uint32_t reserved1, uint32_t formatFlags,
                                 uint32_t pixelFormat, uint32_t reserved2, void* reserved3);

#ifdef __cplusplus
}
#endif

#endif  // VYXDV_H
