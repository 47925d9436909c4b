// The CoreFoundation calls the suite makes: reference-counted objects,
// strings, dictionaries and per-thread run loops. A run loop runs through the
// thread's Qt event loop (a socket notifier per source) or, for code without
// one, through CFRunLoopRunInMode.
#ifndef VYXCF_H
#define VYXCF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Boolean;
typedef long CFIndex;
typedef double CFTimeInterval;
typedef uint32_t CFStringEncoding;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;
typedef const struct __CFNumber* CFNumberRef;
typedef CFIndex CFNumberType;
typedef const struct __CFURL* CFURLRef;
typedef unsigned long CFTypeID;
typedef CFIndex CFURLPathStyle;

#define kCFAllocatorDefault ((CFAllocatorRef)0)
#define kCFStringEncodingASCII 0x0600u
#define kCFStringEncodingUTF8 0x08000100u
#define kCFStringEncodingWindowsLatin1 0x0500u

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
// 0 for null; otherwise the ID of the object's kind.
CFTypeID CFGetTypeID(CFTypeRef object);
CFTypeID CFStringGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
CFTypeID CFDictionaryGetTypeID(void);
CFTypeID CFURLGetTypeID(void);

// Strings, held as UTF-8. CFSTR gives a constant string that is never freed.
// CFStringGetCString with kCFStringEncodingWindowsLatin1 converts to code page
// 1252 and fails when a character has no code there; other encodings copy the
// UTF-8 bytes.
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);
CFStringRef VyxCFConstantString(const char* text);
#define CFSTR(text) VyxCFConstantString("" text "")

// Numbers, kept as 64-bit integers.
#define kCFNumberSInt32Type 3
#define kCFNumberSInt64Type 4
#define kCFNumberIntType 9
CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
// True when the value fits the type (it is then stored).
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// Dictionaries with string keys; values are retained while held.
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const void* keyCallBacks,
                                                 const void* valueCallBacks);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
extern const int kCFTypeDictionaryKeyCallBacks;
extern const int kCFTypeDictionaryValueCallBacks;

// File URLs. Only the POSIX path style; the path is kept as given.
#define kCFURLPOSIXPathStyle 0
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);

// Information dictionaries of bundles: the XML property list
// "<bundle>/Contents/Info.plist", else "<bundle>/Info.plist". Strings,
// integers and dictionaries are kept; other values are read past. Null when
// there is none or it is not a dictionary (the caller releases the result).
CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL);
// The same for a bundle folder; for a plain file, the property list that an
// executable carries in its section "__info_plist" (64-bit ELF).
CFDictionaryRef CFBundleCopyInfoDictionaryForURL(CFURLRef url);

// The XML property-list reader behind both: the dictionary at the top of the
// text, or null.
CFDictionaryRef VyxCFInfoDictionaryCreateWithXML(const void* bytes, CFIndex length);
// The bytes of the "__info_plist" section of a 64-bit little-endian ELF image
// in memory; false when the image is not one or has no such section. *start
// and *length describe the section within the image.
Boolean VyxCFFindEmbeddedInfoPlist(const void* image, CFIndex imageLength, CFIndex* start, CFIndex* length);

// Run loops.
extern const CFRunLoopMode kCFRunLoopDefaultMode;
#define kCFRunLoopRunFinished 1
#define kCFRunLoopRunStopped 2
#define kCFRunLoopRunTimedOut 3
#define kCFRunLoopRunHandledSource 4

CFRunLoopRef CFRunLoopGetCurrent(void);
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
// Runs the current thread's sources of the mode until one was handled (when
// asked) or the time is up; a source fires when its descriptor is readable.
int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);

// A source that fires when the descriptor becomes readable; perform is called
// on the thread whose run loop holds the source.
CFRunLoopSourceRef VyxCFRunLoopSourceCreateForDescriptor(int fd, void (*perform)(void* info), void* info);
// A source that was invalidated never fires again.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);

#ifdef __cplusplus
}
#endif

#endif  // VYXCF_H
