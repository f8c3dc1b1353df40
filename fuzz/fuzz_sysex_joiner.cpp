// Bytes from a system MIDI input in pieces of any size, through the joiner that
// makes whole system-exclusive messages of them. What comes out is either a whole
// message F0 .. F7 with only data bytes between, a single real-time byte, or a
// run that starts with another status byte and holds no F0; nothing longer than
// the limit, nothing that was not in the input.
#include "FuzzSupport.h"

#include "platform/coremidi/SysExJoiner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using tollan_fuzz::check;

struct JoinerFuzzOutput {
    std::size_t bytes = 0;
};

void joinerFuzzEmit(void* target, const UINT8* message, std::size_t length) {
    auto* out = static_cast<JoinerFuzzOutput*>(target);
    check(length > 0, "an empty message");
    check(length <= tollan_midi::SysExJoiner::kLongestSysEx, "a message past the limit");
    out->bytes += length;
    UINT8 const first = message[0];
    check(first >= 0x80, "a message starts with a data byte");
    if (first == 0xF0) {
        check(length >= 2 && message[length - 1] == 0xF7, "a system-exclusive message without its end");
        for (std::size_t i = 1; i + 1 < length; ++i)
            check(message[i] < 0x80, "a status byte inside a system-exclusive message");
    } else if (first >= 0xF8) {
        check(length == 1, "a real-time byte with more");
    } else {
        for (std::size_t i = 1; i < length; ++i) check(message[i] != 0xF0, "a start inside another message");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte sets the pieces' length (1 to 64); each piece is a buffer of
    // exactly its size, so a read past it is the sanitizer's.
    std::size_t const piece = std::size_t(data[0] % 64) + 1;
    tollan_midi::SysExJoiner joiner;
    JoinerFuzzOutput out;
    for (std::size_t at = 1; at < size; at += piece) {
        std::size_t const length = std::min(piece, size - at);
        auto bytes = std::make_unique<UINT8[]>(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = data[at + i];
        joiner.feed(bytes.get(), length, &joinerFuzzEmit, &out);
    }
    check(out.bytes <= size - 1, "more bytes out than in");
    return 0;
}
