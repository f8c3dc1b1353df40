/*
 * Writes one parameter's address and value to a data stream and reads them back. A record is three
 * 16-bit numbers, channel, block and parameter in that order, followed by a QVariant, and write()
 * and read() must agree on this layout. Constructors given a stream do their work at once, so the
 * outcome shows in the stream's status. The reader checks the variant's type before decoding it.
 */
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/Utilities.h"

#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMetaType>

namespace {

Q_LOGGING_CATEGORY(lcParamInfo, "tollan.memapi.paraminfo")

// Variant kinds a parameter record may hold. Anything else (lists, maps,
// images) could make the stream reserve memory for counts it read from
// outside, so it is refused before the variant is read.
bool isParameterVariantType(UINT32 typeId) {
    return NS_Utilities_tollan::isPlainVariantType(typeId) || typeId == QMetaType::QByteArray;
}

} // namespace

TParamInfoWriter::TParamInfoWriter(const IMemAPI::TSingleBaseAddress& proxy, const QVariant& value,
                                   QDataStream* stream, short parameter) {
    block = proxy.block;
    channel = proxy.channel;
    // A negative parameter means the proxy's own: -1 with a proxy at 12 gives 12, while 0 is taken
    // as given.
    this->parameter = parameter >= 0 ? parameter : proxy.parameter;
    variant = value;
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const IMemAPI::TSingleBaseAddress& proxy, int value, QDataStream* stream,
                                   short parameter) {
    block = proxy.block;
    channel = proxy.channel;
    this->parameter = parameter >= 0 ? parameter : proxy.parameter;
    this->value = value;
    variant = QVariant(value);
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const TParamInfo& info, QDataStream* stream) : TParamInfo(info) {
    // The stream gets the variant and not the number, so an info that carries only a number needs
    // a variant made from it first.
    if (variant.isNull())
        variant = QVariant(static_cast<int>(value));
    if (stream)
        write(*stream);
}

bool TParamInfoWriter::write(QDataStream& stream) const {
    // The casts fix the width at 16 bits, which read() relies on.
    stream << static_cast<qint16>(channel) << static_cast<qint16>(block) << static_cast<qint16>(parameter)
           << variant;
    return stream.status() == QDataStream::Ok;
}

TParamInfoReader::TParamInfoReader(QDataStream* stream) {
    if (stream)
        read(*stream);
}

bool TParamInfoReader::read(QDataStream& stream) {
    if (stream.status() != QDataStream::Ok)
        return false;
    qint16 readChannel = 0;
    qint16 readBlock = 0;
    qint16 readParameter = 0;
    stream >> readChannel >> readBlock >> readParameter;
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcParamInfo) << "parameter record: address cut short";
        return false;
    }
    UINT32 typeId = 0;
    if (!NS_Utilities_tollan::peekVariantTypeId(stream, typeId)) {
        // The peek's failure is recorded in the stream too, so that callers of the constructor,
        // which returns nothing, can see it.
        stream.setStatus(QDataStream::ReadPastEnd);
        qCWarning(lcParamInfo) << "parameter record" << readBlock << readParameter << readChannel
                               << ": value cut short";
        return false;
    }
    if (!isParameterVariantType(typeId)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        qCWarning(lcParamInfo) << "parameter record" << readBlock << readParameter << readChannel
                               << ": refused value of type" << typeId;
        return false;
    }
    QVariant readVariant;
    stream >> readVariant;
    if (stream.status() != QDataStream::Ok) {
        qCWarning(lcParamInfo) << "parameter record" << readBlock << readParameter << readChannel
                               << ": value cut short or corrupt";
        return false;
    }
    // The fields are assigned only once the whole record is in, so a failed read leaves them as
    // they were.
    channel = readChannel;
    block = readBlock;
    parameter = readParameter;
    variant = readVariant;
    // A negative number survives the detour: -1 becomes 4294967295 as unsigned and -1 again after
    // the cast. A variant that does not convert to a number gives 0.
    value = static_cast<SINT32>(variant.toUInt());
    return true;
}
