/*
 * Steps through a list of DPX files by index, loading a file's header into the inherited DpxHdr
 * and its pixels into the caller's buffer, and writes that same header out again in front of
 * caller data. SetPath has to succeed before any reading or writing, because it alone sets the
 * ready flag. Both Read calls go through OpenCurrent, which turns the index into an open file; of
 * the two, only the buffered one moves the index.
 */
#include "vyxdpxfileio.h"

#include <cstdio>
#include <cstring>

VyxStatus VyxDPXFileIO::SetPath(const std::string& path) {
    mPath = path;
    mFileList.clear();
    VyxStatus status = VyxFileIO::ReadDirectory(path, "*.dpx", mFileList);
    if (status != VyxStatusSuccess) {
        mFileList.clear();
        return status;
    }
    mFileCount = uint32_t(mFileList.size());
    mIndex = 0;
    mReady = true;
    return VyxStatusSuccess;
}

// Leaves the index and the ready flag as they are. The entries go to Open as they stand, without
// mPath in front.
void VyxDPXFileIO::SetFileList(const std::vector<std::string>& list) {
    mFileList = list;
    mFileCount = uint32_t(mFileList.size());
}

VyxStatus VyxDPXFileIO::SetIndex(uint32_t index) {
    // Index 0 is accepted even for an empty list, so rewinding works at any time; OpenCurrent then
    // reports the range error.
    if (index != 0 && index >= mFileCount)
        return VyxStatusOutOfRange;
    mIndex = index;
    return VyxStatusSuccess;
}

VyxStatus VyxDPXFileIO::OpenCurrent(VyxFileIO& file) {
    if (!mReady)
        return VyxStatusNotReady;
    if (mIndex >= mFileCount)
        return VyxStatusOutOfRange;
    VyxStatus status = file.Open(mFileList[mIndex], kVyxFileRead, kVyxFilePropertyDescriptor);
    if (status == VyxStatusSuccess && file.Read(GetHdr(), kHeaderSize) != kHeaderSize)
        status = VyxStatusShortTransfer;
    // A header not read whole is no header.
    if (status != VyxStatusSuccess)
        std::memset(GetHdr(), 0, kHeaderSize);
    return status;
}

VyxStatus VyxDPXFileIO::Read(uint32_t) {
    VyxFileIO file;
    return OpenCurrent(file);
}

VyxStatus VyxDPXFileIO::Read(void* buffer, uint32_t size, uint32_t* index) {
    VyxFileIO file;
    VyxStatus status = OpenCurrent(file);
    // These two failures leave the index alone. Later ones fall through to the stepping below, so
    // an unreadable frame does not hold up playback.
    if (status == VyxStatusNotReady || status == VyxStatusOutOfRange)
        return status;
    if (status == VyxStatusSuccess && !valid())
        status = VyxStatusNotDPX;
    uint32_t imageSize = 0;
    if (status == VyxStatusSuccess) {
        imageSize = get_ii_image_size();
        int64_t fileLength = 0;
        file.FileInfo(nullptr, nullptr, &fileLength);
        // The sum is taken in 64 bits so that a large offset plus size cannot wrap. An offset of
        // 2048 and 1000 image bytes need a file of at least 3048.
        if (imageSize == 0xFFFFFFFFu || uint64_t(get_fi_image_offset()) + imageSize > uint64_t(fileLength))
            status = VyxStatusShortTransfer;  // no such image in this file
        else if (imageSize > size || (imageSize && !buffer))
            status = VyxStatusBadParameter;  // the caller's buffer cannot hold it
    }
    if (status == VyxStatusSuccess)
        status = file.Seek(get_fi_image_offset(), eVyxFileFromStart);
    if (status == VyxStatusSuccess && imageSize && file.Read(buffer, imageSize) != imageSize)
        status = VyxStatusShortTransfer;
    file.Close();
    if (index)
        *index = mIndex;
    if (!mPauseMode) {
        // With three files, index 2 goes back to 0 when looping; otherwise it becomes 3 and the
        // next read returns out of range.
        if (mLoopMode && mIndex + 1 >= mFileCount)
            mIndex = 0;
        else
            mIndex++;
    }
    return status;
}

std::string VyxDPXFileIO::FileName(uint32_t fileNumber) {
    char name[32];
    // Pads to eight digits: 42 gives 00000042.DPX.
    std::snprintf(name, sizeof name, "%.8u.DPX", fileNumber);
    return name;
}

VyxStatus VyxDPXFileIO::Write(const void* buffer, uint32_t size, uint32_t fileNumber) {
    if (!mReady)
        return VyxStatusNotReady;
    VyxFileIO file;
    VyxStatus status = file.Open(mPath + "/" + FileName(fileNumber), kVyxFileWrite, kVyxFilePropertyDescriptor);
    if (status != VyxStatusSuccess)
        return status;
    if (file.Write(GetHdr(), kHeaderSize) != kHeaderSize)
        status = VyxStatusShortTransfer;
    else if (size && (!buffer || file.Write(buffer, size) != size))
        status = VyxStatusShortTransfer;
    file.Close();
    return status;
}
