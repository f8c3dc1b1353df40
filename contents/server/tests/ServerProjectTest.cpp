// Project files: extensions, open, close, copy and save.
#include "ServerProjectTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace projecttest;

namespace {

// Missing parent folders are made first and an existing file is overwritten. The stream is a
// temporary, closed at the end of its statement, so the text is on disk when this returns.
void writeDiskFile(std::string const& path, std::string const& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// favoriteFlag is set to 1 so that a save test can tell an entry passed on as it is from a
// companion whose flag was cleared.
_ContentInfo record(UINT32 number, std::string name, std::string file, std::vector<std::string> related = {}) {
    _ContentInfo info;
    info.contentNumber = number;
    info.contentName = std::move(name);
    info.fileName = std::move(file);
    info.favoriteFlag = 1;
    info.relatedFiles = std::move(related);
    return info;
}

} // namespace

using ProjectFiles = ProjectFixture;

// A match needs the dot and three characters at the very end: ".Q0A" alone counts, "Q0A" without
// the dot does not, and neither does "song.Q0Ax". Case is ignored, as "x.Q0v" shows.
TEST(ProjectFileNames, ExtensionsAreTheLastCharactersInUpperCase) {
    struct Row {
        char const* path;
        bool project;
    };
    Row const rows[] = {
        {"/a/b/song.Q0A", true}, {"/a/b/song.q0a", true},  {"x.Q0v", true},   {"x.Q0W", true},
        {"x.q0g", true},         {"x.Q0P", true},          {"x.Q0S", true},   {"x.Q0E", true},
        {".Q0A", true},          {"/a/song.Q0A.bak", false}, {"/a/song.Q0Ax", false}, {"/a/song.wav", false},
        {"/a/song.K7A", false},  {"Q0A", false},           {"", false},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Server::isProjectFileName(row.path), row.project) << row.path;
}

// Only the exact upper-case K7 extensions have a pair. For other names the output string must stay
// as the caller left it, which the word "kept" makes visible.
TEST(ProjectFileNames, PairExtensionsKeepTheirCase) {
    struct Row {
        char const* name;
        char const* pair;
    };
    Row const rows[] = {
        {"a.K7A", ".K8A"}, {"a.K7V", ".K8V"}, {"a.K7W", ".K8W"}, {"a.K7G", ".K8G"},
        {"a.K7P", ".K8P"}, {"/x.y/a.K7S", ".K8S"}, {"a.K7E", ".K8E"},
        {"a.k7s", "kept"}, {"a.K7S.old", "kept"}, {"noextension", "kept"}, {"a.K9E", "kept"}, {"a.Q0A", "kept"},
    };
    for (auto const& row : rows) {
        // Set again for each row, so that a pair found by an earlier row cannot pass for the
        // result of this one.
        std::string pair = "kept";
        Server::getPairFileExtension(row.name, pair);
        EXPECT_EQ(pair, row.pair) << row.name;
    }
}

TEST_F(ProjectFiles, OpenGivesAnIdEvenWhenItFails) {
    // One byte is enough: the scripted container never reads the file, which only has to exist.
    writeDiskFile(contents() + "/storage/a.Q0A", "x");
    writeDiskFile(contents() + "/storage/notes.txt", "x");
    std::filesystem::create_directories(contents() + "/storage/folder.Q0A");
    auto first = ask(EvtTyp_OpenProject, {contents() + "/storage/a.Q0A"});
    // The same file by its relative path, which is resolved against the contents folder. Opening
    // it again gives a second id, and both stay open.
    auto second = ask(EvtTyp_OpenProject, {"storage/a.Q0A"});
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], 1u);
    EXPECT_EQ(second[0], 1u);
    EXPECT_NE(first[1], second[1]);
    EXPECT_TRUE(server->isOpenProject(first[1]));
    EXPECT_TRUE(server->isOpenProject(second[1]));

    auto missing = ask(EvtTyp_OpenProject, {"storage/none.Q0A"});
    EXPECT_EQ(missing[0], ContSrvResult_NoEntry);
    EXPECT_EQ(missing[1], second[1] + 1); // consumed anyway
    EXPECT_FALSE(server->isOpenProject(missing[1]));
    // An existing folder is refused even though its name ends like a project, and a path climbing
    // out of the contents folder gets the same answer.
    EXPECT_EQ(ask(EvtTyp_OpenProject, {"storage/folder.Q0A"})[0], ContSrvResult_IsDirectory);
    EXPECT_EQ(ask(EvtTyp_OpenProject, {"../../../../etc/passwd"})[0], ContSrvResult_IsDirectory);

    // A regular file of no project kind: nothing is entered, a load from it answers 15.
    auto notes = ask(EvtTyp_OpenProject, {"storage/notes.txt"});
    EXPECT_EQ(notes[0], 1u);
    EXPECT_FALSE(server->isOpenProject(notes[1]));
    EXPECT_EQ(ask(EvtTyp_LoadContent, {notes[1], 6u, 0u, 0u})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_OpenProject, {})[0], 15u);
}

TEST_F(ProjectFiles, CloseOnceThenNotOpenAndBusyWhileLoading) {
    writeDiskFile(contents() + "/storage/a.Q0A", "x");
    std::promise<void> release;
    // The gate has to be in place before the load starts, since extraction waits on it only if it
    // is valid at that moment. If an assertion returns early, destroying the promise also ends the
    // wait.
    server->log.gate = release.get_future().share();
    // The key is the full path, because containers are looked up by the path the server resolved.
    // Under another key the container would be empty and nothing would wait at the gate.
    server->projects[contents() + "/storage/a.Q0A"] = [](ScriptedProject& p) {
        p.add(ContType_Arpeggio, 0, "arp0.arp");
    };
    UINT32 id = ask(EvtTyp_OpenProject, {"storage/a.Q0A"})[1];
    ASSERT_EQ(ask(EvtTyp_LoadContent, {id, 6u, 0u, 1u})[0], 1u);
    // The job is held in extraction, so the project is still in use and the close is refused with
    // 38.
    EXPECT_EQ(ask(EvtTyp_CloseProject, {id})[0], 38u);
    // This must come before loadEvents, which would otherwise wait for its whole deadline while
    // the job stands at the gate.
    release.set_value();
    auto events = loadEvents(id);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()[1], ProgressValue_End);
    EXPECT_EQ(ask(EvtTyp_CloseProject, {id})[0], 1u);
    EXPECT_EQ(ask(EvtTyp_CloseProject, {id})[0], 15u);
    EXPECT_EQ(ask(EvtTyp_CloseProject, {})[0], 15u);
}

TEST_F(ProjectFiles, CopyStaysInTheContentFolder) {
    writeDiskFile(contents() + "/storage/a.Q0A", "project bytes");
    EXPECT_EQ(ask(EvtTyp_CopyProject, {"storage/a.Q0A", "storage/b.Q0A"})[0], 1u);
    std::ifstream copied(contents() + "/storage/b.Q0A");
    std::string text((std::istreambuf_iterator<char>(copied)), {});
    EXPECT_EQ(text, "project bytes");
    // contents() is user/contents under the temporary folder, so two steps up lead to the
    // temporary folder itself, where the next check looks for the file.
    EXPECT_EQ(ask(EvtTyp_CopyProject, {"storage/a.Q0A", "../../outside.Q0A"})[0], 57u);
    EXPECT_FALSE(std::filesystem::exists(dir / "outside.Q0A"));
    EXPECT_EQ(ask(EvtTyp_CopyProject, {"storage/a.Q0A"})[0], 15u);
}

TEST_F(ProjectFiles, SaveAllWritesEveryTypeWithItsCompanions) {
    ContentsServiceModel* model = server->getModel();
    ASSERT_NE(model, nullptr);
    _ContSrvResult r = 0;
    // The related file "x" is there to show that the song's companion entry does not inherit it.
    _ContentInfo song = record(1, "Song", "S0001.sng", {"x"});
    server->addContentInformation(ContType_Song, song, r);
    ASSERT_EQ(r, 1u);
    _ContentInfo pattern = record(0, "Pat", "P0000.ptn");
    server->addContentInformation(ContType_Pattern, pattern, r);
    _ContentInfo wave = record(2, "Wave", "W0002.wfm");
    server->addContentInformation(ContType_Waveform, wave, r);
    ASSERT_EQ(r, 1u);

    auto got = ask(EvtTyp_SaveContent, {"storage/all.Q0A", 1u});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], 1u);
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 1));
    // The log is read below without its mutex, so the save thread is stopped first.
    server->stopSaveLoadThread();
    auto saves = client->ofEvent(EvtTyp_ProgressSave);
    EXPECT_EQ(saves.back().words, (std::vector<UINT32>{got[1], ProgressValue_End, 1}));

    // The order is kept apart from the map because a type saved twice would appear twice here,
    // while the map would show only its last list.
    std::vector<UINT32> order;
    std::map<UINT32, std::vector<_ContentInfo>> byType;
    for (auto const& [type, list] : server->log.saved) {
        order.push_back(type);
        byType[type] = list;
    }
    EXPECT_EQ(order, (std::vector<UINT32>{13, 14, 1, 2, 3, 6, 7, 16, 17, 8, 18, 15, 4, 5, 19}));
    // The test adds nothing of types 13, 14 and 15, so their entries come from the server itself.
    ASSERT_EQ(byType[13].size(), 1u);
    EXPECT_EQ(byType[13][0].fileName, "system.sys");
    EXPECT_EQ(byType[13][0].contentName, "System");
    EXPECT_EQ(byType[14][0].fileName, "favorite.fvt");
    EXPECT_EQ(byType[14][0].contentName, "Favorite");
    // The pointer stays valid while other types are looked up, since inserting into a std::map
    // does not move its elements.
    auto named = [&](UINT32 type, std::string const& file) -> _ContentInfo const* {
        for (auto const& info : byType[type])
            if (info.fileName == file) return &info;
        return nullptr;
    };
    ASSERT_NE(named(8, "S0001.sng"), nullptr);
    EXPECT_EQ(named(8, "S0001.sng")->favoriteFlag, 1u);
    // The companion takes the song's file name with another extension, S0001.sng becoming
    // S0001.smt, but has its own cleared flag and no related files.
    ASSERT_NE(named(18, "S0001.smt"), nullptr);
    EXPECT_EQ(named(18, "S0001.smt")->favoriteFlag, 0u);
    EXPECT_TRUE(named(18, "S0001.smt")->relatedFiles.empty());
    EXPECT_EQ(named(18, "S0001.sng"), nullptr);
    ASSERT_EQ(byType[15].size(), 1u);
    EXPECT_EQ(byType[15][0].fileName, "songchain.sch");
    EXPECT_EQ(byType[15][0].contentName, "SongChain");
    EXPECT_EQ(byType[15][0].contentNumber, 0u);
    EXPECT_NE(named(16, "P0000.pch"), nullptr);
    EXPECT_NE(named(17, "P0000.pmt"), nullptr);
    EXPECT_NE(named(19, "W0002.wim"), nullptr);
    EXPECT_NE(named(5, "W0002.wfm"), nullptr);
}

TEST_F(ProjectFiles, SaveTypesWithoutContentAndRefusals) {
    // Both types are accepted and run to their progress event, yet no saveContentData call may
    // reach the container.
    for (UINT32 type : {0u, 11u}) {
        auto got = ask(EvtTyp_SaveContent, {"storage/empty.Q0A", type});
        EXPECT_EQ(got[0], 1u) << type;
    }
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 2));
    server->stopSaveLoadThread();
    EXPECT_TRUE(server->log.saved.empty());

    std::filesystem::create_directories(contents() + "/storage/folder.Q0A");
    EXPECT_EQ(ask(EvtTyp_SaveContent, {"storage/folder.Q0A", 1u})[0], 57u);
    EXPECT_EQ(ask(EvtTyp_SaveContent, {"/tmp/escape.Q0A", 1u})[0], 57u);
    EXPECT_EQ(ask(EvtTyp_SaveContent, {"storage/x.Q0A"})[0], 15u);
}

TEST_F(ProjectFiles, FailedWriteRemovesOnlyAFileTheSaveCreated) {
    // The container refuses this type with 44, and that result comes back in the reply to the
    // request.
    server->log.failSaveOfType = ContType_Favorite;
    // The container stands in for a file: it makes one when it is destroyed.
    server->onDestroyed = [](std::string const& path) { writeDiskFile(path, "partial"); };
    auto fresh = ask(EvtTyp_SaveContent, {"storage/new.Q0A", 1u});
    EXPECT_EQ(fresh[0], 44u);
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 1));

    // The hook writes to this path too, so the check below is on the file's existence and not on
    // its text.
    writeDiskFile(contents() + "/storage/old.Q0A", "keep me");
    auto old = ask(EvtTyp_SaveContent, {"storage/old.Q0A", 1u});
    EXPECT_EQ(old[0], 44u);
    ASSERT_TRUE(client->waitFor(EvtTyp_ProgressSave, 2));
    server->stopSaveLoadThread();
    // Checked only after the thread has stopped, when removal of the new file is over. The old
    // file was there before the save and has to stay.
    EXPECT_FALSE(std::filesystem::exists(contents() + "/storage/new.Q0A"));
    EXPECT_TRUE(std::filesystem::exists(contents() + "/storage/old.Q0A"));
    EXPECT_FALSE(server->isRunningJob(fresh[1]));
    EXPECT_FALSE(server->isRunningJob(old[1]));
}
