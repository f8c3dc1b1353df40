// Copied parameters as a paste brings them (clipboard, undo buffer): the first
// input byte picks the data stream's version and byte order, the rest is the run
// of parameter records. Records are read the way a paste reads them until one is
// refused; a refused record must leave the record it was read into as it was,
// and an accepted one must write and read back the same.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "framework/memapi/ParamInfo.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QtGlobal>

#include <cstring>

namespace {

using tollan_fuzz::check;

constexpr QDataStream::Version versions[] = {
    QDataStream::Qt_4_6, QDataStream::Qt_5_0, QDataStream::Qt_5_15, QDataStream::Qt_6_0, QDataStream::Qt_6_4,
    QDataStream::Qt_4_0, QDataStream::Qt_5_6, QDataStream::Qt_DefaultCompiledVersion,
};

bool allowedType(int typeId) {
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return true;
    default: return false;
    }
}

bool sameRecord(TParamInfo const& a, TParamInfo const& b) {
    // Compared by their bytes: a NaN is not equal to itself as a number.
    return a.block == b.block && a.channel == b.channel && a.parameter == b.parameter && a.value == b.value &&
           a.variant.typeId() == b.variant.typeId() && a.variant.isNull() == b.variant.isNull();
}

QByteArray written(TParamInfo const& info, QDataStream::Version version, QDataStream::ByteOrder order) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out.setByteOrder(order);
    TParamInfoWriter writer(info, nullptr);
    check(writer.write(out), "writing a record that was read failed");
    return bytes;
}


} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatQtMessagesIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    QDataStream::Version const version = versions[data[0] & 7];
    QDataStream::ByteOrder const order = data[0] & 8 ? QDataStream::LittleEndian : QDataStream::BigEndian;
    // Exactly the record bytes, in a buffer of their own.
    QByteArray const bytes(reinterpret_cast<char const*>(data + 1), static_cast<qsizetype>(size - 1));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(version);
    in.setByteOrder(order);

    // One record read into again and again, as a paste of several parameters does.
    TParamInfoReader record(nullptr);
    record.block = 0x1111;
    record.channel = 0x2222;
    record.parameter = 0x3333;
    record.value = 0x44444444;
    for (int i = 0; i < 4096; ++i) {
        TParamInfo const before = record;
        qint64 const at = buffer.pos();
        if (!record.read(in)) {
            check(in.status() != QDataStream::Ok, "a refused record left the stream's status Ok");
            check(sameRecord(record, before), "a refused record changed the record it was read into");
            // A refusal sticks: nothing more is read from a marked stream.
            qint64 const stopped = buffer.pos();
            check(!record.read(in) && buffer.pos() == stopped, "a marked stream was read on");
            check(sameRecord(record, before), "a read from a marked stream changed the record");
            break;
        }
        check(in.status() == QDataStream::Ok, "an accepted record left the stream marked");
        check(buffer.pos() > at, "an accepted record took no bytes");
        check(allowedType(record.variant.typeId()), "a record of a kind no parameter has was accepted");
        check(record.value == static_cast<SINT32>(record.variant.toUInt()), "the integer is not the variant's");

        // Written and read back, the record stays what it is, and so do its bytes.
        QByteArray const once = written(record, version, order);
        QDataStream again(once);
        again.setVersion(version);
        again.setByteOrder(order);
        TParamInfoReader back(nullptr);
        check(back.read(again), "a record written from an accepted one was refused");
        check(again.atEnd(), "reading a written record left bytes over");
        // A record without a value travels as its integer.
        TParamInfo sent = record;
        if (sent.variant.isNull()) sent.variant = QVariant(static_cast<int>(sent.value));
        check(sameRecord(back, sent), "a record read back differs from the one written");
        check(written(back, version, order) == once, "writing a record read back gives other bytes");
        if (buffer.atEnd()) {
            // Past the last record: refused, nothing changed.
            TParamInfo const last = record;
            check(!record.read(in), "a record was read from no bytes");
            check(sameRecord(record, last), "reading past the last record changed the record");
            break;
        }
    }
    return 0;
}
