#pragma once
// One field of a block between its bytes and a model parameter: received data is
// written forced (the block is the instrument's), sent data read without.
#include "bulk/BDAErr.h"
#include "bulk/BulkFieldCodecs.h"
#include "services/model/ModelParameters.h"

namespace BDA_tollan {

template <class T>
void moveBulkField(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index, BulkFieldEncoding encoding, UINT32 bit,
                   UINT8* field, BulkDumpType direction) {
    block[index];
    if (direction) {
        block.set(static_cast<T>(decodeBulkField(encoding, bit, field)), index, true);
        return;
    }
    T value{};
    block.get(value, index, false);
    encodeBulkField(encoding, bit, static_cast<UINT32>(value), field);
}

} // namespace BDA_tollan
