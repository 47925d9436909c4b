// Packets for the ancillary-data tests.
#pragma once

#include <cstdint>
#include <vector>

#include "zkr4smpteancdata.h"

namespace anctest {

// A packet in parity form with a correct checksum.
inline std::vector<uint16_t> Packet(uint8_t did, uint8_t sdid, const std::vector<uint8_t>& user) {
    std::vector<uint16_t> p(user.size() + 7);
    auto* header = reinterpret_cast<ZKR4_SMPTEAncHeader*>(p.data());
    CZKR4SMPTEAncData::MakeAncHeader(header, did, sdid, uint8_t(user.size()));
    for (size_t i = 0; i < user.size(); ++i) p[6 + i] = CZKR4SMPTEAncData::AddEvenParity(user[i]);
    CZKR4SMPTEAncData::CalculateAncChecksum(header);
    return p;
}

}  // namespace anctest
