// What a change of a model leaf does in the editor: edit flags, the voice-change
// handshake, arpeggio types choosing voices, and the voice-mode twins.
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/SystemParameterModel.h"

#include <gtest/gtest.h>

namespace {

// Each test runs on its own new object with its edit flags lowered, so a flag later read as 1 was
// raised by what that test did.
class VornLeafUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        // The object is reference counted: created with new here, given back with Release in
        // TearDown, and never deleted directly.
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        clearEditFlags();
    }
    void TearDown() override { object->Release(); }

    // The value comes back as the return value and the status goes into result, which is dropped.
    // A failed read therefore shows only as an unexpected number in the caller's comparison.
    int get(short block, short parameter, short part) {
        SINT32 result = 0;
        return object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    HRESULT set(short block, short parameter, short part, int value) {
        return object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    // Flags 1 to 3 exist once and are addressed through part 0, while flag 4 has one copy for each
    // of the 16 parts. They are lowered through the same set call that the tests use for edits.
    void clearEditFlags() {
        for (short flag = 1; flag <= 3; ++flag)
            set(215, flag, 0, 0);
        for (short part = 0; part < 16; ++part)
            set(215, 4, part, 0);
    }

    VornIMemAPI_tollan* object = nullptr;
};

TEST_F(VornLeafUpdate, InVoiceModeTheSystemMasterEqAnswersForTheMultisAndRaisesAllAndGlobal) {
    auto* cma = object->vornAssistant()->cmaAssistant();
    object->setVoiceModeFlag(true);
    auto& eq = cma->coreModel.system()->master.eq.param8;
    UINT8 value = 0;
    eq.get(value, 0, false);
    // Adding one makes the write a real change. At 255 the cast wraps to 0, which still differs
    // from the old value.
    UINT8 const changed = static_cast<UINT8>(value + 1);
    eq.set(changed, 0, false);
    UINT8 stored = 0;
    eq.get(stored, 0, false);
    // Stops the test if the leaf did not take the value, since the flag checks below would then
    // prove nothing.
    ASSERT_EQ(stored, changed);
    EXPECT_EQ(get(215, 1, 0), 1); // kAll
    EXPECT_EQ(get(215, 2, 0), 1); // kGlobal
    EXPECT_EQ(get(215, 3, 0), 0); // kMulti
    // Voice mode reads the address of the multi's EQ from the system's.
    EXPECT_EQ(get(42, 1, 0), changed);
}

TEST_F(VornLeafUpdate, AMultiEditRaisesAllAndMultiInMultiMode) {
    ASSERT_EQ(set(47, 12, 5, 0x22), S_OK);
    EXPECT_EQ(get(215, 1, 0), 1);
    EXPECT_EQ(get(215, 3, 0), 1);
    EXPECT_EQ(get(215, 2, 0), 0);
}

// Repeated edits skip the raise of a flag that is already up: a flag cleared
// between edits (by a save, a compare, a new document) must still rise again,
// for the multi's flags and for each part's voice flag.
TEST_F(VornLeafUpdate, AFlagClearedBetweenEditsRisesAgainOnTheNextEdit) {
    int const level = get(59, 10, 2);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The values run 0x20, 0x30, 0x21, 0x31, 0x22, 0x32 over the three rounds, so each write
        // in the loop differs from the one before it.
        ASSERT_EQ(set(47, 12, 5, 0x20 + round), S_OK);
        // The level is read once before the loop and the modulo keeps the result within 0 to 127.
        // A start of 126 gives 127, 0, 1.
        ASSERT_EQ(set(59, 10, 2, (level + 1 + round) % 128), S_OK);
        EXPECT_EQ(get(215, 1, 0), 1);
        EXPECT_EQ(get(215, 3, 0), 1);
        EXPECT_EQ(get(215, 4, 2), 1);
        // Edited again while up: still up, the other parts untouched.
        ASSERT_EQ(set(47, 12, 5, 0x30 + round), S_OK);
        EXPECT_EQ(get(215, 1, 0), 1);
        EXPECT_EQ(get(215, 4, 3), 0);
        clearEditFlags();
        // Proves that the flags really went down; otherwise the next round could pass on flags
        // left over from this one.
        EXPECT_EQ(get(215, 1, 0), 0);
        EXPECT_EQ(get(215, 4, 2), 0);
    }
}

TEST_F(VornLeafUpdate, TheOnlineStateFollowsEveryWriteOfItsValue) {
    // The sequence enters 2 from both 0 and 1 and leaves it towards both, so an answer remembered
    // from an earlier write would be caught.
    for (int value : {0, 2, 1, 2, 0, 2}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(set(216, 3, 0, value), S_OK);
        EXPECT_EQ(object->isOnline(), value == 2);
        // Asked again without a change: the same answer.
        EXPECT_EQ(object->isOnline(), value == 2);
    }
    ASSERT_EQ(set(216, 3, 0, 0), S_OK);
}

TEST_F(VornLeafUpdate, AVoiceChangeInProgressKeepsThePartsVoiceEditFlagDown) {
    // The instrument's handshake: triggers announced by a forced store.
    auto& part = object->vornAssistant()->cmaAssistant()->coreModel.additional()->voice.parts[6].param8;
    part.set(UINT8{0}, 3, true); // kChangeTrigger
    EXPECT_EQ(get(216, 15, 6), 1);     // kVoiceChange
    EXPECT_TRUE(object->isVoiceChangePending(6));
    int const volume = get(59, 10, 6);
    // Picks a value that differs from the present one, so the flag stays down because of the
    // pending change and not because nothing was edited.
    ASSERT_EQ(set(59, 10, 6, volume == 0 ? 1 : 0), S_OK);
    EXPECT_EQ(get(215, 4, 6), 0);

    // Collecting the part numbers checks both that the signal came once and that it named part 6.
    // No event loop runs before the comparison, so the signal has to arrive during the store.
    std::vector<int> changed;
    QObject::connect(object->companion(), &VornQObject_tollan::voiceChanged, [&](int p) { changed.push_back(p); });
    part.set(UINT8{0}, 4, true); // kChangeExecute
    EXPECT_EQ(changed, (std::vector<int>{6}));
    EXPECT_EQ(get(216, 15, 6), 0);
    EXPECT_FALSE(object->isVoiceChangePending(6));
    EXPECT_TRUE(object->waitVoiceChange(6, 0));
    // The same address is edited again after the handshake has ended. Now the flag rises, which
    // shows that only the pending change held it down.
    ASSERT_EQ(set(59, 10, 6, volume), S_OK);
    EXPECT_EQ(get(215, 4, 6), 1);
}

TEST_F(VornLeafUpdate, AnArpeggioTypeOfZeroRestartsThePartsClockButChoosesNoVoice) {
    ASSERT_EQ(set(47, 20, 3, 1), S_OK); // kArpTypeToVoiceSwitch
    ASSERT_EQ(set(54, 3, 3, 0), S_OK);  // kAssignTypeSf3: no type
    int const msb = get(45, 1, 3);
    int const lsb = get(45, 2, 3);
    ASSERT_TRUE(object->voiceChangeTime(3).isNull());
    // The index counts from 0 while the assign types count from 1, so index 2 selects the type
    // written above at parameter 3.
    ASSERT_EQ(set(51, 7, 0, 2), S_OK); // kIndex
    EXPECT_FALSE(object->voiceChangeTime(3).isNull());
    EXPECT_EQ(get(45, 1, 3), msb);
    EXPECT_EQ(get(45, 2, 3), lsb);
    // The test never turned the switch on for part 4, so its clock must stay unset.
    EXPECT_TRUE(object->voiceChangeTime(4).isNull());
    EXPECT_FALSE(object->isStopSend());
}

TEST_F(VornLeafUpdate, AnArpeggioTypeChoosesItsVoiceForThePartThatFollowsIt) {
    ASSERT_EQ(set(47, 20, 2, 1), S_OK);
    ASSERT_EQ(set(51, 7, 0, 0), S_OK);
    // Index 0 already points at this assign type, so here the type write itself brings the voice
    // in, not a change of index.
    ASSERT_EQ(set(54, 1, 2, 6631), S_OK); // kAssignTypeSf1, a type whose voice is 63/0/1
    EXPECT_EQ(get(45, 1, 2), 63);
    EXPECT_EQ(get(45, 2, 2), 0);
    EXPECT_EQ(get(45, 3, 2), 0); // program 1
}

// The slot is looked up by its name at run time, which needs Q_OBJECT and the moc include at the
// end.
class TypeListener : public QObject {
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void typeChanging() { ++calls; }
};

// Only carries an address for the registration. Since connectMemAPI does nothing here, the test
// fills in the address and the connected state by hand.
class BoundProxy : public QObject, public TMemProxy_tollan {
public:
    void process(const Q_UINT8*, int, Q_UINT32) override {}
    void connectMemAPI() override {}
};

TEST_F(VornLeafUpdate, AnEffectTypeTellsItsListenersBeforeItChangesUnlessAWholeVoiceIsWritten) {
    BoundProxy proxy;
    proxy.block = 39;
    proxy.parameter = 3;
    proxy.channel = 0;
    proxy.connected = true;
    TypeListener listener;
    ASSERT_EQ(object->MAPI_connectBeforeTypeChange(&proxy, &listener, SLOT(typeChanging())), S_OK);
    int const type = get(39, 3, 0);
    // A present type of 1 becomes 2 and anything else becomes 1, so the type always changes.
    ASSERT_EQ(set(39, 3, 0, type == 1 ? 2 : 1), S_OK);
    // Once for every announcement of the type leaf the change makes.
    int const told = listener.calls;
    EXPECT_GE(told, 1);

    object->setTypeChangeSignalling(false);
    ASSERT_EQ(set(39, 3, 0, type), S_OK);
    EXPECT_EQ(listener.calls, told);
    // Signalling must be on again before the last write, so that its silence can only come from
    // the removed registration.
    object->setTypeChangeSignalling(true);

    // Another address's type does not reach it; a removed list reaches nothing.
    ASSERT_EQ(object->MAPI_disconnectBeforeTypeChange(&proxy), S_OK);
    EXPECT_EQ(object->MAPI_disconnectBeforeTypeChange(&proxy), E_FAIL);
    ASSERT_EQ(set(39, 3, 0, type == 1 ? 2 : 1), S_OK);
    EXPECT_EQ(listener.calls, told);
}

TEST(VornArpeggioTypeVoices, TheKnownRowsOfTheTable) {
    VornIMemAPI_tollan::TArpeggioTypeVoice v{};
    struct Row {
        UINT32 type;
        UINT32 msb, lsb, program;
    };
    // Programs in the table count from 1, while the part's parameter counts from 0: type 6631 has
    // program 1 here and is read back as 0 from the part.
    for (Row r : {Row{1, 63, 0, 2}, Row{6, 63, 0, 2}, Row{6631, 63, 0, 1}, Row{6633, 63, 0, 1}}) {
        ASSERT_TRUE(VornIMemAPI_tollan::arpeggioTypeVoice(r.type, v)) << r.type;
        EXPECT_EQ(v.msb, r.msb);
        EXPECT_EQ(v.lsb, r.lsb);
        EXPECT_EQ(v.program, r.program);
    }
    // 0 and 6634 lie just outside the valid types, 1 to 6633.
    EXPECT_FALSE(VornIMemAPI_tollan::arpeggioTypeVoice(0, v));
    EXPECT_FALSE(VornIMemAPI_tollan::arpeggioTypeVoice(6634, v));
    int msb63 = 0, general = 0, firstGeneral = 0;
    for (UINT32 t = 1; t <= 6633; ++t) {
        ASSERT_TRUE(VornIMemAPI_tollan::arpeggioTypeVoice(t, v));
        ASSERT_GE(v.program, 1u);
        ASSERT_LE(v.program, 128u);
        if (v.msb == 63) {
            ++msb63;
            EXPECT_TRUE(v.lsb <= 7 || v.lsb == 32) << t;
        } else if (v.msb == 0 && v.lsb == 0) {
            if (!general) firstGeneral = static_cast<int>(t);
            ++general;
        }
    }
    // 6278 and 355 add up to 6633, so every type falls into one of the two groups and no other
    // bank occurs.
    EXPECT_EQ(msb63, 6278);
    EXPECT_EQ(general, 355);
    // Types 1 to 3386 therefore all use msb 63.
    EXPECT_EQ(firstGeneral, 3387);
}

TEST_F(VornLeafUpdate, CorrectionTypesOutsideTheModelAreRefused) {
    EXPECT_EQ(object->MAPI_changeCorrectType(16, 0, false), E_FAIL);
    // 73 is refused and 72 accepted below, which fixes the highest correction type.
    EXPECT_EQ(object->MAPI_changeCorrectType(0, 73, false), E_FAIL);
    EXPECT_EQ(object->MAPI_changeCorrectType(0, 72, false), S_OK);
    EXPECT_EQ(object->MAPI_changeCorrectType(0, 72, true), S_OK);
}

} // namespace

#include "VornLeafUpdateTest.moc"
