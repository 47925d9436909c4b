// The kit's utility layer: intrusive lists, memory, strings and
// Windows-style file-name routines.
#pragma once

#include "qbos.h"

#include <cstddef>
#include <cstdint>

// ---- intrusive doubly linked list with its own recursive lock ----
struct d_List;
struct d_ListNode {
    d_ListNode* prev;
    d_ListNode* next;
    d_List* list;
};
struct d_List {
    d_ListNode* head;
    d_ListNode* tail;
    uint32_t count;
    uint32_t flags;  // 0x100 = initialised
    QBCRITICAL_SECTION lock;
};
constexpr uint32_t D_LIST_INITIALISED = 0x100;

int d_ListInit(d_List* list);
int d_ListClose(d_List* list);
int d_ListLock(d_List* list);
int d_ListUnLock(d_List* list);
int d_ListInitNode(d_ListNode* node);
int d_ListAddHead(d_List* list, d_ListNode* node);
int d_ListAddTail(d_List* list, d_ListNode* node);
d_ListNode* d_ListInsertAt(d_List* list, d_ListNode* before, d_ListNode* node);
d_ListNode* d_ListInsert(d_List* list, d_ListNode* after, d_ListNode* node);
d_ListNode* d_ListRemoveHead(d_List* list);
d_ListNode* d_ListRemoveTail(d_List* list);
d_ListNode* d_ListRemove(d_List* list, d_ListNode* node);
d_ListNode* d_ListHead(d_List* list);
d_ListNode* d_ListTail(d_List* list);
d_ListNode* d_ListNext(d_ListNode* node);
d_ListNode* d_ListPrev(d_ListNode* node);
d_List* d_ListParent(d_ListNode* node);
uint32_t d_ListCount(d_List* list);
uint32_t d_ListReCount(d_List* list);

// ---- memory ----
void* QBAlloc(size_t size);
void QBFree(void* block);
void* QBReAlloc(void* block, size_t size);

struct MemTrackEntry {
    d_ListNode links;
    void* block;
    uint32_t zero;
    size_t size;
    char tag[65];
};
void* _zorvoAlloc(size_t size, const char* tag);
void _zorvoFree(void** block);
void* _zorvoFixedAlloc(size_t size, const char* tag);
void _zorvoFixedFree(void** block);
void dbgzorvoMemInitTracking();
void dbgzorvoMemQuitTracking();
uint32_t dbgzorvoMemTrackedCount();

void ZeroMemoryFast(void* block, size_t size);
size_t SetMemoryFast(void* block, uint32_t value, size_t size);
void CopyMemoryFast(void* destination, const void* source, size_t size);
void* qbOSCopyMemory(void* destination, const void* source, size_t size);
void* qbOSCopyMemorySafe(void* destination, const void* source, size_t size, size_t room);
void* qbOSCopyMemorySafeFast(void* destination, const void* source, size_t size, size_t room);

// ---- strings ----
char* itoa(int value, char* buffer, int radix);
void strreverse(char* first, char* last);
char* strStripEnd(char* text, size_t limit);
char* strStripEndSAFE(char* text, size_t limit);
enum : uint32_t { GUID_NO_BRACES = 0x1, GUID_NO_DASHES = 0x2 };
int strSetGUID(char* buffer, const uint8_t guid[16], int position, uint32_t flags);
char* qbStrToLower(char* text);
char* qbStrToUpper(char* text);
char* qbStrToLowerN(char* text, size_t count);
char* qbStrToUpperN(char* text, size_t count);
uint16_t* qbwstrcpy(uint16_t* destination, const uint16_t* source);
size_t qbwstrlen(const uint16_t* text);
// Append the number (and "\" sub-key / "." extension) within size bytes.
char* RegBuildKey(char* key, size_t size, uint32_t number, const char* subKey);
char* BuildFileName(char* name, size_t size, uint32_t number, const char* extension);

// ---- file names ("/" separated) ----
constexpr size_t QB_MAX_DRIVE = 3;
constexpr size_t QB_MAX_DIR = QB_MAX_PATH;
constexpr size_t QB_MAX_FNAME = 256;
constexpr size_t QB_MAX_EXT = 256;

// Outputs may be null; otherwise they hold QB_MAX_DRIVE, QB_MAX_DIR,
// QB_MAX_FNAME and QB_MAX_EXT bytes and are never written past that.
void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension);
// Joins the parts into path, at most size bytes with the terminator; 0, or
// -1 when the result did not fit (the path then holds what fitted).
int _makepath(char* path, size_t size, const char* drive, const char* folder, const char* name,
              const char* extension);
char* _fullpath(char* destination, const char* path, size_t size);
const char* SplitPathName(const char* path);
const char* SplitPathExt(const char* path);
char* SplitPathRoot(char* root, size_t size, const char* path);
char* FixPathName(char* path);
char* MergePath(char* path, size_t size, const char* name);
int ChangeFileExtension(char* path, size_t size, const char* extension);
int ExtractFileExtension(const char* name, char* buffer);  // buffer of 5 bytes
int MakeNumberedFileName(const char* source, char* destination, size_t size, int width, uint32_t number);
int MakeDirStructure(const char* path);
int DumpFileBin(const char* path, const void* data, size_t size);
uint32_t GetBaseName(const char* path, char* name, int* digits);  // name: QB_MAX_FNAME bytes
uint32_t FindFilesNumber(const char* pattern, uint32_t* lowest, int* digits);
uint32_t FindAudioForVideo(const char* video, const char* audioExtension, char* base, size_t baseSize);

// ---- numbered backups of a file ----
int MakeFileBackups(const char* path, int count);
int GetFileBackups(char* buffer, size_t size, int number);
int DuplicateContents(const char* from, const char* to);
