/*
 * Exercises saving into, listing and extracting from a container, mostly through a full cycle:
 * data files go into a work directory, a writing PF packs them, and a reading PF, often on a
 * second server with its own directory, lists the entries and loads them. The load calls work on
 * entry lists obtained beforehand and may change those entries. Result 1 stands for success
 * throughout, and the other numbers are the specific refusals the callers depend on. The last case
 * covers MemFile, the cursor-based access to a Data buffer.
 */
#include "ContainerTestSupport.h"

using namespace ContSrv_tollan;

class ContentOperations : public ContainerTest {};

// Types differ when a file is missing: Voice gets no chunk at all, while Pattern keeps an entry of
// size 0. Both saves still report 1, so the result alone does not tell whether anything was
// stored.
TEST_F(ContentOperations, MissingDataFileLeavesTheTypeOut) {
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        EXPECT_EQ(pf.saveContentData(ContType_Voice, {info(1, "v", "missing")}), 1u);
        EXPECT_EQ(pf.getChunkMap().count(ContType_Voice), 0u);
        EXPECT_EQ(pf.saveContentData(ContType_Pattern, {info(2, "p", "missing")}), 1u);
        // ASSERT leaves just the callback here, which is enough to keep the at() calls below from
        // throwing.
        ASSERT_EQ(pf.getChunkMap().count(ContType_Pattern), 1u);
        EXPECT_EQ(pf.getChunkMap().at(ContType_Pattern).entries.at(0).dataSize, 0u);
        // Saving the same type again replaces the earlier record, and an empty list therefore
        // removes it.
        EXPECT_EQ(pf.saveContentData(ContType_Pattern, {}), 1u);
        EXPECT_EQ(pf.getChunkMap().count(ContType_Pattern), 0u);
    });
    // With both types gone, these 64 bytes are what flush writes for a container without contents.
    EXPECT_EQ(c.size(), 64u);
}

TEST_F(ContentOperations, ReadContainerRefusesSaving) {
    Bytes c;
    writeContainer(c, [](PF&) {});
    auto o = openContainer(c);
    EXPECT_EQ(o.file->saveContentData(ContType_Voice, {info(1, "v", "v")}), 59u);
}

TEST_F(ContentOperations, OtherModesAndPathForm) {
    Data d(OpenMode_ReadWrite, 0);
    _ContSrvResult r = 0;
    PF rw(&d, OpenMode_ReadWrite, &server, 1, r);
    EXPECT_EQ(r, 2u);
    // 77 is a marker: the constructor taking a path leaves the caller's variable alone, and its
    // outcome has to be fetched with getResult, unlike the buffer form above, which stored 2.
    r = 77;
    PF byPath("x.Q0A", OpenMode_Read, &server, 1, r);
    EXPECT_EQ(r, 77u);
    EXPECT_EQ(byPath.getResult(), 1u);
}

// Numbers 1, 5 and 9 leave gaps, so that lookups can hit and miss.
TEST_F(ContentOperations, Listing) {
    for (auto n : {"a", "b", "c"}) dataFile(ContType_Multi, n, {1});
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        pf.saveContentData(ContType_Multi, {info(1, "A", "a"), info(5, "B", "b"), info(9, "C", "c")});
    });
    auto o = openContainer(c);
    ASSERT_EQ(o.result, 1u);
    PF::EntryList list;
    // Asking for everything of an absent type succeeds with nothing, whereas asking for one number
    // that does not exist, such as 4 below, reports 15.
    EXPECT_EQ(o.file->getEntryList(list, ContType_Voice, ContentNumber_All), 1u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(o.file->getEntryList(list, ContType_Multi, 4), 15u);
    EXPECT_EQ(o.file->getEntryList(list, ContType_Multi, 5), 1u);
    EXPECT_EQ(o.file->getEntryList(list, ContType_Multi, 1, 5), 1u);
    // getEntryList appends and never clears the list. Number 5 adds B, the range 1 to 5 adds A and
    // B with both ends included, and the set adds C while the unknown 7 is ignored, which makes
    // four entries.
    EXPECT_EQ(o.file->getEntryList(list, ContType_Multi, std::set<UINT32>{9, 7}), 1u);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].contentName, "B");
    EXPECT_EQ(list[1].contentName, "A");
    EXPECT_EQ(list[2].contentName, "B");
    EXPECT_EQ(list[3].contentName, "C");
    // The name searched for is the file name "c" given at saving; an unknown name or a null one
    // for an absent type gives ContentNumber_Void.
    EXPECT_EQ(o.file->getContentNumber(ContType_Multi, "c"), 9u);
    EXPECT_EQ(o.file->getContentNumber(ContType_Multi, "z"), ContentNumber_Void);
    EXPECT_EQ(o.file->getContentNumber(ContType_Voice, nullptr), ContentNumber_Void);
}

TEST_F(ContentOperations, WaveListsOfDifferentLengthExtractNothing) {
    Bytes c;
    writeContainer(c, [](PF&) {});
    auto o = openContainer(c);
    // The two lists are paired, so a length of 2 against 1 is refused with 35 before any wave
    // reaches the server.
    PF::EntryList waves(2), images(1);
    EXPECT_EQ(o.file->loadWaveData(waves, images), 35u);
    EXPECT_TRUE(server.receivedWaves.empty());
    PF::EntryElement e;
    EXPECT_EQ(o.file->extractModelData(_ContType(23), e), 2u);
    EXPECT_EQ(o.file->writeModelDataChunk(_ContType(23), e), 44u);
}

TEST_F(ContentOperations, SampleVoiceIsNamedAfterItsFirstWaveform) {
    Bytes c;
    writeContainer(c, [](PF&) {});
    auto o = openContainer(c);
    Data voice(OpenMode_ReadWrite, 4);
    PF::EntryElement e;
    e.contentNumber = 0x3F8001;
    e.contentName = "old";
    e.relatedFiles = {"0007-Waveform.wfm", "0009-Waveform.wfm"};
    EXPECT_EQ(o.file->setSampleVoiceName(e, voice), 1u);
    // The name comes from the first related file, with its number moved behind the word:
    // "0007-Waveform.wfm" becomes "Waveform 0007". The entry gets it with the "256:256:" prefix,
    // the server without. The second file plays no part.
    EXPECT_EQ(e.contentName, "256:256:Waveform 0007");
    EXPECT_EQ(server.voiceNames, std::vector<std::string>{"Waveform 0007"});
    struct Row {
        UINT32 number;
        _ContSrvResult result;
    };
    // Probes which content numbers are accepted. 0x3F7FFF lies just below 0x3F8000 and 0x400000
    // just above 0x3FFFFF. 0x3F8080 sits between the accepted 0x3F8001 and 0x3FC07F and is still
    // refused, so a plain range comparison would not be enough. Each row has a related file, so a
    // 15 comes from the number.
    for (auto row : {Row{0x3F8080, 15}, Row{0x3F7FFF, 15}, Row{0x400000, 15}, Row{0x3FC07F, 1}}) {
        PF::EntryElement f;
        f.contentNumber = row.number;
        f.relatedFiles = {"0012-Waveform.wfm"};
        EXPECT_EQ(o.file->setSampleVoiceName(f, voice), row.result) << std::hex << row.number;
    }
    PF::EntryElement none;
    none.contentNumber = 0x3F8000;
    // Without a related file there is no waveform to take a name from.
    EXPECT_EQ(o.file->setSampleVoiceName(none, voice), 15u);
}

TEST_F(ContentOperations, WithoutAContentModelExtractionReports39) {
    dataFile(ContType_Multi, "a", {1, 2});
    Bytes c;
    writeContainer(c, [&](PF& pf) { pf.saveContentData(ContType_Multi, {info(1, "A", "a")}); });
    TestServer plain;
    plain.acceptContents = false; // answers as a server without a content model
    plain.setWorkDirectory(path("plain/").c_str());
    Data d(OpenMode_Read, static_cast<UINT32>(c.size()));
    std::memcpy(d.getPointer(), c.data(), c.size());
    _ContSrvResult r = 0;
    PF pf(&d, OpenMode_Read, &plain, 1, r);
    ASSERT_EQ(r, 1u);
    PF::EntryList list;
    pf.getEntryList(list, ContType_Multi, ContentNumber_All);
    EXPECT_EQ(pf.loadContentData(ContType_Multi, list), 39u);
    // The refusal must also leave nothing behind in the work directory.
    EXPECT_FALSE(File::exists(path("plain/template/001-Template.mlt").c_str()));
}

// Saves ten contents of seven types plus the wave images, restores them on a second server with an
// empty directory of its own, and compares file by file.
TEST_F(ContentOperations, RoundTripIsByteIdentical) {
    auto bytes = [](std::size_t n, UINT8 seed) {
        Bytes b(n);
        // Since 13 is odd, the pattern runs through all 256 byte values before repeating, and a
        // shift by a few bytes shows up as a difference.
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<UINT8>(seed + i * 13);
        return b;
    };
    Interface& names = server;
    auto nameOf = [&](_ContType t, UINT32 n) {
        std::string s;
        names.createDataFilename(t, n, s);
        return s;
    };
    // Waveforms with two and one keybanks; their waves come from the server hook.
    auto waveform = [](std::vector<std::pair<UINT32, UINT32>> waves) {
        WaveformData w;
        for (auto [id, length] : waves) {
            WaveformData::Keybank kb{};
            kb.sampleLength = length;
            kb.waveId[0] = id;
            w.addKeybank(kb);
        }
        return Bytes(w.getPointer(), w.getPointer() + w.getSize());
    };
    Bytes wf1 = waveform({{11, 5000}, {12, 10}}), wf2 = waveform({{13, 4096}});
    struct Content {
        _ContType type;
        UINT32 number;
        Bytes data;
    };
    // Sizes range from a single byte to 9000, and 4097 is one more than the 4096 writeContainer
    // passes to its buffer, so growth is covered too.
    std::vector<Content> contents{
        {ContType_Multi, 0, bytes(300, 1)},       {ContType_Multi, 17, bytes(9000, 2)},
        {ContType_Arpeggio, 3, bytes(1, 3)},      {ContType_Performance, 2, bytes(77, 4)},
        {ContType_Voice, 0x3F0801, bytes(500, 5)}, {ContType_Voice, 0x3F8002, bytes(600, 6)},
        {ContType_System, 0, bytes(4097, 7)},     {ContType_Waveform, 1, wf1},
        {ContType_Waveform, 2, wf2},              {ContType_SongMulti, 4, bytes(10, 8)},
    };
    // The map is walked in ascending type number, which puts waveforms (5) before wave images
    // (19). The wave image save depends on that order.
    std::map<_ContType, std::vector<_ContentInfo>> lists;
    for (auto const& c : contents) {
        std::string name = nameOf(c.type, c.number);
        dataFile(c.type, name, c.data);
        std::vector<std::string> related;
        // Voice 0x3F8002 alone refers to a waveform, number 2, and is the one renamed on loading.
        if (c.type == ContType_Voice && c.number == 0x3F8002) related = {nameOf(ContType_Waveform, 2)};
        lists[c.type].push_back(info(c.number, "name", name, related));
    }
    lists[ContType_WaveImage] = {info(1, "i", nameOf(ContType_WaveImage, 1)), info(2, "i", nameOf(ContType_WaveImage, 2))};

    Bytes image;
    ASSERT_EQ(writeContainer(image,
                             [&](PF& pf) {
                                 // A failing ASSERT ends just this callback; writeContainer
                                 // flushes regardless.
                                 for (auto const& [type, list] : lists) ASSERT_EQ(pf.saveContentData(type, list), 1u);
                             }),
              1u);

    TestServer other;
    other.setWorkDirectory(path("restored/").c_str());
    auto o = openContainer(image, other);
    ASSERT_EQ(o.result, 1u);
    // Each call returns a separate list. The load functions write into the entries they are given,
    // as the voice names checked below show, so these lists must be kept.
    auto entries = [&](_ContType t) {
        PF::EntryList l;
        o.file->getEntryList(l, t, ContentNumber_All);
        return l;
    };
    auto multis = entries(ContType_Multi), arps = entries(ContType_Arpeggio), smts = entries(ContType_SongMulti);
    auto pfms = entries(ContType_Performance), voices = entries(ContType_Voice), sys = entries(ContType_System);
    auto wfs = entries(ContType_Waveform), wims = entries(ContType_WaveImage);
    ASSERT_EQ(multis.size(), 2u);
    ASSERT_EQ(wims.size(), 2u);
    // One wave info per keybank: waveform 1 was built with waves of 5000 and 10 bytes.
    ASSERT_EQ(wims[0].waveInfos.size(), 2u);
    EXPECT_EQ(wims[0].waveInfos[0].size, 5000u);
    EXPECT_EQ(o.file->loadContentData(ContType_Multi, multis), 1u);
    EXPECT_EQ(o.file->loadContentData(ContType_Arpeggio, arps), 1u);
    EXPECT_EQ(o.file->loadContentData(ContType_SongMulti, smts), 1u);
    EXPECT_EQ(o.file->loadPerformanceData(pfms), 1u);
    EXPECT_EQ(o.file->loadVoiceData(voices, {{1, 7}}), 1u);
    EXPECT_EQ(o.file->loadContentData(ContType_System, sys), 1u);
    // The wave ids of the read entries are not known yet; hand them over as the loader would.
    for (auto& w : wims)
        for (std::size_t i = 0; i < w.waveInfos.size(); ++i) w.waveInfos[i].waveId = UINT32(100 + i + w.contentNumber * 10);
    // The ids assigned above are 100 + index + 10 times the content number: image 1 gets 110 and
    // 111, image 2 gets 120. They are the keys under which the server files the waves it receives.
    EXPECT_EQ(o.file->loadWaveData(wfs, wims), 1u);

    for (auto const& c : contents)
        EXPECT_EQ(dataFileOf(other, c.type, nameOf(c.type, c.number)), c.data) << c.type << " " << c.number;
    EXPECT_EQ(other.lastWaveformMap, (std::map<UINT32, UINT32>{{1, 7}}));
    // The sample voice took its waveform's name, the preset voice kept its own.
    EXPECT_EQ(voices[0].contentName, "name");
    EXPECT_EQ(voices[1].contentName, "256:256:Waveform 0002");
    // Wave images arrived in order and complete.
    ASSERT_EQ(other.receivedWaves.size(), 3u);
    Bytes expected(5000);
    for (UINT32 i = 0; i < 5000; ++i) expected[i] = TestServer::waveByte(11, i);
    // Id 110 is the first wave of image 1, saved from source wave 11, so its bytes are compared
    // with that wave's generated pattern.
    EXPECT_EQ(other.receivedWaves[110], expected);
    EXPECT_EQ(other.receivedWaves[111].size(), 10u);
    EXPECT_EQ(other.receivedWaves[120].size(), 4096u);
}

TEST_F(ContentOperations, WaveImagesNeedTheirWaveformsFirst) {
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        // With no waveforms saved beforehand the images have nothing to refer to. The call still
        // reports 1, and the absent chunk is the visible sign.
        EXPECT_EQ(pf.saveContentData(ContType_WaveImage, {info(1, "i", "i")}), 1u);
        EXPECT_EQ(pf.getChunkMap().count(ContType_WaveImage), 0u);
    });
}

namespace {

// Counts how often it is asked and takes a first byte of 0xEE as a user voice. The size is tested
// first so that an empty buffer is not read.
class PerformanceServer : public TestServer {
public:
    int asked = 0;
    bool isUserVoiceInPerformance(Data& data) override {
        ++asked;
        return data.getSize() > 0 && data.getPointer()[0] == 0xEE;
    }
};

} // namespace

TEST_F(ContentOperations, PerformancesReportUserVoicesOnce) {
    dataFile(ContType_Performance, "a", {0x00, 1});
    dataFile(ContType_Performance, "b", {0xEE, 2});
    dataFile(ContType_Performance, "c", {0x00, 3});
    Bytes c;
    writeContainer(c, [&](PF& pf) {
        pf.saveContentData(ContType_Performance, {info(1, "a", "a"), info(2, "b", "b"), info(3, "c", "c")});
    });
    PerformanceServer other;
    other.setWorkDirectory(path("out/").c_str());
    auto o = openContainer(c, other);
    ASSERT_EQ(o.result, 1u);
    PF::EntryList list;
    o.file->getEntryList(list, ContType_Performance, ContentNumber_All);
    // The answer is gathered while performances are loaded, so it is false until then even though
    // the container holds one with a user voice.
    EXPECT_FALSE(o.file->isUserVoiceInPerformance());
    EXPECT_EQ(o.file->loadPerformanceData(list), 1u);
    EXPECT_TRUE(o.file->isUserVoiceInPerformance());
    EXPECT_EQ(other.asked, 2); // not asked again once a user voice was found
    // Skipping the question must not skip the extraction: the third performance is still written.
    EXPECT_EQ(dataFileOf(other, ContType_Performance, "003-Performance.pfm"), (Bytes{0x00, 3}));
}

TEST_F(ContentOperations, ExtractionNeedsAReadContainer) {
    Data d(OpenMode_Write, 64);
    _ContSrvResult r = 0;
    PF pf(&d, OpenMode_Write, &server, 1, r);
    PF::EntryElement e;
    // A size of 1 makes this a request for real data, so the refusal is due to the container being
    // open for writing.
    e.dataSize = 1;
    e.dataOffset = 0;
    EXPECT_EQ(pf.seekToData(e), 42u);
    EXPECT_EQ(pf.extractDataFile(ContType_Multi, e), 42u);
    EXPECT_EQ(pf.extractSystem(e), 42u);
    PF::EntryList one(1);
    EXPECT_EQ(pf.loadContentData(ContType_System, one), 42u);
    PF::EntryList none;
    // An empty list succeeds even here, since nothing has to be read.
    EXPECT_EQ(pf.loadContentData(ContType_Multi, none), 1u);
}

TEST_F(ContentOperations, MemFileReadsWithinTheBuffer) {
    Data d(OpenMode_Read, 10);
    for (UINT8 i = 0; i < 10; ++i) d.getPointer()[i] = i;
    MemFile m(&d, OpenMode_Read);
    UINT32 w[3] = {};
    // Ten bytes hold two whole words, so the third is not delivered and the result becomes 42.
    // Words are big-endian: bytes 4 to 7 give 0x04050607.
    EXPECT_EQ(m.fread<UINT32>(w, 3), 2u);
    EXPECT_EQ(m.getResult(), 42u);
    EXPECT_EQ(w[1], 0x04050607u);
    EXPECT_EQ(m.tmpwrite(1), 0u);
    EXPECT_EQ(m.getResult(), 44u);

    // The arguments are size, offset and origin, with 0 for the start, 1 for the cursor and 2 for
    // the end. This takes bytes 2 to 5 and leaves the cursor at 6, where the next call goes on.
    // The tail starts at 10 - 2 = 8.
    auto part = m.makeData(4, 2, 0);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->getPointer()[0], 2);
    EXPECT_EQ(part->getOpenMode(), OpenMode_Read);
    auto next = m.makeData(2, 0, 1); // continues at the cursor
    ASSERT_TRUE(next);
    EXPECT_EQ(next->getPointer()[0], 6);
    auto tail = m.makeData(2, -2, 2);
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->getPointer()[1], 9);
    // A position that cannot be reached, or an unknown origin such as 7, gives 43. Position 6 is
    // valid, but five bytes from there would end at 11, which is a short read and gives 42.
    EXPECT_FALSE(m.makeData(1, 11, 0));
    EXPECT_EQ(m.getResult(), 43u);
    EXPECT_FALSE(m.makeData(1, 0, 7));
    EXPECT_EQ(m.getResult(), 43u);
    EXPECT_FALSE(m.makeData(5, 6, 0));
    EXPECT_EQ(m.getResult(), 42u);

    Data out(OpenMode_Write, 0);
    MemFile w2(&out, OpenMode_Write);
    EXPECT_EQ(w2.tmpwrite(0x0A0B0C0D), 1u);
    EXPECT_EQ(out.getSize(), 4u);
    EXPECT_EQ(out.getPointer()[0], 0x0A);
}
