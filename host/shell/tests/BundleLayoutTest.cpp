// The bundle the build lays out: the shell finds it from its own library's
// path, whatever the working directory, and the generated images are there
// in their sizes.
#include "framework/utilities/Utilities.h"
#include "host/shell/CompIMPServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#ifndef TOLLAN_TEST_BUNDLE_DIR
#error "the build names the bundle folder for this test"
#endif

namespace {

QString bundleLayoutResources() {
    return QFileInfo(QStringLiteral(TOLLAN_TEST_BUNDLE_DIR "/Resources")).canonicalFilePath();
}

QString bundleLayoutShellResources() {
    const QString identifier = QString::fromLatin1(NS_ShellServices_tollan::kEditorBundleIdentifier);
    return QFileInfo(NS_Utilities_tollan::moduleLocation(&identifier)).canonicalFilePath();
}

TEST(BundleLayoutTest, ShellFindsTheLaidOutBundleFromItsOwnPath) {
    const QString expected = bundleLayoutResources();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(bundleLayoutShellResources(), expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/Plugins")).isDir());

    // Another working directory changes nothing.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QString moved = bundleLayoutShellResources();
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(moved, expected);
}

TEST(BundleLayoutTest, GeneratedImagesHaveTheirSizes) {
    const struct {
        const char* file;
        QSize size;
    } rows[] = {{"nbqe_startup.png", QSize(1014, 679)}, {"nbqe_bak_menu_bar.png", QSize(1014, 24)}};
    const QDir resources(bundleLayoutResources());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const QImage image(resources.filePath(QString::fromLatin1(row.file)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), row.size);
        // Artwork, not an empty canvas: more than one colour.
        const QImage plain = image.convertToFormat(QImage::Format_RGB32);
        bool varied = false;
        for (int y = 0; y < plain.height() && !varied; ++y)
            for (int x = 0; x < plain.width() && !varied; ++x)
                varied = plain.pixel(x, y) != plain.pixel(0, 0);
        EXPECT_TRUE(varied);
    }
}

} // namespace
