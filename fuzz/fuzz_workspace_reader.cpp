// The workspace of open editor windows as a host document carries it: the first
// input byte picks the data stream's byte order (bit 0); the rest is the run of
// window records. They are read the way the window server reads them.
//
// Checked: the reader keeps four values per whole record, each of the kinds a
// workspace holds (a non-empty key text, a rectangle, plain private data, an
// integer state); it reports the end record exactly when the stream is still
// sound; it never reads past the input; and the records it kept, written again,
// read back the same and end with the end record.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "host/shell/WorkspaceStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include <cstring>

namespace {

using tollan_fuzz::check;
namespace Ws = NS_Workspace_tollan;

bool workspaceFuzzKind(const QVariant& value, int metaTypeId)
{
    return !value.isValid() || value.metaType().id() == metaTypeId;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        tollan_fuzz::formatQtMessagesIntoNothing();
        return true;
    }();
    (void)once;
    if (size == 0)
        return 0;
    const QDataStream::ByteOrder order = (data[0] & 1) ? QDataStream::LittleEndian : QDataStream::BigEndian;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    stream.setVersion(Ws::kStreamVersion);
    stream.setByteOrder(order);

    QList<QVariant> values;
    const bool ended = Ws::readRecords(stream, values);
    check(ended == (stream.status() == QDataStream::Ok), "end record reported exactly on a sound stream");
    check(buffer.pos() <= bytes.size(), "read within the input");
    check(values.size() % Ws::kValuesPerRecord == 0, "four values per record");
    for (qsizetype i = 0; i < values.size(); i += Ws::kValuesPerRecord) {
        check(values[i].metaType().id() == QMetaType::QString && !values[i].toString().isEmpty(), "key text");
        check(workspaceFuzzKind(values[i + 1], QMetaType::QRect), "geometry a rectangle");
        check(Ws::isStorable(values[i + 2]), "plain private data");
        check(workspaceFuzzKind(values[i + 3], QMetaType::Int), "state an integer");
    }

    // What was kept writes and reads back the same.
    QByteArray again;
    {
        QDataStream out(&again, QIODevice::WriteOnly);
        out.setVersion(Ws::kStreamVersion);
        out.setByteOrder(order);
        for (qsizetype i = 0; i < values.size(); i += Ws::kValuesPerRecord) {
            Ws::Record record{values[i].toString(), values[i + 1].toRect(), values[i + 2], values[i + 3].toInt()};
            Ws::writeRecord(out, record);
        }
        Ws::writeEndRecord(out);
    }
    QDataStream in(again);
    in.setVersion(Ws::kStreamVersion);
    in.setByteOrder(order);
    QList<QVariant> reread;
    check(Ws::readRecords(in, reread), "rewritten records end with the end record");
    check(in.atEnd(), "rewritten records read to their end");
    check(reread.size() == values.size(), "same number of values after a rewrite");
    for (qsizetype i = 0; i < values.size(); i += Ws::kValuesPerRecord) {
        check(reread[i] == values[i], "same key after a rewrite");
        check(reread[i + 1].toRect() == values[i + 1].toRect(), "same geometry after a rewrite");
        check(reread[i + 3].toInt() == values[i + 3].toInt(), "same state after a rewrite");
        const QVariant& a = reread[i + 2];
        const QVariant& b = values[i + 2];
        check(a.metaType() == b.metaType(), "same private data kind after a rewrite");
        // Doubles compared by their bits: a NaN is not equal to itself.
        if (b.metaType().id() == QMetaType::Double) {
            const double x = a.toDouble();
            const double y = b.toDouble();
            check(std::memcmp(&x, &y, sizeof x) == 0, "same double after a rewrite");
        } else {
            check(a == b, "same private data after a rewrite");
        }
    }
    return 0;
}
