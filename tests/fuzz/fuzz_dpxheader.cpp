// Arbitrary bytes as a DPX file: every header field in both byte orders, the
// image size, and a frame read into a buffer that must not be overrun.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzztemp.h"
#include "vyxdpxfileio.h"

namespace {
// A float field as its bits: any bits a file holds are a value to look at.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzztemp::WriteFile("frame.dpx", data, size).empty())
        return 0;

    VyxDPXFileIO seq;
    if (seq.SetPath(fuzztemp::Folder()) != VyxStatusSuccess)
        return 0;
    std::vector<uint8_t> buffer(64 * 1024);
    uint32_t index = 0;
    seq.Read(buffer.data(), uint32_t(buffer.size()), &index);
    volatile uint32_t sink = seq.get_ii_image_size() + seq.get_ii_pixels() + seq.get_ie_packing(0) +
                             seq.get_ie_data_offset(7) + Bits(seq.get_film_frame_rate());
    sink = sink + uint32_t(seq.get_fi_creator().size() + seq.get_ie_description(3).size() +
                           seq.get_film_slate_info().size() + seq.get_tv_interlace());
    (void)sink;
    return 0;
}
