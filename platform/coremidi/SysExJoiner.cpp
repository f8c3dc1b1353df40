#include "platform/coremidi/SysExJoiner.h"

namespace tollan_midi {

void SysExJoiner::feed(const UINT8* bytes, std::size_t length, Emit emit, void* target) {
    std::size_t at = 0;
    while (at < length) {
        UINT8 const byte = bytes[at];
        if (byte >= 0xF8) {
            // Real-time bytes may come anywhere, also inside a system-exclusive message.
            emit(target, bytes + at, 1);
            ++at;
            continue;
        }
        if (!m_gathering) {
            if (byte < 0x80 || byte == 0xF7) {
                // The rest of a message that was dropped.
                ++at;
                continue;
            }
            if (byte != 0xF0) {
                // Everything up to the next system-exclusive start goes on as it came.
                std::size_t end = at + 1;
                while (end < length && bytes[end] != 0xF0) ++end;
                emit(target, bytes + at, end - at);
                at = end;
                continue;
            }
            m_sysEx.clear();
            m_gathering = true;
        } else if (byte >= 0x80 && byte != 0xF7) {
            // A new status before the end: the unfinished message is lost.
            m_sysEx.clear();
            m_gathering = false;
            if (byte != 0xF0) continue;
            m_gathering = true;
        }
        m_sysEx.push_back(byte);
        ++at;
        if (byte == 0xF7) {
            m_gathering = false;
            emit(target, m_sysEx.data(), m_sysEx.size());
            m_sysEx.clear();
        } else if (m_sysEx.size() > kLongestSysEx) {
            m_sysEx.clear();
            m_gathering = false;
        }
    }
}

} // namespace tollan_midi
