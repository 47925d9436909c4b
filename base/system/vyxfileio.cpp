/*
 * Reads and writes files and lists directories, with memory-buffer, timing, test-tone and console
 * helpers beside them. VyxFileIO holds one stdio stream that owns the file; Open decides whether
 * later calls use that stream's buffer or go straight to its descriptor, and Close ends both.
 * VyxBuffer releases what it holds before taking new memory, and its fields tell FreeBuffer how
 * that memory was obtained. VyxPerformance turns VyxTimer readings into running statistics.
 */
#include "vyxfileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "vyxdebug.h"
#include "vyxmemory.h"
#include "vyxplatform.h"
#include "vyxsystemtime.h"

// VyxFileIO -------------------------------------------------------------------

VyxFileIO::~VyxFileIO() {
    // A close error is lost here; callers that must know whether buffered data reached the file
    // call Close themselves.
    if (mStream)
        Close();
}

VyxStatus VyxFileIO::Open(const std::string& name, uint32_t options, uint32_t properties) {
    // One object serves one file at a time: a second Open fails and leaves the current file as it
    // is.
    if (mDescriptor != -1 || mStream || name.empty())
        return VyxStatusFailure;
    // The first matching flag decides, in the order read, write, read-write, so read combined with
    // write opens for reading only. Read-write needs truncate, mode-two or append as well, or mode
    // stays null and the call returns VyxStatusBadParameter.
    const char* mode = nullptr;
    if (options & kVyxFileRead)
        mode = "r";
    else if (options & kVyxFileWrite)
        mode = (options & kVyxFileTruncate) ? "w" : "w+";
    else if (options & kVyxFileReadWrite) {
        if (options & kVyxFileTruncate)
            mode = "w+";
        else if (options & kVyxFileModeTwo)
            mode = "w+";
        else if (options & kVyxFileAppend)
            mode = "a+";
    }
    if (!mode)
        return VyxStatusBadParameter;
    if (options & kVyxFileRead) {
        // Only a regular file is read: a named pipe would hold the open
        // until someone writes into it.
        const int fd = vyxplatform::OpenRegularFile(name, nullptr);
        if (fd < 0)
            return VyxStatusFailure;
        // fdopen takes over the descriptor only on success, so after a failure it must be closed
        // here or it would leak.
        mStream = fdopen(fd, mode);
        if (!mStream)
            close(fd);
    } else {
        // Written only into a regular file: never through a link, nor into
        // a pipe or device (the open would wait for a pipe's reader), and
        // emptied only once it is known to be one.
        const bool append = mode[0] == 'a', both = mode[1] == '+';
        // The access flags have to agree with the mode given to fdopen below: "a+" yields O_RDWR |
        // O_APPEND, "w" yields O_WRONLY.
        const int fd =
            vyxplatform::OpenRegularFileToWrite(name, (both ? O_RDWR : O_WRONLY) | (append ? O_APPEND : 0), nullptr);
        if (fd < 0)
            return VyxStatusFailure;
        mStream = fdopen(fd, mode);
        if (!mStream)
            close(fd);
    }
    if (!mStream)
        return VyxStatusFailure;
#ifdef F_NOCACHE
    if (properties & kVyxFilePropertyNoCache)
        fcntl(fileno(mStream), F_NOCACHE, 1);
#endif
    // A descriptor of 0 or more switches Read, Write, Seek and Tell to unbuffered system calls and
    // enables Sync and Truncate, which otherwise return -1. The stream still owns the descriptor.
    if (properties & kVyxFilePropertyDescriptor) {
        mDescriptor = fileno(mStream);
        if (mDescriptor < 0) {
            Close();
            return VyxStatusFailure;
        }
    }
    return VyxStatusSuccess;
}

VyxStatus VyxFileIO::Open(const std::wstring& name, uint32_t options, uint32_t properties) {
    return Open(wstringToString(name), options, properties);
}

VyxStatus VyxFileIO::Close() {
    // The descriptor is only forgotten, not closed, because fclose closes it. The stream pointer
    // is cleared even if fclose fails, since the stream may not be used again; a second Close
    // returns failure.
    mDescriptor = -1;
    if (!mStream)
        return VyxStatusFailure;
    int r = std::fclose(mStream);
    mStream = nullptr;
    return r == 0 ? VyxStatusSuccess : VyxStatusFailure;
}

uint32_t VyxFileIO::Read(void* buffer, uint32_t count) {
    if (!mStream || !buffer)
        return 0;
    // The two paths differ on short data. With 10 bytes left and a count of 16, the descriptor
    // path returns 10, while the stream path asks for one 16-byte item and returns 0. Zero stands
    // for both end of file and error.
    if (mDescriptor >= 0) {
        ssize_t n = ::read(mDescriptor, buffer, count);
        return n > 0 ? uint32_t(n) : 0;
    }
    return std::fread(buffer, count, 1, mStream) == 1 ? count : 0;
}

uint32_t VyxFileIO::Write(const void* buffer, uint32_t count) {
    if (!mStream || !buffer)
        return 0;
    if (mDescriptor >= 0) {
        ssize_t n = ::write(mDescriptor, buffer, count);
        return n > 0 ? uint32_t(n) : 0;
    }
    // All or nothing, and success may only mean that the bytes are in the stream's buffer; a disk
    // error can first show up in Close.
    return std::fwrite(buffer, count, 1, mStream) == 1 ? count : 0;
}

uint32_t VyxFileIO::Write(const std::string& text) { return Write(text.data(), uint32_t(text.size())); }

int VyxFileIO::Sync() { return mDescriptor >= 0 ? fsync(mDescriptor) : -1; }

int VyxFileIO::Truncate(int64_t length) { return mDescriptor >= 0 ? ftruncate(mDescriptor, length) : -1; }

int64_t VyxFileIO::Tell() {
    if (!mStream)
        return -1;
    if (mDescriptor >= 0)
        return lseek(mDescriptor, 0, SEEK_CUR);
    return ftello(mStream);
}

VyxStatus VyxFileIO::Seek(int64_t offset, int origin) {
    if (!mStream)
        return VyxStatusFailure;
    int whence;
    switch (origin) {
    case eVyxFileFromStart: whence = SEEK_SET; break;
    case eVyxFileFromCurrent: whence = SEEK_CUR; break;
    case eVyxFileFromEnd: whence = SEEK_END; break;
    default: return VyxStatusBadParameter;
    }
    if (mDescriptor >= 0)
        return lseek(mDescriptor, offset, whence) < 0 ? VyxStatusFailure : VyxStatusSuccess;
    return fseeko(mStream, offset, whence) == 0 ? VyxStatusSuccess : VyxStatusFailure;
}

// Each output may be null, and those given are set to 0 on failure. changeTime is the inode's
// status change, not its creation. In stream mode the size leaves out data still waiting in the
// buffer.
VyxStatus VyxFileIO::FileInfo(int64_t* changeTime, int64_t* modificationTime, int64_t* size) {
    struct stat st {};
    bool ok = mStream && fstat(fileno(mStream), &st) == 0;
    if (changeTime)
        *changeTime = ok ? st.st_ctime : 0;
    if (modificationTime)
        *modificationTime = ok ? st.st_mtime : 0;
    if (size)
        *size = ok ? st.st_size : 0;
    return ok ? VyxStatusSuccess : VyxStatusFailure;
}

// unlink removes a symbolic link itself, not the file it points to.
VyxStatus VyxFileIO::Delete(const std::string& name) {
    if (name.empty() || unlink(name.c_str()) != 0)
        return VyxStatusFailure;
    return VyxStatusSuccess;
}

VyxStatus VyxFileIO::Delete(const std::wstring& name) { return Delete(wstringToString(name)); }

namespace {
std::string Upper(std::string text) {
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

// Matches are appended in alphasort order to whatever the list already holds. They carry the
// directory as the caller gave it, with backslashes turned into slashes, not the resolved path.
VyxStatus VyxFileIO::ReadDirectory(const std::string& directory, const std::string& pattern,
                                   std::vector<std::string>& list) {
    if (directory.empty() || pattern.empty())
        return VyxStatusFailure;
    std::string folder = directory;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::string upperPattern = Upper(pattern);
    char real[PATH_MAX];
    if (!realpath(folder.c_str(), real))
        return VyxStatusFailure;
    dirent** entries = nullptr;
    int n = scandir(real, &entries, nullptr, alphasort);
    if (n < 0)
        return VyxStatusFailure;
    for (int i = 0; i < n; i++) {
        // Upper-casing both sides makes the match ignore case: "*.txt" finds "Notes.TXT".
        // FNM_PERIOD requires a leading dot to be matched explicitly, so "*" skips ".", ".." and
        // hidden names.
        if (fnmatch(upperPattern.c_str(), Upper(entries[i]->d_name).c_str(), FNM_PERIOD) == 0)
            list.push_back(folder + "/" + entries[i]->d_name);
        // scandir allocates each entry and the array separately, so both need freeing, matched or
        // not.
        std::free(entries[i]);
    }
    std::free(entries);
    return VyxStatusSuccess;
}

VyxStatus VyxFileIO::ReadDirectory(const std::wstring& directory, const std::wstring& pattern,
                                   std::vector<std::wstring>& list) {
    std::vector<std::string> narrow;
    VyxStatus status = ReadDirectory(wstringToString(directory), wstringToString(pattern), narrow);
    for (const std::string& s : narrow)
        list.push_back(stringToWstring(s));
    return status;
}

VyxStatus VyxFileIO::DoesDirectoryContain(const std::string& directory, const std::string& name) {
    if (directory.empty() || name.empty())
        return VyxStatusFailure;
    std::vector<std::string> list;
    if (ReadDirectory(directory, "*", list) != VyxStatusSuccess)
        return VyxStatusFailure;
    return list.size() > 1 ? VyxStatusSuccess : VyxStatusFailure;
}

VyxStatus VyxFileIO::DoesDirectoryContain(const std::wstring& directory, const std::wstring& name) {
    return DoesDirectoryContain(wstringToString(directory), wstringToString(name));
}

VyxStatus VyxFileIO::IsDirectoryEmpty(const std::string& directory) { return DoesDirectoryContain(directory, "*"); }
VyxStatus VyxFileIO::IsDirectoryEmpty(const std::wstring& directory) {
    return DoesDirectoryContain(wstringToString(directory), "*");
}

// Success means the directory could be opened, so failure also covers one the process may not
// read.
VyxStatus VyxFileIO::DoesDirectoryExist(const std::string& directory) {
    DIR* d = opendir(directory.c_str());
    if (!d)
        return VyxStatusFailure;
    closedir(d);
    return VyxStatusSuccess;
}

VyxStatus VyxFileIO::DoesDirectoryExist(const std::wstring& directory) {
    return DoesDirectoryExist(wstringToString(directory));
}

// Each byte becomes one wide character from 0 to 255. Without the unsigned cast, a byte such as
// 0xE9 could turn into a negative value.
std::wstring stringToWstring(const std::string& text) {
    std::wstring out;
    for (char c : text)
        out.push_back(wchar_t(static_cast<unsigned char>(c)));
    return out;
}

std::string wstringToString(const std::wstring& text) {
    std::string out(text.size(), '\0');
    // The conversion follows the current C locale, so the same text can give different bytes under
    // another one.
    size_t n = std::wcstombs(&out[0], text.c_str(), out.size());
    if (n == size_t(-1)) {
        // Characters without a multibyte form: narrowed one by one.
        for (size_t i = 0; i < text.size(); i++)
            out[i] = char(text[i]);
        return out;
    }
    out.resize(n);
    return out;
}

// VyxBuffer -------------------------------------------------------------------

namespace {
// Finds the largest power of two, up to 4096, that divides the address: 0x1010 gives 16, because
// the test against 31 fails. Null gives 0.
uint64_t AlignmentOf(const void* address) {
    if (!address)
        return 0;
    uint64_t a = 1;
    uintptr_t p = reinterpret_cast<uintptr_t>(address);
    while (a < 4096 && (p & (a * 2 - 1)) == 0)
        a *= 2;
    return a;
}
}  // namespace

VyxBuffer::~VyxBuffer() { FreeBuffer(); }

VyxStatus VyxBuffer::AllocateBuffer(uint64_t size, uint64_t alignment, const char* name) {
    // The old memory goes first, so a failed allocation leaves the buffer empty rather than
    // unchanged.
    FreeBuffer();
    if (name && *name) {
        // The size is passed by pointer, and the value found there after the call becomes the
        // buffer size.
        uint64_t shared = size;
        void* memory = VyxMemory::AllocateShared(&shared, name);
        if (!memory && shared != 0) {
            VYX_REPORT(VyxDebugGroupGeneral, 3, "VyxBuffer::AllocateBuffer  Shared buffer allocation failed");
            return VyxStatusFailure;
        }
        mBuffer = memory;
        mBufferSize = shared;
        mBufferAlignment = AlignmentOf(memory);
        mName = strdup(name);
        return VyxStatusSuccess;
    }
    if (size == 0)
        return VyxStatusFailure;
    void* memory = alignment ? VyxMemory::AllocateAligned(size, alignment) : VyxMemory::Allocate(size);
    if (!memory) {
        VYX_REPORT(VyxDebugGroupGeneral, 3,
                   alignment ? "VyxBuffer::AllocateBuffer  Aligned buffer allocation failed"
                             : "VyxBuffer::AllocateBuffer  Buffer allocation failed");
        return VyxStatusFailure;
    }
    mAllocated = mBuffer = memory;
    mAllocatedSize = mBufferSize = size;
    // The requested alignment, not the measured one, is kept here because FreeBuffer uses it to
    // choose between FreeAligned and Free.
    mAllocatedAlignment = alignment;
    mBufferAlignment = AlignmentOf(memory);
    // AlignmentOf stops at 4096, so a larger alignment request ends here with the memory released.
    if (alignment && mBufferAlignment < alignment) {
        VYX_REPORT(VyxDebugGroupGeneral, 3, "VyxBuffer::AllocateBuffer  Aligned buffer allocation failed");
        FreeBuffer();
        return VyxStatusFailure;
    }
    return VyxStatusSuccess;
}

VyxStatus VyxBuffer::AttachBuffer(void* address, uint64_t size) {
    FreeBuffer();
    // mAllocated stays null, which keeps FreeBuffer from releasing attached memory; the caller
    // still owns it and must keep it alive.
    mBuffer = address;
    mBufferSize = size;
    mBufferAlignment = AlignmentOf(address);
    return VyxStatusSuccess;
}

VyxStatus VyxBuffer::FreeBuffer() {
    // A name marks shared memory, so it is tested before being freed. Clearing every field
    // afterwards makes repeated calls harmless.
    if (mName && mBuffer)
        VyxMemory::FreeShared(mBuffer);
    else if (mAllocated && mAllocatedAlignment)
        VyxMemory::FreeAligned(mAllocated);
    else if (mAllocated)
        VyxMemory::Free(mAllocated);
    std::free(mName);
    mName = nullptr;
    mAllocated = mBuffer = nullptr;
    mAllocatedSize = mAllocatedAlignment = mBufferSize = mBufferAlignment = 0;
    mDataOffset = mDataSize = 0;
    return VyxStatusSuccess;
}

VyxStatus VyxBuffer::SetDataOffset(uint64_t offset) {
    // The value is kept even when the result is VyxStatusOutOfRange. In a 100-byte buffer, offset
    // 60 with data size 50 reaches 110 and reports it, but both values stay set.
    mDataOffset = offset;
    return mDataOffset + mDataSize > mBufferSize ? VyxStatusOutOfRange : VyxStatusSuccess;
}

VyxStatus VyxBuffer::SetDataSize(uint64_t size) {
    mDataSize = size;
    return mDataOffset + mDataSize > mBufferSize ? VyxStatusOutOfRange : VyxStatusSuccess;
}

// Timing ----------------------------------------------------------------------

void VyxTimer::Start() {
    mStartTime = VyxTime::GetSystemTime();
    mRunning = true;
}

void VyxTimer::Stop() {
    mStopTime = VyxTime::GetSystemTime();
    mRunning = false;
}

void VyxTimer::Reset() {
    mStartTime = mStopTime = 0;
    mRunning = false;
}

uint32_t VyxTimer::ElapsedTime() const {
    // A running timer is measured up to now, so successive calls grow; after Stop the result is
    // fixed.
    int64_t end = mRunning ? VyxTime::GetSystemTime() : mStopTime;
    return uint32_t(end - mStartTime);
}

// The 0xFFFFFFFF start lets the first recorded time replace the minimum.
void VyxPerformance::Initialize(const std::string& name) { mStatistics = {name, 0, 0, 0xFFFFFFFFu, 0}; }

uint32_t VyxPerformance::Stop() {
    mTimer.Stop();
    uint32_t t = mTimer.ElapsedTime();
    Record(t);
    return t;
}

void VyxPerformance::Record(uint32_t t) {
    mStatistics.total += t;
    mStatistics.count++;
    mStatistics.maximum = std::max(mStatistics.maximum, t);
    mStatistics.minimum = std::min(mStatistics.minimum, t);
}

// Tone generator ----------------------------------------------------------------

uint32_t Vyx_GenerateAudioTone(uint32_t* output, uint32_t samplesPerChannel, uint32_t channels,
                               uint32_t bitsPerSample, uint32_t& sampleCounter, double sampleRate,
                               const double* amplitudes, const double* frequencies, bool byteSwap) {
    // The limit of 16 channels is the size of the cycle and phase arrays below.
    if (!output || !amplitudes || !frequencies || channels == 0 || channels > 16 || bitsPerSample == 0 ||
        bitsPerSample > 32)
        return 0;
    // Largest positive sample: 16 bits give 2^15 - 1 = 32767.
    const double fullScale = std::ldexp(1.0, int(bitsPerSample) - 1) - 1;
    double cycle[16], phase[16];
    for (uint32_t c = 0; c < channels; c++) {
        // Samples per period, for example 48000 / 1000 = 48. Starting the phase at sampleCounter
        // lets a following block continue the wave.
        cycle[c] = sampleRate / frequencies[c];
        phase[c] = sampleCounter;
    }
    uint32_t* out = output;
    for (uint32_t s = 0; s < samplesPerChannel; s++) {
        for (uint32_t c = 0; c < channels; c++) {
            float wave = float(std::sin(2 * M_PI * phase[c] / cycle[c]) * amplitudes[c]);
            // Amplitudes are fractions of full scale: a 0.5 peak at 16 bits gives 16383.5 + 0.5 =
            // 16384. The value sits in the low bits of a 32-bit word, sign-extended.
            int32_t value = int32_t(double(wave) * fullScale + 0.5);
            uint32_t word = uint32_t(value);
            *out++ = byteSwap ? __builtin_bswap32(word) : word;
            phase[c] += 1;
            // Taking off one whole period leaves the sine unchanged and keeps the fraction: with a
            // period of 44.1, phase 45 becomes 0.9.
            if (phase[c] > cycle[c])
                phase[c] -= cycle[c];
        }
        // Advances once per sample frame, not per channel, and hands the position back to the
        // caller.
        sampleCounter++;
    }
    // Bytes written, at 4 per sample whatever bitsPerSample is: 480 samples on 2 channels make
    // 3840.
    return samplesPerChannel * 4 * channels;
}

// Console prompts -----------------------------------------------------------------

bool GetString(const char* prompt, std::string& value) {
    std::fputs(prompt ? prompt : "", stdout);
    // A prompt without a newline could otherwise stay in the buffer while the program waits for
    // input.
    std::fflush(stdout);
    char line[32] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    size_t n = std::strcspn(line, "\r\n");
    // Index 31 without a line end means fgets filled the array, so the remainder is drained or the
    // next prompt would read it as its answer.
    if (line[n] == 0 && n == sizeof line - 1) {
        // A longer line: the rest is not part of the answer.
        int c;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    line[n] = 0;
    value = line;
    // A blank line empties value and returns false, whereas end of input returns earlier with
    // value untouched.
    return !value.empty();
}

bool GetNumber(const char* prompt, uint32_t& value) {
    std::string text;
    GetString(prompt, text);
    char* end = nullptr;
    // Base 0 accepts prefixes: "0x1F" is 31 and "010" is 8. Trailing text is ignored, so "12abc"
    // gives 12. A failed GetString leaves text empty, which the next test catches.
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || end == text.c_str())
        return false;
    value = uint32_t(v);
    return true;
}

bool GetCharAsInt(const char* prompt, int& value) {
    std::string text;
    if (!GetString(prompt, text))
        return false;
    // Only the first byte counts, so "yes" gives 121; the cast keeps the result within 0 to 255.
    value = static_cast<unsigned char>(text[0]);
    return true;
}
