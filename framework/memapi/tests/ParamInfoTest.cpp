// Parameter records in a data stream: the byte form, round trips, and what
// a truncated or foreign stream does to the reader.
#include "framework/memapi/ParamInfo.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariantList>

namespace {

// Builds an address that covers a single channel: the braces zero the struct before the fields are
// set, and channelCount is 1. The arguments come as block, channel, parameter, while a record on
// the stream starts with the channel, so block 3 and channel 2 here appear as 0002 0003 in the
// bytes.
IMemAPI::TSingleAddress proxyAddress(SINT16 block, SINT16 channel, SINT16 parameter) {
    IMemAPI::TSingleAddress address{};
    address.block = block;
    address.channel = channel;
    address.parameter = parameter;
    address.channelBase = 0;
    address.channelCount = 1;
    return address;
}

// Fixes the serialisation version, because the way a QVariant is laid out depends on it and the
// byte tests would otherwise vary with the Qt in use. It returns the same stream, so it can be
// wrapped round an argument or chained.
QDataStream& pinned(QDataStream& stream) {
    stream.setVersion(QDataStream::Qt_6_0);
    return stream;
}

// The null variant matters most here: a writer takes it to mean that the integer is the value, so
// a fresh record with just `value` filled in is written correctly.
TEST(TParamInfo, StartsEmpty) {
    const TParamInfo info;
    EXPECT_EQ(info.block, 0);
    EXPECT_EQ(info.channel, 0);
    EXPECT_EQ(info.parameter, 0);
    EXPECT_EQ(info.value, 0);
    EXPECT_TRUE(info.variant.isNull());
}

TEST(TParamInfoWriter, IntegerRecordHasItsByteForm) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    pinned(stream);
    // The constructor does the writing, so the bytes are complete once it returns. The explicit 5
    // replaces the address's own parameter 9, both in the member and in the third word of the
    // record.
    const TParamInfoWriter writer(proxyAddress(3, 2, 9), 7, &stream, 5);
    EXPECT_EQ(writer.parameter, 5);
    // channel, block, parameter, then the variant: type Int (2), not null, 7.
    const QByteArray expected = QByteArray::fromHex("0002" "0003" "0005" "00000002" "00" "00000007");
    // Compared as hex text, so that a mismatch prints readably.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(TParamInfoWriter, StreamByteOrderIsFollowed) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The order set on the stream applies within each field and leaves the order of the fields
    // alone: 0002 becomes 0200 and 00000007 becomes 07000000, while the single null byte looks the
    // same.
    pinned(stream).setByteOrder(QDataStream::LittleEndian);
    TParamInfoWriter(proxyAddress(3, 2, 9), 7, &stream, 5);
    EXPECT_EQ(bytes.toHex(), QByteArray("0200" "0300" "0500" "02000000" "00" "07000000"));
}

TEST(TParamInfoWriter, NegativeParameterTakesTheProxysOwn) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A negative parameter argument asks for the address's own, so -1 gives 33. A negative
        // value has no such meaning: -3 is data and must come back as -3.
        const TParamInfoWriter writer(proxyAddress(12, 4, 33), -3, &pinned(out), -1);
        EXPECT_EQ(writer.parameter, 33);
        EXPECT_EQ(writer.value, -3);
    }
    QDataStream in(bytes);
    const TParamInfoReader reader(&pinned(in));
    EXPECT_EQ(reader.block, 12);
    EXPECT_EQ(reader.channel, 4);
    EXPECT_EQ(reader.parameter, 33);
    EXPECT_EQ(reader.value, -3);
    EXPECT_EQ(reader.variant.toInt(), -3);
    // The reader has to consume exactly what the writer produced, or the next record on the stream
    // would start at the wrong byte.
    EXPECT_TRUE(in.atEnd());
}

TEST(TParamInfoWriter, VariantRecordLeavesTheIntegerUnset) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // With a variant given, the writer does not derive an integer from it, so its `value` stays 0
    // whatever the variant holds.
    const TParamInfoWriter writer(proxyAddress(1, 0, 2), QVariant(QStringLiteral("Init")), &pinned(out), 6);
    EXPECT_EQ(writer.value, 0);
    EXPECT_EQ(writer.parameter, 6);
    QDataStream in(bytes);
    const TParamInfoReader reader(&pinned(in));
    EXPECT_EQ(reader.variant.toString(), QStringLiteral("Init"));
    // The reader does derive the integer from the variant. "Init" does not convert and gives 0, so
    // only the variant tells this case from a real zero.
    EXPECT_EQ(reader.value, 0) << "text that is not a number";
}

TEST(TParamInfoWriter, NullVariantIsWrittenAsTheInteger) {
    TParamInfo info;
    info.block = 8;
    info.channel = 1;
    info.parameter = 2;
    info.value = 64;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const TParamInfoWriter writer(info, &pinned(out));
    // The writer replaces the null variant by one holding the integer, so its own member and the
    // bytes on the stream agree.
    EXPECT_EQ(writer.variant, QVariant(64));

    QDataStream in(bytes);
    pinned(in);
    // Read with the plain stream operators instead of the reader, so that the field order is
    // checked independently: channel 1 comes first, then block 8, then parameter 2.
    qint16 channel = 0, block = 0, parameter = 0;
    QVariant variant;
    in >> channel >> block >> parameter >> variant;
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(block, 8);
    EXPECT_EQ(parameter, 2);
    EXPECT_EQ(variant.typeId(), QMetaType::Int);
    EXPECT_EQ(variant.toInt(), 64);
}

TEST(TParamInfoWriter, GivenVariantWinsOverTheInteger) {
    TParamInfo info;
    info.value = 64;
    info.variant = QVariant(QStringLiteral("x"));
    // With a null stream the constructor settles the fields and writes nothing. The integer 64 is
    // kept beside the text, so the two may disagree, and the variant is what counts.
    const TParamInfoWriter writer(info, nullptr);
    EXPECT_EQ(writer.variant.toString(), QStringLiteral("x"));
    EXPECT_EQ(writer.value, 64);
}

TEST(TParamInfoReader, RecordsFollowEachOtherWithoutSeparator) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        pinned(out);
        // Block, parameter and value all change with i, so a read that starts at the wrong byte
        // shows at once: the second record must give 1, 1 and 101.
        for (int i = 0; i < 3; ++i)
            TParamInfoWriter(proxyAddress(static_cast<SINT16>(i), 0, 0), 100 + i, &out, static_cast<short>(i));
        TParamInfoWriter(proxyAddress(9, 9, 9), QVariant(QStringLiteral("42")), &out, -1);
    }
    QDataStream in(bytes);
    pinned(in);
    // A null stream gives an empty reader that reads nothing yet. The same object then takes one
    // record after another, each read replacing the fields of the last.
    TParamInfoReader reader(nullptr);
    EXPECT_TRUE(reader.variant.isNull());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.read(in));
        EXPECT_EQ(reader.block, i);
        EXPECT_EQ(reader.parameter, i);
        EXPECT_EQ(reader.value, 100 + i);
    }
    ASSERT_TRUE(reader.read(in));
    EXPECT_EQ(reader.value, 42) << "a numeric text converts";
    EXPECT_TRUE(in.atEnd());
    // At the end of the data `read` answers false instead of repeating the last record, so its
    // result can end a loop.
    EXPECT_FALSE(reader.read(in));
}

TEST(TParamInfoReader, EveryTruncationIsRefusedAndLeavesTheRecord) {
    QByteArray whole;
    {
        QDataStream out(&whole, QIODevice::WriteOnly);
        TParamInfoWriter(proxyAddress(5, 6, 7), QVariant(QStringLiteral("Name")), &pinned(out), -1);
    }
    // The record is 23 bytes long: three words (6), the variant type (4), the null byte (1), the
    // text length (4) and four UTF-16 characters (8). Lengths 0 to 22 therefore cut it inside or
    // between each of these fields.
    for (int length = 0; length < whole.size(); ++length) {
        const QByteArray cut = whole.left(length);
        QDataStream in(cut);
        pinned(in);
        TParamInfoReader reader(nullptr);
        // Neither number occurs in the record, which would give block 5 and value 0. A read that
        // stored some fields before it failed would overwrite them: the fields change together or
        // not at all.
        reader.block = 77;
        reader.value = 88;
        EXPECT_FALSE(reader.read(in)) << "length " << length;
        EXPECT_NE(in.status(), QDataStream::Ok) << "length " << length;
        EXPECT_EQ(reader.block, 77) << "length " << length;
        EXPECT_EQ(reader.value, 88) << "length " << length;
        EXPECT_TRUE(reader.variant.isNull()) << "length " << length;
    }
}

TEST(TParamInfoReader, ForeignVariantKindsAreRefusedBeforeTheyAreRead) {
    // A list claiming four thousand million entries would make the stream
    // reserve memory for them.
    const QByteArray hugeList = QByteArray::fromHex("0001" "0002" "0003" "00000009" "00" "ffffffff");
    QDataStream in(hugeList);
    pinned(in);
    TParamInfoReader reader(&in);
    // Corrupt data is expected here, not a read past the end: the kind is refused for what it is,
    // before the missing entries can matter.
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(reader.variant.isNull());
    EXPECT_EQ(reader.block, 0);

    QByteArray listRecord;
    {
        QDataStream out(&listRecord, QIODevice::WriteOnly);
        // A list of two entries is refused as well, so the kind of the variant decides and not its
        // size.
        TParamInfoWriter(proxyAddress(1, 1, 1), QVariant(QVariantList{1, 2}), &pinned(out), -1);
    }
    QDataStream listIn(listRecord);
    pinned(listIn);
    TParamInfoReader listReader(nullptr);
    EXPECT_FALSE(listReader.read(listIn));
}

TEST(TParamInfoReader, OversizedTextLengthIsCutShortNotAllocated) {
    // A string type with a length of 2 GB but no characters behind it.
    const QByteArray bogus = QByteArray::fromHex("0001" "0002" "0003" "0000000a" "00" "7ffffffe");
    // Text is an accepted kind, so here the length field really is read. The failure comes from
    // the characters running out, and the record must still stay empty.
    QDataStream in(bogus);
    pinned(in);
    TParamInfoReader reader(nullptr);
    EXPECT_FALSE(reader.read(in));
    EXPECT_TRUE(reader.variant.isNull());
}

TEST(TParamInfoReader, FailedStreamIsNotReadFurther) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfoWriter(proxyAddress(1, 2, 3), 4, &pinned(out), -1);
    }
    QDataStream in(bytes);
    pinned(in);
    // The bytes are a good record, so the status alone can stop the reader. QDataStream keeps its
    // first error until it is reset, so a run of records ends at the first bad one.
    in.setStatus(QDataStream::ReadCorruptData);
    TParamInfoReader reader(&in);
    EXPECT_EQ(reader.block, 0);
    EXPECT_TRUE(reader.variant.isNull());
}

} // namespace
