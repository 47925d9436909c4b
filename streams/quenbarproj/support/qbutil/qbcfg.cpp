// The XML configuration store on TinyXML.
#include "qbcfg.h"
#include "qberr.h"
#include "qbos.h"
#include "qbsafefile.h"
#include "qbutil.h"

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// One open store, and what a QBCFGHANDLE points to. It owns root, a clone that belongs to no
// document. The lock is recursive because the public functions call one another while holding it.
class TiXmlConfig {
public:
    virtual ~TiXmlConfig() { delete root; }
    int SaveConfig();

    TiXmlElement* root = nullptr;
    bool modified = false;
    std::string path;
    std::recursive_mutex lock;
};

namespace {

const char* const kRootName = "QuenbarConfig";
constexpr int kBackups = 5;
constexpr size_t kMaxName = 63;
// The parser recurses once per element level; the engine's files are a few
// levels deep, so anything far deeper is refused before it is parsed.
constexpr int kMaxDepth = 256;

// Guarded by gDefaultLock; opened on first use and cleared when that store is closed.
TiXmlConfig* gDefault = nullptr;  // m_hCfgDefault
std::recursive_mutex gDefaultLock;
// Kept per thread because the recursive gDefaultLock lets the opening thread in again, while other
// threads wait for it.
thread_local bool gOpeningDefault = false;

using Guard = std::lock_guard<std::recursive_mutex>;

TiXmlElement* Child(TiXmlElement* parent, const std::string& name) {
    return parent ? parent->FirstChildElement(name.c_str()) : nullptr;
}

// Follows a backslash-separated path down from element, so "A\B" finds child A and then its child
// B. An empty path gives null, not the starting element.
TiXmlElement* GetKey(TiXmlElement* element, const char* path) {
    if (!element || !path || !*path) return nullptr;
    const std::string p = path;
    size_t start = 0;
    for (;;) {
        const size_t end = p.find('\\', start);
        element = Child(element, p.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!element || end == std::string::npos) return element;
        start = end + 1;
    }
}

TiXmlElement* GetValue(TiXmlElement* root, const char* key, const char* name) {
    TiXmlElement* k = GetKey(root, key);
    return k && name ? Child(k, name) : nullptr;
}

// A null name fails. For a key the limit covers the whole path, not each part of it.
bool Sane(const char* name) { return name && std::strlen(name) <= kMaxName; }

std::string Hex(const uint8_t* bytes, int count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

uint8_t FromHexDigit(char c) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    return uint8_t(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Turns two digits into one byte: "3F" gives 3 * 16 + 15 = 63.
uint8_t FromHex(const char* two) { return uint8_t(FromHexDigit(two[0]) * 16 + FromHexDigit(two[1])); }

// Skips from at to the end of the text closing a construct; false when it never closes.
bool SkipPast(const std::string& text, size_t& at, const char* close) {
    const size_t end = text.find(close, at);
    if (end == std::string::npos) return false;
    at = end + std::strlen(close);
    return true;
}

// True when the elements of the text nest no deeper than kMaxDepth.
bool ShallowEnough(const std::string& text) {
    int depth = 0;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at)) {
        if (text.compare(at, 4, "<!--") == 0) {
            // A construct that never closes ends the count, since no further element can be told
            // from it; the parser then judges the text.
            if (!SkipPast(text, at, "-->")) return true;
        } else if (text.compare(at, 9, "<![CDATA[") == 0) {
            if (!SkipPast(text, at, "]]>")) return true;
        } else if (text.compare(at, 2, "<?") == 0) {
            if (!SkipPast(text, at, "?>")) return true;
        } else if (text.compare(at, 2, "<!") == 0 || text.compare(at, 2, "</") == 0) {
            if (text[at + 1] == '/') --depth;
            if (!SkipPast(text, at, ">")) return true;
        } else {
            // An element's start tag; quoted attribute values may hold '>'.
            char quote = 0, last = 0;
            for (++at; at < text.size(); ++at) {
                const char c = text[at];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                // Remembers the last character before '>' that is not a space, to spot a
                // self-closing tag. In <a b="/"> that is the closing quote, so the slash inside
                // the value does not count.
                if (!std::isspace(static_cast<unsigned char>(c))) last = c;
            }
            if (at >= text.size()) return true;
            ++at;
            // A self-closing element adds no level; the 257th open level is refused.
            if (last != '/' && ++depth > kMaxDepth) return false;
        }
    }
    return true;
}

// Something is at the path, a dangling link included.
bool Exists(const std::string& path) {
    // lstat looks at the link itself, where stat would report a dangling one as absent.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

void Warn(const std::string& text) {
    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(qbCfg): %s\n\r", text.c_str());
}

// Loads a file only when it is a regular file of a settings file's size that
// parses (and is not nested beyond the bound); the bytes parsed are the bytes
// read. A file that is there but cannot be read is told.
bool LoadDocument(TiXmlDocument& doc, const std::string& path) {
    std::string raw, why;
    if (!qbsafe::ReadSmallFile(path, qbsafe::kMaxSettingsBytes, &raw, &why)) {
        // A missing file is an ordinary case when a store or its backups are tried, so it gives no
        // warning.
        if (Exists(path)) Warn("Configuration file not read: " + why);
        return false;
    }
    // Line ends as TinyXML's own file reader gives them.
    std::string text;
    text.reserve(raw.size());
    // Drops the CR of a CR LF pair and turns a lone CR into LF: "a\r\nb\rc" becomes "a\nb\nc".
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') text += raw[i];
        else if (i + 1 >= raw.size() || raw[i + 1] != '\n') text += '\n';
    }
    if (!ShallowEnough(text)) return false;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !doc.Error();
}

// A file this user may rename: their own, or nothing there.
bool OwnEntry(const std::string& path, std::string* why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || st.st_uid == geteuid()) return true;
    if (why) *why = path + " belongs to uid " + std::to_string(st.st_uid);
    return false;
}

// Writes the document to path through a new file renamed over it.
bool WriteDocument(TiXmlDocument& doc, const std::string& path) {
    char* buffer = nullptr;
    size_t size = 0;
    // Printing to memory first means that a failure while printing leaves the file on disk
    // untouched.
    FILE* memory = open_memstream(&buffer, &size);
    bool printed = memory && doc.SaveFile(memory);
    // The stream must be closed before buffer and size are read, as they are settled only by a
    // flush or close. The buffer is then ours to free.
    if (memory && std::fclose(memory) != 0) printed = false;
    const std::string bytes = printed && buffer ? std::string(buffer, size) : std::string();
    std::free(buffer);
    std::string why = "cannot write " + path;
    if (!printed || !qbsafe::ReplaceFile(path, bytes, &why)) {
        Warn("Configuration file not saved: " + why);
        return false;
    }
    return true;
}

// Moves a file that failed to load to path.bad, or path.bad.N when that is
// taken, so that no damaged copy is lost; false when it could not be moved.
bool KeepDamaged(const std::string& path) {
    std::string why;
    if (!OwnEntry(path, &why)) {
        Warn("Damaged configuration file left in place: " + why);
        return false;
    }
    std::string bad = path + ".bad";
    for (int n = 1; Exists(bad) && n <= 999; ++n) bad = path + ".bad." + std::to_string(n);
    // When every name up to .bad.999 is taken, bad still exists here and the move is refused,
    // because rename would replace that older copy.
    if (Exists(bad) || std::rename(path.c_str(), bad.c_str()) != 0) {
        ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(qbCfg): %s %s\n\r",
                  "Damaged configuration file could not be moved aside:", path.c_str());
        return false;
    }
    ErrFmtOut(QBERR_WARNING, __FILE__, __LINE__, "WARNING(qbCfg): Damaged configuration file %s kept as %s\n\r",
              path.c_str(), bad.c_str());
    return true;
}

TiXmlDocument NewDocument() {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "iso-8859-1", ""));
    auto* root = new TiXmlElement(kRootName);
    root->LinkEndChild(new TiXmlComment("QuenbarConfig xml structure version 1,0"));
    root->LinkEndChild(new TiXmlComment("Key Types 0=Key,1=String,2=Dword,3=Binary"));
    doc.LinkEndChild(root);
    return doc;
}

// GetFileBackups works on the path inside the buffer and leaves the backup's name there. An empty
// result means there is none for this number.
std::string BackupPath(const std::string& path, int number) {
    char buffer[QB_MAX_PATH * 2];
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    if (GetFileBackups(buffer, sizeof buffer, number) != 0) return "";
    return buffer;
}

// Makes an element name from the file name, which must hold no spaces. Leading and trailing spaces
// go and an inner run becomes one underscore: " my  cfg .xml" gives "my_cfg".
std::string KeyNameFromFile(const std::string& path) {
    char name[QB_MAX_FNAME];
    _splitpath(path.c_str(), nullptr, nullptr, name, nullptr);
    std::string out;
    bool gap = false;
    for (const char* p = name; *p; ++p) {
        if (*p == ' ') {
            gap = !out.empty();
            continue;
        }
        if (gap) out += '_';
        gap = false;
        out += *p;
    }
    return out;
}

TiXmlConfig* Resolve(QBCFGHANDLE h) { return qbCFGCheckHandle(h); }

void AppendComment(TiXmlElement* e, const char* text) {
    auto* c = new TiXmlComment;
    c->SetValue(text);
    e->LinkEndChild(c);
}

}  // namespace

// Reads the file again and swaps in this store's root, so whatever stands outside the root element
// on disk survives. The file must therefore exist, parse and hold that root. Returns 1 when
// written, and 0 both for no changes and for a failure.
int TiXmlConfig::SaveConfig() {
    Guard g(lock);
    if (!modified) return 0;
    TiXmlDocument doc;
    if (!LoadDocument(doc, path)) return 0;
    TiXmlElement* fileRoot = doc.FirstChildElement(kRootName);
    if (!fileRoot) return 0;
    // ReplaceChild copies the element, so the store keeps its own tree.
    doc.ReplaceChild(fileRoot, *root);
    if (!WriteDocument(doc, path)) return 0;
    modified = false;
    return 1;
}

// Tries the file, then its backups, then builds a new store with default content. The caller gets
// a store to release with qbCFGClose, or null for an unusable path or a file that parses but lacks
// the expected root.
QBCFGHANDLE qbCFGOpen(const char* path) {
    if (!path || !*path || std::strlen(path) > 1023) return nullptr;
    const std::string file = path;
    TiXmlDocument doc;
    bool loaded = LoadDocument(doc, file);
    bool damaged = !loaded && Exists(file), kept = true;
    if (!loaded) {
        // The first backup that parses wins, and the ones after it are left alone.
        for (int n = 0; n <= 5; ++n) {
            const std::string backup = BackupPath(file, n);
            if (backup.empty()) continue;
            // Another user's file in a shared folder is passed over.
            std::string why;
            if (!OwnEntry(backup, &why)) {
                Warn("Configuration backup passed over: " + why);
                continue;
            }
            TiXmlDocument trial;
            if (!LoadDocument(trial, backup)) continue;
            // The damaged file must be out of the way before the rename below, which would replace
            // it. If it cannot be moved, the search stops and kept stays false, which also bars
            // writing further down.
            if (damaged && !(kept = KeepDamaged(file))) break;
            damaged = false;
            // The backup is moved, not copied, and then loaded again from the main path.
            std::rename(backup.c_str(), file.c_str());
            doc = TiXmlDocument();
            loaded = LoadDocument(doc, file);
            break;
        }
    }
    if (loaded) {
        TiXmlElement* root = doc.FirstChildElement(kRootName);
        if (!root) return nullptr;
        auto* store = new TiXmlConfig;
        store->path = file;
        // The clone outlives doc, which frees its own tree on return.
        store->root = static_cast<TiXmlElement*>(root->Clone());
        return store;
    }
    // A damaged file that cannot be moved aside is not written over.
    const bool writable = kept && (!damaged || KeepDamaged(file));
    TiXmlDocument fresh = NewDocument();
    auto* store = new TiXmlConfig;
    // The key functions work on a store, so the defaults are built in a clone and copied back into
    // fresh before writing.
    store->root = static_cast<TiXmlElement*>(fresh.FirstChildElement(kRootName)->Clone());
    if (file.find("config.xml") != std::string::npos) {
        qbCFGDefaultZorvo(store);
    } else {
        // For "deck.xml" this makes a top-level key "deck". The result is ignored, because
        // creating a top-level key returns -1.
        qbCFGAddKeyString(store, KeyNameFromFile(file).c_str(), "", "", QBCFG_KEY, nullptr);
    }
    store->path = file;
    fresh.ReplaceChild(fresh.FirstChildElement(kRootName), *store->root);
    if (writable) WriteDocument(fresh, file);
    // The content added above is the starting state, not a pending change.
    store->modified = false;
    return store;
}

// Turns QBCFG_DEFAULT into the shared store, opening it when needed, and passes any other handle
// through unchanged, null included.
QBCFGHANDLE qbCFGCheckHandle(QBCFGHANDLE h) {
    if (h != QBCFG_DEFAULT) return h;
    Guard g(gDefaultLock);
    if (gDefault) return gDefault;
    // A report made while the default store is being opened must not open it again.
    if (gOpeningDefault) return nullptr;
    gOpeningDefault = true;
    char folder[QB_MAX_PATH];
    qbOSGetConfigDir(folder, 0);
    gDefault = qbCFGOpen((std::string(folder) + "config.xml").c_str());
    gOpeningDefault = false;
    return gDefault;
}

// Returns -1 without a store, 1 when the file was written and 0 otherwise. A path other than the
// store's own goes to qbCFGSaveAs, which makes no backups.
int qbCFGSave(QBCFGHANDLE h, const char* path) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    Guard g(s->lock);
    if (path && s->path != path) return qbCFGSaveAs(s, path);
    if (path && qbOSFileIsReadOnly(path)) return 0;
    if (!s->modified) return 0;
    MakeFileBackups(s->path.c_str(), kBackups);
    const int written = s->SaveConfig();
    // A failed write keeps the changes marked for the next save.
    if (!written) MakeFileBackups(s->path.c_str(), kBackups);
    return written;
}

// Moves the store to the new path for good: later saves go there, even if this write fails.
int qbCFGSaveAs(QBCFGHANDLE h, const char* path) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    if (!path || !*path) return 0;
    Guard g(s->lock);
    // SaveConfig loads the file it is about to write, so one with a usable root has to be there
    // first. An existing file is kept as that base.
    if (!Exists(path)) {
        // The new file starts as a copy of the store's, made without
        // following anything in its place.
        std::string bytes, why;
        if (qbsafe::ReadSmallFile(s->path, qbsafe::kMaxSettingsBytes, &bytes, &why) &&
            !qbsafe::ReplaceFile(path, bytes, &why))
            Warn("Configuration file not copied: " + why);
        qbOSSetFileReadOnly(path, 0);
    }
    s->path = path;
    // Forces the write, as SaveConfig returns at once for an unmodified store.
    s->modified = true;
    return s->SaveConfig();
}

// Deletes the store, so every copy of the handle is dead afterwards. The result is 0 even when the
// save fails.
int qbCFGClose(QBCFGHANDLE h, int save) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    {
        // The inner scope releases the lock before the delete, because the mutex is a member of
        // the store.
        Guard g(s->lock);
        if (save && !qbOSFileIsReadOnly(s->path.c_str())) s->SaveConfig();
    }
    {
        Guard g(gDefaultLock);
        // Makes the next use of QBCFG_DEFAULT open the store again instead of reaching freed
        // memory.
        if (s == gDefault) gDefault = nullptr;
    }
    delete s;
    return 0;
}

// The buffer must have room for QB_MAX_PATH bytes; a longer path is cut.
int qbCFGPath(QBCFGHANDLE h, char* buffer) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !buffer) return -1;
    Guard g(s->lock);
    std::snprintf(buffer, QB_MAX_PATH, "%s", s->path.c_str());
    return 0;
}

// Answers whether there is something that could be saved, so pending changes to a read-only file
// give false.
bool qbCFGIsModified(QBCFGHANDLE h) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return false;
    Guard g(s->lock);
    return s->modified && !qbOSFileIsReadOnly(s->path.c_str());
}

// Values are stored as signed decimal text: 0xFFFFFFFF is written as "-1", and reading accepts
// "-1" or "4294967295" for it. Setting a missing value creates it under key.
int qbCFGValueDword(QBCFGHANDLE h, const char* key, const char* name, uint32_t* value, int set) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(key) || !Sane(name)) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetValue(s->root, key, name);
    if (set) {
        if (!value) return -1;
        if (!e) return qbCFGAddKeyDword(s, key, name, *value, nullptr);
        const char* stored = e->Attribute("Value");
        // Comparing the text first keeps an unchanged value from marking the store modified.
        if (!stored || std::to_string(int32_t(*value)) != stored) {
            e->SetAttribute("Value", int(int32_t(*value)));
            s->modified = true;
        }
        return 0;
    }
    if (!e) return -1;
    // A null value pointer makes the read a test for existence.
    if (!value) return 0;
    const char* stored = e->Attribute("Value");
    if (!stored) {
        *value = 0xFFFFFFFFu;
        return -1;
    }
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(stored, &end, 10);
    // Text without a leading number leaves *value as it was and still returns 0.
    if (end == stored) return 0;
    // Signed or unsigned 32-bit text only: a wider number is not wrapped.
    if (errno == ERANGE || parsed < INT32_MIN || parsed > int64_t(UINT32_MAX)) return -1;
    *value = uint32_t(parsed);
    return 0;
}

// Setting returns the new length when existing text changed, and 0 when it was equal or the value
// was just created. Reading with a null text asks for the length, terminator not counted.
int qbCFGValueString(QBCFGHANDLE h, const char* key, const char* name, char* text, int* length, int set) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(key) || !Sane(name)) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetValue(s->root, key, name);
    if (set) {
        if (!text) return -1;
        // When setting, *length is the room of text, and strnlen keeps the read inside it even
        // without a terminator.
        const size_t room = length && *length > 0 ? size_t(*length) : size_t(QBCFG_MAX_STRING + 1);
        std::string value(text, strnlen(text, room));
        if (value.size() > size_t(QBCFG_MAX_STRING)) value.resize(QBCFG_MAX_STRING);
        if (!e) {
            if (value.empty()) return -1;
            return qbCFGAddKeyString(s, key, name, value.c_str(), QBCFG_STRING, nullptr) == 0 ? 0 : -1;
        }
        const char* stored = e->GetText();
        // Exact comparison: a change of letter case is a change.
        if (value == (stored ? stored : "")) return 0;
        // GetText looks at the first child only, so new text must go in front of a comment that
        // stands there.
        TiXmlNode* first = e->FirstChild();
        if (first && first->ToText()) first->SetValue(value.c_str());
        else if (first) e->InsertBeforeChild(first, TiXmlText(value.c_str()));
        else e->LinkEndChild(new TiXmlText(value.c_str()));
        s->modified = true;
        if (length) *length = int(value.size());
        return int(value.size());
    }
    if (!e) return -1;
    const char* stored = e->GetText();
    if (!stored) return 0;
    const int n = int(std::strlen(stored));
    if (!text) {
        if (length) *length = n;
        return n;
    }
    if (!length || *length <= 0) return -1;  // the room of the buffer is not known
    // *length receives the full stored length even when the copy is cut. With room for 4, "clip7"
    // arrives as "cli" and *length becomes 5, which tells the caller that text is missing.
    std::snprintf(text, size_t(*length), "%s", stored);
    *length = n;
    return 0;
}

// Bytes are stored as two hex digits each. After a change, the result and *length count digits, so
// 3 bytes give 6; after a read, they count bytes.
int qbCFGValueBinary(QBCFGHANDLE h, const char* key, const char* name, uint8_t* bytes, int* length, int set) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(key) || !Sane(name)) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetValue(s->root, key, name);
    if (set) {
        if (!bytes || !length || *length < 0) return -1;
        const int count = *length > QBCFG_MAX_BINARY ? QBCFG_MAX_BINARY : *length;
        if (!e) {
            // The empty text gives the new element a text node, which the code below needs in
            // order to fill in the digits.
            qbCFGAddKeyString(s, key, name, "", QBCFG_BINARY, nullptr);
            e = GetValue(s->root, key, name);
            if (!e) return -1;
        }
        TiXmlNode* first = e->FirstChild();
        if (!first || !first->ToText()) return 0;
        const std::string stored = first->Value();
        const std::string wanted = Hex(bytes, count);
        if (stored.size() / 2 == size_t(count) && stored.size() % 2 == 0) {
            bool same = true;
            // Compares decoded bytes, so digits that differ only in letter case are no change.
            for (int i = 0; i < count && same; ++i) same = FromHex(stored.c_str() + 2 * i) == bytes[i];
            if (same) return 0;
        }
        first->SetValue(wanted.c_str());
        s->modified = true;
        *length = int(wanted.size());
        return int(wanted.size());
    }
    if (!e) return -1;
    if (!bytes) return 0;
    TiXmlNode* first = e->FirstChild();
    if (!first || !first->ToText()) return 0;
    const char* stored = first->Value();
    // An odd last digit is dropped: "0A1" holds one byte.
    int count = int(std::strlen(stored) / 2);
    if (!length || *length < 0) return -1;  // the room of the buffer is not known
    if (count > *length) count = *length;
    for (int i = 0; i < count; ++i) bytes[i] = FromHex(stored + 2 * i);
    *length = count;
    return count;
}

// A key's comment is its last child, if that is a comment node; comments elsewhere are not seen.
// Setting an empty text removes it.
int qbCFGValueComment(QBCFGHANDLE h, const char* key, char* comment, int size, int set) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !comment) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetKey(s->root, key);
    if (!e) return -1;
    TiXmlNode* last = e->LastChild();
    TiXmlComment* existing = last ? last->ToComment() : nullptr;
    if (!set) {
        if (existing && size > 0) std::snprintf(comment, size_t(size), "%s", existing->Value());
        return 0;
    }
    if (existing) {
        if (*comment) existing->SetValue(comment);
        else e->RemoveChild(existing);
    } else {
        AppendComment(e, comment);
    }
    s->modified = true;
    return 0;
}

// Adds a new value and fails if the name is already there; qbCFGValueDword changes existing ones.
int qbCFGAddKeyDword(QBCFGHANDLE h, const char* key, const char* name, uint32_t value, const char* comment) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(key) || !Sane(name) || !name) return -1;
    Guard g(s->lock);
    TiXmlElement* k = GetKey(s->root, key);
    if (!k) {
        // A missing key is created only when its path has a backslash; a missing top-level key is
        // an error.
        if (!std::strchr(key, '\\')) return -1;
        qbCFGAddKeyString(s, key, nullptr, nullptr, QBCFG_KEY, nullptr);
        k = GetKey(s->root, key);
        if (!k) return -1;
    }
    if (Child(k, name)) return -1;
    auto* e = new TiXmlElement(name);
    e->SetAttribute("Value", int(int32_t(value)));
    e->SetAttribute("Type", QBCFG_DWORD);
    if (comment) AppendComment(e, comment);
    k->LinkEndChild(e);
    s->modified = true;
    return 0;
}

// Adds a value of the given type under key, or with a null name makes sure of the key alone. Keys
// and values are both elements, told apart by their Type attribute, so a missing key is added by
// calling this function on its parent.
int qbCFGAddKeyString(QBCFGHANDLE h, const char* key, const char* name, const char* text, int type,
                      const char* comment) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !key || !*key || !Sane(key) || (name && !Sane(name))) return -1;
    Guard g(s->lock);
    TiXmlElement* k = GetKey(s->root, key);
    if (!k) {
        // The search starts at the second character, so a leading backslash is not taken for a
        // separator with an empty parent.
        const char* slash = std::strrchr(key + 1, '\\');
        if (slash) {
            const std::string parent(key, slash);
            // For "A\B" this adds an element "B" of type key under "A".
            qbCFGAddKeyString(s, parent.c_str(), slash + 1, "", QBCFG_KEY, nullptr);
            k = GetKey(s->root, key);
            if (!name) return 0;
            if (!k) return -1;
        } else {
            auto* created = new TiXmlElement(key);
            created->SetAttribute("Type", QBCFG_KEY);
            created->LinkEndChild(new TiXmlText(""));
            s->root->LinkEndChild(created);
            s->modified = true;
            return -1;
        }
    }
    // A null name asked for the key alone and succeeds; an empty one is refused.
    if (!name || !*name) return name ? -1 : 0;
    if (Child(k, name)) return -1;
    auto* e = new TiXmlElement(name);
    e->SetAttribute("Type", type);
    if (text) e->LinkEndChild(new TiXmlText(text));
    if (comment) AppendComment(e, comment);
    k->LinkEndChild(e);
    s->modified = true;
    return 0;
}

int qbCFGDeleteValue(QBCFGHANDLE h, const char* key, const char* name) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    Guard g(s->lock);
    TiXmlElement* k = GetKey(s->root, key);
    TiXmlElement* e = k && name ? Child(k, name) : nullptr;
    if (!e) return -1;
    // RemoveChild deletes the element with everything below it.
    k->RemoveChild(e);
    s->modified = true;
    return 0;
}

// Walks the children of key one call at a time: start with a null or empty previous, then pass the
// name just returned, until -1. Because previous is used before name is written, one buffer can
// serve as both. The result is the full name length, so size or more means the name was cut.
int qbCFGGetNext(QBCFGHANDLE h, const char* key, char* name, int size, const char* previous, int* type) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !name || size <= 0) return -1;
    Guard g(s->lock);
    TiXmlElement* k = GetKey(s->root, key);
    if (!k) return -1;
    TiXmlElement* e = nullptr;
    if (!previous || !*previous) {
        e = k->FirstChildElement();
    } else {
        TiXmlElement* before = Child(k, previous);
        e = before ? before->NextSiblingElement() : nullptr;
    }
    if (!e) return -1;
    std::snprintf(name, size_t(size), "%s", e->Value());
    // Without a numeric Type attribute, *type keeps its old value.
    if (type) e->QueryIntAttribute("Type", type);
    return int(std::strlen(e->Value()));
}

int qbCFGGetType(QBCFGHANDLE h, const char* key) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetKey(s->root, key);
    int type = -1;
    if (!e || e->QueryIntAttribute("Type", &type) != TIXML_SUCCESS) return -1;
    return type;
}

bool qbCFGKeyExists(QBCFGHANDLE h, const char* key) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return false;
    Guard g(s->lock);
    return GetKey(s->root, key) != nullptr;
}

// Any child element counts, plain values included.
bool qbCFGHasSubKey(QBCFGHANDLE h, const char* key) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return false;
    Guard g(s->lock);
    TiXmlElement* e = GetKey(s->root, key);
    return e && e->FirstChildElement();
}

int qbCFGRenameKey(QBCFGHANDLE h, const char* key, const char* name, const char* newName) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(newName) || !newName || !*newName) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetValue(s->root, key, name);
    if (!e) return -1;
    // Changes the element's own name only; its attributes and children stay.
    e->SetValue(newName);
    s->modified = true;
    return int(std::strlen(newName));
}

// Appends a deep copy of the key, under the new name, as the last child of the same parent.
int qbCFGCopyBranch(QBCFGHANDLE h, const char* key, const char* newName) {
    TiXmlConfig* s = Resolve(h);
    if (!s || !Sane(newName) || !newName || !*newName) return -1;
    Guard g(s->lock);
    TiXmlElement* e = GetKey(s->root, key);
    if (!e || !e->Parent()) return -1;
    TiXmlNode* copy = e->Clone();
    if (copy) {
        copy->SetValue(newName);
        // The parent takes ownership of the copy.
        e->Parent()->LinkEndChild(copy);
    }
    s->modified = true;
    return 0;
}

int qbCFGEnumKey(QBCFGHANDLE h, const char* key, void*, int*, int) {
    TiXmlConfig* s = Resolve(h);
    if (!s) return -1;
    Guard g(s->lock);
    // A null or empty key stands for the root here, whereas GetKey gives null for it.
    const bool exists = !key || !*key || GetKey(s->root, key);
    return exists ? 1 : -1;
}

int qbCFGXmlToReg(QBCFGHANDLE, const char*) { return 0; }
int CreateConfigStruct() { return 0; }
