// Image primitives: the calls Tamsa forwards to, with their customary names,
// argument lists and status codes. Steps are in bytes.
#pragma once

#include <cstdint>

typedef unsigned char Ipp8u;
typedef unsigned short Ipp16u;
typedef float Ipp32f;
typedef double Ipp64f;
// Zero means success. Failures can have either sign, so compare with ippStsNoErr rather than test
// for a negative value.
typedef int IppStatus;

// Extent in pixels, not bytes. The geometry, test image and quality functions refuse a width or
// height of zero or less.
struct IppiSize {
  int width;
  int height;
};

// A region in pixels counted from the top left of its image. Source regions must lie wholly inside
// the source size passed along; they are not cropped to it.
struct IppiRect {
  int x;
  int y;
  int width;
  int height;
};

// For mirroring this is the axis flipped about, so ippAxsHorizontal exchanges top and bottom. For
// a ramp it is the direction in which the value changes.
enum IppiAxis { ippAxsHorizontal = 0, ippAxsVertical = 1, ippAxsBoth = 2 };

// The letters read along the first line, then the second: GBRG has green, blue above red, green.
// The values index the demosaicing's pattern table, so they must stay in step with it.
enum IppiBayerGrid { ippiBayerBGGR = 0, ippiBayerRGGB = 1, ippiBayerGBRG = 2, ippiBayerGRBG = 3 };

// Alternatives, not flags to combine. The packed resizes take the first three, while the 4:2:2
// resize and the warps take only nearest and linear.
enum {
  IPPI_INTER_NN = 1,
  IPPI_INTER_LINEAR = 2,
  IPPI_INTER_CUBIC = 4,
  // Refused by the resizes and warps with ippStsInterpolationErr.
  IPPI_INTER_SUPER = 8,
};

// Functions test their arguments in sequence and return the first failure, so one code does not
// rule out further bad arguments.
enum {
  ippStsNoErr = 0,
  ippStsBadArgErr = -5,
  ippStsSizeErr = -6,
  ippStsNullPtrErr = -8,
  ippStsStepErr = -14,
  ippStsMirrorFlipErr = -21,
  ippStsInterpolationErr = -22,
  // A resize factor that is zero, negative or NaN.
  ippStsResizeFactorErr = -23,
  // The warp matrix has a determinant that is not finite or is too close to zero to invert.
  ippStsCoeffErr = -24,
  ippStsChannelErr = -47,
  // The only positive code. The resizes and warps return it when the source region is empty or
  // reaches outside the source image, and then write nothing.
  ippStsWrongIntersectROI = 1,
};

// Channel order and fill.
IppStatus ippiSwapChannels_8u_C3C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                    const int dstOrder[4], Ipp8u val);
IppStatus ippiSwapChannels_8u_C4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                    const int dstOrder[3]);
IppStatus ippiSwapChannels_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                  const int dstOrder[3]);
IppStatus ippiSwapChannels_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                   const int dstOrder[3]);

// Colour conversion. "YCbCr422" is Y0 Cb Y1 Cr, "CbYCr422" is Cb Y0 Cr Y1,
// "YCrCb420" is the planes Y, Cr, Cb. Unmarked conversions use Rec. 601,
// "709HDTV" Rec. 709, both at SMPTE levels.
IppStatus ippiBGRToYCbCr422_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiBGRToYCbCr422_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiYCbCr422ToBGR_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiCbYCr422ToBGR_709HDTV_8u_C2C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi);
IppStatus ippiBGRToCbYCr422_709HDTV_8u_C3C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi);
IppStatus ippiBGRToCbYCr422_709HDTV_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                              IppiSize roi);
IppStatus ippiBGRToCbYCr422_8u_AC4C2R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiYCbCr422ToBGR_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                     Ipp8u aval);
IppStatus ippiCbYCr422ToBGR_709HDTV_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                             IppiSize roi, Ipp8u aval);
IppStatus ippiCbYCr422ToBGR_8u_C2C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi,
                                     Ipp8u aval);
// pSrc and srcStep run in parallel, one entry per plane, so entry 1 is Cr and entry 2 is Cb.
IppStatus ippiYCrCb420ToCbYCr422_8u_P3C2R(const Ipp8u* pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                          IppiSize roi);
IppStatus ippiYCrCb420ToYCbCr422_8u_P3C2R(const Ipp8u* pSrc[3], int srcStep[3], Ipp8u* pDst, int dstStep,
                                          IppiSize roi);
IppStatus ippiYCbCr422ToYCrCb420_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                          IppiSize roi);
IppStatus ippiCbYCr422ToYCrCb420_8u_C2P3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst[3], int dstStep[3],
                                          IppiSize roi);

// Rec. 709 transfer function (forward) and its inverse, on every colour channel.
IppStatus ippiGammaFwd_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiGammaInv_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiGammaFwd_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiGammaInv_8u_AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi);
IppStatus ippiGammaFwd_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi);
IppStatus ippiGammaInv_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi);
IppStatus ippiGammaFwd_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi);
IppStatus ippiGammaInv_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi);

// Geometry. A resize maps destination pixel centre x to source position
// (x + 0.5 - xShift) / xFactor - 0.5.
IppStatus ippiResizeYUV422_8u_C2R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                  int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor,
                                  int interpolation);
// Factors are destination size over source size, so 2 doubles. To bring srcRoi.x to dstRoi.x, pass
// xShift = dstRoi.x - srcRoi.x * xFactor: a source region at 100, halved and placed at 0, needs
// -50. Destination alpha is left as it was.
IppStatus ippiResizeSqrPixel_8u_AC4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                     double yShift, int interpolation, Ipp8u* pBuffer);
// Resizes alpha along with the colours. pBuffer must not be null in any of the three packed
// resizes.
IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                    int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer);
IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                    int dstStep, IppiRect dstRoi, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer);
// Gives the bytes to allocate for pBuffer; call it before the resize. It accepts 1, 3 or 4
// channels.
IppStatus ippiResizeGetBufSize(IppiRect srcRoi, IppiRect dstRoi, int nChannel, int interpolation, int* pSize);
// Source and destination must be separate images; use the in-place forms to flip an image onto
// itself.
IppStatus ippiMirror_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, IppiAxis flip);
IppStatus ippiMirror_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, IppiAxis flip);
// Allocates a temporary copy of the whole region on each call.
IppStatus ippiMirror_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi, IppiAxis flip);
IppStatus ippiMirror_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roi, IppiAxis flip);
// coeffs map a source point to its destination: x' = (c00 x + c01 y + c02) /
// (c20 x + c21 y + c22), y' likewise with row 1.
IppStatus ippiWarpPerspective_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, const double coeffs[3][3], int interpolation);
// Pass the forward matrix; the function inverts it. pDst is the image origin, dstRoi limits what
// is written, and pixels without a source keep their contents.
IppStatus ippiWarpPerspective_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, Ipp8u* pDst,
                                     int dstStep, IppiRect dstRoi, const double coeffs[3][3], int interpolation);

// Test images, alpha untouched.
IppStatus ippiImageJaehne_8u_AC4R(Ipp8u* pDst, int dstStep, IppiSize roi);
// The value at a pixel is offset + slope * t, rounded and limited to 0..255, where t is x, y or
// their product. A negative slope gives a falling ramp.
IppStatus ippiImageRamp_8u_AC4R(Ipp8u* pDst, int dstStep, IppiSize roi, float offset, float slope, IppiAxis axis);

// Universal image quality index of two images, one value per colour channel.
IppStatus ippiQualityIndex_8u32f_C1R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                     IppiSize roi, Ipp32f* pQualityIndex);
// The three values come in the channel order of the images. On ippStsBadArgErr, some may already
// be written.
IppStatus ippiQualityIndex_8u32f_C3R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                     IppiSize roi, Ipp32f pQualityIndex[3]);
IppStatus ippiQualityIndex_8u32f_AC4R(const Ipp8u* pSrc1, int src1Step, const Ipp8u* pSrc2, int src2Step,
                                      IppiSize roi, Ipp32f pQualityIndex[3]);

// Copies roi.width bytes per row. flags is accepted but has no effect.
IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roi, int flags);

// Bilinear demosaicing of a Bayer mosaic into R, G, B samples.
IppStatus ippiCFAToRGB_8u_C1C3R(const Ipp8u* pSrc, IppiRect srcRoi, IppiSize srcSize, int srcStep, Ipp8u* pDst,
                                int dstStep, IppiBayerGrid grid, int interpolation);
// Steps stay in bytes with 16-bit samples: a packed RGB row needs 6 bytes per pixel.
IppStatus ippiCFAToRGB_16u_C1C3R(const Ipp16u* pSrc, IppiRect srcRoi, IppiSize srcSize, int srcStep, Ipp16u* pDst,
                                 int dstStep, IppiBayerGrid grid, int interpolation);
