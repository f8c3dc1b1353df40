// Identifiers and host records as they cross between the host and the shell.
#include "HostInterfaces.h"
#include "ShellInterfaces.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUuid>

#include <cstddef>
#include <cstring>

namespace {

QByteArray bytesOf(const CFUUIDBytes& id)
{
    return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
}

struct IdentifierCase {
    const char* name;
    CFUUIDBytes id;
    const char* text;
};

// Identifiers travel in CoreFoundation order: the bytes as the text is written
// (what QUuid calls RFC 4122 order).
TEST(HostInterfaces, IdentifiersAreTheBytesOfTheirText)
{
    const IdentifierCase cases[] = {
        {"IUnknown", kIUnknownBytes, "00000000-0000-0000-C000-000000000046"},
        {"IMPInitialise", kIMPInitialiseBytes, "0958ECA1-6709-4267-9696-33D56FEC4F6A"},
        {"IPropertyPage", kIPropertyPageBytes, "B196B28D-BAB4-101A-B69C-00AA00341D07"},
        {"IPersistStream", kIPersistStreamBytes, "00000109-0000-0000-C000-000000000046"},
        {"ISpecifyPropertyPages", kISpecifyPropertyPagesBytes, "B196B28B-BAB4-101A-B69C-00AA00341D07"},
        {"IMPNotificationSink", kIMPNotificationSinkBytes, "0958ECAB-6709-4267-9696-33D56FEC4F6A"},
        {"IMPEventFilter", kIMPEventFilterBytes, "0958ECA3-6709-4267-9696-33D56FEC4F6A"},
        {"IMPServices", kIMPServicesBytes, "FF804522-7B40-44D4-8C42-BEB656A28101"},
        {"IMPMidiPortList", kIMPMidiPortListBytes, "0958ECA9-6709-4267-9696-33D56FEC4F6A"},
        {"IMPMidiConnections", kIMPMidiConnectionsBytes, "D2CB5842-C52D-421A-8547-F5CB3AEB2E6C"},
        {"host preferences", kIMPHostPreferencesBytes, "0958ECAA-6709-4267-9696-33D56FEC4F6A"},
        {"IConnectionPointContainer", kIConnectionPointContainerBytes, "B196B284-BAB4-101A-B69C-00AA00341D07"},
        {"sink connection point", kIMPNotificationSinkPointBytes, "0958ECAB-6709-4267-9696-33D56FEC4F6A"},
        {"MIDI set-up message", kMPMidiSetupMessageBytes, "9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A"},
    };
    for (const IdentifierCase& c : cases) {
        const QUuid expected = QUuid::fromString(QLatin1String(c.text));
        ASSERT_FALSE(expected.isNull()) << c.name;
        EXPECT_EQ(bytesOf(c.id), expected.toRfc4122()) << c.name;
    }
}

// Class identifiers are handed out in the processor's order: the first three
// groups little-endian here, the last eight bytes as written.
TEST(HostInterfaces, ClassIdentifiersAreInProcessorOrder)
{
    const UINT8 page[16] = {0x31, 0x41, 0x8C, 0x89, 0x4D, 0x31, 0x4B, 0x38,
                            0x8D, 0xE3, 0x99, 0xD4, 0x85, 0x60, 0xE9, 0xC3};
    const UINT8 state[16] = {0xA2, 0xC4, 0xF7, 0xEA, 0x9C, 0xE3, 0x41, 0x78,
                             0x8C, 0xED, 0x51, 0x60, 0x30, 0x46, 0xE4, 0x0A};
    EXPECT_EQ(std::memcmp(&kPropertyPageClassId, page, 16), 0);
    EXPECT_EQ(std::memcmp(&kEditorStateClassId, state, 16), 0);
}

// The sequence number's low word comes first, and the channel data bytes are
// the first four bytes of the pointer field.
TEST(HostInterfaces, EventBytesSitWhereTheHostReadsThem)
{
    MPMidiEvent event{};
    event.kind = kMPEventNoteOn;
    event.sequence = 0x0000000200000001ull;
    event.bytes[0] = 60;
    event.bytes[1] = 100;
    UINT8 raw[56];
    std::memcpy(raw, &event, sizeof raw);
    EXPECT_EQ(raw[0], 0x40);
    EXPECT_EQ(raw[24], 0x01);
    EXPECT_EQ(raw[28], 0x02);
    EXPECT_EQ(raw[40], 60);
    EXPECT_EQ(raw[41], 100);
}

} // namespace
