/*
 * Identifies DPX and Cineon files by their first four bytes and collects the numbered frames that
 * belong with an opened file. countFramesInPath splits the path into folder and base name, tries
 * every file starting with that base through openFileAtPath, and sorts the accepted ones with
 * numericCompare. The results stay in the object's public members, and framePath builds its paths
 * from them, so indexes refer to the latest count. A file counts as a frame only if a reader
 * accepts it, whatever its extension.
 */
#include "DPXSequenceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DPXAppLog.h"

namespace {

// A signature in the order its bytes stand in the file, so comparing it doesn't depend on the
// host's byte order.
struct FileKind {
    uint8_t bytes[4];
    int code;
    bool bigEndian;
};

// Each format appears twice, since the same magic number stored either way round tells the byte
// order of the whole file.
constexpr FileKind kKinds[] = {
    {{'S', 'D', 'P', 'X'}, kFileCodeDPX, true},
    {{'X', 'P', 'D', 'S'}, kFileCodeDPX, false},
    {{0x80, 0x2A, 0x5F, 0xD7}, kFileCodeCineon, true},
    {{0xD7, 0x5F, 0x2A, 0x80}, kFileCodeCineon, false},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string DPXPathLastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a.dpx" gives "/" and not "", because countFramesInPath takes an empty folder for the current
// one.
std::string DPXPathWithoutLastComponent(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// "shot.0001.dpx" gives "shot.0001", while ".dpx" is kept whole. Expects a bare name: in a path, a
// dot in a folder's name could be taken for the extension.
std::string DPXPathWithoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::unique_ptr<MyFrameFile> DPXSequenceFiles::openFileAtPath(const std::string& path, int* fileCode,
                                                              std::string* unreadable) {
    *fileCode = kFileCodeNone;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        DPXAppLog("Can't find file at path: %s\n", path.c_str());
        return nullptr;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        DPXAppLog("Error: couldn't open file %s\n", path.c_str());
        return nullptr;
    }
    // A file shorter than four bytes matches no kind; the zeros give the log message below defined
    // bytes to print.
    uint8_t first[4] = {0, 0, 0, 0};
    const ssize_t got = pread(fd, first, 4, 0);
    close(fd);
    const FileKind* kind = nullptr;
    if (got == 4)
        for (const FileKind& k : kKinds)
            if (std::equal(first, first + 4, k.bytes))
                kind = &k;
    if (kind == nullptr) {
        uint32_t host;
        std::memcpy(&host, first, 4);
        DPXAppLog("Can't identify file %s - contains unknown ID: '%s' (0x%08x)\n", path.c_str(),
                  DPXFourCharText(host).c_str(), host);
        return nullptr;
    }
    std::unique_ptr<MyFrameFile> reader;
    if (kind->code == kFileCodeDPX)
        reader.reset(new MyDPXFile(path, kind->bigEndian));
    else
        reader.reset(new MyCineonFile(path, kind->bigEndian));
    // Set before the checks below, so a recognised file that is then refused changes it too, as
    // does each recognised candidate in countFramesInPath.
    m_endian = kind->bigEndian ? 1 : 0;
    // Samples of another layout are named before the sizes are checked: the
    // sizes follow from 10-bit RGB and say nothing of other files.
    if (reader->headerRead() && !reader->tenBitRGB()) {
        const std::string text = reader->sampleLayout();
        if (unreadable)
            *unreadable = text;
        DPXAppLog("Can't read file %s - it holds %s; only 10-bit RGB is read\n", path.c_str(), text.c_str());
        return nullptr;
    }
    // *fileCode still holds kFileCodeNone here, so a null reader never comes with a valid code.
    if (!reader->headerOK())
        return nullptr;
    *fileCode = kind->code;
    return reader;
}

int DPXSequenceFiles::countFramesInPath(const std::string& path) {
    m_directoryPath = DPXPathWithoutLastComponent(path);
    const std::string opened = DPXPathLastComponent(path);
    // "shot_0012.dpx" loses its extension and then its trailing digits, leaving "shot_". A name
    // made of digits alone leaves an empty base, and then every name in the folder is a candidate.
    std::string base = DPXPathWithoutExtension(opened);
    while (!base.empty() && IsDigit(base.back()))
        base.pop_back();
    m_fileBaseName = base;
    // Cleared first, so a folder that can't be opened gives 0 frames and not the previous list.
    m_fileList.clear();
    m_lastSlider = 0;

    const std::string folder = m_directoryPath.empty() ? std::string(".") : m_directoryPath;
    if (DIR* dir = opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // Tests the prefix only: with base "shot_", "shot_b_01.dpx" passes as well. Names that
            // aren't frames drop out when they are opened below.
            if (name.compare(0, base.size(), base) == 0 && name.size() >= base.size())
                names.push_back(name);
        }
        closedir(dir);
        for (const std::string& name : names) {
            int code = kFileCodeNone;
            if (openFileAtPath(folder + "/" + name, &code) && code != kFileCodeNone)
                m_fileList.push_back(name);
        }
    }
    std::sort(m_fileList.begin(), m_fileList.end(),
              [](const std::string& a, const std::string& b) { return numericCompare(a, b) < 0; });
    // If the opened file was itself refused it isn't in the list, and m_lastSlider stays 0.
    const auto at = std::find(m_fileList.begin(), m_fileList.end(), opened);
    if (at != m_fileList.end())
        m_lastSlider = static_cast<int>(at - m_fileList.begin());
    return static_cast<int>(m_fileList.size());
}

int DPXSequenceFiles::numericCompare(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && IsDigit(a[ei]))
                ++ei;
            while (ej < b.size() && IsDigit(b[ej]))
                ++ej;
            // Skips leading zeros but keeps the last digit, so "000" still counts as "0".
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros the longer run is the larger number: "f010" against "f9"
            // compares two digits with one and sorts after it. Nothing is converted to an integer,
            // so long runs can't overflow.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            const int digits = a.compare(si, ei - si, b, sj, ej - sj);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 names, sort after ASCII whether
        // or not char is signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is the beginning of the other, by value; the shorter goes first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal by value ("a_01" and "a_1"): the plain order keeps the sort total.
    const int plain = a.compare(b);
    return plain < 0 ? -1 : plain > 0 ? 1 : 0;
}

std::string DPXSequenceFiles::framePath(int index) const {
    if (index < 0 || index >= static_cast<int>(m_fileList.size()))
        return std::string();
    const std::string folder = m_directoryPath.empty() ? std::string(".") : m_directoryPath;
    return folder + "/" + m_fileList[static_cast<size_t>(index)];
}
