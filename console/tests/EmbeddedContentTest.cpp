// The embedded factory content and user templates: the two tables, their files as
// virtual content files under a content root, the rewrite of the user templates,
// the removal, and a real content server reading what was registered.
#include "console/EmbeddedContent.h"
#include "console/content/EmbeddedContentGenerator.h"

#include "appservices/station/StationServer.h"
#include "contents/files/Configuration.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/interface/Interface.h"
#include "contents/server/Work.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobResults.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelDefs.h"

#include "contents/interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

// Named, not anonymous: this file may share a unity source with other tests.
namespace embedded_content_test {

namespace cs = ContSrv_tollan;
namespace ec = Vorn_EmbeddedContent;
using Bytes = std::vector<UINT8>;
using ec::TEmbeddedContentRecord;

// A non-owning view, passed by value, that lets the same checks loop over either table. The
// records stay in the library's static arrays.
struct EmbeddedTable {
    TEmbeddedContentRecord const* records;
    UINT32 count;
};
EmbeddedTable factoryTable() { return {ec::factoryContents, ec::factoryContentsCount}; }
EmbeddedTable userTable() { return {ec::userTemplateContents, ec::userTemplateContentsCount}; }

// Linear search for an exact path. The result points into the table itself and is null when the
// path is absent, so a caller must check it before use.
TEmbeddedContentRecord const* findRecord(EmbeddedTable table, std::string const& path) {
    for (UINT32 i = 0; i < table.count; ++i)
        if (path == table.records[i].path) return &table.records[i];
    return nullptr;
}

// Makes an independent copy, so it can also serve as a snapshot to compare with after the
// registered file has been changed.
Bytes bytesOf(TEmbeddedContentRecord const& record) { return Bytes(record.data, record.data + record.size); }

// Goes through the library's own path builder, so the checks look where registration is meant to
// put the file. ReadAsTheShippedFiles compares its result with a path spelled out by hand.
std::string pathUnder(QString const& root, TEmbeddedContentRecord const& record) {
    return ec::virtualPath(root, record).toStdString();
}

// A registered file's bytes and whether it is a fixed one; `found` is false when
// it does not open or does not read whole.
struct ReadBack {
    bool found = false;
    bool fixed = false;
    Bytes bytes;
};
// The buffer is sized from the file and filled with one read. A short read takes `found` back to
// false, while an empty file counts as found because zero bytes were asked for and zero came. When
// the file does not open, `fixed` and `bytes` keep their defaults and say nothing about it.
ReadBack readBack(std::string const& path) {
    ReadBack out;
    cs::File file(path.c_str(), cs::OpenMode_Read);
    if (!file.isOpen()) return out;
    out.found = true;
    out.fixed = file.isFixed();
    out.bytes.resize(file.getSize());
    if (file.fread(out.bytes.data(), 1, static_cast<UINT32>(out.bytes.size())) != out.bytes.size())
        out.found = false;
    return out;
}

// The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
// After a failure the list still comes back, perhaps empty, and the caller's own size checks go on
// to report it.
cs::ContentInfoList readList(std::string const& path) {
    cs::ContentInfoList list;
    cs::File file(path.c_str(), cs::OpenMode_Read);
    EXPECT_TRUE(file.isOpen()) << path;
    EXPECT_TRUE(cs::readConfiguration(file, list)) << path;
    return list;
}

// Removes a root's files whatever a test did.
class RootGuard {
public:
    explicit RootGuard(QString root) : root_(std::move(root)) {}
    // Runs on early returns from a failed ASSERT too. The registration tests reuse one root, so
    // files left behind would still be there when the next test registers.
    ~RootGuard() { ec::removeEmbeddedContents(root_); }
    // A copy would remove the files while the first guard still relies on them.
    RootGuard(RootGuard const&) = delete;
    RootGuard& operator=(RootGuard const&) = delete;
    QString const& root() const { return root_; }

private:
    QString root_;
};

// ---- the tables -----------------------------------------------------------------------------

TEST(EmbeddedContentTable, CountsPathsAndByteOrder) {
    // The totals are the sums of the family counts in the next test: 1 + 32 + 1 + 384 + 1 + 6 +
    // 1219 + 1 + 1 = 1646 for the factory table, and 384 + 32 + 1 = 417 for the user templates. A
    // change to one family means changing both places.
    EXPECT_EQ(ec::factoryContentsCount, 1646u);
    EXPECT_EQ(ec::userTemplateContentsCount, 417u);
    struct Case {
        char const* name;
        EmbeddedTable table;
        char const* prefix;
    };
    for (Case const& c : {Case{"factory", factoryTable(), "Preset/contents/"},
                          Case{"user templates", userTable(), "UserTemplate/contents/current/"}}) {
        for (UINT32 i = 0; i < c.table.count; ++i) {
            TEmbeddedContentRecord const& r = c.table.records[i];
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the path begins with the prefix.
            EXPECT_EQ(std::string(r.path).rfind(c.prefix, 0), 0u) << c.name << ": " << r.path;
            EXPECT_NE(r.data, nullptr) << r.path;
            // Strictly ascending in byte order: sorted and no path twice.
            if (i > 0) {
                // In byte order '.' (0x2E) comes before '/' (0x2F), so "voice.cfg" sorts ahead of
                // everything in "voice/". Code that picks a record by index depends on this order.
                EXPECT_LT(std::strcmp(c.table.records[i - 1].path, r.path), 0) << c.name << ": " << r.path;
            }
        }
    }
}

// Sorts each path into a family by pattern, then compares how many fell into each. Together with
// the strict order checked above, a full count proves that no number is missing:
// 3F0[89A][0-7][0-9A-F] allows 3 * 8 * 16 = 384 names, and 384 different ones are there.
TEST(EmbeddedContentTable, PathFamiliesHaveTheirCountsAndSizes) {
    // size 0: not pinned (configuration files follow the generated names).
    struct Family {
        char const* pattern;
        UINT32 count;
        // Also 0 for the 1219 factory voices outside the 40xxxx group, which come in two sizes.
        // The size histogram in the next test pins those.
        UINT32 size;
    };
    struct Case {
        char const* name;
        EmbeddedTable table;
        std::vector<Family> families;
    };
    std::vector<Case> const cases = {
        {"factory",
         factoryTable(),
         {{R"(Preset/contents/arpeggio\.cfg)", 1, 0},
          {R"(Preset/contents/inittemplate/0([0-2]\d|3[01])-Template\.mlt)", 32, 2372},
          {R"(Preset/contents/inittemplate\.cfg)", 1, 0},
          {R"(Preset/contents/template/([0-2]\d\d|3[0-7]\d|38[0-3])-Template\.mlt)", 384, 2372},
          {R"(Preset/contents/template\.cfg)", 1, 0},
          {R"(Preset/contents/voice/40(80|81|82)8[01]-Voice\.vce)", 6, 1640},
          {R"(Preset/contents/voice/(?!40(80|81|82)8[01]-Voice\.vce)[^/]+\.vce)", 1219, 0},
          {R"(Preset/contents/voice\.cfg)", 1, 0},
          {R"(Preset/contents/waveform\.cfg)", 1, 0}}},
        {"user templates",
         userTable(),
         {{R"(UserTemplate/contents/current/voice/3F0[89A][0-7][0-9A-F]-Voice\.vce)", 384, 1652},
          {R"(UserTemplate/contents/current/voice/3F28[01][0-9A-F]-Voice\.vce)", 32, 11012},
          {R"(UserTemplate/contents/current/voice\.cfg)", 1, 0}}},
    };
    for (Case const& c : cases) {
        std::vector<UINT32> seen(c.families.size(), 0);
        // Compiled once per table and kept at the same index as the family, since each pattern is
        // tried on each path.
        std::vector<std::regex> patterns;
        for (Family const& f : c.families)
            patterns.emplace_back(f.pattern);
        for (UINT32 i = 0; i < c.table.count; ++i) {
            TEmbeddedContentRecord const& r = c.table.records[i];
            UINT32 matches = 0;
            for (std::size_t f = 0; f < c.families.size(); ++f) {
                // The whole path has to match, so a file with extra text before or after a known
                // name belongs to no family.
                if (!std::regex_match(r.path, patterns[f])) continue;
                ++matches;
                ++seen[f];
                if (c.families[f].size) {
                    EXPECT_EQ(r.size, c.families[f].size) << r.path;
                }
            }
            // Zero matches means a file of an unknown kind, and two would count one file in two
            // families. The negative lookahead in the general voice pattern keeps the six 40xxxx
            // voices from matching twice.
            EXPECT_EQ(matches, 1u) << c.name << ": " << r.path;
        }
        for (std::size_t f = 0; f < c.families.size(); ++f)
            EXPECT_EQ(seen[f], c.families[f].count) << c.name << ": " << c.families[f].pattern;
    }
}

TEST(EmbeddedContentTable, FactoryVoicesAreNormalDrumOrOldNormal) {
    // Histogram from file size to number of voices. Comparing the whole map also fails on a size
    // that is not listed, and its counts add up to the voice total: 6 + 1153 + 66 = 1225.
    std::map<UINT32, UINT32> bySize;
    UINT32 voices = 0;
    for (UINT32 i = 0; i < ec::factoryContentsCount; ++i) {
        std::string const path = ec::factoryContents[i].path;
        // The trailing slash in the prefix leaves out voice.cfg, which is not a voice.
        if (path.rfind("Preset/contents/voice/", 0) != 0) continue;
        ++voices;
        ++bySize[ec::factoryContents[i].size];
    }
    EXPECT_EQ(voices, 1225u);
    EXPECT_EQ(bySize, (std::map<UINT32, UINT32>{{1640, 6}, {1652, 1153}, {11012, 66}}));

    TEmbeddedContentRecord const* acid = findRecord(factoryTable(), "Preset/contents/voice/Acid Kit.vce");
    ASSERT_NE(acid, nullptr);
    EXPECT_EQ(acid->size, 11012u);

    // Adds up the voice files alone, as the size of voice.cfg is not pinned. The expected sum is
    // 634368 + 352384 = 986752 bytes.
    UINT64 userBytes = 0;
    for (UINT32 i = 0; i < ec::userTemplateContentsCount; ++i)
        if (std::string(ec::userTemplateContents[i].path).find(".vce") != std::string::npos)
            userBytes += ec::userTemplateContents[i].size;
    EXPECT_EQ(userBytes, 384u * 1652u + 32u * 11012u);
}

TEST(EmbeddedContentTable, BytesAreWhatTheGeneratorMakesNow) {
    // Built in another process at build time: the same bytes again, and none stale.
    Vorn_EmbeddedContentGen::GeneratedContent made;
    std::string error;
    ASSERT_TRUE(Vorn_EmbeddedContentGen::generateEmbeddedContent(made, error)) << error;
    struct Case {
        EmbeddedTable table;
        std::vector<Vorn_EmbeddedContentGen::GeneratedFile> const* files;
    };
    for (Case const& c : {Case{factoryTable(), &made.factory}, Case{userTable(), &made.userTemplates}}) {
        // Fatal, because the loop below uses one index for both lists and would run past the end
        // of a shorter one.
        ASSERT_EQ(c.table.count, c.files->size());
        for (UINT32 i = 0; i < c.table.count; ++i) {
            // Compared position by position, so the generator has to deliver its files in the
            // table's sorted order, not just the same set.
            EXPECT_EQ(c.table.records[i].path, (*c.files)[i].path);
            // Compared inside EXPECT_TRUE so that a failure prints the path instead of dumping two
            // byte vectors.
            EXPECT_TRUE(bytesOf(c.table.records[i]) == (*c.files)[i].bytes) << c.table.records[i].path;
        }
    }
}

// ---- registration -----------------------------------------------------------------------------

class EmbeddedContentFiles : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. The guard already exists by then, so a
    // registration that stopped halfway is still cleaned up.
    void SetUp() override { ASSERT_TRUE(ec::registerEmbeddedContents(guard.root())); }

    std::string path(std::string const& relative) const { return guard.root().toStdString() + "/" + relative; }

    // Every record of the table is there with its bytes, fixed or not.
    void expectTable(QString const& root, EmbeddedTable table, bool fixed) {
        for (UINT32 i = 0; i < table.count; ++i) {
            TEmbeddedContentRecord const& r = table.records[i];
            ReadBack got = readBack(pathUnder(root, r));
            // Ends this helper at the first missing file, but not the test that called it. The
            // steps after the call still run.
            ASSERT_TRUE(got.found) << r.path;
            EXPECT_EQ(got.fixed, fixed) << r.path;
            EXPECT_TRUE(got.bytes == bytesOf(r)) << r.path;
        }
    }
    // Asks for existence alone, so a file left behind with wrong or empty content still counts as
    // a failure.
    void expectNone(QString const& root, EmbeddedTable table) {
        for (UINT32 i = 0; i < table.count; ++i)
            EXPECT_FALSE(cs::File::exists(pathUnder(root, table.records[i]).c_str())) << table.records[i].path;
    }

    RootGuard guard{QStringLiteral("/tollan-embedded-test/NEBLA-TOLLAN1")};
};

TEST_F(EmbeddedContentFiles, ReadAsTheShippedFiles) {
    EXPECT_EQ(cs::File::filesize(path("Preset/contents/voice/Acid Kit.vce").c_str()), 11012u);
    EXPECT_EQ(cs::File::filesize(path("UserTemplate/contents/current/voice/3F0800-Voice.vce").c_str()), 1652u);
    // Spells out the expected join, root + "/" + record path, so the other checks do not rest on
    // virtualPath agreeing with itself.
    EXPECT_EQ(pathUnder(guard.root(), ec::factoryContents[0]),
              "/tollan-embedded-test/NEBLA-TOLLAN1/" + std::string(ec::factoryContents[0].path));
    expectTable(guard.root(), factoryTable(), true);
    expectTable(guard.root(), userTable(), false);
}

TEST_F(EmbeddedContentFiles, UserTemplatesAreCopiesTheFactoryFilesAreNot) {
    // A user template changed in place leaves the library's bytes alone.
    TEmbeddedContentRecord const& record = ec::userTemplateContents[1];
    // The snapshot is taken before the write. Record 1 is a voice, since "voice.cfg" sorts first
    // and takes index 0.
    Bytes const shipped = bytesOf(record);
    {
        // The inner scope closes the file before it is read back below.
        cs::File file(pathUnder(guard.root(), record).c_str(), cs::OpenMode_ReadWrite);
        ASSERT_TRUE(file.isOpen());
        UINT8 const changed[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        ASSERT_EQ(file.fwrite(changed, 1, 4), 4u);
    }
    EXPECT_TRUE(bytesOf(record) == shipped);
    EXPECT_FALSE(readBack(pathUnder(guard.root(), record)).bytes == shipped);
    // A factory file refuses writes.
    cs::File factory(path("Preset/contents/voice.cfg").c_str(), cs::OpenMode_Read);
    // The file was opened for reading on purpose: opening a factory file for writing turns it into
    // an ordinary one, as the rewrite test shows, and there would be no fixed file left to try.
    ASSERT_TRUE(factory.isFixed());
    EXPECT_EQ(factory.fwrite("x", 1, 1), 0u);
}

TEST_F(EmbeddedContentFiles, RewriteLeavesExactlyTheShippedTemplates) {
    // Three kinds of change: a shipped path with other content, a voice number outside the shipped
    // 3F08 to 3F0A range, and a file beside the voice folder. The last shows that the rewrite
    // clears all of "current", not just its voices.
    std::string const replaced = path("UserTemplate/contents/current/voice/3F0800-Voice.vce");
    std::string const added = path("UserTemplate/contents/current/voice/3F0B00-Voice.vce");
    std::string const addedDeeper = path("UserTemplate/contents/current/favorite.fvt");
    UINT8 const junk[3] = {1, 2, 3};
    cs::File::remove(replaced.c_str());
    cs::File::setFile(replaced.c_str(), junk, 3);
    cs::File::setFile(added.c_str(), junk, 3);
    cs::File::setFile(addedDeeper.c_str(), junk, 3);
    // A factory file opened for writing becomes an ordinary file of its own.
    { cs::File edited(path("Preset/contents/template.cfg").c_str(), cs::OpenMode_ReadWrite); }
    // Makes sure the junk really replaced the template. Otherwise the check after the rewrite
    // would pass without proving anything.
    ASSERT_EQ(cs::File::filesize(replaced.c_str()), 3u);

    EXPECT_TRUE(ec::rewriteUserTemplates(guard.root()));

    EXPECT_FALSE(cs::File::exists(added.c_str()));
    EXPECT_FALSE(cs::File::exists(addedDeeper.c_str()));
    // Covers the replaced path as well: its three junk bytes must have given way to the shipped
    // 1652.
    expectTable(guard.root(), userTable(), false);
    // The factory side is not the rewrite's business: untouched, edits included.
    EXPECT_FALSE(readBack(path("Preset/contents/template.cfg")).fixed);
    // The table helper cannot be used here, as it expects each factory file to be fixed and
    // template.cfg no longer is. Sizes still match throughout because that file was opened but not
    // written.
    for (UINT32 i = 0; i < ec::factoryContentsCount; ++i) {
        std::string const p = pathUnder(guard.root(), ec::factoryContents[i]);
        EXPECT_EQ(cs::File::filesize(p.c_str()), ec::factoryContents[i].size) << p;
    }
}

TEST_F(EmbeddedContentFiles, RemovalLeavesOtherRootsAlone) {
    // "/NEBLA-TOLLAN10" begins with "/NEBLA-TOLLAN1": its files must survive.
    RootGuard other(QStringLiteral("/tollan-embedded-test/NEBLA-TOLLAN10"));
    ASSERT_TRUE(ec::registerEmbeddedContents(other.root()));
    // The guard's destructor removes the same root again at the end of the test, so a removal has
    // to cope with finding nothing.
    EXPECT_TRUE(ec::removeEmbeddedContents(guard.root()));
    expectNone(guard.root(), factoryTable());
    expectNone(guard.root(), userTable());
    expectTable(other.root(), factoryTable(), true);
    expectTable(other.root(), userTable(), false);
}

TEST_F(EmbeddedContentFiles, AnEmptyRootIsRefused) {
    // With an empty root the files would land directly under "/", which is the path the next check
    // looks at.
    EXPECT_FALSE(ec::registerEmbeddedContents(QString()));
    EXPECT_FALSE(cs::File::exists("/Preset/contents/voice.cfg"));
    // "/*" would take every editor's files.
    EXPECT_FALSE(ec::removeEmbeddedContents(QString()));
    EXPECT_FALSE(ec::rewriteUserTemplates(QString()));
    // The refused calls must also leave the root registered in SetUp whole.
    expectTable(guard.root(), factoryTable(), true);
    expectTable(guard.root(), userTable(), false);
}

TEST_F(EmbeddedContentFiles, ConfigurationFilesListWhatTheirFoldersHold) {
    // Checks from list to folder: each listed name must exist as a file. The reverse is not
    // checked, and the voice list holds 1223 entries beside 1225 voice files. The user list has
    // 384 + 32 = 416.
    struct Case {
        char const* list;
        char const* folder;
        std::size_t entries;
    };
    for (Case const& c : {Case{"Preset/contents/voice.cfg", "Preset/contents/voice/", 1223},
                          Case{"Preset/contents/template.cfg", "Preset/contents/template/", 384},
                          Case{"Preset/contents/inittemplate.cfg", "Preset/contents/inittemplate/", 32},
                          Case{"UserTemplate/contents/current/voice.cfg", "UserTemplate/contents/current/voice/", 416}}) {
        cs::ContentInfoList const list = readList(path(c.list));
        EXPECT_EQ(list.size(), c.entries) << c.list;
        for (cs::_ContentInfo const& info : list)
            EXPECT_TRUE(cs::File::exists(path(c.folder + info.fileName).c_str())) << c.list << ": " << info.fileName;
    }
    // Voices in content-number order, the first drum voice "Acid Kit".
    cs::ContentInfoList const voices = readList(path("Preset/contents/voice.cfg"));
    cs::_ContentInfo const* firstDrum = nullptr;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (i > 0) {
            // Strictly less, so a content number that appears twice fails as well as one out of
            // order.
            EXPECT_LT(voices[i - 1].contentNumber, voices[i].contentNumber);
        }
        // The two upper bytes of a content number select the bank. For 0x3F2000 the shifts and
        // casts give 0x3F and 0x20, and the low byte 0x00 is left out of the question.
        UINT32 const n = voices[i].contentNumber;
        // Keeps the first hit only. The pointer stays valid because the list is const and lives to
        // the end of the test.
        if (!firstDrum && CMA_tollan::isDrumVoiceBank(UINT8(n >> 16), UINT8(n >> 8))) firstDrum = &voices[i];
    }
    ASSERT_NE(firstDrum, nullptr);
    EXPECT_EQ(firstDrum->fileName, "Acid Kit.vce");
    EXPECT_EQ(firstDrum->contentNumber, 0x3F2000u);
    EXPECT_EQ(readList(path("Preset/contents/arpeggio.cfg")).size(), 6633u);
    EXPECT_EQ(readList(path("Preset/contents/waveform.cfg")).size(), 1763u);
}

// ---- a content server over the root ----------------------------------------------------------------

// The editor's content server over an editor's root, its work area and job tools
// over a temporary model of the editor's dimensions to read content into.
class EmbeddedContentServer : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty temporary path the root would become "/NEBLA-TOLLAN1", outside any
        // temporary folder.
        ASSERT_FALSE(dir.path().empty());
        // Comes before the server is built, so the files are already in place when it is given the
        // two folders.
        ASSERT_TRUE(ec::registerEmbeddedContents(guard.root()));
        std::string const root = guard.root().toStdString();
        server = std::make_unique<cs::StationServer>(manager.get(), 128, 0, 0, 1, 0, 0, 0,
                                                     (root + ec::PresetFolder).c_str(),
                                                     (root + ec::UserTemplateFolder).c_str(), true, false);
        work = std::make_unique<cs::Work>(manager.get(), cs::cmsName);
        ASSERT_NE(work->getModel(), nullptr);
        model = std::make_unique<CMA_tollan::TemporaryCoreModel>(
            manager.get(), CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1});
        // Gets raw pointers to the model, the work area and the manager, so all three have to
        // outlive it.
        tools = std::make_unique<CMA_tollan::JobTools>(model.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       work.get(), manager.get());
    }
    // Takes things down in reverse order of creation, users before what they use. It also runs
    // after a failed SetUp, where resetting a null pointer does nothing.
    void TearDown() override {
        tools.reset();
        model.reset();
        work.reset();
        server.reset();
    }

    // A content's data as the job tools read it through the content server.
    std::unique_ptr<cs::Data> content(cs::_ContType type, UINT32 number) {
        // Open, catch, copy, release, close: each step taken is undone in reverse order, and the
        // file is closed even when no data could be caught. The caller gets a copy of its own that
        // remains usable after the file is gone, or null on failure.
        auto file = tools->openContentDataFile(type, number, cs::OpenMode_Read);
        if (!file) return nullptr;
        auto data = tools->catchContentData(file.get());
        std::unique_ptr<cs::Data> copy;
        if (data) {
            copy = std::make_unique<cs::Data>(cs::OpenMode_Read, data->getSize());
            std::memcpy(copy->getPointer(), data->getPointer(), data->getSize());
            // Puts the copy's position at the start, where the deserializers begin reading.
            copy->rewind();
            // Hands the caught data back to the job tools, so it must not be touched after this
            // line. That is why the copy is made first.
            tools->releaseContentData(file.get(), std::move(data));
        }
        tools->closeContentDataFile(std::move(file));
        return copy;
    }

    std::string voiceName() {
        // Zero-filled and one longer than the name, so a name that uses all NameSize characters is
        // still terminated.
        char text[CMA_tollan::VoiceParameterModel::NameSize + 1] = {};
        auto& leaf = model->voice(0)->common.name;
        leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
        return text;
    }
    UINT8 voiceType() {
        // Starts at a value that is neither of the types 0 and 1 the tests expect, so a read that
        // leaves it unset shows up as a mismatch.
        UINT8 type = 0xFF;
        model->voice(0)->common.type.get(type, false);
        return type;
    }
    std::string multiName() {
        char text[CMA_tollan::MultiParameterModel::NameSize + 1] = {};
        auto& leaf = model->multi()->common.name;
        leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
        return text;
    }

    // Reads a voice through the server into the model (part 0): the job result.
    UINT32 readVoice(UINT32 number) {
        auto data = content(cs::ContType_Voice, number);
        // Missing content gives 0 instead of a job result, and the deserializer is not called with
        // a null pointer.
        if (!data) return 0;
        EXPECT_GT(data->getSize(), 0u);
        return tools->deserializeVoiceDataToTemporaryModel(model.get(), data.get(), 0);
    }

    // Member order matters, as destruction runs backwards: the server and its users go first, then
    // the manager, then the guard removes the files, and the temporary folder goes last.
    contenttest::TempDir dir;
    // Under a temporary folder: whatever the server might do on disk stays there.
    RootGuard guard{QString::fromStdString(dir.path() + "/NEBLA-TOLLAN1")};
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<cs::StationServer> server;
    std::unique_ptr<cs::Work> work;
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> model;
    std::unique_ptr<CMA_tollan::JobTools> tools;
};

TEST_F(EmbeddedContentServer, ListsThePresetContents) {
    // Voices have one content type for both folders, so their count is the sum of the two lists:
    // 1223 + 416 = 1639. The other types come from the preset side alone.
    struct Case {
        cs::_ContType type;
        std::size_t entries;
    };
    for (Case const& c : {Case{cs::ContType_PresetMulti, 384}, Case{cs::ContType_InitialMulti, 32},
                          Case{cs::ContType_PresetArpeggio, 6633}, Case{cs::ContType_PresetWaveform, 1763},
                          Case{cs::ContType_Voice, 1223 + 416}}) {
        std::vector<cs::_ContentInfo> list;
        ASSERT_EQ(work->getContentInfoList(c.type, list), cs::ContSrvResult_Success) << c.type;
        EXPECT_EQ(list.size(), c.entries) << c.type;
    }
    // Looks up the first and the last user template by number, which shows that the user folder
    // was merged in and that a file name is its content number in hex.
    cs::_ContentInfo info;
    ASSERT_EQ(work->getContentInformation(cs::ContType_Voice, 0x3F0800, info), cs::ContSrvResult_Success);
    EXPECT_EQ(info.fileName, "3F0800-Voice.vce");
    ASSERT_EQ(work->getContentInformation(cs::ContType_Voice, 0x3F281F, info), cs::ContSrvResult_Success);
    EXPECT_EQ(info.fileName, "3F281F-Voice.vce");
}

TEST_F(EmbeddedContentServer, ReadsAFactoryDrumVoice) {
    ASSERT_EQ(readVoice(0x3F2000), CMA_tollan::JobResult_Done);
    EXPECT_EQ(voiceName(), "Acid Kit");
    EXPECT_EQ(voiceType(), CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    std::string name;
    ASSERT_EQ(work->getContentName(cs::ContType_Voice, 0x3F2000, name), cs::ContSrvResult_Success);
    // Takes what follows the last ':' of the name. Without a colon, rfind gives npos, adding 1
    // wraps to 0, and the whole name is compared.
    EXPECT_EQ(name.substr(name.rfind(':') + 1), "Acid Kit");

    // The job tools' own voice load finds the same file (not an initialised stand-in).
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> other(tools->createTemporaryModel());
    // Loads into a separate model, so the name cannot be left over from the read above. The
    // fixture's voiceName() looks at its own model, hence the repeated lookup below.
    ASSERT_EQ(tools->loadVoiceFromTemporaryModel(other.get(), 0x3F2000, 0), CMA_tollan::JobResult_Done);
    char text[CMA_tollan::VoiceParameterModel::NameSize + 1] = {};
    auto& leaf = other->voice(0)->common.name;
    leaf.getFromServer(text, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    EXPECT_STREQ(text, "Acid Kit");
}

TEST_F(EmbeddedContentServer, ReadsNormalSongAndUserVoices) {
    // Names count from one while numbers count from zero: 0x000011 is 17, so its name ends in 018.
    struct Case {
        UINT32 number;
        char const* name;
        UINT8 type;
        UINT32 size;
    };
    for (Case const& c : {Case{0x3F0000, "PR1 Voice 001", 0, 1652}, Case{0x000011, "GM Voice 018", 0, 1652},
                          Case{0x7F0000, "GM Drum Kit", 1, 11012},
                          // Data without an audition block: the reader initialises it.
                          Case{0x408181, "Song Voice 408181", 0, 1640},
                          Case{0x3F0A7F, "Initialized Voice", 0, 1652}, Case{0x3F2805, "Initialized Drum", 1, 11012}}) {
        // Each case reads into the same model, and the types alternate between 0 and 1. A load
        // that failed to replace the name or type would leave the previous voice's values to be
        // found.
        auto data = content(cs::ContType_Voice, c.number);
        ASSERT_NE(data, nullptr) << std::hex << c.number;
        EXPECT_EQ(data->getSize(), c.size) << std::hex << c.number;
        ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(model.get(), data.get(), 0),
                  CMA_tollan::JobResult_Done)
            << std::hex << c.number;
        EXPECT_EQ(voiceName(), c.name);
        EXPECT_EQ(voiceType(), c.type) << c.name;
    }
}

TEST_F(EmbeddedContentServer, ReadsTemplateMultis) {
    // Template numbers run through groups of 128: 383 = 2 * 128 + 127, which is the third group's
    // 128th entry, "Multi 3-128".
    struct Case {
        cs::_ContType type;
        UINT32 number;
        char const* name;
    };
    for (Case const& c : {Case{cs::ContType_PresetMulti, 0, "Multi 1-001"},
                          Case{cs::ContType_PresetMulti, 383, "Multi 3-128"},
                          Case{cs::ContType_InitialMulti, 31, "Init Multi 32"}}) {
        auto data = content(c.type, c.number);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(data->getSize(), 2372u) << c.name;
        // Filled in by the deserializer. It starts at 0, so the 16 expected below must come from
        // the data.
        UINT32 parts = 0;
        ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(model.get(), data.get(), parts),
                  CMA_tollan::JobResult_Done)
            << c.name;
        EXPECT_EQ(parts, 16u);
        EXPECT_EQ(multiName(), c.name);
        // The reader has to use up all 2372 bytes. Stopping early would mean that it and the
        // generator disagree about the layout.
        EXPECT_TRUE(data->isEnd()) << c.name;
    }
}

TEST_F(EmbeddedContentServer, RewrittenTemplatesReloadIntoTheServer) {
    std::string const root = guard.root().toStdString();
    std::string const user = root + "/UserTemplate/contents/current/voice/3F0900-Voice.vce";
    UINT8 const junk[3] = {9, 9, 9};
    cs::File::remove(user.c_str());
    cs::File::setFile(user.c_str(), junk, 3);
    EXPECT_NE(readVoice(0x3F0900), CMA_tollan::JobResult_Done); // three bytes are no voice

    ASSERT_TRUE(ec::rewriteUserTemplates(guard.root()));
    // The rewrite replaces files underneath a running server, so the server is told to load its
    // lists again before it is asked about the template.
    server->reloadAllConfiguration();
    cs::_ContentInfo info;
    ASSERT_EQ(work->getContentInformation(cs::ContType_Voice, 0x3F0900, info), cs::ContSrvResult_Success);
    EXPECT_EQ(info.fileName, "3F0900-Voice.vce");
    // The same number that failed with junk must now load, and its name shows that the shipped
    // template is back.
    ASSERT_EQ(readVoice(0x3F0900), CMA_tollan::JobResult_Done);
    EXPECT_EQ(voiceName(), "Initialized Voice");
    // The factory side stayed readable throughout.
    ASSERT_EQ(readVoice(0x3F2000), CMA_tollan::JobResult_Done);
    EXPECT_EQ(voiceName(), "Acid Kit");
}

} // namespace embedded_content_test
