/*
 * Keeps strings, numbers, dictionaries and run loop sources as heap objects, with retain and
 * release changing an atomic count that objects marked constant ignore. A dictionary holds a
 * reference of its own to each value from the time it is stored until it is replaced or the
 * dictionary dies, so callers may release theirs after storing. Allocator, capacity and key or
 * value callback arguments are ignored.
 */
#include "vyxcf.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "vyxcfobject.h"

namespace {
const VyxCFObject* Object(CFTypeRef object) { return static_cast<const VyxCFObject*>(object); }
}  // namespace

__CFDictionary::~__CFDictionary() {
    // Gives up the one reference held per entry; the keys are plain string copies and need no
    // release.
    for (auto& entry : values)
        CFRelease(entry.second);
}

extern "C" {

const int kCFTypeDictionaryKeyCallBacks = 0;
const int kCFTypeDictionaryValueCallBacks = 0;

CFTypeRef CFRetain(CFTypeRef object) {
    if (object && !Object(object)->constant)
        const_cast<VyxCFObject*>(Object(object))->refs.fetch_add(1);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (!object || Object(object)->constant)
        return;
    VyxCFObject* o = const_cast<VyxCFObject*>(Object(object));
    // fetch_sub returns the count before the decrement, so 1 means the last reference just went;
    // from 2 the object lives on.
    if (o->refs.fetch_sub(1) == 1)
        delete o;
}

CFIndex CFGetRetainCount(CFTypeRef object) { return object ? Object(object)->refs.load() : 0; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding) {
    if (!text)
        return nullptr;
    __CFString* s = new __CFString;
    s->text = text;
    return s;
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding) {
    if (!string || !buffer || size <= 0)
        return false;
    std::string converted;
    const std::string* text = &string->text;
    if (encoding == kCFStringEncodingWindowsLatin1) {
        // Convert before the size check, because the lengths differ: U+00E9 takes two bytes in
        // UTF-8 but one here.
        if (!VyxCFToWindowsLatin1(string->text, &converted))
            return false;
        text = &converted;
    }
    // The terminating NUL must fit too: five bytes of text need a size of at least 6. The buffer
    // is left untouched on failure.
    if (static_cast<CFIndex>(text->size()) >= size)
        return false;
    std::memcpy(buffer, text->c_str(), text->size() + 1);
    return true;
}

// Counts UTF-8 bytes, not characters.
CFIndex CFStringGetLength(CFStringRef string) { return string ? static_cast<CFIndex>(string->text.size()) : 0; }

CFStringRef VyxCFConstantString(const char* text) {
    static std::mutex lock;
    // Never deleted, so constant strings stay valid even while statics are being destroyed at
    // exit.
    static std::map<std::string, __CFString*>* strings = new std::map<std::string, __CFString*>;
    std::lock_guard<std::mutex> g(lock);
    // A reference to the map slot: filling it below makes later calls with equal text return the
    // same pointer.
    __CFString*& s = (*strings)[text];
    if (!s) {
        s = new __CFString;
        s->text = text;
        s->constant = true;
    }
    return s;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const void*, const void*) {
    return new __CFDictionary;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (!dictionary || !key || !value)
        return;
    const std::string& name = static_cast<CFStringRef>(key)->text;
    // Retain before releasing the old value: storing the object already held under this key could
    // otherwise delete it.
    CFRetain(value);
    auto it = dictionary->values.find(name);
    if (it != dictionary->values.end()) {
        CFRelease(it->second);
        it->second = Object(value);
    } else {
        dictionary->values[name] = Object(value);
    }
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    if (!dictionary || !key)
        return nullptr;
    auto it = dictionary->values.find(static_cast<CFStringRef>(key)->text);
    // The result is borrowed; a caller that outlives the entry must retain it.
    return it == dictionary->values.end() ? nullptr : it->second;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    if (!value)
        return nullptr;
    __CFNumber* n = new __CFNumber;
    if (type == kCFNumberSInt64Type)
        n->value = *static_cast<const int64_t*>(value);
    else
        n->value = *static_cast<const int32_t*>(value);
    return n;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    if (!number || !value)
        return false;
    if (type == kCFNumberSInt64Type) {
        *static_cast<int64_t*>(value) = number->value;
        return true;
    }
    // Types other than the 64-bit one are stored as 32 bits, so 2147483648 is refused and the
    // output stays unwritten.
    if (number->value < INT32_MIN || number->value > INT32_MAX)
        return false;
    *static_cast<int32_t*>(value) = static_cast<int32_t>(number->value);
    return true;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    return dictionary ? static_cast<CFIndex>(dictionary->values.size()) : 0;
}

CFRunLoopSourceRef VyxCFRunLoopSourceCreateForDescriptor(int fd, void (*perform)(void*), void* info) {
    __CFRunLoopSource* s = new __CFRunLoopSource;
    s->fd = fd;
    s->perform = perform;
    s->info = info;
    return s;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
    // Clearing the callback neither frees the source nor takes it out of a loop.
    if (source)
        source->perform = nullptr;
}

}  // extern "C"
