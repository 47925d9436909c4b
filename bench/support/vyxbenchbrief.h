// A brief run of a benchmark program, as the test suite makes it to see that
// the program ends: with VYX_BENCH_BRIEF set (to anything but 0), the
// programs whose work is long take fewer frames, requests or clients. Their
// figures are then no measurement.
#pragma once

#include <cstdlib>
#include <cstring>

namespace vyxbench {

inline bool Brief() {
    const char* value = std::getenv("VYX_BENCH_BRIEF");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// full in a measured run, brief in a brief one.
template <typename T>
T FullOrBrief(T full, T brief) {
    return Brief() ? brief : full;
}

}  // namespace vyxbench
