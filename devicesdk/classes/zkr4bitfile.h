// FPGA configuration files (.bit): header parsing, byte streaming, and the
// match between a file's design name and the device models it may be flashed into.
#pragma once

#include "zkr4enums.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

class CZKR4Bitfile {
public:
    CZKR4Bitfile();
    virtual ~CZKR4Bitfile();
    CZKR4Bitfile(const CZKR4Bitfile&) = delete;
    CZKR4Bitfile& operator=(const CZKR4Bitfile&) = delete;

    virtual bool Open(const std::string& path);
    virtual bool Open(const char* path);
    virtual void Close();

    virtual const std::string& GetDate() const { return mDate; }
    virtual const std::string& GetTime() const { return mTime; }
    virtual const std::string& GetDesignName() const { return mDesignName; }
    virtual const std::string& GetPartName() const { return mPartName; }
    virtual bool CanFlashDevice(ZKR4DeviceID deviceID) const;
    virtual ZKR4DeviceID GetDeviceID() const;
    virtual const std::string& GetLastError() const { return mLastError; }
    // Why the last Open could not open the file ("<path> is not a regular
    // file", "cannot open <path>: <reason>"); empty when it could.
    const std::string& GetOpenFailure() const { return mOpenFailure; }

    // The configuration data length (the 'e' field) and the file length while
    // open; 0xFFFFFFFF otherwise.
    virtual uint32_t GetProgramStreamLength() const;
    virtual uint32_t GetFileStreamLength() const;
    // The file offset of the configuration data while open; 0xFFFFFFFF otherwise.
    uint32_t GetProgramStreamStart() const { return mIsOpen ? mConfigDataStart : 0xFFFFFFFF; }

    // Copy the next bytes of the configuration data / of the whole file into
    // the buffer. Successive calls continue where the previous one stopped.
    // Returns the number of bytes copied, or -1.
    virtual int32_t GetProgramByteStream(uint8_t* buffer, uint32_t bufferSize);
    virtual int32_t GetFileByteStream(uint8_t* buffer, uint32_t bufferSize);

protected:
    virtual void SetDesignName(const char* text);
    virtual bool FindSyncWord() const;
    virtual std::string ParseHeader(uint32_t& remainder);
    virtual void Init();

private:
    int mFd = -1;
    std::vector<uint8_t> mHeaderBytes;
    uint32_t mProgramOffset = 0;
    std::string mDate;
    std::string mTime;
    std::string mDesignName;
    std::string mPartName;
    std::string mLastError;
    std::string mOpenFailure;
    uint32_t mProgramStreamLength = 0;
    uint32_t mFileLength = 0;
    bool mIsOpen = false;
    uint32_t mProgramBytesDelivered = 0;
    uint32_t mFileBytesDelivered = 0;
    uint32_t mConfigDataStart = 0;  // byte offset just behind the 'e' length word

    static const uint8_t Head13[13];
    static const uint8_t SyncWord[6];
};

// Design name -> device model, built once at program start.
class CDesignNameToDeviceIDMapMaker {
public:
    CDesignNameToDeviceIDMapMaker();
    virtual ~CDesignNameToDeviceIDMapMaker();
    // The mapped device ID, or 0xFFFFFFFF for a name not in the map.
    static ZKR4DeviceID DesignNameToDeviceID(const std::string& designName);
};

// The primary FPGA design name of a model; empty for models without one.
std::string ZKR4GetPrimaryHardwareDesignName(ZKR4DeviceID deviceID);
