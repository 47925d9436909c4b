// Ordering of CoreFoundation strings.
#ifndef VYXCFCOMPARE_H
#define VYXCFCOMPARE_H

#include "vyxcf.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef CFIndex CFComparisonResult;
typedef uint32_t CFStringCompareFlags;
#define kCFCompareLessThan ((CFComparisonResult)-1)
#define kCFCompareEqualTo ((CFComparisonResult)0)
#define kCFCompareGreaterThan ((CFComparisonResult)1)
#define kCFCompareCaseInsensitive 1u

// Orders two strings by their characters (ASCII letters alike with
// kCFCompareCaseInsensitive); a null string sorts first.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);

#ifdef __cplusplus
}
#endif

#endif
