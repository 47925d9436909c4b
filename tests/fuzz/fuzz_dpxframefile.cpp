// Arbitrary bytes as a DPX or Cineon frame file: identification, the header
// fields, the frame read into an exact buffer, the preview, the timecode and
// the sequence scan; the header's byte-order flip must be its own inverse.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DPXAppLog.h"
#include "DPXHeader.h"
#include "DPXSequenceFiles.h"
#include "fuzztemp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDPXAppLogSink([](const std::string&) {});
    if (size >= sizeof(DPXHeader)) {
        DPXHeader again;
        std::memcpy(&again, data, sizeof again);
        FixDPXHeaderEndianness(&again);
        FlipDPXHeaderEndianness(&again);
        FlipDPXHeaderEndianness(&again);
        DPXHeader original;
        std::memcpy(&original, data, sizeof original);
        FixDPXHeaderEndianness(&original);
        if (std::memcmp(&again, &original, sizeof again) != 0)
            std::abort();
    }

    const std::string path = fuzztemp::WriteFile("frame.dpx", data, size);
    if (path.empty())
        return 0;
    DPXSequenceFiles seq;
    int code = 0;
    std::string unreadable;
    std::unique_ptr<MyFrameFile> file = seq.openFileAtPath(path, &code, &unreadable);
    if (file) {
        std::vector<uint8_t> block(static_cast<size_t>(file->frameBytes()));
        file->readFrameToBuffer(&block);
        std::vector<uint8_t> preview(block.size());
        file->imageWithFrameBuffer(preview.data());
        volatile size_t sink = file->filename().size() + file->dataOffset();
        if (code == kFileCodeDPX)
            sink = sink + static_cast<MyDPXFile*>(file.get())->timecode();
        (void)sink;
    }
    seq.countFramesInPath(path);
    return 0;
}
