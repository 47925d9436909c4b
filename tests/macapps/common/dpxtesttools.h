// Files and outside tools (ffmpeg, ImageMagick, oiiotool) for the DPX tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dpxtest {

inline std::vector<uint8_t> Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Standard output of a shell command; *ok tells whether it exited with 0.
inline std::string Shell(const std::string& command, bool* ok = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        if (ok)
            *ok = false;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    if (ok)
        *ok = status == 0;
    return out;
}

inline bool Have(const std::string& program) {
    bool ok = false;
    Shell("command -v " + program + " >/dev/null 2>&1", &ok);
    return ok;
}

inline bool HaveAll() { return Have("ffmpeg") && Have("ffprobe") && Have("convert") && Have("oiiotool"); }

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The picture as ImageMagick decodes it, taken without colour conversion:
// three 10-bit samples (R, G, B) a pixel.
inline std::vector<uint16_t> DecodedRGB10(const std::string& path) {
    const std::string raw =
        Shell("convert " + Quote(path) + " -set colorspace sRGB -depth 16 -endian LSB rgb:- 2>/dev/null");
    std::vector<uint16_t> out(raw.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned v = static_cast<uint8_t>(raw[2 * i]) | static_cast<uint8_t>(raw[2 * i + 1]) << 8;
        out[i] = static_cast<uint16_t>((v * 1023u + 32767u) / 65535u);
    }
    return out;
}

inline uint32_t Word(const uint8_t* at, bool bigEndian) {
    return bigEndian ? uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]
                     : uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
}

}  // namespace dpxtest
