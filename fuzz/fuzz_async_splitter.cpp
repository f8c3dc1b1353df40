// Data as the network driver hands it to the open port's observer: the input
// is one delivery, exactly as long as the input. The splitter must hand on only
// whole messages lying inside the data, one after the other from its start,
// and answer as it says: a failure when anything is left that is not a whole
// message, otherwise the last message's acceptance.
#include "FuzzSupport.h"

#include "console/AsyncManager.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using tollan_fuzz::check;

constexpr std::size_t kAsyncSplitterFuzzMaxInput = 1 << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kAsyncSplitterFuzzMaxInput) return 0;
    // A copy of exactly the input's size, so a read past it is the sanitizer's.
    auto bytes = std::make_unique<std::uint8_t[]>(size == 0 ? 1 : size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    const std::uint8_t* const begin = bytes.get();

    std::size_t next = 0;
    int calls = 0;
    HRESULT const result = CAsyncPortObserver::splitMessages(
        begin, UINT32(size), [&](const UINT8* message, int length) {
            check(message == begin + next, "a message does not follow the one before");
            check(length >= 2 && next + std::size_t(length) <= size, "a message reaches past the data");
            check(message[0] == 0xF0 && message[length - 1] == 0xF7, "a message is not F0 .. F7");
            for (int i = 1; i < length - 1; ++i)
                check(message[i] != 0xF7, "a message runs past its first F7");
            next += std::size_t(length);
            // Accept every other message, so both answers are seen.
            return (++calls % 2) == 1;
        });
    bool const whole = size > 0 && next == size;
    if (whole) {
        check(result == ((calls % 2) == 1 ? 1 : 0), "the answer is not the last message's");
    } else {
        check(result == E_FAIL, "data that is not whole messages was not refused");
    }
    return 0;
}
