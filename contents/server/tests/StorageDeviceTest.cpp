/*
 * Checks how a storage device gets its display name and how the device manager keeps its list and
 * the links in a storage folder in step. A device's name doubles as the file name of its link, so
 * many tests look at both the list and the entry on disk. The plain tests build a StorageDevice or
 * call the manager's static parsing functions directly, while the fixture tests run a real manager
 * on a temporary folder. The hotplug log is replayed while a manager is being constructed, so the
 * replay tests write the log first and then build a second manager on it. Result codes are
 * compared as bare numbers, with 1 for success.
 */
#include "contents/server/StorageDevice.h"

#include "../../interface/tests/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace ContSrv_tollan;
using Record = StorageDeviceManager::DeviceConnectionRecord;

namespace {

// readlink writes no terminating zero, so the string is built from the returned length. A missing
// entry or one that is not a link gives an empty string, which then fails the comparison with a
// real target.
std::string linkTarget(std::string const& path) {
    char buffer[256] = {};
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// lstat looks at the entry itself. The mount points used here need not exist on the test machine,
// and stat would follow the link and fail on them.
bool isLink(std::string const& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The temporary folder is declared before the manager, so the manager is destroyed first and can
// still take its links out of an existing folder.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must be there before links can be made in it. The log path names a file that
        // is not created, so this manager starts with an empty list.
        std::filesystem::create_directories(storage());
        manager = std::make_unique<StorageDeviceManager>(storage().c_str(), (dir / "no-log").c_str());
    }
    // The trailing slash lets tests append an entry name directly.
    std::string storage() const { return dir / "storage/"; }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // mode is set. The explicit chmod is needed because the umask affects a new file's mode and
    // rewriting an existing file keeps its old one.
    void writeLog(std::string const& text, mode_t mode = 0600) {
        std::ofstream(dir / "log") << text;
        ::chmod((dir / "log").c_str(), mode);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto const& d : manager->getDevices())
            out.push_back(d->getName());
        return out;
    }

    contenttest::TempDir dir;
    std::unique_ptr<StorageDeviceManager> manager;
};

} // namespace

// The name is the label, an underscore and the mount child: "DATA" on /media/usb1 gives
// "DATA_usb1". An empty label drops the underscore, while a null label gives "unknown device
// (usb1)" even when the type is known. A mount outside the mount root has an empty child, hence
// "L_".
TEST(StorageDevice, NamesFromLabelAndMountPoint) {
    struct Case {
        char const* mount;
        char const* type;
        char const* label;
        char const* name;
        UINT32 fileSystem;
    } const cases[] = {
        {"/media/usb1", "vfat", "DATA", "DATA_usb1", FileSystem_Vfat},
        {"/media/usb1", "vfat", "", "usb1", FileSystem_Vfat},
        {"/media/usb1", nullptr, nullptr, "unknown device (usb1)", FileSystem_Other},
        {"/media/cd", "iso9660", "DISC", "DISC_cd", FileSystem_Iso9660},
        {"/media/x", "ext4", "L", "L_x", FileSystem_Other},
        {"/media/alice/STICK", "vfat", "STICK", "STICK_STICK", FileSystem_Vfat},
        {"/media/alice/STICK", nullptr, nullptr, "unknown device (STICK)", FileSystem_Other},
        {"/mnt/x", "vfat", "L", "L_", FileSystem_Vfat},
        {nullptr, "vfat", "L", "L_", FileSystem_Vfat},
        {"/media/usb1", "vfat", nullptr, "unknown device (usb1)", FileSystem_Vfat},
    };
    for (auto const& c : cases) {
        StorageDevice d("/dev/sda1", c.mount, c.type, c.label);
        EXPECT_EQ(d.getName(), c.name);
        // Both a null type and one without its own constant, such as ext4, end up as
        // FileSystem_Other.
        EXPECT_EQ(d.getFileSystem(), c.fileSystem) << c.name;
    }
}

TEST(StorageDevice, RelabelOnlyWithAFileSystem) {
    StorageDevice typed("/dev/sda1", "/media/usb1", "vfat", "OLD");
    EXPECT_EQ(typed.setVolumeLabel("NEW"), 1u);
    EXPECT_EQ(typed.getName(), "NEW_usb1");
    EXPECT_EQ(typed.setVolumeLabel("a/b"), 61u); // would not be one folder entry
    // Name and stored label are both checked, since a refused label must leave neither of them
    // changed.
    EXPECT_EQ(typed.getName(), "NEW_usb1");
    EXPECT_EQ(*typed.getVolumeLabel(), "NEW");
    StorageDevice bare("/dev/sda1", "/media/usb1", nullptr, nullptr);
    EXPECT_EQ(bare.setVolumeLabel("NEW"), 15u);
    EXPECT_EQ(bare.getName(), "unknown device (usb1)");
}

TEST_F(Devices, AddMakesTheLinkAndRemoveTakesIt) {
    EXPECT_EQ(manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "DATA"), 1u);
    EXPECT_TRUE(isLink(storage() + "DATA_usb1"));
    EXPECT_EQ(linkTarget(storage() + "DATA_usb1"), "/media/usb1");
    // Lookup by name, by device path and by index must reach the same object, so pointers are
    // compared rather than contents.
    EXPECT_EQ(manager->getDeviceFromName("DATA_usb1"), manager->getDevice("/dev/sda1"));
    EXPECT_EQ(manager->getDevice(0u), manager->getDevice("/dev/sda1"));
    EXPECT_EQ(manager->getDevice(1u), nullptr);

    // A device without a file system gets no link.
    EXPECT_EQ(manager->addDevice("/dev/sdb1", "/media/usb2", nullptr, nullptr), 1u);
    // symlink_status does not follow links, so even a link to a missing mount point would count as
    // existing here.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::symlink_status(storage() + "unknown device (usb2)")));

    EXPECT_EQ(manager->removeDevice("/dev/sda1"), 1u);
    EXPECT_FALSE(isLink(storage() + "DATA_usb1"));
    // The first removal took the device out of the list, so the same path is now unknown and gives
    // 15.
    EXPECT_EQ(manager->removeDevice("/dev/sda1"), 15u);
    EXPECT_EQ(names(), std::vector<std::string>{"unknown device (usb2)"});
}

// The device path is the key. Adding /dev/sda1 again drops its old entry and link and appends the
// new one, so A, B becomes B, C rather than C, B.
TEST_F(Devices, ReAddReplacesAtTheEnd) {
    manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "A");
    manager->addDevice("/dev/sdb1", "/media/usb2", "vfat", "B");
    EXPECT_EQ(manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "C"), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"B_usb2", "C_usb1"}));
    EXPECT_FALSE(isLink(storage() + "A_usb1"));
    EXPECT_TRUE(isLink(storage() + "C_usb1"));
}

TEST_F(Devices, RefusedDevices) {
    EXPECT_EQ(manager->addDevice(nullptr, "/media/usb1", "vfat", "A"), 15u);
    EXPECT_EQ(manager->addDevice("", "/media/usb1", "vfat", "A"), 15u);
    EXPECT_EQ(manager->addDevice("/dev/sda1", nullptr, "vfat", "A"), 15u);
    EXPECT_EQ(manager->addDevice("/dev/sda1", "", "vfat", "A"), 15u);
    // Names that are not one plain entry of the storage folder.
    struct Case {
        char const* mount;
        char const* label;
    } const cases[] = {
        {"/media/usb1", "../x"},   // ../x_usb1
        {"/media/..", ""},         // ..
        {"/media/.", ""},          // .
        {"/mnt/x", "a/b"},         // a/b_
    };
    // With an empty label the name is the mount child alone, so "/media/.." would yield ".."
    // itself. The same mount with label "P" yields "P_..", which is a plain entry and is accepted
    // in the next test.
    for (auto const& c : cases)
        EXPECT_EQ(manager->addDevice("/dev/sda1", c.mount, "vfat", c.label), 15u) << c.mount << " " << c.label;
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(std::filesystem::is_empty(storage()));
}

// The platform mounts where it likes: a mount point outside the mount root gives
// the label and an empty mount child, and the device is linked like any other.
TEST_F(Devices, MountPointsOutsideTheMountRootAreLinkedToo) {
    // The child is the last folder below the mount root, with a trailing slash ignored:
    // "/media/bob/cd/" gives "cd" and "/media/" gives nothing. "/tmp/media/y" still gives "y".
    struct Case {
        char const* device;
        char const* mount;
        char const* type;
        char const* label;
        char const* name;
        bool linked;
    } const cases[] = {
        {"/dev/sda1", "/mnt/x", "vfat", "L", "L_", true},
        {"/dev/sdb1", "/media/", "vfat", "M", "M_", true},
        {"/dev/sdc1", "/tmp/media/y", "vfat", "N", "N_y", true},
        {"/dev/sdd1", "/media/..", "vfat", "P", "P_..", true},
        {"/dev/sde1", "/run/q", nullptr, nullptr, "unknown device ()", false},
        // Where desktops mount sticks: the device's own folder names it.
        {"/dev/sdf1", "/media/alice/STICK", "vfat", "STICK", "STICK_STICK", true},
        {"/dev/sdg1", "/media/bob/usb2", "vfat", "", "usb2", true},
        {"/dev/sdh1", "/media/bob/cd/", "vfat", "D", "D_cd", true},
    };
    // The devices stay added through the loop, so this list grows in the order of adding and the
    // final comparison shows that no device displaced another.
    std::vector<std::string> expected;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager->addDevice(c.device, c.mount, c.type, c.label), 1u);
        EXPECT_EQ(isLink(storage() + c.name), c.linked);
        if (c.linked) {
            // The link holds the mount point exactly as it was given, including the trailing slash
            // of "/media/bob/cd/".
            EXPECT_EQ(linkTarget(storage() + c.name), c.mount);
        }
        ASSERT_NE(manager->getDevice(c.device), nullptr);
        EXPECT_EQ(manager->getDevice(c.device)->getName(), c.name);
        expected.push_back(c.name);
    }
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(manager->removeDevice("/dev/sda1"), 1u);
    EXPECT_FALSE(isLink(storage() + "L_"));
}

TEST_F(Devices, RemovingNeverTakesAUsersFolder) {
    manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "A");
    // Someone replaced the link with a real folder.
    ASSERT_EQ(::unlink((storage() + "A_usb1").c_str()), 0);
    // A directory now has the name the manager used for its link. Removal must still forget the
    // device and return 1, but leave the directory in place.
    ASSERT_EQ(::mkdir((storage() + "A_usb1").c_str(), 0700), 0);
    EXPECT_EQ(manager->removeDevice("/dev/sda1"), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(storage() + "A_usb1"));
}

TEST_F(Devices, ExistingEntryIsNotReplaced) {
    dir.writeFile("storage/A_usb1", 5);
    // The name is already taken by a five-byte file, so no link can be made. Adding still gives 1,
    // and the unchanged size shows that the file was not overwritten.
    EXPECT_EQ(manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "A"), 1u);
    EXPECT_FALSE(isLink(storage() + "A_usb1"));
    EXPECT_EQ(std::filesystem::file_size(storage() + "A_usb1"), 5u);
}

TEST_F(Devices, RelabelMovesTheLink) {
    manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "OLD");
    EXPECT_EQ(manager->changeVolumeLabel("/dev/sda1", "NEW"), 1u);
    EXPECT_FALSE(isLink(storage() + "OLD_usb1"));
    // Only the link's name follows the label; its target stays the mount point.
    EXPECT_EQ(linkTarget(storage() + "NEW_usb1"), "/media/usb1");
    EXPECT_EQ(manager->changeVolumeLabel("/dev/none", "X"), 15u);
    // A refused label keeps the old name and its link.
    EXPECT_EQ(manager->changeVolumeLabel("/dev/sda1", "x/y"), 61u);
    EXPECT_TRUE(isLink(storage() + "NEW_usb1"));
    manager->addDevice("/dev/sdb1", "/media/usb2", nullptr, nullptr);
    EXPECT_EQ(manager->changeVolumeLabel("/dev/sdb1", "X"), 15u);
}

TEST_F(Devices, DestroyingTheManagerRemovesEveryLink) {
    manager->addDevice("/dev/sda1", "/media/usb1", "vfat", "A");
    manager->addDevice("/dev/sdb1", "/media/cd", "iso9660", "B");
    EXPECT_TRUE(isLink(storage() + "B_cd"));
    // This runs the manager's destructor while the folder still exists. The emptiness check counts
    // links too, whether or not their targets exist.
    manager.reset();
    EXPECT_TRUE(std::filesystem::is_empty(storage()));
}

// An item counts only once its comma is read. Without the last comma "STICK" is dropped, and of
// the three commas after /media/usb2 the first ends that item and the other two give empty ones. A
// line with no comma gives no items.
TEST(HotplugLog, LineItemsNeedTheirComma) {
    struct Case {
        char const* line;
        std::vector<std::string> items;
    } const cases[] = {
        {"connect,/dev/sdb1,/media/usb2,vfat,STICK,",
         {"connect", "/dev/sdb1", "/media/usb2", "vfat", "STICK"}},
        {"connect,/dev/sdb1,/media/usb2,vfat,STICK", {"connect", "/dev/sdb1", "/media/usb2", "vfat"}},
        {"connect,/dev/sdb1,/media/usb2,,,", {"connect", "/dev/sdb1", "/media/usb2", "", ""}},
        {"nothing", {}},
        {"", {}},
        {",", {""}},
    };
    for (auto const& c : cases) {
        // The old content must be cleared even when the line yields nothing.
        std::vector<std::string> items = {"stale"};
        StorageDeviceManager::getHotplugLogLineItems(items, c.line);
        EXPECT_EQ(items, c.items) << c.line;
    }
}

TEST(HotplugLog, RecordsFromItems) {
    Record r;
    StorageDeviceManager::setConnectionRecordFromHotplugLogLineItems(
        r, {"connect", "/dev/a", "/media/a", "vfat", "L"});
    EXPECT_TRUE(r.connected);
    EXPECT_EQ(r.devicePath, "/dev/a");
    EXPECT_EQ(r.mountPoint, "/media/a");
    EXPECT_EQ(r.fileSystemType, "vfat");
    EXPECT_EQ(r.volumeLabel, "L");
    Record gone;
    // Two items are enough for a removal; the fields not given stay empty.
    StorageDeviceManager::setConnectionRecordFromHotplugLogLineItems(gone, {"remove", "/dev/a"});
    EXPECT_FALSE(gone.connected);
    EXPECT_EQ(gone.devicePath, "/dev/a");
    EXPECT_EQ(gone.mountPoint, "");
    Record one;
    // A connect without a device path is not taken as a connection.
    StorageDeviceManager::setConnectionRecordFromHotplugLogLineItems(one, {"connect"});
    EXPECT_FALSE(one.connected);
    EXPECT_EQ(one.devicePath, "");
}

TEST_F(Devices, ReplayOfTheLog) {
    writeLog("connect,/dev/sdb1,/media/usb2,vfat,STICK,\n"
             "connect,/dev/sdc1,/media/usb3,vfat,GONE,\n"
             "connect,/dev/sdd1,/media/usb4,vfat,NOCOMMA\n"
             "connect,/dev/sde1,/media/usb5,,,\n"
             "connect,/dev/sdf1,/mnt/x,vfat,L,\n"
             "disconnect,/dev/sdc1,\n"
             "garbage\n");
    // Seven lines leave four devices. GONE is added and then disconnected, and "garbage" has no
    // comma and so no items. NOCOMMA loses its label but keeps its type, giving "usb4", whereas an
    // empty type counts as no file system and gives "unknown device (usb5)".
    StorageDeviceManager replayed(storage().c_str(), (dir / "log").c_str());
    std::vector<std::string> got;
    for (auto const& d : replayed.getDevices())
        got.push_back(d->getName());
    EXPECT_EQ(got, (std::vector<std::string>{"STICK_usb2", "usb4", "unknown device (usb5)", "L_"}));
    EXPECT_TRUE(isLink(storage() + "STICK_usb2"));
    EXPECT_FALSE(isLink(storage() + "GONE_usb3"));
    EXPECT_EQ(linkTarget(storage() + "L_"), "/mnt/x");
}

TEST_F(Devices, UntrustedLogIsNotRead) {
    std::string const line = "connect,/dev/sdb1,/media/usb2,vfat,STICK,\n";
    writeLog(line, 0620); // group-writable
    // The temporary manager is gone at the end of this statement, so nothing it did carries over
    // to the next check.
    EXPECT_EQ(StorageDeviceManager(storage().c_str(), (dir / "log").c_str()).getDeviceSum(), 0u);
    writeLog(line, 0602); // world-writable
    EXPECT_EQ(StorageDeviceManager(storage().c_str(), (dir / "log").c_str()).getDeviceSum(), 0u);
    writeLog(line, 0644);
    ASSERT_EQ(::symlink((dir / "log").c_str(), (dir / "link").c_str()), 0);
    // The log behind the link has an accepted mode by now, so the refusal is due to the link
    // itself.
    EXPECT_EQ(StorageDeviceManager(storage().c_str(), (dir / "link").c_str()).getDeviceSum(), 0u);
    std::filesystem::create_directories(dir / "folder");
    EXPECT_EQ(StorageDeviceManager(storage().c_str(), (dir / "folder").c_str()).getDeviceSum(), 0u);
    // The same text is read once the path is a regular file that only its owner can write, which
    // shows that the zeros above did not come from the content.
    EXPECT_EQ(StorageDeviceManager(storage().c_str(), (dir / "log").c_str()).getDeviceSum(), 1u);
}

TEST_F(Devices, RecordReaderAndLongLines) {
    EXPECT_EQ(StorageDeviceManager::getConnectionRecordFromHotplugLog(*std::make_unique<Record>(), nullptr),
              15u);
    // A line longer than the limit keeps its first 254 characters only.
    std::string label(300, 'L');
    // The text before the label takes 35 characters, so 219 of the 300 L's fit into the 254 and
    // the closing comma does not.
    writeLog("connect,/dev/sdb1,/media/usb2,vfat," + label + ",\nconnect,/dev/sdc1,/media/usb3,vfat,S,\n");
    HotplugLogReader log((dir / "log").c_str());
    ASSERT_TRUE(log.isOpen());
    Record r;
    EXPECT_EQ(StorageDeviceManager::getConnectionRecordFromHotplugLog(r, &log), 1u);
    EXPECT_EQ(r.volumeLabel, ""); // its comma was cut off
    EXPECT_EQ(r.fileSystemType, "vfat");
    EXPECT_EQ(StorageDeviceManager::getConnectionRecordFromHotplugLog(r, &log), 1u);
    // The cut-off rest of the long line is skipped, so this read starts at the second line and not
    // in the middle of the first.
    EXPECT_EQ(r.devicePath, "/dev/sdc1");
    // At the end of the log the record is cleared as well, so values from the previous line cannot
    // be mistaken for a new entry.
    EXPECT_EQ(StorageDeviceManager::getConnectionRecordFromHotplugLog(r, &log), 15u);
    EXPECT_FALSE(r.connected);
    EXPECT_EQ(r.devicePath, "");
}
