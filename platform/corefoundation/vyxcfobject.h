// The object header every CoreFoundation stand-in object shares.
#pragma once

#include <atomic>
#include <map>
#include <string>

struct VyxCFObject {
    std::atomic<long> refs{1};
    bool constant = false;
    virtual ~VyxCFObject() = default;
};

struct __CFString : VyxCFObject {
    std::string text;
};

struct __CFNumber : VyxCFObject {
    long long value = 0;
};

struct __CFDictionary : VyxCFObject {
    std::map<std::string, const VyxCFObject*> values;
    ~__CFDictionary() override;
};

// The UTF-8 text in code page 1252; false when a character has no code there.
bool VyxCFToWindowsLatin1(const std::string& utf8, std::string* out);

struct __CFURL : VyxCFObject {
    std::string path;  // file-system path
    bool directory = false;
};

struct __CFRunLoopSource : VyxCFObject {
    int fd = -1;
    void (*perform)(void*) = nullptr;
    void* info = nullptr;
};
