#pragma once
// The workspace stream: records of four QVariants (editor key, window
// geometry, the page's private data, window state), closed by a record of
// four invalid ones. Readers take only plain value types, so no count read
// from outside bytes decides an allocation.
#include <QDataStream>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

namespace NS_Workspace_tollan {

inline constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
inline constexpr int kValuesPerRecord = 4;

struct Record {
    QString key;
    QRect geometry;
    QVariant privateData;
    int windowState = 0;
};

// True for the value types a workspace may hold: no containers, no user types.
bool isStorableType(int metaTypeId);
bool isStorable(const QVariant& value);

// Writes one record; private data of another type is written as an invalid value.
void writeRecord(QDataStream& stream, const Record& record);
void writeEndRecord(QDataStream& stream);

// Reads records up to the end record and appends four values per record to
// values. True when the end record was read; false when the stream ended or
// held something else first (the records before it are kept, the broken one
// is not).
bool readRecords(QDataStream& stream, QList<QVariant>& values);

} // namespace NS_Workspace_tollan
