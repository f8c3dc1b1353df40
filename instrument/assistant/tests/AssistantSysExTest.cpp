/*
 * Feeds raw messages to receiveSystemExclusive and checks which of them change the models or draw
 * a reply. A single multi part parameter serves as the probe: it starts at 0x10, and a subscriber
 * logs the group that is current whenever it changes. Messages that are ignored return 1 just like
 * those that are applied, so the tests judge by the probe, the master volume or the bridge's
 * records and not by the result.
 */
#include "AssistantTestSupport.h"

#include "instrument/controller/DeviceIdManagementTool.h"
#include "services/statemachine/StateTypes.h"

namespace {

using namespace cma_assistant_test;
using namespace CMA_tollan;
using StmcSrv_tollan::StateTyp_GeneralMain;
using StmcSrv_tollan::StateTyp_GeneralMulti;
using StmcSrv_tollan::StateTyp_GeneralVoice;

// Multi part 6 (address mid 05), parameter 11 at low 0E.
constexpr UINT32 probeIndex = 11;

class AssistantSysEx : public AssistantFixture {
protected:
    // The base has to run first because it creates the assistant. The log is subscribed after the
    // probe gets its starting value, which keeps that write out of it, and the records are cleared
    // last, to drop the mode message.
    void SetUp() override {
        AssistantFixture::SetUp();
        assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
        part().set(UINT8{0x10}, probeIndex, false);
        part().subscribe(&groups, false, ModelSrv_tollan::ModelPartIndex_All);
        clearSent();
    }
    // part() goes through the assistant, which the base teardown destroys, so the log has to be
    // unsubscribed before that.
    void TearDown() override {
        part().unsubscribe(&groups);
        AssistantFixture::TearDown();
    }

    ModelParams<UINT8>& part() { return multi().parts[5].param8; }
    UINT8 probe() { return read(part(), probeIndex); }
    // Writing the device number may itself send something, so the records are cleared for the
    // caller.
    void setDevice(UINT8 setting) {
        system().system.param8.set(setting, DeviceIdManagementTool::Index_DeviceNumber, false);
        clearSent();
    }

    // The group current whenever the probe parameter changes.
    struct GroupLog : ModelSrv_tollan::ModelUpdater<UINT8> {
        explicit GroupLog(AssistantSysEx& owner) : owner_(owner) {}
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;
        // Called during the write, so it sees the group in force at that moment and not the one
        // restored afterwards.
        void update(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32 index) override {
            if (index == probeIndex) seen.push_back(owner_.assistant->groupId.current());
        }
        std::vector<UINT32> seen;

    private:
        AssistantSysEx& owner_;
    };
    // Constructed before SetUp, when there is no assistant yet. It only stores the reference and
    // uses the assistant once an update arrives.
    GroupLog groups{*this};
};

// The high nibble of status is the kind of message and the low nibble the device. change(0x15,
// 0x21) gives F0 43 15 7F 03 37 05 0E 21 F7: a parameter change for device nibble 5 that writes
// 0x21 to the probe.
Bytes change(UINT8 status, UINT8 value, UINT8 model = 0x03) {
    return {0xF0, 0x43, status, 0x7F, model, 0x37, 0x05, 0x0E, value, 0xF7};
}

TEST_F(AssistantSysEx, AParameterChangeIsAppliedAtEveryDeviceSettingButOffUnlessUnderGroup27) {
    struct Row {
        UINT8 setting;
        UINT32 group;
        bool applied;
        UINT32 under;
    };
    // Setting 17 is off and blocks group 7, yet group 27 still gets through. Group 7 stays current
    // during the write, while 12 and 27 are replaced by 37.
    Row const rows[] = {{0, 7, true, 7},   {5, 7, true, 7},    {15, 7, true, 7},  {16, 7, true, 7},
                        {17, 7, false, 0}, {17, 27, true, 37}, {3, 12, true, 37}, {3, 27, true, 37}};
    UINT8 value = 0x20;
    for (Row const& row : rows) {
        setDevice(row.setting);
        groups.seen.clear();
        part().set(UINT8{0x10}, probeIndex, false);
        // Putting the probe back to 0x10 is logged as well, so the log is emptied again before the
        // message arrives.
        groups.seen.clear();
        // The values run from 0x21 to 0x28, so none equals the 0x10 that marks an ignored message.
        ++value;
        // Device nibble 5 whatever the setting: the nibble is not compared.
        EXPECT_EQ(receive(change(0x15, value), row.group), 1u);
        EXPECT_EQ(probe(), row.applied ? value : 0x10) << int(row.setting) << " " << row.group;
        if (row.applied) {
            // Comparing the whole list also requires that the message caused exactly one write.
            EXPECT_EQ(groups.seen, (std::vector<UINT32>{row.under})) << int(row.setting);
        }
        EXPECT_EQ(assistant->groupId.current(), 37u);
    }
}

TEST_F(AssistantSysEx, ARequestOfEitherModelByteIsAnsweredFromTheModel) {
    setDevice(3);
    part().set(UINT8{0x55}, probeIndex, false);
    clearSent();
    for (UINT8 model : {UINT8{0x03}, UINT8{0x0B}}) {
        clearSent();
        // The request names device nibble 5 while the setting is 3. The reply below carries the
        // setting, 0x13, and model byte 03 even when the request used 0B.
        Bytes const request = {0xF0, 0x43, 0x35, 0x7F, model, 0x37, 0x05, 0x0E, 0xF7};
        EXPECT_EQ(receive(request), 1u);
        EXPECT_EQ(sentStartingWith({0xF0, 0x43}),
                  (std::vector<Bytes>{{0xF0, 0x43, 0x13, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x55, 0xF7}}))
            << int(model);
    }
}

TEST_F(AssistantSysEx, OtherModelsAndBulkOrStoreMessagesOutsideGroup18ChangeNothing) {
    setDevice(16);
    Bytes const ignored[] = {
        {0xF0, 0x43, 0x10, 0x7E, 0x03, 0x37, 0x05, 0x0E, 0x30, 0xF7}, // byte 3 not 7F
        {0xF0, 0x43, 0x10, 0x7F, 0x04, 0x37, 0x05, 0x0E, 0x30, 0xF7}, // another model
        change(0x00, 0x30),                                          // a bulk dump
        change(0x20, 0x30),                                          //
        change(0x40, 0x30),                                          // only group 18 stores
        {0xF1, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x30, 0xF7}, // no F0
    };
    // The probe is not reset between messages, so a single one that got through would fail its own
    // check and those after it.
    for (Bytes const& m : ignored) {
        EXPECT_EQ(receive(m), 1u);
        EXPECT_EQ(probe(), 0x10);
    }
    EXPECT_EQ(receive(change(0x40, 0x31), 18), 1u);
    EXPECT_EQ(probe(), 0x31);
    // The log was never cleared in this test, so this one entry also shows that none of the
    // ignored messages wrote the probe.
    EXPECT_EQ(groups.seen, (std::vector<UINT32>{37}));
}

TEST_F(AssistantSysEx, MessagesTooShortForTheirKindAreIgnoredWithoutReadingPastThem) {
    setDevice(16);
    Bytes const full = change(0x10, 0x33);
    // Every cut of a parameter change, and a request without its F7.
    for (size_t n = 0; n < full.size(); ++n) {
        EXPECT_EQ(receive(Bytes(full.begin(), full.begin() + n)), 1u) << n;
        EXPECT_EQ(probe(), 0x10) << n;
    }
    Bytes const request = {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0xF7};
    // The longest cut is complete but for its F7 and still must not be answered.
    for (size_t n = 0; n < request.size(); ++n)
        EXPECT_EQ(receive(Bytes(request.begin(), request.begin() + n)), 1u) << n;
    EXPECT_TRUE(bridge.common.empty());
    EXPECT_EQ(receive(full), 1u);
    EXPECT_EQ(probe(), 0x33);
    EXPECT_EQ(assistant->groupId.current(), 37u);
    // Offset 5 skips the header and leaves the address and value. Two bytes can't hold the three
    // address bytes, and the function reports 15, as it does for a null pointer.
    EXPECT_EQ(assistant->receiveSysExParameterChange(full.data() + 5, 2), 15u);
    EXPECT_EQ(assistant->receiveSysExParameterChange(nullptr, 5), 15u);
}

TEST_F(AssistantSysEx, MasterVolumeComesFromTheUniversalMessageOfDevice7FOnly) {
    UINT8 const before = read(system().system.param8, 0);
    // Device 10 is not 7F, so the volume has to stay at what was read before.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x10, 0x04, 0x01, 0x00, 0x64, 0xF7}), 1u);
    EXPECT_EQ(read(system().system.param8, 0), before);
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}), 1u);
    EXPECT_EQ(read(system().system.param8, 0), 100);
    // The value is masked to 7 bits; a message of another length is not this one.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0xE5, 0xF7}), 1u);
    EXPECT_EQ(read(system().system.param8, 0), 0x65);
    // Nine bytes instead of eight: had it been accepted, the volume would have become 0x10.
    EXPECT_EQ(receive({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x10, 0x00, 0xF7}), 1u);
    EXPECT_EQ(read(system().system.param8, 0), 0x65);
}

TEST_F(AssistantSysEx, AnIdentityRequestOfDevices0To15IsAnswered) {
    setDevice(16);
    // A request to device 7F gets no answer here, although the reply further down carries 7F as
    // its own device byte.
    EXPECT_EQ(receive({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}), 1u);
    EXPECT_TRUE(sentStartingWith({0xF0, 0x7E}).empty());
    EXPECT_EQ(receive({0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}), 1u);
    auto const replies = sentStartingWith({0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43});
    ASSERT_EQ(replies.size(), 1u);
    // An identity reply is fifteen bytes long, from F0 to F7.
    EXPECT_EQ(replies[0].size(), 15u);
    EXPECT_EQ(replies[0].back(), 0xF7);
}

TEST_F(AssistantSysEx, GmOnInitialisesTheMultiOnlyOutsideVoiceAndOutsideAComparison) {
    Bytes const gmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    auto volume = [&] { return read(system().system.param8, 0); };
    // Volume 90 and a 1 at index 6 differ from the 127 and 0 that an accepted message leaves, so
    // either outcome shows.
    system().system.param8.set(UINT8{90}, 0, false);
    system().system.param8.set(UINT8{1}, 6, false);

    // A part in comparison keeps everything.
    additional().voice.parts[4].param8.set(UINT8{1}, 0, false);
    additional().voice.parts[4].param8.set(UINT8{2}, 0, false);
    ASSERT_EQ(read(additional().voice.parts[4].param8, 0), 2);
    EXPECT_EQ(receive(gmOn), 1u);
    EXPECT_EQ(volume(), 90);
    // The mode goes back the way it came, through edit to off, so that the next case is blocked by
    // the store compare flag alone.
    additional().voice.parts[4].param8.set(UINT8{1}, 0, false);
    additional().voice.parts[4].param8.set(UINT8{0}, 0, false);

    // So does the store compare flag.
    additional().multi.param8.set(UINT8{1}, 6, false);
    EXPECT_EQ(receive(gmOn), 1u);
    EXPECT_EQ(volume(), 90);
    additional().multi.param8.set(UINT8{0}, 6, false);

    part().set(UINT8{0x44}, probeIndex, false);
    EXPECT_EQ(receive(gmOn), 1u);
    EXPECT_EQ(volume(), 127);
    EXPECT_EQ(read(system().system.param8, 6), 0);
    EXPECT_NE(probe(), 0x44); // the part was initialised

    // In voice mode nothing happens.
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    // The accepted message raised the volume to 127, so 90 is written again, and only after the
    // state change, which then can't affect it.
    system().system.param8.set(UINT8{90}, 0, false);
    EXPECT_EQ(receive(gmOn), 1u);
    EXPECT_EQ(volume(), 90);
}

} // namespace
