// The voice bank table, bank checks, correction of a received selection and
// program and bank stepping of a multi part.
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelResult_Done;

namespace {

// Positions 0 to 10 follow a rule: MSB 63 with the LSB equal to the position, and 128 programs
// each. The stepping tests below walk the banks in this table's order, so moving a row changes
// which bank comes next.
TEST(VoiceBankTable, PairsAndProgramCounts) {
    for (UINT32 p = 0; p <= 10; ++p) {
        EXPECT_EQ(voiceBankSelTable[p].msb, 63) << p;
        EXPECT_EQ(voiceBankSelTable[p].lsb, p) << p;
        EXPECT_EQ(voiceProgramNumberSum[p], 128) << p;
    }
    // From position 11 on, neither the pair nor the program count can be worked out from the
    // position, so these rows are spelled out. Stepping up from 63/10 therefore gives 0/0, 127/0,
    // 63/32, 63/40 and last 63/60.
    struct {
        UINT32 position;
        UINT8 msb, lsb, programs;
    } const rest[] = {{11, 0, 0, 128}, {12, 127, 0, 1}, {13, 63, 32, 64}, {14, 63, 40, 32}, {15, 63, 60, 16}};
    for (auto const& r : rest) {
        EXPECT_EQ(voiceBankSelTable[r.position].msb, r.msb);
        EXPECT_EQ(voiceBankSelTable[r.position].lsb, r.lsb);
        EXPECT_EQ(voiceProgramNumberSum[r.position], r.programs);
    }
}

TEST(VoiceBankTable, Checks) {
    // 63/60 counts as a bank just when the last argument is true; the pairs in the loop below give
    // the same answer with either value.
    EXPECT_FALSE(MultiParameterModel::checkBankSelect(63, 60, false));
    EXPECT_TRUE(MultiParameterModel::checkBankSelect(63, 60, true));
    for (bool multi : {false, true}) {
        EXPECT_FALSE(MultiParameterModel::checkBankSelect(63, 11, multi));
        EXPECT_FALSE(MultiParameterModel::checkBankSelect(0, 1, multi));
        EXPECT_TRUE(MultiParameterModel::checkBankSelect(127, 0, multi));
    }
    UINT32 index = 0, count = 0;
    // The count is the number of banks open to the caller: 15 without the multi bank and 16 with
    // it. Since 63/60 stands last in the table, leaving it out does not shift the other positions.
    EXPECT_TRUE(MultiParameterModel::getBankSelectIndx(63, 40, index, count, false));
    EXPECT_EQ(index, 14u);
    EXPECT_EQ(count, 15u);
    EXPECT_FALSE(MultiParameterModel::getBankSelectIndx(63, 60, index, count, false));
    // A failed search overwrites the index, so the 14 found before is gone and the return value
    // has to be checked before the index is used.
    EXPECT_EQ(index, 0xFFFFFFFFu);
    EXPECT_TRUE(MultiParameterModel::getBankSelectIndx(63, 60, index, count, true));
    EXPECT_EQ(index, 15u);
    EXPECT_EQ(count, 16u);
    EXPECT_TRUE(isDrumVoiceBank(63, 32));
    EXPECT_FALSE(isDrumVoiceBank(63, 60));
}

// Works on part 4 of a served model. The recorder is subscribed after initialize(), so the initial
// values are not among its calls.
class PartBank : public ::testing::Test {
protected:
    void SetUp() override {
        manager = cma_test::makeManager();
        model = std::make_unique<MultiParameterModel>(manager.get(), MultiModelSpec{16, 2, 2});
        ASSERT_EQ(model->startAsLocalServer("", false), ModelResult_Done);
        model->initialize(true);
        model->parts[4].voice.subscribe(&recorder);
    }
    // The recorder is a member declared after the model and is destroyed before it, so it is
    // unsubscribed here while both still exist.
    void TearDown() override {
        model->parts[4].voice.unsubscribe(&recorder);
        model->stop();
    }
    MultiParameterModel::PartNode& part() { return model->parts[4]; }
    // Stores the three values directly, without a bank check, which lets tests place pairs such as
    // 63/11 that are in no table row. The calls are cleared last so that a test counts just the
    // writes of the step it makes.
    void select(UINT8 msb, UINT8 lsb, UINT8 program) {
        part().voice.set(msb, 0, true);
        part().voice.set(lsb, 1, true);
        part().voice.set(program, 2, true);
        recorder.calls.clear();
    }
    void expectSelection(UINT8 msb, UINT8 lsb, UINT8 program) {
        VoiceSelection s = part().currentSelection();
        EXPECT_EQ(s.msb, msb);
        EXPECT_EQ(s.lsb, lsb);
        EXPECT_EQ(s.program, program);
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<MultiParameterModel> model;
    cma_test::RecordingUpdater<UINT8> recorder;
};

TEST_F(PartBank, CurrentPosition) {
    select(63, 32, 0);
    UINT32 count = 0;
    // The position is returned signed here, with -1 for a pair that is no bank, unlike the
    // 0xFFFFFFFF that getBankSelectIndx leaves in its index.
    EXPECT_EQ(part().currentBankSelectIndx(count, false), 13);
    EXPECT_EQ(count, 15u);
    select(63, 60, 0);
    EXPECT_EQ(part().currentBankSelectIndx(count, false), -1);
    EXPECT_EQ(part().currentBankSelectIndx(count, true), 15);
    EXPECT_EQ(count, 16u);
}

// A known bank keeps its pair and the program is cut to its last one: 63/32 has 64 programs, so 70
// becomes 63. An unknown pair is replaced by the one the part holds, here 63/0, while the received
// program stays: 1/1 with 100 gives 63/0 with 100, not the part's own 9.
TEST_F(PartBank, CorrectionOfAReceivedSelection) {
    select(63, 0, 9);
    struct {
        UINT8 msb, lsb, program;
        bool multi;
        UINT8 msbOut, lsbOut, programOut;
    } const cases[] = {
        {63, 32, 70, false, 63, 32, 63}, {127, 0, 5, false, 127, 0, 0},  {63, 40, 31, false, 63, 40, 31},
        {1, 1, 100, false, 63, 0, 100},  {63, 60, 20, true, 63, 60, 15}, {63, 60, 20, false, 63, 0, 20},
    };
    for (auto const& c : cases) {
        UINT8 msb = c.msb, lsb = c.lsb, program = c.program;
        EXPECT_TRUE(part().correctBankSelAndProgramNum(msb, lsb, program, c.multi));
        EXPECT_EQ(msb, c.msbOut);
        EXPECT_EQ(lsb, c.lsbOut);
        EXPECT_EQ(program, c.programOut);
    }
    // The correction works on the caller's variables alone; nothing has been written to the part.
    EXPECT_TRUE(recorder.calls.empty());
    // With a part that holds no bank either, the pair stays as taken and program is 0.
    select(5, 5, 9);
    UINT8 msb = 1, lsb = 2, program = 50;
    // The result is true even when the replacement pair is itself no bank, so it does not tell the
    // caller that the pair is valid.
    EXPECT_TRUE(part().correctBankSelAndProgramNum(msb, lsb, program, false));
    EXPECT_EQ(msb, 5);
    EXPECT_EQ(lsb, 5);
    EXPECT_EQ(program, 0);
}

// The arguments after the step are the multi bank flag and the leave to cross into another bank.
// Program 127 plus 1 is 128, one past the end of 63/0, so the rest of 0 is carried into 63/1. The
// longer form also hands the new selection back through its references.
TEST_F(PartBank, IncrementAcrossBanks) {
    select(63, 0, 127);
    UINT8 msb = 0, lsb = 0, program = 0;
    EXPECT_TRUE(part().incrementProgramNumber(msb, lsb, program, 1, false, true));
    EXPECT_EQ(msb, 63);
    EXPECT_EQ(lsb, 1);
    EXPECT_EQ(program, 0);
    expectSelection(63, 1, 0);
    // Written MSB, LSB, program, in that order.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls[0].index, 0u);
    EXPECT_EQ(recorder.calls[1].index, 1u);
    EXPECT_EQ(recorder.calls[2].index, 2u);

    // Without leave to cross, the last program has nowhere to go: the result is false and not even
    // an unchanged value is written.
    select(63, 0, 127);
    EXPECT_FALSE(part().incrementProgramNumber(1, false, false));
    expectSelection(63, 0, 127);
    EXPECT_TRUE(recorder.calls.empty());

    select(63, 0, 10);
    EXPECT_TRUE(part().incrementProgramNumber(5, false, false));
    expectSelection(63, 0, 15);
}

TEST_F(PartBank, TheMultiBankOnlyWithTheFlag) {
    select(63, 40, 31);
    EXPECT_FALSE(part().incrementProgramNumber(1, false, true));
    expectSelection(63, 40, 31);
    EXPECT_TRUE(part().incrementProgramNumber(1, true, true));
    expectSelection(63, 60, 0);
    // 20 plus 20 is 40, past the last program 31, and no bank follows without the flag. The step
    // stops at 31 and still counts as done because the selection moved; starting from 31 it is
    // refused.
    select(63, 40, 20);
    EXPECT_TRUE(part().incrementProgramNumber(20, false, true));
    expectSelection(63, 40, 31);
}

TEST_F(PartBank, DecrementAcrossBanks) {
    select(63, 0, 0);
    EXPECT_FALSE(part().decrementProgramNumber(1, false, true));
    expectSelection(63, 0, 0);
    EXPECT_TRUE(recorder.calls.empty());
    select(63, 1, 0);
    EXPECT_TRUE(part().decrementProgramNumber(1, false, true));
    expectSelection(63, 0, 127);
    // 3 minus 10 would fall below the bank, and crossing is not allowed, so the step ends at
    // program 0.
    select(63, 1, 3);
    EXPECT_TRUE(part().decrementProgramNumber(10, false, false));
    expectSelection(63, 1, 0);
    // Across the one-program drum bank into 0/0.
    select(63, 32, 0);
    EXPECT_TRUE(part().decrementProgramNumber(2, false, true));
    expectSelection(0, 0, 127);
}

TEST_F(PartBank, SteppingANonBankWritesNothing) {
    select(63, 11, 7);
    UINT8 msb = 0, lsb = 0, program = 0;
    EXPECT_FALSE(part().incrementProgramNumber(msb, lsb, program, 1, true, true));
    EXPECT_FALSE(part().decrementProgramNumber(msb, lsb, program, 1, true, true));
    EXPECT_FALSE(part().incrementBankSelect(true, true));
    EXPECT_FALSE(part().decrementBankSelect(true, true));
    // Even on refusal the references receive the part's current selection, replacing the zeros
    // they were given.
    EXPECT_EQ(msb, 63);
    EXPECT_EQ(lsb, 11);
    EXPECT_EQ(program, 7);
    expectSelection(63, 11, 7);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PartBank, HugeStepSaturates) {
    select(63, 0, 127);
    // 127 + 65535 would wrap to 126 in 16 bits; saturated it runs to the last bank.
    EXPECT_TRUE(part().incrementProgramNumber(0xFFFF, true, true));
    expectSelection(63, 60, 15);
    select(63, 0, 127);
    EXPECT_FALSE(part().incrementProgramNumber(0xFFFF, true, false));
    expectSelection(63, 0, 127);
}

// The second argument allows the program to be fitted to the new bank. 100 fits the 128 programs
// of 0/0 and stays, but 127/0 has one program, so there it becomes 0.
TEST_F(PartBank, BankStepping) {
    select(63, 10, 100);
    EXPECT_TRUE(part().incrementBankSelect(false, true));
    expectSelection(0, 0, 100);
    EXPECT_TRUE(part().incrementBankSelect(false, true));
    expectSelection(127, 0, 0);
    // Without adjusting, the program is neither changed nor written.
    select(63, 10, 100);
    EXPECT_TRUE(part().incrementBankSelect(false, false));
    expectSelection(0, 0, 100);
    // The two calls are the MSB and the LSB.
    EXPECT_EQ(recorder.calls.size(), 2u);
    // Adjusting writes the program even when unchanged.
    select(63, 3, 5);
    EXPECT_TRUE(part().decrementBankSelect(false, true));
    expectSelection(63, 2, 5);
    EXPECT_EQ(recorder.calls.size(), 3u);
}

// The upper edge moves with the multi flag, from 63/40 to 63/60, while the lower edge is 63/0 in
// either case.
TEST_F(PartBank, BankEdges) {
    select(63, 40, 1);
    EXPECT_FALSE(part().incrementBankSelect(false, true));
    expectSelection(63, 40, 1);
    EXPECT_TRUE(part().incrementBankSelect(true, true));
    expectSelection(63, 60, 1);
    EXPECT_FALSE(part().incrementBankSelect(true, true));
    select(63, 0, 1);
    EXPECT_FALSE(part().decrementBankSelect(true, false));
    EXPECT_TRUE(recorder.calls.empty());
    expectSelection(63, 0, 1);
}

} // namespace
