#pragma once
// Reading request fields and writing replies for the project, load and sample
// handlers: every read is bounded by the bytes the request holds.
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "tollan_types.h"

#include <initializer_list>
#include <string>

namespace ContSrv_tollan::projectcodec {

class Reader {
public:
    explicit Reader(EvtSrv_tollan::MemoryHolder* holder) : holder_(holder) {
        if (holder_) holder_->rewind();
    }
    bool word(UINT32& value) {
        if (!ok_ || !holder_ || holder_->getRestSize() < 4) return ok_ = false;
        EvtSrv_tollan::Convertor::decode(*holder_, value);
        return true;
    }
    bool text(std::string& value) {
        if (!ok_ || !holder_ || holder_->getRestSize() < 4) return ok_ = false;
        return ok_ = EvtSrv_tollan::Convertor::decode(*holder_, value);
    }
    bool ok() const { return ok_; }

private:
    EvtSrv_tollan::MemoryHolder* holder_;
    bool ok_ = true;
};

inline void reply(EvtSrv_tollan::MemoryHolder* holder, std::initializer_list<UINT32> words) {
    if (!holder) return;
    holder->clear();
    for (UINT32 w : words)
        EvtSrv_tollan::Convertor::encode(*holder, w);
}

} // namespace ContSrv_tollan::projectcodec
