// Every picture the add-on's manifest lists is compiled in under ":/img/" with
// the size the manifest gives (the control's geometry times its sub-images).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

TEST(SyncImages, EveryManifestRowLoadsWithItsSize) {
    const QString manifestPath = QStringLiteral(TOLLAN_SYNC_MANIFEST);
    QFile file(manifestPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(manifestPath);
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("images")).toArray();
    ASSERT_FALSE(rows.isEmpty());
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString path = QStringLiteral(":/img/") + row.value(QStringLiteral("path")).toString();
        SCOPED_TRACE(qPrintable(path));
        const QJsonArray size = row.value(QStringLiteral("size")).toArray();
        const QPixmap picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
    }
}

// The bar's state strips are three rows of the 571 x 35 bar.
TEST(SyncImages, BarStripsAreThreeRowsOfTheBar) {
    for (const char* name : {"nbqe_bar_sending.png", "nbqe_bar_receiving.png", "nbqe_bar_sync_rato.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(QPixmap(QStringLiteral(":/img/") + QLatin1String(name)).size(), QSize(571, 105));
    }
}

// The alert lines keep their own words and go on to the next step; the
// pictures hold the whole sentence (its text runs across most of the line).
TEST(SyncImages, AlertsSayWhatToDoNext) {
    QFile file(QStringLiteral(TOLLAN_SYNC_MANIFEST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("images")).toArray();
    const std::pair<const char*, const char*> alerts[] = {
        {"nbqe_txt_alert_setup.png", "A chosen port is missing"},
        {"nbqe_txt_alert_2_setup.png", "No port is chosen"},
        {"nbqe_txt_alert_bulk.png", "No port is chosen"},
        {"nbqe_txt_alert_3_bulk.png", "The instrument does not answer"},
        {"nbqe_txt_alert_4_bulk.png", "A chosen port is missing"},
    };
    for (const auto& [path, words] : alerts) {
        SCOPED_TRACE(path);
        QString label;
        for (const QJsonValue& value : rows)
            if (value.toObject().value(QStringLiteral("path")).toString() == QLatin1String(path))
                label = value.toObject().value(QStringLiteral("labels")).toArray().at(0).toString();
        EXPECT_TRUE(label.startsWith(QLatin1String(words))) << qPrintable(label);
        EXPECT_TRUE(label.endsWith(QLatin1String("in Setup"))) << qPrintable(label);
        // White text on the alert's colour: its columns span most of the line.
        const QImage picture = QImage(QStringLiteral(":/img/") + QLatin1String(path)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        int first = picture.width();
        int last = -1;
        for (int y = 3; y < picture.height() - 3; ++y)
            for (int x = 4; x < picture.width() - 4; ++x) {
                const QRgb p = picture.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        EXPECT_GT(last - first, picture.width() * 6 / 10);
    }
}

} // namespace
