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

// Runs a command whose %s is the quoted path; the path, or "" on failure.
inline std::string MakeWith(const char* make, const std::string& path) {
    char command[512];
    std::snprintf(command, sizeof command, make, Quote(path).c_str());
    bool ok = false;
    Shell(command, &ok);
    return ok ? path : std::string();
}

// Files of sample layouts the readers refuse, made by the outside tools, and
// how the refusal names them. Some would pass the size checks of 10-bit RGB
// (64 x 32), one would not (8 bits, 640 x 480).
struct OtherLayout {
    const char* name;
    const char* make;  // %s is the output path
    const char* layout;
};
inline const std::vector<OtherLayout>& OtherLayouts() {
    static const std::vector<OtherLayout> cases = {
        {"im8.dpx", "convert -size 64x32 gradient:red-blue -depth 8 %s", "8-bit RGB samples, packing 0"},
        {"im8big.dpx", "convert -size 640x480 gradient:red-blue -depth 8 %s", "8-bit RGB samples, packing 0"},
        {"im16.dpx", "convert -size 64x32 gradient:red-blue -depth 16 %s", "16-bit RGB samples, packing 0"},
        {"im8.cin", "convert -size 64x32 gradient:green-red -depth 8 %s", "8-bit samples, packing 5"},
        {"oi8.dpx", "oiiotool --pattern checker 64x32 3 -d uint8 -o %s", "8-bit RGB samples, packing 1"},
        {"oi16.dpx", "oiiotool --pattern checker 64x32 3 -d uint16 -o %s", "16-bit RGB samples, packing 1"},
        {"oi12.dpx", "oiiotool --pattern checker 64x32 3 -d uint12 -o %s", "12-bit RGB samples, packing 0"},
        {"oi10a.dpx", "oiiotool --pattern checker 64x32 4 -d uint10 -o %s", "10-bit RGBA samples, packing 1"},
        {"oi10y.dpx", "oiiotool --pattern checker 64x32 1 -d uint10 -o %s", "10-bit luma samples, packing 0"},
    };
    return cases;
}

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
