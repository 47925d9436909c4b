/*
 * Orders two strings by the bytes of their UTF-8 text, optionally folding ASCII letters. Null
 * equals null and sorts before any string; if one text begins the other, the shorter sorts first,
 * as "ab" before "abc".
 */
#include "vyxcfcompare.h"

#include <algorithm>
#include <string>

namespace {
std::string TextOf(CFStringRef s) {
  // One byte extra for the NUL, which pop_back removes again.
  std::string text(size_t(CFStringGetLength(s)) + 1, '\0');
  if (!CFStringGetCString(s, &text[0], CFIndex(text.size()), kCFStringEncodingUTF8)) return std::string();
  text.pop_back();
  return text;
}

unsigned char Folded(unsigned char c, bool fold) { return fold && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
}  // namespace

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options) {
  if (!a || !b) return a == b ? kCFCompareEqualTo : (a ? kCFCompareGreaterThan : kCFCompareLessThan);
  const std::string x = TextOf(a), y = TextOf(b);
  const bool fold = (options & kCFCompareCaseInsensitive) != 0;
  const size_t n = std::min(x.size(), y.size());
  for (size_t i = 0; i < n; ++i) {
    // Unsigned bytes make non-ASCII text sort after ASCII.
    const unsigned char cx = Folded(static_cast<unsigned char>(x[i]), fold);
    const unsigned char cy = Folded(static_cast<unsigned char>(y[i]), fold);
    if (cx != cy) return cx < cy ? kCFCompareLessThan : kCFCompareGreaterThan;
  }
  if (x.size() == y.size()) return kCFCompareEqualTo;
  return x.size() < y.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}
