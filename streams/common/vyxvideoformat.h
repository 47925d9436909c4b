// The media framework's video formats: one value of Vyx_VideoFormat with
// size, rate, field order, SD and PsF looked up in a fixed table, static
// lookups over that table, and the field-order value StreamsInterlace.
#pragma once

#include <cstdint>

#include "streamsvyx.h"

// The numbers are fixed: the format table stores them as plain integers and QueryNeedsCorrecting
// compares against 1 and 2.
typedef enum {
  StreamsInterlaceType_Progressive = 0,
  StreamsInterlaceType_LowerFirst = 1,
  StreamsInterlaceType_UpperFirst = 2,
  // Appears in no table row; it is a value for StreamsInterlace, where it agrees with either field
  // order.
  StreamsInterlaceType_Any = 3,
} StreamsInterlaceType;

// Values 0 (no format) to 77, the rows of the format table.
typedef enum {
  Vyx_VideoFormat_None = 0,
  // Must equal kVyxVideoFormatRows - 1. The formats in between have no names here and are made by
  // casting a row number.
  Vyx_VideoFormat_Last = 77,
} Vyx_VideoFormat;

// One row of the format table. The frame rate is rate / scale, for example 30000 / 1001 for 29.97,
// kept as integers so that it stays exact.
struct VyxVideoFormatEntry {
  const char* name;
  int width;
  int height;
  int rateCode;  // Vyx_FrameRate
  int rate;
  int scale;
  int interlace;  // StreamsInterlaceType
  bool sd;
  bool psf;
  // False in each row of the present table.
  bool dualLink;
};

// Links a stored picture size to the raster it is shown in. Width, height and wide together
// identify a row; width and height alone may match two.
struct VyxVideoAspectEntry {
  int width, height;
  int primaryWidth, primaryHeight;
  int aspectNum, aspectDen;
  bool wide;
};

enum { kVyxVideoFormatRows = 78, kVyxVideoAspectRows = 14 };
extern const VyxVideoFormatEntry VyxVideoFormatTable[kVyxVideoFormatRows];
extern const VyxVideoAspectEntry VyxVideoAspectTable[kVyxVideoAspectRows];

class VyxVideoFormat {
public:
  VyxVideoFormat();
  // Not explicit, so a plain Vyx_VideoFormat converts silently wherever a VyxVideoFormat is
  // expected.
  VyxVideoFormat(Vyx_VideoFormat format);
  VyxVideoFormat(int width, int height, double fps);
  VyxVideoFormat(int width, int height, int rate, int scale);
  // The only constructor that looks at scan mode; the other size-based ones take the first row
  // with that size and rate.
  VyxVideoFormat(int width, int height, int rate, int scale, bool interlaced, bool psf);
  VyxVideoFormat(const VyxVideoFormat& other) = default;
  VyxVideoFormat& operator=(const VyxVideoFormat& other) = default;
  virtual ~VyxVideoFormat();

  void Set(Vyx_VideoFormat format);
  Vyx_VideoFormat Query() const { return m_format; }
  int QueryWidth() const;
  int QueryHeight() const;
  VyxTimeBase QueryTimebase() const;
  Vyx_FrameRate QueryFrameRate() const;
  double QueryFrameRateFps() const;
  StreamsInterlaceType QueryInterlace() const;
  const char* QueryDisplayName() const;
  bool QueryDualLink() const;
  bool QueryIsSD() const;
  bool QueryIsPSF() const;
  bool QueryIsHD() const;
  bool QueryIs2K() const;
  bool QueryIs4K() const;
  bool QueryIsHFR() const;

  static bool QueryIsSD(Vyx_VideoFormat f);
  static bool QueryIsPSF(Vyx_VideoFormat f);
  static bool QueryIsHD(Vyx_VideoFormat f);
  static bool QueryIs2K(Vyx_VideoFormat f);
  static bool QueryIs4K(Vyx_VideoFormat f);
  static bool QueryIsHFR(Vyx_VideoFormat f);
  static Vyx_FrameRate QueryFrameRate(double fps);
  static int QueryNumberPossibleFormats();
  static bool QueryFormatAtIndex(int index, VyxVideoFormat& format);
  static bool QueryRateAtIndex(int index, int& rate, int& scale);
  static bool QueryRateAtIndex(int index, float& fps);
  static int QueryNumberPossibleRates();
  static bool QueryUniqueRateAtIndex(int index, int& rate, int& scale);
  static bool QueryUniqueRateAtIndex(int index, float& fps);
  static int QueryNumberPossibleAspects();
  static bool QueryAspectAtIndex(int index, int& num, int& den);
  static bool QueryAspectAtIndex(int index, float& ratio);
  static bool QueryPrimary(int width, int height, int& primaryWidth, int& primaryHeight);
  static bool QueryAspect(int width, int height, int& num, int& den, bool wide);
  // Differs from QueryAspect by first replacing the size with its primary one, so the two can
  // disagree for the same arguments.
  static bool QueryAspect2(int width, int height, int& num, int& den, bool wide);
  static bool GuessInterlace(uint32_t fourcc, int width, int height, StreamsInterlaceType& interlace);

private:
  // Has no bounds check and depends on m_format being 0 to 77. Code that assigns m_format has to
  // go through Set or store a row number found in the table.
  const VyxVideoFormatEntry& Row() const { return VyxVideoFormatTable[m_format]; }
  Vyx_VideoFormat m_format;
};

// Counting mode (index < 0) returns the number of distinct rates; look-up
// mode writes the index-th one and returns 1, or returns 0.
int internalQueryNumberPossibleUniqueRates(int index, int* rate, int* scale);

// Holds one field order and tells whether material with another order needs its fields corrected.
// The setter and the instance queries are virtual, while the comparison rule itself sits in the
// static overload.
class StreamsInterlace {
public:
  StreamsInterlace();
  StreamsInterlace(StreamsInterlaceType type);
  virtual ~StreamsInterlace();
  virtual void Set(StreamsInterlaceType type);
  virtual StreamsInterlaceType Query();
  virtual bool QueryNeedsCorrecting(StreamsInterlaceType other);
  virtual bool QueryNeedsCorrecting(StreamsInterlace& other);
  static bool QueryNeedsCorrecting(StreamsInterlaceType a, StreamsInterlaceType b);

private:
  StreamsInterlaceType m_type;
};
