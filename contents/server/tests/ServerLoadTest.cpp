// Loading contents from projects: load map, checks, progress, cancel and the
// notifications that follow a load.
#include "ServerProjectTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace projecttest;

namespace {

void writeDiskFile(std::string const& path, std::size_t bytes) {
    // The parent folders are made first, because opening a stream for writing does not create
    // them.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    std::string block(4096, 'x');
    // Writes in blocks of 4096 and cuts the last one: 5000 bytes become 4096 and 904. With 0 bytes
    // the loop does not run and an empty file remains.
    for (std::size_t done = 0; done < bytes; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), bytes - done)));
}

} // namespace

// Each test scripts a project, loads from it and follows the job through its progress events. A
// load request carries the project id, the load type, the source and the destination; a load event
// carries the id, the progress value, the content number and the result.
class Loading : public ProjectFixture {
protected:
    // Opens a project on disk whose container holds what fill adds.
    UINT32 open(std::function<void(ScriptedProject&)> fill) {
        // The counter gives each project a path of its own. With a shared path, the next line but
        // one would replace the script of a project opened earlier in the test.
        std::string path = contents() + "/storage/p" + std::to_string(++made_) + ".Q0A";
        // One byte is enough to make the file exist; what the project holds comes from the script
        // registered for its path.
        writeDiskFile(path, 1);
        // Registered before the request is sent, because opening the project looks for the script
        // by path.
        server->projects[path] = std::move(fill);
        auto got = ask(EvtTyp_OpenProject, {path});
        // EXPECT instead of ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(got[0], 1u);
        return got[1];
    }
    std::vector<UINT32> valuesOf(std::vector<std::vector<UINT32>> const& events) {
        std::vector<UINT32> values;
        // Word 0 is the project id and word 1 the progress value.
        for (auto const& e : events)
            values.push_back(e[1]);
        return values;
    }
    int made_ = 0;
};

TEST_F(Loading, RefusalsOnTheRequestThread) {
    UINT32 id = open([](ScriptedProject& p) {
        p.add(ContType_Arpeggio, 2, "a.arp");
        p.add(ContType_Voice, 5, "v.vce");
        p.add(ContType_Voice, 6, "w.vce", {"missing.wfm"});
    });
    // No project is open under this id, although type, source and destination would do for the
    // real one.
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id + 100, 6u, 2u, 0u})[0], 15u);
    for (UINT32 type : {0u, 2u, 12u, 13u, 18u, 99u})
        EXPECT_EQ(ask(EvtTyp_LoadContent, {id, type, 2u, 0u})[0], 15u) << type;
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 6u, 3u, 0u})[0], 15u); // the project lacks it
    // Load type 4 takes a whole bank, and 5 is a single number.
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 4u, 5u, ContentNumber_Unused})[0], 15u);
    // The project does hold voice 5, but load type 11 wants a destination number. Load type 14 is
    // the one that accepts ContentNumber_Unused for a voice.
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 11u, 5u, ContentNumber_Unused})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 6u})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 11u, 6u, 6u})[0], 35u); // plays a waveform the project lacks
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 5u, 1u, 1u})[0], 32u);  // a waveform load that cannot be mapped
    // The refusals came as replies alone: no job was started for the project and no progress was
    // sent.
    EXPECT_FALSE(server->isRunningJob(id));
    EXPECT_TRUE(client->ofEvent(EvtTyp_ProgressLoad).empty());
}

TEST_F(Loading, ArpeggioToUnusedReportsTheNumberItChose) {
    // Empties the arpeggios so that the free numbers are known. With number 0 then held, the first
    // free one is 1.
    ASSERT_EQ(server->removeContentAll(ContType_Arpeggio, false), 1u);
    _ContSrvResult r = 0;
    _ContentInfo held;
    held.contentNumber = 0;
    held.contentName = "held";
    server->addContentInformation(ContType_Arpeggio, held, r);
    ASSERT_EQ(r, 1u);
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Arpeggio, 2, "a.arp"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 6u, 2u, ContentNumber_Unused})[0], 1u);
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    // The third word is the number the server chose, 1, and the fourth the result, 1.
    EXPECT_EQ(events.back(), (std::vector<UINT32>{id, ProgressValue_End, 1, 1}));
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadArpeggio, 1));
    // A log entry is the content type and the number written to, so arpeggio 2 of the project
    // arrived as number 1.
    EXPECT_EQ(server->log.extractedNow(), (std::vector<std::string>{"6:1"}));
    EXPECT_TRUE(server->isOpenProject(id)); // the project stays open
}

TEST_F(Loading, ProgressStepsFollowTheNumberOfTypes) {
    UINT32 id = open([](ScriptedProject& p) {
        p.add(ContType_Favorite, 0, "favorite.fvt");
        p.add(ContType_Master, 1, "m.mst");
        p.add(ContType_Arpeggio, 3, "a.arp");
    });
    // The destination 7 has no effect on a load of everything: the log below shows the contents
    // under their own numbers, and the final event names no single one.
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 10u, ContentNumber_All, 7u})[0], 1u);
    auto events = loadEvents(id);
    // Three types give four steps of 200 each before the end value.
    EXPECT_EQ(valuesOf(events), (std::vector<UINT32>{200, 400, 600, 800, ProgressValue_End}));
    EXPECT_EQ(events.back()[2], ContentNumber_Void);
    // Extraction goes by ascending type, 2, 6, 14, and not in the order in which the project was
    // filled.
    EXPECT_EQ(server->log.extractedNow(), (std::vector<std::string>{"2:1", "6:3", "14:0"}));
}

TEST_F(Loading, CancelEndsWithCancelEndAndResultOne) {
    std::promise<void> release;
    // The extraction waits on this gate, so the job is sure to be unfinished when the cancel
    // arrives. It has to be set before the load starts.
    server->log.gate = release.get_future().share();
    UINT32 id = open([](ScriptedProject& p) {
        p.add(ContType_Master, 1, "m.mst");
        p.add(ContType_Arpeggio, 3, "a.arp");
    });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 10u, ContentNumber_All, 0u})[0], 1u);
    EXPECT_EQ(ask(EvtTyp_CancelLoad, {id})[0], 1u);
    // Opened after the cancel was answered; before that, the load could finish normally and the
    // test would depend on timing.
    release.set_value();
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()[1], ProgressValue_CancelEnd);
    EXPECT_EQ(events.back()[3], 1u);
    // The job is over by now, so there is nothing left to cancel.
    EXPECT_EQ(ask(EvtTyp_CancelLoad, {id})[0], 15u);
    // What was extracted before the cancel was noticed stays.
    EXPECT_LE(server->log.extractedNow().size(), 1u);
}

TEST_F(Loading, FullSongMemoryRemovesTheExtractedSongs) {
    // This file belongs to no song in the model. Its 1100 kilobytes on disk are enough to make the
    // song memory count as full.
    writeDiskFile(contents() + "/current/song/big.sng", 1100 * 1024);
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Song, 0, "S0000.sng"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 8u, 0u, 1u})[0], 1u);
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::vector<UINT32>{id, ProgressValue_ErrorEnd, 1, 28}));
    // The song was extracted first and judged afterwards, so it stands in the log although its
    // entry is gone again.
    EXPECT_EQ(server->log.extractedNow(), (std::vector<std::string>{"8:1"}));
    UINT32 number = 0;
    EXPECT_EQ(server->getContentNumber(ContType_Song, 1, number), ContSrvResult_UnusedRecord);
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadSongPattern, 1));
    // The event is sent after a failed load too, because the song at number 1 was touched and then
    // removed.
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadSongPattern)[0].words, (std::vector<UINT32>{1}));

    // Without the check (load type 16) the same song stays.
    UINT32 again = open([](ScriptedProject& p) { p.add(ContType_Song, 0, "S0000.sng"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {again, 16u, 0u, 1u})[0], 1u);
    EXPECT_EQ(loadEvents(again).back()[1], ProgressValue_End);
    EXPECT_EQ(server->getContentNumber(ContType_Song, 1, number), 1u);
}

TEST_F(Loading, APerformanceAloneThatPlaysUserVoicesEndsWith65) {
    server->log.userVoiceInPerformance = true;
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Performance, 2, "p.pfm"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 3u, 2u, 1u})[0], 1u);
    auto events = loadEvents(id);
    // The load itself succeeded, hence the ordinary end value; 65 in the result word is a notice
    // and not an error.
    EXPECT_EQ(events.back(), (std::vector<UINT32>{id, ProgressValue_End, 1, 65}));
}

TEST_F(Loading, FactoryAndDemoLoadTheSameContainer) {
    auto factory = ask(EvtTyp_LoadFactoryData, {6u});
    auto demo = ask(EvtTyp_LoadDemoData, {6u});
    EXPECT_EQ(factory[0], 1u);
    EXPECT_EQ(demo[0], 1u);
    // Both requests read the same container file, yet each opens a project under an id of its own.
    EXPECT_NE(factory[1], demo[1]);
    // Waits for the later load to end before the containers are counted.
    loadEvents(demo[1]);
    ASSERT_EQ(server->containersMade.size(), 2u);
    EXPECT_EQ(server->containersMade[0], server->containersMade[1]);
    EXPECT_EQ(server->containersMade[0], dir / "preset/contents/Factory.Q0A");

    // Without a reply holder a refusal arrives as the job's end.
    ask(EvtTyp_LoadFactoryData, {2u}, false);
    auto events = client->ofEvent(EvtTyp_ProgressLoad);
    ASSERT_FALSE(events.empty());
    // Ids are given out in sequence, so the refused load has the one after the demo's. The 15 that
    // would have been the reply stands in the last word.
    EXPECT_EQ(events.back().words, (std::vector<UINT32>{demo[1] + 1, ProgressValue_ErrorEnd, ContentNumber_All, 15}));
}

TEST_F(Loading, EverythingSendsThePostLoadEvents) {
    // Gives the server enough free wave memory to reserve room for the wave image.
    server->dimm = server->unused = 100000;
    std::string factory = dir / "preset/contents/Factory.Q0A";
    // The factory container's path is known in advance, so its script is registered without going
    // through open().
    server->projects[factory] = [](ScriptedProject& p) {
        p.add(ContType_System, 0, "system.sys");
        p.add(ContType_Arpeggio, 1, "a.arp");
        p.add(ContType_Song, 0, "S0000.sng");
        p.add(ContType_SongChain, 0, "songchain.sch");
        p.add(ContType_Waveform, 1, "W0001.wfm", {}, {});
        p.add(ContType_WaveImage, 1, "W0001.wim", {}, {64});
    };
    auto got = ask(EvtTyp_LoadFactoryData, {9u});
    ASSERT_EQ(got[0], 1u);
    auto events = loadEvents(got[1]);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()[1], ProgressValue_End);
    // This is the one event waited for. The others are looked up without waiting, so they must
    // have arrived before it.
    ASSERT_TRUE(client->waitFor(EvtTyp_PostLoadSongPattern, 1));
    ASSERT_EQ(client->ofEvent(EvtTyp_PostLoadSystem).size(), 1u);
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadSystem)[0].words, (std::vector<UINT32>{0}));
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadSongChain).size(), 1u);
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadSongPattern)[0].words, (std::vector<UINT32>{0}));
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadWaveform).size(), 1u);
    EXPECT_EQ(client->ofEvent(EvtTyp_PostLoadArpeggio).size(), 1u);
    // The wave image went to the memory reserved for it.
    ASSERT_EQ(server->reserved.size(), 1u);
    auto log = server->log.extractedNow();
    // The first wave reserved gets number 100, and the image of type 19 is written to that one
    // instead of its project number 1.
    EXPECT_NE(std::find(log.begin(), log.end(), "19:100"), log.end());
    // A finished load keeps what it reserved.
    EXPECT_TRUE(server->released.empty());
}

TEST_F(Loading, ReservedWaveMemoryGoesBackWhenTheLoadIsCancelledFirst) {
    server->dimm = server->unused = 100000;
    std::promise<void> release;
    server->log.gate = release.get_future().share();
    // The first extraction holds the worker; the second job is cancelled while queued.
    UINT32 first = open([](ScriptedProject& p) { p.add(ContType_Arpeggio, 1, "a.arp"); });
    UINT32 second = open([](ScriptedProject& p) {
        p.add(ContType_Waveform, 1, "W0001.wfm");
        p.add(ContType_WaveImage, 1, "W0001.wim", {}, {64, 32});
    });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {first, 6u, 1u, 1u})[0], 1u);
    ASSERT_EQ(ask(EvtTyp_LoadContent, {second, 5u, 1u, 1u})[0], 1u);
    // Two parts, of 64 and 32, need two waves. They are reserved before the request is answered,
    // while the worker is still held by the first job.
    ASSERT_EQ(server->reserved.size(), 2u);
    EXPECT_EQ(ask(EvtTyp_CancelLoad, {second})[0], 1u);
    release.set_value();
    auto events = loadEvents(second);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()[1], ProgressValue_CancelEnd);
    // The cancelled job never reached its extraction, so both waves go back, in the order they
    // were reserved.
    EXPECT_EQ(server->released, (std::vector<UINT32>{100, 101}));
}

TEST_F(Loading, SequencerVoicesMustFitTheVoiceMemory) {
    struct Row {
        UINT32 mixing;
        UINT32 sample;
        UINT32 result;
    };
    // 256 mixing voices just fit and one more gives 33; one sample voice above 1024 gives 34.
    Row const rows[] = {{256, 0, 1}, {257, 0, 33}, {0, 1025, 34}};
    for (auto const& row : rows) {
        UINT32 id = open([row](ScriptedProject& p) {
            // Fills the upper half of one block after the other: i = 127 is 0x3F80FF and i = 128
            // is 0x3F8180, in the next song's block.
            for (UINT32 i = 0; i < row.mixing; ++i)
                p.add(ContType_Voice, 0x3F8080 + (i / 128) * 256 + (i % 128), "m.vce");
            for (UINT32 i = 0; i < row.sample; ++i)
                p.add(ContType_Voice, 0x3F8000 + (i / 128) * 256 + (i % 128), "s.vce");
        });
        // The voices are counted in the project, so the refusal is already in the reply and no job
        // starts.
        EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 15u, ContentNumber_All, 0u})[0], row.result)
            << row.mixing << "/" << row.sample;
        // Lets an accepted load end before the next row opens its project.
        if (row.result == 1) loadEvents(id);
    }
}

TEST_F(Loading, PerformanceBanksLoadIntoTheDestinationBank) {
    // Three banks of 128 programs, so that the third one, 256 to 383, exists as a destination.
    restart(384);
    // One performance in the second bank, the source, and one in the third, the destination.
    for (UINT32 n : {130u, 300u}) {
        _ContentInfo held;
        held.contentNumber = n;
        held.contentName = "held";
        _ContSrvResult r = 0;
        server->addContentInformation(ContType_Performance, held, r);
        ASSERT_EQ(r, 1u) << n;
    }
    UINT32 id = open([](ScriptedProject& p) {
        // Program 5 lies in the first bank and must not come along when the second is loaded.
        p.add(ContType_Performance, 5, "a.pfm");
        p.add(ContType_Performance, 128, "b.pfm");
        p.add(ContType_Performance, 129, "c.pfm");
        p.add(ContType_Performance, 200, "d.pfm");
    });
    // Banks without performances, or a destination that is no bank, are refused.
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 3u, ContentNumber_BankDrum, ContentNumber_Bank3})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 3u, ContentNumber_Bank2, ContentNumber_BankDrum})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 3u, ContentNumber_Bank2, ContentNumber_Unused})[0], 15u);
    EXPECT_TRUE(server->log.extractedNow().empty());

    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 3u, ContentNumber_Bank2, ContentNumber_Bank3})[0], 1u);
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::vector<UINT32>{id, ProgressValue_End, ContentNumber_Void, 1}));
    // Each program keeps its place within the bank.
    EXPECT_EQ(server->log.extractedNow(), (std::vector<std::string>{"3:256", "3:257", "3:328"}));
    UINT32 number = 0;
    for (UINT32 n : {256u, 257u, 328u})
        EXPECT_EQ(server->getContentNumber(ContType_Performance, n, number), 1u) << n;
    // The destination bank was emptied first; the source bank is not touched.
    EXPECT_EQ(server->getContentNumber(ContType_Performance, 300, number), ContSrvResult_UnusedRecord);
    EXPECT_EQ(server->getContentNumber(ContType_Performance, 130, number), 1u);
}

TEST_F(Loading, ASampleVoiceToUnusedTakesTheFirstFreeSampleVoiceNumber) {
    // The expected number is worked out before the load, while the first of the 128 places is
    // still free.
    UINT32 const first = server->getVoiceContentNumber(0x3F3200);
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Voice, 5, "v.vce"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 14u, 5u, ContentNumber_Unused})[0], 1u);
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::vector<UINT32>{id, ProgressValue_End, first, 1}));
    EXPECT_EQ(server->log.extractedNow(), (std::vector<std::string>{"4:" + std::to_string(first)}));

    // With all 128 in use there is nowhere to put it.
    for (UINT32 k = 0x3F3200; k <= 0x3F327F; ++k) {
        _ContentInfo info;
        info.contentNumber = server->getVoiceContentNumber(k);
        info.contentName = "used";
        _ContSrvResult r = 0;
        // The result is not checked, because the first number is already held by the voice loaded
        // above.
        server->addContentInformation(ContType_Voice, info, r);
    }
    EXPECT_EQ(ask(EvtTyp_LoadContent, {id, 14u, 5u, ContentNumber_Unused})[0], 34u);
}

TEST_F(Loading, LoadedFavouritesAreReadAgain) {
    contenttest::writeConfiguration(dir / "preset/contents/voice.cfg", 5, 0x3F0000);
    // The server reads its presets when it starts, so the configuration written above needs a
    // restart to take effect. The table reference is taken afterwards for the same reason.
    restart(4);
    PresetContentsTable& voices = server->getModel()->presetVoices;
    ASSERT_GE(voices.getElementSum(), 4u);
    // Reads the records from the table on each call, so the same lambda serves before and after
    // the load.
    auto flags = [&] {
        std::vector<SINT32> out;
        for (UINT32 i = 0; i < 4; ++i) {
            _PresetContentInfo record{};
            voices.get(record, i, false);
            out.push_back(record.favoriteFlag);
        }
        return out;
    };
    // The starting point: without it, flags set from the beginning would pass for the result of
    // the load.
    ASSERT_EQ(flags(), (std::vector<SINT32>{0, 0, 0, 0}));
    // What the extraction wrote into the work folder.
    UINT8 const bytes[] = {1, 0, 1};
    std::string path = server->getWorkFolder() + DataFileName_Favorite;
    File::setFile(path.c_str(), bytes, sizeof bytes);
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Favorite, 0, "favorite.fvt"); });
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 10u, ContentNumber_All, 0u})[0], 1u);
    EXPECT_EQ(loadEvents(id).back()[1], ProgressValue_End);
    // Byte i of the file is the flag of preset voice i, so 1, 0, 1 marks the first and the third.
    // The fourth has no byte and stays 0.
    EXPECT_EQ(flags(), (std::vector<SINT32>{1, 0, 1, 0}));
}

TEST_F(Loading, OnlyAPerformanceLoadAsksAboutUserVoicesAndOnlyForItself) {
    server->log.userVoiceInPerformance = true;
    UINT32 id = open([](ScriptedProject& p) { p.add(ContType_Performance, 2, "p.pfm"); });
    // Everything at once: the voices come along, nobody is asked.
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 10u, ContentNumber_All, 0u})[0], 1u);
    EXPECT_EQ(loadEvents(id).back(), (std::vector<UINT32>{id, ProgressValue_End, ContentNumber_Void, 1}));
    // The question is not even asked, although the answer is set to yes.
    EXPECT_EQ(server->log.userVoiceQuestions.load(), 0u);

    // The next load uses the same project id. Without clearing, the end of the first load could be
    // taken for the end of this one.
    client->clear();
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 3u, 2u, 1u})[0], 1u);
    EXPECT_EQ(loadEvents(id).back(), (std::vector<UINT32>{id, ProgressValue_End, 1, 65}));
    EXPECT_EQ(server->log.userVoiceQuestions.load(), 1u);

    // The answer belongs to that load: the next one of the same project starts afresh.
    server->log.userVoiceInPerformance = false;
    client->clear();
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 3u, 2u, 1u})[0], 1u);
    EXPECT_EQ(loadEvents(id).back(), (std::vector<UINT32>{id, ProgressValue_End, 1, 1}));
}

// The voices a load replaces leave with their data files, whichever half of the
// request removes them: the voice numbers (a voice or a song's voices in the
// map) or what the load gives back (a bank, a song or a pattern).
TEST_F(Loading, ReplacedVoicesTakeTheirDataFilesWithThem) {
    auto voiceWithFile = [&](UINT32 number) {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = "mine";
        _ContSrvResult r = 0;
        server->addContentInformation(ContType_Voice, info, r);
        EXPECT_EQ(r, 1u) << std::hex << number;
        // The file name is read back from info, where adding the entry has put it, so this line
        // must come after the call.
        std::string path = server->getWorkFolder() + SubdirName_Voice + info.fileName;
        UINT8 const bytes[] = {1, 2, 3};
        EXPECT_TRUE(File::setFile(path.c_str(), bytes, sizeof bytes));
        EXPECT_TRUE(File::exists(path.c_str()));
        return path;
    };
    auto named = [&](UINT32 number) {
        UINT32 id = server->getContentId(ContType_Voice, number);
        std::string name = "<none>";
        if (id != ModelPartId_Void) server->getContentName(ContType_Voice, id, name, false);
        return name;
    };
    // Each row pairs a voice the load must remove with one in a neighbouring number, block or bank
    // that it must leave alone.
    struct Row {
        char const* name;
        UINT32 replaced;                          // the user voice the load replaces
        UINT32 kept;                              // one beside it that stays
        std::function<void(ScriptedProject&)> fill;
        std::vector<UINT32> request;              // load type, source, destination
    } const rows[] = {
        {"a single voice", 0x3F0805, 0x3F0806, [](ScriptedProject& p) { p.add(ContType_Voice, 9, "v.vce"); },
         {11u, 9u, 0x3F0805}},
        {"a song's voices", 0x3F8105, 0x3F8205,
         [](ScriptedProject& p) {
             p.add(ContType_Song, 0, "S0000.sng");
             // Arrives in song 1 at offset 7, beside the old voice at offset 5. The old one is
             // therefore not overwritten by number and has to be removed on purpose.
             p.add(ContType_Voice, 0x3F8007, "sv.vce");
         },
         {16u, 0u, 1u}},
        {"a song without voices", 0x3F8105, 0x3F8205, [](ScriptedProject& p) { p.add(ContType_Song, 0, "S0000.sng"); },
         {8u, 0u, 1u}},
        {"a pattern without voices", 0x3FC105, 0x3FC205,
         [](ScriptedProject& p) { p.add(ContType_Pattern, 0, "P0000.ptn"); }, {7u, 0u, 1u}},
        {"a bank without voices", 0x3F0905, 0x3F0A05, [](ScriptedProject& p) { p.add(ContType_Arpeggio, 1, "a.arp"); },
         {4u, ContentNumber_Bank1, ContentNumber_Bank2}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row with an empty event list.
        client->clear();
        std::string replaced = voiceWithFile(row.replaced);
        std::string kept = voiceWithFile(row.kept);
        UINT32 id = open(row.fill);
        ASSERT_EQ(ask(EvtTyp_LoadContent, {id, row.request[0], row.request[1], row.request[2]})[0], 1u);
        // The files may be looked at once the job has ended; the removal belongs to it.
        EXPECT_EQ(loadEvents(id).back()[1], ProgressValue_End);
        EXPECT_FALSE(File::exists(replaced.c_str())) << replaced;
        EXPECT_NE(named(row.replaced), "mine");
        EXPECT_TRUE(File::exists(kept.c_str())) << kept;
        EXPECT_EQ(named(row.kept), "mine");
    }
}
