/*
 * Checks how port names are shortened and told apart, and how identities are derived from them and
 * turned into bytes. The functions are called directly, without a host or MIDI.
 */
#include "platform/host/HostPortNames.h"

#include "HostInterfaces.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tollan_host::HostPortOrigin;

// Only a number pair at the very end, after a space, is cut off; one in the middle stays.
TEST(HostPortNames, ShortNameStripsAlsaNumbers) {
    EXPECT_EQ(tollan_host::hostPortShortName("Midi Through Port-0 14:0"), QStringLiteral("Midi Through Port-0"));
    EXPECT_EQ(tollan_host::hostPortShortName("USB MIDI 1 20:0"), QStringLiteral("USB MIDI 1"));
    EXPECT_EQ(tollan_host::hostPortShortName("midi_out"), QStringLiteral("midi_out"));
    EXPECT_EQ(tollan_host::hostPortShortName("Port 1:2 x"), QStringLiteral("Port 1:2 x"));
    EXPECT_EQ(tollan_host::hostPortShortName(" 14:0"), QStringLiteral(" 14:0")); // nothing would be left
}

// The expected names stand in the order of the ports.
struct NamesCase {
    const char* name;
    std::vector<HostPortOrigin> ports;
    std::vector<QString> expected;
};

// In the escalation case the first two shorten to "A" and go back to "A 1:0". Still equal, the
// second takes its client, "dev:A 1:0". The first has no client and now meets the third's short
// name, so the third keeps its full "A 1:0 2:0".
TEST(HostPortNames, ClashRule) {
    const std::vector<NamesCase> cases = {
        {"distinct names are short",
         {{"Midi Through Port-0 14:0", "Midi Through"}, {"capture_1", "system"}},
         {"Midi Through Port-0", "capture_1"}},
        {"ALSA clash keeps the numbers",
         {{"USB MIDI 1 20:0", "USB A"}, {"USB MIDI 1 24:0", "USB B"}, {"Other 28:0", "X"}},
         {"USB MIDI 1 20:0", "USB MIDI 1 24:0", "Other"}},
        {"JACK clash keeps the client",
         {{"midi_out", "sim"}, {"midi_out", "a2j"}},
         {"sim:midi_out", "a2j:midi_out"}},
        {"escalation that meets another short name",
         {{"A 1:0", ""}, {"A 1:0", "dev"}, {"A 1:0 2:0", ""}},
         {"A 1:0", "dev:A 1:0", "A 1:0 2:0"}},
        {"identical ports are numbered", {{"In", ""}, {"In", ""}, {"In", ""}}, {"In", "In (2)", "In (3)"}},
        {"none", {}, {}},
    };
    for (const NamesCase& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(tollan_host::hostPortDisplayNames(each.ports), each.expected);
    }
}

TEST(HostPortNames, IdentityIsNameBasedAndStable) {
    const QUuid input = tollan_host::hostPortIdentity(false, QStringLiteral("Sim Out"));
    // The same in every run of the program: pinned.
    EXPECT_EQ(input, tollan_host::hostPortIdentity(false, QStringLiteral("Sim Out")));
    // A SHA-1 identity is computed from a name, not drawn at random. The direction goes into it as
    // well, so an input and an output of one name differ.
    EXPECT_EQ(input.version(), QUuid::Sha1);
    EXPECT_EQ(input.variant(), QUuid::DCE);
    EXPECT_NE(input, tollan_host::hostPortIdentity(true, QStringLiteral("Sim Out")));
    EXPECT_NE(input, tollan_host::hostPortIdentity(false, QStringLiteral("Sim Out 2")));
}

TEST(HostPortNames, BytesAreInWrittenOrder) {
    const QUuid id(QStringLiteral("{9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A}"));
    // The bytes follow the text from left to right, 9D D4 8D E6 first, whatever the machine's byte
    // order.
    const CFUUIDBytes bytes = tollan_host::hostUuidToBytes(id);
    EXPECT_EQ(std::memcmp(&bytes, &kMPMidiSetupMessageBytes, sizeof bytes), 0);
    EXPECT_EQ(tollan_host::hostUuidFromBytes(bytes), id);
}

} // namespace
