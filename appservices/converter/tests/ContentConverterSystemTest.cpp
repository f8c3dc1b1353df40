// System settings of NEBLA KV and of the JQ line into a system content: the
// record order, every parameter the conversion writes, the micro-tuning names,
// and the refusals (short source, read-only destination, a model without the
// nodes the records come from).
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/EffectConverter.h"
#include "contents/files/Data.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::Data;
using SystemModel = CMA_tollan::SystemParameterModel;

namespace {

using SystemBytes = std::vector<UINT8>;

// Returns a copy, so a snapshot taken before a conversion stays comparable after the conversion
// has changed the Data behind it.
SystemBytes systemBytesOf(Data const& data) { return SystemBytes(data.getPointer(), data.getPointer() + data.getSize()); }

// The source is opened for reading and writing because a conversion rewrites the master effect
// block inside it. The emptiness check keeps memcpy from being called with the null pointer an
// empty vector may return.
std::unique_ptr<Data> sourceOf(SystemBytes const& bytes) {
    auto data = std::make_unique<Data>(ContSrv_tollan::OpenMode_ReadWrite, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
    return data;
}

// Splits converted content into its records (size, then the bytes); false when a
// record runs past the end.
bool splitRecords(SystemBytes const& content, std::vector<SystemBytes>& records) {
    size_t pos = 0;
    while (pos < content.size()) {
        // Inside the loop pos is below content.size(), so the subtraction cannot wrap. One to
        // three bytes left over cannot hold a size field and count as a broken record.
        if (content.size() - pos < 4) return false;
        // The size is big-endian: bytes 0, 0, 1, 4 give 260. Each byte is widened to UINT32 before
        // the shift, since a byte of 0x80 or more shifted by 24 as an int would run into the sign
        // bit.
        UINT32 const size = (UINT32(content[pos]) << 24) | (UINT32(content[pos + 1]) << 16) |
                            (UINT32(content[pos + 2]) << 8) | UINT32(content[pos + 3]);
        pos += 4;
        // The size is compared with what is left rather than added to pos, so a huge size cannot
        // overflow the check. A size of 0 passes and adds an empty record.
        if (content.size() - pos < size) return false;
        records.emplace_back(content.begin() + pos, content.begin() + pos + size);
        pos += size;
    }
    // Empty content also returns true, with no record added, so callers have to check the number
    // of records as well.
    return true;
}

// Gives the node's whole memory image as a vector. The raw image belongs to the caller of
// createMemoryImage, so it is copied first and then handed back to destroyMemoryImage. A null
// image becomes an empty vector.
SystemBytes systemImageOf(ModelSrv_tollan::ModelPart& node) {
    UINT32 size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    SystemBytes bytes;
    if (image) bytes.assign(static_cast<UINT8*>(image), static_cast<UINT8*>(image) + size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return bytes;
}

// Reads one value of a parameter block, with T deduced from the block, so the same helper serves
// param8 and param16. The result starts at 0 and never carries an indeterminate value.
template <class T> T systemValueOf(CMA_tollan::ModelParams<T>& block, UINT32 index) {
    T v = 0;
    block.get(v, index, false);
    return v;
}

// Byte offsets of the blocks inside one source format. Both formats go through the same tests, and
// kv picks the conversion function that belongs to the offsets.
struct SystemLayout {
    char const* name;
    UINT32 size, setting, device, remote, masterEq, masterEffect, sequencer;
    bool kv;
};
// In both layouts the remote byte is the last one: 1555 of 1556 here, 544 of 545 for jq. The
// master effect block starts 20 bytes after the master EQ, which is exactly the length of the EQ
// block.
constexpr SystemLayout kvLayout{"kv", 1556, 96, 1222, 1555, 204, 224, 1241, true};
constexpr SystemLayout jqLayout{"jq", 545, 96, 243, 544, 156, 176, 262, false};

// Every byte the conversion reads, with values inside their parameters' ranges
// and away from the initial values; unread bytes hold a filler.
SystemBytes systemSource(SystemLayout const& l) {
    // The filler makes a wrong offset visible: a conversion that reads a neighbouring unused byte
    // brings in 0x7E instead of the expected value.
    SystemBytes s(l.size, 0x7E);
    UINT8* b = s.data() + l.setting;
    b[0] = 100; // master volume
    b[1] = 70;  // note shift
    // Four digits of four bits each, highest first: 0 * 4096 + 3 * 256 + 15 * 16 + 15 = 1023.
    b[2] = 0, b[3] = 3, b[4] = 15, b[5] = 15; // master tune 1023
    b[6] = 0;   // controller reset
    b[9] = 0, b[10] = 5, b[11] = 127;
    b[14] = 0, b[15] = 0;
    // Every second bit is set, so the expected values alternate between 1 and 0 from index 9 to
    // 16, and a shift by one position would show.
    b[16] = 0x55; // output gains 1&2, 5&6, 9&10, 13&14
    b[21] = 0, b[22] = 0;
    b[25] = 2;
    b[31] = 1;
    b[41] = 2;
    b[48] = 30, b[49] = 95;
    b[52] = 1, b[53] = 5;
    // The last two bytes change places in the model: 44 is expected at index 39 and 45 at index
    // 38. Their different values are what makes the swap testable.
    b[54] = 20, b[55] = 21, b[56] = 22, b[57] = 44, b[58] = 45;
    s[l.device] = 0;
    s[l.remote] = 2;
    s[l.sequencer + 12] = 1;
    // The 20 bytes hold 18 values. Bytes 11 and 15 carry the filler because the model has no place
    // for them, so the values after each move up by one.
    UINT8 const eq[20] = {60, 6, 10, 1, 62, 30, 11, 1, 66, 40, 12, 0x7E, 68, 50, 13, 0x7E, 70, 40, 14, 1};
    std::memcpy(s.data() + l.masterEq, eq, sizeof eq);
    UINT8* fx = s.data() + l.masterEffect;
    fx[0] = 1, fx[1] = 16; // a known type, converted in place
    // Sixteen two-byte parameters, high byte 0 and low bytes 6, 8 and so on up to 36, so no two of
    // them are equal.
    for (UINT32 i = 0; i < 32; ++i) fx[2 + i] = static_cast<UINT8>(i % 2 ? 5 + i : 0);
    fx[34] = 0; // master effect off
    return s;
}

// Each test gets its own manager and converter. The converter is declared after the manager and is
// therefore destroyed first, while the manager it was given still exists.
class SystemConversion : public ::testing::Test {
protected:
    void SetUp() override {
        manager = tollan_test::makeInProcessManager("converter-host");
        // The last number asks for three quick setups, and there is a single micro-tuning node
        // although eight tuning records are written. A smaller model is refused, see
        // ModelWithoutTheRecordNodesIsRefused.
        converter = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works
        // with a converter that is not ready.
        ASSERT_TRUE(converter->isReady());
    }

    // The source is taken as const, yet its master effect block is changed by the call. A test
    // that compares afterwards needs its own copy of the bytes, and a second run should get a
    // fresh source.
    ContSrv_tollan::_ContSrvResult convert(SystemLayout const& l, Data const& source, Data& out) {
        return l.kv ? converter->convertSystemForKv(source, out) : converter->convertSystemForJq(source, out);
    }

    SystemModel& model() { return converter->systemModel(); }
    UINT8 system8(UINT32 index) { return systemValueOf(model().system.param8, index); }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ContentConverter> converter;
};

// ---------------------------------------------------------------- record by record

TEST_F(SystemConversion, RecordsOfBothSiblingsInOrder) {
    // Both formats run through the same converter, so the second pass also starts from nodes the
    // first one has filled.
    for (SystemLayout const& l : {kvLayout, jqLayout}) {
        SCOPED_TRACE(l.name);
        SystemBytes const bytes = systemSource(l);
        auto source = sourceOf(bytes);
        Data out(ContSrv_tollan::OpenMode_Write, 0);
        ASSERT_EQ(convert(l, *source, out), ContSrv_tollan::ContSrvResult_Success);

        std::vector<SystemBytes> records;
        ASSERT_TRUE(splitRecords(systemBytesOf(out), records));
        // system, audio-input part twice, master, 8 micro tunings, sequencer, 3 quick setups
        ASSERT_EQ(records.size(), 16u);

        // The system, master and sequencer nodes still hold the converted values after the call,
        // so their records can be compared with images taken from the converter's own model.
        EXPECT_EQ(records[0], systemImageOf(model().system));

        // The audio-input part is written in its initial state.
        ContentConverter reference(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        // A separate converter supplies the initial images, because the nodes of the tested one
        // have been used by the conversion.
        reference.systemModel().initialize(true);
        EXPECT_EQ(records[1], systemImageOf(reference.systemModel().audioInputParts[0]));
        EXPECT_EQ(records[2], records[1]);

        EXPECT_EQ(records[3], systemImageOf(model().master));

        SystemBytes const tuning = systemImageOf(reference.systemModel().microTunings[0]);
        // "Init Tuning " has 12 characters, so the digit is byte 12 and its terminating zero is
        // byte 13. The image must reach that far before the test touches either.
        ASSERT_GT(tuning.size(), 13u);
        for (UINT32 i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            SystemBytes expected = tuning;
            // The eight records differ from the initial image in this one character only, '1' for
            // the first up to '8' for the last.
            expected[12] = static_cast<UINT8>('1' + i);
            EXPECT_EQ(records[4 + i], expected);
            EXPECT_EQ(std::string(reinterpret_cast<char const*>(records[4 + i].data())),
                      "Init Tuning " + std::to_string(i + 1));
        }

        EXPECT_EQ(records[12], systemImageOf(model().sequencer));
        for (UINT32 q = 0; q < 3; ++q) EXPECT_EQ(records[13 + q], systemImageOf(reference.systemModel().quickSetups[q]));

        // The records carry the converted values: load them into another model.
        ContentConverter reader(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        auto& rs = reader.systemModel();
        // The return value is compared with the record's length: the image must be taken up
        // completely, or the values read below would prove nothing.
        ASSERT_EQ(rs.system.setMemoryImage(records[0].data(), static_cast<UINT32>(records[0].size()), true,
                                           ModelSrv_tollan::ModelPartIndex_All),
                  records[0].size());
        struct Expect {
            UINT32 index;
            UINT8 value;
        } const expected[] = {
            {0, 100}, {1, 70},  {2, 0},   {3, 0},   {4, 5},   {5, 127}, {6, 0},   {7, 0},   {8, 0},
            {9, 1},   {10, 0},  {11, 1},  {12, 0},  {13, 1},  {14, 0},  {15, 1},  {16, 0},  {17, 0},
            {18, 0},  {19, 2},  {20, 0},  {21, 0},  {22, 0},  {23, 1},  {24, 0},  {25, 0},  {26, 0},
            {27, 91}, {28, 90}, {29, 89}, {30, 2},  {31, 1},  {32, 5},  {33, 30}, {34, 95}, {35, 20},
            {36, 21}, {37, 22}, {38, 45}, {39, 44}, {40, 86}, {41, 87}, {42, 0},  {44, 1},  {45, 0},
        };
        // Indexes 27 to 29, 40 and 41 expect 91, 90, 89, 86 and 87, which no byte of the source
        // holds, so the conversion has to supply them. Index 43 is left out here and checked
        // against its initial value below.
        for (auto const& e : expected) EXPECT_EQ(systemValueOf(rs.system.param8, e.index), e.value) << "index " << e.index;
        EXPECT_EQ(systemValueOf(rs.system.param16, 0), 1023);
        // Not written: the model's initial values.
        for (UINT32 index : {43u, 46u, 47u})
            EXPECT_EQ(systemValueOf(rs.system.param8, index), CMA_tollan::systemParam8Spec[index].initial) << index;

        ASSERT_EQ(rs.sequencer.setMemoryImage(records[12].data(), static_cast<UINT32>(records[12].size()), true,
                                              ModelSrv_tollan::ModelPartIndex_All),
                  records[12].size());
        // Comes from byte 12 of the sequencer block, the only byte of that block the test source
        // sets.
        EXPECT_EQ(systemValueOf(rs.sequencer.param8, 0), 1);

        // Master EQ as the source has it, the low frequency 6 kept under a peak
        // low shape; the master effect switch from its block.
        UINT8 const eq[18] = {60, 6, 10, 1, 62, 30, 11, 1, 66, 40, 12, 68, 50, 13, 70, 40, 14, 1};
        for (UINT32 i = 0; i < 18; ++i) EXPECT_EQ(systemValueOf(model().master.eq.param8, i), eq[i]) << "eq " << i;
        EXPECT_EQ(systemValueOf(model().master.effect.param8, 0), 0);

        // The master effect block was converted in place before it was written.
        ContSrv_tollan::EffectConverter::ConvertionInfomation info;
        ASSERT_EQ(ContSrv_tollan::EffectConverter::getConvertionInfomation(info, 1, 16),
                  ContSrv_tollan::ContSrvResult_Success);
        SystemBytes const after = systemBytesOf(*source);
        EXPECT_EQ(after[l.masterEffect], info.msb);
        EXPECT_EQ(after[l.masterEffect + 1], info.lsb);
        // Nothing else of the source changes.
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The range is the two type bytes and the 32 parameter bytes. The effect switch at
            // offset 34 lies just outside it and must come through unchanged.
            if (i >= l.masterEffect && i < l.masterEffect + 34) continue;
            ASSERT_EQ(after[i], bytes[i]) << "byte " << i;
        }
    }
}

TEST_F(SystemConversion, AppendsAfterWhatTheDestinationHolds) {
    auto source = sourceOf(systemSource(kvLayout));
    Data out(ContSrv_tollan::OpenMode_Write, 0);
    UINT8 const head[3] = {9, 8, 7};
    out.write(head, 3);
    ASSERT_EQ(converter->convertSystemForKv(*source, out), ContSrv_tollan::ContSrvResult_Success);
    SystemBytes const all = systemBytesOf(out);
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(SystemBytes(all.begin(), all.begin() + 3), SystemBytes(head, head + 3));
    std::vector<SystemBytes> records;
    // The three leading bytes have to be cut off first. Taken as part of a size field, 9, 8, 7
    // would announce a record far longer than the content.
    ASSERT_TRUE(splitRecords(SystemBytes(all.begin() + 3, all.end()), records));
    EXPECT_EQ(records.size(), 16u);
}

// ---------------------------------------------------------------- single values

TEST_F(SystemConversion, MasterTune) {
    struct Case {
        UINT8 digits[4];
        UINT16 expected;
    } const cases[] = {
        {{0, 4, 0, 0}, 1024},
        {{0, 3, 15, 15}, 1023},
        {{1, 0, 0, 0}, 2047},   // 4096, lowered by the range
        {{0, 0x14, 0x1F, 0x12}, 4 * 256 + 15 * 16 + 2}, // only the low digit of each later byte counts
        {{16, 0, 0, 0}, 2047},  // beyond 16 bits: still the top, not wrapped to 0
        {{255, 15, 15, 15}, 2047},
    };
    for (auto const& c : cases) {
        ContentConverter::nebla_kv_system_setting_param_t block{};
        // The digits are bytes 2 to 5 of the setting block. In the fourth case 0x14, 0x1F and 0x12
        // count as 4, 15 and 2, giving 1266, while the first digit counts in full: 16 * 4096 =
        // 65536 would become 0 in 16 bits if it were narrowed before the limit is applied.
        std::memcpy(block.byte + 2, c.digits, 4);
        converter->setModelSystemSetting(model().system, &block);
        EXPECT_EQ(systemValueOf(model().system.param16, 0), c.expected)
            << +c.digits[0] << " " << +c.digits[1] << " " << +c.digits[2] << " " << +c.digits[3];
    }
}

TEST_F(SystemConversion, PowerOnModeAndFootSwitchLimits) {
    struct Case {
        UINT8 powerOn, expectedPowerOn, fs, expectedFs;
    } const cases[] = {{7, 0, 100, 88}, {3, 3, 95, 95}, {4, 0, 96, 88}, {0, 0, 0, 0}};
    // Values beyond the limit are replaced, not lowered to it: a power-on mode of 4 becomes 0
    // while 3 stays, and a foot switch number of 96 becomes 88 while 95 stays.
    for (auto const& c : cases) {
        ContentConverter::nebla_kv_system_setting_param_t block{};
        block.byte[31] = c.powerOn;
        block.byte[49] = c.fs;
        converter->setModelSystemSetting(model().system, &block);
        EXPECT_EQ(system8(23), c.expectedPowerOn) << +c.powerOn;
        EXPECT_EQ(system8(34), c.expectedFs) << +c.fs;
    }
}

TEST_F(SystemConversion, RemoteAndDeviceBlocks) {
    struct Case {
        UINT8 remote, daw;
    } const cases[] = {{1, 0}, {2, 1}, {0, 0}, {3, 0}};
    // The remote byte is a selection, not a switch: of the values 0 to 3 only 2 turns parameter 44
    // on.
    for (auto const& c : cases) {
        ContentConverter::nebla_kv_system_remote_param_t remote{c.remote};
        converter->setModelSystemSetting(model().system, &remote);
        EXPECT_EQ(system8(44), c.daw) << +c.remote;
    }
    ContentConverter::nebla_kv_system_device_param_t device{0};
    converter->setModelSystemSetting(model().system, &device);
    EXPECT_EQ(system8(42), 0);
    device.bulkReceiveSwitch = 1;
    converter->setModelSystemSetting(model().system, &device);
    EXPECT_EQ(system8(42), 1);
    UINT8 const deviceNumber = system8(43);
    // The cast picks the overload, since a bare nullptr would fit the setting, remote and device
    // versions alike. A null block has to leave the device number as it was.
    converter->setModelSystemSetting(model().system, static_cast<ContentConverter::nebla_kv_system_device_param_t const*>(nullptr));
    EXPECT_EQ(system8(43), deviceNumber);
}

// ---------------------------------------------------------------- refusals

TEST_F(SystemConversion, ShortSourceIsRefusedWithNothingWritten) {
    for (SystemLayout const& l : {kvLayout, jqLayout}) {
        // One byte less cuts off just the remote byte. With remote - 100, the other blocks still
        // begin inside the source, so a check of their offsets alone would not be enough. All
        // three sizes are UINT32, as the braced list needs one type.
        for (UINT32 size : {l.size - 1, 0u, l.remote - 100}) {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(size));
            SystemBytes bytes = systemSource(l);
            bytes.resize(size);
            auto source = sourceOf(bytes);
            Data out(ContSrv_tollan::OpenMode_Write, 0);
            EXPECT_EQ(convert(l, *source, out), ContSrv_tollan::ContSrvResult_ShortRead);
            EXPECT_EQ(out.getSize(), 0u);
            EXPECT_EQ(systemBytesOf(*source), bytes); // not even the effect block was touched
        }
    }
}

TEST_F(SystemConversion, ReadOnlyDestinationIsRefusedWithSourceUntouched) {
    SystemBytes const bytes = systemSource(kvLayout);
    auto source = sourceOf(bytes);
    Data out(ContSrv_tollan::OpenMode_Read, 0);
    // The untouched source shows that the destination is checked before the effect block is
    // converted in place. The other order would leave a changed source behind a refused
    // conversion.
    EXPECT_EQ(converter->convertSystemForKv(*source, out), ContSrv_tollan::ContSrvResult_WriteRefused);
    EXPECT_EQ(out.getSize(), 0u);
    EXPECT_EQ(systemBytesOf(*source), bytes);
}

TEST_F(SystemConversion, ModelWithoutTheRecordNodesIsRefused) {
    struct Case {
        CMA_tollan::SystemModelSpec spec;
    } const cases[] = {{{1, 0, 1, 3}}, {{1, 1, 0, 3}}, {{1, 1, 1, 2}}};
    // Each case takes one node away from the {1, 1, 1, 3} the fixture uses. The source is
    // complete, so the refusal can only come from the model.
    for (auto const& c : cases) {
        ContentConverter small(manager.get(), c.spec);
        auto source = sourceOf(systemSource(jqLayout));
        Data out(ContSrv_tollan::OpenMode_Write, 0);
        EXPECT_EQ(small.convertSystemForJq(*source, out), ContSrv_tollan::ContSrvResult_OutOfRange);
        EXPECT_EQ(out.getSize(), 0u);
    }
}

TEST_F(SystemConversion, ConvertsAgainFromTheInitialState) {
    // A second conversion starts from initialised nodes: values the first one
    // wrote and the second source does not name are gone.
    auto first = sourceOf(systemSource(kvLayout));
    Data out1(ContSrv_tollan::OpenMode_Write, 0);
    ASSERT_EQ(converter->convertSystemForKv(*first, out1), ContSrv_tollan::ContSrvResult_Success);
    SystemBytes zero(kvLayout.size, 0);
    auto second = sourceOf(zero);
    Data out2(ContSrv_tollan::OpenMode_Write, 0);
    ASSERT_EQ(converter->convertSystemForKv(*second, out2), ContSrv_tollan::ContSrvResult_Success);
    std::vector<SystemBytes> records;
    ASSERT_TRUE(splitRecords(systemBytesOf(out2), records));
    ASSERT_EQ(records.size(), 16u);
    // Record 11 is the last of the tunings, which start at record 4. Its digit is 8 again, so the
    // numbering begins anew with each conversion.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(records[11].data())), "Init Tuning 8");
    EXPECT_EQ(system8(0), 0);
    EXPECT_EQ(systemValueOf(model().system.param16, 0), 0);
}

} // namespace
