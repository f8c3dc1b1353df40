// The system blocks: layouts and constants, the quick setup chosen by the
// address, the live model written at once, the refusals, and the round trip
// live model -> bulk messages -> re-initialised live model.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterSystem.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bda_system_test {

using BDA_tollan::BDAErr;
using BDA_tollan::BDAErrChecker;
using bda_test::Bytes;
using CMA_tollan::SystemParameterModel;

// Describes one system block for tests that run over all of them: its data size, its address, the
// index handed to the executer, and a function that builds the executer for a given fixture.
struct SystemKind {
    char const* name;
    UINT32 size;
    UINT8 hi, mid, lo, index;
    std::function<std::unique_ptr<BDA_tollan::BulkExecuter>(bda_test::BulkFixture&, UINT32)> make;
};

// Gives the different executer classes one signature, so they fit into the same table. The
// executer gets pointers to the fixture's members and must not outlive the fixture.
template <class E> std::unique_ptr<BDA_tollan::BulkExecuter> systemTestMake(bda_test::BulkFixture& f, UINT32 size) {
    return std::make_unique<E>(&f.jobs, &f.tools, &f.temporary, &f.property, size);
}

std::vector<SystemKind> systemKinds() {
    using namespace BDA_tollan;
    // The part block has index 1, which matches the audio input part that scrambleLive() changes.
    std::vector<SystemKind> kinds = {
        {"common", SYSTEM_COMMON_BLOCK_SIZE, 0x00, 0x00, 0x00, 0, &systemTestMake<BulkExecuterSystemCommon>},
        {"seq", SYSTEM_SEQ_SIZE, 0x00, 0x05, 0x00, 0, &systemTestMake<BulkExecuterSystemSeq>},
        {"meq", SYSTEM_MEQ_SIZE, 0x00, 0x20, 0x00, 0, &systemTestMake<BulkExecuterSystemCommonMeq>},
        {"mef", SYSTEM_MEF_SIZE, 0x00, 0x21, 0x00, 0, &systemTestMake<BulkExecuterSystemCommonMef>},
        {"part ad", SYSTEM_AD_PART_BLOCK_SIZE, 0x00, 0x41, 0x00, 1, &systemTestMake<BulkExecuterSystemPartAd>},
    };
    // The number is in both the address and the index: tuning 5 has its values at 00 35 00 and its
    // name at 00 55 00.
    for (UINT8 n = 0; n < 8; ++n) {
        kinds.push_back({"micro tuning", SYSTEM_MICRO_TUNE_SIZE, 0x00, static_cast<UINT8>(0x30 + n), 0x00, n,
                         &systemTestMake<BulkExecuterSystemMicroTuning>});
        kinds.push_back({"micro tuning name", SYSTEM_MICRO_TUNE_NAME_SIZE, 0x00, static_cast<UINT8>(0x50 + n), 0x00, n,
                         &systemTestMake<BulkExecuterSystemMicroTuningName>});
    }
    for (UINT8 n = 0; n < 3; ++n)
        kinds.push_back({"quick setup", SYSTEM_USER_QUICK_SETUP_SIZE, 0x00, static_cast<UINT8>(0x60 + n), 0x00, n,
                         &systemTestMake<BulkExecuterSystemUserQuickSetup>});
    return kinds;
}

class BulkSystem : public bda_test::BulkFixture {
protected:
    SystemParameterModel& live() { return *core->system(); }

    std::unique_ptr<BDA_tollan::BulkExecuter> make(SystemKind const& kind) {
        auto e = kind.make(*this, kind.size);
        // Without a table around it, the executer has to be given its address and index here
        // before it can be used.
        e->set(BDA_tollan::Address(kind.hi, kind.mid, kind.lo), BDA_tollan::BulkBlockType_Void, kind.index);
        return e;
    }
    // Returns a copy of the first entry with this name, so for a repeated kind the one numbered 0.
    // Tests then change its index or address without affecting the others.
    SystemKind kind(char const* name) {
        for (SystemKind const& k : systemKinds())
            if (std::string(k.name) == name) return k;
        ADD_FAILURE() << name;
        // An unknown name fails the test, and the first entry is returned only so that there is a
        // value to return.
        return systemKinds()[0];
    }

    // Fetches a message and checks its frame on the way: the count in two groups of seven bits,
    // the checksum and the closing F7. Tests that go through here need not repeat these checks.
    Bytes request(BDA_tollan::BulkExecuter& e) {
        BDA_tollan::BulkMessage m;
        EXPECT_EQ(e.getBulkDumpMessageImplement(&m), BDAErrChecker::SUCCESS);
        UINT32 const size = e.getDataSize();
        EXPECT_EQ(m.size(), size + 12u);
        // The checks below index into the message, so they are skipped when the size is wrong.
        if (m.size() != size + 12u) return m;
        EXPECT_EQ((UINT32{m[5]} << 7) | m[6], size);
        EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, size)) << bda_test::hexOf(m);
        EXPECT_EQ(m.back(), 0xF7);
        return m;
    }
    // Cuts off the ten bytes up to the end of the address and the two at the end. An unusably
    // short message gives no data, which the callers notice by the size.
    Bytes dataOf(BDA_tollan::BulkExecuter& e) {
        Bytes const m = request(e);
        if (m.size() < 12) return {};
        return Bytes(m.begin() + 10, m.end() - 2);
    }
    // Stands in for the dump receiver: it compares the count with the message and passes on the
    // data alone. A common block of 64 bytes must announce 52.
    BDAErr receive(BDA_tollan::BulkExecuter& e, Bytes const& message) {
        if (message.size() < 12) return BDAErrChecker::ERROR_MSG_SIZE;
        UINT32 const count = (UINT32{message[5]} << 7) | message[6];
        if (count != message.size() - 12) return BDAErrChecker::ERROR_MSG_SIZE;
        Bytes data(message.begin() + 10, message.begin() + 10 + count);
        return e.setBulkDumpMessage(data.data(), count);
    }

    // Changes the values that the system blocks carry, so that a round trip has something to lose.
    // A parameter changed here but carried by no block would fail the image comparison and has to
    // be set alike on both sides of it.
    void scrambleLive() {
        SystemParameterModel& s = live();
        for (UINT32 i = 0; i <= 41; ++i) bda_test::scrambleParam(s.system.param8, i);
        bda_test::scrambleParam(s.system.param16, 0);
        for (UINT32 i = 0; i <= 1; ++i) bda_test::scrambleParam(s.sequencer.param8, i);
        for (UINT32 i = 0; i < 18; ++i)
            if (i != 7) bda_test::scrambleParam(s.master.eq.param8, i);
        for (UINT32 i = 5; i <= 20; ++i) bda_test::scrambleParam(s.master.effect.param16, i);
        bda_test::scrambleParam(s.master.effect.param8, 0);
        for (UINT32 i = 0; i <= 6; ++i) bda_test::scrambleParam(s.audioInputParts[1].param8, i);
        for (UINT32 n = 0; n < 8; ++n) {
            for (UINT32 i = 0; i < 12; ++i) bda_test::scrambleParam(s.microTunings[n].param8, i);
            // Exactly 20 characters with a one digit number, the full size of the name block. A
            // name cut short or an expected end mark would show.
            std::string name = "Tuning of number " + std::to_string(n) + "!!";
            s.microTunings[n].name.setToServer(name.c_str(), ModelSrv_tollan::ModelPartIndex_All,
                                               s.microTunings[n].name.getRoot(), true);
        }
        for (UINT32 n = 0; n < 3; ++n) {
            for (UINT32 i = 0; i < 4; ++i) bda_test::scrambleParam(s.quickSetups[n].param8, i);
            // Eight characters and the closing zero. Position 7 is the last character and takes
            // the number of the setup.
            char name[9] = "Setup  0";
            name[7] = static_cast<char>('0' + n);
            s.quickSetups[n].name.setToServer(name, ModelSrv_tollan::ModelPartIndex_All, s.quickSetups[n].name.getRoot(),
                                              true);
        }
    }
};

TEST_F(BulkSystem, RoundTripOfEveryBlockGivesIdenticalImages) {
    Bytes const initial = bda_test::imageOf(live());
    scrambleLive();
    // The device number is carried by no block.
    setDeviceNumber(0);
    Bytes const scrambled = bda_test::imageOf(live());
    ASSERT_NE(scrambled, initial);
    std::vector<SystemKind> const kinds = systemKinds();
    std::vector<Bytes> messages;
    // All messages are collected before the model is reset, since they are read from the live
    // values.
    for (SystemKind const& k : kinds) messages.push_back(request(*make(k)));

    live().initialize(false);
    setDeviceNumber(0);
    // The reset must really have removed the changed values, or the dumps would have nothing to
    // restore.
    ASSERT_NE(bda_test::imageOf(live()), scrambled);
    // New executers receive the messages, so nothing kept by those that built them can help.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(receive(*make(kinds[i]), messages[i]), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK) << kinds[i].name;
    Bytes const after = bda_test::imageOf(live());
    // Equal sizes are required first, because the loop indexes both images by the same position.
    // Comparing byte by byte names the place that differs.
    ASSERT_EQ(after.size(), scrambled.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], scrambled[i]) << "image byte " << i;

    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

TEST_F(BulkSystem, CommonRequestConstantsAndUncarriedBytes) {
    // Moves the parameters away from their initial values, so that a constant byte is not mistaken
    // for a parameter that happens to have the same value.
    scrambleLive();
    Bytes const data = dataOf(*make(kind("common")));
    ASSERT_EQ(data.size(), 52u);
    struct Row {
        UINT32 offset;
        UINT8 value;
    };
    // Offsets whose byte is fixed and does not follow the model.
    Row const rows[] = {{7, 0x40}, {8, 0x40}, {18, 0x40}, {25, 0x03}, {35, 0x01}, {36, 0x01},
                        {17, 0x00}, {51, 0x00}, {16, 0}, {19, 0}, {23, 0}, {29, 0}};
    for (Row const& r : rows) EXPECT_EQ(data[r.offset], r.value) << r.offset;
    // Parameters at their bytes, one sample of each run.
    SystemParameterModel& s = live();
    struct Field {
        UINT32 offset, parameter;
    };
    // Within a run, offset and parameter rise together: offset 9 holds parameter 3 and offset 14
    // parameter 8. Checking the ends of a run therefore catches a shift inside it.
    Field const fields[] = {{0, 0}, {1, 1}, {6, 2}, {9, 3}, {14, 8}, {20, 16}, {22, 18}, {24, 19},
                            {26, 20}, {28, 22}, {30, 23}, {34, 27}, {37, 28}, {50, 41}};
    for (Field const& f : fields) EXPECT_EQ(data[f.offset], bda_test::getParam(s.system.param8, f.parameter)) << f.offset;
    UINT8 bits = 0;
    // Parameters 9 to 15 share byte 15, one bit each, starting with the lowest. If only 9 and 11
    // were 1, the byte would be 05.
    for (UINT32 k = 0; k < 7; ++k)
        if (bda_test::getParam(s.system.param8, 9 + k) == 1) bits |= static_cast<UINT8>(1u << k);
    EXPECT_EQ(data[15], bits);
}

TEST_F(BulkSystem, CommonNibbles16) {
    auto e = make(kind("common"));
    Bytes data(52, 0);
    // The model keeps this value within 0 to 2047.
    data[2] = 0x00;
    // Four bits to a byte, highest first: 0, 4, D, 2 make 0x04D2, which is 1234 and inside the
    // range.
    data[3] = 0x04;
    data[4] = 0x0D;
    data[5] = 0x02;
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 52), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(bda_test::getParam(live().system.param16, 0), 0x04D2);
    Bytes const back = dataOf(*e);
    ASSERT_EQ(back.size(), 52u);
    EXPECT_EQ(Bytes(back.begin() + 2, back.begin() + 6), (Bytes{0, 4, 0x0D, 2}));
    // Constant bytes received are ignored, and the device number (not carried) stays.
    setDeviceNumber(5);
    Bytes noisy = back;
    // The same offsets that the request fills with constants. 7F differs from each of those
    // constants, so storing any of these bytes could change the image.
    for (UINT32 i : {7u, 8u, 16u, 17u, 18u, 19u, 23u, 25u, 29u, 35u, 36u, 51u}) noisy[i] = 0x7F;
    Bytes const image = bda_test::imageOf(live());
    ASSERT_EQ(e->setBulkDumpMessage(noisy.data(), 52), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(bda_test::imageOf(live()), image);
}

TEST_F(BulkSystem, MicroTuningSplit8) {
    SystemKind k = kind("micro tuning");
    // Only the index changes; the address still names the first tuning. For this block the index
    // selects the tuning, unlike the quick setup, which goes by the address.
    k.index = 5;
    auto e = make(k);
    // 200 does not fit into seven bits and is sent as 1 * 128 + 72, the bytes 01 48. Parameter 4
    // takes bytes 8 and 9, two for each parameter.
    bda_test::setParam<UINT8>(live().microTunings[5].param8, 4, 200);
    ASSERT_EQ(bda_test::getParam(live().microTunings[5].param8, 4), 200);
    Bytes const data = dataOf(*e);
    ASSERT_EQ(data.size(), 24u);
    EXPECT_EQ(data[8], 0x01);
    EXPECT_EQ(data[9], 0x48);
    Bytes in(24, 0);
    // The high byte stays zero, so each value is simply 64. The first is then replaced by 01 48 to
    // test the joining of both halves.
    for (UINT32 i = 0; i < 12; ++i) in[2 * i + 1] = 0x40; // 64 each
    in[0] = 0x01;
    in[1] = 0x48;
    ASSERT_EQ(e->setBulkDumpMessage(in.data(), 24), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(bda_test::getParam(live().microTunings[5].param8, 0), 200);
    EXPECT_EQ(bda_test::getParam(live().microTunings[5].param8, 11), 64);
}

TEST_F(BulkSystem, QuickSetupChosenByTheAddressNotTheIndex) {
    SystemKind k = kind("quick setup");
    // Address and index disagree on purpose: 62 names the third setup and index 0 the first. Only
    // the third may change.
    k.mid = 0x62;
    k.index = 0;
    auto e = make(k);
    Bytes const s0 = bda_test::imageOf(live().quickSetups[0]);
    Bytes const s1 = bda_test::imageOf(live().quickSetups[1]);
    Bytes data(12, 0);
    // All eight bytes are used and no zero follows in the field, so the reader must not depend on
    // one.
    std::memcpy(data.data(), "Live Set", 8);
    data[8] = 1;
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 12), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    char name[9] = {};
    live().quickSetups[2].name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All,
                                             live().quickSetups[2].name.getRoot(), false);
    EXPECT_STREQ(name, "Live Set");
    EXPECT_EQ(bda_test::imageOf(live().quickSetups[0]), s0);
    EXPECT_EQ(bda_test::imageOf(live().quickSetups[1]), s1);

    // A short name comes back zero-padded.
    std::memcpy(data.data(), "Ab\0xxxxx", 8);
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 12), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    // What follows the zero is not stored either.
    char stored[9];
    // Filled with a value that does not occur in the name, so a byte the read leaves alone would
    // be seen.
    std::memset(stored, 0x55, sizeof stored);
    live().quickSetups[2].name.getFromServer(stored, ModelSrv_tollan::ModelPartIndex_All,
                                             live().quickSetups[2].name.getRoot(), false);
    EXPECT_EQ(Bytes(stored, stored + 9), (Bytes{'A', 'b', 0, 0, 0, 0, 0, 0, 0}));
    Bytes const back = dataOf(*e);
    ASSERT_EQ(back.size(), 12u);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 8), (Bytes{'A', 'b', 0, 0, 0, 0, 0, 0}));

    // 00 63 00 would name a fourth quick setup, which the model does not have.
    k.mid = 0x63;
    auto beyond = make(k);
    Bytes const image = bda_test::imageOf(live());
    // The length is right, so the refusal is for the address alone.
    EXPECT_EQ(beyond->setBulkDumpMessage(data.data(), 12), BDAErrChecker::ERROR_ALL);
    EXPECT_EQ(bda_test::imageOf(live()), image);
}

TEST_F(BulkSystem, DumpWritesTheLiveModelWhileATransferIsCollected) {
    // Sets the fixture up as if a sequence were being collected, with a temporary system model
    // beside the live one. A system block must still write to the live model and leave the
    // temporary one alone.
    temporary = tools.createTemporaryModel();
    tools.initTemporarySystemModel(temporary);
    property.serverModel = false;
    SystemParameterModel* other = tools.getTemporarySystemModel(temporary);
    ASSERT_NE(other, nullptr);
    Bytes const otherImage = bda_test::imageOf(*other);
    auto e = make(kind("seq"));
    Bytes data(22, 0);
    auto* spec = live().sequencer.param8.getSpecification();
    // Picks a value that surely differs from the initial one: the maximum, or the minimum when the
    // parameter already starts at its maximum.
    UINT8 const wanted = spec->maximum(0) != spec->initial(0) ? spec->maximum(0) : spec->minimum(0);
    ASSERT_NE(bda_test::getParam(live().sequencer.param8, 0), wanted);
    // Parameter 0 of the sequencer travels in byte 11 of the 22.
    data[11] = wanted;
    EXPECT_EQ(e->setBulkDumpMessage(data.data(), 22), BDAErrChecker::SUCCESS_RECEIVED_SYSTEM_BULK);
    EXPECT_EQ(bda_test::getParam(live().sequencer.param8, 0), wanted);
    EXPECT_EQ(bda_test::imageOf(*other), otherImage);
}

TEST_F(BulkSystem, WrongLengthIsRefusedAndWritesNothing) {
    for (SystemKind const& k : systemKinds()) {
        auto e = make(k);
        for (UINT32 size : {k.size - 1, k.size + 1, 0u}) {
            // One byte larger than announced, so that even for size 0 the pointer is valid and the
            // refusal can only be for the length.
            Bytes data(size + 1, 0x01);
            Bytes const image = bda_test::imageOf(live());
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), size), BDAErrChecker::ERROR_MSG_SIZE) << k.name << size;
            EXPECT_EQ(bda_test::imageOf(live()), image) << k.name;
            EXPECT_EQ(log.count("Wrong data length. ("), 1) << log.text();
            EXPECT_EQ(log.count("BulkExecuterSystem:"), 1) << log.text();
        }
    }
    tollan_test::LogCapture log;
    Bytes data(21, 0);
    EXPECT_EQ(make(kind("seq"))->setBulkDumpMessage(data.data(), 21), BDAErrChecker::ERROR_MSG_SIZE);
    // The sizes are logged in hex: 22 is 16 and 21 is 15.
    EXPECT_TRUE(log.contains("Wrong data length. (Seq): Correct = [16], Data = [15]")) << log.text();
}

TEST_F(BulkSystem, IndexBeyondTheModelIsRefused) {
    // Large enough for all three blocks. Each call passes the correct length for its kind, so the
    // length check is met and the index is what fails.
    Bytes data(24, 0);
    SystemKind k = kind("micro tuning");
    // There are eight tunings, 0 to 7, so 8 is the first index beyond them.
    k.index = 8;
    EXPECT_EQ(make(k)->setBulkDumpMessage(data.data(), 24), BDAErrChecker::ERROR_ALL);
    SystemKind n = kind("micro tuning name");
    n.index = 8;
    EXPECT_EQ(make(n)->setBulkDumpMessage(data.data(), 20), BDAErrChecker::ERROR_ALL);
    SystemKind a = kind("part ad");
    // Index 1 is the audio input part used in the other tests, and the next one is already
    // refused.
    a.index = 2;
    EXPECT_EQ(make(a)->setBulkDumpMessage(data.data(), 8), BDAErrChecker::ERROR_ALL);
}

} // namespace bda_system_test
