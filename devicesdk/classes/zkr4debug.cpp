// Diagnostic names.
#include "zkr4debug.h"

#include <functional>
#include <string>
#include <vector>

#include "zkr4utils.h"
#include "zkr4utils_names.h"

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

// Every enumerator of the video formats; aliases follow the first name of
// their value.
struct FormatName {
    ZKR4VideoFormat format;
    const char* name;
};
#define ZKR4_VF(name) {name, #name}
const FormatName kFormatNames[] = {
    ZKR4_VF(ZKR4_FORMAT_1080i_5000), ZKR4_VF(ZKR4_FORMAT_1080psf_2500), ZKR4_VF(ZKR4_FORMAT_1080i_5994),
    ZKR4_VF(ZKR4_FORMAT_1080psf_2997), ZKR4_VF(ZKR4_FORMAT_1080i_6000), ZKR4_VF(ZKR4_FORMAT_1080psf_3000),
    ZKR4_VF(ZKR4_FORMAT_720p_5994), ZKR4_VF(ZKR4_FORMAT_720p_6000), ZKR4_VF(ZKR4_FORMAT_1080psf_2398),
    ZKR4_VF(ZKR4_FORMAT_1080psf_2400), ZKR4_VF(ZKR4_FORMAT_1080p_2997), ZKR4_VF(ZKR4_FORMAT_1080p_3000),
    ZKR4_VF(ZKR4_FORMAT_1080p_2500), ZKR4_VF(ZKR4_FORMAT_1080p_2398), ZKR4_VF(ZKR4_FORMAT_1080p_2400),
    ZKR4_VF(ZKR4_FORMAT_1080p_2K_2398), ZKR4_VF(ZKR4_FORMAT_1080p_2K_2400), ZKR4_VF(ZKR4_FORMAT_1080psf_2K_2398),
    ZKR4_VF(ZKR4_FORMAT_1080psf_2K_2400), ZKR4_VF(ZKR4_FORMAT_720p_5000), ZKR4_VF(ZKR4_FORMAT_1080p_5000_B),
    ZKR4_VF(ZKR4_FORMAT_1080p_5000), ZKR4_VF(ZKR4_FORMAT_1080p_5994_B), ZKR4_VF(ZKR4_FORMAT_1080p_5994),
    ZKR4_VF(ZKR4_FORMAT_1080p_6000_B), ZKR4_VF(ZKR4_FORMAT_1080p_6000), ZKR4_VF(ZKR4_FORMAT_720p_2398),
    ZKR4_VF(ZKR4_FORMAT_720p_2500), ZKR4_VF(ZKR4_FORMAT_1080p_5000_A), ZKR4_VF(ZKR4_FORMAT_1080p_5994_A),
    ZKR4_VF(ZKR4_FORMAT_1080p_6000_A), ZKR4_VF(ZKR4_FORMAT_1080p_2K_2500), ZKR4_VF(ZKR4_FORMAT_1080psf_2K_2500),
    ZKR4_VF(ZKR4_FORMAT_1080psf_2500_2), ZKR4_VF(ZKR4_FORMAT_1080psf_2997_2), ZKR4_VF(ZKR4_FORMAT_1080psf_3000_2),
    ZKR4_VF(ZKR4_FORMAT_525_5994), ZKR4_VF(ZKR4_FORMAT_625_5000), ZKR4_VF(ZKR4_FORMAT_525_2398),
    ZKR4_VF(ZKR4_FORMAT_525_2400), ZKR4_VF(ZKR4_FORMAT_525psf_2997), ZKR4_VF(ZKR4_FORMAT_625psf_2500),
    ZKR4_VF(ZKR4_FORMAT_2K_1498), ZKR4_VF(ZKR4_FORMAT_2K_1500), ZKR4_VF(ZKR4_FORMAT_2K_2398),
    ZKR4_VF(ZKR4_FORMAT_2K_2400), ZKR4_VF(ZKR4_FORMAT_2K_2500), ZKR4_VF(ZKR4_FORMAT_4x1920x1080psf_2398),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080psf_2400), ZKR4_VF(ZKR4_FORMAT_4x1920x1080psf_2500),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_2398), ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_2400),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_2500), ZKR4_VF(ZKR4_FORMAT_4x2048x1080psf_2398),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080psf_2400), ZKR4_VF(ZKR4_FORMAT_4x2048x1080psf_2500),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_2398), ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_2400),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_2500), ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_2997),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_3000), ZKR4_VF(ZKR4_FORMAT_4x1920x1080psf_2997),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080psf_3000), ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_2997),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_3000), ZKR4_VF(ZKR4_FORMAT_4x2048x1080psf_2997),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080psf_3000), ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_5000),
    ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_5994), ZKR4_VF(ZKR4_FORMAT_4x1920x1080p_6000),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_5000), ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_5994),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_6000), ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_4795),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_4800), ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_11988),
    ZKR4_VF(ZKR4_FORMAT_4x2048x1080p_12000), ZKR4_VF(ZKR4_FORMAT_1080p_2K_6000),
    ZKR4_VF(ZKR4_FORMAT_1080p_2K_6000_A), ZKR4_VF(ZKR4_FORMAT_1080p_2K_5994), ZKR4_VF(ZKR4_FORMAT_1080p_2K_5994_A),
    ZKR4_VF(ZKR4_FORMAT_1080p_2K_2997), ZKR4_VF(ZKR4_FORMAT_1080p_2K_3000), ZKR4_VF(ZKR4_FORMAT_1080p_2K_5000),
    ZKR4_VF(ZKR4_FORMAT_1080p_2K_5000_A), ZKR4_VF(ZKR4_FORMAT_1080p_2K_4795), ZKR4_VF(ZKR4_FORMAT_1080p_2K_4795_A),
    ZKR4_VF(ZKR4_FORMAT_1080p_2K_4800), ZKR4_VF(ZKR4_FORMAT_1080p_2K_4800_A),
};
#undef ZKR4_VF

// Texts built once from a name function, for values first..last; values
// without a name, or listed in skip, get the fallback.
class NameTable {
public:
    NameTable(int first, int last, const std::function<std::string(int)>& name, const char* fallback,
              std::initializer_list<int> skip = {})
        : mFirst(first), mFallback(fallback) {
        for (int v = first; v <= last; ++v) {
            bool skipped = false;
            for (int s : skip)
                skipped = skipped || s == v;
            mTexts.push_back(skipped ? std::string() : name(v));
        }
    }
    const char* operator()(int value) const {
        if (value < mFirst || value - mFirst >= int(mTexts.size()) || mTexts[size_t(value - mFirst)].empty())
            return mFallback;
        return mTexts[size_t(value - mFirst)].c_str();
    }

private:
    int mFirst;
    const char* mFallback;
    std::vector<std::string> mTexts;
};

std::string VideoFormatEnumerators(ZKR4VideoFormat format) {
    std::string text;
    for (const FormatName& entry : kFormatNames) {
        if (entry.format != format)
            continue;
        if (!text.empty())
            text += "  /  ";
        text += entry.name;
    }
    return text;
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
    static const NameTable names(
        0, 5, [](int v) { return ZKR4StandardToString(ZKR4Standard(v), false); }, "Unknown Standard");
    return names(standard);
}

const char* ZKR4FrameBufferFormatString(ZKR4FrameBufferFormat format) {
    // 23 has a name but no format behind it.
    static const NameTable names(
        0, 25, [](int v) { return ZKR4FrameBufferFormatToString(ZKR4FrameBufferFormat(v), false); },
        "Unknown Frame Buffer Fmt", {23});
    return names(format);
}

const char* ZKR4FrameGeometryString(ZKR4FrameGeometry geometry) {
    static const NameTable names(
        0, 17, [](int v) { return ZKR4FrameGeometryToString(ZKR4FrameGeometry(v), false); }, "Unknown Geometry");
    return names(geometry);
}

const char* ZKR4FrameRateString(ZKR4FrameRate rate) {
    static const NameTable names(
        1, 18, [](int v) { return ZKR4FrameRateToString(ZKR4FrameRate(v), false); }, "Unknown Frame Rate");
    return names(rate);
}

const char* ZKR4VideoFormatString(ZKR4VideoFormat format) {
    static const NameTable names(
        1, ZKR4_FORMAT_END - 1, [](int v) { return VideoFormatEnumerators(ZKR4VideoFormat(v)); },
        "Unknown Video Format");
    return names(format);
}
