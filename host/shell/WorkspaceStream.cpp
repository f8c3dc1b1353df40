/*
 * Turns window records into a flat run of QVariants and back. Writing and reading share
 * isStorableType, so private data that passes the one passes the other. Reading checks each
 * value's type before decoding it, and the first failure is kept in the stream's status, which
 * refuses further values.
 */
#include "WorkspaceStream.h"

#include "framework/utilities/Utilities.h"

#include <QIODevice>
#include <QMetaType>

namespace NS_Workspace_tollan {

namespace {

// Reads one QVariant after checking its type word, so that no container or
// user type (whose counts would be trusted) is ever read.
bool workspaceReadValue(QDataStream& stream, QVariant& value)
{
    quint32 type = 0;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Peeking leaves the type word in the stream, as the extraction below reads it again.
    if (!NS_Utilities_tollan::peekVariantTypeId(stream, type)) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    if (!isStorableType(int(type))) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    stream >> value;
    return stream.status() == QDataStream::Ok;
}

// An invalid value fits any type, so a record may lack its geometry or state.
bool workspaceFitsAs(const QVariant& value, int metaTypeId)
{
    return !value.isValid() || value.metaType().id() == metaTypeId;
}

} // namespace

bool isStorableType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::QByteArray:
    case QMetaType::QRect:
    case QMetaType::QSize:
    case QMetaType::QPoint:
        return true;
    default:
        // Negative ids are refused before the cast, which would turn -1 into 4294967295.
        return metaTypeId >= 0 && NS_Utilities_tollan::isPlainVariantType(quint32(metaTypeId));
    }
}

bool isStorable(const QVariant& value)
{
    return !value.isValid() || isStorableType(value.metaType().id());
}

void writeRecord(QDataStream& stream, const Record& record)
{
    stream << QVariant(record.key) << QVariant(record.geometry)
           << (isStorable(record.privateData) ? record.privateData : QVariant()) << QVariant(record.windowState);
}

void writeEndRecord(QDataStream& stream)
{
    stream << QVariant() << QVariant() << QVariant() << QVariant();
}

bool readRecords(QDataStream& stream, QList<QVariant>& values)
{
    for (;;) {
        // Collected here first and appended only when all four pass, so the list's size stays a
        // multiple of four.
        QVariant record[kValuesPerRecord];
        for (QVariant& value : record) {
            if (!workspaceReadValue(stream, value))
                return false;
        }
        const QVariant& key = record[0];
        if (!key.isValid() || key.toString().isEmpty())
            return true;
        if (key.metaType().id() != QMetaType::QString || !workspaceFitsAs(record[1], QMetaType::QRect)
            || !workspaceFitsAs(record[3], QMetaType::Int)) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        for (const QVariant& value : record)
            values.append(value);
    }
}

} // namespace NS_Workspace_tollan
