// The instrument's IMemAPI object as the host gets it: the factory, identity and
// reference counting, the start-up over the embedded content, the instrument
// assistant's names, modes, favourites and blocks, and an edit that leaves for
// the instrument through the model's send bridge.
#include "appservices/station/StationServer.h"
#include "CompanionTestSupport.h"
#include "console/EditorMidiMessages.h"
#include "console/EditorSendMessage.h"
#include "console/EmbeddedContent.h"
#include "console/IdentityRequest.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornBulkError.h"
#include "console/VornQObject.h"
#include "contents/files/File.h"
#include "framework/memapi/MemAPITask.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelUpdater.h"
#include "services/model/ModelWholeStore.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include "host/shell/TMIDIProxyInOut.h"
#include "IPrefsQuery.h"

#include <QDir>
#include <QMap>
#include <QVariant>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;

// An object that keeps what it would write to the instrument.
class RecordingVornIMemAPI : public VornIMemAPI_tollan {
public:
    RecordingVornIMemAPI() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    // Answers S_OK every time, so the code under test goes on as if a port had taken the bytes.
    // The override has to be const, which is why the list it fills is mutable.
    HRESULT MAPI_writeMIDI(const void* data, int length) const override {
        auto const* bytes = static_cast<const UINT8*>(data);
        // Copies the bytes, because the caller's buffer need not outlive the call.
        written.emplace_back(bytes, bytes + length);
        return S_OK;
    }
    // Preferences of the test's own when set (the multi mode's start values
    // need them), else the object's.
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? &prefs : VornIMemAPI_tollan::MAPI_prefs(); }
    mutable std::vector<Bytes> written;
    // Off by default, so a test sees the object without preferences unless it asks for them.
    bool withPrefs = false;
    mutable companion_test::CompanionPrefs prefs;
};

// A MIDI port of the shell that keeps what is written to it.
class RecordingProxy : public TMIDIProxyInOut {
public:
    // Reports the full length as read without looking at the data; these tests only examine what
    // is written.
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override {
        // Keeps the message even when the port is set to refuse it, so an entry in the list
        // doesn't mean that the write succeeded.
        written.emplace_back(data, data + length);
        return accept;
    }
    // The mask keeps the index within the two entries: 0 and 1 stay as they are, and 3 would
    // become 1.
    QUuid currentPort(int direction) const override { return ports[direction & 1]; }
    int setPorts(const QUuid p[2], int) override {
        ports[0] = p[0];
        ports[1] = p[1];
        return 0;
    }
    void setChannelMessagesEnabled(bool enabled) override { channelMessages = enabled; }
    bool channelMessagesEnabled() const override { return channelMessages; }

    std::vector<Bytes> written;
    bool accept = true;
    bool channelMessages = false;
    // Default-made identifiers are null, so a fresh proxy counts as having no port on either side.
    QUuid ports[2];
};

// Preferences as the shell answers them: what the test set, else invalid.
using ScriptedPrefs = companion_test::CompanionPrefs;

// Hands the caller an object with one reference, which the caller has to release; null when the
// factory refuses.
VornIMemAPI_tollan* queryObject(VornFactory* factory) {
    void* out = nullptr;
    if (factory->QueryInterface(kIMemAPIInterfaceBytes, &out) != S_OK) return nullptr;
    return static_cast<VornIMemAPI_tollan*>(out);
}

bool virtualFileExists(const QString& path) {
    // Kept in a variable because the pointer from constData is valid only as long as this byte
    // array lives.
    QByteArray const local = path.toLocal8Bit();
    return ContSrv_tollan::File::exists(local.constData());
}

// The observer task calls the object's virtual functions on its own thread.
// The start-up run by the constructor already creates it; its thread must not
// start before the subclass is built.
class TaskProbeObject : public VornIMemAPI_tollan {
public:
    // The body runs after the base constructor and before the object is complete, which is exactly
    // the moment when a running thread could call a virtual function too early.
    TaskProbeObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {
        createdWhileBuilding = m_taskThread != nullptr;
        runningWhileBuilding = m_taskThread != nullptr && m_taskThread->isRunning();
    }
    MemAPITask* task() const { return m_taskThread; }
    bool createdWhileBuilding = false;
    // Starts as true, the failing value, so the test can't pass unless the constructor really
    // looked at the thread.
    bool runningWhileBuilding = true;
};

TEST(VornIMemAPIStartUp, TheObserverThreadStartsOnlyOnceTheObjectIsWhole) {
    auto* object = new TaskProbeObject();
    EXPECT_TRUE(object->createdWhileBuilding);
    EXPECT_FALSE(object->runningWhileBuilding);
    // By the time the finished object hands out its task, the thread has to be running; it is the
    // same task that the start-up made, not a second one.
    MemAPITask* task = object->MAPI_memApiTaskObject(nullptr);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task, object->task());
    EXPECT_TRUE(task->isRunning());
    object->Release();
}

// The heart-beat poll calls the object's virtual functions on its own thread
// too: it is made by the start-up but runs only once the object has its port or
// preferences, which a finished object is given.
class PollProbeObject : public VornIMemAPI_tollan {
public:
    PollProbeObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {
        // Every step allows for null, so a missing companion or poll shows up as a failed
        // expectation and not as a crash.
        ActiveSenseRequest* poll = companion() ? companion()->activeSense() : nullptr;
        madeWhileBuilding = poll != nullptr;
        runningWhileBuilding = poll && poll->isRunning();
    }
    bool madeWhileBuilding = false;
    // Like in the other probe, the default is the failing value, so a check that was skipped can't
    // pass.
    bool runningWhileBuilding = true;
};

TEST(VornIMemAPIStartUp, TheHeartBeatPollStartsOnlyWhenTheObjectIsGivenItsPreferences) {
    companion_test::CompanionPrefs prefs;
    auto* object = new PollProbeObject();
    EXPECT_TRUE(object->madeWhileBuilding);
    EXPECT_FALSE(object->runningWhileBuilding);
    VornQObject_tollan* companion = object->companion();
    ASSERT_NE(companion, nullptr);
    ActiveSenseRequest* poll = companion->activeSense();
    ASSERT_NE(poll, nullptr);
    EXPECT_FALSE(poll->isRunning());
    // An association that gives nothing starts nothing.
    EXPECT_EQ(object->MAPI_associate(nullptr, nullptr, 1, nullptr), S_OK);
    EXPECT_FALSE(poll->isRunning());
    // The preferences alone are enough to start the poll; no MIDI port is passed here.
    EXPECT_EQ(object->MAPI_associate(nullptr, &prefs, 1, nullptr), S_OK);
    EXPECT_TRUE(poll->isRunning());
    // The poll made during the start-up is the one that now runs; the association doesn't replace
    // it.
    EXPECT_EQ(companion->activeSense(), poll);
    // Once the threads are stopped no association brings the poll back.
    companion->stopThreads();
    EXPECT_EQ(object->MAPI_associate(nullptr, &prefs, 0, nullptr), S_OK);
    EXPECT_EQ(companion->activeSense(), nullptr);
    // Takes the preferences back for both indexes before the release, since they belong to this
    // test and not to the object.
    object->MAPI_associate(nullptr, nullptr, 0, nullptr);
    object->MAPI_associate(nullptr, nullptr, 1, nullptr);
    object->Release();
}

TEST(VornFactory, OneFactoryPerProcessUntilItsLastRelease) {
    VornFactory* first = MemAPI_Factory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->referenceCount(), 1);
    // A second request returns the same factory and adds a reference, so each call needs its own
    // release: the count goes 1, 2, 1, 0.
    VornFactory* second = MemAPI_Factory();
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->referenceCount(), 2);
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_EQ(first->Release(), 0u);
    VornFactory* fresh = MemAPI_Factory();
    ASSERT_NE(fresh, nullptr);
    // Just the count is checked and not the address, because a new factory may well get the memory
    // of the deleted one.
    EXPECT_EQ(fresh->referenceCount(), 1);
    fresh->Release();
}

TEST(VornIMemAPI, EachQueryMakesAnObjectWithItsOwnRootAndReleaseRemovesOnlyItsFiles) {
    VornFactory* factory = MemAPI_Factory();
    // Each query gives an object of its own that starts with one reference, independent of the
    // factory's count.
    VornIMemAPI_tollan* a = queryObject(factory);
    VornIMemAPI_tollan* b = queryObject(factory);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->referenceCount(), 1);
    EXPECT_EQ(b->referenceCount(), 1);
    QString const rootA = a->contentRoot();
    QString const rootB = b->contentRoot();
    ASSERT_TRUE(rootA.startsWith("/NEBLA-TOLLAN"));
    // The prefix is 13 characters long, so mid(13) leaves the running number; two objects made one
    // after the other get consecutive numbers and so never share a folder.
    EXPECT_EQ(rootB.mid(13).toInt(), rootA.mid(13).toInt() + 1);

    // The station server reads the embedded content from the object's folders.
    QString const voice = QStringLiteral("/Preset/contents/voice/Acid Kit.vce");
    EXPECT_TRUE(virtualFileExists(rootA + voice));
    EXPECT_TRUE(virtualFileExists(rootB + voice));

    // IUnknown answers the object itself with one more reference; others nothing.
    void* out = nullptr;
    EXPECT_EQ(a->QueryInterface(VornIMemAPI_tollan::kIUnknownInterfaceBytes, &out), S_OK);
    EXPECT_EQ(out, a);
    EXPECT_EQ(a->referenceCount(), 2);
    // One flipped bit in the last byte makes an identifier that the object doesn't know.
    CFUUIDBytes other = kIMemAPIInterfaceBytes;
    other.byte15 ^= 1;
    // Set to a valid pointer first, so the null afterwards proves that the refusal clears the
    // output and doesn't merely leave it alone.
    out = a;
    EXPECT_EQ(a->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // The extra reference came from the query above. The files stay while one reference is left
    // and go with the last one.
    EXPECT_EQ(a->Release(), 1u);
    EXPECT_TRUE(virtualFileExists(rootA + voice));
    EXPECT_EQ(a->Release(), 0u);
    EXPECT_FALSE(virtualFileExists(rootA + voice));
    EXPECT_FALSE(virtualFileExists(rootA + "/UserTemplate/contents/current/voice/3F0800-Voice.vce"));
    // The second object's files must survive the end of the first, or closing one editor would
    // take the content from another.
    EXPECT_TRUE(virtualFileExists(rootB + voice));
    EXPECT_EQ(b->Release(), 0u);
    factory->Release();
    // Nothing of it was written to the disk.
    EXPECT_FALSE(QDir(rootA).exists());
}

TEST(VornIMemAPI, StartUpKeepsTransportSwitchesThatAreSetAndSetsTheOthersTo0) {
    ::setenv("EVTSRV_STOP_SOCKET", "1", 1);
    ::unsetenv("EVTSRV_STOP_FIFO");
    // The variables have to be prepared before this line, because the constructor runs the
    // start-up that reads and fills them.
    auto* object = new RecordingVornIMemAPI();
    EXPECT_STREQ(std::getenv("EVTSRV_STOP_SOCKET"), "1");
    EXPECT_STREQ(std::getenv("EVTSRV_STOP_FIFO"), "0");
    ::setenv("EVTSRV_STOP_FIFO", "1", 1);

    VornAssistant_tollan* assistant = object->vornAssistant();
    ASSERT_NE(assistant, nullptr);
    ASSERT_NE(assistant->cmaAssistant(), nullptr);
    CMA_tollan::CoreModelSpec const spec = VornModelCore::editorSpec();
    // The fourteen numbers that describe the model, in the order of the structure's fields.
    UINT32 const expected[14] = {16, 2, 2, 16, 2, 73, 1, 1, 1, 0, 2, 8, 3, 1};
    // Compares the raw memory of 14 four-byte values, so the order of the fields counts as well as
    // their content.
    EXPECT_EQ(std::memcmp(&spec, expected, sizeof expected), 0);
    // The elements run from 0 to 72; the drum key names and the refused index 73 in the tests
    // below rest on this count.
    EXPECT_EQ(assistant->cmaAssistant()->coreModel.voice()->getElementSum(), 73u);
    // The model starts in multi mode.
    EXPECT_TRUE(assistant->cmaAssistant()->isStateMulti());
    // The sync-ready flag is free at the start, so the first transfer can take it.
    EXPECT_TRUE(object->isSyncReady());
    EXPECT_TRUE(object->preventDialog());
    object->Release();
}

TEST(VornIMemAPI, TheTranslationIsLookedForInTheBundlesResourcesAndMissingLeavesTheLayout) {
    QString const name = VornIMemAPI_tollan::translatorFileName(QStringLiteral("en_US"));
    EXPECT_TRUE(name.endsWith(QStringLiteral("/tollan_en_US.qm")));
    EXPECT_TRUE(name.startsWith(VornIMemAPI_tollan::bundleFolder()));
    // The language flag is global and may have been changed by another test, so it is given a
    // known value before the object is built.
    NS_Utilities_tollan::setIsLanguageJp(false);
    auto* object = new RecordingVornIMemAPI();
    EXPECT_EQ(object->translator(), nullptr);
    EXPECT_FALSE(NS_Utilities_tollan::isLanguageJp());
    object->Release();
}

class VornAssistantTest : public ::testing::Test {
protected:
    // Every test gets a new object, so edits, modes and files of one test don't reach the next.
    void SetUp() override {
        object = new RecordingVornIMemAPI();
        // Only what the tests cause is written.
        if (object->companion()) object->companion()->stopThreads();
        // The assistant and the model behind it belong to the object; the tests borrow the
        // pointers and must not use them after the release.
        assistant = object->vornAssistant();
        ASSERT_NE(assistant, nullptr);
        cma = assistant->cmaAssistant();
        ASSERT_NE(cma, nullptr);
    }
    // Runs even when an assertion in SetUp failed, so the object is released in that case too.
    void TearDown() override { object->Release(); }

    RecordingVornIMemAPI* object = nullptr;
    VornAssistant_tollan* assistant = nullptr;
    CMA_tollan::Assistant* cma = nullptr;
};

TEST_F(VornAssistantTest, DrumKeysAndNodesGetTheEditorsNames) {
    // Twelve keys make an octave: 13 is 1 x 12 + 1, so C# of octave 1, and 72 is 6 x 12 + 0, so
    // C6.
    EXPECT_EQ(VornAssistant_tollan::drumKeyName(13), "Drum Key C#1");
    EXPECT_EQ(VornAssistant_tollan::drumKeyName(0), "Drum Key C0");
    EXPECT_EQ(VornAssistant_tollan::drumKeyName(72), "Drum Key C6");

    auto& voice = *cma->coreModel.voice(2);
    QByteArray name;
    // The same element is named twice under two voice types; a drum voice shows the key and a
    // normal voice must not, so the name has to follow the type at the moment of the question.
    voice.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    assistant->getParamNodeName(&voice.elements[13], name);
    EXPECT_EQ(name, "Drum Key C#1");
    voice.initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    assistant->getParamNodeName(&voice.elements[13], name);
    EXPECT_NE(name, "Drum Key C#1");

    struct Row {
        const char* node;
        const char* shown;
    };
    // Some names are replaced, where "insertion" takes the word Common that "common" itself gives
    // up. The parameter blocks show nothing, "element" gets a capital, and the rest pass
    // unchanged, including a name with a leading digit and the empty name.
    for (Row row : {Row{"common", "Master"}, Row{"insertion", "Common"}, Row{"param16", ""}, Row{"param8", ""},
                    Row{"vNETInput", "vNETInput"}, Row{"element", "Element"}, Row{"Part1", "Part1"},
                    Row{"9lives", "9lives"}, Row{"", ""}})
        EXPECT_EQ(VornAssistant_tollan::editorNodeName(row.node), QByteArray(row.shown)) << row.node;
}

TEST_F(VornAssistantTest, NamesOutsideTheListsAndTheModesThatDoNotExist) {
    // An index outside the arpeggio list has a placeholder text, while an unknown wave has an
    // empty name, so callers can't test both in the same way.
    EXPECT_EQ(assistant->getArpeggioName(8192), QStringLiteral("---"));
    EXPECT_EQ(assistant->getWaveName(1, 0), QString());
    UINT32 const before = cma->currentState();
    // An unknown mode is refused with 0 before anything is switched, which the unchanged state
    // shows.
    EXPECT_EQ(assistant->setModelMode(3), 0);
    EXPECT_EQ(cma->currentState(), before);
    EXPECT_EQ(assistant->setModelMode(VornAssistant_tollan::kModeVoice), 1);
    EXPECT_TRUE(cma->isStateVoice());
    EXPECT_EQ(assistant->setModelMode(VornAssistant_tollan::kModeMulti), 1);
    EXPECT_TRUE(cma->isStateMulti());
    EXPECT_STREQ(cma->coreModel.multi()->getName(), "Multi");
}

TEST_F(VornAssistantTest, FavouriteFlagsTravelAsTwoSwitches) {
    struct Row {
        UINT32 flag;
        bool first;
        bool second;
    };
    // The flag is a number and not a bit mask: 0 is neither switch, 1 is both, 2 the first alone
    // and 3 the second alone.
    for (Row row : {Row{0, false, false}, Row{1, true, true}, Row{2, true, false}, Row{3, false, true}}) {
        // Both start as the opposite of what is expected, so a switch that the call leaves
        // untouched fails the check.
        bool a = !row.first, b = !row.second;
        ASSERT_TRUE(VornAssistant_tollan::favoriteFlagToSwitches(row.flag, a, b));
        EXPECT_EQ(a, row.first);
        EXPECT_EQ(b, row.second);
        // The way back has to give the same flag, so the two conversions are inverses for all four
        // values.
        EXPECT_EQ(VornAssistant_tollan::favoriteFlagFromSwitches(row.first, row.second), row.flag);
    }
    bool a = true, b = false;
    // Beyond the four flags the conversion is refused and the outputs keep what the caller put in.
    EXPECT_FALSE(VornAssistant_tollan::favoriteFlagToSwitches(4, a, b));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);

    // A factory voice: the flag goes to the content server and the favourite node.
    constexpr UINT32 acidKit = 0x3F2000;
    // Off and on are the switches of flag 3 in the table above, and that 3 is what the favourite
    // node must hold at the end.
    ASSERT_TRUE(assistant->setVoiceFavoritesFlag(acidKit, false, true));
    bool first = true, second = false;
    ASSERT_TRUE(assistant->getVoiceFavoritesFlag(acidKit, first, second));
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    auto& node = cma->coreModel.additional()->favorite.param8;
    UINT8 v[4] = {};
    for (UINT32 i = 0; i < 4; ++i)
        node.get(v[i], i, false);
    // The first three bytes are those of the voice number 0x3F2000 and the fourth is the flag.
    EXPECT_EQ((Bytes{v[0], v[1], v[2], v[3]}), (Bytes{0x3F, 0x20, 0x00, 3}));
}

TEST_F(VornAssistantTest, BlocksOfPartsBeyondTheModelAnswer0AndChangeNothing) {
    // The size comes from the assistant, so the buffer stays right if the layout of a voice
    // changes.
    std::vector<UINT8> image(assistant->voiceBlockSize());
    ASSERT_FALSE(image.empty());
    // The parts run from 0 to 15, so 16 is the first one beyond the end; -1 checks the other side.
    EXPECT_EQ(assistant->readVoiceBlock(image.data(), 16), 0);
    EXPECT_EQ(assistant->writeVoiceBlock(image.data(), 16), 0);
    EXPECT_EQ(assistant->readVoiceBlock(image.data(), -1), 0);
    // 73 is one past the last element, index 72.
    EXPECT_EQ(assistant->changeCorrectType(0, 73, false), 0);
    EXPECT_EQ(assistant->initializeMicroTuning(8), 0);

    // A voice name changed through the block of its part.
    ASSERT_EQ(assistant->readVoiceBlock(image.data(), 4), 1);
    // The name stands at the start of the image. Just its 17 characters are replaced, without a
    // terminator, and the rest of the voice goes back exactly as it was read.
    std::memcpy(image.data(), "Through The Block", 17);
    ASSERT_EQ(assistant->writeVoiceBlock(image.data(), 4), 1);
    // Filled with zeros, so whatever the leaf doesn't write is defined.
    char name[CMA_tollan::VoiceParameterModel::NameSize] = {};
    auto& leaf = cma->coreModel.voice(4)->common.name;
    leaf.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    // Compares the 17 characters that were written; what follows them in the field plays no part.
    EXPECT_EQ(std::string(name, 17), "Through The Block");
}

// A voice block is written with every element's correction off and leaves it on
// again in every element; a leaf's part is the part whose voice model holds it,
// whatever part was asked before, and -1 for leaves of other models or of none.
TEST_F(VornAssistantTest, VoiceBlocksAndTheirLeavesAnswerForTheirPart) {
    constexpr int part = 3;
    auto& voice = *cma->coreModel.voice(part);
    std::vector<UINT8> image(assistant->voiceBlockSize());
    ASSERT_EQ(assistant->readVoiceBlock(image.data(), part), 1);
    // The start of the voice's memory, from which the positions of its elements are measured.
    auto const* base = static_cast<UINT8 const*>(voice.getMemory(ModelSrv_tollan::ModelPartIndex_All));
    auto offsetOf = [&](UINT32 element) {
        // The image has the same layout as the model's memory, so the distance of an element's
        // block from the start of the voice is also its offset in the image.
        return static_cast<std::size_t>(
            static_cast<UINT8 const*>(voice.elements[element].param8.getMemory(ModelSrv_tollan::ModelPartIndex_All)) -
            base);
    };
    UINT32 const last = voice.elements.getElementCount() - 1;
    // Level break points 1 and 2 out of order: a corrected store would raise the second.
    for (UINT32 element : {0u, 36u, last}) {
        // 90 followed by 20 is a falling pair, which a correction would change. The first, a
        // middle and the last element are used, so a correction left on in part of the voice would
        // be noticed.
        image[offsetOf(element) + 50] = 90;
        image[offsetOf(element) + 51] = 20;
    }
    ASSERT_EQ(assistant->writeVoiceBlock(image.data(), part), 1);
    std::vector<UINT8> back(image.size());
    // Read into a second buffer, so the comparison can't find the values that the test itself put
    // into the first.
    ASSERT_EQ(assistant->readVoiceBlock(back.data(), part), 1);
    for (UINT32 element : {0u, 36u, last}) {
        EXPECT_EQ(back[offsetOf(element) + 50], 90) << element;
        EXPECT_EQ(back[offsetOf(element) + 51], 20) << element;
    }
    // Every element is checked here, not just the three that were changed: the write switched the
    // correction off everywhere and must put it back everywhere.
    for (UINT32 element = 0; element <= last; ++element)
        EXPECT_TRUE(voice.elements[element].param8.isCorrectType()) << element;

    // Has no parent, so a search for its root finds no model at all.
    ModelSrv_tollan::ModelLeaf<UINT8> detached(nullptr, "detached");
    struct Case {
        char const* name;
        ModelSrv_tollan::ModelPart* leaf;
        int part;
    };
    // The names count parts from 1 and the expected values from 0, so part 8 is voice(7) and
    // answers 7.
    Case const cases[] = {
        {"an element block of part 1", &cma->coreModel.voice(0)->elements[5].param8, 0},
        {"the common block of part 8", &cma->coreModel.voice(7)->common.param8, 7},
        {"the audition block of part 16", &cma->coreModel.voice(15)->audition.param16, 15},
        {"part 8 again after part 16", &cma->coreModel.voice(7)->elements[72].param16, 7},
        {"a multi part block", &cma->coreModel.multi()->parts[3].param8, -1},
        {"the name leaf of part 8", &cma->coreModel.voice(7)->common.name, 7},
        {"a system block", &cma->coreModel.system()->master.eq.param8, -1},
        {"a leaf of no model", &detached, -1},
        {"no leaf", nullptr, -1},
        {"part 1 after leaves of no voice", &cma->coreModel.voice(0)->common.type, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assistant->partOfLeaf(c.leaf), c.part);
    }
}

TEST_F(VornAssistantTest, TheStationServerReadsTheObjectsOwnFolders) {
    std::string preset;
    // The qualified name calls the version of Interface directly, without virtual dispatch; 1
    // means that the path was filled in.
    ASSERT_EQ(assistant->modelCore()->station()->Interface::getPresetDirectory(preset), 1u);
    EXPECT_TRUE(QString::fromStdString(preset).startsWith(object->contentRoot() + "/Preset/"));
    std::string work;
    ASSERT_EQ(assistant->modelCore()->station()->Interface::getWorkDirectory(work), 1u);
    EXPECT_TRUE(QString::fromStdString(work).startsWith(object->contentRoot() + "/UserTemplate"));
}

TEST_F(VornAssistantTest, EditorDataInitBringsBackTheShippedUserTemplates) {
    QString const user = object->contentRoot() + "/UserTemplate/contents/current/voice/";
    QByteArray const replaced = (user + "3F0800-Voice.vce").toLocal8Bit();
    QByteArray const added = (user + "3F0A7F-Extra.vce").toLocal8Bit();
    UINT8 const junk[3] = {1, 2, 3};
    // One file overwrites a shipped template and the other is an extra that was never shipped, so
    // both restoring and removing are tested.
    ASSERT_TRUE(ContSrv_tollan::File::setFile(replaced.constData(), junk, 3));
    ASSERT_TRUE(ContSrv_tollan::File::setFile(added.constData(), junk, 3));
    QByteArray const factory = (object->contentRoot() + "/Preset/contents/voice/Acid Kit.vce").toLocal8Bit();

    // The multi mode's start values need the preferences: without them the
    // files are rewritten, and the answer is a failure.
    ASSERT_EQ(object->MAPI_prefs(), nullptr);
    // The failure concerns the start values alone. The size check below shows that the templates
    // were written back before the call gave up.
    EXPECT_EQ(object->MAPI_editorDataInit(), E_FAIL);
    EXPECT_EQ(ContSrv_tollan::File::filesize(replaced.constData()), 1652u);
    // The first run has repaired the files, so they are spoiled again; otherwise the second run
    // would have nothing to prove.
    ASSERT_TRUE(ContSrv_tollan::File::setFile(replaced.constData(), junk, 3));
    ASSERT_TRUE(ContSrv_tollan::File::setFile(added.constData(), junk, 3));

    object->withPrefs = true;
    EXPECT_EQ(object->MAPI_editorDataInit(), S_OK);
    EXPECT_EQ(ContSrv_tollan::File::filesize(replaced.constData()), 1652u);
    EXPECT_FALSE(ContSrv_tollan::File::exists(added.constData()));
    // The factory voice lies outside the user folder and must keep its full size.
    EXPECT_EQ(ContSrv_tollan::File::filesize(factory.constData()), 11012u);

    // Without the instrument assistant the files are rewritten, and the answer is a failure.
    ASSERT_TRUE(ContSrv_tollan::File::setFile(added.constData(), junk, 3));
    // Takes away the assistant but not the preferences, so the two failures that follow can come
    // from nothing else.
    object->setAssistant(nullptr);
    EXPECT_FALSE(object->initUserDataDir());
    EXPECT_FALSE(ContSrv_tollan::File::exists(added.constData()));
    EXPECT_EQ(object->MAPI_editorDataInit(), E_FAIL);
}

// ---- an edit leaves for the instrument ------------------------------------------------------

// The group current whenever a block hands a change to its updaters.
class GroupProbe : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    explicit GroupProbe(CMA_tollan::Assistant& assistant) : assistant_(assistant) {}
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    // The group is read during the call, because it belongs to the change in progress and could be
    // a different one once the edit has returned.
    void update(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32) override {
        groups.push_back(assistant_.groupId.current());
    }
    std::vector<UINT32> groups;

private:
    // Just a reference, so the probe must not outlive the assistant it watches.
    CMA_tollan::Assistant& assistant_;
};

TEST_F(VornAssistantTest, AnEditThroughSetIndParamLeavesAsTheAddressTablesParameterChange) {
    // kEditorState/kOnline 2: connected and in step.
    ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, 2, 0, IMemAPI::EPostAction_Default), S_OK);
    SINT32 result = 0;
    // The edit below leaves for the instrument only in state 2, so the test first makes sure that
    // the value was stored.
    ASSERT_EQ(object->MAPI_getIndParam(216, 3, 0, false, &result), 2);
    auto& part = cma->coreModel.multi()->parts[5].param8;
    GroupProbe probe(*cma);
    // Subscribed after the online value was written, so the probe sees the edit under test and
    // nothing earlier.
    part.subscribe(&probe, false, ModelSrv_tollan::ModelPartIndex_All);
    // Going online may already have written messages; they are dropped, so that those found later
    // come from the edit.
    object->written.clear();

    // kMultiPartParam8 parameter 12 of part 6: leaf index 11, address 37 05 0E.
    ASSERT_EQ(object->MAPI_setIndParam(47, 12, 5, 0x21, 0, IMemAPI::EPostAction_Default), S_OK);
    // The probe lives on this function's stack, so the model has to let go of it before it goes.
    part.unsubscribe(&probe);
    UINT8 stored = 0;
    part.get(stored, 11, false);
    EXPECT_EQ(stored, 0x21);
    // One entry means that the edit reached the updaters once. This 37 is decimal and isn't the
    // 0x37 of the message, which is 55 and part of the address.
    EXPECT_EQ(probe.groups, (std::vector<UINT32>{37}));
    EXPECT_EQ(cma->groupId.current(), 37u);
    std::vector<Bytes> sysEx;
    // Keeps the system-exclusive messages whose address starts with 0x37. The size is tested
    // first, so a short message isn't read past its end.
    for (auto const& m : object->written)
        if (m.size() > 5 && m[0] == 0xF0 && m[5] == 0x37) sysEx.push_back(m);
    // The three address bytes are followed by the new value 0x21 and the end byte 0xF7; exactly
    // one such message may leave.
    EXPECT_EQ(sysEx, (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x21, 0xF7}}));
}

TEST_F(VornAssistantTest, ModelMessagesLeaveOnlyWhileTheEditorIsInStep) {
    auto& part = cma->coreModel.multi()->parts[5].param8;
    for (int online : {0, 1, 2}) {
        ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, online, 0, IMemAPI::EPostAction_Default), S_OK);
        // Writing the online value may send something itself, so the list is emptied after it and
        // before the edit.
        object->written.clear();
        // The group has to be set before the change and given back after it, as the updaters ask
        // for the current group while the change is under way.
        cma->groupId.setup(37);
        // The values run from 0x30 to 0x32, so every pass is a real change and a silent one can't
        // be explained by an unchanged value.
        part.set(static_cast<UINT8>(0x30 + online), 11, false);
        cma->groupId.returns();
        // State 1 is not enough: a message leaves at 2 alone.
        EXPECT_EQ(object->written.size(), online == 2 ? 1u : 0u) << online;
    }
}

TEST_F(VornAssistantTest, WhileABulkTransferRunsModelMessagesLeaveEvenOffline) {
    // Offline, so a message that leaves below can be due only to the running transfer.
    ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, 0, 0, IMemAPI::EPostAction_Default), S_OK);
    auto& part = cma->coreModel.multi()->parts[5].param8;
    // The transfer takes the sync-ready flag; only one user at a time gets it.
    ASSERT_TRUE(object->MAPI_trySetSyncReadyFlag());
    // A second attempt fails as long as the first holder hasn't given the flag back.
    EXPECT_FALSE(object->MAPI_trySetSyncReadyFlag());
    object->written.clear();
    cma->groupId.setup(37);
    part.set(UINT8{0x41}, 11, false);
    cma->groupId.returns();
    EXPECT_EQ(object->written.size(), 1u);

    // Giving the flag back ends the exception at once, and the offline state holds messages back
    // again.
    object->MAPI_resetSyncReadyFlag();
    object->written.clear();
    cma->groupId.setup(37);
    // A value other than 0x41, so the silence comes from being offline and not from an edit
    // without a change.
    part.set(UINT8{0x42}, 11, false);
    cma->groupId.returns();
    EXPECT_TRUE(object->written.empty());
}

TEST_F(VornAssistantTest, AModelMessageIsWrittenAsItsHeadSaysAndDroppedWhenItClaimsMore) {
    ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, 2, 0, IMemAPI::EPostAction_Default), S_OK);
    CEditorSendMessage_tollan bridge(object);
    // Lays out a message as the bridge expects it: the head, a second number and then the MIDI
    // bytes. The head is a parameter, so a test can make it disagree with the real content.
    auto message = [](UINT32 head, Bytes const& bytes) {
        EvtSrv_tollan::MemoryHolder holder(64);
        EvtSrv_tollan::Convertor::encode(holder, head);
        EvtSrv_tollan::Convertor::encode(holder, UINT32{9});
        // Asks the holder for exactly as much room as the bytes need; the copy below fills it.
        UINT8* at = holder.getCurrentPointer(static_cast<UINT32>(bytes.size()));
        std::memcpy(at, bytes.data(), bytes.size());
        return holder;
    };
    Bytes const request = {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0xF7};
    object->written.clear();
    // The head counts what follows it: 4 bytes for the second number and 9 for the request make
    // 13.
    auto nine = message(13, request);
    bridge.sendMIDICommonMessage(nine);
    // Just the MIDI bytes are written; the head and the second number stay behind.
    EXPECT_EQ(object->written, (std::vector<Bytes>{request}));
    // A head that claims more than the holder has drops the message.
    object->written.clear();
    // 400 is far more than the 64 bytes the holder was made with, so believing the head would mean
    // reading beyond its memory.
    auto lying = message(400, request);
    bridge.sendMIDICommonMessage(lying);
    EXPECT_TRUE(object->written.empty());
}

// isOnline keeps its answer until an inside value changes: every write of the
// online value, the same value again included, is seen by the next question.
TEST_F(VornAssistantTest, OnlineAnswerFollowsEveryWriteOfTheOnlineValue) {
    struct Step {
        int online;
        // The steps repeat 2 and 0 and pass through 1, which also counts as offline, so an answer
        // that is refreshed only on certain transitions would be caught.
        bool expected;
    } const steps[] = {{2, true}, {2, true}, {0, false}, {1, false}, {2, true}, {0, false}, {0, false}, {2, true}};
    for (auto const& step : steps) {
        ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, step.online, 0, IMemAPI::EPostAction_Default), S_OK);
        EXPECT_EQ(object->isOnline(), step.expected) << "online " << step.online;
        // Asked again without a change: the kept answer.
        EXPECT_EQ(object->isOnline(), step.expected) << "online " << step.online;
        // Another inside value changing keeps the answer right.
        ASSERT_EQ(object->MAPI_setIndParam(216, 15, 0, step.online == 2 ? 1 : 0, 0, IMemAPI::EPostAction_Default),
                  S_OK);
        EXPECT_EQ(object->isOnline(), step.expected) << "online " << step.online;
    }
    // Both inside values end at 0, whatever the last step left in them.
    ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, 0, 0, IMemAPI::EPostAction_Default), S_OK);
    ASSERT_EQ(object->MAPI_setIndParam(216, 15, 0, 0, 0, IMemAPI::EPostAction_Default), S_OK);
}

// The updaters build a change only while the bridge says it sends: exactly when a
// change handed to it would be written.
TEST_F(VornAssistantTest, TheBridgeSaysItSendsExactlyWhenItWouldWriteAChange) {
    struct Case {
        int online;
        bool bulk;
        // The third row is the exception: a bulk transfer lets changes out although the editor is
        // offline.
        bool sends;
    } const cases[] = {{2, false, true}, {0, false, false}, {0, true, true}};
    Bytes const request = {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0xF7};
    for (auto const& c : cases) {
        ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, c.online, 0, IMemAPI::EPostAction_Default), S_OK);
        if (c.bulk) {
            // Has to succeed, which also shows that the previous row left the flag free; it is
            // given back at the end of the row.
            ASSERT_TRUE(object->MAPI_trySetSyncReadyFlag());
        }
        CEditorSendMessage_tollan bridge(object);
        EvtSrv_tollan::MemoryHolder holder(64);
        // The same layout as in the message test: the head counts the request and the 4 bytes of
        // the second number.
        EvtSrv_tollan::Convertor::encode(holder, UINT32(request.size() + 4));
        EvtSrv_tollan::Convertor::encode(holder, UINT32{9});
        std::memcpy(holder.getCurrentPointer(UINT32(request.size())), request.data(), request.size());
        // Emptied after the online value was set, so the list can hold nothing but what the bridge
        // writes next.
        object->written.clear();
        bridge.sendMIDICommonMessage(holder);
        // Both the answer and the actual write are compared with the same expectation, so the two
        // can't drift apart without a failure.
        EXPECT_EQ(bridge.isSendingMessages(), c.sends) << "online " << c.online << " bulk " << c.bulk;
        EXPECT_EQ(!object->written.empty(), c.sends) << "online " << c.online << " bulk " << c.bulk;
        if (c.bulk) object->MAPI_resetSyncReadyFlag();
    }
}

// Asked for every value of a whole image, the bridge reads the state once a store:
// a change during the store counts from the next one, and outside a store every
// question reads it afresh.
TEST_F(VornAssistantTest, TheBridgeReadsWhetherItSendsOnceAWholeImage) {
    // One bridge serves the whole test, so an answer kept too long in one step would show in the
    // next.
    CEditorSendMessage_tollan bridge(object);
    auto setOnline = [&](int online) {
        ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, online, 0, IMemAPI::EPostAction_Default), S_OK);
    };
    setOnline(0);
    {
        // The store lasts until the closing brace; its lifetime is the span in which the bridge
        // keeps its first answer.
        ModelSrv_tollan::WholeImageStore const store(nullptr);
        EXPECT_FALSE(bridge.isSendingMessages());
        setOnline(2);
        // The editor is in step by now, but the store began offline, so the kept answer still
        // holds.
        EXPECT_FALSE(bridge.isSendingMessages());
    }
    // The store has ended, so the change made inside it counts from here on.
    EXPECT_TRUE(bridge.isSendingMessages());
    {
        ModelSrv_tollan::WholeImageStore const store(nullptr);
        EXPECT_TRUE(bridge.isSendingMessages());
        setOnline(0);
        // The other direction: a store that began while sending goes on sending to its end.
        EXPECT_TRUE(bridge.isSendingMessages());
    }
    {
        ModelSrv_tollan::WholeImageStore const store(nullptr);
        // A new store must ask again and not take over the true that the previous store had kept.
        EXPECT_FALSE(bridge.isSendingMessages());
    }
    setOnline(2);
    // Without a store each change shows in the very next question.
    EXPECT_TRUE(bridge.isSendingMessages());
    setOnline(0);
    EXPECT_FALSE(bridge.isSendingMessages());
}

// ---- MIDI output -------------------------------------------------------------------

class VornMidiOutput : public ::testing::Test {
protected:
    // The object comes from the factory, as the host gets it, so these tests go through the real
    // write to the proxies and not through a recording override.
    void SetUp() override {
        factory = MemAPI_Factory();
        ASSERT_NE(factory, nullptr);
        object = queryObject(factory);
        ASSERT_NE(object, nullptr);
        // The heart-beat poll would write between the writes these tests count.
        ASSERT_NE(object->companion(), nullptr);
        object->companion()->stopThreads();
    }
    void TearDown() override {
        // The object may still be null here, since TearDown also runs after an assertion of SetUp
        // has failed.
        if (object) object->Release();
        factory->Release();
    }

    VornFactory* factory = nullptr;
    VornIMemAPI_tollan* object = nullptr;
    // The ports and preferences are members of the fixture, so they are destroyed after TearDown
    // and outlive the object that points to them.
    RecordingProxy channelPort;
    RecordingProxy editorPort;
    ScriptedPrefs prefs;
};

TEST_F(VornMidiOutput, ProxiesByIndexAndAThirdIndexChangesNothing) {
    EXPECT_EQ(object->MAPI_proxiesNeeded(), 2);
    ASSERT_EQ(object->MAPI_associate(&channelPort, &prefs, 0, nullptr), S_OK);
    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    // Associating a proxy sets its channel-message switch according to the index: on for 0, off
    // for 1.
    EXPECT_TRUE(channelPort.channelMessages);
    EXPECT_FALSE(editorPort.channelMessages);
    RecordingProxy third;
    // Two proxies are needed, so index 2 is refused, and the two ports already in place stay
    // there.
    EXPECT_EQ(object->MAPI_associate(&third, &prefs, 2, nullptr), E_INVALIDARG);
    EXPECT_EQ(object->MAPI_ioProxy(0), &channelPort);
    EXPECT_EQ(object->MAPI_ioProxy(1), &editorPort);
    EXPECT_EQ(object->MAPI_ioProxy(2), nullptr);
}

TEST_F(VornMidiOutput, SystemExclusiveGoesToTheEditorPortAndNotesToTheChannelPort) {
    Bytes const sysEx = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x02, 0x0E, 0x05, 0xF7};
    Bytes const noteOn = {0x91, 0x3C, 0x64};
    // Without preferences no system-exclusive message leaves; without proxy 0 no note.
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), E_FAIL);
    // The same two messages are sent again once the ports are there, so the failures are due to
    // the missing association and not to the bytes.
    EXPECT_EQ(object->MAPI_writeMIDI(noteOn.data(), int(noteOn.size())), E_FAIL);

    ASSERT_EQ(object->MAPI_associate(&channelPort, &prefs, 0, nullptr), S_OK);
    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    // With 0 under this number a system-exclusive message goes to proxy 1; with 2, further down,
    // it takes the network path.
    prefs.values[521] = 0;
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), S_OK);
    EXPECT_EQ(object->MAPI_writeMIDI(noteOn.data(), int(noteOn.size())), S_OK);
    // Each port holds exactly its own message, so nothing was sent to both.
    EXPECT_EQ(editorPort.written, (std::vector<Bytes>{sysEx}));
    EXPECT_EQ(channelPort.written, (std::vector<Bytes>{noteOn}));

    // The network path never reaches proxy 1.
    prefs.values[521] = 2;
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), E_FAIL);
    // Still the one message from before: the failed network write didn't fall back to the port.
    EXPECT_EQ(editorPort.written.size(), 1u);

    // Stopped: what is held back is reported as not sent; note-offs always leave,
    // or the instrument's note would stick.
    prefs.values[521] = 0;
    // The first of two stops in this test, so the counter stands at 1.
    object->MAPI_setStopSendMidi(true);
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), E_FAIL);
    EXPECT_EQ(object->MAPI_writeMIDI(noteOn.data(), int(noteOn.size())), E_FAIL);
    EXPECT_EQ(editorPort.written.size(), 1u);
    EXPECT_EQ(channelPort.written.size(), 1u);
    Bytes const noteOff = {0x81, 0x3C, 0x40};
    // In MIDI a note-on with velocity 0 means note-off, so it has to get through the stop as well.
    Bytes const noteOnSilent = {0x91, 0x3C, 0x00};
    EXPECT_EQ(object->MAPI_writeMIDI(noteOff.data(), int(noteOff.size())), S_OK);
    EXPECT_EQ(object->MAPI_writeMIDI(noteOnSilent.data(), int(noteOnSilent.size())), S_OK);
    // The stopped note-on is missing, and both forms of note-off follow in the order they were
    // sent.
    EXPECT_EQ(channelPort.written, (std::vector<Bytes>{noteOn, noteOff, noteOnSilent}));
    // Counted: the end of one scope does not lift another's stop.
    object->MAPI_setStopSendMidi(true);
    // The counter goes from 2 to 1, so sending is still stopped; the second release below brings
    // it to 0 and lifts the stop.
    object->MAPI_setStopSendMidi(false);
    EXPECT_TRUE(object->isStopSend());
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), E_FAIL);
    object->MAPI_setStopSendMidi(false);
    EXPECT_FALSE(object->isStopSend());
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), S_OK);
    EXPECT_EQ(editorPort.written.size(), 2u);
    editorPort.written.pop_back();

    // A port that refuses the write.
    editorPort.accept = false;
    // A refusal by the port reaches the caller as a failure and isn't swallowed.
    EXPECT_EQ(object->MAPI_writeMIDI(sysEx.data(), int(sysEx.size())), E_FAIL);
}

TEST_F(VornMidiOutput, AParameterIsSentAgainOnlyWhileTheEditorIsInStep) {
    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    prefs.values[0] = 0;
    prefs.values[521] = 0;
    // The address that belongs to parameter 12 of part 6, the one written below.
    VornEditorMidi_tollan::Address const address{0x37, 0x05, 0x0E};
    ASSERT_EQ(object->MAPI_setIndParam(47, 12, 5, 0x2A, 0, IMemAPI::EPostAction_Default), S_OK);
    // Removes anything the edit itself may have sent, so the list shows what the explicit send
    // does.
    editorPort.written.clear();
    // Offline the send is refused and reported as a failure; the port stays untouched.
    EXPECT_EQ(object->MAPI_parameterChangeSend(address), E_FAIL);
    EXPECT_TRUE(editorPort.written.empty());

    ASSERT_EQ(object->MAPI_setIndParam(216, 3, 0, 2, 0, IMemAPI::EPostAction_Default), S_OK);
    // The step to online may write on its own, so the list is emptied once more.
    editorPort.written.clear();
    EXPECT_EQ(object->MAPI_parameterChangeSend(address), S_OK);
    // The caller gave just the address; the 0x2A comes from the model, where it was stored while
    // the editor was still offline.
    EXPECT_EQ(editorPort.written, (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x2A, 0xF7}}));
}

TEST_F(VornMidiOutput, TheCompareAuditionRequestCarriesTheDeviceNumber) {
    // Neither preferences nor a port have been given yet, so there is no way to send the request.
    EXPECT_EQ(object->MAPI_sendCompareAuditionRequest(), E_FAIL);
    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    // The device number for the third byte of the message: 0x30 with 5 gives 0x35.
    prefs.values[0] = 5;
    prefs.values[521] = 0;
    EXPECT_EQ(object->MAPI_sendCompareAuditionRequest(), S_OK);
    EXPECT_EQ(editorPort.written, (std::vector<Bytes>{{0xF0, 0x43, 0x35, 0x7F, 0x03, 0x0A, 0x00, 0x02, 0xF7}}));
}

TEST_F(VornMidiOutput, ABulkWriteWithoutTheEditorPortReportsError3Once) {
    CEditorSendBulk bulk(nullptr, object);
    // The errors are kept as plain numbers, so their order and count can be compared in one
    // expectation.
    std::vector<int> errors;
    int ends = 0;
    QObject::connect(object->companion(), &VornQObject_tollan::bulkError,
                     [&](Bulk::Error error) { errors.push_back(static_cast<int>(error)); });
    QObject::connect(object->companion(), &VornQObject_tollan::bulkEnd, [&](bool) { ++ends; });
    Bytes const dump = {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0E, 0x0F, 0x00, 0x63, 0xF7};
    // Preferences but no port, so the failure comes from the missing port alone.
    ASSERT_EQ(object->MAPI_associate(nullptr, &prefs, 1, nullptr), S_OK);
    EXPECT_EQ(bulk.sendBulkMessage(dump.data(), UINT32(dump.size()), 0), 0u);
    // Just one error and one end for the whole message: the inner send and the outer call must not
    // both report the same failure.
    EXPECT_EQ(errors, (std::vector<int>{3}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(bulk.send(dump.data(), UINT32(dump.size())));
    // A direct send reports for itself, so the list grows by exactly one.
    EXPECT_EQ(errors, (std::vector<int>{3, 3}));

    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    prefs.values[521] = 0;
    EXPECT_EQ(bulk.sendBulkMessage(dump.data(), UINT32(dump.size()), 4), 1u);
    // With the port in place the dump goes out unchanged and in one piece.
    EXPECT_EQ(editorPort.written, (std::vector<Bytes>{dump}));
    // The two errors from before are still the only ones; a successful transfer adds none.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(VornMidiOutput, TheEditorPortIsConnectedWhenItHasBothPorts) {
    EXPECT_EQ(object->MAPI_isEditorPortConnection(), 0);
    ASSERT_EQ(object->MAPI_associate(&editorPort, &prefs, 1, nullptr), S_OK);
    // A proxy alone is not enough: both of its port identifiers are still null.
    EXPECT_EQ(object->MAPI_isEditorPortConnection(), 0);
    editorPort.ports[0] = QUuid::createUuid();
    // One side alone doesn't count as connected, since the editor has to send and to receive.
    EXPECT_EQ(object->MAPI_isEditorPortConnection(), 0);
    editorPort.ports[1] = QUuid::createUuid();
    EXPECT_EQ(object->MAPI_isEditorPortConnection(), 1);
}

} // namespace
