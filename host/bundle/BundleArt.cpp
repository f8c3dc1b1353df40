// Draws the bundle's images that no artwork exists for: the start-up splash
// and the menu-bar background, plain and legible, into the folder given.
//   tollan_bundle_art <resources folder>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QString>

#include <cstdio>

namespace {

// Main turns its single folder argument into a directory, then paints each picture into an
// in-memory QImage and passes it to one saving routine that reports failure on stderr. The two
// painting functions share only this title text. The exit code is 0 when both images are written,
// 1 when the folder or an image fails, and 2 for a wrong argument count.
constexpr char kBundleArtTitle[] = "NEBLA-TOLLAN";

QImage bundleArtSplash()
{
    QImage image(1014, 679, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, image.height());
    background.setColorAt(0, QColor(0x1E, 0x24, 0x2E));
    background.setColorAt(1, QColor(0x0A, 0x0C, 0x10));
    painter.fillRect(image.rect(), background);
    painter.setPen(QPen(QColor(0x6A, 0x7A, 0x8E), 2));
    // drawRect puts its far edges at x + width, so the right line falls at 12 + 989 = 1001, as far
    // from the last column, 1013, as the left line is from column 0.
    painter.drawRect(image.rect().adjusted(12, 12, -13, -13));

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(72);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0xF0, 0xF2, 0xF5));
    painter.drawText(QRect(0, 220, image.width(), 120), Qt::AlignCenter, QString::fromLatin1(kBundleArtTitle));

    QFont subtitle(QStringLiteral("Sans Serif"));
    subtitle.setPixelSize(24);
    painter.setFont(subtitle);
    painter.setPen(QColor(0xA8, 0xB4, 0xC4));
    painter.drawText(QRect(0, 340, image.width(), 40), Qt::AlignCenter, QStringLiteral("Editor"));
    return image;
}

QImage bundleArtMenuBar()
{
    // Same size as buildAddOnMenus fixes the menu bar to; a pixmap brush tiles, so a smaller image
    // would repeat there.
    QImage image(1014, 24, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 0, image.height());
    background.setColorAt(0, QColor(0xE8, 0xEA, 0xEE));
    background.setColorAt(1, QColor(0xC8, 0xCC, 0xD2));
    painter.fillRect(image.rect(), background);
    painter.setPen(QColor(0x90, 0x96, 0xA0));
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(11);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x50, 0x56, 0x60));
    painter.drawText(image.rect().adjusted(0, 0, -10, -1), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromLatin1(kBundleArtTitle));
    return image;
}

// Written whole or not at all, so a failed run leaves no half image behind.
bool bundleArtSave(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit(); a failed encoding skips the commit, and
    // the destructor then discards that file.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "tollan_bundle_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Needed before text can be drawn, and before the count test too, because Qt removes its own
    // options such as -platform from argc.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tollan_bundle_art <resources folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "tollan_bundle_art: cannot make %s\n", argv[1]);
        return 1;
    }
    const bool written = bundleArtSave(bundleArtSplash(), folder.filePath(QStringLiteral("nbqe_startup.png"))) &&
                         bundleArtSave(bundleArtMenuBar(), folder.filePath(QStringLiteral("nbqe_bak_menu_bar.png")));
    return written ? 0 : 1;
}
