/*
 * Checks when a model change reaches an updater's exec entry and which of its three outputs are
 * open: tone generator, system-exclusive and edit flag. CountingUpdater subscribes to a block and
 * records its calls, so the tests can compare order and indexes. The gates are tested without
 * sending anything: a test sets the group, the action status or the updater's own flags, then asks
 * the updater. The last test covers the device setting and the answers of an UpdaterAssistant
 * built with null pointers.
 */
#include "SendSideTestSupport.h"
#include "instrument/message/ModelUpdaterCma.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace CMA_tollan;
using cma_message_test::SendSide;

// Records what reaches the exec entries and initialize.
class CountingUpdater : public ModelUpdaterCma<UINT8> {
public:
    // The id marks the entries of one updater, so two updaters can share a list and show their
    // relative order. The list is not owned and must outlive the updater.
    CountingUpdater(UpdaterAssistant* assistant, int id, std::vector<std::pair<int, UINT32>>* calls)
        : ModelUpdaterCma<UINT8>(assistant, ActionStatus_Execut_Reflect, ActionStatus_Execut_SendTgiBulk), id_(id),
          calls_(calls) {}
    // The base version is not called, so nothing is sent; a recorded entry means only that the
    // change got as far as this entry.
    void execUpdate(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32 index) override {
        calls_->push_back({id_, index});
    }
    void initialize(ModelSrv_tollan::ModelPart*) override { ++initialized; }
    int initialized = 0;

private:
    int id_;
    std::vector<std::pair<int, UINT32>>* calls_;
};

// active holds back value changes but not the initialize event, so an updater switched off still
// gets initialized with its block. The value 10 set while it was inactive is not delivered later.
TEST(ModelUpdaterCma, InactiveUpdaterIgnoresChangesButIsStillInitialized) {
    SendSide side;
    std::vector<std::pair<int, UINT32>> calls;
    CountingUpdater updater(&side.assistant, 1, &calls);
    auto& block = side.core.multi()->chorus.param8;
    block.subscribe(&updater);
    updater.active = false;
    block.set(UINT8{10}, 1, true);
    EXPECT_TRUE(calls.empty());
    block.handleEvent(ModelSrv_tollan::EvtTyp_Model_Initialize);
    EXPECT_EQ(updater.initialized, 1);
    updater.active = true;
    block.set(UINT8{11}, 1, true);
    EXPECT_EQ(calls, (std::vector<std::pair<int, UINT32>>{{1, 1}}));
    // The block lives in side and outlasts the updater, so the updater is taken off while it still
    // exists.
    block.unsubscribe(&updater);
}

TEST(ModelUpdaterCma, NumericUpdaterIgnoresTextChanges) {
    SendSide side;
    std::vector<std::pair<int, UINT32>> calls;
    CountingUpdater updater(&side.assistant, 1, &calls);
    updater.update(&side.core.multi()->chorus.param8, "text", 0);
    EXPECT_TRUE(calls.empty());
}

TEST(ModelUpdaterCma, WholeBlockWriteCallsEveryUpdaterPerElementInOrder) {
    SendSide side;
    std::vector<std::pair<int, UINT32>> calls;
    CountingUpdater first(&side.assistant, 1, &calls);
    CountingUpdater second(&side.assistant, 2, &calls);
    auto& block = side.core.multi()->chorus.param8;
    // The size is checked first because image below has room for exactly three bytes.
    ASSERT_EQ(block.getMemorySize(ModelSrv_tollan::ModelPartIndex_All), 3u);
    block.subscribe(&first);
    block.subscribe(&second);
    UINT8 image[3] = {};
    ASSERT_EQ(block.getFromServer(image, ModelSrv_tollan::ModelPartIndex_All, block.getRoot(), false),
              ModelSrv_tollan::ModelResult_Done);
    // The block is written back with the values just read, and every element is still reported
    // although none differs.
    block.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, block.getRoot(), true);
    // The outer order is by element and the inner order by subscription: both updaters see element
    // 0 before either sees element 1.
    EXPECT_EQ(calls, (std::vector<std::pair<int, UINT32>>{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    block.unsubscribe(&second);
    block.unsubscribe(&first);
}

// Each row gives a group and status with the expected answer of the three gates. Group 40, for
// instance, opens only the system-exclusive gate, and adding ActionStatus_Execut_ReflectVoice
// closes that one too.
TEST(ModelUpdaterCma, GateMatrix) {
    struct Case {
        UINT32 group;
        UINT32 status;
        bool tg, sysEx, edit;
    } const cases[] = {
        {0, 0, true, false, true},
        {7, 0, true, false, true},
        {35, 0, true, false, true},
        {36, 0, true, true, true},
        {37, 0, true, true, true},
        {38, 0, true, false, true},
        {39, 0, true, false, false},
        {40, 0, false, true, false},
        {41, 0, true, true, true},
        {42, 0, true, true, true},
        {37, ActionStatus_Execut_ReflectMaster, true, false, false},
        {37, ActionStatus_Execut_ReflectMulti, true, false, false},
        {37, ActionStatus_Execut_ReflectVoice, true, false, false},
        {37, ActionStatus_Execut_ReflectWave, true, false, false},
        {40, ActionStatus_Execut_ReflectVoice, false, false, false},
        // Bits outside the SysEx mask do not gate.
        {37, ActionStatus_Execut_SendTgiBulk | ActionStatus_Execut_AsgnValFromPC, true, true, true},
    };
    for (auto const& c : cases) {
        // A new SendSide for each row keeps the status bits switched on by one row from reaching
        // the next.
        SendSide side;
        std::vector<std::pair<int, UINT32>> calls;
        CountingUpdater updater(&side.assistant, 1, &calls);
        GroupIdScope scope(side.group, c.group);
        side.action.on(c.status);
        EXPECT_EQ(updater.passesTgGate(), c.tg) << "group " << c.group << " status " << c.status;
        EXPECT_EQ(updater.passesSysExGate(), c.sysEx) << "group " << c.group << " status " << c.status;
        EXPECT_EQ(updater.passesEditFlagGate(), c.edit) << "group " << c.group << " status " << c.status;
    }
}

TEST(ModelUpdaterCma, FlagsAndMasks) {
    SendSide side;
    std::vector<std::pair<int, UINT32>> calls;
    CountingUpdater updater(&side.assistant, 1, &calls);
    EXPECT_EQ(updater.getBridge(), &side.bridge);
    // 0x3C is bits 2 to 5; a status bit outside them leaves the system-exclusive gate to the group
    // and the flag.
    EXPECT_EQ(updater.getSysExMask(), 0x3Cu);
    EXPECT_FALSE(updater.isBulkAssembly());
    // The wave bulk status must not count as bulk assembly; only the status given to the updater's
    // constructor does.
    side.action.on(ActionStatus_Execut_SendTgiBulkWave);
    EXPECT_FALSE(updater.isBulkAssembly());
    side.action.on(ActionStatus_Execut_SendTgiBulk);
    EXPECT_TRUE(updater.isBulkAssembly());
    // Each flag closes its own gate, and the edit flag gate depends on neither of them.
    updater.tgFlag = false;
    updater.sysExFlag = false;
    EXPECT_FALSE(updater.passesTgGate());
    EXPECT_FALSE(updater.passesSysExGate());
    EXPECT_TRUE(updater.passesEditFlagGate());

    // Without an assistant every gate is closed.
    CountingUpdater orphan(nullptr, 2, &calls);
    EXPECT_EQ(orphan.getBridge(), nullptr);
    EXPECT_FALSE(orphan.passesTgGate());
    EXPECT_FALSE(orphan.passesSysExGate());
    EXPECT_FALSE(orphan.passesEditFlagGate());
    EXPECT_FALSE(orphan.isBulkAssembly());
}

// Settings 0 to 15 are the device number itself, 16 sends as device 0, and from 17 on nothing is
// sent.
TEST(UpdaterAssistant, DeviceNumberSetting) {
    struct Case {
        UINT8 setting;
        bool sends;
        UINT8 device;
    } const cases[] = {{0, true, 0}, {5, true, 5}, {15, true, 15}, {16, true, 0}, {17, false, 0}, {127, false, 0}};
    for (auto const& c : cases) {
        SendSide side;
        side.setDeviceSetting(c.setting);
        EXPECT_EQ(side.assistant.checkDeviceId(), c.sends) << int(c.setting);
        // The number is compared only where sending is allowed; the 0 in the other rows is a
        // filler.
        if (c.sends) {
            EXPECT_EQ(side.assistant.getDeviceId(), c.device) << int(c.setting);
        }
    }
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    // The device, state, core and bridge pointers are null. The assistant then has to refuse
    // sending and report the void state, while the group still comes from the group tool.
    UpdaterAssistant bare(group, action, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(bare.checkDeviceId());
    EXPECT_EQ(bare.currentState(), StmcSrv_tollan::StateTyp_Void);
    EXPECT_FALSE(bare.isStateVoice());
    EXPECT_EQ(bare.currentGroupId(), GroupId_Edit);
}

} // namespace
