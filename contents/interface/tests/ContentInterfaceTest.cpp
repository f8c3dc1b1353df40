/*
 * Checks the contents service from both ends: an Interface in server form, which publishes the
 * model and reads the preset configuration, and Interfaces in client form, which connect by port
 * name and work on the same model. The fixture builds a fresh manager and server for a test, and
 * the test then adds, lists, renames and removes contents and compares result codes, ids and child
 * counts. The voice tests follow the map from preset number to child id, because server and client
 * treat the same voice differently. The size tests need no contents and work on real files in a
 * temporary directory.
 */
#include "contents/interface/Interface.h"
#include "contents/server/Utility.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>

using namespace ContSrv_tollan;
using contenttest::TempDir;

namespace {

// Has to stay below /t/interface, since TearDown clears the content file layer with that pattern;
// files placed elsewhere would survive into the next test.
constexpr char PresetRoot[] = "/t/interface/preset";

// A server-form interface and its manager, with preset configuration files of known
// sizes in the content file layer.
class ContentInterface : public ::testing::Test {
protected:
    // The configuration files have to exist before the Interface is constructed, as the preset
    // counts are already expected in its size table straight afterwards. The seven numbers after
    // the manager land in entries 0 to 6 of that table: 128 multis, 1 waveform, 2 patterns and 3
    // songs, with zeros for the rest.
    void SetUp() override {
        contenttest::writeConfiguration(std::string(PresetRoot) + "/contents/click_voice.cfg", 2);
        contenttest::writeConfiguration(std::string(PresetRoot) + "/contents/voice.cfg", 3);
        contenttest::writeConfiguration(std::string(PresetRoot) + "/contents/inittemplate.cfg", 4);
        server = std::make_unique<Interface>(manager.get(), 128, 0, 0, 1, 0, 2, 3, PresetRoot, true);
    }
    void TearDown() override {
        // The server goes first, while its manager and its files still exist. A test may already
        // have reset it; resetting an empty pointer again does nothing.
        server.reset();
        File::remove("/t/interface/*");
    }
    // Usable only while the server form exists. A test that resets the server has to reach the
    // model through a client instead, as the sharing test does.
    ContentsServiceModel& model() { return *server->getModel(); }

    // Declared before the server so that it is destroyed after it: the Interface is handed a raw
    // pointer to this manager.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<Interface> server;
};

// A client that asks for voice numbers and records what its watcher tells it.
class WatchingClient : public Interface {
public:
    // The Interface constructor runs before the overrides below take effect and before the two
    // vectors exist. Whatever is reported during construction therefore does not reach them, so
    // the vectors start empty, and they show only what happens once the client is complete.
    WatchingClient(EvtSrv_tollan::EventPortManager* manager) : Interface(manager, true, "Port_Watch") {}
    // Called for a new voice and again when the number of a known voice changes, so the same id
    // can appear several times; the last entry holds the current number.
    void updateVoiceIncrease(UINT32 id, UINT32 number) override { increases.emplace_back(id, number); }
    void updateVoiceDecrease(UINT32 id) override { decreases.push_back(id); }
    bool needContentNumber() override { return true; }
    std::vector<std::pair<UINT32, UINT32>> increases;
    std::vector<UINT32> decreases;
};

// Leaves the choice of number to addContentInformation, which takes the first free element: on an
// emptied multi table successive calls get 0, 1, 2 and so on. Voices cannot be added this way,
// because they are placed by their number.
_ContentInfo unnumbered(char const* name) {
    _ContentInfo info;
    info.contentNumber = ContentNumber_Unused;
    info.contentName = name;
    return info;
}

} // namespace

TEST_F(ContentInterface, ServerPublishesAndFillsThePresetVoiceSlots) {
    ASSERT_NE(server->getModel(), nullptr);
    EXPECT_TRUE(server->isServerForm());
    EXPECT_EQ(manager->getServerOrClientPort("Model_ContentsService"), server->getModel());
    EXPECT_EQ(model().getMode(), ModelSrv_tollan::ModelRoot::Mode_LocalServer);
    // 416 is three groups of 128 plain voices, starting at 0x3F0800, 0x3F0900 and 0x3F0A00, plus
    // 32 drums from 0x3F2800 to 0x3F281F. In the list the second group therefore begins at index
    // 128.
    EXPECT_EQ(server->getPresetVoiceIds().size(), 416u);
    std::vector<_ContentInfo> voices;
    server->getContentInfoList(model().userVoices, voices);
    ASSERT_EQ(voices.size(), 416u);
    UINT32 plain = 0, drums = 0;
    for (auto const& v : voices) {
        if (v.contentName == "256:256:Initialized Voice") ++plain;
        if (v.contentName == "256:256:Initialized Drum") ++drums;
        EXPECT_EQ(v.favoriteFlag, 0u);
        EXPECT_TRUE(v.relatedFiles.empty());
    }
    EXPECT_EQ(plain, 384u);
    EXPECT_EQ(drums, 32u);
    EXPECT_EQ(voices.front().contentNumber, 0x3F0800u);
    EXPECT_EQ(voices.front().fileName, "3F0800-Voice.vce");
    EXPECT_EQ(voices[128].fileName, "3F0900-Voice.vce");
    EXPECT_EQ(voices.back().contentNumber, 0x3F281Fu);
    EXPECT_EQ(voices.back().fileName, "3F281F-Voice.vce");
    // Capacities and preset counts as the server reports them.
    auto const& t = server->getContentsSizeTable();
    // Entries 0 to 6 repeat the constructor's capacities; the later ones are counts read from the
    // preset configuration. A configuration that is absent counts as 0 and does not keep the
    // server from starting.
    EXPECT_EQ(t[0], 128u);
    EXPECT_EQ(t[3], 1u);
    EXPECT_EQ(t[5], 2u);
    EXPECT_EQ(t[6], 3u);
    EXPECT_EQ(t[7], 2u);  // click_voice.cfg
    EXPECT_EQ(t[8], 3u);  // voice.cfg
    EXPECT_EQ(t[9], 0u);  // no waveform.cfg
    EXPECT_EQ(t[14], 4u); // inittemplate.cfg
    EXPECT_EQ(model().userWaveforms.getElementCount(), 1u);
    EXPECT_EQ(model().presetVoices.getElementSum(), 3u);
}

TEST_F(ContentInterface, ConnectionReplyIsFifteenWordsAndTheBlockFlag) {
    contenttest::RecordingPort raw(manager.get());
    EvtSrv_tollan::MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    ASSERT_EQ(raw.connect("Port_ContentsService", "Port_Raw", &reply), 1u);
    reply.rewind();
    // Fifteen 32-bit words take 60 bytes and the one-byte flag is padded to a full word, which
    // gives 64 and not 61.
    ASSERT_EQ(reply.getRestSize(), 64u);
    for (UINT32 i = 0; i < 15; ++i) {
        UINT32 v = 0;
        EvtSrv_tollan::Convertor::decode(reply, v);
        EXPECT_EQ(v, server->getContentsSizeTable()[i]) << i;
    }
    // Starts at a value the reply does not carry, so a decode that writes nothing cannot pass for
    // a flag of 0.
    UINT8 flag = 9;
    EvtSrv_tollan::Convertor::decode(reply, flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(ContentInterface, ClientSharesTheServersModel) {
    Interface client(manager.get(), false, "Port_Client");
    // Pointer equality is the point here: the client works on the server's own model object and
    // not on a copy. That is why the directory set through one is read back through the other
    // without any further exchange.
    ASSERT_EQ(client.getModel(), server->getModel());
    EXPECT_FALSE(client.isServerForm());
    EXPECT_EQ(client.getContentsSizeTable(), server->getContentsSizeTable());
    // One reference for the server form and one for the client. The model goes away with its last
    // holder, so the count falls to 1 below and the client can go on reading.
    EXPECT_EQ(model().getReferenceCount(), 2);
    ASSERT_EQ(server->setWorkDirectory("/w/contents/current/"), 1u);
    std::string dir;
    ASSERT_EQ(client.getWorkDirectory(dir), 1u);
    EXPECT_EQ(dir, "/w/contents/current/");
    // The client keeps the model alive after the server form is gone.
    server.reset();
    EXPECT_EQ(client.getModel()->getReferenceCount(), 1);
    ASSERT_EQ(client.getWorkDirectory(dir), 1u);
    EXPECT_EQ(dir, "/w/contents/current/");
}

TEST_F(ContentInterface, FailedClientAnswers39) {
    // A second manager on which no contents server was published, so the connection finds nobody
    // and the client is left without a model. The calls that need the model then answer 39 instead
    // of touching a null pointer.
    auto lonely = contenttest::makeManager();
    Interface client(lonely.get(), true, "Port_Alone");
    EXPECT_EQ(client.getModel(), nullptr);
    _ContentInfo info;
    EXPECT_EQ(client.getContentInformation(ContType_Multi, 0, info, true), 39u);
    _ContSrvResult r = 0;
    EXPECT_EQ(client.addContentInformation(ContType_Multi, info, r), ModelPartId_Void);
    EXPECT_EQ(r, 39u);
    // This one has no result code to carry the failure, so the number comes back unchanged.
    EXPECT_EQ(client.getVoiceContentNumber(0x3F3C01), 0x3F3C01u);
    std::string text;
    EXPECT_EQ(client.getFirmwareVersion(text), 39u);
    EXPECT_EQ(client.setMessageId(3), 39u);
    EXPECT_EQ(client.removeContent(ContType_Multi, 0), 39u);
    UINT32 m = 0, s = 0;
    EXPECT_EQ(client.getSequencerVoiceSum(m, s, ContentNumber_All), 39u);
    std::vector<UINT32> free(2);
    EXPECT_EQ(client.getUnusedSampleVoiceNumber(ContType_Pattern, 0, free), 39u);
}

TEST_F(ContentInterface, AddingUserContents) {
    // Records start at the leaves' initial values; the tables are emptied first.
    ASSERT_EQ(server->removeContent(ContType_Multi, 0xFFFFFFFF), 1u);
    ASSERT_EQ(server->removeContent(ContType_Waveform, 0xFFFFFFFF), 1u);
    _ContentInfo info = unnumbered("First");
    _ContSrvResult r = 0;
    EXPECT_EQ(server->addContentInformation(ContType_Multi, info, r), 0u);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(info.fileName, "000-Template.mlt");
    _ContentInfo second = unnumbered("Second");
    EXPECT_EQ(server->addContentInformation(ContType_Multi, second, r), 1u);
    // Numbers 0 and 1 are taken above, so this fills 2 to 127 and leaves the table of 128 without
    // a free element. The next add has nowhere to go: it returns ModelPartId_Void and puts 15 in
    // the result.
    for (UINT32 n = 2; n < 128; ++n) {
        _ContentInfo more = unnumbered("More");
        ASSERT_EQ(server->addContentInformation(ContType_Multi, more, r), n);
    }
    _ContentInfo full = unnumbered("Full");
    EXPECT_EQ(server->addContentInformation(ContType_Multi, full, r), ModelPartId_Void);
    EXPECT_EQ(r, 15u);
    // Waveform 0 is never chosen nor taken.
    _ContentInfo wave = unnumbered("Wave");
    // The fixture gives waveforms a capacity of 1, so element 0 is the only one there is. With
    // that number excluded the table has no room even when it is empty.
    EXPECT_EQ(server->addContentInformation(ContType_Waveform, wave, r), ModelPartId_Void);
    EXPECT_EQ(r, 15u);
    _ContentInfo zero = unnumbered("Zero");
    zero.contentNumber = 0;
    EXPECT_EQ(server->addContentInformation(ContType_Waveform, zero, r), ModelPartId_Void);
    // Types outside 1 to 8 and unnumbered voices are refused.
    _ContentInfo other = unnumbered("x");
    EXPECT_EQ(server->addContentInformation(ContType_System, other, r), ModelPartId_Void);
    EXPECT_EQ(r, 15u);
    // A voice is found by its number, either a preset slot or a new child, so there is no free
    // element to search for when the number is left open.
    EXPECT_EQ(server->addContentInformation(ContType_Voice, other, r), ModelPartId_Void);
    // A 40-character name is stored as its first 31.
    std::string name;
    // Element 5 was filled by the loop above. An emptied record cannot be renamed; that call
    // answers 27.
    ASSERT_EQ(server->setContentName(ContType_Multi, 5, std::string(40, 'a').c_str()), 1u);
    ASSERT_EQ(server->getContentName(ContType_Multi, 5, name, false), 1u);
    EXPECT_EQ(name, std::string(31, 'a'));
}

TEST_F(ContentInterface, VoicesGoToPresetSlotsOrNewVoices) {
    // The map leads from a preset voice number to the id of the child that fills the slot. Ids and
    // numbers are separate: contents are addressed by id, while adding goes by number.
    UINT32 slotId = server->getPresetVoiceIds().at(0x3F0905);
    _ContentInfo voice;
    voice.contentNumber = 0x3F0905;
    voice.contentName = "256:256:Mine";
    voice.relatedFiles = {"0001-Waveform.wfm"};
    _ContSrvResult r = 0;
    // The number belongs to a slot, so the server writes into the existing child and returns its
    // id. The child count stays at 416.
    EXPECT_EQ(server->addContentInformation(ContType_Voice, voice, r), slotId);
    EXPECT_EQ(model().userVoices.getChildSum(), 416u);
    _ContentInfo back;
    ASSERT_EQ(server->getContentInformation(ContType_Voice, slotId, back, false), 1u);
    EXPECT_EQ(back.contentName, "256:256:Mine");
    EXPECT_EQ(back.relatedFiles, voice.relatedFiles);

    // Removing a preset slot empties it in place.
    EXPECT_EQ(server->removeContent(ContType_Voice, slotId), 1u);
    EXPECT_EQ(model().userVoices.getChildSum(), 416u);
    ASSERT_EQ(server->getContentInformation(ContType_Voice, slotId, back, false), 1u);
    EXPECT_EQ(back.contentName, "256:256:Initialized Voice");
    EXPECT_EQ(back.fileName, "3F0905-Voice.vce");
    EXPECT_TRUE(back.relatedFiles.empty());

    // A client has no preset slots of its own: it adds, and removing takes the voice out.
    Interface client(manager.get(), false, "Port_Client");
    // The same number as the slot, yet a separate child results, so two voices now carry 0x3F0905
    // and the sum is 417. Callers have to tell them apart by id.
    UINT32 id = client.addContentInformation(ContType_Voice, voice, r);
    ASSERT_NE(id, ModelPartId_Void);
    EXPECT_NE(id, slotId);
    EXPECT_EQ(model().userVoices.getChildSum(), 417u);
    // Removing through the client deletes the slot's child itself, which the server form would
    // only have reset. The old id stops working and answers 39, while the server's map still knows
    // the number.
    EXPECT_EQ(client.removeContent(ContType_Voice, slotId), 1u);
    EXPECT_EQ(model().userVoices.getChildSum(), 416u);
    EXPECT_EQ(client.getContentInformation(ContType_Voice, slotId, back, true), 39u);
    // The server fills a slot that was taken out with a new voice and keeps it as the slot.
    UINT32 refilled = server->addContentInformation(ContType_Voice, voice, r);
    ASSERT_NE(refilled, ModelPartId_Void);
    EXPECT_EQ(r, 1u);
    // The map has to follow the new child. If it kept the old id, the removal below would not
    // recognise the voice as a slot and would take it out instead of resetting it.
    EXPECT_EQ(server->getPresetVoiceIds().at(0x3F0905), refilled);
    EXPECT_EQ(server->removeContent(ContType_Voice, refilled), 1u);
    EXPECT_NE(model().userVoices[refilled], nullptr);

    // Emptying all voices keeps the voices numbered like preset slots, each reset,
    // and takes the others out.
    _ContentInfo again = voice;
    again.contentNumber = 0x3F0801;
    UINT32 slot = server->addContentInformation(ContType_Voice, again, r);
    _ContentInfo sequencer = voice;
    sequencer.contentNumber = 0x3F8001;
    UINT32 sequencerId = client.addContentInformation(ContType_Voice, sequencer, r);
    ASSERT_NE(sequencerId, ModelPartId_Void);
    EXPECT_EQ(model().userVoices.getChildSum(), 418u);
    // Counting through: 415 untouched slots, the refilled one and the client's extra voice
    // numbered 0x3F0905 make 417, and the sequencer voice makes 418. Only the last has a number
    // outside the preset ranges, so 417 remain. The number decides here and not the map, which is
    // why the client's extra voice stays too.
    EXPECT_EQ(server->removeContent(ContType_Voice, 0xFFFFFFFF), 1u);
    EXPECT_EQ(model().userVoices.getChildSum(), 417u);
    EXPECT_EQ(model().userVoices[sequencerId], nullptr);
    ASSERT_EQ(server->getContentInformation(ContType_Voice, slot, back, false), 1u);
    EXPECT_EQ(back.contentName, "256:256:Initialized Voice");
}

TEST_F(ContentInterface, EmptyingAndListing) {
    ASSERT_EQ(server->removeContent(ContType_Multi, 0xFFFFFFFF), 1u);
    _ContSrvResult r = 0;
    for (int i = 0; i < 4; ++i) {
        _ContentInfo info = unnumbered("Mine");
        server->addContentInformation(ContType_Multi, info, r);
    }
    std::string path = "/dir/";
    // On success the file name is appended to what the string already holds, which lets the caller
    // pass a directory. On failure the string is left as it was, so the check further down can
    // expect the bare directory again.
    EXPECT_EQ(server->getFilename(ContType_Multi, 3, path), 1u);
    EXPECT_EQ(path, "/dir/003-Template.mlt");
    std::vector<_ContentInfo> list;
    server->getContentInfoList(model().userMultiTemplates, list, false, 0);
    EXPECT_EQ(list.size(), 4u);

    EXPECT_EQ(server->removeContent(ContType_Multi, 0xFFFFFFFF), 1u);
    path = "/dir/";
    // 27 means that the element exists but holds no content. It differs from 39, the answer for an
    // element that cannot be addressed at all, and from 15, which refuses the request itself.
    EXPECT_EQ(server->getFilename(ContType_Multi, 3, path), 27u);
    EXPECT_EQ(path, "/dir/");
    _ContentInfo info;
    EXPECT_EQ(server->getContentInformation(ContType_Multi, 3, info, false), 27u);
    // The last argument lets an empty record be read. The call then succeeds with a placeholder
    // name, no file name and ContentNumber_Void, so a caller that passes true has to look at the
    // number to tell an empty record from a used one.
    ASSERT_EQ(server->getContentInformation(ContType_Multi, 3, info, true), 1u);
    EXPECT_EQ(info.contentName, "Initialized Multi");
    EXPECT_EQ(info.fileName, "");
    EXPECT_EQ(info.contentNumber, ContentNumber_Void);
    list.clear();
    server->getContentInfoList(model().userMultiTemplates, list, false, 0);
    EXPECT_TRUE(list.empty());
    // With the flag set the empty records are listed as well, so the length is the table's
    // capacity of 128 and not the number of contents. A last argument of 128, one past the final
    // element, lists nothing.
    server->getContentInfoList(model().userMultiTemplates, list, true, 0);
    EXPECT_EQ(list.size(), 128u);
    list.clear();
    server->getContentInfoList(model().userMultiTemplates, list, true, 128);
    EXPECT_TRUE(list.empty());
    // Addressing checks come first.
    EXPECT_EQ(server->getContentInformation(ContType_Multi, 128, info, true), 39u);
    EXPECT_EQ(server->getContentInformation(ContType_Waveform, 0, info, true), 39u);
    EXPECT_EQ(server->getContentInformation(ContType_System, 0, info, true), 39u);
    EXPECT_EQ(server->removeContent(ContType_Waveform, 0), 15u);
    EXPECT_EQ(server->removeContent(ContType_System, 0), 15u);
    EXPECT_EQ(server->setContentName(ContType_Multi, 2, "x"), 27u);
}

TEST_F(ContentInterface, RelatedFiles) {
    Content& node = model().userMultiTemplates[0];
    std::vector<std::string> files;
    ASSERT_EQ(server->setRelatedFiles(node, {"p", "q", "r"}), 1u);
    // Setting replaces the earlier list as a whole: after three names and then two, no "r" is left
    // over.
    ASSERT_EQ(server->setRelatedFiles(node, {"a", "b"}), 1u);
    server->getRelatedFiles(node, files);
    EXPECT_EQ(files, (std::vector<std::string>{"a", "b"}));
    Content& other = model().userMultiTemplates[1];
    // A repeated name is kept once, at its first position. The vector still holds "a" and "b" from
    // the other node, so the result also shows that getRelatedFiles replaces its contents and does
    // not append.
    ASSERT_EQ(server->setRelatedFiles(other, {"a", "a", "c"}), 1u);
    server->getRelatedFiles(other, files);
    EXPECT_EQ(files, (std::vector<std::string>{"a", "c"}));
    server->removeRelatedFiles(other);
    server->getRelatedFiles(other, files);
    EXPECT_TRUE(files.empty());
}

TEST_F(ContentInterface, WatchingClientHearsVoiceNumbers) {
    WatchingClient client(manager.get());
    ASSERT_EQ(client.getModel(), server->getModel());
    // The child is created directly on the model, past the server's interface. The client is told
    // all the same, because it watches the shared model and not the calls made on the server.
    UINT32 id = model().userVoices.increaseChild();
    ASSERT_NE(id, ModelPartId_Void);
    // A new voice starts unused on the server; the client hears that number at once.
    ASSERT_FALSE(client.increases.empty());
    EXPECT_EQ(client.increases.back(), std::make_pair(id, ContentNumber_Void));
    _ContentInfo info;
    info.contentNumber = 0x3F8003;
    info.contentName = "seq";
    // Writing the record changes the number of a known voice, which reaches the client as a
    // further increase with the same id. A watcher should therefore store numbers by id and not
    // count the calls.
    ASSERT_EQ(server->setContentInformation(ContType_Voice, *model().userVoices[id], info), 1u);
    EXPECT_EQ(client.increases.back(), std::make_pair(id, 0x3F8003u));
    model().userVoices.decreaseChild(id);
    EXPECT_EQ(client.decreases, std::vector<UINT32>{id});
}

TEST_F(ContentInterface, VoiceAccounting) {
    // The numbers are built from fields: 0x3F8000 for multis and songs or 0x3FC000 for patterns,
    // the content's number in the next byte, then the voice. In the low byte 0x80 marks a mixing
    // part, so 0x3F8283 is number 2, part 3. A failing ASSERT here leaves only the lambda; the
    // test body goes on.
    auto addVoice = [&](UINT32 number) {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = "v";
        _ContSrvResult r = 0;
        ASSERT_NE(server->addContentInformation(ContType_Voice, info, r), ModelPartId_Void);
    };
    addVoice(0x3FC100); // pattern 1, sample 0
    addVoice(0x3FC102); // pattern 1, sample 2
    addVoice(0x3FC180); // pattern 1, mixing part 0
    addVoice(0x3F8283); // multi/song 2, mixing part 3
    addVoice(0x3F8105); // song 1, sample 5
    // The vector's size is the request: three numbers are wanted. Samples 0 and 2 of pattern 1 are
    // taken, so the lowest free ones are 1, 3 and 4.
    std::vector<UINT32> free(3);
    ASSERT_EQ(server->getUnusedSampleVoiceNumber(ContType_Pattern, 1, free), 1u);
    EXPECT_EQ(free, (std::vector<UINT32>{1, 3, 4}));
    // A pattern has 128 sample numbers and two are in use, so 126 are free and 127 cannot be
    // served. The request is met in full or not at all: the nines show that no partial result is
    // written.
    std::vector<UINT32> many(127, 9);
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(ContType_Pattern, 1, many), 34u);
    EXPECT_EQ(many, std::vector<UINT32>(127, 9));
    EXPECT_EQ(server->getUnusedSampleVoiceNumber(ContType_Multi, 1, free), 15u);

    UINT32 mixing = 0, sample = 0;
    // The mixing parts are 0x3FC180 and 0x3F8283, the samples 0x3FC100, 0x3FC102 and 0x3F8105. The
    // 416 preset slots belong to neither group and are not counted.
    ASSERT_EQ(server->getSequencerVoiceSum(mixing, sample, ContentNumber_All), 1u);
    EXPECT_EQ(mixing, 2u);
    EXPECT_EQ(sample, 3u);
    // A content can be chosen by the base number of its voices or by type and number; both calls
    // here mean pattern 1. Voices have no sequencer content of their own, so that type is refused
    // with 15.
    ASSERT_EQ(server->getSequencerVoiceSum(mixing, sample, 0x3FC100), 1u);
    EXPECT_EQ(sample, 2u);
    ASSERT_EQ(server->getSequencerVoiceSum(mixing, sample, ContType_Pattern, 1), 1u);
    EXPECT_EQ(mixing, 1u);
    EXPECT_EQ(sample, 2u);
    EXPECT_EQ(server->getSequencerVoiceSum(mixing, sample, ContType_Voice, 1), 15u);

    // The display list: the current multi's voices under their aliases.
    ASSERT_EQ(server->setCurrentMultiNumber(2), 1u);
    std::vector<_ContentInfo> list;
    server->getVoiceInfoList(model().userVoices, list);
    std::set<UINT32> numbers;
    for (auto const& v : list)
        numbers.insert(v.contentNumber);
    EXPECT_TRUE(numbers.count(0x3F3C03));
    EXPECT_FALSE(numbers.count(0x3F8283));
    EXPECT_FALSE(numbers.count(0x3F8105));
    EXPECT_TRUE(numbers.count(0x3F0800));
    // The model holds 421 voices, but the list shows the 416 slots and the one mixing voice of the
    // current multi. The three sample voices and the mixing part of pattern 1 are left out.
    EXPECT_EQ(list.size(), 416u + 1);
    list.clear();
    server->getSampleVoiceInfoList(model().userVoices, list);
    ASSERT_EQ(list.size(), 3u);
}

TEST(ContentSizes, BlocksAndKiB) {
    TempDir dir;
    auto manager = contenttest::makeManager();
    // Zero capacities and a preset root without files are enough here, since the size functions
    // look at the paths they are given and not at the model.
    Interface i(manager.get(), 0, 0, 0, 0, 0, 0, 0, "/nowhere", true);
    ASSERT_FALSE(i.isSizeByBlocks());
    dir.writeFile("one", 1);
    dir.writeFile("five13", 513);
    dir.writeFile("empty", 0);
    struct stat st {};
    ASSERT_EQ(Utility_tollan::stat((dir / "one").c_str(), &st), 1u);
    // Without block counting the size is rounded up to the next 512 bytes: 1 gives 512, 513 gives
    // 1024, and 0 stays 0. getFileSize then rounds up to whole KiB, so a single byte counts as 1.
    EXPECT_EQ(i.getAlignmentFileSize(st), 512u);
    EXPECT_EQ(i.getFileSize((dir / "one").c_str()), 1u);
    ASSERT_EQ(Utility_tollan::stat((dir / "five13").c_str(), &st), 1u);
    EXPECT_EQ(i.getAlignmentFileSize(st), 1024u);
    ASSERT_EQ(Utility_tollan::stat((dir / "empty").c_str(), &st), 1u);
    EXPECT_EQ(i.getAlignmentFileSize(st), 0u);
    EXPECT_EQ(i.getFileSize((dir / "missing").c_str()), 0u);
    EXPECT_EQ(i.getFileSize(dir.path().c_str()), 0u); // not a regular file
    // The lookup of the missing file failed just above, yet its error must not remain in errno,
    // where a later check could take it for its own.
    EXPECT_EQ(errno, 0);
}

TEST(ContentSizes, DirectorySumAndCompanions) {
    TempDir dir;
    auto manager = contenttest::makeManager();
    Interface i(manager.get(), 0, 0, 0, 0, 0, 0, 0, "/nowhere", true);
    dir.writeFile("sum/a", 100);
    dir.writeFile("sum/b", 100);
    dir.writeFile("sum/sub/c", 600);
    // Alignment is applied to each file before adding: 512 + 512 + 1024 bytes make 2 KiB. Adding
    // the raw 800 bytes first would give only 1. The file in the subdirectory is included.
    EXPECT_EQ(i.getContentsFileSize((dir / "sum/").c_str()), 2u);
    EXPECT_EQ(i.getContentsFileSize((dir / "none/").c_str()), 0u);
    EXPECT_EQ(errno, 0);

    dir.writeFile("song/001-Song.sng", 1000);
    dir.writeFile("song/001-Song.smt", 1100);
    std::string path = dir / "song/001-Song.sng";
    // The sum of 2560 bytes is rounded up to 3 KiB only at the end. The path is passed by
    // reference and rewritten to reach the companion file, so afterwards it names the companion; a
    // caller who still needs the original has to keep a copy.
    EXPECT_EQ(i.getContentSize(ContType_Song, path), 3u); // 1024 + 1536 bytes
    EXPECT_EQ(path.substr(path.size() - 4), ".smt");
    dir.writeFile("pattern/002-Pattern.ptn", 10);
    dir.writeFile("pattern/002-Pattern.pmt", 2000);
    path = dir / "pattern/002-Pattern.ptn";
    // The absent .pch adds nothing and does not end the search, otherwise the .pmt behind it would
    // be missed and the result would be 1.
    EXPECT_EQ(i.getContentSize(ContType_Pattern, path), 3u); // 512 + (no .pch) + 2048
    EXPECT_EQ(path.substr(path.size() - 4), ".pmt");

    dir.writeFile("voice/3F0800-Voice.vce", 700);
    dir.writeFile("voice.cfg", 10);
    // The configuration file alone aligns to 512 bytes and counts as 1 KiB. The full size adds the
    // 700-byte voice file, aligned to 1024, and reaches 1536 bytes, so 2. A type without a
    // configuration file gives 0.
    EXPECT_EQ(i.getFixedDataFileSize(ContType_Voice, dir.path() + "/"), 1u);
    EXPECT_EQ(i.getContentsSize(ContType_Voice, dir.path() + "/"), 2u);
    EXPECT_EQ(i.getFixedDataFileSize(ContType_Arpeggio, dir.path() + "/"), 0u);
}

TEST(ContentSizes, StatDropsOneTrailingSlash) {
    TempDir dir;
    struct stat st {};
    EXPECT_EQ(Utility_tollan::stat((dir.path() + "/").c_str(), &st), 1u);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Cleared first so that the check afterwards speaks only about this call: the failure is told
    // by the result 55 and errno is left at 0.
    errno = 0;
    EXPECT_EQ(Utility_tollan::stat((dir / "missing").c_str(), &st), 55u);
    EXPECT_EQ(errno, 0);
}

namespace {

// A stand-in server whose connection reply is cut short.
class ShortReplyServer : public EvtSrv_tollan::EventPort {
public:
    explicit ShortReplyServer(EvtSrv_tollan::EventPortManager* manager) : EventPort(manager) {
        makePublic("Port_ContentsService");
    }
    // Called here because the override of receiveConnection is out of reach once the base
    // destructor runs.
    ~ShortReplyServer() override { finish(); }
    void receiveConnection(char const* name, EvtSrv_tollan::MemoryHolder* reply) override {
        EventPort::receiveConnection(name, reply);
        // Sends the fifteen size words but not the block flag, so the reply ends one field early.
        // The words are ones and not zeros, which lets the test see whether the client kept
        // anything from the incomplete reply.
        for (UINT32 i = 0; i < 15; ++i)
            EvtSrv_tollan::Convertor::encode(*reply, UINT32(1));
    }
};

// Counts files by their allocated blocks.
class BlockCounting : public Interface {
public:
    explicit BlockCounting(EvtSrv_tollan::EventPortManager* m)
        : Interface(m, 0, 0, 0, 0, 0, 0, 0, "/none", true) {
        // Set in the body, after the base constructor has finished, so it replaces whatever that
        // constructor chose.
        sizeByBlocks = true;
    }
};

} // namespace

TEST(ContentClient, ShortConnectionReplyLeavesTheClientWithoutModel) {
    auto manager = contenttest::makeManager();
    ShortReplyServer fake(manager.get());
    Interface client(manager.get(), true, "Port_Short");
    EXPECT_EQ(client.getModel(), nullptr);
    // The table stays zero although fifteen readable words arrived: the client takes over the
    // reply as a whole or not at all. It also disconnects, so the server is not left with a port
    // that has no model.
    EXPECT_EQ(client.getContentsSizeTable(), _ContentsSizeTable{});
    EXPECT_EQ(fake.getClientPortsSum(), 0u); // it left again
    _ContentInfo info;
    EXPECT_EQ(client.getContentInformation(ContType_Multi, 0, info, true), 39u);
}

TEST(ContentSizes, AllocatedBlocksWhenAsked) {
    TempDir dir;
    auto manager = contenttest::makeManager();
    BlockCounting i(manager.get());
    ASSERT_TRUE(i.isSizeByBlocks());
    dir.writeFile("one", 1);
    struct stat st {};
    ASSERT_EQ(Utility_tollan::stat((dir / "one").c_str(), &st), 1u);
    // How many blocks one byte occupies depends on the file system, so the first check compares
    // with stat's own figure. The second uses made-up values: 3 blocks give 1536, where rounding
    // the size of 1 would give 512.
    EXPECT_EQ(i.getAlignmentFileSize(st), static_cast<UINT32>(st.st_blocks) * 512u);
    st.st_blocks = 3;
    st.st_size = 1;
    EXPECT_EQ(i.getAlignmentFileSize(st), 1536u);
}

TEST_F(ContentInterface, ContentIdsAndHelpers) {
    struct Row {
        UINT32 type;
        UINT32 number;
        UINT32 id;
    };
    // For the table types the id equals the number as long as it lies below the capacity: multi 5
    // gives 5, while 128 is one too far. Types 13 to 15 answer 0 and ignore the number, here 9.
    Row const rows[] = {
        {1, 5, 5},
        {1, 128, ModelPartId_Void},
        {5, 0, ModelPartId_Void},
        {5, 1, ModelPartId_Void},
        {7, 1, 1},
        {16, 1, 1},
        {17, 2, ModelPartId_Void},
        {8, 2, 2},
        {18, 2, 2},
        {13, 9, 0},
        {14, 9, 0},
        {15, 9, 0},
        {4, 0, ModelPartId_Void},
        {19, 0, ModelPartId_Void},
        {0, 0, ModelPartId_Void},
    };
    // Patterns hold 2, songs 3, waveforms 1 (only the refused number 0).
    for (auto const& row : rows)
        EXPECT_EQ(server->getContentId(_ContType(row.type), row.number), row.id)
            << row.type << " " << row.number;
    auto lonelyManager = contenttest::makeManager();
    Interface lonely(lonelyManager.get(), false, "Port_None");
    EXPECT_EQ(lonely.getContentId(ContType_System, 0), ModelPartId_Void);

    std::string text = "a/001-Song.sng";
    EXPECT_EQ(Interface::exchangeExtension(text, ".sng", ".smt"), 1u);
    EXPECT_EQ(text, "a/001-Song.smt");
    // The text now ends in .smt, so the extension to be replaced is no longer there and the call
    // reports 15.
    EXPECT_EQ(Interface::exchangeExtension(text, ".sng", ".smt"), 15u);

    EvtSrv_tollan::MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    Interface::encodeStringList(holder, {"ab", "cde"});
    std::vector<UINT8> bytes(holder.getPointer(), holder.getPointer() + holder.getSize());
    // Each string is a 32-bit length, its characters and zero padding to a multiple of four; a
    // length of 0 ends the list. That makes 8 + 8 + 4 = 20 bytes. The lengths are written out with
    // the low byte first, as a little-endian machine stores them.
    std::vector<UINT8> const expected = {2, 0, 0,   0,   'a', 'b', 0, 0, 3, 0,
                                         0, 0, 'c', 'd', 'e', 0,   0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    std::string version;
    // The version is cut to 63 characters without an error, so a caller cannot tell from the
    // result that text was lost.
    ASSERT_EQ(server->setFirmwareVersion(std::string(70, 'v').c_str()), 1u);
    ASSERT_EQ(server->getFirmwareVersion(version), 1u);
    EXPECT_EQ(version, std::string(63, 'v'));
    UINT8 identify = 0;
    ASSERT_EQ(server->setIdentifyVersion(12), 1u);
    ASSERT_EQ(server->getIdentifyVersion(identify), 1u);
    EXPECT_EQ(identify, 12);
    ASSERT_EQ(server->setMessageId(0x1234), 1u);
    UINT16 message = 0;
    model().messageId.get(message);
    EXPECT_EQ(message, 0x1234);
}

TEST_F(ContentInterface, EmptyingAllVoicesResetsEverySlotInOrderAndTakesOutEveryOtherVoice) {
    struct Case {
        char const* name;
        std::vector<UINT32> presets; // filled slots
        std::vector<UINT32> others;  // voices outside the slots, added by a client
    };
    // The slots come from different places: the second of the first group, the last of the third
    // and the first drum. Several added voices stand next to each other as children, which would
    // expose a loop that skips the neighbour of a child it has just removed.
    Case const cases[] = {
        {"slots only", {0x3F0801, 0x3F0A7F}, {}},
        {"one other voice", {0x3F0801}, {0x3F8001}},
        {"several other voices in a row", {0x3F2800}, {0x3F8001, 0x3F8002, 0x3F8003}},
        {"nothing filled", {}, {0x3F8005}},
    };
    WatchingClient watcher(manager.get());
    Interface client(manager.get(), false, "Port_Client");
    _ContSrvResult r = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings each case to the same start. The list taken next is the reference for the end,
        // including which slots go back to the plain name and which, like 0x3F2800, to the drum
        // name.
        ASSERT_EQ(server->removeContent(ContType_Voice, 0xFFFFFFFF), 1u);
        std::vector<_ContentInfo> emptied;
        server->getContentInfoList(model().userVoices, emptied);
        for (UINT32 number : c.presets) {
            _ContentInfo voice;
            voice.contentNumber = number;
            voice.contentName = "256:256:Filled";
            voice.relatedFiles = {"0001-Waveform.wfm"};
            ASSERT_EQ(server->addContentInformation(ContType_Voice, voice, r), server->getPresetVoiceIds().at(number));
        }
        std::vector<UINT32> otherIds;
        for (UINT32 number : c.others) {
            _ContentInfo voice;
            voice.contentNumber = number;
            voice.contentName = "256:256:Other";
            otherIds.push_back(client.addContentInformation(ContType_Voice, voice, r));
            ASSERT_NE(otherIds.back(), ModelPartId_Void);
        }
        // Listed in the vector's order, each voice as it is addressed.
        std::vector<UINT32> ids;
        model().userVoices.getChildIds(ids);
        std::vector<_ContentInfo> listed;
        server->getContentInfoList(model().userVoices, listed);
        ASSERT_EQ(listed.size(), ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            _ContentInfo one;
            ASSERT_EQ(server->getContentInformation(ContType_Voice, ids[i], one, true), 1u);
            EXPECT_EQ(listed[i].contentNumber, one.contentNumber) << i;
            EXPECT_EQ(listed[i].contentName, one.contentName) << i;
            EXPECT_EQ(listed[i].relatedFiles, one.relatedFiles) << i;
        }

        // Drops what was recorded in earlier cases, so that the comparison at the end covers only
        // this emptying. Slots that are reset must not show up there, as they are not taken out.
        watcher.decreases.clear();
        ASSERT_EQ(server->removeContent(ContType_Voice, 0xFFFFFFFF), 1u);
        EXPECT_EQ(model().userVoices.getChildSum(), 416u);
        for (UINT32 id : otherIds) EXPECT_EQ(model().userVoices[id], nullptr) << id;
        std::vector<_ContentInfo> after;
        server->getContentInfoList(model().userVoices, after);
        ASSERT_EQ(after.size(), emptied.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].contentNumber, emptied[i].contentNumber) << i;
            EXPECT_EQ(after[i].contentName, emptied[i].contentName) << i;
            EXPECT_TRUE(after[i].relatedFiles.empty()) << i;
        }
        // The watcher hears every voice taken out, in the vector's order.
        EXPECT_EQ(watcher.decreases, otherIds);
    }
}

TEST_F(ContentInterface, EveryVoiceIsAddressedByItsIdWhereverItStandsInTheVector) {
    Interface client(manager.get(), false, "Port_Client");
    _ContSrvResult r = 0;
    // Voices outside the slots at the end, then the vector's early voices taken out:
    // the ids no longer match the places.
    std::vector<UINT32> added;
    // The last hex digit of the number goes into the name, 0x3F8002 becoming "Other2", so a record
    // can be checked against itself later without remembering which id it received.
    for (UINT32 number : {0x3F8001u, 0x3F8002u, 0x3F8003u}) {
        _ContentInfo voice;
        voice.contentNumber = number;
        voice.contentName = "256:256:Other" + std::to_string(number & 0xF);
        added.push_back(client.addContentInformation(ContType_Voice, voice, r));
        ASSERT_NE(added.back(), ModelPartId_Void);
    }
    std::vector<UINT32> before;
    model().userVoices.getChildIds(before);
    // Both positions refer to the list taken before any removal. After the first cut the voice
    // from place 5 stands at place 4, but its id is unchanged, and the id is what removeContent
    // needs.
    for (std::size_t cut : {std::size_t(0), std::size_t(5)}) {
        ASSERT_EQ(client.removeContent(ContType_Voice, before[cut]), 1u);
        std::vector<UINT32> ids;
        model().userVoices.getChildIds(ids);
        for (UINT32 id : ids) {
            _ContentInfo info;
            ASSERT_EQ(server->getContentInformation(ContType_Voice, id, info, true), 1u) << id;
            // Each answers with its own record: the slots by their number, the others by name.
            auto slot = std::find_if(server->getPresetVoiceIds().begin(), server->getPresetVoiceIds().end(),
                                     [&](auto const& entry) { return entry.second == id; });
            if (slot != server->getPresetVoiceIds().end())
                EXPECT_EQ(info.contentNumber, slot->first) << id;
            else
                EXPECT_EQ(info.contentName, "256:256:Other" + std::to_string(info.contentNumber & 0xF)) << id;
        }
        _ContentInfo gone;
        EXPECT_EQ(server->getContentInformation(ContType_Voice, before[cut], gone, true), 39u);
    }
    // A slot taken out is filled again by a new voice that the slot's number reaches.
    _ContentInfo refill;
    refill.contentNumber = server->getPresetVoiceIds().begin()->first;
    refill.contentName = "256:256:Again";
    UINT32 const id = server->addContentInformation(ContType_Voice, refill, r);
    ASSERT_NE(id, ModelPartId_Void);
    std::string name;
    ASSERT_EQ(server->getContentName(ContType_Voice, id, name, false), 1u);
    EXPECT_EQ(name, "256:256:Again");
}
