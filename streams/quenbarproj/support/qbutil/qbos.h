// The deck-control kit's platform layer: Windows-style file, folder,
// library, thread, lock and serial-port calls carried out on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <sys/stat.h>

typedef void* QBHANDLE;
#define QB_INVALID_HANDLE (reinterpret_cast<QBHANDLE>(static_cast<intptr_t>(-1)))

constexpr uint32_t QB_GENERIC_READ = 0x80000000u;
constexpr uint32_t QB_GENERIC_WRITE = 0x40000000u;
enum : uint32_t {
    QB_CREATE_NEW = 1,
    QB_CREATE_ALWAYS = 2,
    QB_OPEN_EXISTING = 3,
    QB_OPEN_ALWAYS = 4,
    QB_TRUNCATE_EXISTING = 5,
};
enum : uint32_t {
    QB_ATTR_READONLY = 0x01,
    QB_ATTR_DIRECTORY = 0x10,
    QB_ATTR_NORMAL = 0x80,
    QB_ATTR_INVALID = 0xFFFFFFFFu,
};
constexpr size_t QB_MAX_PATH = 1024;

// Win32 overlapped layout; only the file offset at byte 16 is used.
struct QBOVERLAPPED {
    uint64_t Internal;
    uint64_t InternalHigh;
    uint64_t Offset;
    void* hEvent;
};

// ---- file handles ----
QBHANDLE qbOSCreateFile(const char* path, uint32_t access, uint32_t share, void* security,
                        uint32_t creation, uint32_t flags, QBHANDLE tmpl = nullptr);
int qbOSReadFile(QBHANDLE h, void* buffer, uint32_t length, uint32_t* count, QBOVERLAPPED* pos);
int qbOSWriteFile(QBHANDLE h, const void* buffer, uint32_t length, uint32_t* count, QBOVERLAPPED* pos);
int64_t qbOSSeek(QBHANDLE h, int64_t offset);
int64_t qbOSTell(QBHANDLE h);
uint32_t qbOSSetFilePointer(QBHANDLE h, int32_t offset, int32_t* high, uint32_t method);
int qbOSSetFilePointerEx(QBHANDLE h, int64_t offset, int64_t* newPosition, uint32_t method);
uint32_t qbOSGetFileSize(QBHANDLE h, uint32_t* high);
int qbOSGetFileSizeEx(QBHANDLE h, int64_t* size);
int qbOSSetEndOfFile(QBHANDLE h);
int qbOSFlushFileBuffers(QBHANDLE h);
int qbOSCloseFile(QBHANDLE h);
int qbOSHasOverlappedIoCompleted(QBOVERLAPPED* pos);
int qbOSGetOverlappedResult(QBHANDLE h, QBOVERLAPPED* pos, uint32_t* count, int wait);
int qbOSGetLastError();
int qbOSSetLastError(int code);
int qbOSGetFilenameFromHandle(QBHANDLE h, char* buffer);
int qbOSGetDriveType(const char* path);
int qbOSGetFileVersion(const char* path, uint32_t* version);

// ---- files and folders by path ----
int qbOSFileExists(const char* path);
int qbOSFileIsDir(const char* path);
int qbOSFileIsReadOnly(const char* path);
// Flag set: clears the write bits (0 when already read-only or missing).
// Flag clear: sets them (0 unless read-only).
int qbOSSetFileReadOnly(const char* path, int readOnly);
uint32_t qbOSGetFileAttributes(const char* path);
int UTIL_IsReadOnlyBitsSet(const struct stat* st);
int UTIL_IsExecuteBitsSet(const struct stat* st);
int64_t qbOSFileTimeModified(const char* path);
int64_t qbOSFileTimeAccessed(const char* path);
int qbOSFileIsHidden(const char* path);
int qbOSFileIsSystem(const char* path);
int qbOSDeleteFile(const char* path);
int qbOSRenameFile(const char* from, const char* to);
// Mode 0 means 0755.
int qbOSMakeDir(const char* path, unsigned mode);
int qbOSChangeDir(const char* path);
int qbOSGetCWD(char* buffer);  // QB_MAX_PATH bytes
int qbOSGetCurrentDirectory(uint32_t size, char* buffer);

// ---- the kit's fixed folders (QB_MAX_PATH bytes, trailing "/") ----
int qbOSGetAppDir(char* buffer);
int qbOSGetHomeDir(char* buffer);
int qbOSGetConfigDir(char* buffer, int user);

// ---- dynamic libraries ----
void* qbOSLoadLibrary(const char* path, int mode);
void* qbOSGetProcAddress(void* library, const char* name);
int qbOSFreeLibrary(void* library);

// ---- system information ----
int qbOSGetNumCpu();
int qbOSGetMemSize();
int qbOSGetCpuSpeed();
int qbOSGetProgramPath(char* buffer);
int qbOSGetComputerName(char* buffer);  // 128 bytes
int qbOSGetLocalTime(uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour, uint16_t* minute,
                     uint16_t* second, uint16_t* millisecond, uint16_t* dayOfWeek);
int qbOsStackTrace();

// ---- threads ----
typedef uintptr_t QBTHREAD;
#define QB_INVALID_THREAD (static_cast<QBTHREAD>(-1))
typedef void* (*QBTHREAD_START)(void*);

QBTHREAD qbOSCreateThread(void* security, size_t stackSize, QBTHREAD_START entry, void* arg,
                          uint32_t flags, uint32_t* threadId, const char* name);
int qbOSCloseThread(QBTHREAD h, const char* name);
// Code 1 while the thread runs; once it has ended it is joined and the code
// is 0, as it is for any handle that names no thread of this layer.
int qbOSGetExitCodeThread(QBTHREAD h, uint32_t* code, const char* name);
int qbOSGetExitCodeThread(QBTHREAD h, uint32_t* code);
// Waits until the thread has ended and joins it; 1 when it was joined.
int qbOSWaitForThread(QBTHREAD h, const char* name);
int qbOSTerminateThread(QBTHREAD h, uint32_t code, const char* name);
[[noreturn]] void qbOSExitThread(uint32_t code);
QBTHREAD qbOSGetCurrentThread();
int qbOSGetCurrentProcess();
int qbOSSetThreadPriority(QBTHREAD h, int priority);
int qbOSGetThreadPriority(QBTHREAD h);
int qbOSSetPriorityClass(int process, uint32_t priorityClass);
uint32_t qbOSGetPriorityClass(int process);
uint32_t qbOSSetThreadAffinityMask(QBTHREAD h, uint32_t mask);
int qbOSSetThreadPriorityBoost(QBTHREAD h, int disable);
int qbOSSuspendThread(QBTHREAD h);
int qbOSResumeThread(QBTHREAD h);
void qbOSSleep(uint32_t ms);

// ---- locks and atomics ----
struct QBCRITICAL_SECTION {
    pthread_mutex_t mutex;
};
void qbOSInitializeCriticalSection(QBCRITICAL_SECTION* cs);
int qbOSEnterCriticalSection(QBCRITICAL_SECTION* cs);
int qbOSLeaveCriticalSection(QBCRITICAL_SECTION* cs);
int qbOSDeleteCriticalSection(QBCRITICAL_SECTION* cs);
int qbOSTryEnterCriticalSection(QBCRITICAL_SECTION* cs);
int32_t qbOSInterlockedIncrement(volatile int32_t* p);
int32_t qbOSInterlockedDecrement(volatile int32_t* p);
int32_t qbOSInterlockedExchange(volatile int32_t* p, int32_t value);
void* qbOSInterlockedExchangePointer(void* volatile* p, void* value);
int32_t qbOSInterlockedCompareExchange(volatile int32_t* p, int32_t value, int32_t expected);
void* qbOSInterlockedCompareExchangePointer(void* volatile* p, void* value, void* expected);

// ---- serial ports (handle = descriptor + 1, 0 = none) ----
typedef uintptr_t QBSERIAL;
// A read waits at most this long from its start for the first byte, unless
// time-outs were set: then the constant (t3) plus the multiplier (t2) for
// every byte asked.
constexpr int QB_SERIAL_READ_TIMEOUT_MS = 1000;

int qbOSSerialSetupSystem(int force);
QBSERIAL qbOSSerialOpen(int port);
// As qbOSSerialOpen, without the message when the port does not open.
QBSERIAL qbOSSerialTryOpen(int port);
int qbOSSerialSetup(QBSERIAL h, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
int qbOSSerialSetTimeOuts(QBSERIAL h, uint32_t t1, uint32_t t2, uint32_t t3, uint32_t t4, uint32_t t5);
int qbOSSerialFlush(QBSERIAL h, int receive, int transmit);
int qbOSSerialWrite(QBSERIAL h, const void* bytes, uint32_t length, uint32_t* count);
int qbOSSerialRead(QBSERIAL h, void* buffer, uint32_t length, uint32_t* count);
uint32_t qbOSSerialGetStat(QBSERIAL h, uint32_t what);
uint32_t qbOSSerialSetStat(QBSERIAL h, uint32_t what, uint32_t value);
uint32_t qbOSSerialDirection(QBSERIAL h, uint32_t direction);
int qbOSSerialClose(QBSERIAL h);

// ---- file search and folder walk ----
typedef uint64_t QBFILETIME;  // 100 ns since 1601
struct FindFileData {
    uint32_t dwFileAttributes;
    QBFILETIME ftCreationTime;
    QBFILETIME ftLastAccessTime;
    QBFILETIME ftLastWriteTime;
    uint32_t nFileSizeHigh;
    uint32_t nFileSizeLow;
    uint32_t dwReserved0;
    uint32_t dwReserved1;
    char cFileName[QB_MAX_PATH];
    char cAlternateFileName[14];
};
QBFILETIME FILEUnixTimeToFileTime(int64_t seconds, int64_t nanoseconds);
int64_t FILEFileTimeToUnixTime(QBFILETIME ft, int64_t* nanoseconds);
QBHANDLE FindFirstFile(const char* pattern, FindFileData* data);
int FindNextFile(QBHANDLE search, FindFileData* data);
int FindClose(QBHANDLE search);
typedef int (*QBRECURSE_CALLBACK)(const char* path, uint32_t attributes, void* context);
enum : uint32_t { QB_RECURSE_SUBDIRS = 0x1, QB_RECURSE_FOLDERS = 0x1000 };
int qbOSRecurseDirectory(const char* folder, QBRECURSE_CALLBACK callback, uint32_t flags,
                         void* context = nullptr);

// ---- file copy, move and verify ----
int qbOSCopyFile(const char* source, const char* destination, int refuseOverwrite);
int qbOSMoveFile(const char* source, const char* destination);
enum : uint32_t {
    QB_VERIFY_SIZE = 0x80001001u,
    QB_VERIFY_OPEN_FIRST = 0x80001002u,
    QB_VERIFY_EMPTY_FIRST = 0x80001005u,
    QB_VERIFY_SECOND = 0x80001006u,
    QB_VERIFY_MEMORY = 0x80001007u,
    QB_VERIFY_CONTENTS = 0x80001008u,
};
uint32_t qbOSVerifyFile(const char* first, const char* second);
enum : uint32_t {
    QB_COPYFAST_GIVEN_TOTAL = 0x100000,
    QB_COPYFAST_FAIL_IF_EXISTS = 0x1000000,
};
int qbOSCopyFileFast(const char* source, const char* destination, uint32_t flags, uint64_t* bytes,
                     uint64_t* elapsedMs, uint32_t* progress);
