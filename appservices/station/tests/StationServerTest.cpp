// The station server: entry points, naming, conversions through the converter, the
// family reader, wave information and the wave memory hooks.
#include "StationServerTestSupport.h"

#include "appservices/converter/ContentConverter.h"
#include "appservices/reader/NeblaContTypes.h"
#include "appservices/reader/NeblaProjectFile.h"
#include "contents/files/File.h"
#include "services/utilsrv/ApplicationManager.h"

#include "appservices/reader/tests/FamilyFileBuilder.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace stationservertest;

namespace {

// Adds nothing to StationFixture but a suite name of its own. GoogleTest builds a new fixture
// object for each test, so a test starts without a server and has to call make() before it uses
// one.
class StationServerTest : public StationFixture {};

// ---- entry points ------------------------------------------------------------------------

class EnvironmentGuard {
public:
    // Keeps two facts about the variable: whether it was set and, if so, its text. The text is
    // copied at once, because a later setenv may invalidate the pointer getenv returned.
    explicit EnvironmentGuard(char const* name) : name_(name) {
        char const* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
    }
    // Runs on the way out of the test even when an ASSERT returns early, so a failing test does
    // not pass its folders on to the next. A variable that was not set is removed again, since
    // setting it to "" would be a different state.
    ~EnvironmentGuard() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Two guards holding the same saved value would both write it back, the later one over
    // whatever was set in between.
    EnvironmentGuard(EnvironmentGuard const&) = delete;
    EnvironmentGuard& operator=(EnvironmentGuard const&) = delete;

private:
    // The pointer is kept, not the text, so the name has to outlive the guard. The tests pass
    // string literals, which do.
    char const* name_;
    // Tells "was not set" from "was set to nothing"; old_ is empty in both cases.
    bool had_ = false;
    std::string old_;
};

TEST_F(StationServerTest, InitTakesItsFoldersFromTheEnvironment) {
    // The guards come before the first setenv, or they would save the test's own values as the old
    // ones.
    EnvironmentGuard user("NEBLA_QE_EDITOR_USER"), preset("NEBLA_QE_EDITOR_PRESET");
    ::setenv("NEBLA_QE_EDITOR_USER", (dir / "user").c_str(), 1);
    ::setenv("NEBLA_QE_EDITOR_PRESET", (dir / "preset").c_str(), 1);
    UtilSrv_tollan::ApplicationManager application;
    char name[] = "vkrappcs";
    char* argv[] = {name};
    // The entry point hands back an untyped pointer. The cast below is not checked by the
    // language, so it holds only while the pointer was made from a StationServer pointer.
    void* made = libvkrappcs_init(1, argv, &application);
    ASSERT_NE(made, nullptr);
    auto* station = static_cast<StationServer*>(made);
    EXPECT_EQ(station->getPresetDirectory(), dir / "preset");
    // The user folder gets "/contents/current/" added. The closing slash belongs to the value, so
    // file names can be appended to it directly.
    EXPECT_EQ(station->getWorkFolder(), dir / "user/contents/current/");
    EXPECT_EQ(station->getEventPortManager(), application.getEventPortManager());
    // The server uses the application's port manager, as the line above shows, so it is ended
    // while the application still exists.
    libvkrappcs_fin(made);
}

TEST_F(StationServerTest, InitFallsBackToTheStationFolders) {
    EnvironmentGuard user("NEBLA_QE_EDITOR_USER"), preset("NEBLA_QE_EDITOR_PRESET");
    ::unsetenv("NEBLA_QE_EDITOR_USER");
    ::setenv("NEBLA_QE_EDITOR_PRESET", "", 1); // set to nothing counts as not set
    UtilSrv_tollan::ApplicationManager application;
    // No arguments and a null argv form a valid call; the count of 0 means there is nothing to
    // read from the array.
    void* made = libvkrappcs_init(0, nullptr, &application);
    ASSERT_NE(made, nullptr);
    auto* station = static_cast<StationServer*>(made);
    // Both fallbacks are fixed paths outside the temporary folder. The test compares the strings
    // and puts no files there.
    EXPECT_EQ(station->getPresetDirectory(), "/usr/share/velkor");
    EXPECT_EQ(station->getWorkFolder(), "/Users/kvd/contents/current/");
    libvkrappcs_fin(made);
    libvkrappcs_fin(nullptr); // nothing to end
}

// The null manager decides the outcome even though a valid argument is given, and the caller
// learns of it from the null result alone.
TEST_F(StationServerTest, InitWithoutApplicationManagerBuildsNothing) {
    char flag[] = "--start-local";
    char* argv[] = {flag};
    EXPECT_EQ(libvkrappcs_init(1, argv, nullptr), nullptr);
}

// Three runs with the same folders: asked without a file, a file without being asked, and both
// together. The last one alone may print the loading lines.
TEST_F(StationServerTest, InitLoadsTheFactoryWaveImageOnlyWhenAskedAndPresent) {
    EnvironmentGuard user("NEBLA_QE_EDITOR_USER"), preset("NEBLA_QE_EDITOR_PRESET");
    ::setenv("NEBLA_QE_EDITOR_USER", (dir / "user").c_str(), 1);
    ::setenv("NEBLA_QE_EDITOR_PRESET", (dir / "preset").c_str(), 1);
    UtilSrv_tollan::ApplicationManager application;
    char name[] = "vkrappcs", load[] = "--load-waveimage", local[] = "--start-local";
    // The load argument stands last on purpose: a count of 2 hides it from the entry point and a
    // count of 3 shows it, with the same array.
    char* argv[] = {name, local, load};

    // No image file: a server all the same, and nothing loaded.
    testing::internal::CaptureStdout();
    void* made = libvkrappcs_init(3, argv, &application);
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(made, nullptr);
    // The start line is printed only when there is something to load, so its absence shows that
    // the missing file was noticed before the load began.
    EXPECT_EQ(printed.find("start to load wave image!!!"), std::string::npos);
    libvkrappcs_fin(made);

    familytest::FileGuard image(dir / "preset/nebla_kv.bin", Bytes(3000, 0x5A));
    // Without the argument the image stays where it is.
    testing::internal::CaptureStdout();
    made = libvkrappcs_init(2, argv, &application);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("start to load wave image!!!"), std::string::npos);
    libvkrappcs_fin(made);

    testing::internal::CaptureStdout();
    made = libvkrappcs_init(3, argv, &application);
    printed = testing::internal::GetCapturedStdout();
    // 3000 bytes stay below one megabyte, so there is a single report, for megabyte 0. The server
    // here is a plain StationServer, whose memory hook takes the pieces without storing them.
    EXPECT_EQ(printed, "start to load wave image!!!\nloaded 0[MB].\nfinish to load wave image!!!\n");
    libvkrappcs_fin(made);
}

TEST_F(StationServerTest, FactoryWaveImageGoesInPiecesWithMegabyteReports) {
    TestStation& station = make();
    // 0x100000 bytes make 1024 full pieces of 1024 bytes. The remaining 1500 make one more full
    // piece and one of 476, so 1026 pieces are expected and the last is shorter than the rest.
    UINT32 const size = 0x100000 + 1500;
    Bytes bytes(size);
    // The pattern repeats after 256 bytes, so full pieces have equal contents. The offsets checked
    // below are what tells them apart.
    for (UINT32 i = 0; i < size; ++i) bytes[i] = static_cast<UINT8>(i * 13);
    familytest::FileGuard image(dir / "preset/nebla_kv.bin", bytes);
    // Has to be set before the load; otherwise the pieces are recorded but go on to the server's
    // own hook and no bytes are kept.
    station.useAreas = true;

    testing::internal::CaptureStdout();
    station.loadFactoryWaveImage();
    std::string printed = testing::internal::GetCapturedStdout();
    // The report follows megabytes, not pieces: 1026 pieces give two lines, one for 0 and one for
    // 1.
    EXPECT_EQ(printed, "start to load wave image!!!\nloaded 0[MB].\nloaded 1[MB].\nfinish to load wave image!!!\n");
    ASSERT_EQ(station.pieces.size(), 1026u);
    EXPECT_EQ(station.pieces.back().length, size - 1025u * 1024u);
    for (std::size_t i = 0; i < station.pieces.size(); ++i) {
        EXPECT_EQ(station.pieces[i].offset, i * 1024u);
        EXPECT_EQ(station.pieces[i].waveId, size); // the id of a wave is its size here
    }
    // The area is found under the file size because that is the wave id the pieces carried. Equal
    // bytes also mean equal length, so the short last piece added no padding.
    EXPECT_EQ(station.areas[size], bytes);
}

TEST_F(StationServerTest, FactoryWaveImageStopsAtTheFirstRefusal) {
    TestStation& station = make();
    familytest::FileGuard image(dir / "preset/nebla_kv.bin", Bytes(5000, 1));
    // Offsets run 0, 1024, 2048, so the third piece is refused. 5000 bytes would need five pieces.
    station.refuseAtOffset = 2048;
    testing::internal::CaptureStdout();
    station.loadFactoryWaveImage();
    std::string printed = testing::internal::GetCapturedStdout();
    // The refused piece is among the three, since the station records a piece before it decides on
    // it.
    EXPECT_EQ(station.pieces.size(), 3u);
    // The closing line is printed after a refusal too, so it says that the load is over and not
    // that the whole image arrived.
    EXPECT_NE(printed.find("finish to load wave image!!!"), std::string::npos);

    // An empty image sends nothing and tells nothing.
    familytest::FileGuard empty(dir / "preset/nebla_kv.bin", Bytes());
    File::remove((dir / "preset/nebla_kv.bin").c_str());
    File::setFile((dir / "preset/nebla_kv.bin").c_str(), nullptr, 0);
    // Drops the three pieces of the first load, so that the check for no pieces speaks about the
    // second load alone.
    station.pieces.clear();
    testing::internal::CaptureStdout();
    station.loadFactoryWaveImage();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(station.pieces.empty());
}

// ---- devices -------------------------------------------------------------------------------

TEST_F(StationServerTest, DevicesAreAskedForReadOnlyAndClosedAtTheEnd) {
    struct Asked {
        std::string path;
        int flags;
    };
    std::vector<Asked> asked;
    int pipes[2];
    // The read end of a pipe plays the wave memory device: a real descriptor the server can own
    // and close, with no driver needed. The write end has no use and is closed at once.
    ASSERT_EQ(::pipe(pipes), 0);
    ::close(pipes[1]);
    auto s = settings();
    // One device is found and the other is not, so a single server covers both outcomes. The
    // lambda refers to the test's local variables, which are declared earlier and outlive the
    // server reset below.
    s.openDevice = [&](char const* path, int flags) {
        asked.push_back({path, flags});
        return std::string(path) == StationServer::WaveMemoryDevice ? pipes[0] : -1;
    };
    make(s);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].path, "/dev/wmd");
    EXPECT_EQ(asked[1].path, "/dev/vnet/control");
    for (auto const& a : asked) {
        // O_RDONLY is zero on Linux and cannot be tested as a bit, so the access mode is masked
        // out and compared.
        EXPECT_EQ(a.flags & O_ACCMODE, O_RDONLY) << a.path;
        // With this flag a descriptor is not inherited by the programs the server starts, such as
        // mount or df.
        EXPECT_TRUE(a.flags & O_CLOEXEC) << a.path;
    }
    EXPECT_EQ(server->getWaveMemoryDevice(), pipes[0]);
    EXPECT_EQ(server->getNetworkDriverDevice(), -1);
    // The destructor has to close the device. The descriptor is looked up right afterwards, before
    // anything in the test could open another one under the same number.
    server.reset();
    EXPECT_EQ(::fcntl(pipes[0], F_GETFD), -1); // closed by the server
}

TEST_F(StationServerTest, WithoutTheDriversThereIsNoDevice) {
    make();
    EXPECT_EQ(server->getWaveMemoryDevice(), -1);
    EXPECT_EQ(server->getNetworkDriverDevice(), -1);
    // /dev/null exists, so the -1 shows that noDevice answers without trying the path.
    EXPECT_EQ(StationServer::noDevice("/dev/null", O_RDONLY), -1);
    // The missing network device does not count as a failure: initialising still answers 1.
    EXPECT_EQ(server->initializeVNetDriver(), 1u);
}

// ---- naming ----------------------------------------------------------------------------------

TEST_F(StationServerTest, FamilyVoiceKindsAreNamedAsVoices) {
    TestStation& station = make();
    // Four type values share the voice naming. They are compared with what ContType_Voice gives
    // for the same number, 0x123, so the test does not fix the form of the name itself.
    for (UINT32 type : {ContType_DrumVoice, ContType_MixingVoice, ContType_PatternSampleVoice,
                        ContType_SongSampleVoice}) {
        std::string asVoice, asKind;
        ASSERT_EQ(station.createDataFilename(ContType_Voice, 0x123, asVoice), 1u);
        ASSERT_EQ(station.createDataFilename(static_cast<_ContType>(type), 0x123, asKind), 1u) << type;
        EXPECT_EQ(asKind, asVoice) << type;
        // The way back is checked with the voice's file name, so a name made for one of these
        // types can be read under the other.
        EXPECT_EQ(station.getContentNumberFromFilename(static_cast<_ContType>(type), asVoice.c_str()),
                  station.getContentNumberFromFilename(ContType_Voice, asVoice.c_str()))
            << type;
    }
    // Other types keep their own names.
    std::string arpeggio, plain;
    station.createDataFilename(ContType_Arpeggio, 7, arpeggio);
    // The qualified call skips the server's override and gives the name the base interface makes,
    // which is the reference for a type the override should leave alone.
    station.Interface::createDataFilename(ContType_Arpeggio, 7, plain);
    EXPECT_EQ(arpeggio, plain);
    EXPECT_EQ(station.getContentNumberFromFilename(ContType_Arpeggio, arpeggio.c_str()), 7u);
}

// ---- conversions ---------------------------------------------------------------------------

Bytes sourceOf(UINT32 size) {
    Bytes b(size);
    // Every fifth byte is zero and the others run from 0x20 to 0x26. Seven bytes come out as 00 21
    // 22 23 24 00 26. The same size gives the same bytes, so results can be compared between
    // calls.
    for (UINT32 i = 0; i < size; ++i) b[i] = static_cast<UINT8>(i % 5 == 0 ? 0 : 0x20 + i % 7);
    return b;
}

TEST_F(StationServerTest, EachFamilyTypeReachesItsConversion) {
    TestStation& station = make();
    // A second converter beside the station's, built on the same manager. The rows agree only as
    // long as it converts the way the station's own does, so a change to the model values there
    // has to be made here too.
    ContentConverter direct(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    using Operation = std::function<_ContSrvResult(Data&, Data&)>;
    // Pairs a content type with the converter operation it should end up in and a source of the
    // size that operation expects.
    struct Row {
        UINT32 type;
        UINT32 size;
        Operation operation;
    };
    // Several types share an operation: mixing voices go the way of normal voices, both sample
    // voices go together, and so do the three multis. Arpeggio, pattern and song call static
    // functions and need no converter object.
    Row const rows[] = {
        {ContType_DrumVoice, ContentConverter::SourceSize_DrumVoice,
         [&](Data& s, Data& d) { return direct.convertDrumVoice(s, d); }},
        {ContType_MixingVoice, ContentConverter::SourceSize_NormalVoice,
         [&](Data& s, Data& d) { return direct.convertNormalVoice(s, d); }},
        {ContType_Voice, ContentConverter::SourceSize_NormalVoice,
         [&](Data& s, Data& d) { return direct.convertNormalVoice(s, d); }},
        {ContType_PatternSampleVoice, 600, [&](Data& s, Data& d) { return direct.convertSampleVoice(s, d); }},
        {ContType_SongSampleVoice, 600, [&](Data& s, Data& d) { return direct.convertSampleVoice(s, d); }},
        {ContType_Multi, ContentConverter::SourceSize_Multi,
         [&](Data& s, Data& d) { return direct.convertMulti(s, d); }},
        {ContType_PatternMulti, ContentConverter::SourceSize_Multi,
         [&](Data& s, Data& d) { return direct.convertMulti(s, d); }},
        {ContType_SongMulti, ContentConverter::SourceSize_Multi,
         [&](Data& s, Data& d) { return direct.convertMulti(s, d); }},
        {ContType_Performance, ContentConverter::SourceSize_Performance,
         [&](Data& s, Data& d) { return direct.convertPerformance(s, d); }},
        {ContType_Arpeggio, 200, [&](Data& s, Data& d) { return ContentConverter::convertArpeggio(s, d); }},
        {ContType_Pattern, 200, [&](Data& s, Data& d) { return ContentConverter::convertPattern(s, d); }},
        {ContType_Song, 200, [&](Data& s, Data& d) { return ContentConverter::convertSong(s, d); }},
        {ContType_System, ContentConverter::SourceSize_SystemForKv,
         [&](Data& s, Data& d) { return direct.convertSystemForKv(s, d); }},
    };
    // Counts rows that succeeded with output. Without it the test would pass if both sides refused
    // each row.
    UINT32 converted = 0;
    for (auto const& row : rows) {
        Bytes bytes = sourceOf(row.size);
        // Two separate sources over equal bytes, because reading moves the position and the second
        // conversion has to start from the beginning as well.
        auto s1 = readData(bytes), s2 = readData(bytes);
        Data d1(OpenMode_Write, 64), d2(OpenMode_Write, 64);
        _ContSrvResult r1 = station.convertFromNeblaKV(static_cast<_ContType>(row.type), *s1, d1);
        _ContSrvResult r2 = row.operation(*s2, d2);
        // The results are compared with each other and not with 1, so a row in which both sides
        // refuse the made-up source still passes.
        EXPECT_EQ(r1, r2) << "type " << row.type;
        EXPECT_EQ(bytesOf(d1), bytesOf(d2)) << "type " << row.type;
        EXPECT_EQ(d1.getPayloadOffset(), 0u) << "type " << row.type; // positioned at its start
        if (r1 == 1 && d1.getSize() > 0) ++converted;
    }
    // 8 of the 13 rows have to produce data. The margin leaves room for operations that refuse the
    // artificial bytes.
    EXPECT_GE(converted, 8u); // the rows compare real conversions, not only refusals
}

// Types outside the converter fall into three groups: copied, accepted with empty output, and
// refused with 15. The rows fix which type belongs to which.
TEST_F(StationServerTest, TypesWithoutConversion) {
    TestStation& station = make();
    Bytes chain = {1, 2, 3, 4, 5, 6, 7};
    struct Row {
        UINT32 type;
        _ContSrvResult result;
        Bytes expected;
    };
    Row const rows[] = {
        {ContType_SongChain, 1, chain}, // copied unchanged
        {ContType_Master, 1, {}},       // taken as nothing
        {ContType_PatternChain, 1, {}},
        {ContType_WaveImage, 15, {}}, // no conversion at all
        {ContType_Waveform, 15, {}},
    };
    for (auto const& row : rows) {
        auto source = readData(chain);
        Data destination(OpenMode_Write, 16);
        EXPECT_EQ(station.convertFromNeblaKV(static_cast<_ContType>(row.type), *source, destination), row.result)
            << row.type;
        EXPECT_EQ(bytesOf(destination), row.expected) << row.type;
        // The destination stands at its start after a refusal as well, so a caller can read it
        // without looking at the result first.
        EXPECT_EQ(destination.getPayloadOffset(), 0u) << row.type;
    }
    // A destination that cannot be written gives the write's failure, not success.
    auto source = readData(chain);
    // The song chain is the row that writes, so it is the one that can show a failed write
    // reaching the caller.
    Data readOnly(OpenMode_Read, 0);
    EXPECT_EQ(station.convertFromNeblaKV(ContType_SongChain, *source, readOnly), ContSrvResult_WriteRefused);
}

TEST_F(StationServerTest, JqSystemHasItsOwnConversionAndTheRestGoesAsKv) {
    TestStation& station = make();
    ContentConverter direct(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    // The system data of this model has its own source size, so the bytes for the other system
    // conversion cannot be reused here.
    Bytes system = sourceOf(ContentConverter::SourceSize_SystemForJq);
    auto s1 = readData(system), s2 = readData(system);
    Data d1(OpenMode_Write, 64), d2(OpenMode_Write, 64);
    EXPECT_EQ(station.convertFromNeblaJQ(ContType_System, *s1, d1), direct.convertSystemForJq(*s2, d2));
    // Two empty destinations would compare equal, so some output is demanded as well.
    EXPECT_GT(d1.getSize(), 0u);
    EXPECT_EQ(bytesOf(d1), bytesOf(d2));
    EXPECT_EQ(d1.getPayloadOffset(), 0u);

    Bytes voice = sourceOf(ContentConverter::SourceSize_NormalVoice);
    auto v1 = readData(voice), v2 = readData(voice);
    Data o1(OpenMode_Write, 64), o2(OpenMode_Write, 64);
    // For a voice both entry points have to agree in result and bytes. The two calls use separate
    // sources and destinations, so neither sees the position or output of the other.
    EXPECT_EQ(station.convertFromNeblaJQ(ContType_Voice, *v1, o1), station.convertFromNeblaKV(ContType_Voice, *v2, o2));
    EXPECT_EQ(bytesOf(o1), bytesOf(o2));

    auto chain = readData({9, 8, 7});
    Data copied(OpenMode_Write, 8);
    EXPECT_EQ(station.convertFromNeblaJQ(ContType_SongChain, *chain, copied), 1u);
    EXPECT_EQ(bytesOf(copied), (Bytes{9, 8, 7}));
}

TEST_F(StationServerTest, WaveformNumbersAndVoiceNames) {
    TestStation& station = make();
    ContentConverter direct(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});

    // An empty map changes nothing, whatever the data holds.
    Data junk(OpenMode_Write, 8);
    // Three bytes that are no voice. They show that the empty map and the null name are dealt with
    // before the contents matter.
    junk.write(Bytes{1, 2, 3}.data(), 3);
    EXPECT_EQ(station.exchangeWaveformNumber(junk, {}), 1u);
    EXPECT_EQ(bytesOf(junk), (Bytes{1, 2, 3}));
    // A null name is refused with 15 and the data stays as it was, which the next check confirms.
    EXPECT_EQ(station.exchangeVoiceName(junk, nullptr), 15u);
    EXPECT_EQ(bytesOf(junk), (Bytes{1, 2, 3}));

    // A converted voice: both operations answer as the converter's own.
    Bytes source = sourceOf(ContentConverter::SourceSize_NormalVoice);
    auto s = readData(source);
    Data converted(OpenMode_Write, 64);
    // The following checks need a proper converted voice, so the test stops here if there is none.
    ASSERT_EQ(station.convertFromNeblaKV(ContType_Voice, *s, converted), 1u);
    Bytes image = bytesOf(converted);
    // Both operations change the data in place, so each call gets a fresh copy, opened for reading
    // and writing and set back to its start.
    auto copyOf = [&](Bytes const& b) {
        auto d = std::make_unique<Data>(OpenMode_ReadWrite, static_cast<UINT32>(b.size()));
        std::memcpy(d->getPointer(), b.data(), b.size());
        d->rewind();
        return d;
    };
    auto a = copyOf(image), b = copyOf(image);
    EXPECT_EQ(station.exchangeVoiceName(*a, "Station"), direct.exchangeVoiceName(*b, "Station"));
    EXPECT_EQ(bytesOf(*a), bytesOf(*b));
    // Agreement alone would also hold if neither side did anything, so the name has to have
    // changed the bytes.
    EXPECT_NE(bytesOf(*a), image);

    // Unlike with the name, no change is demanded here: the test does not check whether the
    // made-up voice holds one of these numbers, just that both sides treat it alike.
    std::map<UINT32, UINT32> numbers{{0, 5}, {1, 6}};
    auto c = copyOf(image), d = copyOf(image);
    EXPECT_EQ(station.exchangeWaveformNumber(*c, numbers), direct.exchangeWaveformNumber(*d, numbers));
    EXPECT_EQ(bytesOf(*c), bytesOf(*d));

    Bytes multi = sourceOf(ContentConverter::SourceSize_Multi);
    auto m = readData(multi);
    Data convertedMulti(OpenMode_Write, 64);
    ASSERT_EQ(station.convertFromNeblaKV(ContType_Multi, *m, convertedMulti), 1u);
    // The question is asked on two separate copies, so a moved position in one cannot affect the
    // answer from the other.
    auto e = copyOf(bytesOf(convertedMulti)), f = copyOf(bytesOf(convertedMulti));
    EXPECT_EQ(station.isUserVoiceInPerformance(*e), direct.isUserVoiceInPerformance(*f));
}

TEST_F(StationServerTest, WaveformConversionIsTheConverters) {
    TestStation& station = make();
    ContentConverter direct(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    // The smallest useful source: a complete header followed by 32 more bytes. Result and contents
    // have to match the converter's, whether it accepts them or not.
    Bytes source = sourceOf(ContentConverter::WaveformHeaderSize + 32);
    auto s1 = readData(source), s2 = readData(source);
    WaveformData w1, w2;
    EXPECT_EQ(station.convertFromNeblaKVWaveform(*s1, w1), direct.convertWaveform(*s2, w2));
    EXPECT_EQ(bytesOf(w1), bytesOf(w2));
}

TEST_F(StationServerTest, CategoriesForTheReaderAreTheConverters) {
    TestStation& station = make();
    NeblaCategoryConversion const& categories = station.getCategoryConversion();
    // Compares 20 times 12, so 240 pairs, through the interface the reader is given. The
    // performance lookup takes the first number alone and therefore sits in the outer loop.
    for (UINT32 main = 0; main < 20; ++main) {
        for (UINT32 sub = 0; sub < 12; ++sub)
            EXPECT_EQ(categories.getVoiceCategory(UINT8(main), UINT8(sub)),
                      ContentConverter::getVoiceCategory(UINT8(main), UINT8(sub)));
        EXPECT_EQ(categories.getPerformanceCategory(UINT8(main)), ContentConverter::getPerformanceCategory(UINT8(main)));
    }
}

// ---- family project files ------------------------------------------------------------------

TEST_F(StationServerTest, FamilyProjectFilesAreReadOnlyInReadMode) {
    TestStation& station = make();
    familytest::FamilyFile family;
    // One voice entry whose data carries the category pair 1, 2. The same pair is converted again
    // below to work out the expected name.
    family.chunks("NVC", {familytest::FamilyEntry("Strings", 3, 0x100, familytest::voiceData(1, 2))});
    familytest::FileGuard file(dir / "storage/old.k7s", family.f.b);

    _ContSrvResult result = 0;
    // The result starts at 0, so the 1 checked below must have been written by the call.
    auto read = station.createProjectFile(file.path().c_str(), OpenMode_Read, 9, result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(result, 1u);
    // The function returns the base type. The cast proves that the family reader was chosen and
    // gives access to it; on another class it would yield null.
    auto* reader = dynamic_cast<NeblaProjectFile*>(read.get());
    ASSERT_NE(reader, nullptr);
    ProjectFile::EntryList voices;
    ASSERT_EQ(reader->getEntryList(voices, ContType_Voice, ContentNumber_All), 1u);
    ASSERT_EQ(voices.size(), 1u);
    // The entry's name carries the category the converter gives the sibling's pair.
    UINT16 category = ContentConverter::getVoiceCategory(1, 2);
    std::string code;
    // The two halves of the converted category are passed apart, low byte first: 0x0201 would go
    // in as 0x01 and 0x02.
    NeblaProjectFile::getCategoryCode(category & 0xFF, category >> 8, code);
    code += ":";
    // Only the beginning is compared, because the rest of the name comes from the entry and is not
    // the point here.
    EXPECT_EQ(voices[0].contentName.compare(0, code.size(), code), 0) << voices[0].contentName;

    result = 0;
    EXPECT_EQ(station.createProjectFile(file.path().c_str(), OpenMode_Write, 9, result), nullptr);
    EXPECT_EQ(station.createProjectFile(file.path().c_str(), OpenMode_ReadWrite, 9, result), nullptr);
    // Refusing a write mode leaves the result as the caller set it. The null pointer is the sign
    // of refusal; the result carries no reason.
    EXPECT_EQ(result, 0u);
}

TEST_F(StationServerTest, UnreadableOrForeignFilesGiveNoProjectFile) {
    TestStation& station = make();
    _ContSrvResult result = 0;
    EXPECT_EQ(station.createProjectFile((dir / "missing.K7A").c_str(), OpenMode_Read, 1, result), nullptr);
    // The ending is a known one, so the file is tried, and the failure is reported with a value
    // that is neither the initial 0 nor the success value 1.
    EXPECT_NE(result, 0u);
    EXPECT_NE(result, 1u);

    // Forty zero bytes under a known ending: the name gets the file as far as the reader, and its
    // contents have to stop it.
    familytest::FileGuard broken(dir / "broken.J7A", Bytes(40, 0));
    result = 0;
    EXPECT_EQ(station.createProjectFile(broken.path().c_str(), OpenMode_Read, 1, result), nullptr);
    EXPECT_NE(result, 1u);

    result = 0;
    EXPECT_EQ(station.createProjectFile((dir / "notes.txt").c_str(), OpenMode_Read, 1, result), nullptr);
    EXPECT_EQ(station.createProjectFile(nullptr, OpenMode_Read, 1, result), nullptr);
    // For an unknown ending or a null path the result stays at 0. Together with the null pointer,
    // that tells a caller the file is of no known kind, while a file that was tried and failed
    // gives another value.
    EXPECT_EQ(result, 0u);
}

TEST_F(StationServerTest, FamilyFileKinds) {
    struct Row {
        char const* name;
        UINT32 kind;
    };
    // The ending decides, in either case of letters, and J7A and K7A share kind 1. "K7A" without a
    // dot is a plain name and gives 0, as do the empty name and endings of other series.
    Row const rows[] = {
        {"a.J7A", 1}, {"a.k7a", 1}, {"a.K7V", 2}, {"a.k7w", 3}, {"a.K7G", 4}, {"a.K7P", 5},
        {"a.K7S", 6}, {"a.K7E", 7}, {"a.K8A", 0}, {"a.Q0A", 0}, {"K7A", 0},  {"", 0},
    };
    for (auto const& row : rows) EXPECT_EQ(StationServer::getFamilyFileKind(row.name), row.kind) << row.name;
    EXPECT_EQ(StationServer::getFamilyFileKind(nullptr), 0u);
}

// ---- wave information -----------------------------------------------------------------------

WaveformData::Keybank keybank(UINT8 channels, UINT32 id = 0) {
    // Starts from zeroes, so a field the tests do not set has a known value. The right side gets
    // the next id for two channels and 0 for one: id 50 gives 50 and 51.
    WaveformData::Keybank k{};
    k.sampleBlockCount = channels;
    k.waveId[0] = id;
    k.waveId[1] = channels == 2 ? id + 1 : 0;
    return k;
}

ProjectFile::_WaveInfo info(UINT32 size, UINT32 id, UINT32 address) {
    ProjectFile::_WaveInfo i;
    i.size = size;
    i.waveId = id;
    i.waveAddress = address;
    return i;
}

TEST_F(StationServerTest, MonoAndStereoKeybanksTakeThreeWaveInfos) {
    TestStation& station = make();
    WaveformData waveform;
    ASSERT_EQ(waveform.addKeybank(keybank(1)), 1u);
    ASSERT_EQ(waveform.addKeybank(keybank(2)), 1u);
    std::vector<ProjectFile::_WaveInfo> infos = {info(10, 100, 1000), info(20, 200, 2000), info(30, 300, 3000)};
    // Records are handed out in keybank order, one for a mono keybank and two for a stereo one.
    // Here the first goes to keybank 0, and the second and third become left and right of keybank
    // 1.
    ASSERT_EQ(station.setWaveInfoToKeybank(waveform, infos), 1u);
    WaveformData::Keybank k0{}, k1{};
    ASSERT_EQ(waveform.getKeybank(k0, 0), 1u);
    ASSERT_EQ(waveform.getKeybank(k1, 1), 1u);
    EXPECT_EQ(k0.waveId[0], 100u);
    EXPECT_EQ(k0.waveAddress[0], 1000u);
    EXPECT_EQ(k0.waveId[1], 0u); // a mono keybank's right side is left alone
    EXPECT_EQ(k1.waveId[0], 200u);
    EXPECT_EQ(k1.waveAddress[0], 2000u);
    EXPECT_EQ(k1.waveId[1], 300u);
    EXPECT_EQ(k1.waveAddress[1], 3000u);
}

TEST_F(StationServerTest, WaveInfoListsThatDoNotFitTheKeybanks) {
    TestStation& station = make();
    WaveformData waveform;
    ASSERT_EQ(waveform.addKeybank(keybank(1)), 1u);
    ASSERT_EQ(waveform.addKeybank(keybank(2)), 1u);
    Bytes before = bytesOf(waveform);
    // An empty list is a success that changes nothing, which the byte comparison confirms.
    EXPECT_EQ(station.setWaveInfoToKeybank(waveform, {}), 1u);
    EXPECT_EQ(bytesOf(waveform), before);

    // The two keybanks take 1 + 2 = 3 records, so the fourth has nowhere to go.
    std::vector<ProjectFile::_WaveInfo> four = {info(1, 1, 1), info(2, 2, 2), info(3, 3, 3), info(4, 4, 4)};
    EXPECT_EQ(station.setWaveInfoToKeybank(waveform, four), ContSrvResult_BadFormat); // keybanks ran out

    WaveformData stereo;
    ASSERT_EQ(stereo.addKeybank(keybank(2)), 1u);
    // A stereo keybank needs two records. With one left it is refused, not filled by half.
    EXPECT_EQ(station.setWaveInfoToKeybank(stereo, {info(1, 1, 1)}), ContSrvResult_BadFormat); // no right side

    // Fewer records than keybanks: the first ones take them.
    WaveformData three;
    // The id 77 marks the keybanks, so one that was passed over can be recognised by still having
    // it.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(three.addKeybank(keybank(1, 77)), 1u);
    EXPECT_EQ(station.setWaveInfoToKeybank(three, {info(5, 5, 5)}), 1u);
    WaveformData::Keybank k{};
    three.getKeybank(k, 1);
    EXPECT_EQ(k.waveId[0], 77u);
}

TEST_F(StationServerTest, WaveInfoFromKeybanksHasSizeZero) {
    TestStation& station = make();
    // Without real wave memory the size doubles as the id and the id as the address. The way back
    // from id to size is not known, hence the 0.
    EXPECT_EQ(station.getWaveId(4096), 4096u);
    EXPECT_EQ(station.getWaveSize(4096), 0u);
    EXPECT_EQ(station.getWaveAddress(4096), 4096u);
    WaveformData waveform;
    ASSERT_EQ(waveform.addKeybank(keybank(1, station.getWaveId(4096))), 1u);
    ASSERT_EQ(waveform.addKeybank(keybank(2, 50)), 1u);
    // Starts with a record that does not belong there. The count of three below shows that the
    // list is replaced, not added to.
    std::vector<ProjectFile::_WaveInfo> infos = {info(9, 9, 9)};
    ASSERT_EQ(station.getWaveInfoFromKeybank(waveform, infos), 1u);
    ASSERT_EQ(infos.size(), 3u);
    // One id from the mono keybank, then left and right of the stereo one, in keybank order. The
    // address repeats the id.
    UINT32 const ids[] = {4096, 50, 51};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(infos[i].size, 0u);
        EXPECT_EQ(infos[i].waveId, ids[i]);
        EXPECT_EQ(infos[i].waveAddress, ids[i]);
    }
}

TEST_F(StationServerTest, WaveMemoryHooksMoveNothing) {
    TestStation& station = make();
    EXPECT_EQ(station.getDimmSize(), 0x40000000u);
    EXPECT_EQ(station.getUnusedDimmSize(), 0x40000000u);
    UINT8 block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The qualified calls reach StationServer's own hooks past the overrides in TestStation, so no
    // piece is recorded.
    EXPECT_EQ(station.StationServer::sendWaveImageToMemory(block, 8, 8, 0), 1u);
    EXPECT_EQ(station.StationServer::receiveWaveImageFromMemory(block, 8, 8, 0), 1u);
    // The receive hook reports success and yet leaves the buffer alone: the first byte is still
    // the test's own.
    EXPECT_EQ(block[0], 1);
    station.clearDimm();
    station.releaseWaveId(8);
    // Neither clearing nor releasing an id changes the size, which is a fixed 0x40000000, or 1
    // GiB.
    EXPECT_EQ(station.getDimmSize(), 0x40000000u);
}

} // namespace
