#pragma once
// Translates one of the sibling instrument's effect blocks to this instrument's
// effect types: type lookup, new type bytes, and the parameter rewrite.
#include "contents/files/ContTypes.h"
#include "tollan_types.h"

#include <vector>

namespace ContSrv_tollan {

class EffectConverter {
public:
    struct ConvertionInfomation {
        UINT8 msb = 0;     // this instrument's effect type
        UINT8 lsb = 0;
        UINT16 method = 0; // how the 16 parameters are rewritten
    };

    // 1 and the row for the source type, or 15 when no row has it (out untouched).
    static _ContSrvResult getConvertionInfomation(ConvertionInfomation& out, UINT8 sourceMsb, UINT8 sourceLsb);

    // Writes the new type over the two bytes; 15 (nothing written) for a null byte.
    static _ContSrvResult convertType(UINT8* msb, UINT8* lsb, ConvertionInfomation const& info);

    // Rewrites the 16 parameter pairs of block (32 bytes) in place by method.
    // templates holds the new type's initial values of parameters 1-16; a template
    // the list does not reach leaves its parameter as it was. Answers 15 for a null
    // block. Conversions on different threads may run at the same time: the
    // parameter functions work on state installed per thread for the call.
    static _ContSrvResult convertParameters(UINT8* block, std::vector<unsigned short> const& templates,
                                            UINT16 method);
};

} // namespace ContSrv_tollan
