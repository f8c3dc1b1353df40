// Picture packs: pictures decoded at build time and read at start. A pack
// that holds serves its pictures without decoding them, with the pixels a
// plain load gives; a damaged one is refused whole and nothing of it is used,
// and one rewritten while in use is left for decoding.
#include "framework/utilities/PicturePack.h"
#include "framework/utilities/PicturePackFormat.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <set>

namespace {

namespace pictures = NS_Utilities_tollan::testing;
using NS_Utilities_tollan::PicturePackEntry;
using NS_Utilities_tollan::PicturePackHeader;

// Distinct resource pictures of Qt's own styles, counted from the end of the
// folder: the other picture tests take theirs from its start.
QStringList lastStylePictures(int count) {
    QStringList paths;
    std::set<QByteArray> contents;
    QDirIterator files(QStringLiteral(":/qt-project.org/styles/commonstyle/images"),
                       {QStringLiteral("*.png")}, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.contains(u'@') && contents.insert(QResource(path).uncompressedData()).second) paths << path;
    }
    return paths.mid(std::max<qsizetype>(0, paths.size() - count));
}

// A picture as the packer holds it: through a pixmap, in the pixmap's format.
QImage heldAsPixmap(const QImage& image) {
    return QPixmap::fromImage(image).toImage();
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
}

TEST(PicturePack, PackedPicturesAreServedFromThePackWithTheirOwnPixels) {
    const QStringList sources = lastStylePictures(2);
    ASSERT_EQ(sources.size(), 2);
    // An opaque picture and ones with see-through pixels, under names no
    // resource has: whatever the editor gets for them comes from the pack.
    QImage opaque(37, 21, QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, qRgb(x * 6, y * 11, (x * y) & 0xFF));
    const QList<std::pair<QString, QImage>> packed = {
        {QStringLiteral(":/tollan-pack-test/opaque.png"), heldAsPixmap(opaque)},
        {QStringLiteral(":/tollan-pack-test/first.png"), heldAsPixmap(QImage(sources.at(0)))},
        {QStringLiteral(":/tollan-pack-test/second.png"), heldAsPixmap(QImage(sources.at(1)))}};
    std::set<int> formats;
    for (const auto& [name, image] : packed)
        formats.insert(int(image.format()));
    ASSERT_EQ(formats, (std::set<int>{int(QImage::Format_RGB32), int(QImage::Format_ARGB32_Premultiplied)}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file =
        writeFile(folder, QStringLiteral("good.pictures"), NS_Utilities_tollan::buildPicturePack(packed));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(NS_Utilities_tollan::usePicturePack(file));
    // The same pack again is the same pack.
    EXPECT_TRUE(NS_Utilities_tollan::usePicturePack(file));

    const int decodedBefore = pictures::picturesDecodedOnAsking();
    for (const auto& [name, image] : packed) {
        SCOPED_TRACE(qPrintable(name));
        const QImage served = NS_Utilities_tollan::sharedPicture(name).toImage();
        EXPECT_EQ(served.format(), image.format());
        EXPECT_EQ(served, image);
        // Read from the pack again once the cache lets it go.
        QPixmapCache::clear();
        EXPECT_EQ(NS_Utilities_tollan::sharedPicture(name).toImage(), image);
    }
    EXPECT_EQ(pictures::picturesDecodedOnAsking(), decodedBefore);
    EXPECT_EQ(heldAsPixmap(QImage(sources.at(0))),
              NS_Utilities_tollan::sharedPicture(packed.at(1).first).toImage());

    // Queued ahead, a packed picture leaves nothing to decode.
    NS_Utilities_tollan::prefetchPictures({packed.at(0).first, packed.at(2).first});
    EXPECT_FALSE(NS_Utilities_tollan::decodeNextPrefetchedPicture());
    EXPECT_EQ(pictures::prefetchedPicturesWaiting(), 0);
}

TEST(PicturePack, ADamagedPackIsRefusedWholeAndItsPicturesAreDecodedAsBefore) {
    const QStringList sources = lastStylePictures(4).mid(2);
    ASSERT_EQ(sources.size(), 2);
    const QList<std::pair<QString, QImage>> pictures = {{sources.at(0), heldAsPixmap(QImage(sources.at(0)))},
                                                        {sources.at(1), heldAsPixmap(QImage(sources.at(1)))}};
    const QByteArray good = NS_Utilities_tollan::buildPicturePack(pictures);
    ASSERT_FALSE(good.isEmpty());
    auto header = [](QByteArray& pack) { return reinterpret_cast<PicturePackHeader*>(pack.data()); };
    auto entry = [](QByteArray& pack, int i) {
        return reinterpret_cast<PicturePackEntry*>(pack.data() + sizeof(PicturePackHeader)) + i;
    };
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"empty", [](QByteArray& pack) { pack.clear(); }},
        {"shorter than its header", [](QByteArray& pack) { pack.truncate(sizeof(PicturePackHeader) - 1); }},
        {"cut short", [](QByteArray& pack) { pack.chop(64); }},
        {"another magic", [&](QByteArray& pack) { header(pack)->magic[7] = '2'; }},
        {"a longer file than said", [&](QByteArray& pack) { header(pack)->fileBytes -= 1; }},
        {"an index past the end", [&](QByteArray& pack) { header(pack)->count = 0x7FFFFFFF; }},
        {"rows past the end",
         [&](QByteArray& pack) { entry(pack, 1)->dataOffset = quint64(pack.size()) - 4; }},
        {"rows far past the end", [&](QByteArray& pack) { entry(pack, 1)->dataOffset = ~quint64(0) - 3; }},
        {"a row narrower than the picture", [&](QByteArray& pack) { entry(pack, 0)->bytesPerLine -= 4; }},
        {"a height past the rows", [&](QByteArray& pack) { entry(pack, 0)->height = 0xFFFFFFFF; }},
        {"an empty picture", [&](QByteArray& pack) { entry(pack, 0)->width = 0; }},
        {"a format not a pixmap's",
         [&](QByteArray& pack) { entry(pack, 1)->format = QImage::Format_Indexed8; }},
        {"a name past the end", [&](QByteArray& pack) { entry(pack, 1)->nameOffset = 0xFFFFFFF0u; }},
        {"a misaligned row", [&](QByteArray& pack) { entry(pack, 0)->dataOffset += 2; }},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int number = 0;
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        QByteArray pack = good;
        damaged.damage(pack);
        const QString file = writeFile(folder, QStringLiteral("damaged-%1.pictures").arg(++number), pack);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_FALSE(NS_Utilities_tollan::usePicturePack(file));
        // Its pictures are decoded by their askers, with their own pixels.
        QPixmapCache::clear();
        const int decodedBefore = pictures::picturesDecodedOnAsking();
        for (const auto& [path, image] : pictures)
            EXPECT_EQ(NS_Utilities_tollan::sharedPicture(path).toImage(), image);
        EXPECT_EQ(pictures::picturesDecodedOnAsking() - decodedBefore, 2);
    }
    EXPECT_FALSE(NS_Utilities_tollan::usePicturePack(folder.filePath(QStringLiteral("missing.pictures"))));
}

// A pack rewritten in place while in use (a plain cp over it), cut short or
// with other bytes of the same length: what it served stays whole (a pixmap
// over a mapping cut short takes the process down at its next paint), and its
// pictures are decoded from their resources from then on.
TEST(PicturePack, APackRewrittenInUseIsLeftAndWhatItServedStays) {
    const QStringList sources = lastStylePictures(6).mid(0, 2);
    ASSERT_EQ(sources.size(), 2);
    const QList<std::pair<QString, QImage>> pictures = {{sources.at(0), heldAsPixmap(QImage(sources.at(0)))},
                                                        {sources.at(1), heldAsPixmap(QImage(sources.at(1)))}};
    // A large picture first, so that the others' rows lie pages past a cut.
    QImage large(128, 128, QImage::Format_RGB32);
    large.fill(qRgb(1, 2, 3));
    const QByteArray good = NS_Utilities_tollan::buildPicturePack(
        QList<std::pair<QString, QImage>>{{QStringLiteral(":/tollan-pack-test/large.png"), large}} + pictures);
    ASSERT_FALSE(good.isEmpty());
    QByteArray sameLength = good;
    auto* entry = reinterpret_cast<PicturePackEntry*>(sameLength.data() + sizeof(PicturePackHeader));
    ASSERT_GE(entry[1].dataOffset, 8192u);
    for (quint64 at = entry->dataOffset; at < quint64(sameLength.size()); ++at)
        sameLength[qsizetype(at)] = char(~sameLength[qsizetype(at)]);
    const struct {
        const char* name;
        QByteArray bytes;
    } rewrites[] = {{"cut short", good.left(100)}, {"other bytes of the same length", sameLength}};
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int number = 0;
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.name);
        const QString file = writeFile(folder, QStringLiteral("rewritten-%1.pictures").arg(++number), good);
        ASSERT_FALSE(file.isEmpty());
        // Written a while ago, as an installed pack is.
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::ReadWrite));
            ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        QPixmapCache::clear();
        ASSERT_TRUE(NS_Utilities_tollan::usePicturePack(file));
        const int decodedBefore = pictures::picturesDecodedOnAsking();
        const QPixmap served = NS_Utilities_tollan::sharedPicture(pictures.at(0).first);
        ASSERT_EQ(pictures::picturesDecodedOnAsking(), decodedBefore);

        // The same file, truncated and written again.
        QFile again(file);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(again.write(rewrite.bytes), rewrite.bytes.size());
        again.close();

        EXPECT_EQ(served.toImage(), pictures.at(0).second);
        QPixmapCache::clear();
        for (const auto& [path, image] : pictures)
            EXPECT_EQ(NS_Utilities_tollan::sharedPicture(path).toImage(), image);
        EXPECT_EQ(pictures::picturesDecodedOnAsking() - decodedBefore, 2);
    }
}

// Rows kept longer than a picture's width (the format allows it; the packer
// writes none) come back pixel for pixel, without the padding.
TEST(PicturePack, RowsWithPaddingAreReadWithoutIt) {
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, qPremultiply(qRgba(10 * x, 20 * y, 30, 200)));
    const QString name = QStringLiteral(":/tollan-pack-test/padded.png");
    QByteArray pack = NS_Utilities_tollan::buildPicturePack({{name, picture}});
    ASSERT_FALSE(pack.isEmpty());
    // The same rows again at the end, 16 bytes apart.
    const quint64 at = quint64(pack.size());
    for (int y = 0; y < 2; ++y)
        pack += QByteArray(reinterpret_cast<const char*>(picture.constScanLine(y)), 12) + QByteArray(4, '\xEE');
    auto* entry = reinterpret_cast<PicturePackEntry*>(pack.data() + sizeof(PicturePackHeader));
    entry->dataOffset = at;
    entry->bytesPerLine = 16;
    reinterpret_cast<PicturePackHeader*>(pack.data())->fileBytes = quint64(pack.size());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString refusal;
    const std::unique_ptr<NS_Utilities_tollan::PicturePack> reader =
        NS_Utilities_tollan::PicturePack::open(writeFile(folder, QStringLiteral("padded.pictures"), pack), refusal);
    ASSERT_NE(reader, nullptr) << qPrintable(refusal);
    EXPECT_EQ(reader->paths(), QStringList{name});
    EXPECT_EQ(reader->picture(name), picture);
    EXPECT_TRUE(reader->picture(QStringLiteral(":/tollan-pack-test/other.png")).isNull());
}

TEST(PicturePack, OnlyAPixmapsOwnFormatsArePacked) {
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.fill(0);
    EXPECT_TRUE(NS_Utilities_tollan::buildPicturePack({{QStringLiteral(":/a.png"), indexed}}).isEmpty());
    EXPECT_TRUE(NS_Utilities_tollan::buildPicturePack({{QStringLiteral(":/b.png"), QImage()}}).isEmpty());
    // Nothing at all is a pack of nothing, which holds.
    const QByteArray none = NS_Utilities_tollan::buildPicturePack({});
    ASSERT_GE(none.size(), qsizetype(sizeof(PicturePackHeader)));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(
        NS_Utilities_tollan::usePicturePack(writeFile(folder, QStringLiteral("none.pictures"), none)));
}

} // namespace
