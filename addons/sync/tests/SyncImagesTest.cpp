// Every picture the add-on's manifest lists is compiled in under ":/img/" with
// the size the manifest gives (the control's geometry times its sub-images).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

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

} // namespace
