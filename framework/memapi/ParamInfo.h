#pragma once
// One copied parameter: its address and its value. Copy and paste, the
// clipboard and the undo buffers carry parameters as a run of these records
// in a Qt data stream, in the stream's own byte order and version:
//   channel (16-bit), block (16-bit), parameter (16-bit), value (a variant).
// Records follow each other without count or separator.
#include "IMemAPI.h"

#include <QVariant>

class QDataStream;

struct TParamInfo : IMemAPI::TSingleBaseAddress {
    TParamInfo() : IMemAPI::TSingleBaseAddress{0, 0, 0} {}

    // The integer value.
    SINT32 value = 0;
    // The value as streamed: an integer, or a string for string parameters.
    QVariant variant;
};

class TParamInfoWriter : public TParamInfo {
public:
    // Block and channel from the proxy's current address; the given parameter
    // when it is 0 or more, else the proxy's own. The integer is not set.
    // Writes the record when stream is not null.
    TParamInfoWriter(const IMemAPI::TSingleBaseAddress& proxy, const QVariant& value, QDataStream* stream,
                     short parameter);
    // The same with an integer value, streamed as an integer variant.
    TParamInfoWriter(const IMemAPI::TSingleBaseAddress& proxy, int value, QDataStream* stream,
                     short parameter);
    // A copy of info; a null variant is streamed as the integer.
    TParamInfoWriter(const TParamInfo& info, QDataStream* stream);

    // False when the stream reports a failure.
    bool write(QDataStream& stream) const;
};

class TParamInfoReader : public TParamInfo {
public:
    // A record with a null variant; reads one record when stream is not null.
    explicit TParamInfoReader(QDataStream* stream);

    // Reads one record; the integer becomes the variant as an unsigned
    // number (0 for text that is not a number). A truncated or corrupt
    // record, or a variant of a kind no parameter has, leaves this record as
    // it was, marks the stream and answers false.
    bool read(QDataStream& stream);
};
