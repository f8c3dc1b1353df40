// The window's start pictures: queued when the add-on is loaded, decoded by
// the main thread while it waits for the MIDI ports' first lists, and handed
// out once with the pixels each decodes to on its own.
#include "addons/maineditor/shell/FontSubstitution.h"
#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/tests/SharedEditorCore.h"
#include "framework/utilities/PicturePackFormat.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TInputOutput.h"
#include "host/shell/tests/FakeMidiHost.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>

#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

QByteArray resourceBytes(const QResource& resource)
{
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

namespace prefetch = NS_Utilities_tollan::testing;

// A fake MIDI host and memory behind the owner of the proxies a test makes.
struct ProxyOwner {
    tollan_test::FakeMidiHost host;
    tollan_test::FakeMemory memory;
    tollan_test::FakeOwner owner;
    ProxyOwner()
    {
        owner.memory = &memory;
        owner.host = &host.object;
    }
};

// Decodes what is queued, as a waiting main thread does; how many it decoded.
int decodeQueued()
{
    int decoded = 0;
    while (NS_Utilities_tollan::decodeNextPrefetchedPicture())
        ++decoded;
    return decoded;
}

// Does all the queued work a waiting main thread would do; how many steps.
int doAllStartWork()
{
    int steps = 0;
    while (NS_Utilities_tollan::doNextStartWork())
        ++steps;
    return steps;
}

// Starts from nothing queued or waiting and an empty cache: what an earlier
// test's window queued ahead is dropped too.
void startClean()
{
    prefetch::dropPrefetchedPictures();
    doAllStartWork();
    for (const QString& path : mainEditorAddOn_tollan::startPictures())
        NS_Utilities_tollan::sharedPicture(path);
    QPixmapCache::clear();
    ASSERT_EQ(prefetch::prefetchedPicturesQueued(), 0);
    ASSERT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
}

TEST(StartPictures, PrefetchedPicturesAreHandedOutOnceWithTheirOwnPixels)
{
    // Pictures with and without see-through pixels, a missing one, a file,
    // and one alike in bytes to a picture shared before (served from that one).
    const QString alpha = QStringLiteral(":/img/mixer/nbqe_bak_voicename_s.png");
    const QString opaque = QStringLiteral(":/img/mixer/nbqe_bar_par_on_op.png");
    const QString missing = QStringLiteral(":/img/mixer/no_such_picture.png");
    const QString file = QStringLiteral("/nonexistent/picture.png");
    const QString first = QStringLiteral(":/img/editor/nbqe_bak_sys_efct_mul.png");
    const QString alike = QStringLiteral(":/img/editor/nbqe_bak_sys_efct_voi.png");
    ASSERT_EQ(resourceBytes(QResource(first)), resourceBytes(QResource(alike)));
    startClean();
    const QPixmap shared = NS_Utilities_tollan::sharedPicture(first);

    NS_Utilities_tollan::prefetchPictures({alpha, opaque, missing, file, alike, alpha});
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 5); // the file is not queued
    EXPECT_EQ(decodeQueued(), 2);
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 0);
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 2);
    EXPECT_EQ(NS_Utilities_tollan::sharedPicture(alike).cacheKey(), shared.cacheKey());
    for (const QString& path : {alpha, opaque}) {
        SCOPED_TRACE(qPrintable(path));
        const QPixmap handed = NS_Utilities_tollan::sharedPicture(path);
        ASSERT_FALSE(handed.isNull());
        EXPECT_EQ(handed.toImage(), QPixmap(path).toImage());
        // The same picture a second time, from the cache.
        EXPECT_EQ(NS_Utilities_tollan::sharedPicture(path).cacheKey(), handed.cacheKey());
    }
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    EXPECT_TRUE(NS_Utilities_tollan::sharedPicture(missing).isNull());
}

TEST(StartPictures, APictureAskedForBeforeItIsReachedIsDecodedByTheAskerAndNotAgain)
{
    const QStringList paths = {QStringLiteral(":/img/mixer/nbqe_bak_part_mix_s.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_voi_mix_s.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_s.png")};
    startClean();
    NS_Utilities_tollan::prefetchPictures(paths);
    const QPixmap last = NS_Utilities_tollan::sharedPicture(paths.last());
    EXPECT_EQ(last.toImage(), QPixmap(paths.last()).toImage());
    EXPECT_EQ(decodeQueued(), 2);
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 2);
    EXPECT_EQ(NS_Utilities_tollan::sharedPicture(paths.last()).cacheKey(), last.cacheKey());
    for (const QString& path : paths)
        EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(path).isNull());
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
}

TEST(StartPictures, OtherThreadsNeitherQueueNorDecode)
{
    const QString path = QStringLiteral(":/img/mixer/nbqe_bak_part_mix_m.png");
    startClean();
    bool decodedThere = true;
    std::thread other([&] {
        NS_Utilities_tollan::prefetchPictures({path});
        decodedThere = NS_Utilities_tollan::decodeNextPrefetchedPicture();
    });
    other.join();
    EXPECT_FALSE(decodedThere);
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 0);
    NS_Utilities_tollan::prefetchPictures({path});
    std::thread decoder([&] { decodedThere = NS_Utilities_tollan::decodeNextPrefetchedPicture(); });
    decoder.join();
    EXPECT_FALSE(decodedThere);
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 1);
    EXPECT_EQ(decodeQueued(), 1);
    NS_Utilities_tollan::sharedPicture(path);
}

// The shell's MIDI proxies pause before their first port lists: a main
// thread waiting for them decodes the queued pictures meanwhile, and only
// while the lists are still loading.
TEST(StartPictures, AMainThreadWaitingForAProxysFirstListsDecodesTheQueuedPictures)
{
    using tollan_test::FakeMidiHost;
    const QStringList paths = {QStringLiteral(":/img/mixer/nbqe_bak_voi_mix_op.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_op.png")};
    startClean();
    ProxyOwner fake;
    FakeMidiHost& host = fake.host;
    tollan_test::FakeOwner& owner = fake.owner;
    // The first list is held until the waiter has decoded everything queued
    // (a deadline keeps a broken wait from hanging the test).
    std::atomic<bool> emptiedInTime{false};
    host.duringPortList = [&](bool output) {
        if (output)
            return;
        const auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        while (prefetch::prefetchedPicturesQueued() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        emptiedInTime = prefetch::prefetchedPicturesQueued() == 0;
    };
    NS_Utilities_tollan::prefetchPictures(paths);
    {
        TInputOutput* proxy = new TInputOutput(&owner, &host.output, 0, 1);
        proxy->numberOfPlugs(false);
        EXPECT_TRUE(emptiedInTime);
        EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 2);
        proxy->Release();
    }
    // Lists loaded in place (no pause): nothing to wait for, nothing decoded.
    for (const QString& path : paths)
        NS_Utilities_tollan::sharedPicture(path);
    QPixmapCache::clear();
    host.duringPortList = nullptr;
    NS_Utilities_tollan::prefetchPictures(paths);
    TInputOutput* inPlace = new TInputOutput(&owner, &host.output, 0, 0);
    inPlace->numberOfPlugs(false);
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 2);
    inPlace->Release();
    EXPECT_EQ(decodeQueued(), 2);
    for (const QString& path : paths)
        NS_Utilities_tollan::sharedPicture(path);
}

TEST(StartPictures, QueuedWorkRunsAfterThePicturesOnePieceAStepInItsOrder)
{
    const QStringList paths = {QStringLiteral(":/img/mixer/nbqe_bak_part_mix_s.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_voi_mix_s.png")};
    startClean();
    std::vector<std::string> done;
    NS_Utilities_tollan::queueStartWork([&] {
        done.push_back("first");
        // Work queued by work comes after what was queued before it.
        NS_Utilities_tollan::queueStartWork([&] { done.push_back("third"); });
    });
    NS_Utilities_tollan::queueStartWork([&] { done.push_back("second"); });
    NS_Utilities_tollan::prefetchPictures(paths);

    // The pictures first (queued later, still first), one a step.
    ASSERT_TRUE(NS_Utilities_tollan::doNextStartWork());
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 1);
    ASSERT_TRUE(NS_Utilities_tollan::doNextStartWork());
    EXPECT_EQ(prefetch::prefetchedPicturesQueued(), 0);
    EXPECT_TRUE(done.empty());
    const std::vector<std::vector<std::string>> afterEachStep = {
        {"first"}, {"first", "second"}, {"first", "second", "third"}};
    for (const std::vector<std::string>& expected : afterEachStep) {
        ASSERT_TRUE(NS_Utilities_tollan::doNextStartWork());
        EXPECT_EQ(done, expected);
    }
    EXPECT_FALSE(NS_Utilities_tollan::doNextStartWork());
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 2);
    for (const QString& path : paths)
        NS_Utilities_tollan::sharedPicture(path);
}

TEST(StartPictures, AnOwnersDroppedWorkNeverRunsAndTheRestKeepsItsOrder)
{
    startClean();
    const int first = 1;
    const int second = 2;
    std::vector<std::string> done;
    NS_Utilities_tollan::queueStartWork([&] { done.push_back("first a"); }, &first);
    NS_Utilities_tollan::queueStartWork([&] { done.push_back("second"); }, &second);
    NS_Utilities_tollan::queueStartWork([&] { done.push_back("no owner"); });
    NS_Utilities_tollan::queueStartWork([&] { done.push_back("first b"); }, &first);
    EXPECT_EQ(prefetch::startWorkQueued(), 4);
    // Dropped on another thread, as an owner released there drops its own; no
    // owner drops nothing.
    std::thread other([&] {
        NS_Utilities_tollan::dropStartWork(&first);
        NS_Utilities_tollan::dropStartWork(nullptr);
    });
    other.join();
    EXPECT_EQ(prefetch::startWorkQueued(), 2);
    EXPECT_EQ(doAllStartWork(), 2);
    EXPECT_EQ(done, (std::vector<std::string>{"second", "no owner"}));
    NS_Utilities_tollan::dropStartWork(&second);
    EXPECT_EQ(prefetch::startWorkQueued(), 0);
}

TEST(StartPictures, OtherThreadsNeitherQueueNorDoTheWork)
{
    startClean();
    int runs = 0;
    bool didThere = true;
    std::thread other([&] {
        NS_Utilities_tollan::queueStartWork([&] { ++runs; });
        didThere = NS_Utilities_tollan::doNextStartWork();
    });
    other.join();
    EXPECT_FALSE(didThere);
    EXPECT_EQ(doAllStartWork(), 0);
    NS_Utilities_tollan::queueStartWork([&] { ++runs; });
    std::thread worker([&] { didThere = NS_Utilities_tollan::doNextStartWork(); });
    worker.join();
    EXPECT_FALSE(didThere);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(doAllStartWork(), 1);
    EXPECT_EQ(runs, 1);
}

// After the pictures, the waiting main thread does the queued work too, and
// stops once the lists are in.
TEST(StartPictures, AMainThreadWaitingForAProxysFirstListsDoesTheQueuedWork)
{
    using tollan_test::FakeMidiHost;
    startClean();
    ProxyOwner fake;
    FakeMidiHost& host = fake.host;
    tollan_test::FakeOwner& owner = fake.owner;
    std::atomic<int> runs{0};
    std::atomic<bool> ranInTime{false};
    host.duringPortList = [&](bool output) {
        if (output)
            return;
        const auto deadline = std::chrono::steady_clock::now() + test_deadline::kMustCome;
        while (runs.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ranInTime = runs.load() == 2;
    };
    for (int i = 0; i < 2; ++i)
        NS_Utilities_tollan::queueStartWork([&] { ++runs; });
    TInputOutput* proxy = new TInputOutput(&owner, &host.output, 0, 1);
    proxy->numberOfPlugs(false);
    EXPECT_TRUE(ranInTime);
    proxy->Release();

    // Lists loaded in place: the work waits for a wait.
    host.duringPortList = nullptr;
    NS_Utilities_tollan::queueStartWork([&] { ++runs; });
    TInputOutput* inPlace = new TInputOutput(&owner, &host.output, 0, 0);
    inPlace->numberOfPlugs(false);
    inPlace->Release();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(doAllStartWork(), 1);
    EXPECT_EQ(runs.load(), 3);
}

TEST(StartPictures, TheWindowsStartPicturesAreDistinctResources)
{
    // A renamed picture would be decoded for nothing; one alike to another
    // would be served from that one and its decoding wasted.
    std::set<QByteArray> contents;
    for (const QString& path : mainEditorAddOn_tollan::startPictures()) {
        SCOPED_TRACE(qPrintable(path));
        const QResource resource(path);
        ASSERT_TRUE(resource.isValid());
        EXPECT_TRUE(contents.insert(resourceBytes(resource)).second);
    }
}

TEST(StartPictures, ThePicturesDecodedAfterThePaintAreDistinctAndNoneIsAStartPicture)
{
    // A start picture is decoded before the paint already: decoding it again
    // after would be for nothing, and so would a second name of one content.
    std::set<QByteArray> start;
    for (const QString& path : mainEditorAddOn_tollan::startPictures())
        start.insert(resourceBytes(QResource(path)));
    std::set<QByteArray> contents;
    for (const QString& path : mainEditorAddOn_tollan::aheadPictures()) {
        SCOPED_TRACE(qPrintable(path));
        const QResource resource(path);
        ASSERT_TRUE(resource.isValid());
        EXPECT_EQ(start.count(resourceBytes(resource)), 0u);
        EXPECT_TRUE(contents.insert(resourceBytes(resource)).second);
    }
}

TEST(StartPictures, EveryStartPictureDecodedAheadOrOnAskingIsWhatAPlainLoadGives)
{
    // Decoded in place into the pixmap's format: the same pixels, format and size
    // as a pixmap loaded from the path, whatever the picture's stored format.
    const QStringList paths = mainEditorAddOn_tollan::startPictures();
    std::set<int> storedFormats;
    for (const bool ahead : {true, false}) {
        startClean();
        if (ahead) {
            NS_Utilities_tollan::prefetchPictures(paths);
            ASSERT_EQ(decodeQueued(), int(paths.size()));
        }
        for (const QString& path : paths) {
            SCOPED_TRACE(qPrintable(path + (ahead ? " ahead" : " on asking")));
            storedFormats.insert(int(QImage(path).format()));
            const QImage shared = NS_Utilities_tollan::sharedPicture(path).toImage();
            const QImage plain = QPixmap(path).toImage();
            ASSERT_FALSE(plain.isNull());
            EXPECT_EQ(shared.format(), plain.format());
            EXPECT_EQ(shared.size(), plain.size());
            EXPECT_EQ(shared.devicePixelRatio(), plain.devicePixelRatio());
            EXPECT_EQ(shared, plain);
        }
    }
    // Pictures with and without see-through pixels are among them.
    EXPECT_GE(storedFormats.size(), 2u);
}

TEST(StartPictures, TheBundlesPackHoldsEveryStartPictureAsAPixmapHoldsIt) {
    // Beside the add-ons' folder, where the add-on looks for it when loaded.
    QFile file(QStringLiteral(TOLLAN_ADDONS_FOLDER "/../") +
               QLatin1String(mainEditorAddOn_tollan::kStartPicturePack));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QByteArray pack = file.readAll();
    NS_Utilities_tollan::PicturePackHeader header{};
    ASSERT_GE(pack.size(), qsizetype(sizeof header));
    std::memcpy(&header, pack.constData(), sizeof header);
    ASSERT_EQ(header.fileBytes, quint64(pack.size()));
    ASSERT_LE(sizeof header + header.count * sizeof(NS_Utilities_tollan::PicturePackEntry),
              std::size_t(pack.size()));
    QStringList packed;
    for (quint32 i = 0; i < header.count; ++i) {
        NS_Utilities_tollan::PicturePackEntry entry{};
        std::memcpy(&entry, pack.constData() + sizeof header + i * sizeof entry, sizeof entry);
        const QString path = QString::fromUtf8(pack.constData() + entry.nameOffset, entry.nameBytes);
        SCOPED_TRACE(qPrintable(path));
        packed << path;
        ASSERT_LE(entry.dataOffset + quint64(entry.bytesPerLine) * entry.height, quint64(pack.size()));
        const QImage held(reinterpret_cast<const uchar*>(pack.constData() + entry.dataOffset),
                          int(entry.width), int(entry.height), qsizetype(entry.bytesPerLine),
                          QImage::Format(entry.format));
        const QImage plain = QPixmap(path).toImage();
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(held.format(), plain.format());
        EXPECT_EQ(held, plain);
    }
    // The list and the pack are the same pictures, in the same order.
    EXPECT_EQ(packed, mainEditorAddOn_tollan::startPictures());
}

// The program's shared editor core, in its initial state: what a start attaches.
class StartPicturesWindow : public editor_test::SharedEditorCoreTest {};

TEST_F(StartPicturesWindow, AWindowMadeAndShownAsAtStartAsksForEveryStartPictureAndDecodesNoOther)
{
    // Nothing cached: every picture the window asks for is decoded for it, ahead
    // (the queue) or by the asker.
    startClean();
    NS_MainEditor_tollan::installFontSubstitutions();
    NS_Utilities_tollan::prefetchPictures(mainEditorAddOn_tollan::startPictures());
    EXPECT_EQ(decodeQueued(), int(mainEditorAddOn_tollan::startPictures().size()));
    const int decodedBefore = prefetch::picturesDecodedOnAsking();
    {
        MainEditorIEditorExtensions_tollan window(false, nullptr, nullptr, nullptr, "start",
                                                  Qt::WindowFlags(0x00100000));
        ASSERT_EQ(window.attachMemAPI(editor.core), S_OK);
        window.show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        window.grab();
        // A picture queued but never asked for was decoded for nothing.
        EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
        // One asked for but not queued was decoded after the wait.
        EXPECT_EQ(prefetch::picturesDecodedOnAsking() - decodedBefore, 0);
        window.hide();
    }
    decodeQueued();
}

} // namespace
