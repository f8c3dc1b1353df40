#pragma once
// Joins system-exclusive messages that arrive in pieces: a system input (JACK
// among them) hands a long message on one piece per period, and a packet list
// carries it in packets of at most 1024 bytes. Readers that need whole messages
// feed every piece through one joiner per source.
#include "tollan_types.h"

#include <cstddef>
#include <vector>

namespace tollan_midi {

// Pieces are joined from F0 to F7; real-time bytes pass through; other messages
// pass as they came; a status byte before the F7, or a message longer than the
// limit, drops what was gathered, and stray data bytes after it are dropped too.
class SysExJoiner {
public:
    using Emit = void (*)(void* target, const UINT8* bytes, std::size_t length);
    static constexpr std::size_t kLongestSysEx = std::size_t(1) << 20;

    // One piece as the system input delivered it.
    void feed(const UINT8* bytes, std::size_t length, Emit emit, void* target);
    bool gathering() const { return m_gathering; }

private:
    std::vector<UINT8> m_sysEx;
    bool m_gathering = false;
};

} // namespace tollan_midi
