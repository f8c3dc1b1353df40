#pragma once
// The simulated instrument's own reading and writing of its messages, written
// from the message layouts alone so that it checks the editor independently:
//   parameter change   F0 43 1n 7F 03 hi mid lo data... F7 (operations: no data)
//   change request     F0 43 4n 7F 03 hi mid lo data... F7 (applied, then answered)
//   parameter request  F0 43 3n 7F 03 hi mid lo F7
//   bulk dump          F0 43 0n 7F 03 countHi countLo hi mid lo data... sum F7
//   bulk request       F0 43 2n 7F 03 hi mid lo F7
//   acknowledgement    F0 43 6n 02 F7
//   identity request   F0 7E xx 06 01 F7, and its 15-byte reply
#include "platform/siminstrument/SimTypes.h"

#include <cstddef>
#include <string>

namespace tollan_sim {

enum class SimMessageKind {
    IdentityRequest,
    ParameterChange,
    ParameterRequest,
    ParameterChangeRequest,
    BulkDump,
    BulkRequest,
    Other,     // well formed, but nothing the instrument answers
    Malformed, // refused; the reason says why
};

struct SimMessage {
    SimMessageKind kind = SimMessageKind::Other;
    UINT8 device = 0; // low nibble of byte 2 (identity request: byte 2 whole)
    SimAddress address;
    Bytes data; // parameter change (and change request) and bulk dump data
    std::string reason;
};

// Reads one whole message (F0 ... F7, or any other bytes).
SimMessage simParse(const UINT8* bytes, std::size_t length);
inline SimMessage simParse(const Bytes& bytes) {
    return simParse(bytes.data(), bytes.size());
}

// The checksum of a bulk dump over its count, address and data bytes: what
// makes their sum a multiple of 128, seven bits.
UINT8 simBulkChecksum(const UINT8* countAddressData, std::size_t length);

// The data bytes must be 7-bit; a bulk dump's data at most 0x3FFF bytes.
Bytes simBulkDump(UINT8 device, SimAddress address, const Bytes& data);
Bytes simParameterChange(UINT8 device, SimAddress address, const Bytes& data);
Bytes simAcknowledge(UINT8 device);
Bytes simIdentityReply(UINT8 device, UINT8 machineVersion);

// "F0 43 10 ..." in upper case.
std::string simHex(const UINT8* bytes, std::size_t length);
inline std::string simHex(const Bytes& bytes) {
    return simHex(bytes.data(), bytes.size());
}
// Hex digits in pairs, blanks anywhere between pairs; false on anything else
// or on an empty text.
bool simParseHex(const std::string& text, Bytes& out);

} // namespace tollan_sim
