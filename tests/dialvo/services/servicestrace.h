// Expected crosspoint traces of the device services: each widget input's
// select field as the register table names it (register, lane shift).
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "simtesthooks.h"

namespace servicestest {

struct Lane {
    uint32_t reg;
    uint32_t shift;
};

inline const std::map<std::string, Lane>& Lanes() {
    static const std::map<std::string, Lane> lanes = {
        {"LUT1", {136, 0}},        {"CSC1", {136, 8}},        {"Conversion", {136, 16}},
        {"Compression", {136, 24}}, {"FB1", {137, 0}},         {"FrameSync1", {137, 8}},
        {"FrameSync2", {137, 16}}, {"DLOut1", {137, 24}},     {"AnalogOut", {138, 0}},
        {"SDIOut1", {138, 8}},     {"SDIOut2", {138, 16}},    {"CSC1Key", {138, 24}},
        {"MixerFGVid", {139, 0}},  {"MixerFGKey", {139, 8}},  {"MixerBGVid", {139, 16}},
        {"MixerBGKey", {139, 24}}, {"FB2", {140, 0}},         {"LUT2", {140, 8}},
        {"CSC2", {140, 16}},       {"CSC2Key", {140, 24}},    {"HDMIOut", {141, 16}},
        {"DLOut2", {163, 16}},     {"SDIOut3", {164, 0}},     {"SDIOut4", {164, 8}},
        {"SDIOut5", {164, 16}},    {"DLIn1", {191, 0}},       {"DLIn1DS", {191, 8}},
        {"DLIn2", {191, 16}},      {"DLIn2DS", {191, 24}},    {"LUT3", {193, 0}},
        {"LUT4", {193, 8}},        {"LUT5", {193, 16}},       {"SDIOut1DS2", {251, 0}},
        {"SDIOut2DS2", {251, 8}},  {"FB3", {263, 0}},         {"FB4", {263, 16}},
        {"SDIOut3DS2", {264, 8}},  {"SDIOut5DS2", {264, 16}}, {"SDIOut4DS2", {264, 24}},
        {"CSC3", {301, 0}},        {"CSC4", {301, 16}},       {"DLIn3", {302, 0}},
        {"DLIn3DS", {302, 8}},     {"DLIn4", {302, 16}},      {"DLIn4DS", {302, 24}},
        {"DLOut3", {303, 0}},      {"DLOut4", {303, 8}},      {"DLOut5", {303, 16}},
        {"CSC5", {352, 0}},        {"4KDCQ1", {356, 0}},      {"4KDCQ2", {356, 8}},
        {"4KDCQ3", {356, 16}},     {"4KDCQ4", {356, 24}},     {"HDMIV2Q2", {357, 8}},
        {"HDMIV2Q3", {357, 16}},   {"HDMIV2Q4", {357, 24}},
    };
    return lanes;
}

// One crosspoint write: the widget input and the source routed to it.
struct Route {
    std::string input;
    uint32_t source;
    bool operator==(const Route& o) const { return input == o.input && source == o.source; }
};

inline std::ostream& operator<<(std::ostream& out, const Route& r) { return out << r.input << "<-" << r.source; }

// The crosspoint writes of a record, named by their widget input.
inline std::vector<Route> CrosspointWrites(const std::vector<vyxsim::RegisterAccess>& writes) {
    std::map<std::pair<uint32_t, uint32_t>, std::string> byField;
    for (const auto& lane : Lanes())
        byField[{lane.second.reg, 0xFFu << lane.second.shift}] = lane.first;
    // Inputs that share a field with another select stand under one name.
    byField[{141, 0xFF0000}] = "HDMIOut";
    std::vector<Route> routes;
    for (const auto& w : writes) {
        auto it = byField.find({w.reg, w.mask});
        if (it != byField.end())
            routes.push_back({it->second, w.value});
    }
    return routes;
}

}  // namespace servicestest
