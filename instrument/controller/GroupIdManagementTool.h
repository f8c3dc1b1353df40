#pragma once
// The group id names the source of the model change now being processed. The
// send side reads it to decide what a change may produce (see OutputGates.h):
// a value from the instrument is not echoed back, a derived change is not an
// edit. Sources nest: setup() keeps the outer id, returns() brings it back.
#include "tollan_types.h"

#include <vector>

namespace CMA_tollan {

// Ids the editor core hands in with MIDI; all of them are at or below
// GroupId_OutsideLast.
inline constexpr UINT32 GroupId_EditorProgramChange = 4;
inline constexpr UINT32 GroupId_EditorSystemExclusive = 7;
// A control change given with this id (or 4) reaches no arpeggio controller.
inline constexpr UINT32 GroupId_ControlChangeNoArpeggio = 10;
// A system-exclusive message given with 12 runs as an edit (37).
inline constexpr UINT32 GroupId_SystemExclusiveAsEdit = 12;
// Only with 18 are messages of kind 0x4n applied (as an edit).
inline constexpr UINT32 GroupId_SystemExclusiveKind4 = 18;
// Like 12, and the device-number setting is not consulted.
inline constexpr UINT32 GroupId_SystemExclusiveNoDeviceCheck = 27;
// Ids above this one are the controller's own sources.
inline constexpr UINT32 GroupId_OutsideLast = 35;

// The controller's own sources.
inline constexpr UINT32 GroupId_Edit = 37;            // made in the editor; the initial id
inline constexpr UINT32 GroupId_Received = 38;        // received from the instrument
inline constexpr UINT32 GroupId_Derived = 39;         // derived inside the controller
inline constexpr UINT32 GroupId_AnswerRequest = 40;   // answering a parameter request
inline constexpr UINT32 GroupId_MixVoiceStore = 41;   // storing a multi part's voice
inline constexpr UINT32 GroupId_ProgramChange = 42;   // program change issued by the editor

class GroupIdManagementTool {
public:
    GroupIdManagementTool() = default;
    virtual ~GroupIdManagementTool();

    // Keeps the current id and makes id current.
    void setup(UINT32 id);
    // Brings back the id kept by the matching setup(); without one, nothing changes.
    void returns();

    UINT32 current() const { return current_; }
    bool check(UINT32 id) const { return current_ == id; }

private:
    UINT32 current_ = GroupId_Edit;
    std::vector<UINT32> saved_;
};

// setup(id) for the guard's lifetime, so every path out of a scope returns().
class GroupIdScope {
public:
    GroupIdScope(GroupIdManagementTool& tool, UINT32 id) : tool_(tool) { tool_.setup(id); }
    GroupIdScope(GroupIdScope const&) = delete;
    GroupIdScope& operator=(GroupIdScope const&) = delete;
    ~GroupIdScope() { tool_.returns(); }

private:
    GroupIdManagementTool& tool_;
};

} // namespace CMA_tollan
