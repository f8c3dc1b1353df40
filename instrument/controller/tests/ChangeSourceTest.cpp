// The source of a change (group id stack), the jobs-in-progress bits, and what a
// change may produce under each source and status.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/OutputGates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CMA_tollan;

namespace {

// A fresh tool has a current id, 37, before any setup(), and check() is true for that id alone: 38
// is refused although it is a valid source elsewhere.
TEST(GroupId, StartsAsAnEdit) {
    GroupIdManagementTool tool;
    EXPECT_EQ(tool.current(), 37u);
    EXPECT_TRUE(tool.check(37));
    EXPECT_FALSE(tool.check(38));
}

// Calling returns() with nothing set up must be harmless, because the tool's starting id 37 is not
// an entry that can be dropped.
TEST(GroupId, ReturnsOnAnEmptyStackKeepsTheCurrentId) {
    GroupIdManagementTool tool;
    tool.returns();
    tool.returns();
    EXPECT_EQ(tool.current(), 37u);

    // The stack still works afterwards, and a stray returns() leaves the newest id.
    tool.setup(39);
    // The first call drops 39 and uncovers 37; the second has no entry left to drop and must leave
    // 37 standing.
    tool.returns();
    tool.returns();
    EXPECT_EQ(tool.current(), 37u);
}

// Ids come back in the reverse order of their setup(): over the starting 37 lie 38, 39 and 40, and
// each returns() uncovers exactly one of them.
TEST(GroupId, NestedSourcesRestoreTheOuterOne) {
    GroupIdManagementTool tool;
    tool.setup(38);
    tool.setup(39);
    tool.setup(40);
    EXPECT_EQ(tool.current(), 40u);
    tool.returns();
    EXPECT_EQ(tool.current(), 39u);
    tool.returns();
    EXPECT_EQ(tool.current(), 38u);
    tool.returns();
    EXPECT_EQ(tool.current(), 37u);
}

// An id equal to the current one is still stacked. If the second setup(42) were merged into the
// first, the inner returns() would uncover 37 while the outer work is still running.
TEST(GroupId, SameIdTwiceNeedsTwoReturns) {
    GroupIdManagementTool tool;
    tool.setup(42);
    tool.setup(42);
    tool.returns();
    EXPECT_EQ(tool.current(), 42u);
    tool.returns();
    EXPECT_EQ(tool.current(), 37u);
}

TEST(GroupId, ScopeReturnsOnEveryPath) {
    GroupIdManagementTool tool;
    // Setting 7 first makes the outer id differ from the starting 37, so a scope that fell back to
    // the start instead of restoring the outer id would be noticed.
    tool.setup(7);
    auto work = [&](bool leaveEarly) {
        GroupIdScope scope(tool, GroupId_AnswerRequest);
        // The return value is read before the scope's destructor runs, so the caller gets 40
        // although the id is already back to 7 when the lambda has ended.
        if (leaveEarly) return tool.current();
        // Destructors run in reverse order, so 39 is dropped before 40 and the stack ends at 7 on
        // this path too.
        GroupIdScope inner(tool, GroupId_Derived);
        return tool.current();
    };
    EXPECT_EQ(work(true), 40u);
    EXPECT_EQ(tool.current(), 7u);
    EXPECT_EQ(work(false), 39u);
    EXPECT_EQ(tool.current(), 7u);
    tool.returns();
    EXPECT_EQ(tool.current(), 37u);
}

// One step of a sequence that runs on a single tool: it starts from the bits the steps before it
// left. A bit in neither mask is not looked at.
struct BitStep {
    char const* what;
    char op; // '+' on, '-' off
    UINT32 bits;
    UINT32 expectSet;   // each of these checks true afterwards
    UINT32 expectClear; // each of these checks false afterwards
};

TEST(ActionStatus, SetClearCheckTable) {
    BitStep const steps[] = {
        {"voice on", '+', ActionStatus_Execut_ReflectVoice, ActionStatus_Execut_ReflectVoice,
         ActionStatus_Execut_ReflectMulti | ActionStatus_Execut_SendTgiBulk},
        {"off of a clear bit stays clear", '-', ActionStatus_Execut_ReflectMulti, ActionStatus_Execut_ReflectVoice,
         ActionStatus_Execut_ReflectMulti},
        {"again", '-', ActionStatus_Execut_ReflectMulti, ActionStatus_Execut_ReflectVoice,
         ActionStatus_Execut_ReflectMulti},
        {"two at once", '+', ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_AsgnValFromCC,
         ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_AsgnValFromCC | ActionStatus_Execut_ReflectVoice, 0},
        {"off of a mix of set and clear", '-', ActionStatus_Execut_ReflectVoice | ActionStatus_Execut_ReflectWave,
         ActionStatus_Execut_SendTgiBulk, ActionStatus_Execut_Reflect},
        {"all off", '-', 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
    };
    ActionStateManagementTool tool(ActionStatus_Void);
    for (BitStep const& s : steps) {
        if (s.op == '+')
            tool.on(s.bits);
        else
            tool.off(s.bits);
        // Bits are checked one by one because check() on a whole mask is already true when one of
        // its bits is set. The loop ends when the top bit is shifted out and leaves 0.
        for (UINT32 bit = 1; bit != 0; bit <<= 1) {
            if (s.expectSet & bit) {
                EXPECT_TRUE(tool.check(bit)) << s.what << " bit " << bit;
            }
            if (s.expectClear & bit) {
                EXPECT_FALSE(tool.check(bit)) << s.what << " bit " << bit;
            }
        }
    }
}

// ReflectWave alone answers the combined Reflect mask. The void mask asks for no bit, so it is
// false even while a job is running.
TEST(ActionStatus, CheckIsTrueForAnyBitOfTheMask) {
    ActionStateManagementTool tool(ActionStatus_Execut_ReflectWave);
    EXPECT_TRUE(tool.check(ActionStatus_Execut_Reflect));
    EXPECT_FALSE(tool.check(ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_SendTgiBulkWave));
    EXPECT_FALSE(tool.check(ActionStatus_Void));
}

// The bit is looked at after both off() calls, so this fixes the end of a nested pair, not the
// state between the two calls.
TEST(ActionStatus, NestedPairsLeaveTheBitClear) {
    ActionStateManagementTool tool;
    tool.on(ActionStatus_Execut_ReflectMulti);
    tool.on(ActionStatus_Execut_ReflectMulti);
    tool.off(ActionStatus_Execut_ReflectMulti);
    tool.off(ActionStatus_Execut_ReflectMulti);
    EXPECT_FALSE(tool.check(ActionStatus_Execut_ReflectMulti));

    {
        ActionStateScope outer(tool, ActionStatus_Execut_ReflectMulti);
        EXPECT_TRUE(tool.check(ActionStatus_Execut_ReflectMulti));
        { ActionStateScope inner(tool, ActionStatus_Execut_ReflectMulti | ActionStatus_Execut_ReflectVoice); }
    }
    // The full mask also covers ReflectVoice, which only the inner scope had set.
    EXPECT_FALSE(tool.check(0xFFFFFFFFu));
}

// What one change produces: the tone-generator record, the system-exclusive
// parameter change, the edit flag.
std::string outputs(UINT32 id, UINT32 statusBits, UINT32 mask) {
    GroupIdManagementTool group;
    group.setup(id);
    ActionStateManagementTool status(statusBits);
    // Each open gate adds its word with a trailing space, in a fixed order; with every gate closed
    // the result is the empty string.
    std::string out;
    // This gate is asked with the source alone, so no job in progress can hold back the
    // tone-generator record.
    if (isTgInterfaceAllowed(group)) out += "tg ";
    if (isSysExMessageAllowed(group, status, mask)) out += "sysex ";
    if (isEditFlagAllowed(group, status, mask)) out += "edit ";
    return out;
}

TEST(OutputGates, BySourceWithoutJobs) {
    struct Row {
        UINT32 id;
        char const* expected;
    };
    Row const rows[] = {
        {37, "tg sysex edit "}, {41, "tg sysex edit "}, {42, "tg sysex edit "},
        {38, "tg edit "},       {39, "tg "},            {40, "sysex "},
        {7, "tg edit "},        {4, "tg edit "},        {35, "tg edit "},
        {36, "tg sysex edit "},
    };
    for (Row const& r : rows)
        EXPECT_EQ(outputs(r.id, ActionStatus_Void, ActionStatus_Execut_Reflect), r.expected) << "id " << r.id;
}

TEST(OutputGates, AMaskBitInProgressStopsMessageAndEditFlag) {
    for (UINT32 id : {4u, 7u, 37u, 38u, 39u, 40u, 41u, 42u}) {
        // 40 is the one id in this list whose tone-generator gate is closed, so nothing at all is
        // left for it once the other two gates close.
        std::string const tg = id == 40 ? "" : "tg ";
        EXPECT_EQ(outputs(id, ActionStatus_Execut_ReflectVoice, ActionStatus_Execut_Reflect), tg) << "id " << id;
        // A bit outside the updater's mask does not count.
        EXPECT_EQ(outputs(id, ActionStatus_Execut_SendTgiBulk, ActionStatus_Execut_Reflect),
                  outputs(id, ActionStatus_Void, ActionStatus_Execut_Reflect))
            << "id " << id;
    }
}

} // namespace
