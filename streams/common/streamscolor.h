// Four-component colour tagged with one of eleven colour spaces, converting
// itself into any other space; and the integer rectangle of the framework.
#pragma once

#include <cstdint>

// The values are row indexes into ColorEntryTable, so a new space needs a matching row and a
// larger kStreamsColorSpaceCount.
typedef enum {
  StreamsColorSpace_RGB8 = 0,
  StreamsColorSpace_RGB10 = 1,
  StreamsColorSpace_RGB16 = 2,
  StreamsColorSpace_RGB10Video = 3,
  StreamsColorSpace_RGBFloat = 4,
  StreamsColorSpace_RGB8Video = 5,
  StreamsColorSpace_YUV8Full = 6,
  StreamsColorSpace_YUV10Full = 7,
  StreamsColorSpace_YUV10 = 8,
  StreamsColorSpace_YUVFloat = 9,
  StreamsColorSpace_YUV8 = 10,
} StreamsColorSpace;

// Inclusive limits of one space, with alpha at index 3. They serve both as clamping bounds and as
// the two end points of the linear rescaling.
struct StreamsColorEntry {
  double low[4];
  double high[4];
  int yuv;  // 0 RGB family, 1 YUV family
};

enum { kStreamsColorSpaceCount = 11 };
extern const StreamsColorEntry ColorEntryTable[kStreamsColorSpaceCount];

// Holds components that have been clamped to the limits of m_space, so a conversion can start from
// them without checking again.
class StreamsColor {
public:
  StreamsColor();
  // The three colour arguments should share one type: a mix such as 1, 0.5, 0 fits the int and
  // double overloads equally well and does not compile.
  StreamsColor(double c0, double c1, double c2, StreamsColorSpace space);
  StreamsColor(double c0, double c1, double c2, double c3, StreamsColorSpace space);
  StreamsColor(int c0, int c1, int c2, StreamsColorSpace space);
  StreamsColor(int c0, int c1, int c2, int c3, StreamsColorSpace space);
  StreamsColor(const double* components, StreamsColorSpace space);
  StreamsColor(const StreamsColor& other) = default;
  virtual ~StreamsColor();

  void Set(double c0, double c1, double c2, StreamsColorSpace space);
  void Set(double c0, double c1, double c2, double c3, StreamsColorSpace space);
  void Set(int c0, int c1, int c2, StreamsColorSpace space);
  void Set(int c0, int c1, int c2, int c3, StreamsColorSpace space);
  void Set(const double* components, StreamsColorSpace space);

  // Converted into the given space; nothing is written for a space outside 0..10.
  void Query(double* components, StreamsColorSpace space) const;
  void Query(double& c0, double& c1, double& c2, double& c3, StreamsColorSpace space) const;
  void Query(double& c0, double& c1, double& c2, StreamsColorSpace space) const;
  // Rounds to the nearest integer, so asking for a 0..1 float space this way leaves just 0 or 1
  // for each component.
  void Query(int& c0, int& c1, int& c2, int& c3, StreamsColorSpace space) const;
  void Query(int& c0, int& c1, int& c2, StreamsColorSpace space) const;
  // The stored components unconverted, and the stored space.
  void Query(double& c0, double& c1, double& c2, double& c3, StreamsColorSpace* space) const;
  StreamsColorSpace QueryColorSpace() const;

  StreamsColor& operator=(const StreamsColor& other);
  bool operator==(const StreamsColor& other) const;
  bool operator!=(const StreamsColor& other) const;

private:
  // Kept as doubles in the units of m_space, not normalised: RGB10 white is 1023 in each
  // component.
  double m_c[4];
  // Changed together with m_c; the components have no meaning under another space.
  StreamsColorSpace m_space;
};

// Four edges, with width and height derived on demand. Coordinates may be negative.
class StreamsRect {
public:
  StreamsRect();
  StreamsRect(int left, int top, int right, int bottom);
  StreamsRect(const StreamsRect& other) = default;
  virtual ~StreamsRect();
  StreamsRect& operator=(const StreamsRect& other) = default;

  void Set(int left, int top, int right, int bottom);
  void Set(int* left, int* top, int* right, int* bottom);
  void SetRel(int left, int top, int width, int height);
  // Moves just this corner; Delta is the call that shifts the rectangle with its size kept.
  void SetUpperLeft(int left, int top);
  void SetX(int a, int b);
  void SetY(int a, int b);
  void SetX(long long a, long long b);
  void SetY(long long a, long long b);
  void Delta(long long dx, long long dy);
  void DeltaX(long long dx);
  void DeltaY(long long dy);
  void ZeroBase();
  void Reset();

  void Query(int& left, int& top, int& right, int& bottom) const;
  void Query(int* left, int* top, int* right, int* bottom) const;
  void QueryRel(int* left, int* top, int* width, int* height) const;
  int QueryLeft() const { return m_left; }
  int QueryTop() const { return m_top; }
  int QueryRight() const { return m_right; }
  int QueryBottom() const { return m_bottom; }
  int QueryWidth() const;
  int QueryHeight() const;
  long long QueryWidth64() const;
  long long QueryHeight64() const;
  bool QueryWithin(int x, int y) const;
  bool QueryWithin(const StreamsRect& other) const;
  // Returns true when some area is left after clipping.
  bool Clip(const StreamsRect& other);
  void Union(const StreamsRect& other);

  bool operator==(const StreamsRect& other) const;
  bool operator!=(const StreamsRect& other) const;

private:
  // Swaps a reversed pair of edges. Setters call it last, while Delta, Clip and Union do not call
  // it.
  void Order();
  // Fixed at 32 bits to match the wrapping done by the edge arithmetic.
  int32_t m_left, m_top, m_right, m_bottom;
};
