// A directory of DPX files played as a frame sequence (loop and pause
// modes), and numbered DPX files written into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dpxhdr.h"
#include "vyxfileio.h"

class VyxDPXFileIO : public DpxHdr {
public:
    VyxDPXFileIO() = default;
    virtual ~VyxDPXFileIO() = default;

    VyxStatus SetPath(const std::string& path);
    const std::string& GetPath() const { return mPath; }
    void SetFileList(const std::vector<std::string>& list);
    const std::vector<std::string>& GetFileList() const { return mFileList; }
    uint32_t GetFileCount() const { return mFileCount; }
    VyxStatus SetIndex(uint32_t index);
    uint32_t GetIndex() const { return mIndex; }
    void SetLoopMode(bool loop) { mLoopMode = loop; }
    bool GetLoopMode() const { return mLoopMode; }
    void SetPauseMode(bool pause) { mPauseMode = pause; }
    bool GetPauseMode() const { return mPauseMode; }

    // Reads the header of the current file; the index stays.
    VyxStatus Read(uint32_t unused);
    // Reads the current frame's header and image data, then steps on. An
    // image larger than the buffer, or placed past the file's end, fails
    // without writing past the buffer.
    VyxStatus Read(void* buffer, uint32_t size, uint32_t* index);
    // Writes the header and size bytes of image data as <path>/<number>.DPX.
    VyxStatus Write(const void* buffer, uint32_t size, uint32_t fileNumber);

    // The file name Write uses for a number.
    static std::string FileName(uint32_t fileNumber);

private:
    // Opens the file at the current index and reads its header.
    VyxStatus OpenCurrent(VyxFileIO& file);

    bool mReady = false;
    bool mLoopMode = true;
    bool mPauseMode = false;
    std::string mPath;
    uint32_t mFileCount = 0;
    uint32_t mIndex = 0;
    std::vector<std::string> mFileList;
};
