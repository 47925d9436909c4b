// The engine's XML configuration store: registry-like keys holding typed
// values, addressed by backslash-separated key paths.
#pragma once

#include <cstdint>

class TiXmlConfig;
typedef TiXmlConfig* QBCFGHANDLE;
// The engine's default store ("config.xml" in its configuration folder).
#define QBCFG_DEFAULT (reinterpret_cast<QBCFGHANDLE>(static_cast<intptr_t>(-1)))

enum : int { QBCFG_KEY = 0, QBCFG_STRING = 1, QBCFG_DWORD = 2, QBCFG_BINARY = 3 };
constexpr int QBCFG_MAX_STRING = 1023;
constexpr int QBCFG_MAX_BINARY = 511;

QBCFGHANDLE qbCFGOpen(const char* path);
QBCFGHANDLE qbCFGCheckHandle(QBCFGHANDLE h);
int qbCFGSave(QBCFGHANDLE h, const char* path);
int qbCFGSaveAs(QBCFGHANDLE h, const char* path);
int qbCFGClose(QBCFGHANDLE h, int save);
int qbCFGPath(QBCFGHANDLE h, char* buffer);  // 1024 bytes
bool qbCFGIsModified(QBCFGHANDLE h);

// Get (set 0): -1 when missing. Set: 0, or as qbCFGAddKeyDword.
int qbCFGValueDword(QBCFGHANDLE h, const char* key, const char* name, uint32_t* value, int set);
// Get: *length holds the room of text on entry (when text is given) and the
// stored length on return; the copy is cut to fit and always terminated.
// Set: text is read up to its terminator or *length bytes, whichever first.
int qbCFGValueString(QBCFGHANDLE h, const char* key, const char* name, char* text, int* length, int set);
// Get: *length holds the room of bytes on entry and the count decoded on
// return. Set: *length is the number of bytes to store.
int qbCFGValueBinary(QBCFGHANDLE h, const char* key, const char* name, uint8_t* bytes, int* length,
                     int set);
int qbCFGValueComment(QBCFGHANDLE h, const char* key, char* comment, int size, int set);
int qbCFGAddKeyDword(QBCFGHANDLE h, const char* key, const char* name, uint32_t value, const char* comment);
int qbCFGAddKeyString(QBCFGHANDLE h, const char* key, const char* name, const char* text, int type,
                      const char* comment);
int qbCFGDeleteValue(QBCFGHANDLE h, const char* key, const char* name);
int qbCFGGetNext(QBCFGHANDLE h, const char* key, char* name, int size, const char* previous, int* type);
int qbCFGGetType(QBCFGHANDLE h, const char* key);
bool qbCFGKeyExists(QBCFGHANDLE h, const char* key);
bool qbCFGHasSubKey(QBCFGHANDLE h, const char* key);
int qbCFGRenameKey(QBCFGHANDLE h, const char* key, const char* name, const char* newName);
int qbCFGCopyBranch(QBCFGHANDLE h, const char* key, const char* newName);
int qbCFGEnumKey(QBCFGHANDLE h, const char* key, void* list, int* count, int recurse);
int qbCFGXmlToReg(QBCFGHANDLE h, const char* path);
int CreateConfigStruct();

// Fills a new store with the engine's defaults and saves it.
int qbCFGDefaultZorvo(QBCFGHANDLE h);
