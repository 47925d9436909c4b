// Settings kept in the configuration store, the internal-channel count, and
// the picture icons and preview picture, read only from the engine's folders.
#include "zorvosettings.h"

#include "qbcfg.h"
#include "qbos.h"
#include "qbutil.h"
#include "tcxlat.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kPiconExtension = "picon.jpg";

// Trailing slashes are removed because Below expects the separator right after the root's last
// character. A lone "/" is kept.
std::string EngineFolder() {
    char folder[QB_MAX_PATH] = {};
    qbOSGetConfigDir(folder, 0);
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

std::string AppFolder() {
    char folder[QB_MAX_PATH] = {};
    qbOSGetAppDir(folder);
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

// Gives an empty string when the path cannot be resolved, for instance because it does not exist.
// Below accepts nothing under an empty root.
std::string Real(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The character after the root must be a slash, so "/a/bc" is not below "/a/b". The root itself
// does not count as below itself.
bool Below(const std::string& path, const std::string& root) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

// An existing file inside one of the engine's folders (links resolved).
bool Readable(const std::string& path) {
    // Both the file and the folders are resolved before the comparison, so a link inside an engine
    // folder that leads elsewhere is refused.
    const std::string real = Real(path);
    if (real.empty()) return false;
    for (const std::string& root : {Real(EngineFolder()), Real(AppFolder())})
        if (Below(real, root)) return true;
    return false;
}

// Keeps the closing slash, so Folder and FileName together give back the path: "clips/a" splits
// into "clips/" and "a". Both also split at backslashes.
std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty result means that no path could be built; getPiconFrame passes over such candidates.
std::string Icon(const std::string& folder, const std::string& name) {
    char path[QB_MAX_PATH] = {};
    if (_makepath(path, sizeof path, nullptr, folder.c_str(), name.c_str(), kPiconExtension) != 0) return {};
    return path;
}

std::string StripSpaces(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Accepts a leading slash or backslash and a drive form such as "C:/x". "C:x" counts as relative.
bool Absolute(const std::string& p) {
    return !p.empty() && (p[0] == '/' || p[0] == '\\' || (p.size() > 2 && p[1] == ':' && (p[2] == '/' || p[2] == '\\')));
}

// Reads a file the way the icon and preview lookups answer: size, bytes or -1.
uint32_t Answer(const std::string& path, char* text, uint32_t length, size_t room, bool copyPath) {
    FILE* f = Readable(path) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!f) return QB_FAIL;
    struct stat st {};
    // The size is taken from the open handle, so it belongs to the very file that is read below.
    fstat(fileno(f), &st);
    const uint32_t size = uint32_t(st.st_size);
    uint32_t result = size;
    // The path goes in first and the file's bytes may then replace it. A caller can thus ask once
    // to learn the size and again with exactly that length to get the contents.
    if (copyPath && text) std::snprintf(text, room, "%s", path.c_str());
    // Only a file that fits the caller's block is read into it.
    if (length != QB_FAIL && size == length && size <= room && text) result = uint32_t(std::fread(text, 1, size, f));
    std::fclose(f);
    return result;
}

}  // namespace

void CZorvoSettings::SetSettingsSection(const char* section) {
    std::snprintf(m_settingsSection, sizeof m_settingsSection, "%s", section ? section : "");
}

// Moves the listed members to or from the store under the current section; a nonzero save writes.
// Entries marked loadOnly are read but not written back.
uint32_t CZorvoSettings::m_accessRegSettings(uint32_t, uint32_t save) {
    struct Key {
        const char* name;
        uint32_t* value;
        bool loadOnly;
    };
    // The order matters. Where several names share a member, the last one found on loading wins,
    // so DefVitcTC overrides DefLtcTC and DefTC, and saving writes the same value under each.
    // DefTCType comes before LastPosition because the position is checked against the type's
    // maximum.
    const Key keys[] = {
        {"DefTC", &m_defaultTc, false},          {"DefLtcTC", &m_defaultTc, false},
        {"DefVitcTC", &m_defaultTc, false},      {"DefUB", &m_ub, false},
        {"DefLtcUB", &m_ub, false},              {"DefVitcUB", &m_ub, false},
        {"DefTCSource", &m_tcSource, false},     {"DefTCType", &m_tcType, false},
        {"LastPosition", &m_lastPosition, false}, {"Compression", &m_compression, true},
        {"Bits", &m_bits, true},                 {"SignalFormat", &m_signalFormat, true},
        {"DefCompRateSize", &m_defCompRateSize, false}, {"UseFieldDup", &m_fieldDup, true},
        {"UseFieldFlip", &m_fieldFlip, false},   {"DefaultPiconFrame", &m_defPiconFrame, false},
        {"DefaultPiconWidth", &m_defPiconWidth, false}, {"MpegGopSize", &m_mpegGopSize, false},
        {"MpegIFactor", &m_mpegIFactor, false},  {"MpegBFactor", &m_mpegBFactor, false},
        {"MpegPFactor", &m_mpegPFactor, false},  {"MpegRefPeriod", &m_mpegRefPeriod, false},
        {"AllowMpegSettings", &m_mpegAllowSettings, false}, {"IFrameStart", &m_iFrameStart, false},
        {"DefVTRType", &m_defVtrType, false},    {"DefLocalMode", &m_defLocal, false},
        {"DefRecordInhibit", &m_defRecInhibit, false}, {"DefClipMode", &m_defClipMode, false},
        {"VideoInlayTcType", &m_inlayTcType, false}, {"RecordInsertDelay", &m_fileUpdateFrames, false},
    };
    for (const Key& k : keys) {
        if (!(save && k.loadOnly)) {
            // Loads go through a copy, so a key that cannot be read leaves the member at its
            // present value.
            uint32_t v = *k.value;
            if (qbCFGValueDword(QBCFG_DEFAULT, m_settingsSection, k.name, &v, save ? 1 : 0) != -1 && !save)
                *k.value = v;
        }
        if (k.value == &m_tcSource && m_tcSource > 7) m_tcSource = 4;
        // A position past the end of the type's range restarts at 0: with TC_NDF, 2592000 is above
        // 2591999 and is reset.
        if (k.value == &m_lastPosition && m_lastPosition > tc2Maximum(m_tcType)) m_lastPosition = 0;
    }
    // The channel count has its own section and is only loaded here; setAvailableChannels writes
    // it.
    if (!save) {
        uint32_t v = m_availableChannels;
        if (qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "MaxIntChannels", &v, 0) != -1) m_availableChannels = v;
    }
    return 0;
}

// Asks the store on each call, so a count changed there is picked up. If the read fails, the last
// known count is returned.
uint32_t CZorvoSettings::getAvailableChannels() {
    uint32_t v = m_availableChannels;
    if (qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "MaxIntChannels", &v, 0) != -1) m_availableChannels = v;
    return m_availableChannels;
}

uint32_t CZorvoSettings::setAvailableChannels(uint32_t count) {
    m_availableChannels = count;
    qbCFGValueDword(QBCFG_DEFAULT, "Zorvo\\Config", "MaxIntChannels", &count, 1);
    for (uint32_t n = 1; n <= count; ++n) {
        char section[64];
        std::snprintf(section, sizeof section, "Zorvo\\Internal%u", n);
        uint32_t enabled = 0;
        // Sections 1 to count are switched on when their value is absent or 0; another nonzero
        // value is left as it is. Sections above count are not touched, so lowering the count
        // disables none of them.
        if (qbCFGValueDword(QBCFG_DEFAULT, section, "Enabled", &enabled, 0) == -1 || enabled == 0) {
            enabled = 1;
            qbCFGValueDword(QBCFG_DEFAULT, section, "Enabled", &enabled, 1);
        }
    }
    // One save at the end covers the count and the sections together.
    qbCFGSave(QBCFG_DEFAULT, nullptr);
    return count;
}

uint32_t CZorvoSettings::setPiconFrame(char* text, uint32_t, bool) {
    // Just trims the caller's text in place; no frame is stored, and the result is 1 even for a
    // null text.
    if (text) strStripEnd(text, ZORVO_TEXT_SIZE);
    return 1;
}

uint32_t CZorvoSettings::getPiconFrame(char* text, uint32_t length, uint32_t, bool) {
    if (!text) return QB_FAIL;
    // The text is a command block's data area.
    const size_t room = MEDIACMD_DATA_SIZE;
    // The length is bounded so that a text without a NUL is not read past the data area.
    const std::string whole(text, strnlen(text, room - 1));
    const char* dot = std::strrchr(whole.c_str(), '.');
    // Audio clips are turned away by extension, in upper or lower case, before any lookup.
    if (dot && (!strcasecmp(dot, ".wav") || !strcasecmp(dot, ".aif") || !strcasecmp(dot, ".au") ||
                !strcasecmp(dot, ".mp3")))
        return QB_FAIL;
    std::string name, working;
    // A NUL at index 8 followed by more text means a short name of up to eight characters with a
    // longer one starting at index 9; the longer one is used. With nothing after the NUL, the
    // short name loses its padding, so "CLIP    " becomes "CLIP".
    if (text[8] == 0 && text[9] != 0) {
        working.assign(text + 9, strnlen(text + 9, room - 10));
        name = FileName(working);
    } else {
        name = working = whole;
        if (text[8] == 0) name = working = StripSpaces(whole);
    }
    std::vector<std::string> candidates;
    if (Absolute(working)) {
        candidates.push_back(working);
    } else if (name.size() > 1 && name[0] == ':' && name[1] == ':') {
        // After "::" at most six characters are used, so "::abcdefgh" looks for "abcdef", first in
        // the application folder and then in the engine's.
        const std::string special = name.substr(2, 6);
        candidates.push_back(Icon(AppFolder() + "/", special));
        candidates.push_back(Icon(EngineFolder() + "/", special));
    } else {
        const std::string folder = Folder(working);
        std::string clip = name;
        // A trailing '*' is not part of the clip name, and a name that is empty without it falls
        // back to "default".
        if (!clip.empty() && clip.back() == '*') clip.pop_back();
        if (clip.empty()) clip = "default";
        candidates.push_back(Icon(folder, clip));
        // In the single-name form, clip may still contain its folder, so the bare file name is
        // tried as well. The cut to eight characters comes last.
        candidates.push_back(Icon(folder, FileName(working)));
        candidates.push_back(Icon(folder, clip.substr(0, 8)));
    }
    // The recording drive is the last resort for every kind of name, absolute and "::" ones
    // included.
    candidates.push_back(Icon(Folder(m_recDrive), StripSpaces(FileName(working))));
    std::string icon;
    for (const std::string& c : candidates) {
        // The first candidate that exists and lies in a permitted folder wins, so the order of the
        // pushes above sets the priority.
        if (!c.empty() && qbOSFileExists(c.c_str()) && Readable(c)) {
            icon = c;
            break;
        }
    }
    if (icon.empty()) return QB_FAIL;
    // Length 0 asks for the icon's path alone. Other lengths go to Answer, which returns the size
    // or, on an exact match, the bytes.
    if (length == 0) {
        std::snprintf(text, room, "%s", icon.c_str());
        return 1;
    }
    return Answer(icon, text, length, room, true);
}

uint32_t CZorvoSettings::getPreviewJPEG(char* buffer, uint32_t length) {
    const std::string preview = EngineFolder() + "/Default.preview.jpg";
    if (!qbOSFileExists(preview.c_str())) return QB_FAIL;
    const uint32_t r = Answer(preview, buffer, length, MEDIACMD_DATA_SIZE, false);
    // A caller that passes QB_FAIL as the length gets 0 when the existing file cannot be opened or
    // is not permitted.
    return length == QB_FAIL && r == QB_FAIL ? 0 : r;
}

uint32_t CZorvoSettings::setExportDirectory(char* text) {
    // An empty or null text clears the folder. A refused path returns QB_FAIL further down and
    // leaves the earlier folder in place.
    if (!text || !text[0]) {
        m_exportDirectory[0] = 0;
        return 0;
    }
    // The folder is kept inside the engine's folder: a relative name is
    // placed there, and a path that leaves it is refused.
    const std::string root = EngineFolder();
    std::string path = Absolute(text) ? std::string(text) : root + "/" + text;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        const size_t next = path.find_first_of("/\\", at);
        const std::string part = path.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // The path is tidied as text first, so ".." is used up before the comparison: below
        // "/eng", "a/../b" becomes "/eng/b", while "../x" becomes "/x" and is refused.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (next == std::string::npos) break;
        at = next + 1;
    }
    std::string clean;
    for (const std::string& p : parts) clean += "/" + p;
    const std::string realRoot = Real(root);
    // The tidied path may start with the folder as configured or with its resolved form, so both
    // are tried. The engine's folder itself is refused.
    if (!Below(clean, root) && !Below(clean, realRoot)) return QB_FAIL;
    std::string made = Below(clean, root) ? root : realRoot;
    // Each part of the root has one slash, so their number is the index of the first part to
    // create: "/eng/cfg" has two and creation starts at parts[2].
    for (size_t i = std::count(made.begin(), made.end(), '/'); i < parts.size(); ++i) {
        made += "/" + parts[i];
        // The result is not checked because the folder may already exist. If creation really
        // failed, Real gives an empty string below and the path is refused.
        mkdir(made.c_str(), 0755);
    }
    // A folder on the way may be a link, so the finished path is resolved and compared again
    // before it is stored.
    if (!Below(Real(clean), realRoot)) return QB_FAIL;
    std::snprintf(m_exportDirectory, sizeof m_exportDirectory, "%s", clean.c_str());
    return 0;
}
