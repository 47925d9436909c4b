// Converts whole frames between the pixel formats hosts hand over and the
// device's frame-buffer formats. Configure the setters, LoadTables, then
// CConvertFrame any number of frames.
#pragma once

#include <cstdint>

#include "pixelroutines.h"
#include "qtluts.h"

// The inline setters only store a value and return 0. They leave table and matrix untouched, so a
// new gamma, level, LUT type or matrix type has no effect on either until the load methods run
// again. The working methods are virtual and the state is protected, so a subclass can replace
// single steps and still read the settings.
class CFormatConverter {
public:
  CFormatConverter();
  // Virtual, so that a subclass object can be deleted through a CFormatConverter pointer.
  virtual ~CFormatConverter() {}

  virtual int16_t SetDefaultsForFormat(OSType format, int32_t& gamma, int32_t& black, int32_t& white);
  virtual int16_t SetSourceType(OSType type);
  virtual OSType GetSourceType() const { return sourceType; }
  virtual int16_t SetSourceGamma(int32_t gamma) { return sourceGamma = gamma, 0; }
  virtual int32_t GetSourceGamma() const { return sourceGamma; }
  virtual int16_t SetSourceBlackLevel(int32_t v) { return sourceBlack = v, 0; }
  virtual int32_t GetSourceBlackLevel() const { return sourceBlack; }
  virtual int16_t SetSourceWhiteLevel(int32_t v) { return sourceWhite = v, 0; }
  virtual int32_t GetSourceWhiteLevel() const { return sourceWhite; }
  virtual int16_t SetRGB10Endian(int32_t order) { return rgb10Endian = order, 0; }
  virtual int32_t GetRGB10Endian() const { return rgb10Endian; }
  virtual int16_t SetRGB10Range(int32_t range);
  // No range is stored: the answer is derived from the source black level. The default black of 0
  // gives 0 and a black of 64 gives 1, so a call to SetSourceBlackLevel also changes what this
  // reports.
  virtual int32_t GetRGB10Range() const { return sourceBlack != 0 ? 1 : 0; }
  virtual int16_t SetDestinationType(OSType type);
  virtual OSType GetDestinationType() const { return destinationType; }
  virtual int16_t SetDestinationGamma(int32_t gamma) { return destinationGamma = gamma, 0; }
  virtual int32_t GetDestinationGamma() const { return destinationGamma; }
  virtual int16_t SetDestinationBlackLevel(int32_t v) { return destinationBlack = v, 0; }
  virtual int32_t GetDestinationBlackLevel() const { return destinationBlack; }
  virtual int16_t SetDestinationWhiteLevel(int32_t v) { return destinationWhite = v, 0; }
  virtual int32_t GetDestinationWhiteLevel() const { return destinationWhite; }
  virtual int16_t SetScalarComponent(ComponentInstance scaler, OSType format);
  virtual int16_t SetInterlaced(bool v) { return interlaced = v, 0; }
  virtual bool GetInterlaced() const { return interlaced; }
  virtual int16_t SetAlphaComposite(bool v) { return alphaComposite = v, 0; }
  virtual bool GetAlphaComposite() const { return alphaComposite; }
  virtual int16_t SetChromaFilter(bool v) { return chromaFilter = v, 0; }
  virtual bool GetChromaFilter() const { return chromaFilter; }
  virtual int16_t SetMatrixType(int32_t v) { return matrixType = v, 0; }
  virtual int32_t GetMatrixType() const { return matrixType; }
  virtual int16_t SetLUTType(LUTType v) { return lutType = v, 0; }
  virtual LUTType GetLUTType() const { return lutType; }
  virtual int16_t SetCustomLUT(const LookUpTable* table);
  virtual int16_t LoadTables();
  virtual int16_t CConvertFrame(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst,
                                uint32_t dw, uint32_t dh, uint32_t drb);
  virtual bool FormatConverterCanScale(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) const;
  virtual bool TypeIsRGB(OSType type) const;
  virtual int16_t RenderTestPattern(int32_t pattern, uint8_t* buffer, uint32_t width, uint32_t height,
                                    uint32_t rowBytes);
  virtual int16_t LoadLinearLUT();
  virtual int16_t LoadGammaLUT();
  virtual int16_t LoadCineonToLinear8LUT();
  virtual int16_t LoadFilmStreamToLinear8LUT();
  virtual int16_t LoadMatrix();

  // Returns a reference to the converter's own member, not a copy. It must not outlive the
  // converter, and it shows whatever the member holds at the time of reading.
  const ColorMatrix& Matrix() const { return matrix; }
  const LookUpTable& Table() const { return table; }

protected:
  LUTType lutType = kLUTLinear;
  LookUpTable table;
  int32_t matrixType = 2;
  ColorMatrix matrix;
  OSType sourceType = 0;
  // Source and destination start with equal gamma and levels, held in separate fields so that one
  // side can change without the other.
  int32_t sourceGamma = 65536;
  int32_t sourceBlack = 0, sourceWhite = 255;
  int32_t rgb10Endian = 1;
  OSType destinationType = 0;
  int32_t destinationGamma = 65536;
  int32_t destinationBlack = 0, destinationWhite = 255;
  int32_t curveHeld = -1;  // none
  bool interlaced = true;
  bool alphaComposite = false;
  bool chromaFilter = true;
  // Zero until a component is supplied. The destructor has an empty body and does not close it.
  ComponentInstance scaler = 0;
  OSType scalerFormat = 0;

private:
  // Takes the arguments of CConvertFrame plus mw and mh. Being private and not virtual, it cannot
  // be replaced by a subclass, which has to override CConvertFrame instead.
  int16_t Dispatch(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srb, uint8_t* dst, uint32_t dw,
                   uint32_t dh, uint32_t drb, uint32_t mw, uint32_t mh);
};

// Conversion results of the library.
enum : int16_t {
  // Based on int16_t like the methods' return type, so the codes can be returned without a cast.
  // Both are negative and so distinct from the 0 of the setters.
  kFormatSourceNotHandled = -901,
  kFormatPairNotHandled = -902,
};
