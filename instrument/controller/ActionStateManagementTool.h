#pragma once
// Action-status bits mark jobs in progress. While a reflect bit is set the send
// updaters whose mask holds it neither send nor mark edits; the tone-generator
// bulk bits route tone-generator output to the bulk path instead.
#include "tollan_types.h"

namespace CMA_tollan {

inline constexpr UINT32 ActionStatus_Void = 0x00;
inline constexpr UINT32 ActionStatus_Execut_SendTgiBulk = 0x01;
inline constexpr UINT32 ActionStatus_Execut_SendTgiBulkWave = 0x02;
inline constexpr UINT32 ActionStatus_Execut_ReflectMaster = 0x04;
inline constexpr UINT32 ActionStatus_Execut_ReflectMulti = 0x08;
inline constexpr UINT32 ActionStatus_Execut_ReflectVoice = 0x10;
inline constexpr UINT32 ActionStatus_Execut_ReflectWave = 0x20;
// The four reflect bits: the usual mask of the send updaters.
inline constexpr UINT32 ActionStatus_Execut_Reflect = ActionStatus_Execut_ReflectMaster |
                                                      ActionStatus_Execut_ReflectMulti |
                                                      ActionStatus_Execut_ReflectVoice | ActionStatus_Execut_ReflectWave;
inline constexpr UINT32 ActionStatus_Execut_AsgnValFromPC = 0x40;
inline constexpr UINT32 ActionStatus_Execut_AsgnValFromCC = 0x80;
static_assert(ActionStatus_Execut_Reflect == 0x3C);

class ActionStateManagementTool {
public:
    explicit ActionStateManagementTool(UINT32 bits = ActionStatus_Void) : bits_(bits) {}
    virtual ~ActionStateManagementTool();

    void on(UINT32 bits) { bits_ |= bits; }
    // Clears them; a bit that is already clear stays clear.
    void off(UINT32 bits) { bits_ &= ~bits; }
    // True when any of the given bits is set.
    bool check(UINT32 bits) const { return (bits_ & bits) != 0; }

private:
    UINT32 bits_;
};

// on(bits) for the guard's lifetime. Nested guards of the same bit leave it
// clear once the inner one ends, as paired on/off calls do.
class ActionStateScope {
public:
    ActionStateScope(ActionStateManagementTool& tool, UINT32 bits) : tool_(tool), bits_(bits) { tool_.on(bits_); }
    ActionStateScope(ActionStateScope const&) = delete;
    ActionStateScope& operator=(ActionStateScope const&) = delete;
    ~ActionStateScope() { tool_.off(bits_); }

private:
    ActionStateManagementTool& tool_;
    UINT32 bits_;
};

} // namespace CMA_tollan
