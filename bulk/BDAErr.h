#pragma once
// Result word of every bulk-dump operation, the direction of an executer call and
// the block kinds. Results of several steps are combined with a bitwise OR and
// tested by bit: a result is a failure when it shares a bit with ERROR_ALL.
#include "tollan_types.h"

namespace BDA_tollan {

using BDAErr = UINT32;

class BDAErrChecker {
public:
    static constexpr BDAErr SUCCESS = 0;
    static constexpr BDAErr SUCCESS_RECEIVED_SYSTEM_BULK = 0x4;
    static constexpr BDAErr SUCCESS_DO_NOTHING = 0x8;
    static constexpr BDAErr SUCCESS_KEEP_POWER_ON_MSG_END = 0x10;
    static constexpr BDAErr SUCCESS_KEEP_POWER_ON_MSG_START = 0x20;
    static constexpr BDAErr SUCCESS_RC_MSG_END = 0x40;
    static constexpr BDAErr SUCCESS_RC_MSG_START = 0x80;
    static constexpr BDAErr SUCCESS_TX_MSG_END = 0x100;
    static constexpr BDAErr SUCCESS_TX_MSG_START = 0x200;
    static constexpr BDAErr SUCCESS_RECEIVED_1BLOCK_BULK = 0x400;
    static constexpr BDAErr SUCCESS_RECEIVED_FILEDUMP_STORE_TO_FLASH = 0x800;
    static constexpr BDAErr SUCCESS_RECEIVED_FILEDUMP = 0x1000;
    static constexpr BDAErr SUCCESS_RECEIVED_BLOCK_BULK = 0x2000;
    static constexpr BDAErr SUCCESS_RECEIVED_FOOTER = 0x4000;
    static constexpr BDAErr SUCCESS_RECEIVED_HEADER = 0x8000;
    static constexpr BDAErr ERROR_ALL = 0x80000000;
    static constexpr BDAErr ERROR_MIXING_VOICE_FULL = 0x81000000;
    static constexpr BDAErr ERROR_MEMORY_OVER_FLOW = 0x82000000;
    static constexpr BDAErr ERROR_NOT_FOUND_ADRS = 0x84000000;
    static constexpr BDAErr ERROR_MSG_SIZE = 0x88000000;

    static constexpr bool isError(BDAErr result) { return (result & ERROR_ALL) != 0; }
};

// Direction of an executer call: true, a received block is written into the
// models; false, the block's data are read from the models to be sent.
using BulkDumpType = bool;
inline constexpr BulkDumpType BulkDumpType_Received = true;
inline constexpr BulkDumpType BulkDumpType_Send = false;

// Kind of a bulk block; the bulk address table assigns the numbers.
enum BulkBlockType : UINT32 {
    BulkBlockType_Void = 0,
};

} // namespace BDA_tollan
