// Named values (text, bool, 32-bit integer, double) of one application
// domain, for the current user or for any user of this host, kept in an INI
// file: the user's under ~/Library/Preferences, any user's under
// /Library/Preferences (both mapped to Linux folders; the machine-wide one is
// never made here). Sets are flushed by the destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QSettings;

class CZKR4Preferences {
public:
    CZKR4Preferences(const char* applicationDomain, bool currentUser);
    virtual ~CZKR4Preferences();

    enum User { kCurrentUser, kAnyUser };
    User GetUser() const { return mCurrentUser ? kCurrentUser : kAnyUser; }
    // The file that holds the domain's values for the chosen user.
    std::string GetPath() const;

    // The value (at most 255 characters) in a buffer the next read overwrites,
    // or the default pointer itself when the key has no value.
    const char* LoadString(const char* key, const char* defaultValue);
    // Copies at most size - 1 characters and a terminating zero; size 0 copies nothing.
    void GetString(const char* key, const char* defaultValue, char* destination, size_t size);
    // A copy to be released with free().
    char* CopyString(const char* key, const char* defaultValue);
    void SetString(const char* key, const char* value);
    bool GetBool(const char* key, bool defaultValue);
    void SetBool(const char* key, bool value);
    int32_t GetInt(const char* key, int32_t defaultValue);
    void SetInt(const char* key, int32_t value);
    double GetDouble(const char* key, double defaultValue);
    void SetDouble(const char* key, double value);
    void Remove() {}

    CZKR4Preferences(const CZKR4Preferences&) = delete;
    CZKR4Preferences& operator=(const CZKR4Preferences&) = delete;

private:
    // Any user's values need the machine-wide folder; a set without it is
    // reported and dropped.
    bool Writable();

    bool mCurrentUser;
    char mText[256];
    std::string mDomain;
    std::unique_ptr<QSettings> mSettings;
};
