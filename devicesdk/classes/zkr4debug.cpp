// Diagnostic names.
#include "zkr4debug.h"

#include <string>
#include <vector>

#include "zkr4utils.h"

namespace {

struct ModelName {
    ZKR4DeviceID id;
    const char* enumerator;
};

#define ZKR4_MODEL(id) {id, #id}
// Dialvo's copy leaves out the three oldest models.
const ModelName kModels[] = {
#ifndef ZKR4_DIALVO
    ZKR4_MODEL(BOARD_ID_PELM3),
#endif
    ZKR4_MODEL(DEVICE_ID_FENWY1),
    ZKR4_MODEL(DEVICE_ID_WIV),
#ifndef ZKR4_DIALVO
    ZKR4_MODEL(BOARD_ID_WIV_DVI),
    ZKR4_MODEL(BOARD_ID_WIV_T),
#endif
    ZKR4_MODEL(DEVICE_ID_TULQEXPRESS),
    ZKR4_MODEL(DEVICE_ID_FENWY22),
    ZKR4_MODEL(DEVICE_ID_PELM3G),
    ZKR4_MODEL(DEVICE_ID_FENWY3G),
    ZKR4_MODEL(DEVICE_ID_PELM3GQUAD),
    ZKR4_MODEL(DEVICE_ID_WOV_PLUS),
    ZKR4_MODEL(DEVICE_ID_TULQXT),
    ZKR4_MODEL(DEVICE_ID_FENWY24),
    ZKR4_MODEL(DEVICE_ID_PLINQ),
    ZKR4_MODEL(DEVICE_ID_TULQ4K),
    ZKR4_MODEL(DEVICE_ID_TULQ4KUFC),
    ZKR4_MODEL(DEVICE_ID_PELM4),
    ZKR4_MODEL(DEVICE_ID_PELM4UFC),
    ZKR4_MODEL(DEVICE_ID_FENWY88),
    ZKR4_MODEL(DEVICE_ID_FENWY44),
};
#undef ZKR4_MODEL

const size_t kNumModels = sizeof kModels / sizeof kModels[0];

// Position of the model in kModels, or kNumModels.
size_t FindModel(ZKR4DeviceID id) {
    for (size_t i = 0; i < kNumModels; ++i)
        if (kModels[i].id == id)
            return i;
    return kNumModels;
}

// The compact display names, kept for the life of the program so that their
// texts can be handed out; two models are spelt as identifiers here.
const std::vector<std::string>& CompactNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const ModelName& model : kModels) {
            if (model.id == DEVICE_ID_FENWY1)
                v.push_back("Fenwy1");
            else if (model.id == DEVICE_ID_WOV_PLUS)
                v.push_back("PelmWovPlus");
            else
                v.push_back(ZKR4DeviceIDToString(model.id, false));
        }
        return v;
    }();
    return names;
}

}  // namespace

const char* ZKR4DeviceTypeString(ZKR4DeviceType type) {
    return type == DEVICETYPE_ZKR4 ? "DEVICETYPE_ZKR4" : "Unknown Device Type";
}

const char* ZKR4BoardTypeString(ZKR4DeviceType type) { return ZKR4DeviceTypeString(type); }

const char* ZKR4DeviceIDString(ZKR4DeviceID id) {
    if (id == DEVICE_ID_NOTFOUND)
        return "Unknown Board ID";
    size_t i = FindModel(id);
    return i < kNumModels ? kModels[i].enumerator : "";
}

const char* ZKR4BoardIDString(ZKR4DeviceID id) { return ZKR4DeviceIDString(id); }

const char* ZKR4DeviceString(ZKR4DeviceID id) {
    if (id == DEVICE_ID_NOTFOUND)
        return "Unknown";
    size_t i = FindModel(id);
    return i < kNumModels ? CompactNames()[i].c_str() : "";
}

const char* ZKR4StandardString(ZKR4Standard standard) {
    switch (standard) {
    case ZKR4_STANDARD_1080: return "ZKR4_STANDARD_1080";
    case ZKR4_STANDARD_720: return "ZKR4_STANDARD_720";
    case ZKR4_STANDARD_525: return "ZKR4_STANDARD_525";
    case ZKR4_STANDARD_625: return "ZKR4_STANDARD_625";
    case ZKR4_STANDARD_1080p: return "ZKR4_STANDARD_1080p";
    case ZKR4_STANDARD_2K: return "ZKR4_STANDARD_2K";
    default: return "Unknown Standard";
    }
}
