// Arbitrary bytes as a bundle's information property list and as an
// executable image with an embedded one: a found section lies inside the
// image, and every dictionary read is released whole.
#include <cstdint>
#include <cstdlib>

#include "vyxcf.h"

namespace {

void Read(const uint8_t* data, size_t size) {
    if (CFDictionaryRef dict = VyxCFInfoDictionaryCreateWithXML(data, CFIndex(size))) {
        if (CFTypeRef v = CFDictionaryGetValue(dict, CFSTR("CFBundleShortVersionString"))) {
            char text[64];
            if (CFGetTypeID(v) == CFStringGetTypeID())
                CFStringGetCString(static_cast<CFStringRef>(v), text, sizeof text, kCFStringEncodingWindowsLatin1);
        }
        CFRelease(dict);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(data, size);
    CFIndex start = 0, length = 0;
    if (VyxCFFindEmbeddedInfoPlist(data, CFIndex(size), &start, &length)) {
        if (start < 0 || length < 0 || size_t(start) > size || size_t(length) > size - size_t(start))
            std::abort();
        Read(data + start, size_t(length));
    }
    return 0;
}
