// Error codes and the engine's error log: reports land in a list of the
// last messages and, when enabled, in a log file.
#pragma once

#include <cstddef>
#include <cstdint>

#define QB_PRINTF(f, a) __attribute__((format(printf, f, a)))

enum : uint32_t {
    QBERR_STATUS = 0x00000000u,
    QBERR_INFO = 0x40000000u,
    QBERR_WARNING = 0x80000000u,
    QBERR_ERROR = 0xC0000000u,
    QBERR_OWN = 0x20000000u,
};
constexpr uint32_t QBERR_MAX_MESSAGES = 999;

int ErrOut(const char* format, ...) QB_PRINTF(1, 2);
int ErrFmtOut(uint32_t code, const char* file, int line, const char* format, ...) QB_PRINTF(4, 5);
uint32_t ErrStrOut(uint32_t code, const char* text, const char* file, int line);
int ErrMsg(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line);
int ErrMsgOut(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line);
int ErrMsgBox(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line);
int ErrMsgDbg(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line);
// Words for a code; the text belongs to the calling thread until its next call.
const char* FormatWinMsg(uint32_t code);
int _DbgOut(const char* format, ...) QB_PRINTF(1, 2);
int _DbgOutString(const char* text);

// 0, -2 (repeat of the previous message) or the length of a run that ended.
int ErrLogPut(uint32_t code, const char* text);
enum : uint32_t {
    ERRLOG_PLAIN = 0,
    ERRLOG_PLAIN50 = 50,
    ERRLOG_HTML = 100,
    ERRLOG_HTMLTABLE = 200,
    ERRLOG_XML = 300,
};
// The next number to ask for, or 0xFFFFFFFF; text gets at most textSize bytes.
uint32_t ErrLogGet(uint32_t number, uint32_t format, uint32_t* numberOut, uint32_t* r1, uint32_t* r2,
                   uint32_t* r3, uint32_t* r4, uint32_t* codeOut, char* text, size_t textSize);
enum : uint32_t {
    ERRLOG_OPEN = 0,
    ERRLOG_DELETE = 1,
    ERRLOG_DUMP = 4,
    ERRLOG_CLEAR = 0xFFFFFFFFu,
};
int ErrLogSetMode(uint32_t mode, char* path);  // path: 1024 bytes for mode 4
int ErrLogSetName(const char* path);
int ErrLogGetName(const char* path);
// The log file in use ("" when none); 1024 bytes.
int ErrLogCurrentFile(char* buffer, size_t size);
int ErrLogClose();
int ErrLogClear();
uint32_t ErrLogGetStartMs();
uint32_t ErrLogGetCurrentMs();
uint32_t ErrLogGetLastChange();
char* ErrGetMs(char* buffer);    // 16 bytes
char* ErrGetDate(char* buffer);  // 32 bytes
int ErrMsgUseBox(int flag);
int ErrMsgNotifyKV(int flag);
int ErrMsgKVTestActive(int flag);
int ErrMsg2KVActive(int flag);
int ErrMsgUseWindow(int flag);
int _GetErrorLevel();

// Forgets the settings read from the configuration so the next report reads
// them again (the process reads them once otherwise).
void ErrLogResetSettings();
