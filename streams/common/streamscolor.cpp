/*
 * Stores a colour as four clamped doubles tagged with a space and converts it on reading; also
 * keeps an integer rectangle whose edge arithmetic wraps at 32 bits. The Set overloads lead into
 * the pointer form, which checks the space and clamps the components. Query rescales inside one
 * family, or passes through the 0..1 float spaces and a matrix to cross between RGB and YUV.
 * ColorEntryTable supplies the limits for both directions. The rectangle setters sort their edges,
 * and the containment tests, Clip and Union rely on that order.
 */
#include "streamscolor.h"

#include <cmath>

// Row i holds the limits of the space whose enum value is i, so rows and enum must be changed
// together. Alpha is the last component, and the final number selects the family. Each high has to
// stay above its low, because MapLinear divides by the difference.
const StreamsColorEntry ColorEntryTable[kStreamsColorSpaceCount] = {
    {{0, 0, 0, 0}, {255, 255, 255, 255}, 0},
    {{0, 0, 0, 0}, {1023, 1023, 1023, 1023}, 0},
    {{0, 0, 0, 0}, {65535, 65535, 65535, 65535}, 0},
    {{64, 64, 64, 0}, {939, 939, 939, 1023}, 0},
    {{0, 0, 0, 0}, {1, 1, 1, 1}, 0},
    {{16, 16, 16, 0}, {239, 239, 239, 255}, 0},
    {{0, 0, 0, 0}, {255, 255, 255, 255}, 1},
    {{0, 0, 0, 0}, {1023, 1023, 1023, 1023}, 1},
    {{64, 64, 64, 0}, {959, 939, 939, 1023}, 1},
    {{0, 0, 0, 0}, {1, 1, 1, 1}, 1},
    {{16, 16, 16, 0}, {239, 234, 234, 255}, 1},
};

namespace {

// An enum variable can carry a number outside the table, so the space is tested before it is used
// as an index.
bool ValidSpace(int space) { return space >= 0 && space < kStreamsColorSpaceCount; }

double Clamp(double v, double lo, double hi) {
  if (!(v >= lo)) v = lo;  // NaN becomes the low end
  if (v > hi) v = hi;
  return v;
}

// Linear mapping between two spaces of one family.
void MapLinear(const double* in, int from, double* out, int to) {
  const StreamsColorEntry& s = ColorEntryTable[from];
  const StreamsColorEntry& t = ColorEntryTable[to];
  // Example: 128 in RGB8 becomes 128 * 875 / 255 + 64, about 503.2, in RGB10Video. The result is
  // neither clamped nor rounded at this stage.
  for (int i = 0; i < 4; ++i)
    out[i] = (in[i] - s.low[i]) * (t.high[i] - t.low[i]) / (s.high[i] - s.low[i]) + t.low[i];
}

// The cast drops the fraction, which rounds half up only for values of zero or more. Query has
// already clamped to limits that are not negative, so 127.5 gives 128 and 65535 stays 65535.
int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

// The other constructors that take components delegate here first, so when their Set rejects its
// input the object is still opaque RGB8 black.
StreamsColor::StreamsColor() : m_c{0, 0, 0, 255}, m_space(StreamsColorSpace_RGB8) { Set(0.0, 0.0, 0.0, StreamsColorSpace_RGB8); }

StreamsColor::StreamsColor(double c0, double c1, double c2, StreamsColorSpace space) : StreamsColor() { Set(c0, c1, c2, space); }

StreamsColor::StreamsColor(double c0, double c1, double c2, double c3, StreamsColorSpace space) : StreamsColor() {
  Set(c0, c1, c2, c3, space);
}

StreamsColor::StreamsColor(int c0, int c1, int c2, StreamsColorSpace space) : StreamsColor() { Set(c0, c1, c2, space); }

StreamsColor::StreamsColor(int c0, int c1, int c2, int c3, StreamsColorSpace space) : StreamsColor() {
  Set(c0, c1, c2, c3, space);
}

StreamsColor::StreamsColor(const double* components, StreamsColorSpace space) : StreamsColor() { Set(components, space); }

StreamsColor::~StreamsColor() {}

void StreamsColor::Set(double c0, double c1, double c2, StreamsColorSpace space) {
  // The table is read for the default alpha before the last Set makes its own check, so the space
  // must be tested here as well. Alpha becomes the high limit of the space: 1023 for RGB10, 1 for
  // RGBFloat.
  if (!ValidSpace(space)) return;
  Set(c0, c1, c2, ColorEntryTable[space].high[3], space);
}

void StreamsColor::Set(double c0, double c1, double c2, double c3, StreamsColorSpace space) {
  double c[4] = {c0, c1, c2, c3};
  Set(c, space);
}

void StreamsColor::Set(int c0, int c1, int c2, StreamsColorSpace space) {
  Set(static_cast<double>(c0), static_cast<double>(c1), static_cast<double>(c2), 255.0, space);
}

void StreamsColor::Set(int c0, int c1, int c2, int c3, StreamsColorSpace space) {
  Set(static_cast<double>(c0), static_cast<double>(c1), static_cast<double>(c2), static_cast<double>(c3), space);
}

void StreamsColor::Set(const double* components, StreamsColorSpace space) {
  // Rejected input leaves the previous components and space untouched, so the two never get out of
  // step.
  if (components == nullptr || !ValidSpace(space)) return;
  const StreamsColorEntry& e = ColorEntryTable[space];
  // Out-of-range input is pulled to the nearest limit: in RGB8Video a first component of 255 is
  // stored as 239 and 5 as 16.
  for (int i = 0; i < 4; ++i) m_c[i] = Clamp(components[i], e.low[i], e.high[i]);
  m_space = space;
}

void StreamsColor::Query(double* out, StreamsColorSpace space) const {
  if (out == nullptr || !ValidSpace(space)) return;
  double v[4];
  const int from = m_space;
  const int to = space;
  if (from == to) {
    for (int i = 0; i < 4; ++i) v[i] = m_c[i];
  } else if (ColorEntryTable[from].yuv == ColorEntryTable[to].yuv) {
    MapLinear(m_c, from, v, to);
  } else if (!ColorEntryTable[from].yuv) {
    // The matrix works on 0..1 values, so the colour is first scaled to RGBFloat. Chroma is
    // centred on 0.5: white gives 1, 0.5, 0.5.
    double n[4];
    MapLinear(m_c, from, n, StreamsColorSpace_RGBFloat);
    double y = 0.299 * n[0] + 0.587 * n[1] + 0.114 * n[2];
    double u = (n[2] - y) * 0.492 + 0.5;
    double w = (n[0] - y) * 0.877 + 0.5;
    // The temporary is already in the target's family, so this nested Query goes no deeper. Its
    // constructor also clamps: pure red yields a third component of about 1.115, which is stored
    // as 1.
    StreamsColor(y, u, w, n[3], StreamsColorSpace_YUVFloat).Query(v, space);
  } else {
    // The inverse path: chroma of 0.5 contributes nothing, so a neutral colour gets r, g and b
    // equal to its luma.
    double n[4];
    MapLinear(m_c, from, n, StreamsColorSpace_YUVFloat);
    double r = n[0] + (n[2] - 0.5) * 1.14;
    double g = n[0] - (n[1] - 0.5) * 0.395 - (n[2] - 0.5) * 0.581;
    double b = n[0] + (n[1] - 0.5) * 2.032;
    StreamsColor(r, g, b, n[3], StreamsColorSpace_RGBFloat).Query(v, space);
  }
  const StreamsColorEntry& t = ColorEntryTable[to];
  // Writing happens only here, after the whole result is known, and each component is held within
  // the target's limits.
  for (int i = 0; i < 4; ++i) out[i] = Clamp(v[i], t.low[i], t.high[i]);
}

void StreamsColor::Query(double& c0, double& c1, double& c2, double& c3, StreamsColorSpace space) const {
  // Without this test the array Query would return early and the uninitialised v would be copied
  // to the caller.
  if (!ValidSpace(space)) return;
  double v[4];
  Query(v, space);
  c0 = v[0];
  c1 = v[1];
  c2 = v[2];
  c3 = v[3];
}

void StreamsColor::Query(double& c0, double& c1, double& c2, StreamsColorSpace space) const {
  // Alpha is converted with the rest and then dropped.
  double c3 = 0;
  Query(c0, c1, c2, c3, space);
}

void StreamsColor::Query(int& c0, int& c1, int& c2, int& c3, StreamsColorSpace space) const {
  if (!ValidSpace(space)) return;
  double v[4];
  Query(v, space);
  c0 = RoundHalfUp(v[0]);
  c1 = RoundHalfUp(v[1]);
  c2 = RoundHalfUp(v[2]);
  c3 = RoundHalfUp(v[3]);
}

void StreamsColor::Query(int& c0, int& c1, int& c2, StreamsColorSpace space) const {
  int c3 = 0;
  Query(c0, c1, c2, c3, space);
}

// Passing a pointer instead of a value selects this raw read; the pointer may be null when the
// space is not wanted.
void StreamsColor::Query(double& c0, double& c1, double& c2, double& c3, StreamsColorSpace* space) const {
  c0 = m_c[0];
  c1 = m_c[1];
  c2 = m_c[2];
  c3 = m_c[3];
  if (space) *space = m_space;
}

StreamsColorSpace StreamsColor::QueryColorSpace() const { return m_space; }

StreamsColor& StreamsColor::operator=(const StreamsColor& other) {
  if (this != &other) {
    for (int i = 0; i < 4; ++i) m_c[i] = other.m_c[i];
    m_space = other.m_space;
  }
  return *this;
}

// Colours in different spaces are unequal even if they look alike: white in RGB8 does not equal
// white in RGB10. Within a space each component may differ by less than 0.0001.
bool StreamsColor::operator==(const StreamsColor& other) const {
  if (m_space != other.m_space) return false;
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(m_c[i] - other.m_c[i]) < 0.0001)) return false;
  return true;
}

bool StreamsColor::operator!=(const StreamsColor& other) const { return !(*this == other); }

// ---------------------------------------------------------------------------

namespace {
// Keeps the low 32 bits, going through unsigned types: 4294967301 becomes 5 and 3000000000 becomes
// -1294967296.
int32_t Low32(long long v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// The sum is made in unsigned arithmetic so that passing the 32-bit limit wraps instead of being
// undefined: 2147483647 plus 1 gives -2147483648.
int32_t Add32(int32_t a, long long d) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<long long>(a)) + static_cast<uint64_t>(d)));
}
}  // namespace

StreamsRect::StreamsRect() : m_left(0), m_top(0), m_right(0), m_bottom(0) {}

StreamsRect::StreamsRect(int left, int top, int right, int bottom) : StreamsRect() { Set(left, top, right, bottom); }

StreamsRect::~StreamsRect() {}

void StreamsRect::Order() {
  if (m_left > m_right) {
    int32_t t = m_left;
    m_left = m_right;
    m_right = t;
  }
  if (m_top > m_bottom) {
    int32_t t = m_top;
    m_top = m_bottom;
    m_bottom = t;
  }
}

void StreamsRect::Set(int left, int top, int right, int bottom) {
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  Order();
}

// A null pointer keeps that edge. Sorting waits until all edges are in, so a half-updated
// rectangle is not swapped.
void StreamsRect::Set(int* left, int* top, int* right, int* bottom) {
  if (left) m_left = *left;
  if (top) m_top = *top;
  if (right) m_right = *right;
  if (bottom) m_bottom = *bottom;
  Order();
}

// A negative size extends the other way: left 10 with width -4 is sorted into 6..10.
void StreamsRect::SetRel(int left, int top, int width, int height) {
  Set(left, top, Add32(left, width), Add32(top, height));
}

// The right and bottom edges stay, so the size changes. A left beyond the right edge swaps them:
// 0..10 with left 20 becomes 10..20.
void StreamsRect::SetUpperLeft(int left, int top) { Set(left, top, m_right, m_bottom); }

void StreamsRect::SetX(int a, int b) {
  m_left = a;
  m_right = b;
  Order();
}

void StreamsRect::SetY(int a, int b) {
  m_top = a;
  m_bottom = b;
  Order();
}

// The casts to int select the int overload; long long arguments would call this function again.
void StreamsRect::SetX(long long a, long long b) { SetX(static_cast<int>(Low32(a)), static_cast<int>(Low32(b))); }
void StreamsRect::SetY(long long a, long long b) { SetY(static_cast<int>(Low32(a)), static_cast<int>(Low32(b))); }

void StreamsRect::Delta(long long dx, long long dy) {
  DeltaX(dx);
  DeltaY(dy);
}

void StreamsRect::DeltaX(long long dx) {
  m_left = Add32(m_left, dx);
  m_right = Add32(m_right, dx);
}

void StreamsRect::DeltaY(long long dy) {
  m_top = Add32(m_top, dy);
  m_bottom = Add32(m_bottom, dy);
}

// Widened before negation because the negative of the smallest 32-bit integer does not fit in 32
// bits. Both offsets are computed before either edge pair moves.
void StreamsRect::ZeroBase() { Delta(-static_cast<long long>(m_left), -static_cast<long long>(m_top)); }

void StreamsRect::Reset() { m_left = m_top = m_right = m_bottom = 0; }

void StreamsRect::Query(int& left, int& top, int& right, int& bottom) const {
  left = m_left;
  top = m_top;
  right = m_right;
  bottom = m_bottom;
}

void StreamsRect::Query(int* left, int* top, int* right, int* bottom) const {
  if (left) *left = m_left;
  if (top) *top = m_top;
  if (right) *right = m_right;
  if (bottom) *bottom = m_bottom;
}

void StreamsRect::QueryRel(int* left, int* top, int* width, int* height) const {
  if (left) *left = m_left;
  if (top) *top = m_top;
  if (width) *width = QueryWidth();
  if (height) *height = QueryHeight();
}

// A span above 2147483647 does not fit and comes out negative; the 64-bit form returns it whole.
int StreamsRect::QueryWidth() const { return static_cast<int>(Low32(QueryWidth64())); }
int StreamsRect::QueryHeight() const { return static_cast<int>(Low32(QueryHeight64())); }

long long StreamsRect::QueryWidth64() const {
  // One operand is widened first, so the full span of 4294967295 can be computed.
  long long d = static_cast<long long>(m_right) - m_left;
  return d < 0 ? -d : d;
}

long long StreamsRect::QueryHeight64() const {
  long long d = static_cast<long long>(m_bottom) - m_top;
  return d < 0 ? -d : d;
}

// The right and bottom edges are outside: 0..10 holds 0 and 9 but not 10, and an empty rectangle
// holds no point.
bool StreamsRect::QueryWithin(int x, int y) const { return x >= m_left && x < m_right && y >= m_top && y < m_bottom; }

// Edges may coincide here, so a rectangle lies within itself.
bool StreamsRect::QueryWithin(const StreamsRect& o) const {
  return o.m_left >= m_left && o.m_right <= m_right && o.m_top >= m_top && o.m_bottom <= m_bottom;
}

// Edges are pulled into o, and the rectangle is changed even when the result is false. Clipping
// 0..10 by 20..30 collapses it to 20..20, which has no width.
bool StreamsRect::Clip(const StreamsRect& o) {
  auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
  m_left = clamp(m_left, o.m_left, o.m_right);
  m_right = clamp(m_right, o.m_left, o.m_right);
  m_top = clamp(m_top, o.m_top, o.m_bottom);
  m_bottom = clamp(m_bottom, o.m_top, o.m_bottom);
  return QueryWidth64() != 0 && QueryHeight64() != 0;
}

// Empty rectangles are not skipped: joining 5..10 with a reset rectangle gives 0..10, since its
// edges at zero take part.
void StreamsRect::Union(const StreamsRect& o) {
  if (o.m_left < m_left) m_left = o.m_left;
  if (o.m_top < m_top) m_top = o.m_top;
  if (o.m_right > m_right) m_right = o.m_right;
  if (o.m_bottom > m_bottom) m_bottom = o.m_bottom;
}

bool StreamsRect::operator==(const StreamsRect& o) const {
  return m_left == o.m_left && m_top == o.m_top && m_right == o.m_right && m_bottom == o.m_bottom;
}

bool StreamsRect::operator!=(const StreamsRect& o) const { return !(*this == o); }
