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

struct __CFRunLoopSource : VyxCFObject {
    int fd = -1;
    void (*perform)(void*) = nullptr;
    void* info = nullptr;
};
