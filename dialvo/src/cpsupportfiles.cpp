// The pane-support side of the custom test-pattern, keyer-graphic and LUT
// files: the same readers, over this support object's model and snapshot.
#include "cpsupport.h"
#include "customfiles.h"

bool CpSupport::SaveGraphicFileData(const QString& name, const QString& path) {
    return ::SaveGraphicFileData(GetModel(), name, path);
}

void CpSupport::RGBComponentSwizel(const uint8_t* source, uint8_t* destination, int width, int height,
                                   int sourceBytesPerPixel, int sourceBytesPerRow, bool hasAlpha) {
    ::RGBComponentSwizel(source, destination, width, height, sourceBytesPerPixel, sourceBytesPerRow, hasAlpha);
}

bool CpSupport::SaveLutFileData(const QString& path) {
    return ::SaveLutFileData(GetModel(), path);
}

int CpSupport::MakeCustomLUTFromFilePath(const QString& path, LookUpTable& red, LookUpTable& green,
                                         LookUpTable& blue) {
    return ::MakeCustomLUTFromFilePath(path, red, green, blue);
}

void CpSupport::LoadTestPattern() {
    ::LoadTestPattern(GetModel(), GetDeviceState().streamingApplication, int(GetTestPatternFiles().size()));
}
