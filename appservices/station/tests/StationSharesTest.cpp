// The station's facilities: mounting shares with stand-in programs, storage capacity
// from df's output, file-list elements, sample-file loads and saves through wave
// memory held in byte vectors, and sample-voice file names.
#include "StationServerTestSupport.h"

#include "appservices/station/NetBrowser.h"
#include "contents/files/File.h"
#include "contents/files/GenericWaveFile.h"
#include "contents/files/WavFile.h"
#include "contents/server/FileList.h"
#include "contents/server/WaveformFile.h"

#include <filesystem>

using namespace stationservertest;
using stationtest::exists;
using stationtest::lines;
using stationtest::readFile;
using stationtest::writeFile;
using stationtest::writeProgram;

namespace {

class StationSharesTest : public StationFixture {
protected:
    void SetUp() override {
        // Has to come first: it creates the bin and out folders the programs are written to.
        StationFixture::SetUp();
        // This path is pasted into the scripts below. The mount script copies the credentials file
        // while it runs, since the file is gone afterwards, and it ends with the status found in
        // mount.status, or 0 if a test wrote none.
        std::string o = dir / "out";
        // The stand-ins write down their arguments, the credentials file they were
        // given (and its mode) and their environment.
        writeProgram(dir / "bin/mount",
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + o + "/mount.args\n"
                     "for a in \"$@\"; do case \"$a\" in credentials=*) c=${a#credentials=};; esac; done\n"
                     "cat \"$c\" > " + o + "/mount.cred; stat -c %a \"$c\" > " + o + "/mount.mode\n"
                     "env > " + o + "/mount.env\n"
                     "exit $(cat " + o + "/mount.status 2>/dev/null || echo 0)\n");
        writeProgram(dir / "bin/umount", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + o + "/umount.args\n");
        // Prints whatever the test put into df.output, so that file has to be written before the
        // capacity is asked for.
        writeProgram(dir / "bin/df", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + o + "/df.args\n"
                                     "cat " + o + "/df.output\n");
        // Ends with 3 on purpose, so that a test can show whether the script's status matters.
        writeProgram(dir / "bin/restart", "echo ran > " + o + "/restart.ran\nexit 3\n");
    }
    // The scripts write one argument per line, so the number of lines is the number of arguments
    // as long as none of them contains a line break.
    std::vector<std::string> argsOf(std::string const& program) { return lines(readFile(out(program + ".args"))); }
    // For bob, nas and music this gives the storage folder plus "__smbAbobAAnasAmusic". It holds
    // for names without a capital A, which is why the tests use lower-case ones.
    std::string mountPoint(std::string const& user, std::string const& host, std::string const& share) {
        // The net path with its first free separator letter (A unless a part holds it).
        return storage() + "__smbA" + user + "AA" + host + "A" + share;
    }
};

// ---- mounting --------------------------------------------------------------------------------

TEST_F(StationSharesTest, MountRunsAnArgumentVectorAndKeepsThePasswordOffIt) {
    TestStation& station = make();
    // Quotes, a dollar sign, a space and a backquote: characters a shell would act on. They have
    // to reach the credentials file unchanged.
    std::string const password = "p\"w $x`y'";
    ASSERT_EQ(station.mountSharedDirectory("nas", "music", storage().c_str(), "bob", password.c_str()), 1u);
    std::string point = mountPoint("bob", "nas", "music");
    EXPECT_TRUE(std::filesystem::is_directory(point));
    auto args = argsOf("mount");
    // Five arguments, with the mount point as one of them. A command line put together as text and
    // split again could give another count.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "//nas/music");
    EXPECT_EQ(args[1], point);
    EXPECT_EQ(args[2], "-n");
    EXPECT_EQ(args[3], "-o");
    std::string credentials = args[4].substr(std::string("credentials=").size());
    // "credentials=" has 12 characters. What follows is the path of the file, which the next check
    // places in the station's temporary folder.
    EXPECT_EQ(args[4].compare(0, 12, "credentials="), 0);
    EXPECT_EQ(credentials.compare(0, (dir / "tmp/").size(), dir / "tmp/"), 0) << credentials;
    EXPECT_EQ(readFile(out("mount.cred")), "username=bob\npassword=" + password + "\n");
    // Mode 600 means that the owner alone can read the login during the moment the file exists.
    EXPECT_EQ(readFile(out("mount.mode")), "600\n");
    // Gone once the program ended; nothing of the login is left behind.
    EXPECT_FALSE(exists(credentials));
    EXPECT_TRUE(stationtest::entries(dir / "tmp").empty());
    // Arguments and environment of a running process can be visible to others on the machine, so
    // both are searched for the beginning of the password.
    EXPECT_EQ(readFile(out("mount.args")).find("p\"w"), std::string::npos);
    EXPECT_EQ(readFile(out("mount.env")).find("p\"w"), std::string::npos);
}

TEST_F(StationSharesTest, MountWithoutPasswordTakesTheRememberedLogin) {
    TestStation& station = make();
    station.getBrowser()->addLoginEntry("nas", "alice", "secret");
    // The empty password makes the station use the remembered login as a whole: carol is replaced
    // by alice, in the credentials and in the name of the mount point.
    ASSERT_EQ(station.mountSharedDirectory("nas", "music", storage().c_str(), "carol", ""), 1u);
    EXPECT_EQ(readFile(out("mount.cred")), "username=alice\npassword=secret\n");
    EXPECT_TRUE(std::filesystem::is_directory(mountPoint("alice", "nas", "music")));
}

TEST_F(StationSharesTest, ExistingMountPointRunsNoCommand) {
    TestStation& station = make();
    std::filesystem::create_directories(mountPoint("bob", "nas", "music"));
    // The existing folder is reported before a program is started, so an active share is not
    // mounted over.
    EXPECT_EQ(station.mountSharedDirectory("nas", "music", storage().c_str(), "bob", "pw"), ContSrvResult_Exists);
    EXPECT_FALSE(exists(out("mount.args")));
    EXPECT_TRUE(std::filesystem::is_directory(mountPoint("bob", "nas", "music"))); // not ours to remove
}

TEST_F(StationSharesTest, FailedMountLeavesNoMountPoint) {
    TestStation& station = make();
    // The mount script takes this as its exit status. The station turns the failure into its own
    // result, 47, and does not pass the 32 on.
    writeFile(out("mount.status"), "32\n");
    EXPECT_EQ(station.mountSharedDirectory("nas", "music", storage().c_str(), "bob", "pw"), 47u);
    EXPECT_TRUE(exists(out("mount.args")));
    // The folder was created for this attempt and has to go with it. If it stayed, the next try
    // would end with Exists, as in the test above.
    EXPECT_FALSE(exists(mountPoint("bob", "nas", "music")));
    EXPECT_TRUE(stationtest::entries(dir / "tmp").empty());

    // A mount program that is not there fails the same way.
    auto s = settings();
    s.mountProgram = dir / "bin/none";
    // Ends the first station before a second one takes over the same folders.
    server.reset();
    TestStation& other = make(s);
    EXPECT_EQ(other.mountSharedDirectory("nas", "music", storage().c_str(), "bob", "pw"), 47u);
    EXPECT_FALSE(exists(mountPoint("bob", "nas", "music")));
}

TEST_F(StationSharesTest, NamesThatCouldChangeTheCommandAreRefused) {
    TestStation& station = make();
    std::string const inside = storage();
    std::string const outside = dir / "elsewhere/";
    // The folder really exists, so a refusal has to come from where it lies and not from its
    // absence.
    std::filesystem::create_directories(outside);
    struct Row {
        char const* what;
        char const* host;
        char const* share;
        std::string prefix;
        char const* user;
        char const* password;
    };
    // Each row spoils one field of an otherwise good call. A leading dash could be read as an
    // option, a line break could add a line to the credentials file, and a slash could lead the
    // path elsewhere. The climbing row goes up three levels from user/contents/storage and so
    // arrives at the elsewhere folder.
    Row const rows[] = {
        {"option host", "-oremount", "music", inside, "bob", "pw"},
        {"option share", "nas", "-x", inside, "bob", "pw"},
        {"option user", "nas", "music", inside, "-bob", "pw"},
        {"line in host", "na\ns", "music", inside, "bob", "pw"},
        {"line in share", "nas", "mu\nsic", inside, "bob", "pw"},
        {"line in user", "nas", "music", inside, "bo\nb", "pw"},
        {"line in password", "nas", "music", inside, "bob", "p\nw"},
        {"slash in share", "nas", "a/../../x", inside, "bob", "pw"},
        {"slash in host", "a/b", "music", inside, "bob", "pw"},
        {"empty host", "", "music", inside, "bob", "pw"},
        {"outside", "nas", "music", outside, "bob", "pw"},
        {"climbing", "nas", "music", inside + "../../../elsewhere/", "bob", "pw"},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(station.mountSharedDirectory(row.host, row.share, row.prefix.c_str(), row.user, row.password), 15u)
            << row.what;
    }
    // Null is refused for the password too, while an empty one, as shown earlier, asks for the
    // remembered login.
    EXPECT_EQ(station.mountSharedDirectory(nullptr, "music", inside.c_str(), "bob", "pw"), 15u);
    EXPECT_EQ(station.mountSharedDirectory("nas", "music", inside.c_str(), "bob", nullptr), 15u);
    // Checked once after the whole table: a single accepted row would have left a trace. The two
    // folder checks below show that no mount point was created on the way either.
    EXPECT_FALSE(exists(out("mount.args")));
    EXPECT_TRUE(stationtest::entries(inside).empty());
    EXPECT_TRUE(stationtest::entries(outside).empty());
}

TEST_F(StationSharesTest, UnmountNeedsTheLoginAndRemovesTheMountPoint) {
    TestStation& station = make();
    // The user is part of the mount point's name, so without a login for the host the station
    // cannot tell which folder is meant.
    EXPECT_EQ(station.unmountSharedDirectory("nas", "music", storage().c_str()), 15u); // no login
    EXPECT_EQ(station.unmountSharedDirectory("nas", "music", nullptr), 15u);
    EXPECT_EQ(station.unmountSharedDirectory("", "music", storage().c_str()), 15u);
    EXPECT_FALSE(exists(out("umount.args")));

    station.getBrowser()->addLoginEntry("nas", "alice", "secret");
    std::string point = mountPoint("alice", "nas", "music");
    std::filesystem::create_directories(point);
    EXPECT_EQ(station.unmountSharedDirectory("nas", "music", storage().c_str()), 1u);
    // The mount point is the single argument; no option such as a forced unmount is added.
    EXPECT_EQ(argsOf("umount"), std::vector<std::string>{point});
    EXPECT_FALSE(exists(point));

    // A folder that still holds something is never emptied by force.
    std::filesystem::create_directories(point);
    writeFile(point + "/song.wav", "data");
    EXPECT_EQ(station.unmountSharedDirectory("nas", "music", storage().c_str()), ContSrvResult_Exists);
    EXPECT_TRUE(exists(point + "/song.wav"));
}

TEST_F(StationSharesTest, RemountWithoutLoginRemovesTheMountPoint) {
    TestStation& station = make();
    std::string point = mountPoint("bob", "nas", "music");
    std::filesystem::create_directories(point);
    // The station gets nothing but the path, so host, share and user have to come from the
    // folder's name. No login is known for nas, so the mount fails with 15 and the empty mount
    // point is cleared away.
    EXPECT_EQ(station.remountSharedDirectory(point.c_str()), 15u);
    EXPECT_FALSE(exists(point));
    EXPECT_FALSE(exists(out("mount.args")));
    EXPECT_EQ(station.remountSharedDirectory(nullptr), 15u);

    // Outside the station's folders nothing is touched.
    std::string foreign = dir / "elsewhere/__smbAbobAAnasAmusic";
    std::filesystem::create_directories(foreign);
    EXPECT_EQ(station.remountSharedDirectory(foreign.c_str()), 15u);
    EXPECT_TRUE(exists(foreign));
}

TEST_F(StationSharesTest, RemountWithLoginMountsAgain) {
    TestStation& station = make();
    station.getBrowser()->addLoginEntry("nas", "bob", "secret");
    std::string point = mountPoint("bob", "nas", "music");
    std::filesystem::create_directories(point);
    EXPECT_EQ(station.remountSharedDirectory(point.c_str()), 1u);
    // The old mount is released first, then mount runs with the same folder. The password comes
    // from the remembered login, as the path holds none.
    EXPECT_EQ(argsOf("umount"), std::vector<std::string>{point});
    auto args = argsOf("mount");
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[0], "//nas/music");
    EXPECT_EQ(args[1], point);
    EXPECT_EQ(readFile(out("mount.cred")), "username=bob\npassword=secret\n");
    EXPECT_TRUE(std::filesystem::is_directory(point));
}

TEST_F(StationSharesTest, ListsNeedTheBrowser) {
    writeProgram(dir / "bin/browse", "echo 10.0.0.5\n");
    // Two shares are offered. The one ending in a dollar sign, the usual mark of a hidden share on
    // SMB, has to be missing from the list.
    writeProgram(dir / "bin/net", "echo 'Disk music'\necho 'Disk hidden$'\n");
    TestStation& station = make();
    std::vector<std::string> hosts;
    EXPECT_EQ(station.getHostList(hosts), 1u);
    EXPECT_EQ(hosts, std::vector<std::string>{"10.0.0.5"});
    std::vector<std::string> shares;
    // User and password are given here, so no remembered login is needed for nas.
    EXPECT_EQ(station.getSharedDirectoryList("nas", "bob", "pw", shares), 1u);
    EXPECT_EQ(shares, std::vector<std::string>{"music"});
    // An empty user counts as none: the remembered login is wanted, and there is none.
    shares.clear();
    // The host has no remembered login, and the answer is 63, not the 15 used for bad arguments.
    EXPECT_EQ(station.getSharedDirectoryList("other", "", "", shares), 63u);
}

// ---- storage capacity ------------------------------------------------------------------------

TEST_F(StationSharesTest, CapacityFromTheDeviceLineOfDf) {
    TestStation& station = make();
    std::string path = dir / "user/contents/storage";
    // The first line is df's heading and has to be skipped. In the second, the first number is the
    // total and the next the used space, both in blocks of 1K, and the line ends in the path that
    // was asked for.
    writeFile(out("df.output"), "Filesystem     1K-blocks    Used Available Use% Mounted on\n"
                                "/dev/sdb1        1000000  250000    750000  25% " + path);
    // Starting at 7 shows that both values are written and not just left alone.
    UINT32 total = 7, used = 7;
    EXPECT_EQ(station.getStorageDeviceCapacity(path.c_str(), total, used), 1u);
    EXPECT_EQ(total, 1000000u);
    EXPECT_EQ(used, 250000u);
    EXPECT_EQ(argsOf("df"), std::vector<std::string>{path});
    EXPECT_TRUE(stationtest::entries(dir / "tmp").empty()); // the output file is gone
}

TEST_F(StationSharesTest, CapacityRefusals) {
    TestStation& station = make();
    std::string path = dir / "user/contents/storage";
    UINT32 total = 7, used = 7;
    // A path that does not exist is answered before df is started, and both values are set to 0,
    // so a caller that ignores the result does not go on with old numbers.
    EXPECT_EQ(station.getStorageDeviceCapacity((dir / "nothing").c_str(), total, used), ContSrvResult_NoEntry);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(used, 0u);
    EXPECT_FALSE(exists(out("df.args")));
    // A path with a leading dash would be read by df as an option, so it is refused like a null
    // one.
    EXPECT_EQ(station.getStorageDeviceCapacity("-h", total, used), 15u);
    EXPECT_EQ(station.getStorageDeviceCapacity(nullptr, total, used), 15u);
    EXPECT_FALSE(exists(out("df.args")));

    // Output without a line for the path tells nothing about the device.
    writeFile(out("df.output"), "Filesystem     1K-blocks    Used Available Use% Mounted on\n"
                                "/dev/sda1        9000  100    8900  2% /\n");
    // Back to 7, so that the 0 below must come from this call.
    total = used = 7;
    EXPECT_EQ(station.getStorageDeviceCapacity(path.c_str(), total, used), 15u);
    EXPECT_EQ(total, 0u);
    // An empty output gets the same answer as one without the path: 15.
    writeFile(out("df.output"), "");
    EXPECT_EQ(station.getStorageDeviceCapacity(path.c_str(), total, used), 15u);
}

TEST_F(StationSharesTest, DfLines) {
    TestStation& station = make();
    struct Row {
        char const* line;
        char const* path;
        _ContSrvResult answer;
        UINT32 total;
        UINT32 used;
    };
    // The path has to be the end of the line, so /mnt/usb matches neither /mnt/usb2 nor
    // /mnt/usb/more. Two numbers are needed before it: "only 12" is not enough, and the 9 in
    // /mnt/disk9 belongs to the path. 99999999999 does not fit 32 bits and is held at 0xFFFFFFFF,
    // which is 4294967295.
    Row const rows[] = {
        {"/dev/sdb1 1000 250 750 25% /mnt/usb\n", "/mnt/usb", 1, 1000, 250},
        {"/dev/sdb1 1000 250 750 25% /mnt/usb", "/mnt/usb", 1, 1000, 250},
        {"/dev/sdb1 1000 250 750 25% /mnt/usb/more\n", "/mnt/usb", 0, 0, 0},
        {"/dev/sdb1 1000 250 750 25% /mnt/usb2\n", "/mnt/usb", 0, 0, 0},
        {"/dev/sdb1 none at all /mnt/usb\n", "/mnt/usb", 0, 0, 0},
        {"/dev/sdb1 only 12 /mnt/usb\n", "/mnt/usb", 0, 0, 0},
        {"/dev/sdb1 1000 250 750 25% /mnt/disk9\n", "/mnt/disk9", 1, 1000, 250},
        {"Filesystem 1K-blocks Used Available Use% Mounted on\n", "/mnt/usb", 0, 0, 0},
        {"/mnt/usb\n", "/mnt/usb", 0, 0, 0},
        {"fs 99999999999 5 1 1% /m\n", "/m", 1, 0xFFFFFFFFu, 5},
    };
    for (auto const& row : rows) {
        // Both start at 0, so the rows answered with 0 also show that nothing was written for a
        // line that does not match.
        UINT32 total = 0, used = 0;
        EXPECT_EQ(station.takeoutSizeFromDfCommandResult(row.line, row.path, total, used), row.answer) << row.line;
        EXPECT_EQ(total, row.total) << row.line;
        EXPECT_EQ(used, row.used) << row.line;
    }
}

// ---- file lists --------------------------------------------------------------------------------

TEST_F(StationSharesTest, FileListElementsOfFamilyFiles) {
    TestStation& station = make();
    std::string folder = dir / "list/";
    std::filesystem::create_directories(folder + "sub");
    writeFile(folder + "old.k7s", "0123456789");
    writeFile(folder + "notes.txt", "x");
    writeFile(folder + "mine.Q0A", "abc");

    EvtSrv_tollan::MemoryHolder payload(64);
    EXPECT_EQ(station.encodeFileListElement(payload, folder, "old.k7s"), 1u);
    EXPECT_EQ(station.encodeFileListElement(payload, folder, "notes.txt"), 1u); // nothing appended
    EXPECT_EQ(station.encodeFileListElement(payload, folder, "mine.Q0A"), 1u);   // the server's own
    EXPECT_EQ(station.encodeFileListElement(payload, folder, "sub"), 1u);
    // The size is noted before the two failing calls. They must add nothing, or a half-written
    // element would spoil the list for the decoder.
    UINT32 before = payload.getSize();
    EXPECT_EQ(station.encodeFileListElement(payload, folder, "gone.K7A"), ContSrvResult_NoEntry);
    EXPECT_EQ(station.encodeFileListElement(payload, folder, nullptr), 15u);
    EXPECT_EQ(payload.getSize(), before);

    // The calls append elements alone. The closing FileKind_None is added here because
    // decodeFileList needs an end mark, and the rewind lets it read from the start.
    EvtSrv_tollan::Convertor::encode(payload, static_cast<UINT32>(FileKind_None));
    payload.rewind();
    std::vector<_FileListElement> list;
    ASSERT_EQ(decodeFileList(payload, list), 1u);
    // Four calls succeeded but three elements are there: notes.txt was passed over without an
    // error, so a success does not mean that an element was added.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "old.k7s");
    // The kind is the number getFamilyFileKind gives for this ending.
    EXPECT_EQ(list[0].kind, 6u);
    EXPECT_EQ(list[0].size, 10);
    EXPECT_EQ(list[0].ownerUser, static_cast<UINT32>(::getuid()));
    struct stat status {};
    ::stat((folder + "old.k7s").c_str(), &status);
    // The file type bits are masked out and the permission bits remain. A regular file with mode
    // 0100644 is listed as 0644.
    EXPECT_EQ(list[0].mode, status.st_mode & 0777);
    EXPECT_EQ(list[0].modificationTime, static_cast<UINT32>(status.st_mtime));
    EXPECT_EQ(list[1].name, "mine.Q0A");
    EXPECT_EQ(list[1].kind, 1u);
    EXPECT_EQ(list[2].kind, FileKind_Directory);
}

// ---- sample files --------------------------------------------------------------------------------

constexpr UINT32 SharesClient = 2;
// Progress events carry this number in their first word. The helpers use it to pick out the test's
// own job, and cancel() takes it as well.
constexpr UINT32 SharesJob = 41;

// A sample file whose header says what the test wants; its image is the whole file.
class SharesScriptedWave : public GenericWaveFile {
public:
    // The channel count is the one header value the tests vary. The job number goes to the base
    // class with the file.
    SharesScriptedWave(std::string const& path, UINT32 mode, UINT16 channels)
        : GenericWaveFile(path.c_str(), mode, SharesJob), channels_(channels) {}
    UINT32 getImageDataSize() const override { return getSize(); }
    // The image starts at offset 0, since there is no real header to step over.
    _ContSrvResult seekImageDataTop() override { return fseek(0, 0) == 0 ? ContSrvResult_Success : getResult(); }
    UINT16 getSampleBlockCount() const override { return channels_; }
    UINT16 getBitsPerSample() const override { return 16; }
    UINT32 getEndian() const override { return Endian_Little; }
    // Differs from the key 60 used in most loads, so a keybank shows whether its centre note came
    // from the file or from the caller.
    UINT8 getCenterNote() const override { return 48; }
    UINT8 getVelocityLow() const override { return 3; }
    UINT8 getVelocityHigh() const override { return 120; }
    UINT8 getVolume() const override { return 100; }
    UINT32 getSampleRate() const override { return 22050; }
    LoopType getLoopType() const override { return LoopType_ForwardBackward; }
    UINT32 getLoopStartPoint() const override { return 10; }
    UINT32 getLoopEndPoint() const override { return 90; }
    // Two bytes per 16-bit sample and channel: 5000 bytes in mono are 2500 samples, 400 bytes in
    // stereo are 100.
    UINT32 getSampleLength() const override { return getSize() / (2u * channels_); }

private:
    UINT16 channels_;
};

Bytes sharesPattern(UINT32 n) {
    Bytes b(n);
    // Runs 1, 4, 7 and so on, and repeats after 256 bytes.
    for (UINT32 i = 0; i < n; ++i) b[i] = static_cast<UINT8>(i * 3 + 1);
    return b;
}

class SampleFilesTest : public StationSharesTest {
protected:
    std::string sample(std::string const& name, Bytes const& bytes) {
        std::string path = dir / ("samples/" + name);
        // Removes an earlier file of that name, so the sample holds just the given bytes.
        File::remove(path.c_str());
        File::setFile(path.c_str(), bytes.data(), static_cast<UINT32>(bytes.size()));
        return path;
    }
    std::string waveformPath(UINT32 number) {
        std::string path;
        // An empty string stands for a waveform that is not registered; the tests use it to show
        // that a number is free again.
        return server->getWaveformFileName(number, path) == 1 ? path : std::string();
    }
    // Registers a waveform with the given keybanks.
    UINT32 addWaveform(UINT32 number, std::vector<WaveformData::Keybank> const& keybanks) {
        // Registers the entry before writing the data file, because the file's name is asked for
        // by number. That number is read back from the entry after the call, so callers should use
        // the returned one.
        ProjectFile::EntryElement entry;
        entry.contentName = "Given";
        entry.contentNumber = number;
        EXPECT_EQ(server->setEntryInformation(ContType_Waveform, entry), 1u);
        WaveformFile file(waveformPath(entry.contentNumber).c_str(), OpenMode_Write);
        auto data = file.openWaveformData();
        for (auto const& k : keybanks) EXPECT_EQ(data->addKeybank(k), 1u);
        // closeData takes the data back from the caller; the keybanks are on disk once it has
        // answered 1.
        EXPECT_EQ(file.closeData(std::move(data)), 1u);
        return entry.contentNumber;
    }
    std::vector<WaveformData::Keybank> keybanksOf(UINT32 number) {
        WaveformFile file(waveformPath(number).c_str(), OpenMode_Read);
        auto data = file.openWaveformData();
        std::vector<WaveformData::Keybank> out;
        // A data file that cannot be opened gives an empty list, not a crash, so the checks on the
        // count report it.
        if (!data) return out;
        for (UINT32 i = 0; i < data->getKeybankSum(); ++i) {
            WaveformData::Keybank k{};
            data->getKeybank(k, i);
            out.push_back(k);
        }
        return out;
    }
    // The load progress events: {value, content number, result}.
    std::vector<std::array<UINT32, 3>> loadEnds() {
        // Keeps the events that end a load, whether done, cancelled or failed, and drops the steps
        // in between. One load should leave one entry.
        std::vector<std::array<UINT32, 3>> out;
        for (auto const& e : server->eventsOf(EvtTyp_ProgressLoad))
            if (e.words.size() == 4 && e.words[0] == SharesJob &&
                (e.words[1] == ProgressValue_End || e.words[1] == ProgressValue_CancelEnd ||
                 e.words[1] == ProgressValue_ErrorEnd))
                out.push_back({e.words[1], e.words[2], e.words[3]});
        return out;
    }
};

TEST_F(SampleFilesTest, LoadIntoANewWaveform) {
    TestStation& station = make();
    station.useAreas = true;
    Bytes image = sharesPattern(5000);
    SharesScriptedWave wave(sample("Kick.wav", image), OpenMode_Read, 1);
    // Wave id 5000 is for the left side and WaveId_Void says there is no right one.
    // ContentNumber_Unused asks the station to pick a waveform number, and 60 is the key.
    ASSERT_EQ(station.loadWaveImage(SharesClient, wave, 5000, WaveId_Void, ContentNumber_Unused, 60, 0), 1u);
    EXPECT_EQ(station.areas[5000], image);
    auto ends = loadEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0][0], ProgressValue_End);
    // The chosen number comes back through the end event, which is how a client learns of it.
    UINT32 number = ends[0][1];
    EXPECT_EQ(ends[0][2], 1u);
    std::string name;
    ASSERT_EQ(station.getContentName(ContType_Waveform, number, name, false), 1u);
    // A new waveform is named after the sample file, without its folder but with its ending.
    EXPECT_EQ(name, "Kick.wav");
    auto keybanks = keybanksOf(number);
    ASSERT_EQ(keybanks.size(), 1u);
    EXPECT_EQ(keybanks[0].noteLow, 60);
    EXPECT_EQ(keybanks[0].noteHigh, 60);
    // A single key given by the caller becomes the centre note too, over the file's 48.
    EXPECT_EQ(keybanks[0].centerNote, 60);
    EXPECT_EQ(keybanks[0].velocityLow, 3);
    EXPECT_EQ(keybanks[0].velocityHigh, 120);
    EXPECT_EQ(keybanks[0].volume, 100);
    EXPECT_EQ(keybanks[0].sampleBlockCount, 1);
    EXPECT_EQ(keybanks[0].loopType, GenericWaveFile::LoopType_ForwardBackward);
    EXPECT_EQ(keybanks[0].sampleRate, 22050u);
    EXPECT_EQ(keybanks[0].loopStartPoint, 10u);
    EXPECT_EQ(keybanks[0].loopEndPoint, 90u);
    EXPECT_EQ(keybanks[0].sampleLength, 2500u);
    EXPECT_EQ(keybanks[0].waveId[0], 5000u);
    // The address follows from the id, as getWaveAddress gives it.
    EXPECT_EQ(keybanks[0].waveAddress[0], 5000u);
}

TEST_F(SampleFilesTest, LoadGoesInFrontOfTheKeybanksAndCoversEveryKeyForAll) {
    TestStation& station = make();
    // The low note of 1 marks the old keybank, so it can be found again after the load.
    WaveformData::Keybank old{};
    old.noteLow = 1;
    UINT32 number = addWaveform(3, {old});
    SharesScriptedWave wave(sample("pad.wav", sharesPattern(400)), OpenMode_Read, 2);
    // ContentNumber_All in place of a key spreads the sample over notes 0 to 127. As no single key
    // is given, the centre note stays the one from the file.
    ASSERT_EQ(station.loadWaveImage(SharesClient, wave, 200, 201, number, ContentNumber_All, 0), 1u);
    auto keybanks = keybanksOf(number);
    ASSERT_EQ(keybanks.size(), 2u);
    EXPECT_EQ(keybanks[0].noteLow, 0);
    EXPECT_EQ(keybanks[0].noteHigh, 127);
    EXPECT_EQ(keybanks[0].centerNote, 48); // the sample file's
    EXPECT_EQ(keybanks[0].sampleBlockCount, 2);
    EXPECT_EQ(keybanks[0].waveId[1], 201u);
    EXPECT_EQ(keybanks[0].waveAddress[1], 201u);
    EXPECT_EQ(keybanks[1].noteLow, 1); // the earlier keybank follows
    std::string name;
    station.getContentName(ContType_Waveform, number, name, false);
    // The name "Given" stays: loading into an existing waveform does not rename it after the
    // sample.
    EXPECT_EQ(name, "Given");
}

TEST_F(SampleFilesTest, FullWaveformRefusesTheLoad) {
    TestStation& station = make();
    station.useAreas = true;
    // 256 keybanks are the most a waveform takes, so one more has no place.
    UINT32 number = addWaveform(4, std::vector<WaveformData::Keybank>(256, WaveformData::Keybank{}));
    SharesScriptedWave wave(sample("x.wav", sharesPattern(100)), OpenMode_Read, 1);
    EXPECT_EQ(station.loadWaveImage(SharesClient, wave, 100, WaveId_Void, number, 60, 0), ContSrvResult_KeybankOverflow);
    auto ends = loadEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0][0], ProgressValue_ErrorEnd);
    EXPECT_EQ(ends[0][1], ContentNumber_Void);
    EXPECT_EQ(ends[0][2], ContSrvResult_KeybankOverflow);
    // The refusal comes before the transfer. No piece was sent, and the 256 keybanks are still as
    // they were.
    EXPECT_TRUE(station.pieces.empty());
    EXPECT_EQ(keybanksOf(number).size(), 256u);
}

TEST_F(SampleFilesTest, FailedOrCancelledLoadRemovesTheWaveformItMade) {
    TestStation& station = make();
    // The first piece is refused, so the waveform is already registered when the load fails and
    // has to be taken back.
    station.refuseAtOffset = 0;
    SharesScriptedWave wave(sample("Bad\xC3\xA9.wav", sharesPattern(100)), OpenMode_Read, 1);
    EXPECT_EQ(station.loadWaveImage(SharesClient, wave, 100, WaveId_Void, 6, 60, 0), ContSrvResult_IoError);
    auto ends = loadEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0][0], ProgressValue_ErrorEnd);
    EXPECT_EQ(ends[0][2], ContSrvResult_IoError);
    EXPECT_EQ(waveformPath(6), ""); // not registered any more
    // The data file has to go with the entry; otherwise number 6 would look free and still have
    // old contents on disk.
    EXPECT_FALSE(File::exists((station.getWorkFolder() + "waveform/" + "0006").c_str()));

    station.refuseAtOffset = 0xFFFFFFFFu;
    // Removes the failed load's events, so that the next count covers the second load alone.
    station.events.clear();
    // The job is marked before it starts, so the load finds the mark without the test needing a
    // second thread.
    station.cancel(SharesJob);
    SharesScriptedWave other(sample("ok.wav", sharesPattern(100)), OpenMode_Read, 1);
    // A cancelled load answers 1 like a finished one. The end event tells them apart: CancelEnd,
    // with no content number.
    EXPECT_EQ(station.loadWaveImage(SharesClient, other, 100, WaveId_Void, 6, 60, 0), 1u);
    ends = loadEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0][0], ProgressValue_CancelEnd);
    EXPECT_EQ(ends[0][1], ContentNumber_Void);
    EXPECT_EQ(waveformPath(6), "");
}

TEST_F(SampleFilesTest, NamesOutsideAsciiGiveAnEmptyWaveformName) {
    TestStation& station = make();
    // The two bytes are one accented letter in UTF-8. The result is an empty name, not "Caf" or a
    // name with the letter left out, and the load still succeeds.
    SharesScriptedWave wave(sample("Caf\xC3\xA9.wav", sharesPattern(100)), OpenMode_Read, 1);
    ASSERT_EQ(station.loadWaveImage(SharesClient, wave, 100, WaveId_Void, 7, 60, 0), 1u);
    // Begins with a text, so the empty name below must have been written by the call.
    std::string name = "unset";
    ASSERT_EQ(station.getContentName(ContType_Waveform, 7, name, false), 1u);
    EXPECT_EQ(name, "");
}

TEST_F(SampleFilesTest, SaveAKeybankThroughTheWaveMemory) {
    TestStation& station = make();
    station.useAreas = true;
    // 600 bytes a side are 300 samples of 16 bits, matching the keybank's sampleLength.
    Bytes left = sharesPattern(600), right = sharesPattern(600);
    // Flips the same bits in each byte, so the sides differ everywhere and a swap or a mix-up
    // would show.
    for (auto& b : right) b ^= 0x5A;
    station.areas[70] = left;
    station.areas[71] = right;
    WaveformData::Keybank k{};
    k.noteLow = 20;
    k.noteHigh = 90;
    k.centerNote = 62;
    k.velocityHigh = 127;
    k.volume = 127;
    k.pan = 64;
    k.fineTune = 64;
    k.sampleBlockCount = 2;
    k.sampleRate = 44100;
    k.loopStartPoint = 0;
    k.loopEndPoint = 299;
    k.sampleLength = 300;
    k.waveId[0] = 70;
    k.waveId[1] = 71;
    // The wanted keybank is the second, behind an empty one, so that the index passed to the save
    // matters.
    UINT32 number = addWaveform(2, {WaveformData::Keybank{}, k});
    std::string path = dir / "samples/out.wav";
    UINT32 progress = 0;
    {
        // The block ends the file object before the file is opened again for reading, so that the
        // whole file is on disk by then.
        WavFile file(path.c_str(), OpenMode_Write, SharesJob);
        ASSERT_EQ(station.saveWaveImage(SharesClient, file, number, 1, progress), 1u);
    }
    EXPECT_EQ(progress, ProgressValue_End);
    auto saves = station.eventsOf(EvtTyp_ProgressSave);
    ASSERT_FALSE(saves.empty());
    // The last save event carries job, end value and result. It agrees with the progress value
    // handed back to the caller.
    EXPECT_EQ(saves.back().words, (std::vector<UINT32>{SharesJob, ProgressValue_End, 1}));

    WavFile back(path.c_str(), OpenMode_Read, SharesJob);
    EXPECT_EQ(back.getSampleBlockCount(), 2);
    EXPECT_EQ(back.getSampleRate(), 44100u);
    EXPECT_EQ(back.getCenterNote(), 62);
    EXPECT_EQ(back.getSampleLength(), 300u);
    // Empties the wave memory, so what is compared below must have come out of the file.
    station.areas.clear();
    station.pieces.clear();
    // Loaded under new ids, 80 and 81. The file holds both sides together, so equal areas prove
    // that the save joined them and the load split them in the same order.
    ASSERT_EQ(station.loadWaveImage(SharesClient, back, 80, 81, number, 10, 0), 1u);
    EXPECT_EQ(station.areas[80], left);
    EXPECT_EQ(station.areas[81], right);
}

TEST_F(SampleFilesTest, SaveRefusals) {
    TestStation& station = make();
    UINT32 progress = 0;
    WavFile file((dir / "samples/a.wav").c_str(), OpenMode_Write, SharesJob);
    // No waveform: only the progress value tells.
    EXPECT_NE(station.saveWaveImage(SharesClient, file, 9, 0, progress), 1u);
    EXPECT_EQ(progress, ProgressValue_ErrorEnd);
    EXPECT_TRUE(station.eventsOf(EvtTyp_ProgressSave).empty());

    // A keybank the waveform does not have.
    UINT32 number = addWaveform(3, {WaveformData::Keybank{}});
    progress = 0;
    // The waveform has one keybank, so index 5 is past the end. From here on the failure is also
    // sent as an event with its reason.
    EXPECT_EQ(station.saveWaveImage(SharesClient, file, number, 5, progress), ContSrvResult_UnusedRecord);
    EXPECT_EQ(progress, ProgressValue_ErrorEnd);
    auto saves = station.eventsOf(EvtTyp_ProgressSave);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].words, (std::vector<UINT32>{SharesJob, ProgressValue_ErrorEnd, ContSrvResult_UnusedRecord}));

    // A data file that cannot be read: no save without its record.
    File::remove(waveformPath(number).c_str());
    progress = 0;
    EXPECT_NE(station.saveWaveImage(SharesClient, file, number, 0, progress), 1u);
    EXPECT_EQ(progress, ProgressValue_ErrorEnd);
    // One event from the missing keybank and one from the missing file.
    EXPECT_EQ(station.eventsOf(EvtTyp_ProgressSave).size(), 2u);
}

TEST_F(SampleFilesTest, SampleVoiceFileNames) {
    TestStation& station = make();
    std::string name;
    UINT32 number = ContentNumber_Void;
    // Void and All do not name a single voice and are refused. ContentNumber_Unused below is
    // different: it asks for a free number.
    EXPECT_EQ(station.getSampleVoiceFileName(0, number, name), 15u);
    number = ContentNumber_All;
    EXPECT_EQ(station.getSampleVoiceFileName(0, number, name), 15u);

    number = ContentNumber_Unused;
    ASSERT_EQ(station.getSampleVoiceFileName(0, number, name), 1u);
    // The chosen number is written back into the argument, so the caller knows which voice the
    // file name belongs to.
    EXPECT_NE(number, ContentNumber_Unused);
    std::string expected;
    ASSERT_EQ(station.createDataFilename(ContType_Voice, number, expected), 1u);
    EXPECT_EQ(name, station.getWorkFolder() + "voice/" + expected);
    std::vector<_ContentInfo> voices;
    station.getContentInfoList(ContType_Voice, voices);
    // Asking for the name also registers the voice, with an empty name. The search shows that the
    // number is in the list.
    bool found = false;
    for (auto const& v : voices)
        if (v.contentNumber == number) {
            found = true;
            EXPECT_EQ(v.contentName, "");
        }
    EXPECT_TRUE(found);

    // The next one takes another number.
    UINT32 second = ContentNumber_Unused;
    // The first number counts as taken although the test wrote no file for it, so two callers in a
    // row do not get the same voice.
    ASSERT_EQ(station.getSampleVoiceFileName(0, second, name), 1u);
    EXPECT_NE(second, number);
}

// ---- drivers ----------------------------------------------------------------------------------

TEST_F(StationSharesTest, UsbRestartRunsTheScriptAndAnswersOne) {
    TestStation& station = make();
    // The script ran and ended with 3, and the answer is 1 all the same: its status is not passed
    // on.
    EXPECT_EQ(station.restartUsbDriver(), 1u);
    EXPECT_EQ(readFile(out("restart.ran")), "ran\n");
    auto s = settings();
    s.usbRestartScript = dir / "bin/none";
    server.reset();
    // Even a script that does not exist gives 1, so a caller cannot learn from the result whether
    // the restart happened.
    EXPECT_EQ(make(s).restartUsbDriver(), 1u);
}

} // namespace
