/*
 * Passes a frame to ffmpeg through a pair of temporary files, numbered per call so that successive
 * conversions don't collide, and removes them after the run.
 */
#include "zkr4ffmpegpeer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "vyxtestenv.h"

namespace zkr4test {

bool FfmpegConvert(const std::vector<uint8_t>& frame, const std::string& inputOptions,
                   const std::string& outputPixelFormat, std::vector<uint8_t>& out) {
    static int serial = 0;
    const std::string base = vyxtest::TempRoot() + "/ffpeer" + std::to_string(++serial);
    const std::string in = base + ".in", res = base + ".out";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
        if (!f) return false;
    }
    // inputOptions stays unquoted so that the shell splits it into separate arguments. -nostdin
    // keeps ffmpeg off the test's input, and -y stops it asking before overwriting.
    const std::string cmd = "ffmpeg -v error -nostdin -y " + inputOptions + " -i '" + in +
                            "' -f rawvideo -pix_fmt " + outputPixelFormat + " '" + res + "'";
    const int rc = std::system(cmd.c_str());
    std::remove(in.c_str());
    if (rc != 0) return false;
    std::ifstream r(res, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(r), std::istreambuf_iterator<char>());
    std::remove(res.c_str());
    // A missing output file also reads as empty, so exit status 0 alone is not success.
    return !out.empty();
}

}  // namespace zkr4test
