// The engine's error log: an in-memory list of the last messages, an
// optional log file, and the decoding of error codes into words.
#include "qberr.h"
#include "qbcfg.h"
#include "qbos.h"
#include "qbutil.h"
#include "vyxplatform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <deque>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr long kWrapBytes = 0x80000;
const char* const kDebugKey = "Zorvo\\Advanced\\Debug";

struct Entry {
    uint32_t number;
    uint32_t code;
    uint32_t timeMs;
    uint32_t repeat;
    std::string text;
};

struct Switches {
    uint32_t showInformational = 0, showWarnings = 0, showErrors = 1, useErrorBox = 0, kvTestActive = 0,
             useWindow = 0, debugLevel = 0, enableLog = 1, enableList = 1;
};

struct LogState {
    std::recursive_mutex lock;
    std::deque<Entry> list;
    uint32_t counter = 0;
    uint32_t startMs = 0;
    FILE* file = nullptr;
    std::string name = " ";  // a single space: no log file
    std::string openedPath;
    bool settingsRead = false;
    Switches sw;
};

LogState& State() {
    static auto* state = new LogState;
    return *state;
}

uint32_t WallMs() {
    timeval tv {};
    gettimeofday(&tv, nullptr);
    return uint32_t(uint64_t(tv.tv_sec) * 1000 + uint64_t(tv.tv_usec) / 1000);
}

std::string Format(const char* format, va_list args, size_t limit) {
    std::string out(limit + 1, '\0');
    const int n = std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(n < 0 ? 0 : (size_t(n) > limit ? limit : size_t(n)));
    return out;
}

std::string ConfigFolder() {
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    return folder;
}

// A log path taken from the configuration is placed inside the engine's
// configuration folder: a drive letter is dropped, the rest is taken relative
// to that folder, and a path that climbs out of it gives no log file.
std::string ResolveConfiguredLogPath(const std::string& configured) {
    std::string rest = configured;
    if (rest.size() >= 2 && rest[1] == ':') rest = rest.substr(2);
    std::string clean;
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find('/', pos);
        if (end == std::string::npos) end = rest.size();
        const std::string part = rest.substr(pos, end - pos);
        if (part == "..") return "";
        if (!part.empty() && part != ".") clean += (clean.empty() ? "" : "/") + part;
        pos = end + 1;
    }
    if (clean.empty()) return "";
    return ConfigFolder() + clean;
}

uint32_t ReadSwitch(const char* name, uint32_t current) {
    uint32_t value = current;
    if (qbCFGValueDword(QBCFG_DEFAULT, kDebugKey, name, &value, 0) != 0) {
        value = current ? 1 : 0;
        qbCFGValueDword(QBCFG_DEFAULT, kDebugKey, name, &value, 1);
    }
    return value;
}

void ReadSettings(LogState& s) {
    if (s.settingsRead) return;
    s.settingsRead = true;  // before reading: the store may report meanwhile
    Switches& w = s.sw;
    w.showInformational = ReadSwitch("ShowInformational", w.showInformational);
    w.showWarnings = ReadSwitch("ShowWarnings", w.showWarnings);
    w.showErrors = ReadSwitch("ShowErrors", w.showErrors);
    w.useErrorBox = ReadSwitch("UseErrorBox", w.useErrorBox);
    w.kvTestActive = ReadSwitch("KVTestActive", w.kvTestActive);
    w.useWindow = ReadSwitch("UseWindow", w.useWindow);
    w.debugLevel = ReadSwitch("DebugLevel", w.debugLevel);
    w.enableLog = ReadSwitch("EnableLog", w.enableLog);
    w.enableList = ReadSwitch("EnableList", w.enableList);

    char text[QB_MAX_PATH] = "";
    int length = sizeof text;
    if (qbCFGValueString(QBCFG_DEFAULT, kDebugKey, "DefaultLogName", text, &length, 0) != 0) {
        char dot[] = ".";
        int dotLength = sizeof dot;
        qbCFGValueString(QBCFG_DEFAULT, kDebugKey, "DefaultLogName", dot, &dotLength, 1);
    } else {
        const bool driveLetter = std::strlen(text) >= 3 && text[1] == ':' && text[2] == '/';
        if (!driveLetter) {
            text[0] = '\0';
            int empty = 1;
            qbCFGValueString(QBCFG_DEFAULT, kDebugKey, "DefaultLogName", text, &empty, 1);
        }
        s.name = text;
    }
    if (s.name.empty()) {
        char path[QB_MAX_PATH] = "";
        int pathLength = sizeof path;
        if (qbCFGValueString(QBCFG_DEFAULT, "Zorvo\\NetServer\\HttpDirs", "Path", path, &pathLength, 0) == 0 &&
            path[0]) {
            s.name = std::string(path) + "/debugout.log";
            char name[QB_MAX_PATH];
            std::snprintf(name, sizeof name, "%s", s.name.c_str());
            int nameLength = sizeof name;
            qbCFGValueString(QBCFG_DEFAULT, kDebugKey, "DefaultLogName", name, &nameLength, 1);
            qbCFGSave(QBCFG_DEFAULT, nullptr);
        }
    }
}

// The path a log name stands for: names that came from the configuration
// are kept inside the configuration folder; names a caller set are absolute.
std::string LogPath(const LogState& s, bool fromCaller) {
    if (s.name.empty() || s.name == " ") return "";
    return fromCaller ? s.name : ResolveConfiguredLogPath(s.name);
}

bool gNameFromCaller = false;

// A stream on a regular file opened for writing, or null with the reason told.
FILE* OpenToWrite(const std::string& path, const char* mode) {
    std::string why;
    const int fd = vyxplatform::OpenRegularFileToWrite(path, O_RDWR, &why);
    FILE* f = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (!f && fd >= 0) close(fd);
    if (!f) std::fprintf(stderr, "qbErr: not writing the log: %s\n", why.empty() ? path.c_str() : why.c_str());
    return f;
}

bool OpenLogFile(LogState& s) {
    if (s.file) return true;
    const std::string path = LogPath(s, gNameFromCaller);
    if (path.empty()) return false;
    if (!gNameFromCaller) {
        char folder[QB_MAX_DIR];
        _splitpath(path.c_str(), nullptr, folder, nullptr, nullptr);
        if (folder[0] && !qbOSFileIsDir(folder)) vyxplatform::MakeFolders(folder, 0755);
    }
    // Only the user's own earlier log is kept as .last; the log is then
    // opened without following a link or waiting on a FIFO in its place.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        std::rename(path.c_str(), (path + ".last").c_str());
    s.file = OpenToWrite(path, "w+");
    if (!s.file) return false;
    s.openedPath = path;
    char date[32], ms[16];
    std::fprintf(s.file, "LOG STARTED %s %s \n", ErrGetDate(date), ErrGetMs(ms));
    std::fflush(s.file);
    return true;
}

void CloseLogFile(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.openedPath.clear();
}

void WrapCheck(LogState& s) {
    if (std::ftell(s.file) < kWrapBytes) return;
    std::fseek(s.file, 0, SEEK_SET);
    char ms[16];
    std::fprintf(s.file, "%d\t%s\tLog Wrapped\n", int(s.counter), ErrGetMs(ms));
}

std::string StripLineEnds(std::string text) {
    for (int i = 0; i < 2 && !text.empty() && (text.back() == '\n' || text.back() == '\r'); ++i) text.pop_back();
    return text;
}

// Markup characters of a message, made safe for the HTML and XML forms.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

uint32_t Severity(uint32_t code) { return code >> 30; }

void DebugWrite(int repeat, const std::string& text) {
    if (repeat == -2) return;
    if (repeat > 0) _DbgOut("[repeat x%i]\n", repeat);
    _DbgOutString(text.c_str());
}

std::string BoxText(uint32_t code, const char* text, const char* file, int line) {
    char out[8192];
    const char* t = text ? text : "";
    if (file && line) {
        if (code == 0xFFFFFFFFu) std::snprintf(out, sizeof out, "%s\n%s @ line %d", t, file, line);
        else
            std::snprintf(out, sizeof out, "%s\n%d [0x%08X]\n%s\n%s @ line %d", t, int(code), code,
                          FormatWinMsg(code), file, line);
    } else {
        if (code == 0xFFFFFFFFu) std::snprintf(out, sizeof out, "%s", t);
        else std::snprintf(out, sizeof out, "%s\n%d [0x%08X]\n%s", t, int(code), code, FormatWinMsg(code));
    }
    return out;
}

std::string LineText(uint32_t code, const char* text, const char* file, int line) {
    char out[8192];
    const char* t = text ? text : "No error supplied";
    if (file && line)
        std::snprintf(out, sizeof out, "\n%s(%d) : %s  %d [0x%08X] %s  ", file, line, t, int(code), code,
                      FormatWinMsg(code));
    else
        std::snprintf(out, sizeof out, "%s  %d [0x%08X] {%s}  ", t, int(code), code, FormatWinMsg(code));
    return out;
}

int Report(uint32_t code, const std::string& text) {
    DebugWrite(ErrLogPut(code, text.c_str()), text);
    return 0;
}

bool ListEnabled() {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    ReadSettings(s);
    return s.sw.enableList != 0;
}

}  // namespace

int ErrOut(const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args, 4095);
    va_end(args);
    return Report(0, text);
}

int ErrFmtOut(uint32_t code, const char* file, int line, const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args, 4095);
    va_end(args);
    ErrStrOut(code, text.c_str(), file, line);
    return 0;
}

uint32_t ErrStrOut(uint32_t code, const char* text, const char* file, int line) {
    if (!text) return 0xFFFFFFFFu;
    std::string stored = text;
    if (file && line) {
        char buffer[8192];
        std::snprintf(buffer, sizeof buffer, "\n%s(%d) : %s  ", file, line, text);
        stored = buffer;
    }
    Report(code, stored);
    return 0;
}

int ErrMsg(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line) {
    LogState& s = State();
    bool box = false;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        ReadSettings(s);
        const uint32_t severity = Severity(code);
        const bool switchOn = (severity == 3 && s.sw.showErrors) || (severity == 2 && s.sw.showWarnings) ||
                              (severity == 1 && s.sw.showInformational);
        box = severity != 0 && switchOn && s.sw.useErrorBox == 1 && code >= QBERR_ERROR;
    }
    return box ? ErrMsgBox(code, text, r1, r2, file, line) : ErrMsgOut(code, text, r1, r2, file, line);
}

int ErrMsgOut(uint32_t code, const char* text, void* r1, void* r2, const char* file, int line) {
    {
        LogState& s = State();
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        ReadSettings(s);
        if (s.sw.kvTestActive) return ErrMsgBox(code, text, r1, r2, file, line);
    }
    return Report(code, LineText(code, text, file, line));
}

int ErrMsgBox(uint32_t code, const char* text, void*, void*, const char* file, int line) {
    return Report(code, BoxText(code, text, file, line));
}

int ErrMsgDbg(uint32_t code, const char* text, void*, void*, const char* file, int line) {
    return _DbgOutString(LineText(code, text, file, line).c_str());
}

const char* FormatWinMsg(uint32_t code) {
    thread_local char text[256];
    if (code == 0xFFFFFFFFu) return std::strcpy(text, " ");
    if (code == 0) code = uint32_t(errno);
    if (!(code & QBERR_OWN)) {
        std::snprintf(text, sizeof text, "ERR:%d (0x%08X) ", int(code), code);
        return text;
    }
    static const char* const severities[] = {"SUCCESS: ", "INFO: ", "WARNING: ", "ERROR "};
    std::string out = severities[code >> 30];
    char buffer[64];
    switch ((code >> 16) & 0xFFF) {
    case 0x801: out += "[Tyrsk] "; break;
    case 0x802: out += "[MediaFile] "; break;
    case 0x803: out += "[Zorvo] "; break;
    case 0x804: out += "[zorvoExt] "; break;
    case 0x805: out += "[zorvoInt] "; break;
    case 0x806: out += "[zorvoNet] "; break;
    case 0x807: out += "[zorvoCtl] "; break;
    case 0x810: out += "[Mem] "; break;
    case 0x811: out += "[MediaBase] "; break;
    case 0xFFF: out += "[Quenbar] "; break;
    default:
        std::snprintf(buffer, sizeof buffer, "[Unknown 0x%08X] ", code & 0x0FFF0000u);
        out += buffer;
    }
    static const char* const categories[16] = {"Handle->", "Channel->", "Memory->", "File->", "Read->",
                                               "Write->", "Hardware->", "MediaCmd->", "DFrame->", nullptr,
                                               nullptr, nullptr, nullptr, nullptr, "Internal->", "Software->"};
    if (const char* c = categories[(code >> 12) & 0xF]) {
        out += c;
    } else {
        std::snprintf(buffer, sizeof buffer, "Unknown0x%08X->", code & 0xF000u);
        out += buffer;
    }
    static const char* const codes[] = {
        "DList ", "Doesn't Exist ", "Unknown ", "Is Invalid ", "Is Bad ", "Is Null ", "Bad Selection ", "Local ",
        "Global ", "Shared ", "Is Free ", "Is Too Small ", "Opening ", "End ", "Reading ", "Writing ", "Closing ",
        "Not Found ", "No Open ", "Param ", "Param1 ", "Param2 ", "Param3 ", "Param4 ", "Param5 ", "Indirection ",
        "Add ", "Delete ", "Find ", "Callback ", "File Exists ", "Is Locked ", "No Allocation Available ",
        "Caused An Exception "};
    const uint32_t number = code & 0xFFF;
    if (number < sizeof codes / sizeof codes[0]) {
        out += codes[number];
    } else {
        std::snprintf(buffer, sizeof buffer, "OutOfRange0x%08X->", code & 0xFFFFu);
        out += buffer;
    }
    std::snprintf(text, sizeof text, "%s", out.c_str());
    return text;
}

int _DbgOut(const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args, 1023);
    va_end(args);
    std::fputs(text.c_str(), stderr);
    return 0;
}

int _DbgOutString(const char* text) {
    if (text) std::fputs(text, stderr);
    return 0;
}

int ErrLogPut(uint32_t code, const char* text) {
    if (!ListEnabled()) return 0;
    LogState& s = State();
    Entry entry {0, code, WallMs(), 0, StripLineEnds(text ? text : "")};
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    int result = 0;
    if (s.sw.enableLog && !s.file && !s.name.empty() && s.name != " ") {
        if (!OpenLogFile(s)) s.sw.enableLog = 0;
    }
    if (s.file && !s.list.empty()) {
        Entry& last = s.list.back();
        if (last.text == entry.text && last.code == entry.code) {
            ++last.repeat;
            return -2;
        }
        if (last.repeat) {
            WrapCheck(s);
            std::fprintf(s.file, "\t\t\t\t\t\t%s\n", ("[repeat x" + std::to_string(last.repeat + 1) + "]").c_str());
            result = int(last.repeat + 1);
        }
    }
    if (s.file) {
        WrapCheck(s);
        char date[32];
        std::fprintf(s.file, "%d\t%s\t%s\n", int(s.counter), ErrGetDate(date), text ? text : "");
        std::fflush(s.file);
    }
    entry.number = s.counter++;
    if (entry.text.size() < 2) return result;
    if (s.list.empty() && entry.number == 0) s.startMs = entry.timeMs;
    if (s.list.size() >= QBERR_MAX_MESSAGES) s.list.pop_front();
    s.list.push_back(std::move(entry));
    return result;
}

uint32_t ErrLogGet(uint32_t number, uint32_t format, uint32_t* numberOut, uint32_t* r1, uint32_t* r2,
                   uint32_t* r3, uint32_t* r4, uint32_t* codeOut, char* text, size_t textSize) {
    if (!ListEnabled()) return 0;
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (number == 0xFFFFFFFFu) return uint32_t(s.list.size()) + (s.list.empty() ? 0 : s.list.front().number);
    if (number == 0 && s.counter > 1000) number = s.counter - 1000;
    const Entry* found = nullptr;
    for (const Entry& e : s.list) {
        if (e.number >= number) {
            found = &e;
            break;
        }
    }
    if (!found) return 0xFFFFFFFFu;
    if (numberOut) *numberOut = found->number;
    if (codeOut) *codeOut = found->code;
    for (uint32_t* r : {r1, r2, r3, r4})
        if (r) *r = 0;
    if (text && textSize) {
        const int n = int(found->number), ms = int(found->timeMs);
        const uint32_t c = found->code;
        const std::string safe = Escape(found->text);
        const char* t = found->text.c_str();
        const uint32_t sev = Severity(c);
        switch (format) {
        case ERRLOG_PLAIN:
        case ERRLOG_PLAIN50: std::snprintf(text, textSize, "%d@%dms: 0x%08X  %s\n", n, ms, c, t); break;
        case ERRLOG_HTML: {
            static const char* const forms[] = {
                "%d@<i>%dms</i>: 0x%08X  %s<BR>\n", "%d@<i>%dms</i>: <FONT color=Lime>0x%08X  %s</FONT><BR>\n",
                "%d@<i>%dms</i>: <FONT color=Fuchsia>0x%08X  %s</FONT><BR>\n",
                "%d@<i>%dms</i>: <FONT color=Red>0x%08X  %s</FONT><BR>\n"};
            std::snprintf(text, textSize, forms[sev], n, ms, c, safe.c_str());
            break;
        }
        case ERRLOG_HTMLTABLE: {
            static const char* const wraps[] = {"%s", "<font color=Lime>%s</font>", "<font color=Fuchsia>%s</font>",
                                                "<font color=Red>%s</font>"};
            char message[8192];
            std::snprintf(message, sizeof message, wraps[sev], safe.c_str());
            std::snprintf(text, textSize,
                          "<tr class=qberrmsg><td class=qberrmsgnum>%d</td><td class=qberrmsgms>%d</td><td "
                          "class=qberrcode>0x%08X</td><td class=qberrmsg>%s</td></tr>\n",
                          n, ms, c, message);
            break;
        }
        case ERRLOG_XML:
            std::snprintf(text, textSize,
                          "<messageNumber>%d</messageNumber><timeMs>%d</timeMs><errorCode>0x%08X</errorCode>"
                          "<message>%s</message>\n",
                          n, ms, c, safe.c_str());
            break;
        default: std::snprintf(text, textSize, "%s", t);
        }
    }
    return found->number + 1;
}

int ErrLogSetMode(uint32_t mode, char* path) {
    if (!ListEnabled()) return 0;
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    switch (mode) {
    case ERRLOG_OPEN:
        if (!OpenLogFile(s)) s.sw.enableLog = 0;
        break;
    case ERRLOG_DELETE: {
        const std::string file = s.openedPath.empty() ? LogPath(s, gNameFromCaller) : s.openedPath;
        CloseLogFile(s);
        if (!file.empty()) std::remove(file.c_str());
        break;
    }
    case ERRLOG_DUMP: {
        char name[QB_MAX_PATH] = "";
        if (path) std::snprintf(name, sizeof name, "%s", path);
        strStripEnd(name, 0);
        if (!name[0]) {
            std::snprintf(name, sizeof name, "%sdebugout.log", ConfigFolder().c_str());
            if (path) std::snprintf(path, QB_MAX_PATH, "%s", name);
        }
        FILE* f = OpenToWrite(name, "w");
        if (!f) return 0;
        std::fprintf(f, "%-8s  %-22s  %-s\n", "Error", "Time(ms)", "Message");
        for (const Entry& e : s.list) std::fprintf(f, "%-8d  %-s\n", int(e.number), e.text.c_str());
        std::fclose(f);
        break;
    }
    case ERRLOG_CLEAR:
        ErrLogClear();
        s.counter = 0;
        break;
    default: break;
    }
    return 0;
}

int ErrLogSetName(const char* path) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    ErrLogClose();
    if (path) {
        char full[QB_MAX_PATH];
        _fullpath(full, path, sizeof full);
        s.name = full;
        gNameFromCaller = true;
    }
    return 0;
}

int ErrLogGetName(const char* path) { return ErrLogSetName(path); }

int ErrLogCurrentFile(char* buffer, size_t size) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (buffer && size) std::snprintf(buffer, size, "%s", s.openedPath.c_str());
    return s.file ? 1 : 0;
}

int ErrLogClose() {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.counter) {
        s.counter = 0;
        s.list.clear();
    }
    CloseLogFile(s);
    return 0;
}

int ErrLogClear() {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.list.clear();
    return 0;
}

uint32_t ErrLogGetStartMs() { return State().startMs; }
uint32_t ErrLogGetCurrentMs() { return WallMs(); }

uint32_t ErrLogGetLastChange() {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    return s.list.empty() ? 0 : s.list.back().timeMs;
}

char* ErrGetMs(char* buffer) {
    const time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    std::snprintf(buffer, 16, "%2d:%2d:%2d", t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

char* ErrGetDate(char* buffer) {
    const time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    char text[32];
    asctime_r(&t, text);
    text[24] = '\0';
    std::snprintf(buffer, 32, "%s", text);
    return buffer;
}

int ErrMsgUseBox(int flag) {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    ReadSettings(s);
    s.sw.useErrorBox = flag ? 1 : 0;
    return 0;
}

int ErrMsgNotifyKV(int) { return 0; }
int ErrMsgKVTestActive(int) { return 0; }
int ErrMsg2KVActive(int) { return 0; }
int ErrMsgUseWindow(int) { return 0; }
int _GetErrorLevel() { return 0; }

void ErrLogResetSettings() {
    LogState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    CloseLogFile(s);
    s.settingsRead = false;
    s.sw = Switches{};
    s.name = " ";
    gNameFromCaller = false;
}
