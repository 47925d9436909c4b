// Translation of the framework's pixel and video formats to the device SDK's
// and back, each through one fixed table searched from its first row.
#pragma once

#include "vyxpixelformat.h"
#include "vyxvideoformat.h"
#include "zkr4enums.h"

class VyxPixelFormatZkr4 : public VyxPixelFormat {
public:
  VyxPixelFormatZkr4();
  VyxPixelFormatZkr4(Vyx_PixelFormat format);
  VyxPixelFormatZkr4(ZKR4FrameBufferFormat format);
  virtual ~VyxPixelFormatZkr4();

  // The framework format of the first row holding the device format; 0 when
  // none does.
  void SetZkr4(ZKR4FrameBufferFormat format);
  // ZKR4_FBF_NUMFRAMEBUFFERFORMATS when no row holds the stored format.
  ZKR4FrameBufferFormat QueryZkr4() const;
};

class VyxVideoFormatZkr4 : public VyxVideoFormat {
public:
  VyxVideoFormatZkr4();
  VyxVideoFormatZkr4(Vyx_VideoFormat format);
  VyxVideoFormatZkr4(ZKR4VideoFormat format);
  virtual ~VyxVideoFormatZkr4();

  void SetZkr4(ZKR4VideoFormat format);
  // ZKR4_FORMAT_UNKNOWN when no row holds the stored format.
  ZKR4VideoFormat QueryZkr4() const;
};
