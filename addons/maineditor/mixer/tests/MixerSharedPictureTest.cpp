// The views' pictures: resources with the same bytes under several names
// share one decoded picture, and every name still shows what it decodes to
// on its own.
#include "addons/maineditor/shell/MainEditorAddOn.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QTemporaryDir>

#include <set>

namespace {

QByteArray resourceBytes(const QResource& resource)
{
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

// What the path decodes to by itself, outside any cache, in the picture's format.
QImage ownDecoding(const QString& path, QImage::Format format)
{
    QImageReader reader(path);
    return reader.read().convertToFormat(format);
}

TEST(MixerSharedPicture, AlikeResourcesShareOnePictureThatEqualsEachOwnDecoding)
{
    struct Case {
        const char* first;
        const char* second;
        bool alike;
    };
    const Case cases[] = {
        {":/img/mixer/nbqe_bar_par_on_l.png", ":/img/mixer/nbqe_bar_advnet_on_op.png", true},
        {":/img/mixer/nbqe_bak_part_mix_l.png", ":/img/mixer/nbqe_bak_part_mix_op.png", true},
        {":/img/editor/nbqe_bak_arp.png", ":/img/editor/nbqe_bak_lfo.png", true},
        {":/img/common/nbqe_knb_s_center.png", ":/img/common/nbqe_knb_s_left.png", true},
        {":/img/mixer/nbqe_bar_par_on_l.png", ":/img/mixer/nbqe_bar_mul_on_l.png", false},
        {":/img/mixer/nbqe_bak_part_mix_l.png", ":/img/mixer/nbqe_bak_voi_mix_l.png", false},
    };
    for (const Case& c : cases) {
        const QString first = QString::fromLatin1(c.first);
        const QString second = QString::fromLatin1(c.second);
        SCOPED_TRACE(qPrintable(first + QLatin1Char(' ') + second));
        // The table stays true to the pictures the add-on compiles in.
        const QResource firstResource(first), secondResource(second);
        ASSERT_TRUE(firstResource.isValid() && secondResource.isValid());
        ASSERT_EQ(resourceBytes(firstResource) == resourceBytes(secondResource), c.alike);

        const QPixmap one = NS_Utilities_tollan::sharedPicture(first);
        const QPixmap other = NS_Utilities_tollan::sharedPicture(second);
        ASSERT_FALSE(one.isNull());
        ASSERT_FALSE(other.isNull());
        EXPECT_EQ(one.cacheKey() == other.cacheKey(), c.alike);
        EXPECT_EQ(NS_Utilities_tollan::sharedPicture(second).cacheKey(), other.cacheKey());
        const QImage::Format format = one.toImage().format();
        EXPECT_EQ(one.toImage(), ownDecoding(first, format));
        EXPECT_EQ(other.toImage(), ownDecoding(second, other.toImage().format()));
    }
}

TEST(MixerSharedPicture, FilesAndMissingResourcesLoadAsAPlainPixmapDoes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    QImage drawn(7, 5, QImage::Format_RGB32);
    drawn.fill(qRgb(12, 34, 56));
    ASSERT_TRUE(drawn.save(file));

    const QPixmap fromFile = NS_Utilities_tollan::sharedPicture(file);
    EXPECT_EQ(fromFile.toImage().convertToFormat(QImage::Format_RGB32), drawn);
    // A file may change under its name: the next load reads it again.
    drawn.fill(qRgb(200, 100, 0));
    ASSERT_TRUE(drawn.save(file));
    EXPECT_EQ(NS_Utilities_tollan::sharedPicture(file).toImage().convertToFormat(QImage::Format_RGB32), drawn);

    EXPECT_TRUE(NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/mixer/no_such_picture.png")).isNull());
}

namespace prefetch = NS_Utilities_tollan::testing;

// Waits for the worker, then checks what it left to hand out.
void expectWaitingAfterTheWorker(int waiting)
{
    ASSERT_TRUE(prefetch::waitForPrefetchedPictures(60000));
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), waiting);
}

TEST(MixerSharedPicture, PrefetchedPicturesAreHandedOutOnceWithTheirOwnPixels)
{
    // Pictures with and without see-through pixels, a missing one, and one
    // alike in bytes to a picture shared before (served from that one).
    const QString alpha = QStringLiteral(":/img/mixer/nbqe_bak_voicename_s.png");
    const QString opaque = QStringLiteral(":/img/mixer/nbqe_bar_par_on_op.png");
    const QString missing = QStringLiteral(":/img/mixer/no_such_picture.png");
    const QString first = QStringLiteral(":/img/editor/nbqe_bak_arp.png");
    const QString alike = QStringLiteral(":/img/editor/nbqe_bak_lfo.png");
    ASSERT_EQ(resourceBytes(QResource(first)), resourceBytes(QResource(alike)));
    QPixmapCache::clear();
    ASSERT_TRUE(prefetch::waitForPrefetchedPictures(60000));
    ASSERT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    const QPixmap shared = NS_Utilities_tollan::sharedPicture(first);

    NS_Utilities_tollan::prefetchPictures({alpha, opaque, missing, alike});
    expectWaitingAfterTheWorker(3);
    EXPECT_EQ(NS_Utilities_tollan::sharedPicture(alike).cacheKey(), shared.cacheKey());
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 2);
    for (const QString& path : {alpha, opaque}) {
        SCOPED_TRACE(qPrintable(path));
        const QImage handed = NS_Utilities_tollan::sharedPicture(path).toImage();
        ASSERT_FALSE(handed.isNull());
        EXPECT_EQ(handed, QPixmap::fromImage(QImageReader(path).read()).toImage());
        // The same picture a second time, from the cache.
        EXPECT_EQ(NS_Utilities_tollan::sharedPicture(path).toImage(), handed);
    }
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    EXPECT_TRUE(NS_Utilities_tollan::sharedPicture(missing).isNull());
}

TEST(MixerSharedPicture, APictureAskedForBeforeTheWorkerReachesItIsNotLeftWaiting)
{
    const QStringList paths = {QStringLiteral(":/img/mixer/nbqe_bak_part_mix_s.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_voi_mix_s.png"),
                               QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_s.png")};
    QPixmapCache::clear();
    ASSERT_TRUE(prefetch::waitForPrefetchedPictures(60000));
    ASSERT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    NS_Utilities_tollan::prefetchPictures(paths);
    // Queued, being decoded or done: the asker gets the picture either way.
    const QImage last = NS_Utilities_tollan::sharedPicture(paths.last()).toImage();
    EXPECT_EQ(last, QPixmap::fromImage(QImageReader(paths.last()).read()).toImage());
    expectWaitingAfterTheWorker(2);
    for (const QString& path : paths)
        EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(path).isNull());
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
}

TEST(MixerSharedPicture, APictureTheWorkerIsDecodingIsDecodedByTheAskerAndDroppedByTheWorker)
{
    const QString taken = QStringLiteral(":/img/mixer/nbqe_bak_voi_mix_m.png");
    const QString next = QStringLiteral(":/img/mixer/nbqe_bak_advnet_mix_m.png");
    QPixmapCache::clear();
    ASSERT_TRUE(prefetch::waitForPrefetchedPictures(60000));
    ASSERT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
    prefetch::holdPrefetchWorker(true);
    NS_Utilities_tollan::prefetchPictures({taken, next});
    const bool reached = prefetch::waitForPrefetchDecoding(taken, 60000);
    // Held with the picture taken: the main thread must not wait for it.
    const QImage asked = reached ? NS_Utilities_tollan::sharedPicture(taken).toImage() : QImage();
    prefetch::holdPrefetchWorker(false);
    ASSERT_TRUE(reached);
    EXPECT_EQ(asked, QPixmap::fromImage(QImageReader(taken).read()).toImage());
    expectWaitingAfterTheWorker(1);
    EXPECT_FALSE(NS_Utilities_tollan::sharedPicture(next).isNull());
    EXPECT_EQ(prefetch::prefetchedPicturesWaiting(), 0);
}

TEST(MixerSharedPicture, TheWindowsStartPicturesAreDistinctResources)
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

} // namespace
