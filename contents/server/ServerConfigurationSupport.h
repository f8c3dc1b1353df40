#pragma once
// Small helpers shared by the server's upkeep requests: bounded reading of request
// fields, the reply word and the event-port manager's lock.
#include "contents/files/ContTypes.h"
#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"

#include <string>

namespace ContSrv_tollan::upkeep {

// Reads the fields of a request from its start, never past the bytes it has.
class FieldReader {
public:
    explicit FieldReader(EvtSrv_tollan::MemoryHolder* holder) : holder_(holder) {
        if (holder_) holder_->rewind();
    }
    bool word(UINT32& value) {
        if (!holder_ || holder_->getRestSize() < 4) return false;
        EvtSrv_tollan::Convertor::decode(*holder_, value);
        return true;
    }
    bool byte(UINT8& value) {
        if (!holder_ || holder_->getRestSize() < 4) return false;
        EvtSrv_tollan::Convertor::decode(*holder_, value);
        return true;
    }
    bool text(std::string& value) {
        return holder_ && EvtSrv_tollan::Convertor::decode(*holder_, value);
    }

private:
    EvtSrv_tollan::MemoryHolder* holder_;
};

// Clears the reply and writes the result as its first field; nothing without a reply.
inline bool startReply(EvtSrv_tollan::MemoryHolder* reply, UINT32 result) {
    if (!reply) return false;
    reply->clear();
    EvtSrv_tollan::Convertor::encode(*reply, result);
    return true;
}

// Holds the event-port manager's lock when asked to.
class ManagerLockGuard {
public:
    ManagerLockGuard(EvtSrv_tollan::EventPortManager* manager, bool take) : manager_(take ? manager : nullptr) {
        if (manager_) manager_->lock();
    }
    ManagerLockGuard(ManagerLockGuard const&) = delete;
    ManagerLockGuard& operator=(ManagerLockGuard const&) = delete;
    ~ManagerLockGuard() {
        if (manager_) manager_->unlock();
    }

private:
    EvtSrv_tollan::EventPortManager* manager_;
};

inline constexpr UINT32 SequencerVoiceFirst = 0x3F8000;
inline constexpr UINT32 SequencerVoiceLast = 0x3FFFFF;
inline constexpr UINT32 MixingVoiceBit = 0x80;

inline bool isSequencerVoice(UINT32 n) { return n >= SequencerVoiceFirst && n <= SequencerVoiceLast; }
inline bool isSampleVoice(UINT32 n) { return isSequencerVoice(n) && !(n & MixingVoiceBit); }

} // namespace ContSrv_tollan::upkeep
