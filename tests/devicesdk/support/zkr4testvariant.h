// Which device models the SDK variant under test knows.
#ifndef ZKR4TESTVARIANT_H
#define ZKR4TESTVARIANT_H

#include "zkr4enums.h"

// Dialvo's copy of the SDK answers the three oldest models like an unknown ID.
inline bool KnownInThisVariant(ZKR4DeviceID id) {
#ifdef ZKR4_DIALVO
    return id != BOARD_ID_PELM3 && id != BOARD_ID_WIV_DVI && id != BOARD_ID_WIV_T;
#else
    (void)id;
    return true;
#endif
}

#endif // ZKR4TESTVARIANT_H
