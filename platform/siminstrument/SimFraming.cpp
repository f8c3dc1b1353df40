/*
 * Translates between raw system-exclusive bytes and messages of the simulated instrument, in both
 * directions. simParse checks the outer frame first, then recognises an identity request or passes
 * the instrument's own messages to framingParseOwn, which sorts them by status. Refused input
 * comes back as a Malformed message with a reason, and foreign input as Other; neither throws on
 * purpose. The builders produce complete messages, and bulk dumps share one checksum function with
 * the parser, so both sides agree on the bytes it covers.
 */
#include "platform/siminstrument/SimFraming.h"

#include <cstdio>

namespace tollan_sim {

namespace {

// Offsets of the instrument's own messages.
constexpr std::size_t kFramingStatus = 2;
constexpr std::size_t kFramingModel1 = 3;
constexpr std::size_t kFramingModel2 = 4;
constexpr std::size_t kFramingAddress = 5;   // parameter messages, bulk request
constexpr std::size_t kFramingBulkCount = 5; // bulk dump: count high, count low
constexpr std::size_t kFramingBulkAddress = 7;
constexpr std::size_t kFramingBulkData = 10;
// Ten bytes come before the data, and the checksum and end byte follow it, which makes 12.
constexpr std::size_t kFramingBulkFrame = 12; // everything but the data
// Five header bytes, three address bytes and the end byte. It is the exact length of a request and
// the shortest parameter change.
constexpr std::size_t kFramingRequestLength = 9;
constexpr std::size_t kFramingIdentityLength = 6;
// The largest count that two 7-bit bytes can hold: 127 * 128 + 127 = 16383.
constexpr std::size_t kFramingBulkCountMax = 0x3FFF;

SimMessage framingRefused(std::string reason) {
    SimMessage message;
    message.kind = SimMessageKind::Malformed;
    message.reason = std::move(reason);
    return message;
}

void framingPushAddress(Bytes& out, SimAddress address) {
    out.push_back(address.hi);
    out.push_back(address.mid);
    out.push_back(address.lo);
}

// Relies on simParse having checked the start and end bytes, a length of at least 5 and that all
// bytes between are below 0x80. The status byte carries the kind in its upper half and the device
// number in its lower half. Another model yields Other, with the device already filled in.
SimMessage framingParseOwn(const UINT8* b, std::size_t length) {
    SimMessage message;
    message.device = b[kFramingStatus] & 0x0F;
    const UINT8 status = b[kFramingStatus] & 0xF0;
    if (b[kFramingModel1] != kSimModel1 || b[kFramingModel2] != kSimModel2) {
        message.kind = SimMessageKind::Other;
        return message;
    }
    switch (status) {
    case kSimStatusParameterChange:
    case kSimStatusParameterChangeRequest:
        // Operations such as the stores carry no data.
        if (length < kFramingRequestLength)
            return framingRefused("parameter change of " + std::to_string(length) + " bytes");
        message.kind = status == kSimStatusParameterChange ? SimMessageKind::ParameterChange
                                                           : SimMessageKind::ParameterChangeRequest;
        message.address = {b[kFramingAddress], b[kFramingAddress + 1], b[kFramingAddress + 2]};
        // Takes everything between the address and the end byte. A 12-byte message has data at
        // bytes 8 to 10, and a 9-byte one has none.
        message.data.assign(b + kFramingAddress + 3, b + length - 1);
        return message;
    case kSimStatusParameterRequest:
    case kSimStatusBulkRequest:
        if (length != kFramingRequestLength)
            return framingRefused("request of " + std::to_string(length) + " bytes");
        message.kind =
            status == kSimStatusBulkRequest ? SimMessageKind::BulkRequest : SimMessageKind::ParameterRequest;
        message.address = {b[kFramingAddress], b[kFramingAddress + 1], b[kFramingAddress + 2]};
        return message;
    case kSimStatusBulkDump: {
        if (length < kFramingBulkFrame)
            return framingRefused("bulk dump of " + std::to_string(length) + " bytes");
        // The count is sent as two 7-bit halves: 0x02 and 0x10 give 2 * 128 + 16 = 272, so the
        // whole message must be 284 bytes long.
        const std::size_t count = (std::size_t{b[kFramingBulkCount]} << 7) | b[kFramingBulkCount + 1];
        if (length != kFramingBulkFrame + count)
            return framingRefused("bulk dump count " + std::to_string(count) + " in " +
                                  std::to_string(length) + " bytes");
        // Covers two count bytes, three address bytes and the data, hence 5 + count. The length
        // check above must come first, because it keeps this range inside the message.
        const UINT8 expected = simBulkChecksum(b + kFramingBulkCount, 5 + count);
        const UINT8 received = b[length - 2];
        if (received != expected) {
            char text[64];
            std::snprintf(text, sizeof text, "bulk dump checksum %02X, expected %02X", received, expected);
            return framingRefused(text);
        }
        message.kind = SimMessageKind::BulkDump;
        message.address = {b[kFramingBulkAddress], b[kFramingBulkAddress + 1], b[kFramingBulkAddress + 2]};
        message.data.assign(b + kFramingBulkData, b + kFramingBulkData + count);
        return message;
    }
    default:
        message.kind = SimMessageKind::Other;
        return message;
    }
}

} // namespace

// Sorts a message from the outside in: frame, then inner bytes, then kind. Each step relies on the
// ones before it, so the order matters.
SimMessage simParse(const UINT8* b, std::size_t length) {
    if (b == nullptr || length < 2 || b[0] != kSimSysExStart || b[length - 1] != kSimSysExEnd) {
        SimMessage other;
        // A message that begins as system exclusive but does not end properly is Malformed, even
        // if it is the start byte alone. Null, empty or other input is Other.
        other.kind = length > 0 && b != nullptr && b[0] == kSimSysExStart ? SimMessageKind::Malformed
                                                                          : SimMessageKind::Other;
        if (other.kind == SimMessageKind::Malformed) other.reason = "system exclusive without its end byte";
        return other;
    }
    // Only the first and last byte may have the top bit set. After this loop, addresses, counts
    // and data are known to be 0 to 127.
    for (std::size_t i = 1; i + 1 < length; ++i) {
        if (b[i] >= 0x80) return framingRefused("status byte inside a system-exclusive message");
    }
    if (length == kFramingIdentityLength && b[1] == kSimUniversalNonRealTime && b[3] == 0x06 &&
        b[4] == 0x01) {
        SimMessage message;
        message.kind = SimMessageKind::IdentityRequest;
        // Here the device is a whole 7-bit byte, unlike in the instrument's own messages, where it
        // is half of the status byte.
        message.device = b[2];
        return message;
    }
    // The length test keeps the reads of both model bytes in framingParseOwn inside the message.
    if (length >= 5 && b[1] == kSimMaker) return framingParseOwn(b, length);
    return SimMessage{};
}

UINT8 simBulkChecksum(const UINT8* bytes, std::size_t length) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum += bytes[i];
    // Chosen so that the sum and the checksum together are a multiple of 128. Bytes 0x40 and 0x50
    // sum to 144, which leaves 16, so the result is 112. The outer remainder turns 128 into 0 when
    // the sum is already a multiple, keeping the result within 7 bits.
    return static_cast<UINT8>((128u - sum % 128u) % 128u);
}

// Data beyond 16383 bytes is cut off, as the count could not express it. Data and address bytes
// are not masked, so the caller must supply 7-bit values or simParse will refuse the message.
Bytes simBulkDump(UINT8 device, SimAddress address, const Bytes& data) {
    const std::size_t count = data.size() <= kFramingBulkCountMax ? data.size() : kFramingBulkCountMax;
    Bytes out{kSimSysExStart,
              kSimMaker,
              static_cast<UINT8>(kSimStatusBulkDump | (device & 0x0F)),
              kSimModel1,
              kSimModel2,
              static_cast<UINT8>((count >> 7) & 0x7F),
              static_cast<UINT8>(count & 0x7F)};
    framingPushAddress(out, address);
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    // Must run right after the data is added: the range reaches from the first count byte to the
    // current end, and would otherwise take in the end byte too.
    out.push_back(simBulkChecksum(out.data() + kFramingBulkCount, out.size() - kFramingBulkCount));
    out.push_back(kSimSysExEnd);
    return out;
}

// Carries neither count nor checksum; the receiver works out the data length from the end byte.
// Empty data gives the 9-byte form that simParse accepts as an operation without data.
Bytes simParameterChange(UINT8 device, SimAddress address, const Bytes& data) {
    Bytes out{kSimSysExStart, kSimMaker, static_cast<UINT8>(kSimStatusParameterChange | (device & 0x0F)),
              kSimModel1, kSimModel2};
    framingPushAddress(out, address);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(kSimSysExEnd);
    return out;
}

// A fixed five-byte message without model or address; only the lower four bits of the device
// number fit into the status byte.
Bytes simAcknowledge(UINT8 device) {
    return {kSimSysExStart, kSimMaker, static_cast<UINT8>(kSimStatusAcknowledge | (device & 0x0F)), 0x02,
            kSimSysExEnd};
}

Bytes simIdentityReply(UINT8 device, UINT8 machineVersion) {
    // Bytes 1, 8, 9 and 10 are what the editor reads. The rest is our choice in
    // the universal form: the device, sub-ids 06 02, the maker, family 00 41,
    // and the remaining version bytes 00 00 7F.
    return {kSimSysExStart,
            kSimUniversalNonRealTime,
            static_cast<UINT8>(device & 0x7F),
            0x06,
            0x02,
            kSimMaker,
            0x00,
            0x41,
            0x39,
            0x06,
            static_cast<UINT8>(machineVersion & 0x7F),
            0x00,
            0x00,
            0x7F,
            kSimSysExEnd};
}

// Writes two upper-case digits per byte with single blanks between, such as "F0 7E", and nothing
// after the last. An empty range gives an empty string.
std::string simHex(const UINT8* bytes, std::size_t length) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0) text.push_back(' ');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Reads pairs of hex digits in either case. Blanks may separate pairs but are not required, so
// "F07E" and "f0 7e" give the same bytes. On failure, out may still hold the pairs read so far, so
// callers must go by the result.
bool simParseHex(const std::string& text, Bytes& out) {
    out.clear();
    // The first digit of an unfinished pair, or -1 when a new pair is due.
    int high = -1;
    for (char c : text) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c == ' ' || c == '\t') {
            if (high >= 0) return false; // a blank inside a pair
            continue;
        } else
            return false;
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<UINT8>(high << 4 | value));
            high = -1;
        }
    }
    // A digit left over without its partner fails, as does text with no digits at all.
    return high < 0 && !out.empty();
}

} // namespace tollan_sim
