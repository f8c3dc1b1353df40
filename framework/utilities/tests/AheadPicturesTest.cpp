// Pictures decoded ahead of the user's next actions: only once the window
// has been painted, one picture a turn of the event loop, none twice, and
// nothing more once the loop is left.
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QtCore/qtestsupport_core.h>
#include <QCoreApplication>
#include <QDirIterator>
#include <QEvent>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

namespace pictures = NS_Utilities_tollan::testing;

// Distinct resource pictures of Qt's own styles, first of their contents.
QStringList stylePictures(int count)
{
    QStringList paths;
    std::set<QByteArray> contents;
    QDirIterator files(QStringLiteral(":/qt-project.org/styles/commonstyle/images"), {QStringLiteral("*.png")},
                       QDir::Files);
    while (files.hasNext() && paths.size() < count) {
        const QString path = files.next();
        if (path.contains(u'@'))
            continue;
        if (contents.insert(QResource(path).uncompressedData()).second)
            paths << path;
    }
    return paths;
}

// Runs the event loop until done, or false at the deadline.
bool runUntil(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, test_deadline::kMustComeMs);
}

// Nothing queued or waiting, and none of paths cached.
void startClean(const QStringList& paths)
{
    ASSERT_TRUE(runUntil([] { return pictures::picturesQueuedAhead() == 0; }));
    for (const QString& path : paths)
        NS_Utilities_tollan::sharedPicture(path);
    QPixmapCache::clear();
    ASSERT_EQ(pictures::prefetchedPicturesWaiting(), 0);
}

// Counts the paints a widget gets.
class WindowPaints : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(AheadPictures, DecodedOnlyAfterTheWindowsFirstPaintOneATurn)
{
    const QStringList paths = stylePictures(4);
    ASSERT_EQ(paths.size(), 4);
    startClean(paths);
    QWidget window;
    window.resize(60, 40);
    WindowPaints counter;
    window.installEventFilter(&counter);
    NS_Utilities_tollan::decodePicturesAhead(&window, paths);
    EXPECT_EQ(pictures::picturesQueuedAhead(), 4);
    // Turns of the loop before the window is painted decode nothing.
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(pictures::picturesQueuedAhead(), 4);
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 0);

    // A probe beating at every turn of the loop sees the queue go down by one
    // picture at a time, and only after the paint.
    std::vector<int> seen;
    int paintsAtFirstDecode = -1;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        seen.push_back(pictures::picturesQueuedAhead());
        if (paintsAtFirstDecode < 0 && seen.back() < 4)
            paintsAtFirstDecode = counter.paints;
    });
    probe.start();
    window.show();
    ASSERT_TRUE(runUntil([] { return pictures::picturesQueuedAhead() == 0; }));
    QCoreApplication::processEvents();
    probe.stop();
    EXPECT_GE(paintsAtFirstDecode, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1] - seen[i], 1) << "turn " << i;
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 4);
    // Handed out as decoded, with the pixels of a plain load.
    const int decodedBefore = pictures::picturesDecodedOnAsking();
    for (const QString& path : paths)
        EXPECT_EQ(NS_Utilities_tollan::sharedPicture(path).toImage(), QPixmap(path).toImage());
    EXPECT_EQ(pictures::picturesDecodedOnAsking(), decodedBefore);
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 0);
}

TEST(AheadPictures, APictureMetBeforeItsTurnIsNotDecodedAgain)
{
    const QStringList paths = stylePictures(3);
    ASSERT_EQ(paths.size(), 3);
    startClean(paths);
    // Asked for by a page before its turn, and queued twice.
    const QPixmap asked = NS_Utilities_tollan::sharedPicture(paths.at(2));
    QWidget window;
    window.resize(60, 40);
    NS_Utilities_tollan::decodePicturesAhead(&window, {paths.at(0), paths.at(2), paths.at(1), paths.at(0)});
    window.show();
    ASSERT_TRUE(runUntil([] { return pictures::picturesQueuedAhead() == 0; }));
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 2);
    const int decodedBefore = pictures::picturesDecodedOnAsking();
    EXPECT_EQ(NS_Utilities_tollan::sharedPicture(paths.at(2)).cacheKey(), asked.cacheKey());
    for (const QString& path : {paths.at(0), paths.at(1)})
        EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(path).isNull());
    EXPECT_EQ(pictures::picturesDecodedOnAsking(), decodedBefore);
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 0);
}

TEST(AheadPictures, LeavingTheEventLoopDropsWhatIsLeft)
{
    const QStringList paths = stylePictures(5);
    ASSERT_EQ(paths.size(), 5);
    startClean(paths);
    QWidget window;
    window.resize(60, 40);
    NS_Utilities_tollan::decodePicturesAhead(&window, paths);
    // The loop is left with the window's first paint, before the turns. Left
    // by exit, not quit: a quit closes every window of the program for good,
    // and no popup of a later test would open.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    window.show();
    QCoreApplication::exec(); // leaves at once, announcing aboutToQuit
    EXPECT_EQ(pictures::picturesQueuedAhead(), 0);
    const int decoded = pictures::prefetchedPicturesWaiting();
    EXPECT_LE(decoded, 1);
    window.update();
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), decoded);
    for (const QString& path : paths)
        NS_Utilities_tollan::sharedPicture(path);
}

TEST(AheadPictures, OtherThreadsQueueNothing)
{
    const QStringList paths = stylePictures(1);
    ASSERT_EQ(paths.size(), 1);
    startClean(paths);
    QWidget window;
    std::thread other([&] { NS_Utilities_tollan::decodePicturesAhead(&window, paths); });
    other.join();
    EXPECT_EQ(pictures::picturesQueuedAhead(), 0);
}

} // namespace
