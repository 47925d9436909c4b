// Internal to the SDK tables: the full input-source numbering that the
// per-source rows are kept in.
#ifndef ZKR4TABLEKEYS_H
#define ZKR4TABLEKEYS_H

#include "zkr4enums.h"

namespace zkr4tables {

// Row of an input source in the full numbering (SDI1 0, analog 1, SDI2 2,
// HDMI 3, dual link 1-2 4-5, SDI3-4 6-7, dual link 3-4 8-9, DS2 1-4 10-13,
// SDI5-8 14-17, DS2 5-8 18-21, dual link 5-8 22-25); -1 for no source.
// Dialvo's older numbering (analog, HDMI, SDI 1-8) is translated by name.
inline int FullInputSourceRow(ZKR4InputSource source) {
    if (source < 0 || source >= ZKR4_NUM_INPUTSOURCES)
        return -1;
#ifdef ZKR4_DIALVO
    static const int kFullRow[ZKR4_NUM_INPUTSOURCES] = {1, 3, 0, 2, 6, 7, 14, 15, 16, 17};
    return kFullRow[source];
#else
    return source;
#endif
}

} // namespace zkr4tables

#endif // ZKR4TABLEKEYS_H
