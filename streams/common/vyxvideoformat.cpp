/*
 * Resolves a picture size and frame rate to a row of a fixed format table, and answers questions
 * about a format by reading that row back. A VyxVideoFormat holds nothing but the row number,
 * which the constructors and Set keep within the table, so the instance queries can index it
 * directly. A second table maps stored picture sizes to their full-size raster and pixel aspect,
 * and GuessInterlace joins both tables to suggest a field order. Searches run from the top down,
 * so the order of rows decides the answer when several fit. Failure is reported as format 0 or
 * false, not by exceptions.
 */
#include "vyxvideoformat.h"

#include <cmath>

// The row number is the Vyx_VideoFormat value, so inserting or moving a row renumbers the formats
// after it. Order also matters within one size and rate, because several look-ups take the first
// match. Row 0 stands for no format; its 1x1 size and 30000/1001 rate let the instance queries
// work on it without dividing by zero.
const VyxVideoFormatEntry VyxVideoFormatTable[kVyxVideoFormatRows] = {
    {"????@????", 1, 1, 0, 30000, 1001, 0, false, false, false},  // 0
    {"525i23.98", 720, 486, 7, 24000, 1001, 1, true, false, false},  // 1
    {"525i29.97", 720, 486, 10, 30000, 1001, 1, true, false, false},  // 2
    {"525p59.94", 720, 486, 15, 60000, 1001, 0, true, false, false},  // 3
    {"525i24", 720, 486, 8, 24000, 1000, 1, true, false, false},  // 4
    {"525sf29.97", 720, 486, 10, 30000, 1001, 0, true, true, false},  // 5
    {"625sf25", 720, 576, 9, 25000, 1000, 0, true, true, false},  // 6
    {"625i25", 720, 576, 9, 25000, 1000, 2, true, false, false},  // 7
    {"720p23.98", 1280, 720, 7, 24000, 1001, 0, false, false, false},  // 8
    {"720p24", 1280, 720, 8, 24000, 1000, 0, false, false, false},  // 9
    {"720p25", 1280, 720, 9, 25000, 1000, 0, false, false, false},  // 10
    {"720p29.97", 1280, 720, 10, 30000, 1001, 0, false, false, false},  // 11
    {"720p30", 1280, 720, 11, 30000, 1000, 0, false, false, false},  // 12
    {"720p50", 1280, 720, 14, 50000, 1000, 0, false, false, false},  // 13
    {"720p59.94", 1280, 720, 15, 60000, 1001, 0, false, false, false},  // 14
    {"720p60", 1280, 720, 16, 60000, 1000, 0, false, false, false},  // 15
    {"1080i25", 1920, 1080, 9, 25000, 1000, 2, false, false, false},  // 16
    {"1080i29.97", 1920, 1080, 10, 30000, 1001, 2, false, false, false},  // 17
    {"1080i30", 1920, 1080, 11, 30000, 1000, 2, false, false, false},  // 18
    {"1080sf23.98", 1920, 1080, 7, 24000, 1001, 0, false, true, false},  // 19
    {"1080sf24", 1920, 1080, 8, 24000, 1000, 0, false, true, false},  // 20
    {"1080sf25", 1920, 1080, 9, 25000, 1000, 0, false, true, false},  // 21
    {"1080sf29.97", 1920, 1080, 10, 30000, 1001, 0, false, true, false},  // 22
    {"1080sf30", 1920, 1080, 11, 30000, 1000, 0, false, true, false},  // 23
    {"1080p23.98", 1920, 1080, 7, 24000, 1001, 0, false, false, false},  // 24
    {"1080p24", 1920, 1080, 8, 24000, 1000, 0, false, false, false},  // 25
    {"1080p25", 1920, 1080, 9, 25000, 1000, 0, false, false, false},  // 26
    {"1080p29.97", 1920, 1080, 10, 30000, 1001, 0, false, false, false},  // 27
    {"1080p30", 1920, 1080, 11, 30000, 1000, 0, false, false, false},  // 28
    {"1080p50", 1920, 1080, 14, 50000, 1000, 0, false, false, false},  // 29
    {"1080p59.94", 1920, 1080, 15, 60000, 1001, 0, false, false, false},  // 30
    {"1080p60", 1920, 1080, 16, 60000, 1000, 0, false, false, false},  // 31
    {"2Ksf23.98", 2048, 1080, 7, 24000, 1001, 0, false, true, false},  // 32
    {"2Ksf24", 2048, 1080, 8, 24000, 1000, 0, false, true, false},  // 33
    {"2Ksf25", 2048, 1080, 9, 25000, 1000, 0, false, true, false},  // 34
    {"2Ksf29.97", 2048, 1080, 10, 30000, 1001, 0, false, true, false},  // 35
    {"2Ksf30", 2048, 1080, 11, 30000, 1000, 0, false, true, false},  // 36
    {"2Kp23.98", 2048, 1080, 7, 24000, 1001, 0, false, false, false},  // 37
    {"2Kp24", 2048, 1080, 8, 24000, 1000, 0, false, false, false},  // 38
    {"2Kp25", 2048, 1080, 9, 25000, 1000, 0, false, false, false},  // 39
    {"2Kp29.97", 2048, 1080, 10, 30000, 1001, 0, false, false, false},  // 40
    {"2Kp30", 2048, 1080, 11, 30000, 1000, 0, false, false, false},  // 41
    {"2Kp50", 2048, 1080, 14, 50000, 1000, 0, false, false, false},  // 42
    {"2Kp59.94", 2048, 1080, 15, 60000, 1001, 0, false, false, false},  // 43
    {"2Kp60", 2048, 1080, 16, 60000, 1000, 0, false, false, false},  // 44
    {"2K1556sf14.98", 2048, 1556, 1, 15000, 1001, 0, false, true, false},  // 45
    {"2K1556sf15", 2048, 1556, 2, 15000, 1000, 0, false, true, false},  // 46
    {"2K1556sf23.98", 2048, 1556, 7, 24000, 1001, 0, false, true, false},  // 47
    {"2K1556sf24", 2048, 1556, 8, 24000, 1000, 0, false, true, false},  // 48
    {"2K1556sf25", 2048, 1556, 9, 25000, 1000, 0, false, true, false},  // 49
    {"2K1556sf29.97", 2048, 1556, 10, 30000, 1001, 0, false, true, false},  // 50
    {"2K1556sf30", 2048, 1556, 11, 30000, 1000, 0, false, true, false},  // 51
    {"UHDsf23.98", 3840, 2160, 7, 24000, 1001, 0, false, true, false},  // 52
    {"UHDsf24", 3840, 2160, 8, 24000, 1000, 0, false, true, false},  // 53
    {"UHDsf25", 3840, 2160, 9, 25000, 1000, 0, false, true, false},  // 54
    {"UHDsf29.97", 3840, 2160, 10, 30000, 1001, 0, false, true, false},  // 55
    {"UHDsf30", 3840, 2160, 11, 30000, 1000, 0, false, true, false},  // 56
    {"UHDp23.98", 3840, 2160, 7, 24000, 1001, 0, false, false, false},  // 57
    {"UHDp24", 3840, 2160, 8, 24000, 1000, 0, false, false, false},  // 58
    {"UHDp25", 3840, 2160, 9, 25000, 1000, 0, false, false, false},  // 59
    {"UHDp2997", 3840, 2160, 10, 30000, 1001, 0, false, false, false},  // 60
    {"UHDp30", 3840, 2160, 11, 30000, 1000, 0, false, false, false},  // 61
    {"UHDp50", 3840, 2160, 14, 50000, 1000, 0, false, false, false},  // 62
    {"UHDp59.94", 3840, 2160, 15, 60000, 1001, 0, false, false, false},  // 63
    {"UHDp60", 3840, 2160, 16, 60000, 1000, 0, false, false, false},  // 64
    {"4K2sf23.98", 4096, 2160, 7, 24000, 1001, 0, false, true, false},  // 65
    {"4Ksf24", 4096, 2160, 8, 24000, 1000, 0, false, true, false},  // 66
    {"4Ksf25", 4096, 2160, 9, 25000, 1000, 0, false, true, false},  // 67
    {"4Ksf29.97", 4096, 2160, 10, 30000, 1001, 0, false, true, false},  // 68
    {"4Ksf30", 4096, 2160, 11, 30000, 1000, 0, false, true, false},  // 69
    {"4Kp23.98", 4096, 2160, 7, 24000, 1001, 0, false, false, false},  // 70
    {"4Kp24", 4096, 2160, 8, 24000, 1000, 0, false, false, false},  // 71
    {"4Kp25", 4096, 2160, 9, 25000, 1000, 0, false, false, false},  // 72
    {"4Kp29.97", 4096, 2160, 10, 30000, 1001, 0, false, false, false},  // 73
    {"4Kp30", 4096, 2160, 11, 30000, 1000, 0, false, false, false},  // 74
    {"4Kp50", 4096, 2160, 14, 50000, 1000, 0, false, false, false},  // 75
    {"4Kp59.94", 4096, 2160, 15, 60000, 1001, 0, false, false, false},  // 76
    {"4Kp60", 4096, 2160, 16, 60000, 1000, 0, false, false, false},  // 77
};

// Columns are stored size, primary size, pixel aspect and the wide flag. Where a stored width is
// narrower than the primary one, the aspect makes up the difference: 1440 * 4/3 = 1920 and 960 *
// 4/3 = 1280. The 720-wide sizes appear twice, once for each value of wide.
const VyxVideoAspectEntry VyxVideoAspectTable[kVyxVideoAspectRows] = {
    {720, 486, 720, 486, 10, 11, false},    {720, 480, 720, 486, 10, 11, false},
    {720, 576, 720, 576, 16, 15, false},    {1920, 1080, 1920, 1080, 1, 1, false},
    {2048, 1080, 2048, 1080, 1, 1, false},  {1440, 1080, 1920, 1080, 4, 3, false},
    {1280, 1080, 1920, 1080, 3, 2, false},  {1280, 720, 1280, 720, 1, 1, false},
    {960, 720, 1280, 720, 4, 3, false},     {720, 486, 720, 486, 40, 33, true},
    {720, 480, 720, 486, 40, 33, true},     {720, 576, 720, 576, 1024, 702, true},
    {3840, 2160, 3840, 2160, 1, 1, false},  {4096, 2160, 4096, 2160, 1, 1, false},
};

namespace {

// Leaves out row 0, so the static queries below answer false for Vyx_VideoFormat_None as well as
// for values outside the table. The limit is a literal here, in Set and in the index checks (76
// there), so a new row means changing each of them along with kVyxVideoFormatRows.
bool InTable(Vyx_VideoFormat f) { return f >= 1 && f <= 77; }

// The cast must come before the division: as integers 30000 / 1001 would be 29, not 29.97.
double Fps(const VyxVideoFormatEntry& e) { return static_cast<double>(e.rate) / e.scale; }

// The tolerance accepts rates rounded to three decimals but keeps neighbours apart. 23.976 is
// within 0.00003 of 24000/1001 and matches; 23.98 is about 0.004 off and does not; 24 is a
// separate rate 0.024 away.
bool RateMatches(const VyxVideoFormatEntry& e, double fps) {
  double r = Fps(e);
  return r > fps - 0.0001 && r < fps + 0.0001;
}

// Returns the first row that fits and ignores scan mode. 1920x1080 at 25 fits rows 16, 21 and 26
// and gives row 16, the interlaced 1080i25. Callers that care about scan mode need the
// six-argument constructor.
Vyx_VideoFormat Search(int width, int height, double fps) {
  for (int i = 0; i < kVyxVideoFormatRows; ++i) {
    const VyxVideoFormatEntry& e = VyxVideoFormatTable[i];
    if (e.width == width && e.height == height && RateMatches(e, fps)) return static_cast<Vyx_VideoFormat>(i);
  }
  return Vyx_VideoFormat_None;
}

}  // namespace

VyxVideoFormat::VyxVideoFormat() : m_format(Vyx_VideoFormat_None) {}

VyxVideoFormat::VyxVideoFormat(Vyx_VideoFormat format) : VyxVideoFormat() { Set(format); }

VyxVideoFormat::VyxVideoFormat(int width, int height, double fps) : m_format(Search(width, height, fps)) {}

VyxVideoFormat::VyxVideoFormat(int width, int height, int rate, int scale) : VyxVideoFormat() {
  // A zero scale would divide by zero, so the whole pair is replaced: 25000/0 is searched as
  // 30000/1001, and the given rate is dropped.
  if (scale == 0) {
    rate = 30000;
    scale = 1001;
  }
  m_format = Search(width, height, static_cast<double>(rate) / scale);
}

// Tells apart rows that share size and rate. For 1920x1080 at 25000/1000 with both flags false,
// row 16 is passed over as interlaced and row 21 as PsF, and row 26, 1080p25, is chosen. With
// interlaced set, row 16 is taken at once.
VyxVideoFormat::VyxVideoFormat(int width, int height, int rate, int scale, bool interlaced, bool psf)
    : VyxVideoFormat() {
  if (scale == 0) {
    rate = 30000;
    scale = 1001;
  }
  const double fps = static_cast<double>(rate) / scale;
  // Starts at 0 so that a size and rate found nowhere ends as Vyx_VideoFormat_None.
  int last = 0;
  for (int i = 0; i < kVyxVideoFormatRows; ++i) {
    const VyxVideoFormatEntry& e = VyxVideoFormatTable[i];
    if (e.width != width || e.height != height || !RateMatches(e, fps)) continue;
    // Remembered as a fallback for when size and rate exist but the scan mode does not. Asking for
    // 720x576 at 25 with both flags false meets row 6 (PsF) and row 7 (interlaced); neither fits,
    // so the result is row 7, 625i25. Callers should check the scan mode they got.
    last = i;
    // An interlaced request ignores psf and accepts either field order; otherwise psf must match
    // exactly.
    bool fits = interlaced ? e.interlace != 0 : (e.interlace == 0 && e.psf == psf);
    if (fits) {
      m_format = static_cast<Vyx_VideoFormat>(i);
      return;
    }
  }
  m_format = static_cast<Vyx_VideoFormat>(last);
}

VyxVideoFormat::~VyxVideoFormat() {}

void VyxVideoFormat::Set(Vyx_VideoFormat format) {
  // Row() indexes the table without a check, so an out-of-range value has to be turned into 0
  // here.
  m_format = (format < 0 || format > 77) ? Vyx_VideoFormat_None : format;
}

int VyxVideoFormat::QueryWidth() const { return Row().width; }
int VyxVideoFormat::QueryHeight() const { return Row().height; }

VyxTimeBase VyxVideoFormat::QueryTimebase() const {
  VyxTimeBase tb;
  tb.SetFrameRate(Row().rate, Row().scale);
  return tb;
}

Vyx_FrameRate VyxVideoFormat::QueryFrameRate() const { return static_cast<Vyx_FrameRate>(Row().rateCode); }
double VyxVideoFormat::QueryFrameRateFps() const { return Fps(Row()); }
StreamsInterlaceType VyxVideoFormat::QueryInterlace() const { return static_cast<StreamsInterlaceType>(Row().interlace); }
const char* VyxVideoFormat::QueryDisplayName() const { return Row().name; }
bool VyxVideoFormat::QueryDualLink() const { return Row().dualLink; }
bool VyxVideoFormat::QueryIsSD() const { return QueryIsSD(m_format); }
bool VyxVideoFormat::QueryIsPSF() const { return QueryIsPSF(m_format); }
bool VyxVideoFormat::QueryIsHD() const { return QueryIsHD(m_format); }
bool VyxVideoFormat::QueryIs2K() const { return QueryIs2K(m_format); }
bool VyxVideoFormat::QueryIs4K() const { return QueryIs4K(m_format); }
bool VyxVideoFormat::QueryIsHFR() const { return QueryIsHFR(m_format); }

bool VyxVideoFormat::QueryIsSD(Vyx_VideoFormat f) { return InTable(f) && VyxVideoFormatTable[f].sd; }
bool VyxVideoFormat::QueryIsPSF(Vyx_VideoFormat f) { return InTable(f) && VyxVideoFormatTable[f].psf; }
// Decided by height alone, so the 2048x1080 rows count as HD and as 2K at the same time.
bool VyxVideoFormat::QueryIsHD(Vyx_VideoFormat f) {
  return InTable(f) && (VyxVideoFormatTable[f].height == 720 || VyxVideoFormatTable[f].height == 1080);
}
// Decided by width, which also takes in the 2048x1556 rows; those are 2K but not HD.
bool VyxVideoFormat::QueryIs2K(Vyx_VideoFormat f) { return InTable(f) && VyxVideoFormatTable[f].width == 2048; }
// Height 2160 covers both the 3840 and the 4096 wide rows.
bool VyxVideoFormat::QueryIs4K(Vyx_VideoFormat f) { return InTable(f) && VyxVideoFormatTable[f].height == 2160; }
// Compares the numerator only, which works because each scale in the table is 1000 or 1001.
// 60000/1001 passes, as do the 50000 rows; 30000 does not.
bool VyxVideoFormat::QueryIsHFR(Vyx_VideoFormat f) { return InTable(f) && VyxVideoFormatTable[f].rate > 47999; }

Vyx_FrameRate VyxVideoFormat::QueryFrameRate(double fps) {
  // Must skip row 0: it carries 30000/1001 with rate code 0, so a search for 29.97 would stop
  // there and report no rate. Starting at 1, it reaches row 2 and returns code 10.
  for (int i = 1; i < kVyxVideoFormatRows; ++i) {
    const VyxVideoFormatEntry& e = VyxVideoFormatTable[i];
    if (std::fabs(Fps(e) - fps) < 0.0001) return static_cast<Vyx_FrameRate>(e.rateCode);
  }
  return static_cast<Vyx_FrameRate>(0);
}

int VyxVideoFormat::QueryNumberPossibleFormats() { return 77; }

bool VyxVideoFormat::QueryFormatAtIndex(int index, VyxVideoFormat& format) {
  if (index < 0 || index > 76) return false;
  // Indexes count from 0 but formats from 1, so index 0 is 525i23.98 and index 76 is the last row.
  // On a bad index the caller's format is left as it was.
  format.Set(static_cast<Vyx_VideoFormat>(index + 1));
  return true;
}

// Walks formats, not distinct rates, so values repeat: indexes 0 and 7 both give 24000/1001.
// QueryUniqueRateAtIndex is the one without repeats.
bool VyxVideoFormat::QueryRateAtIndex(int index, int& rate, int& scale) {
  if (index < 0 || index > 76) return false;
  rate = VyxVideoFormatTable[index + 1].rate;
  scale = VyxVideoFormatTable[index + 1].scale;
  return true;
}

bool VyxVideoFormat::QueryRateAtIndex(int index, float& fps) {
  // Cleared first so that a failed call leaves 0. The integer overload writes nothing on failure,
  // so r and s may be read only after it succeeds.
  fps = 0;
  int r, s;
  if (!QueryRateAtIndex(index, r, s)) return false;
  fps = static_cast<float>(static_cast<double>(r) / s);
  return true;
}

// Collects rate and scale pairs in order of first appearance and compares them exactly, so
// 24000/1001 and 24000/1000 are two rates. The present table yields 10; index 3 is 24000/1000,
// first met in row 4.
int internalQueryNumberPossibleUniqueRates(int index, int* rate, int* scale) {
  // One slot per table row, enough even if no rate repeated.
  int seenRate[kVyxVideoFormatRows], seenScale[kVyxVideoFormatRows];
  int count = 0;
  for (int i = 1; i < kVyxVideoFormatRows; ++i) {
    const VyxVideoFormatEntry& e = VyxVideoFormatTable[i];
    bool seen = false;
    for (int k = 0; k < count && !seen; ++k) seen = seenRate[k] == e.rate && seenScale[k] == e.scale;
    if (seen) continue;
    seenRate[count] = e.rate;
    seenScale[count] = e.scale;
    ++count;
    // The pair just added has position count - 1, so look-up mode can stop here without scanning
    // the rest.
    if (index >= 0 && count == index + 1) {
      if (rate) *rate = e.rate;
      if (scale) *scale = e.scale;
      return 1;
    }
  }
  return index < 0 ? count : 0;
}

int VyxVideoFormat::QueryNumberPossibleRates() { return internalQueryNumberPossibleUniqueRates(-1, nullptr, nullptr); }

bool VyxVideoFormat::QueryUniqueRateAtIndex(int index, int& rate, int& scale) {
  // A negative index would switch the helper to counting mode, so it is turned away first.
  if (index < 0) return false;
  return internalQueryNumberPossibleUniqueRates(index, &rate, &scale) == 1;
}

bool VyxVideoFormat::QueryUniqueRateAtIndex(int index, float& fps) {
  fps = 0;
  int r, s;
  if (!QueryUniqueRateAtIndex(index, r, s)) return false;
  fps = static_cast<float>(static_cast<double>(r) / s);
  return true;
}

int VyxVideoFormat::QueryNumberPossibleAspects() { return kVyxVideoAspectRows; }

bool VyxVideoFormat::QueryAspectAtIndex(int index, int& num, int& den) {
  if (index < 0 || index >= kVyxVideoAspectRows) return false;
  num = VyxVideoAspectTable[index].aspectNum;
  den = VyxVideoAspectTable[index].aspectDen;
  return true;
}

bool VyxVideoFormat::QueryAspectAtIndex(int index, float& ratio) {
  ratio = 0;
  int n, d;
  if (!QueryAspectAtIndex(index, n, d)) return false;
  ratio = static_cast<float>(n) / static_cast<float>(d);
  return true;
}

// The outputs start as the input size and keep it when the size is unknown; GuessInterlace relies
// on that. The scan runs to the end, so the last match counts, but repeated sizes carry the same
// primary size. 720x480 gives 720x486.
bool VyxVideoFormat::QueryPrimary(int width, int height, int& pw, int& ph) {
  pw = width;
  ph = height;
  bool found = false;
  for (const VyxVideoAspectEntry& e : VyxVideoAspectTable) {
    if (e.width == width && e.height == height) {
      pw = e.primaryWidth;
      ph = e.primaryHeight;
      found = true;
    }
  }
  return found;
}

// An unknown combination returns false with 1:1 in the outputs. The wide flag has to match too:
// 720x576 gives 16/15 or 1024/702, while 1920x1080 with wide set is not found.
bool VyxVideoFormat::QueryAspect(int width, int height, int& num, int& den, bool wide) {
  num = 1;
  den = 1;
  bool found = false;
  for (const VyxVideoAspectEntry& e : VyxVideoAspectTable) {
    if (e.width == width && e.height == height && e.wide == wide) {
      num = e.aspectNum;
      den = e.aspectDen;
      found = true;
    }
  }
  return found;
}

// Gives the aspect of the primary raster, not of the stored one: 1440x1080 maps to 1920x1080 and
// yields 1/1, where QueryAspect yields 4/3. For an unknown size it returns before writing num or
// den.
bool VyxVideoFormat::QueryAspect2(int width, int height, int& num, int& den, bool wide) {
  int pw, ph;
  if (!QueryPrimary(width, height, pw, ph)) return false;
  return QueryAspect(pw, ph, num, den, wide);
}

bool VyxVideoFormat::GuessInterlace(uint32_t fourcc, int width, int height, StreamsInterlaceType& interlace) {
  interlace = StreamsInterlaceType_Progressive;
  bool result = false;
  int pw, ph;
  // The result can be ignored because pw and ph fall back to the given size, which may still be in
  // the format table, as 2048x1556 is.
  QueryPrimary(width, height, pw, ph);
  for (int i = 1; i < kVyxVideoFormatRows; ++i) {
    const VyxVideoFormatEntry& e = VyxVideoFormatTable[i];
    // PsF rows carry interlace 0 and can come first. For 720x576, row 6 would answer progressive;
    // skipping it reaches row 7, upper field first. A size with PsF rows only, such as 2048x1556,
    // finds nothing here.
    if (e.width == pw && e.height == ph && !e.psf) {
      interlace = static_cast<StreamsInterlaceType>(e.interlace);
      result = true;
      break;
    }
  }
  // The codes hold their first character in the highest byte, so a fourcc packed the other way
  // round will not match.
  const uint32_t dvcp = 0x64766370u, dvsd = 0x64767364u;
  // Overrides the table, which says upper field first for this size, since DV at 576 lines is
  // lower field first. 720x480 needs no such case: it maps to 720x486, whose first row is already
  // lower field first.
  if (width == 720 && height == 576 && (fourcc == dvcp || fourcc == dvsd)) {
    interlace = StreamsInterlaceType_LowerFirst;
    result = true;
  }
  return result;
}

StreamsInterlace::StreamsInterlace() : m_type(StreamsInterlaceType_Progressive) {}
StreamsInterlace::StreamsInterlace(StreamsInterlaceType type) : StreamsInterlace() { Set(type); }
StreamsInterlace::~StreamsInterlace() {}

void StreamsInterlace::Set(StreamsInterlaceType type) {
  // StreamsInterlaceType_Any is kept as a valid value; anything outside 0 to 3 becomes
  // progressive.
  m_type = (type >= 0 && type <= 3) ? type : StreamsInterlaceType_Progressive;
}

StreamsInterlaceType StreamsInterlace::Query() { return m_type; }
bool StreamsInterlace::QueryNeedsCorrecting(StreamsInterlaceType other) { return QueryNeedsCorrecting(m_type, other); }
// Reads the other object's m_type directly, so an override of Query() in a derived class has no
// say here.
bool StreamsInterlace::QueryNeedsCorrecting(StreamsInterlace& other) { return QueryNeedsCorrecting(m_type, other.m_type); }

// Only opposite field orders clash, in either direction. Progressive and Any never ask for
// correction, whatever they are paired with.
bool StreamsInterlace::QueryNeedsCorrecting(StreamsInterlaceType a, StreamsInterlaceType b) {
  return (a == 1 && b == 2) || (a == 2 && b == 1);
}
