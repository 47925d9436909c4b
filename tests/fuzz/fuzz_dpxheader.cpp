// Arbitrary bytes as a DPX file: every header field in both byte orders, the
// image size, and a frame read into a buffer that must not be overrun.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vyxdpxfileio.h"

namespace {
std::string Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/fuzzdpx-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/frame.dpx";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    VyxDPXFileIO seq;
    if (seq.SetPath(Folder()) != VyxStatusSuccess)
        return 0;
    std::vector<uint8_t> buffer(64 * 1024);
    uint32_t index = 0;
    seq.Read(buffer.data(), uint32_t(buffer.size()), &index);
    volatile uint32_t sink = seq.get_ii_image_size() + seq.get_ii_pixels() + seq.get_ie_packing(0) +
                             seq.get_ie_data_offset(7) + uint32_t(seq.get_film_frame_rate());
    sink = sink + uint32_t(seq.get_fi_creator().size() + seq.get_ie_description(3).size() +
                           seq.get_film_slate_info().size() + seq.get_tv_interlace());
    (void)sink;
    return 0;
}
