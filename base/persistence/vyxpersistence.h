// Key/value store of device settings in an SQLite file in a preferences folder.
// Values are kept per key and per device (type name and number); a read falls
// back from the exact device to the device type and then to any device.
#pragma once

#include <cstdint>
#include <string>

enum VyxPersistenceType : int32_t {
    VyxPersistence_Int = 0,     // int32_t
    VyxPersistence_Bool = 1,    // bool
    VyxPersistence_Double = 2,  // double
    VyxPersistence_String = 3,  // std::string
    VyxPersistence_Blob = 4     // bytes; size (write) or capacity (read) in the extra argument
};

// An all-users store larger than this is not read: any user can fill it, and
// a start's thousand look-ups, up to three scans of the table each without
// an index, stay under a second on a store of this size.
constexpr long long kVyxSharedStoreMaxBytes = 64 * 1024;

class VyxPersistence {
public:
    VyxPersistence();
    VyxPersistence(const std::string& appId, const std::string& deviceType, const std::string& deviceNumber,
                   bool shared);
    virtual ~VyxPersistence();

    bool SetValue(const std::string& key, const void* value, VyxPersistenceType type, int size = 0);
    // False leaves *value untouched.
    bool GetValue(const std::string& key, void* value, VyxPersistenceType type, int capacity = 0);
    bool FileExists() const;
    // True when no file is left.
    bool DeletePrefFile();
    // Removes every value stored for this object's device (type and number),
    // leaving other devices' values. True when none is left.
    bool DeleteDeviceValues();
    // Destructive self-test on the store's own file.
    bool UnitTestDiskReadWrite();

    const std::string& FilePath() const { return mFilePath; }

private:
    std::string mDeviceType;
    bool mShared;
    std::string mDeviceNumber;
    std::string mFilePath;
};

// Keeps one store file open for the calling thread while it lives, so that a
// run of operations on that file opens it once. A write scope also holds one
// write transaction over the run (other processes wait for it as for any
// writer) and commits when it closes. Scopes nest; a read scope does not make
// a missing file.
class VyxPersistenceScope {
public:
    explicit VyxPersistenceScope(const VyxPersistence& store, bool write = true);
    VyxPersistenceScope(const std::string& filePath, bool write);
    ~VyxPersistenceScope();
    VyxPersistenceScope(const VyxPersistenceScope&) = delete;
    VyxPersistenceScope& operator=(const VyxPersistenceScope&) = delete;

    // Ends the scope early; false when the file could not be opened (or, for
    // a write scope, locked) or its transaction did not commit.
    bool Close();

private:
    std::string mFilePath;
    bool mWrite;
    bool mOk = false;
    bool mClosed = false;
};

// Module functions behind the class.
std::string storagePath(bool shared);
std::string makeCreateTableString(const char* tableName, bool blob);
bool PersistenceSetValue(const std::string& filePath, const std::string& key, const void* value,
                         VyxPersistenceType type, const std::string& deviceType, const std::string& deviceNumber);
bool PersistenceSetValueBlob(const std::string& filePath, const std::string& key, const void* value, int size,
                             const std::string& deviceType, const std::string& deviceNumber);
bool PersistenceGetValue(const std::string& filePath, const std::string& key, void* value,
                         VyxPersistenceType type, const std::string& deviceType, const std::string& deviceNumber);
bool PersistenceGetValueBlob(const std::string& filePath, const std::string& key, void* value, int capacity,
                             const std::string& deviceType, const std::string& deviceNumber);
bool PersistenceDeleteDevice(const std::string& filePath, const std::string& deviceType,
                             const std::string& deviceNumber);
void dropTables(const std::string& filePath);
