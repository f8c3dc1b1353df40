// The picture packer: decodes pictures drawn by the image generator into the
// pixel format a pixmap keeps them in, and writes them as one pack whose
// pictures the editor reads at start instead of decoding them.
// Usage: tollan_picturepack <pack> <images folder> <resource prefix> <name>...
// A picture "<name>" is read from "<images folder>/<name>.png" and packed
// under the resource path "<resource prefix><name>.png".
#include "framework/utilities/PicturePackFormat.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr,
                     "usage: tollan_picturepack <pack> <images folder> <resource prefix> <name>...\n");
        return 2;
    }
    QList<std::pair<QString, QImage>> pictures;
    for (qsizetype i = 4; i < arguments.size(); ++i) {
        const QString file = arguments.at(2) + u'/' + arguments.at(i) + QStringLiteral(".png");
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage decoded = reader.read();
        if (decoded.isNull()) {
            std::fprintf(stderr, "tollan_picturepack: %s: %s\n", qPrintable(file),
                         qPrintable(reader.errorString()));
            return 1;
        }
        // Through a pixmap, as the editor's pictures go: the same format and pixels.
        QImage held = QPixmap::fromImage(decoded).toImage();
        if (!NS_Utilities_tollan::picturePackFormatAccepted(std::uint32_t(held.format())))
            held = held.convertToFormat(held.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
        pictures.append({arguments.at(3) + arguments.at(i) + QStringLiteral(".png"), held});
    }
    const QByteArray pack = NS_Utilities_tollan::buildPicturePack(pictures);
    QSaveFile out(arguments.at(1));
    if (pack.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(pack) != pack.size() ||
        !out.commit()) {
        std::fprintf(stderr, "tollan_picturepack: cannot write %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    return 0;
}
