// The views' pictures: resources with the same bytes under several names
// share one decoded picture, and every name still shows what it decodes to
// on its own.
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QResource>
#include <QTemporaryDir>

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
        {":/img/editor/nbqe_bak_sys_efct_mul.png", ":/img/editor/nbqe_bak_sys_efct_voi.png", true},
        // A bipolar knob's arc starts at the top, the other's at the start.
        {":/img/common/nbqe_knb_s_center.png", ":/img/common/nbqe_knb_s_left.png", false},
        {":/img/mixer/nbqe_bar_par_on_l.png", ":/img/mixer/nbqe_bar_mul_on_l.png", false},
        {":/img/mixer/nbqe_bak_part_mix_l.png", ":/img/mixer/nbqe_bak_voi_mix_l.png", false},
        // The large and the small mixer across the window: their column headers differ.
        {":/img/mixer/nbqe_bak_part_mix_l.png", ":/img/mixer/nbqe_bak_part_mix_op.png", false},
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

} // namespace
