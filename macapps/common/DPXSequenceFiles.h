// The file side of a DPX or Cineon sequence: telling a file's kind by its
// first four bytes, opening the matching reader, and listing the frames that
// belong to the sequence of one opened file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MyFrameFile.h"

// Path pieces: the last component, the path without it ("" without a
// slash), and a name without its extension.
std::string DPXPathLastComponent(const std::string& path);
std::string DPXPathWithoutLastComponent(const std::string& path);
std::string DPXPathWithoutExtension(const std::string& name);

enum : int { kFileCodeNone = 0, kFileCodeDPX = 1, kFileCodeCineon = 2 };

class DPXSequenceFiles {
public:
    // A usable reader for the file and its code (1 DPX, 2 Cineon), or null
    // with code 0. Records the file's byte order in m_endian. A file refused
    // for its samples gives their layout in *unreadable ("16-bit RGB
    // samples, packing 0"), whatever its sizes.
    std::unique_ptr<MyFrameFile> openFileAtPath(const std::string& path, int* fileCode,
                                                std::string* unreadable = nullptr);

    // Fills the folder, base name, frame list and the opened file's index;
    // the number of frames.
    int countFramesInPath(const std::string& path);

    // Orders names character by character, runs of digits by their value.
    static int numericCompare(const std::string& a, const std::string& b);

    // Full path of frame i of the list ("" outside it).
    std::string framePath(int index) const;

    std::string m_directoryPath;
    std::string m_fileBaseName;
    std::vector<std::string> m_fileList;
    int m_lastSlider = 0;
    // Byte order of the most recently identified file: 1 big-endian, 0 little.
    std::atomic<uint32_t> m_endian{1};
};
