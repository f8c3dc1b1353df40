#pragma once
// The words the image generator writes on a picture's frames, as an add-on's
// images/manifest.json gives them: tests hold what a page shows beside a
// picture to the words the picture is drawn with.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tollan_test {

// picture: the manifest's path or the resource (":/img/..."); empty when the
// manifest cannot be read or does not list it.
inline QStringList manifestLabels(const QString& manifest, const QString& picture) {
    QFile file(manifest);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString path = QString(picture).remove(QStringLiteral(":/img/"));
    const QJsonArray images = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("images")).toArray();
    for (const QJsonValue& image : images) {
        if (image.toObject().value(QStringLiteral("path")).toString() != path) continue;
        QStringList labels;
        for (const QJsonValue& label : image.toObject().value(QStringLiteral("labels")).toArray())
            labels << label.toString();
        return labels;
    }
    return {};
}

} // namespace tollan_test
