#pragma once
// Bounded reading of the payloads a work area receives: every field is read only
// when the holder still has its whole slot, and the first missing field makes the
// reader fail for good.
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"

#include <string>

namespace ContSrv_tollan::workpayload {

class Reader {
public:
    // A null holder reads as an empty payload.
    explicit Reader(EvtSrv_tollan::MemoryHolder* holder) : holder_(holder) {
        if (holder_) holder_->rewind();
    }

    bool ok() const { return ok_; }

    // 8-, 16- and 32-bit values each take one 4-byte slot.
    template <class T> Reader& read(T& value) {
        if (!ok_ || !holder_ || holder_->getRestSize() < 4) {
            ok_ = false;
            return *this;
        }
        EvtSrv_tollan::Convertor::decode(*holder_, value);
        return *this;
    }
    // Skips one slot.
    Reader& skip() {
        UINT32 ignored = 0;
        return read(ignored);
    }
    // A length and as many characters; a length beyond the payload fails.
    Reader& read(std::string& text) {
        if (!ok_ || !holder_ || !EvtSrv_tollan::Convertor::decode(*holder_, text)) ok_ = false;
        return *this;
    }
    // Bytes left after the cursor.
    UINT32 rest() const { return ok_ && holder_ ? holder_->getRestSize() : 0; }

private:
    EvtSrv_tollan::MemoryHolder* holder_;
    bool ok_ = true;
};

} // namespace ContSrv_tollan::workpayload
