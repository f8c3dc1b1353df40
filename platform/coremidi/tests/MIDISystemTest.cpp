// Telling this process's own system ports from everyone else's, in the name
// forms ALSA and JACK list them with.
#include "platform/coremidi/MIDISystem.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

TEST(MIDISystemOwnPorts, OnlyPortsOfTheNamedClientAndItsJackDuplicatesAreOwn) {
    struct Row {
        const char* fullName;
        bool own;
    };
    const std::string client = "tollan-editor-4711";
    const Row rows[] = {
        {"tollan-editor-4711:Input port", true},     // JACK
        {"tollan-editor-4711-01:Output port", true}, // JACK's second client of that name
        {"tollan-editor-4711-12:Input port", true},
        {"tollan-editor-4711:Input port 130:0", true}, // ALSA
        {"tollan-editor-47111:Input port", false},     // another process
        {"tollan-editor-4711-a:Input port", false},    // not JACK's suffix
        {"tollan-editor-4711-:Input port", false},
        {"tollan-editor-471:Input port", false},
        {"VELKOR NEBLA-T QE:Port4", false},
        {"VELKOR NEBLA-T QE:VELKOR NEBLA-T QE Port4 20:3", false},
        {"tollan-editor-4711", false}, // no port part
        {"", false},
        {"x:tollan-editor-4711:Input port", false}, // the client is x
    };
    for (const Row& row : rows)
        EXPECT_EQ(tollan_midi::systemPortIsOwn(row.fullName, client), row.own) << row.fullName;
    EXPECT_FALSE(tollan_midi::systemPortIsOwn("anything:port", ""));
}

TEST(MIDISystemOwnPorts, TheClientNameIsThisProcesssAndItsPortsAreOwn) {
    const std::string& name = tollan_midi::systemClientName();
    EXPECT_EQ(name, "tollan-editor-" + std::to_string(::getpid()));
    EXPECT_TRUE(tollan_midi::systemPortIsOwn(name + ":Input port", name));
}

} // namespace
