// What leaves the controller toward the instrument: the system-exclusive recipes
// with their device nibble and message record, the tone-generator commands with
// their records and buffers, the source numbers of channel messages, and the
// notices. A recording bridge keeps a copy of every call.
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/controller/TgMidiCommand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace CMA_tollan;

namespace {

using Bytes = std::vector<UINT8>;

// Comparing these strings instead of the vectors makes a failed expectation print readable bytes:
// {0xF0, 0x43} becomes "F0 43 ", and an empty vector becomes an empty string.
std::string hex(Bytes const& bytes) {
    std::string s;
    // Two digits, the blank and the terminating null fill these four bytes exactly; a longer
    // format would be cut short by snprintf.
    char b[4];
    for (UINT8 v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", unsigned(v));
        s += b;
    }
    return s;
}

// The left operand is taken by value and extended, so the caller's vector stays as it was and
// calls can be nested, as parameterChange does.
Bytes cat(Bytes a, Bytes const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One recorded call to the bridge. The kind says which fields mean something; the others keep
// their zero defaults, so a test should check the kind before it trusts a zero.
struct Call {
    enum Kind { Tg, Channel, Common, Bda, Smp };
    explicit Call(Kind k) : kind(k) {}
    Kind kind;
    UINT32 command = 0;
    // The pointer exactly as the tools passed it, kept for comparing addresses. What it points to
    // may already be emptied or reused when a test looks, so contents are read from bytes instead.
    const unsigned char* data = nullptr;
    Bytes bytes; // Tg: the block or records; Channel, Common: the message bytes
    UINT32 recordLength = 0;
    // recordKind is read out of the message record itself, while passedKind is the argument that
    // came beside it. The two are independent: a channel message forwarded with kind 6 still
    // carries 8 in its record.
    UINT32 recordKind = 0;
    UINT32 passedKind = 0;
    unsigned short id = 0;
};

// Reads a message record as the editor's sink does: u32 length and u32 kind at
// offset 28, length - 4 message bytes from offset 36, never past the holder's end.
void readRecord(EvtSrv_tollan::MemoryHolder const& m, Call& call) {
    UINT32 const end = m.getSizeIncludeHeader();
    // The two header words occupy offsets 28 to 35, so a holder that ends before 36 cannot supply
    // them. The failure is recorded and the call keeps empty bytes.
    if (end < 36) {
        ADD_FAILURE() << "record header missing";
        return;
    }
    std::memcpy(&call.recordLength, m.convertToPointer(28), 4);
    std::memcpy(&call.recordKind, m.convertToPointer(32), 4);
    // The length counts the kind word as well as the message, which is why 4 comes off: the
    // 15-byte identity reply has length 19. A length under 4 is taken as no message bytes.
    UINT32 n = call.recordLength >= 4 ? call.recordLength - 4 : 0;
    if (36 + n > end) {
        // ADD_FAILURE does not stop the test, so n is clipped to what the holder has and the bytes
        // that do exist can still be compared.
        ADD_FAILURE() << "record length " << call.recordLength << " beyond the holder's " << end << " bytes";
        n = end - 36;
    }
    call.bytes.assign(m.convertToPointer(36), m.convertToPointer(36) + n);
}

// Addresses are compared as integers because ordering pointers into unrelated blocks has no
// defined result in C++. The end address counts as inside, so a pointer to the end of a buffer
// gives an empty copy and not four bytes from behind the last record.
bool within(const unsigned char* p, TGInterfaceBuffer* b) {
    auto const at = reinterpret_cast<std::uintptr_t>(p);
    return at >= reinterpret_cast<std::uintptr_t>(b->getPointer()) &&
           at <= reinterpret_cast<std::uintptr_t>(b->getEndPointer());
}

// Stands in for the real bridge and copies what it is given during the call. That timing matters:
// the tools empty their buffers once a command has been handed over, so a test that read them
// afterwards would find no records.
class RecordingBridge : public SendMessageBridge {
public:
    // The command carries no length, so the length is worked out from where the pointer lies: up
    // to the end of a known buffer, or four bytes otherwise. A pointer to the second piece of a
    // bulk therefore copies from that piece to the buffer's end. A null pointer leaves bytes
    // empty.
    void sendTgCommand(UINT32 command, const unsigned char* data) override {
        Call c{Call::Tg};
        c.command = command;
        c.data = data;
        if (data) {
            // Records of one of the tools' buffers run to its end; any other block is 4 bytes.
            const unsigned char* last = data + 4;
            // The list starts with the caller's buffer, which is null in most tests; the loop
            // below has to skip null entries for that reason.
            std::vector<TGInterfaceBuffer*> buffers = {extra};
            if (tools)
                buffers.insert(buffers.end(), {tools->commonTgiBuffer(), tools->voiceTgiBuffer(),
                                               tools->waveformTgiBuffer()});
            for (TGInterfaceBuffer* b : buffers)
                if (b && within(data, b)) last = b->getEndPointer();
            c.bytes.assign(data, last);
        }
        // The call is stored before the answer is written, so the record shows the query as it was
        // sent and not the reply that replaces it.
        calls.push_back(std::move(c));
        // The reply to this query comes back in the same four bytes that carried it. The bridge
        // overwrites them through the const pointer, and sendGetQrtValue takes its two results
        // from there after the call returns.
        if (answer && command == tgiGetQrtValueCommand)
            std::memcpy(const_cast<unsigned char*>(data), answer, 4);
    }
    // The record is decoded at once into plain bytes; the holder itself is kept as well when a
    // test wants to read it again after later messages have been built.
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder& message, UINT32 kind) override {
        Call c{Call::Channel};
        c.passedKind = kind;
        readRecord(message, c);
        keep(message);
        calls.push_back(std::move(c));
    }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) override {
        Call c{Call::Common};
        readRecord(message, c);
        keep(message);
        calls.push_back(std::move(c));
    }
    void sendBdaMessage(unsigned short id) override {
        Call c{Call::Bda};
        c.id = id;
        calls.push_back(std::move(c));
    }
    void sendSmpMessage(unsigned short id) override {
        Call c{Call::Smp};
        c.id = id;
        calls.push_back(std::move(c));
    }

    void keep(EvtSrv_tollan::MemoryHolder& message) {
        if (keepHolders) held.push_back(std::make_unique<EvtSrv_tollan::MemoryHolder>(message));
    }

    // Set by the fixture after construction, since the tools themselves need the bridge first.
    // Without it the bridge cannot recognise the tools' buffers and would copy four bytes of an
    // 8-byte record.
    SendMessageTools* tools = nullptr;
    // Must point to a live buffer whenever a command is sent, because the bridge asks it for its
    // bounds on each command that carries data.
    TGInterfaceBuffer* extra = nullptr; // a caller's buffer whose records are copied to its end
    const unsigned char* answer = nullptr;
    bool keepHolders = false;
    std::vector<Call> calls;
    std::vector<std::unique_ptr<EvtSrv_tollan::MemoryHolder>> held;
};

// Wires real state tools to the recording bridge. The tools member is declared last because it is
// built from the addresses of the four before it, and members are constructed in order of
// declaration and destroyed in reverse.
class SendTools : public ::testing::Test {
protected:
    void SetUp() override { bridge.tools = &tools; }
    // The tests below fix what a setting means: 0 to 15 appear as the device nibble, 16 sends with
    // nibble 0, and 17, 18 and 255 stop system-exclusive output.
    void setDevice(UINT8 setting) {
        device.update(nullptr, setting, DeviceIdManagementTool::Index_DeviceNumber);
    }
    // Writes the running number into the first two bytes, low byte first, so that records stay
    // distinguishable beyond 256: record 255 starts FF 00 and record 256 starts 00 01. A piece cut
    // at the wrong record then shows up in the comparison.
    static void addRecords(TGInterfaceBuffer* buffer, UINT32 n) {
        for (UINT32 i = 0; i < n; ++i)
            buffer->addParameInterface(UINT8(i), UINT8(i >> 8), 0xA5, 0x5A, UINT32(0x01020300 + (i & 0xFF)));
    }
    static Bytes contents(TGInterfaceBuffer* buffer) {
        return Bytes(buffer->getPointer(), buffer->getPointer() + buffer->getSize());
    }
    // Checks the write position as well as the size. Records begin at offset 28, so an emptied
    // buffer must stand at 28; at 0, the next record would land in the header area.
    static void expectEmpty(TGInterfaceBuffer* buffer, char const* what) {
        EXPECT_EQ(buffer->getSize(), 0u) << what;
        EXPECT_EQ(buffer->tell(), 28u) << what;
    }

    ActionStateManagementTool action;
    RecevedMidiCtrlManagementTool received{16, 0};
    DeviceIdManagementTool device{nullptr};
    RecordingBridge bridge;
    SendMessageTools tools{&bridge, &action, &received, &device};
};

// Builds the whole expected message around an address and its data. Device 3 with 0A 00 01 05
// gives F0 43 13 7F 03 0A 00 01 05 F7, ten bytes, whose record length is then 14.
Bytes parameterChange(UINT8 device, Bytes const& addressAndData) {
    return cat(cat({0xF0, 0x43, UINT8(0x10 | device), 0x7F, 0x03}, addressAndData), {0xF7});
}

// ---- system-exclusive recipes ------------------------------------------------------

struct SysExRow {
    char const* name;
    std::function<void(SendMessageTools&)> send;
    Bytes addressAndData;
};

// Built once, on first use. When adding a recipe, keep it to one message per call, because the
// first test below expects exactly one per row. The two change notices also rely on no mode change
// being pending, since that would swallow one of them.
std::vector<SysExRow> const& sysExRows() {
    static std::vector<SysExRow> const rows = {
        {"sendSysEx",
         [](SendMessageTools& t) { t.sendSysEx(0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07); },
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
        {"PartSetControl",
         [](SendMessageTools& t) { t.sendSysExPartSetControl(5); },
         {0x0D, 0x00, 0x00, 0x05}},
        {"MasterNumberSelect",
         [](SendMessageTools& t) { t.sendSysExMasterNumberSelect(0x12); },
         {0x0A, 0x00, 0x00, 0x12}},
        {"ModeChange", [](SendMessageTools& t) { t.sendSysExModeChange(1); }, {0x0A, 0x00, 0x01, 0x01}},
        {"CompareMode", [](SendMessageTools& t) { t.sendSysExCompareMode(2); }, {0x0A, 0x00, 0x02, 0x02}},
        {"SampleAuditionMode",
         [](SendMessageTools& t) { t.sendSysExSampleAuditionMode(1); },
         {0x0A, 0x00, 0x03, 0x01}},
        {"QuickSetupNumber",
         [](SendMessageTools& t) { t.sendSysExQuickSetupNumber(3); },
         {0x70, 0x02, 0x00, 0x03}},
        {"GeneralOperateModeChange",
         [](SendMessageTools& t) { t.sendSysExGeneralOperateModeChange(0); },
         {0x70, 0x06, 0x00, 0x00}},
        {"StoreInformationMessage",
         [](SendMessageTools& t) { t.sendSysExGeneralOperateStoreInformationMessage(1, 2, 3); },
         {0x70, 0x00, 0x00, 0x01, 0x02, 0x03}},
        {"CopyMixVoice",
         [](SendMessageTools& t) { t.sendSysExGeneralOperateCopyMixVoice(4); },
         {0x70, 0x00, 0x03, 0x04}},
        {"ChangeMix", [](SendMessageTools& t) { t.sendSysExGeneralOperateChangeMix(); }, {0x70, 0x00, 0x04}},
        {"ChangeVoice",
         [](SendMessageTools& t) { t.sendSysExGeneralOperateChangeVoice(); },
         {0x70, 0x00, 0x05}},
        {"StoreSystem",
         [](SendMessageTools& t) { t.sendSysExGeneralOperateStoreSystem(); },
         {0x70, 0x00, 0x07}},
        {"FavoriteFlag",
         [](SendMessageTools& t) { t.sendSysExFavoriteOperateFavoriteFlag(63, 8, 100, 1); },
         {0x71, 0x0A, 0x64, 0x01}},
    };
    return rows;
}

TEST_F(SendTools, SysExRecipesCarryTheDeviceNibbleAndTheirRecord) {
    struct Device {
        UINT8 setting;
        UINT8 nibble;
    };
    // Setting 16 is the case to watch: its low nibble is used with the fixed 0x10, giving 0x10 as
    // the third byte, the same as for setting 0. The settings 5 and 15 give 0x15 and 0x1F.
    for (Device const d : {Device{0, 0}, Device{5, 5}, Device{15, 15}, Device{16, 0}}) {
        setDevice(d.setting);
        for (SysExRow const& row : sysExRows()) {
            bridge.calls.clear();
            row.send(tools);
            ASSERT_EQ(bridge.calls.size(), 1u) << row.name << " device " << int(d.setting);
            Call const& c = bridge.calls[0];
            Bytes const expected = parameterChange(d.nibble, row.addressAndData);
            EXPECT_EQ(c.kind, Call::Common) << row.name;
            EXPECT_EQ(hex(c.bytes), hex(expected)) << row.name << " device " << int(d.setting);
            // Four more than the message, because the record length includes the kind word.
            // ChangeMix, with three address bytes, makes 9 message bytes and a length of 13.
            EXPECT_EQ(c.recordLength, expected.size() + 4) << row.name;
            EXPECT_EQ(c.recordKind, 9u) << row.name;
        }
    }
}

// The device setting gates system-exclusive messages alone. Even the identity reply, which has no
// device nibble, is held back, while control changes and damp take the tone-generator path and
// pass.
TEST_F(SendTools, DeviceOffSendsNoSystemExclusiveButToneGeneratorCommandsStillGo) {
    for (UINT8 setting : {UINT8(17), UINT8(18), UINT8(255)}) {
        setDevice(setting);
        bridge.calls.clear();
        for (SysExRow const& row : sysExRows())
            row.send(tools);
        tools.sendSysExIdentityReply(2, 0x12);
        EXPECT_TRUE(bridge.calls.empty()) << "device setting " << int(setting);

        tools.sendControlChange(7, 100, 37, 2);
        tools.sendDamp(1);
        ASSERT_EQ(bridge.calls.size(), 2u) << int(setting);
        EXPECT_EQ(bridge.calls[0].kind, Call::Tg);
        EXPECT_EQ(bridge.calls[1].kind, Call::Tg);
    }
}

// A null device tool must act like a device that is switched off, not like device 0, and must not
// be dereferenced by a recipe.
TEST_F(SendTools, WithoutADeviceToolNoSystemExclusiveLeaves) {
    SendMessageTools bare(&bridge, &action, &received, nullptr);
    for (SysExRow const& row : sysExRows())
        row.send(bare);
    bare.sendSysExIdentityReply(0, 1);
    EXPECT_TRUE(bridge.calls.empty());
}

// Data bytes are cut at the first one of 0x80 or more, and whatever follows is dropped even if it
// is valid: 5, 0x80, 7, 7 sends just the 5. If the very first data byte is out of range, the
// message still goes with its address alone. A bad address byte stops the message altogether.
TEST_F(SendTools, SendSysExDataStopsAtTheFirstByteWithTheTopBitSet) {
    struct Row {
        UINT8 a[3];
        UINT8 d[4];
        Bytes expected; // address and data; empty: nothing sent
    };
    Row const rows[] = {
        {{0x0A, 0x00, 0x01}, {5, 0x80, 7, 7}, {0x0A, 0x00, 0x01, 0x05}},
        {{0x0A, 0x00, 0x01}, {1, 2, 3, 4}, {0x0A, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04}},
        {{0x0A, 0x00, 0x01}, {1, 2, 0xFF, 4}, {0x0A, 0x00, 0x01, 0x01, 0x02}},
        {{0x0A, 0x00, 0x01}, {0x80, 1, 2, 3}, {0x0A, 0x00, 0x01}},
        {{0x7F, 0x7F, 0x7F}, {0x7F, 0xC0, 0, 0}, {0x7F, 0x7F, 0x7F, 0x7F}},
        // An address byte of 0x80 or more would end the message at the instrument.
        {{0x8A, 0x00, 0x01}, {5, 6, 7, 8}, {}},
        {{0x0A, 0x00, 0xF7}, {5, 6, 7, 8}, {}},
    };
    setDevice(3);
    for (Row const& r : rows) {
        bridge.calls.clear();
        tools.sendSysEx(r.a[0], r.a[1], r.a[2], r.d[0], r.d[1], r.d[2], r.d[3]);
        if (r.expected.empty()) {
            EXPECT_TRUE(bridge.calls.empty()) << hex({r.a[0], r.a[1], r.a[2]});
            continue;
        }
        ASSERT_EQ(bridge.calls.size(), 1u) << hex(r.expected);
        EXPECT_EQ(hex(bridge.calls[0].bytes), hex(parameterChange(3, r.expected)));
    }

    // The data bytes it leaves out default to the end marker.
    bridge.calls.clear();
    tools.sendSysEx(0x0A, 0x00, 0x01, 0x07);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(hex(bridge.calls[0].bytes), hex(parameterChange(3, {0x0A, 0x00, 0x01, 0x07})));
}

// Unlike sendSysEx, which shortens the message, these recipes send nothing when a value is out of
// range, so the instrument does not receive a command with its parameter cut off. For the
// favourite flag, bank 63/0 with program 0 is a valid address, which leaves 0x80 as the reason for
// refusal.
TEST_F(SendTools, AValueWithTheTopBitSetIsRefusedByTheFixedRecipes) {
    std::function<void()> const sends[] = {
        [&] { tools.sendSysExModeChange(0x80); },
        [&] { tools.sendSysExPartSetControl(0xFF); },
        [&] { tools.sendSysExGeneralOperateStoreInformationMessage(1, 0x90, 3); },
        [&] { tools.sendSysExFavoriteOperateFavoriteFlag(63, 0, 0, 0x80); },
        [&] { tools.sendSysExIdentityReply(2, 0x80); },
    };
    for (auto const& send : sends)
        send();
    EXPECT_TRUE(bridge.calls.empty());
}

// notifyModeChange(true) arms a one-shot flag. The next ChangeVoice or ChangeMix clears it in
// place of sending, and the one after that goes out normally.
TEST_F(SendTools, AModeChangeSwallowsTheNextChangeNoticeOnly) {
    setDevice(16);
    Bytes const changeVoice = parameterChange(0, {0x70, 0x00, 0x05});
    Bytes const changeMix = parameterChange(0, {0x70, 0x00, 0x04});

    tools.notifyModeChange(true);
    tools.sendSysExGeneralOperateChangeVoice();
    EXPECT_TRUE(bridge.calls.empty());
    tools.sendSysExGeneralOperateChangeVoice();
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(hex(bridge.calls[0].bytes), hex(changeVoice));

    // Either notice takes the flag; other messages leave it.
    bridge.calls.clear();
    tools.notifyModeChange(true);
    tools.sendSysExModeChange(1);
    tools.sendSysExGeneralOperateModeChange(1);
    tools.sendSysExGeneralOperateChangeMix();
    tools.sendSysExGeneralOperateChangeVoice();
    tools.sendSysExGeneralOperateChangeMix();
    // Five messages are requested and four arrive: the two mode changes as calls 0 and 1, then,
    // with the first ChangeMix swallowed, ChangeVoice and the second ChangeMix as calls 2 and 3.
    ASSERT_EQ(bridge.calls.size(), 4u);
    EXPECT_EQ(hex(bridge.calls[2].bytes), hex(changeVoice));
    EXPECT_EQ(hex(bridge.calls[3].bytes), hex(changeMix));

    bridge.calls.clear();
    // Passing false takes back a pending flag, so the notice that follows is sent although a mode
    // change was announced before.
    tools.notifyModeChange(true);
    tools.notifyModeChange(false);
    tools.sendSysExGeneralOperateChangeMix();
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(hex(bridge.calls[0].bytes), hex(changeMix));
}

// The middle address byte is an index found from the bank, not the bank's LSB: 63/7 gives 0x07 but
// 63/8 gives 0x0A, and 0/0 gives 0x09. Banks differ in size as well, so the rows test both sides
// of a limit: 63/32 accepts program 63 and refuses 64, 63/40 accepts 31 and refuses 32.
TEST_F(SendTools, FavoriteFlagAddressesTheBankByItsIndex) {
    struct Row {
        UINT8 msb, lsb, program;
        // When this is false, mid is not looked at. Its 0 is a filler and must not be read as an
        // index, since 0 is also the real index of 63/0.
        bool sent;
        UINT8 mid;
    };
    Row const rows[] = {
        {63, 0, 0, true, 0x00},   {63, 7, 127, true, 0x07}, {63, 8, 5, true, 0x0A},   {63, 9, 5, true, 0x0B},
        {63, 10, 5, true, 0x0C},  {0, 0, 127, true, 0x09},  {127, 0, 0, true, 0x20},  {127, 0, 1, false, 0},
        {63, 32, 63, true, 0x21}, {63, 32, 64, false, 0},   {63, 40, 31, true, 0x28}, {63, 40, 32, false, 0},
        // 63/60 exists only for multi parts: no favourite, and never the address of 63/0.
        {63, 60, 0, false, 0},    {63, 60, 3, false, 0},    {63, 60, 15, false, 0},   {63, 60, 16, false, 0},
        {1, 1, 0, false, 0},      {63, 11, 0, false, 0},
        {63, 0, 128, false, 0},
    };
    setDevice(2);
    for (Row const& r : rows) {
        bridge.calls.clear();
        tools.sendSysExFavoriteOperateFavoriteFlag(r.msb, r.lsb, r.program, 1);
        std::string const what =
            std::to_string(r.msb) + "/" + std::to_string(r.lsb) + " " + std::to_string(r.program);
        if (!r.sent) {
            EXPECT_TRUE(bridge.calls.empty()) << what;
            continue;
        }
        ASSERT_EQ(bridge.calls.size(), 1u) << what;
        // For 63/40 program 31 the whole message is F0 43 12 7F 03 71 28 1F 01 F7.
        EXPECT_EQ(hex(bridge.calls[0].bytes), hex(parameterChange(2, {0x71, r.mid, r.program, 0x01})))
            << what;
    }
}

// The type selects two bytes after 00 41: 0, 1, 2 and 3 give 35, 36, 37 and 39, followed by 06.
// The step from 37 to 39 means the byte cannot be computed by adding the type. A type of 4 or more
// still gets a reply, with 00 00 in that place. The version goes unchanged into the next byte.
TEST_F(SendTools, IdentityReplyNamesTheClavierType) {
    struct Row {
        unsigned char type, version;
        Bytes expected;
    };
    Row const rows[] = {
        {2, 0x12, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x37, 0x06, 0x12, 0x00, 0x00, 0x7F, 0xF7}},
        {0, 0x01, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x35, 0x06, 0x01, 0x00, 0x00, 0x7F, 0xF7}},
        {1, 0x7F, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x36, 0x06, 0x7F, 0x00, 0x00, 0x7F, 0xF7}},
        {3, 0x00, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x39, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7}},
        {4, 0x12, {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x00, 0x12, 0x00, 0x00, 0x7F, 0xF7}},
        {255,
         0x12,
         {0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x43, 0x00, 0x41, 0x00, 0x00, 0x12, 0x00, 0x00, 0x7F, 0xF7}},
    };
    setDevice(9); // the reply is universal: no device nibble in it
    for (Row const& r : rows) {
        bridge.calls.clear();
        tools.sendSysExIdentityReply(r.type, r.version);
        ASSERT_EQ(bridge.calls.size(), 1u) << int(r.type);
        Call const& c = bridge.calls[0];
        EXPECT_EQ(c.kind, Call::Common);
        EXPECT_EQ(hex(c.bytes), hex(r.expected)) << int(r.type);
        EXPECT_EQ(c.recordLength, 19u);
        EXPECT_EQ(c.recordKind, 9u);
    }
}

// A bridge may hold on to a message after the call. The lengths differ here, 10, 15 and 12 bytes,
// so if the tools built messages in shared memory, the longer identity reply would overwrite the
// first one and the second reading would not match the copy made during the call.
TEST_F(SendTools, AMessageHandedOverStaysIntactWhileTheNextIsBuilt) {
    bridge.keepHolders = true;
    setDevice(1);
    tools.sendSysExModeChange(1);
    tools.sendSysExIdentityReply(2, 0x12);
    tools.sendSysExGeneralOperateStoreInformationMessage(1, 2, 3);
    ASSERT_EQ(bridge.held.size(), 3u);
    for (size_t i = 0; i < bridge.held.size(); ++i) {
        Call later{Call::Common};
        readRecord(*bridge.held[i], later);
        EXPECT_EQ(hex(later.bytes), hex(bridge.calls[i].bytes)) << "message " << i;
    }
}

// ---- forwarding -------------------------------------------------------------------

TEST_F(SendTools, ForwardedMessagesEndWithF7AndCarryTheirRecord) {
    struct Row {
        char const* name;
        bool channel;
        UINT32 dataBytes;
    };
    Row const rows[] = {
        {"channel, one data byte", true, 1},
        {"common, one data byte", false, 1},
        {"common, no data", false, 0},
        {"common, longer than the buffer's size", false, 100},
        {"channel, longer than the buffer's size", true, 100},
    };
    setDevice(17); // the forwarding itself does not look at the device number
    for (Row const& r : rows) {
        bridge.calls.clear();
        // A new buffer for each row, because forwarding changes it: the F7 stays in the message
        // afterwards and would end up in the middle of the next one.
        SysExMessageBuffer message(sysExHeaderFormat, 32);
        message.setHeader(0x13, 0x30, 0x01, 0x02);
        // setHeader supplies only the last four of these bytes; F0 43 before them and 7F 03
        // between the device byte and the address come from the header format.
        Bytes expected = {0xF0, 0x43, 0x13, 0x7F, 0x03, 0x30, 0x01, 0x02};
        for (UINT32 i = 0; i < r.dataBytes; ++i) {
            message.setData(static_cast<unsigned char>(i & 0x7F));
            expected.push_back(UINT8(i & 0x7F));
        }
        expected.push_back(0xF7);
        if (r.channel)
            tools.sendMIDIChannelMessage(message, 6);
        else
            tools.sendMIDICommonMessage(message);
        ASSERT_EQ(bridge.calls.size(), 1u) << r.name;
        Call const& c = bridge.calls[0];
        EXPECT_EQ(c.kind, r.channel ? Call::Channel : Call::Common) << r.name;
        EXPECT_EQ(hex(c.bytes), hex(expected)) << r.name;
        EXPECT_EQ(c.recordLength, expected.size() + 4) << r.name;
        EXPECT_EQ(c.recordKind, r.channel ? 8u : 9u) << r.name;
        if (r.channel) {
            EXPECT_EQ(c.passedKind, 6u) << r.name;
        }
        // The length seen by the caller afterwards includes the appended F7. With one data byte
        // that is 10: eight header bytes, the data byte and the end marker.
        EXPECT_EQ(message.getMessageLength(), expected.size()) << r.name;
    }
}

// The two overloads treat their argument differently. A buffer is passed as a pointer to its first
// record and then emptied, so the caller can refill it directly; a raw block is passed on by the
// same pointer and left alone.
TEST_F(SendTools, ABufferIsHandedOverFromItsFirstRecordAndThenEmptied) {
    TGInterfaceBuffer buffer(12);
    // Tells the bridge about this local buffer; otherwise it would take the pointer for a 4-byte
    // block and keep half of the first of the two records.
    bridge.extra = &buffer;
    addRecords(&buffer, 2);
    Bytes const records = contents(&buffer);
    const unsigned char* first = buffer.getPointer();
    tools.sendTgCommand(0xF0000700, buffer);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].command, 0xF0000700u);
    EXPECT_EQ(bridge.calls[0].data, first);
    EXPECT_EQ(records.size(), 16u);
    EXPECT_EQ(hex(bridge.calls[0].bytes), hex(records));
    expectEmpty(&buffer, "handed-over buffer");

    const unsigned char block[4] = {1, 2, 3, 4};
    tools.sendTgCommand(0x12345678, block);
    ASSERT_EQ(bridge.calls.size(), 2u);
    EXPECT_EQ(bridge.calls[1].command, 0x12345678u);
    EXPECT_EQ(bridge.calls[1].data, block);
}

// ---- tone-generator MIDI commands --------------------------------------------------

TEST(TgMidiCommandTable, SourceNumberFollowsTheGroupId) {
    struct Row {
        UINT32 group, owner;
    };
    Row const rows[] = {
        {0, 8},  {1, 2},  {2, 2},  {3, 8},  {4, 1},  {5, 8},  {7, 8},  {10, 8}, {11, 3},
        {12, 3}, {13, 8}, {16, 8}, {17, 3}, {18, 3}, {19, 8}, {24, 8}, {25, 0}, {26, 0},
        {27, 0}, {28, 0}, {29, 8}, {37, 8}, {38, 8}, {39, 8}, {40, 8}, {42, 8}, {0xFFFFFFFF, 8},
    };
    for (Row const& r : rows) {
        EXPECT_EQ(ownerIdFromGroupId(r.group), r.owner) << r.group;
        EXPECT_EQ(tgiMidiCommand(r.group), 0x01000000u | r.owner) << r.group;
        EXPECT_EQ(getTgiMidiCommand(r.group), 0x01000000u | r.owner) << r.group;
    }
    // Source 7 is not the result for a group in the table above; it has a function of its own, and
    // sendControllerResetOn uses it for the physical controllers.
    EXPECT_EQ(tgiMidiCommandOfPhyController(), 0x01000007u);
}

// Argument order differs between the senders: sendControlChange takes number, value, group, part,
// while receiveProgramChange and the note calls start with the part. The group picks the source in
// the command, and the low nibble of the part becomes the channel, so part 0x43 sends B3 and part
// 18, which is 0x12, sends 92.
TEST_F(SendTools, ChannelMessagesGoToTheToneGeneratorUnderTheirSource) {
    struct Row {
        char const* name;
        std::function<void(SendMessageTools&)> send;
        UINT32 command;
        Bytes message;
    };
    // The pedal rows send controller 0x40 with value 0 under source 0. Passing 37 as second
    // argument does not alter that, although group 37 maps to source 8 in the table test.
    Row const rows[] = {
        {"control change, edit",
         [](SendMessageTools& t) { t.sendControlChange(7, 100, 37, 2); },
         0x01000008,
         {0xB2, 0x07, 0x64}},
        {"control change, group 4",
         [](SendMessageTools& t) { t.sendControlChange(1, 0, 4, 15); },
         0x01000001,
         {0xBF, 0x01, 0x00}},
        {"control change, part 0x43",
         [](SendMessageTools& t) { t.sendControlChange(64, 127, 26, 0x43); },
         0x01000000,
         {0xB3, 0x40, 0x7F}},
        {"program change",
         [](SendMessageTools& t) { t.receiveProgramChange(5, 10, 1); },
         0x01000002,
         {0xC5, 0x0A, 0x00}},
        {"program change, part 0x45",
         [](SendMessageTools& t) { t.receiveProgramChange(0x45, 10, 12); },
         0x01000003,
         {0xC5, 0x0A, 0x00}},
        {"note on, part 18",
         [](SendMessageTools& t) { t.sendNoteOn(18, 60, 100, 27); },
         0x01000000,
         {0x92, 0x3C, 0x64}},
        {"note off",
         [](SendMessageTools& t) { t.sendNoteOff(3, 60, 0, 99); },
         0x01000008,
         {0x83, 0x3C, 0x00}},
        {"sostenuto",
         [](SendMessageTools& t) { t.sendControlChangeSosutenutoPedal(3); },
         0x01000000,
         {0xB3, 0x40, 0x00}},
        {"sostenuto, part 0x1F",
         [](SendMessageTools& t) { t.sendControlChangeSosutenutoPedal(0x1F, 37); },
         0x01000000,
         {0xBF, 0x40, 0x00}},
    };
    for (Row const& r : rows) {
        bridge.calls.clear();
        r.send(tools);
        ASSERT_EQ(bridge.calls.size(), 1u) << r.name;
        Call const& c = bridge.calls[0];
        EXPECT_EQ(c.kind, Call::Tg) << r.name;
        EXPECT_EQ(c.command, r.command) << r.name;
        // Must come before the slice below, which would run past the vector if fewer than three
        // bytes had been recorded. The bridge copies a 4-byte block; the fourth byte is not part
        // of the message and is not compared.
        ASSERT_GE(c.bytes.size(), 3u) << r.name;
        EXPECT_EQ(hex(Bytes(c.bytes.begin(), c.bytes.begin() + 3)), hex(r.message)) << r.name;
    }
}

// ---- controller resets --------------------------------------------------------------

struct Pair {
    UINT8 number, value;
};
// Two registered parameters set one after the other. Controllers 100 and 101 select the parameter,
// 0/1 for fine and 0/2 for coarse tuning, and 6 and 38 then write its value, 64 and 0 being the
// centre. The selection has to come first, because data entry acts on whichever parameter is
// selected at the time.
constexpr Pair rpnReset[] = {{100, 1}, {101, 0}, {6, 64}, {38, 0}, {100, 2}, {101, 0}, {6, 64}, {38, 0}};

// A fatal assertion in this helper ends the helper, not the calling test, so a loop over many
// messages goes on and reports the remaining ones too.
void expectMidi(Call const& c, UINT32 command, Bytes const& message, std::string const& what) {
    EXPECT_EQ(c.kind, Call::Tg) << what;
    EXPECT_EQ(c.command, command) << what;
    ASSERT_GE(c.bytes.size(), 3u) << what;
    EXPECT_EQ(hex(Bytes(c.bytes.begin(), c.bytes.begin() + 3)), hex(message)) << what;
}

TEST_F(SendTools, RpnResetCentresBothTunings) {
    tools.sendRPNReset(2);
    ASSERT_EQ(bridge.calls.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        expectMidi(bridge.calls[i], 0x01000003, {0xB2, rpnReset[i].number, rpnReset[i].value},
                   "message " + std::to_string(i));

    bridge.calls.clear();
    // With a part given, the controller reset consists of the same eight messages, and part 0x12
    // is reduced to channel 2.
    tools.sendCtrlChangeReset(0x12);
    ASSERT_EQ(bridge.calls.size(), 8u);
    expectMidi(bridge.calls[0], 0x01000003, {0xB2, 100, 1}, "part 0x12");
}

// Sixteen parts with eight messages each make 128. The eight must stay together per part: message
// 19 is part 2, step 3, so B2 26 00. Sending one step to all parts before the next would fail
// here.
TEST_F(SendTools, ControllerResetOfAllPartsRunsPartByPart) {
    tools.sendCtrlChangeReset();
    ASSERT_EQ(bridge.calls.size(), 128u);
    for (size_t i = 0; i < 128; ++i)
        expectMidi(bridge.calls[i], 0x01000003,
                   {UINT8(0xB0 | (i / 8)), rpnReset[i % 8].number, rpnReset[i % 8].value},
                   "message " + std::to_string(i));
}

// Seventeen messages in a fixed order: expression, fifteen controllers, pitch bend. The middle
// ones go out under source 7 and their second byte is the controller's index 0 to 14, not a MIDI
// controller number; the first and last are ordinary channel messages under source 3.
TEST_F(SendTools, ControllerResetOnSetsEveryPhysicalControllerAndThePitchBend) {
    UINT8 const values[15] = {64, 0, 64, 0, 127, 0, 64, 127, 64, 64, 64, 64, 127, 0, 0};
    tools.sendControllerResetOn(0x11);
    ASSERT_EQ(bridge.calls.size(), 17u);
    expectMidi(bridge.calls[0], 0x01000003, {0xB1, 11, 127}, "expression");
    for (UINT8 i = 0; i < 15; ++i)
        expectMidi(bridge.calls[1 + i], 0x01000007, {0xB1, i, values[i]}, "controller " + std::to_string(i));
    // Pitch bend sends its low seven bits first, so 00 40 means 0x40 times 128, or 8192, the
    // centre position.
    expectMidi(bridge.calls[16], 0x01000003, {0xE1, 0x00, 0x40}, "pitch bend");
}

// ---- tone-generator commands with records ---------------------------------------------

struct TgSend {
    UINT32 command;
    Bytes record;
};

// Numbers wider than a byte go into the record high byte first: tempo 0x1234 becomes 12 34. The
// bulk triggers send three commands with one record each, and the part number appears both in the
// command's low byte and in the last record. The bulk stores send when either bulk bit is set and
// do nothing otherwise.
TEST_F(SendTools, RecordCommandsCarryOneRecordEachFromTheCommonBuffer) {
    struct Row {
        char const* name;
        UINT32 status; // action bits during the call
        std::function<void(SendMessageTools&)> send;
        std::vector<TgSend> expected;
    };
    Bytes const zero8(8, 0);
    // For the bulk voice the type selects the first record byte: types 0 and 2 give 1F, types 1
    // and 3 give 2F. The preset waveform puts its third argument 0x0102 into the record as 01 02
    // after a marker byte of 1; the user waveform's 99 does not appear in its record.
    Row const rows[] = {
        {"damp", 0, [](SendMessageTools& t) { t.sendDamp(5); }, {{0xF4000001, {5, 0, 0, 0, 0, 0, 0, 0}}}},
        {"box control",
         0,
         [](SendMessageTools& t) { t.sendSetBoxControlValue(0x21); },
         {{0xF4000101, {0x21, 0, 0, 0, 0, 0, 0, 0}}}},
        {"measure timing", 0, [](SendMessageTools& t) { t.sendMeasureTiming(); }, {{0xF4200100, zero8}}},
        {"tempo",
         0,
         [](SendMessageTools& t) { t.sendSetTempo(0x1234); },
         {{0xF4200001, {0x12, 0x34, 0, 0, 0, 0, 0, 0}}}},
        {"vNet mute, which 3",
         0,
         [](SendMessageTools& t) { t.sendvNetMonitorInMute(3, 1); },
         {{0xF0000100, {0, 0, 1, 0, 0, 0, 0, 1}}}},
        {"vNet mute, which 2",
         0,
         [](SendMessageTools& t) { t.sendvNetMonitorInMute(2, 0x01020304); },
         {{0xF0000100, {0, 0, 0, 0, 1, 2, 3, 4}}}},
        {"audio-in mute",
         0,
         [](SendMessageTools& t) { t.sendAudioInPartMute(1, 1); },
         {{0xF0000301, {0, 0, 0, 0, 0, 0, 0, 1}}}},
        {"bulk trigger normal",
         0,
         [](SendMessageTools& t) { t.sendBulkTriggerToNormalVoice(4); },
         {{0xF0000204, {0, 0, 0, 0, 0, 0, 0, 63}},
          {0xF0000204, zero8},
          {0xF0000204, {0, 0, 0, 0, 0, 0, 0, 4}}}},
        {"bulk trigger drum",
         0,
         [](SendMessageTools& t) { t.sendBulkTriggerToDrumVoice(15); },
         {{0xF000020F, {0, 0, 0, 0, 0, 0, 0, 63}},
          {0xF000020F, {0, 0, 0, 0, 0, 0, 0, 127}},
          {0xF000020F, {0, 0, 0, 0, 0, 0, 0, 15}}}},
        {"user waveform",
         0,
         [](SendMessageTools& t) { t.storeTgUserWaveform(0x12, 0x34, 99); },
         {{0xF4013F06, {0x7F, 0x12, 0x34, 0, 0, 0, 0, 0}}}},
        {"preset waveform",
         0,
         [](SendMessageTools& t) { t.storeTgPresetWaveform(0x12, 0x34, 0x0102); },
         {{0xF4013F06, {0x7F, 0x12, 0x34, 1, 1, 2, 0, 0}}}},
        {"bulk waveform, voice bulk",
         ActionStatus_Execut_SendTgiBulk,
         [](SendMessageTools& t) { t.storeTgBulkWaveform(0x12, 0x34); },
         {{0x02000000, {0x7F, 0x12, 0x34, 0, 0, 0, 0, 0}}}},
        {"bulk waveform, wave bulk",
         ActionStatus_Execut_SendTgiBulkWave,
         [](SendMessageTools& t) { t.storeTgBulkWaveform(1, 2); },
         {{0x02000000, {0x7F, 1, 2, 0, 0, 0, 0, 0}}}},
        {"bulk waveform, no bulk",
         ActionStatus_Execut_Reflect,
         [](SendMessageTools& t) { t.storeTgBulkWaveform(1, 2); },
         {}},
        {"bulk voice, normal",
         ActionStatus_Execut_SendTgiBulk,
         [](SendMessageTools& t) { t.storeTgBulkVoice(3, 0); },
         {{0x01000000, {0x1F, 3, 0, 0, 0, 0, 0, 0}}}},
        {"bulk voice, drum",
         ActionStatus_Execut_SendTgiBulkWave,
         [](SendMessageTools& t) { t.storeTgBulkVoice(3, 1); },
         {{0x01000000, {0x2F, 3, 0, 0, 0, 0, 0, 0}}}},
        {"bulk voice, type 3",
         ActionStatus_Execut_SendTgiBulk,
         [](SendMessageTools& t) { t.storeTgBulkVoice(15, 3); },
         {{0x01000000, {0x2F, 15, 0, 0, 0, 0, 0, 0}}}},
        {"bulk voice, type 2",
         ActionStatus_Execut_SendTgiBulk,
         [](SendMessageTools& t) { t.storeTgBulkVoice(0, 2); },
         {{0x01000000, {0x1F, 0, 0, 0, 0, 0, 0, 0}}}},
        {"bulk voice, no bulk", 0, [](SendMessageTools& t) { t.storeTgBulkVoice(3, 0); }, {}},
    };
    for (Row const& r : rows) {
        bridge.calls.clear();
        // Bits add up in the action tool, so the previous row's status is cleared first. A bulk
        // bit left over would make the rows that expect no command fail.
        action.off(0xFFFFFFFF);
        action.on(r.status);
        r.send(tools);
        ASSERT_EQ(bridge.calls.size(), r.expected.size()) << r.name;
        for (size_t i = 0; i < r.expected.size(); ++i) {
            Call const& c = bridge.calls[i];
            EXPECT_EQ(c.kind, Call::Tg) << r.name;
            EXPECT_EQ(c.command, r.expected[i].command) << r.name << " command " << i;
            EXPECT_EQ(hex(c.bytes), hex(r.expected[i].record)) << r.name << " command " << i;
        }
        // Holds for the rows that send nothing as well: a refused store must not leave a record
        // behind, as it would go out with the next command.
        expectEmpty(tools.commonTgiBuffer(), r.name);
    }
}

// The return value is 0 when no bulk bit is set and 1 once the voice has been sent, so a caller
// can tell a refusal from a send.
TEST_F(SendTools, StoreTgBulkVoiceAnswersWhetherItSent) {
    EXPECT_EQ(tools.storeTgBulkVoice(1, 0), 0u);
    action.on(ActionStatus_Execut_SendTgiBulkWave);
    EXPECT_EQ(tools.storeTgBulkVoice(1, 0), 1u);
    EXPECT_EQ(bridge.calls.size(), 1u);
}

// The data is not copied into a buffer; the caller's pointer goes straight to the bridge and has
// to stay valid during the call. The command takes the low byte of the first number, 0x34, and the
// second number with the top bit of its byte set: 0x56 gives D6. Higher bits are dropped, so 0x1FF
// gives FF and does not spill into the byte above.
TEST_F(SendTools, UserWaveformBulkPassesTheCallersDataUnderItsAddress) {
    const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    tools.sendTgBulkUserWaveform(0x1234, 0x56, data);
    tools.sendTgBulkUserWaveform(0, 0x1FF, data);
    ASSERT_EQ(bridge.calls.size(), 2u);
    EXPECT_EQ(bridge.calls[0].command, 0xF18834D6u);
    EXPECT_EQ(bridge.calls[0].data, data);
    EXPECT_EQ(bridge.calls[1].command, 0xF18800FFu);
}

// The query is the three arguments followed by 1. The answer is read as two 16-bit values, high
// byte first: 12 34 AB CD gives 0x1234 and 0xABCD.
TEST_F(SendTools, QrtValueIsReadFromTheBridgesAnswer) {
    unsigned char const answer[4] = {0x12, 0x34, 0xAB, 0xCD};
    bridge.answer = answer;
    UINT16 first = 0, second = 0;
    tools.sendGetQrtValue(first, second, 7, 8, 9);
    ASSERT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(bridge.calls[0].command, 0xF4308004u);
    EXPECT_EQ(hex(bridge.calls[0].bytes), hex({7, 8, 9, 1}));
    EXPECT_EQ(first, 0x1234);
    EXPECT_EQ(second, 0xABCD);
}

// The base bridge does nothing with a call, so the query block comes back unchanged and is decoded
// as if it were the answer: 10 20 30 01 gives 0x1020 and 0x3001. A result of this form tells a
// caller nothing about the instrument.
TEST(SendToolsDefaultBridge, EveryOperationIsEmptyAndAQrtQueryStaysAsSent) {
    SendMessageBridge bridge;
    ActionStateManagementTool action(ActionStatus_Execut_SendTgiBulk);
    DeviceIdManagementTool device(nullptr);
    SendMessageTools tools(&bridge, &action, nullptr, &device);
    UINT16 first = 0, second = 0;
    tools.sendGetQrtValue(first, second, 0x10, 0x20, 0x30);
    EXPECT_EQ(first, 0x1020);
    EXPECT_EQ(second, 0x3001);

    for (SysExRow const& row : sysExRows())
        row.send(tools);
    tools.sendSysExIdentityReply(1, 2);
    tools.voiceTgiBuffer()->addParameInterface(1, 2, 3, 4, UINT32{5});
    tools.sendTgBulkCategoryVoice(0);
    // The voice buffer is emptied after the hand-over whether or not the bridge did anything with
    // the records.
    EXPECT_EQ(tools.voiceTgiBuffer()->getSize(), 0u);
    tools.sendPopupMixingVoiceFull();
}

// Without a bridge the tools still go through their normal steps and leave out just the call.
// Emptying matters here: if records stayed, the buffers would grow with every command and old
// records would be sent ahead of new ones.
TEST(SendToolsNullBridge, NothingLeavesAndBuffersStillEmpty) {
    ActionStateManagementTool action(ActionStatus_Execut_SendTgiBulk);
    DeviceIdManagementTool device(nullptr);
    SendMessageTools tools(nullptr, &action, nullptr, &device);
    for (SysExRow const& row : sysExRows())
        row.send(tools);
    tools.sendSysExIdentityReply(1, 2);
    tools.sendControllerResetOn(0);
    tools.sendBulkTriggerToDrumVoice(0);
    tools.sendPopupPleaseKeepPowerOn(true);
    EXPECT_EQ(tools.commonTgiBuffer()->getSize(), 0u);
    tools.waveformTgiBuffer()->addParameInterface(1, 2, 3, 4, UINT32{5});
    tools.sendTgBulkWaveform(1);
    EXPECT_EQ(tools.waveformTgiBuffer()->getSize(), 0u);
    UINT16 first = 0, second = 0;
    tools.sendGetQrtValue(first, second, 1, 2, 3);
    // The query bytes 1, 2, 3 and 1 are decoded as they stand, exactly as with a bridge that gives
    // no answer.
    EXPECT_EQ(first, 0x0102);
    EXPECT_EQ(second, 0x0301);
}

// Twenty tables of 128 notes give 2560 commands, ordered by table and then by note; call 2559 is
// table 19, note 127.
TEST_F(SendTools, NotePitchOffsetsGoOutOneRecordPerNote) {
    tools.initNotePitchOffsetTableNumber();
    ASSERT_EQ(bridge.calls.size(), 20u * 128u);
    for (size_t i = 0; i < bridge.calls.size(); ++i) {
        Call const& c = bridge.calls[i];
        UINT8 const table = UINT8(i / 128), note = UINT8(i % 128);
        // The entry is widened as a signed number before the bytes are taken, so an offset of -2
        // would be sent as FF FF FF FE. Widening it unsigned would turn small negative offsets
        // into large positive ones.
        UINT32 const value = UINT32(SINT32(NotePitchOffsetTable[table][note]));
        Bytes const expected = {
            0x00, 0x00, table, note, UINT8(value >> 24), UINT8(value >> 16), UINT8(value >> 8), UINT8(value)};
        EXPECT_EQ(c.command, 0xF0000900u) << i;
        // Fatal on purpose inside the loop: one shifted record would otherwise print a mismatch
        // for nearly the whole run of 2560.
        ASSERT_EQ(hex(c.bytes), hex(expected)) << "table " << int(table) << " note " << int(note);
    }
    expectEmpty(tools.commonTgiBuffer(), "after the pitch offsets");

    // Table 19 is flat, so selecting it leaves notes unshifted, and in all tables the lowest and
    // highest notes have no offset.
    for (UINT32 note = 0; note < 128; ++note)
        EXPECT_EQ(NotePitchOffsetTable[19][note], 0) << note;
    for (UINT32 table = 0; table < 20; ++table) {
        EXPECT_EQ(NotePitchOffsetTable[table][0], 0) << table;
        EXPECT_EQ(NotePitchOffsetTable[table][127], 0) << table;
    }
}

// ---- tone-generator bulk ---------------------------------------------------------------

TEST_F(SendTools, BulkCategoriesFlushTheirBufferWithTheRecordCount) {
    struct Row {
        char const* name;
        std::function<void(SendMessageTools&)> send;
        // A pointer to the accessor and not to a buffer, because the table is written without
        // naming a particular tools object.
        TGInterfaceBuffer* (SendMessageTools::*buffer)();
        UINT32 records;
        UINT32 status;
        UINT32 command; // 0: nothing sent, buffer kept
    };
    Row const rows[] = {
        {"voice 5", [](SendMessageTools& t) { t.sendTgBulkCategoryVoice(5); },
         &SendMessageTools::voiceTgiBuffer, 3, ActionStatus_Execut_SendTgiBulk, 0xF0030705},
        {"insertion 1", [](SendMessageTools& t) { t.sendTgBulkCategoryInsertion(1); },
         &SendMessageTools::voiceTgiBuffer, 1, ActionStatus_Execut_SendTgiBulk, 0xF0010601},
        {"effect 0", [](SendMessageTools& t) { t.sendTgBulkCategoryEffect(0); },
         &SendMessageTools::voiceTgiBuffer, 2, ActionStatus_Execut_SendTgiBulkWave, 0xF0020500},
        {"any category", [](SendMessageTools& t) { t.sendTgBulkVoice(0xF0000A00, 0x22); },
         &SendMessageTools::voiceTgiBuffer, 255, ActionStatus_Execut_SendTgiBulk, 0xF0FF0A22},
        {"waveform 3", [](SendMessageTools& t) { t.sendTgBulkWaveform(3); },
         &SendMessageTools::waveformTgiBuffer, 4, ActionStatus_Execut_SendTgiBulkWave, 0xF0040803},
        {"voice, no bulk bit", [](SendMessageTools& t) { t.sendTgBulkCategoryVoice(5); },
         &SendMessageTools::voiceTgiBuffer, 3, ActionStatus_Execut_Reflect, 0},
        {"waveform, no bulk bit", [](SendMessageTools& t) { t.sendTgBulkWaveform(3); },
         &SendMessageTools::waveformTgiBuffer, 3, 0, 0},
        {"voice, empty", [](SendMessageTools& t) { t.sendTgBulkCategoryVoice(5); },
         &SendMessageTools::voiceTgiBuffer, 0, ActionStatus_Execut_SendTgiBulk, 0},
    };
    for (Row const& r : rows) {
        bridge.calls.clear();
        action.off(0xFFFFFFFF);
        action.on(r.status);
        TGInterfaceBuffer* buffer = (tools.*r.buffer)();
        // Rows that send nothing leave their records in place, so the buffer is rewound to its
        // first record before it is filled for the next row.
        buffer->setCurrentOffset(28);
        addRecords(buffer, r.records);
        Bytes const records = contents(buffer);
        r.send(tools);
        if (r.command == 0) {
            EXPECT_TRUE(bridge.calls.empty()) << r.name;
            EXPECT_EQ(hex(contents(buffer)), hex(records)) << r.name << ": records kept";
            continue;
        }
        ASSERT_EQ(bridge.calls.size(), 1u) << r.name;
        EXPECT_EQ(bridge.calls[0].command, r.command) << r.name;
        EXPECT_EQ(hex(bridge.calls[0].bytes), hex(records)) << r.name;
        expectEmpty(buffer, r.name);
    }
}

// The count field is one byte wide, so 300 records go out as 255 (0xFF) and 45 (0x2D) under the
// same category and number. The second pointer lies 255 times 8, or 2040, bytes further on, which
// requires the buffer to stay untouched until the last piece has gone.
TEST_F(SendTools, ABulkOfMoreThan255RecordsGoesOutInPieces) {
    action.on(ActionStatus_Execut_SendTgiBulk);
    TGInterfaceBuffer* buffer = tools.voiceTgiBuffer();
    addRecords(buffer, 300);
    Bytes const records = contents(buffer);
    tools.sendTgBulkCategoryVoice(1);
    ASSERT_EQ(bridge.calls.size(), 2u);
    EXPECT_EQ(bridge.calls[0].command, 0xF0FF0701u);
    EXPECT_EQ(bridge.calls[1].command, 0xF02D0701u);
    EXPECT_EQ(bridge.calls[1].data, bridge.calls[0].data + 255 * 8);
    // Each piece starts at its first record; the second holds the last 45.
    EXPECT_EQ(hex(Bytes(bridge.calls[0].bytes.begin(), bridge.calls[0].bytes.begin() + 8)),
              hex(Bytes(records.begin(), records.begin() + 8)));
    EXPECT_EQ(hex(bridge.calls[1].bytes), hex(Bytes(records.begin() + 255 * 8, records.end())));
    expectEmpty(buffer, "after the pieces");
}

// Both ends of a bulk discard what is in the three buffers without sending it, so records from
// before do not slip into the bulk and unsent ones do not survive it. The start sets the voice
// bulk bit and the finish clears it again.
TEST_F(SendTools, StartAndFinishOfATgBulkSetTheBitAndEmptyTheBuffers) {
    auto fill = [&] {
        addRecords(tools.commonTgiBuffer(), 2);
        addRecords(tools.voiceTgiBuffer(), 3);
        addRecords(tools.waveformTgiBuffer(), 4);
    };
    auto expectAllEmpty = [&](char const* when) {
        expectEmpty(tools.commonTgiBuffer(), when);
        expectEmpty(tools.voiceTgiBuffer(), when);
        expectEmpty(tools.waveformTgiBuffer(), when);
    };
    // Set beforehand to show that finishing removes one bit and leaves the rest of the status
    // alone.
    action.on(ActionStatus_Execut_SendTgiBulkWave);
    fill();
    tools.startAsSendTgBulk();
    EXPECT_TRUE(action.check(ActionStatus_Execut_SendTgiBulk));
    expectAllEmpty("after start");

    fill();
    tools.finishAsSendTgBulk();
    EXPECT_FALSE(action.check(ActionStatus_Execut_SendTgiBulk));
    EXPECT_TRUE(action.check(ActionStatus_Execut_SendTgiBulkWave))
        << "the wave bit is not the tools' to clear";
    expectAllEmpty("after finish");
    EXPECT_TRUE(bridge.calls.empty());
}

// ---- notices -----------------------------------------------------------------------------

TEST_F(SendTools, NoticesGoOutAsNumberedMessages) {
    struct Row {
        char const* name;
        std::function<void(SendMessageTools&)> send;
        unsigned short id;
    };
    Row const rows[] = {
        {"mixing voice full", [](SendMessageTools& t) { t.sendPopupMixingVoiceFull(); }, 19},
        {"keep power on", [](SendMessageTools& t) { t.sendPopupPleaseKeepPowerOn(true); }, 1},
        {"power-on pop-up closes", [](SendMessageTools& t) { t.sendPopupPleaseKeepPowerOn(false); }, 2},
    };
    for (Row const& r : rows) {
        bridge.calls.clear();
        r.send(tools);
        ASSERT_EQ(bridge.calls.size(), 1u) << r.name;
        EXPECT_EQ(bridge.calls[0].kind, Call::Bda) << r.name;
        EXPECT_EQ(bridge.calls[0].id, r.id) << r.name;
    }
}

} // namespace
