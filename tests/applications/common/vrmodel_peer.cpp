// A second process with Dialvo's copy of the settings model: opens the device
// whose index it is given and writes a few settings through the model.
#include <cstdlib>

#include "virtualregistermodel.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int index = std::atoi(argv[1]);
    CZKR4VidProc* card = new CZKR4VidProc();
    VirtualRegisterModel model;
    model.SetCard(card, DEVICE_ID_PELM4, index, DEVICETYPE_ZKR4);
    if (!model.BoardOpened()) return 3;
    model.InitDefaults();
    model.SetAnalogOutputType(ZKR4AnalogType(3));
    if (!model.LastSetSucceeded()) return 4;
#ifdef ZKR4_DIALVO
    model.SetJqColorSpaceMatrixSelect(ZKR4_Rec601Matrix);
#else
    return 5;
#endif
    model.SetPanModeOffsetV(111);
    return model.LastSetSucceeded() ? 0 : 6;
}
