// Discovery of remote device servers ("nubs") on UDP port 7777: a discover
// query to each interface's broadcast address (or to one address), the
// replies collected for a while, and per distinct nub its address and its
// board inventory. Results: 0 replies handled, -1 a socket failed, -2 the
// maximum number of nubs was reached, -3 nothing was heard; 1 when the
// interfaces cannot be listed.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zkr4nubpktcom.h"

int zkr4DiscoverNubs(uint16_t deviceType, int maxNubs, sockaddr_in* addresses, ZKR4DiscoverRespPayload* payloads,
                     int& count, int timeoutSeconds, int sendCount);
// Through one (broadcast) address; with append the entries already there
// stay (count must then be below the maximum, else -2 and nothing is sent).
int zkr4DiscoverNubs(const char* host, uint16_t deviceType, int maxNubs, sockaddr_in* addresses,
                     ZKR4DiscoverRespPayload* payloads, int& count, int timeoutSeconds, int sendCount, bool append);

// The broadcast addresses of the IPv4 interfaces that have one, as dotted text.
std::vector<std::string> ZKR4BroadcastAddresses();
// The all-interfaces form over a given list of broadcast addresses.
int zkr4DiscoverNubsOn(const std::vector<std::string>& broadcastAddresses, uint16_t deviceType, int maxNubs,
                       sockaddr_in* addresses, ZKR4DiscoverRespPayload* payloads, int& count, int timeoutSeconds,
                       int sendCount);

// Decodes a discover reply's payload (big-endian, size bytes) into host
// order, each description prefixed with the sender's dotted address; false
// for a payload that holds fewer boards than it claims, or more than 16.
bool ZKR4DecodeDiscoverReply(const uint8_t* payload, uint32_t size, const char* sender,
                             ZKR4DiscoverRespPayload* out);

uint64_t ntohll(uint64_t value);
uint64_t htonll(uint64_t value);
