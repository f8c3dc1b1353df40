/*
 * Checks that a content server's model, its per-type configuration files and its clients stay in
 * step. Each test starts from a fresh UpkeepFixture, puts records into the model with enter or
 * files into the work folder with writeConfig, and then drives the server by event or by direct
 * call. The outcome is read back through readConfig, nameOf, holds and updates(). Since updates()
 * lists the notifications of the whole test so far, later expectations include the earlier ones.
 */
#include "ServerConfigurationTestSupport.h"

using namespace upkeeptest;

namespace {

using Configuration = UpkeepFixture;

// Returns the flags in table order, one per preset voice, so a whole table can be compared with
// one vector.
std::vector<UINT32> favourites(UpkeepServer& s) {
    std::vector<UINT32> out;
    auto& table = s.getModel()->presetVoices;
    for (UINT32 i = 0; i < table.getElementSum(); ++i) {
        _PresetContentInfo record{};
        table.get(record, i, false);
        out.push_back(static_cast<UINT32>(record.favoriteFlag));
    }
    return out;
}

TEST_F(Configuration, RewriteTellsEveryClientTheType) {
    enter(ContType_Multi, 2, "Lead");
    EXPECT_EQ(request(EvtTyp_OverwriteConfig, {ContType_Multi}), 1u);
    EXPECT_EQ(updates(), (std::vector<UINT32>{1}));
    auto records = readConfig(work + "template.cfg");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].contentNumber, 2u);
    EXPECT_EQ(records[0].contentName, "Lead");
    // enter gave no file name, so this one was made by the server from the number, padded to three
    // digits, and the type.
    EXPECT_EQ(records[0].fileName, "002-Template.mlt");
    auto event = client->ofEvent(EvtTyp_UpdateContents);
    ASSERT_EQ(event.size(), 1u);
    // The notification carries the 32-bit type and nothing more; a client has to fetch the changed
    // contents itself.
    EXPECT_EQ(event[0].bytes.size(), 4u);
}

TEST_F(Configuration, TypesOutsideTheUserTablesAreNeitherWrittenNorTold) {
    // User types run from 1 to 8. The request still returns 1 for a type outside them, so a
    // refusal shows only in the missing notification and the unwritten file.
    for (UINT32 type : {0u, 9u, 13u, 22u, 0xFFFFFFFFu})
        EXPECT_EQ(request(EvtTyp_OverwriteConfig, {type}), 1u);
    EXPECT_TRUE(updates().empty());
    EXPECT_FALSE(File::exists((work + "waveform.cfg").c_str()) &&
                 !readConfig(work + "waveform.cfg").empty());
    // A request without its field changes nothing either.
    EXPECT_EQ(request(EvtTyp_OverwriteConfig, {}), 1u);
    EXPECT_TRUE(updates().empty());
}

TEST_F(Configuration, WorkerRewriteTakesTheLockAndStillTells) {
    // Both values of the second argument must lead to a notification, and in call order: voice is
    // type 4, song is type 8.
    server->overwriteConfiguration(ContType_Voice, true);
    server->overwriteConfiguration(ContType_Song, false);
    EXPECT_EQ(updates(), (std::vector<UINT32>{4, 8}));
    // Every user voice slot of the banks is listed.
    EXPECT_EQ(readConfig(work + "voice.cfg").size(), 3u * 128 + 32);
    // Nothing was entered for either type, yet voices list 3 * 128 + 32 = 416 records and songs
    // none: song slots are listed only once they are filled.
    EXPECT_TRUE(readConfig(work + "song.cfg").empty());
}

TEST_F(Configuration, ReloadOrderPutsWaveformsLast) {
    struct Row {
        _ContType type;
        UINT32 number;
    };
    // The rows are not in type order, so the order checked below comes from the reload and not
    // from the order in which the files were written.
    Row const rows[] = {{ContType_Waveform, 3}, {ContType_Multi, 1},    {ContType_Master, 2},
                        {ContType_Performance, 0}, {ContType_Voice, 0x3F8005}, {ContType_Arpeggio, 1},
                        {ContType_Pattern, 4},  {ContType_Song, 5}};
    for (auto const& row : rows) {
        _ContentInfo info;
        info.contentNumber = row.number;
        info.contentName = "T" + std::to_string(row.type);
        info.fileName = "f" + std::to_string(row.type);
        writeConfig(work + Interface::getConfigurationName(row.type), {info});
    }
    // This record is in the model but not in template.cfg, which lists only number 1, so the
    // reload has to drop it.
    enter(ContType_Multi, 3, "Stale");
    // enter has just recorded a type of its own, which would otherwise head the order.
    server->enteredTypes.clear();
    server->reloadAllConfiguration();
    std::vector<UINT32> order;
    // Runs of one type collapse to a single entry, as a reload enters a type once per record: 4,
    // 4, 6 becomes 4, 6. A type that came back later would be listed twice and fail the
    // comparison.
    for (UINT32 t : server->enteredTypes)
        if (order.empty() || order.back() != t) order.push_back(t);
    EXPECT_EQ(order, (std::vector<UINT32>{1, 2, 3, 4, 6, 7, 8, 5}));
    // Exactly what the files hold.
    EXPECT_FALSE(holds(ContType_Multi, 3));
    for (auto const& row : rows)
        EXPECT_EQ(nameOf(row.type, row.number), "T" + std::to_string(row.type)) << row.type;
}

TEST_F(Configuration, ReloadStopsAtTheFirstRecordNotEntered) {
    ContentInfoList list(3);
    list[0].contentNumber = 1;
    list[0].contentName = "one";
    list[1].contentNumber = 99; // past the table
    list[2].contentNumber = 2;
    writeConfig(work + "master.cfg", list);
    server->reloadConfiguration(ContType_Master, work + "master.cfg");
    EXPECT_EQ(nameOf(ContType_Master, 1), "one");
    // Number 2 would fit the table, but it follows the refused 99 in the file and is never
    // reached.
    EXPECT_FALSE(holds(ContType_Master, 2));
}

TEST_F(Configuration, PresetNamesAreCutTo31Characters) {
    auto& table = server->getModel()->presetVoices;
    ASSERT_EQ(table.getElementSum(), 5u);
    _PresetContentInfo record{};
    table.get(record, 0, false);
    // The fixture wrote 40 characters for both texts of preset 0; shorter ones, such as that of
    // preset 3, come through whole.
    EXPECT_EQ(std::string(record.contentName), std::string(31, 'N'));
    EXPECT_EQ(std::string(record.fileName), std::string(31, 'f'));
    EXPECT_EQ(record.contentNumber, 0x3F0000);
    table.get(record, 3, false);
    EXPECT_EQ(std::string(record.contentName), "Preset3");
}

TEST_F(Configuration, FavouritesFileIsOneBytePerPresetVoice) {
    std::string const path = work + DataFileName_Favorite;
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    writeLayer(path, std::string("\x01\x00\x01", 3));
    server->reloadFavoriteFile();
    // Three bytes for five voices: the last two flags become 0, although the preset file sets each
    // flag to 1.
    EXPECT_EQ(favourites(*server), (std::vector<UINT32>{1, 0, 1, 0, 0}));
    // Longer than the table: read only as far as the table goes.
    writeLayer(path, std::string("\x02\x03\x04\x05\x06\x07\x08", 7));
    server->reloadFavoriteFile();
    EXPECT_EQ(favourites(*server), (std::vector<UINT32>{2, 3, 4, 5, 6}));
    // Event 47 writes them back, one low byte each, nothing else.
    EXPECT_EQ(request(EvtTyp_OverwriteFavoriteFile, {}), 1u);
    // Five bytes, not the seven of the file before: the length follows the table, and the old file
    // is replaced in full.
    EXPECT_EQ(readLayer(path), std::string("\x02\x03\x04\x05\x06", 5));
    // Without the file every flag is 0.
    File::remove(path.c_str());
    server->reloadFavoriteFile();
    EXPECT_EQ(favourites(*server), (std::vector<UINT32>(5, 0)));
}

TEST_F(Configuration, CheckReplacesAMissingFileWithAnEmptyOne) {
    // First case, no file: the check empties the type's table, creates a file without records and
    // notifies clients of type 6.
    enter(ContType_Arpeggio, 1, "Arp");
    File::remove((work + "arpeggio.cfg").c_str());
    server->checkConfiguration(ContType_Arpeggio, work + "arpeggio.cfg");
    EXPECT_FALSE(holds(ContType_Arpeggio, 1));
    EXPECT_TRUE(File::exists((work + "arpeggio.cfg").c_str()));
    EXPECT_TRUE(readConfig(work + "arpeggio.cfg").empty());
    EXPECT_EQ(updates(), (std::vector<UINT32>{6}));

    _ContentInfo info;
    info.contentNumber = 2;
    info.contentName = "Kept";
    writeConfig(work + "arpeggio.cfg", {info});
    // Second case, the file exists: it wins over the model, so number 2 is loaded and number 3
    // goes. No notification is sent, so the count below stays at the one from the first case.
    enter(ContType_Arpeggio, 3, "Gone");
    server->checkConfiguration(ContType_Arpeggio, work + "arpeggio.cfg");
    EXPECT_EQ(nameOf(ContType_Arpeggio, 2), "Kept");
    EXPECT_FALSE(holds(ContType_Arpeggio, 3));
    EXPECT_EQ(updates().size(), 1u);
}

} // namespace

namespace {

// The records' numbers, names, files and related files, in order.
void expectSameRecords(ContentInfoList const& got, ContentInfoList const& expected) {
    // A size mismatch ends this helper before it can index past the end of got; the calling test
    // carries on.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].contentNumber, expected[i].contentNumber) << i;
        EXPECT_EQ(got[i].contentName, expected[i].contentName) << i;
        EXPECT_EQ(got[i].fileName, expected[i].fileName) << i;
        EXPECT_EQ(got[i].relatedFiles, expected[i].relatedFiles) << i;
    }
}

TEST_F(Configuration, RewriteThenReloadGivesBackEveryRecordOfEachType) {
    struct Row {
        _ContType type;
        UINT32 number;
        std::string name;
        std::vector<std::string> related;
    };
    std::string const longName(40, 'L');
    // The names cover the edges: 40 characters, none, colons inside the text, and exactly the 31
    // that are kept. The related lists run from empty to three entries.
    Row const rows[] = {
        {ContType_Multi, 2, "Lead", {}},
        {ContType_Master, 1, longName, {"a.wav", std::string(40, 'r')}},
        {ContType_Arpeggio, 0, "", {"x", "y", "z"}},
        {ContType_Voice, 0x3F8005, "256:256:Voice", {"0001-Waveform.wfm"}},
        {ContType_Song, 5, std::string(31, 'S'), {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.type);
        enter(row.type, row.number, row.name, row.related);
        // Taken from the model, so its texts are already cut; the file and the reloaded model are
        // compared with this and not with the row.
        ContentInfoList before;
        ASSERT_EQ(server->getContentInfoList(row.type, before), ContSrvResult_Success);
        auto const told = updates().size();
        server->overwriteConfiguration(row.type, false);
        // Told once, with the type.
        std::vector<UINT32> const heard = updates();
        ASSERT_EQ(heard.size(), told + 1);
        EXPECT_EQ(heard.back(), UINT32(row.type));
        std::string const path = work + Interface::getConfigurationName(row.type);
        ContentInfoList const written = readConfig(path);
        expectSameRecords(written, before);
        // Names and related files are cut to 31 characters in the model.
        EXPECT_EQ(nameOf(row.type, row.number), row.name.substr(0, 31));
        // The qualified call runs Interface's own version and no override. Without this step the
        // reload could match simply because the old records were still there.
        server->Interface::removeContent(row.type, ModelPartId_Void);
        server->reloadConfiguration(row.type, path);
        ContentInfoList after;
        ASSERT_EQ(server->getContentInfoList(row.type, after), ContSrvResult_Success);
        expectSameRecords(after, before);
    }
}

TEST_F(Configuration, DirectoryTextsKeepUpTo255Characters) {
    struct Case {
        std::size_t length;
        std::size_t kept;
    };
    // The limit lies between 255 and 256. A longer text is cut, and the call still reports
    // success.
    for (Case const c : {Case{0, 0}, Case{31, 31}, Case{255, 255}, Case{256, 255}, Case{400, 255}}) {
        std::string text(c.length, 'd');
        // front() on an empty string is undefined, so the zero-length case skips it.
        if (!text.empty()) text.front() = '/';
        ASSERT_EQ(server->setStorageDirectory(text.c_str()), ContSrvResult_Success) << c.length;
        std::string back;
        ASSERT_EQ(server->getStorageDirectory(back), ContSrvResult_Success) << c.length;
        EXPECT_EQ(back, text.substr(0, c.kept)) << c.length;
    }
}

} // namespace
