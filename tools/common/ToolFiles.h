#pragma once
// What the build-time tools share about the files they read and write: a JSON
// description is an object, refused with its file and the byte where it
// breaks; a file is written only when its bytes change, so the build redoes
// only what a change reaches; a depfile names what an output was made from.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace tollan_tools {

// The JSON object in path; false with the reason in error.
inline bool readJsonObject(const QString& path, QJsonObject& object, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("%1: %2 at byte %3").arg(path, parse.errorString()).arg(parse.offset);
        return false;
    }
    object = document.object();
    return true;
}

// Writes bytes to path (atomically) unless the file holds them already; false
// with the reason in error.
inline bool writeChanged(const QString& path, const QByteArray& bytes, QString& error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes)
        return true;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// A program's arguments after its name.
inline QStringList arguments(int argc, char** argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// A depfile as make reads it: the target, then what it was made from.
inline QByteArray depfile(const QString& target, const QStringList& inputs)
{
    auto escaped = [](const QString& path) { return QString(path).replace(QLatin1Char(' '), QLatin1String("\\ ")); };
    QByteArray text = escaped(target).toUtf8() + ':';
    for (const QString& input : inputs)
        text += " \\\n  " + escaped(QFileInfo(input).absoluteFilePath()).toUtf8();
    return text + '\n';
}

} // namespace tollan_tools
