// The base library's result code: 2 on success, negative on failure.
#pragma once

#include <cstdint>

typedef int32_t VyxStatus;

enum : VyxStatus {
    VyxStatusSuccess = 2,
    VyxStatusFailure = -2,         // a system call failed, a wrong state, a file that cannot be opened
    VyxStatusTimeout = -3,
    VyxStatusOutOfRange = -4,
    VyxStatusNotInitialized = -5,  // the debug log is not open, or a missing out-argument
    VyxStatusNullPointer = -6,
    VyxStatusBadParameter = -11,
};

inline bool VyxSucceeded(VyxStatus status) { return status == VyxStatusSuccess; }
