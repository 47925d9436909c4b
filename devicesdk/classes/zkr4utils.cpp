#include "zkr4utils.h"

namespace {

struct GeometryRow {
    uint32_t width;
    uint32_t height;
};

const GeometryRow kGeometries[ZKR4_FG_NUMFRAMEGEOMETRIES] = {
    {1920, 1080}, {1280, 720}, {720, 486},  {720, 576},  {1920, 1114}, {2048, 1114},
    {720, 508},   {720, 598},  {1920, 1112}, {1280, 740}, {2048, 1080}, {2048, 1556},
    {2048, 1588}, {2048, 1112}, {720, 514},  {720, 612},  {3840, 2160}, {4096, 2160},
};

const uint32_t gFrameSizeToByteCount[] = {2, 4, 8, 16};

} // namespace

uint32_t GetZKR4FrameGeometryWidth(ZKR4FrameGeometry geometry) {
    return (geometry >= 0 && geometry < ZKR4_FG_NUMFRAMEGEOMETRIES) ? kGeometries[geometry].width : 0;
}

uint32_t GetZKR4FrameGeometryHeight(ZKR4FrameGeometry geometry) {
    return (geometry >= 0 && geometry < ZKR4_FG_NUMFRAMEGEOMETRIES) ? kGeometries[geometry].height : 0;
}

uint32_t ZKR4FramesizeToByteCount(ZKR4Framesize framesize) {
    if (framesize < 0 || framesize > ZKR4_FRAMESIZE_16MB)
        return 0;
    return gFrameSizeToByteCount[framesize] * 1048576u;
}
