#pragma once
// A picture pack: resource pictures decoded at build time into the pixel
// format a pixmap keeps them in, so that the editor reads them at start
// instead of decoding them. Written by the build's picture packer, read by
// PicturePack (PicturePack.h). Header only: the packer links Qt alone.
//
// Layout (host byte order; written and read on the machine that builds it):
//   header  PicturePackHeader
//   index   count x PicturePackEntry
//   names   the resource paths, UTF-8, one after another
//   pixels  each picture's rows, starting on a 64-byte boundary
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstring>
#include <utility>

namespace NS_Utilities_tollan {

inline constexpr char kPicturePackMagic[8] = {'T', 'L', 'N', 'P', 'I', 'C', 'S', '1'};
inline constexpr std::uint32_t kPicturePackAlignment = 64;
// A picture larger than this on either side is taken for a damaged index.
inline constexpr std::uint32_t kPicturePackLargestSide = 16384;

struct PicturePackHeader {
    char magic[8];
    std::uint32_t count;
    std::uint32_t reserved;
    std::uint64_t fileBytes;
};
static_assert(sizeof(PicturePackHeader) == 24);

struct PicturePackEntry {
    std::uint32_t nameOffset;
    std::uint32_t nameBytes;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bytesPerLine;
    std::uint32_t format; // QImage::Format: RGB32 or ARGB32_Premultiplied only
    std::uint64_t dataOffset;
};
static_assert(sizeof(PicturePackEntry) == 32);

inline bool picturePackFormatAccepted(std::uint32_t format) {
    return format == std::uint32_t(QImage::Format_RGB32) ||
           format == std::uint32_t(QImage::Format_ARGB32_Premultiplied);
}

// The pack's bytes for pictures given as (resource path, image). Every image
// must already be in an accepted format; an empty result says one was not.
inline QByteArray buildPicturePack(const QList<std::pair<QString, QImage>>& pictures) {
    QByteArray names;
    QList<PicturePackEntry> entries;
    const std::uint64_t indexEnd =
        sizeof(PicturePackHeader) + std::uint64_t(pictures.size()) * sizeof(PicturePackEntry);
    for (const auto& [path, image] : pictures) {
        if (image.isNull() || !picturePackFormatAccepted(std::uint32_t(image.format()))) return QByteArray();
        const QByteArray name = path.toUtf8();
        PicturePackEntry entry{};
        entry.nameOffset = std::uint32_t(indexEnd + std::uint64_t(names.size()));
        entry.nameBytes = std::uint32_t(name.size());
        entry.width = std::uint32_t(image.width());
        entry.height = std::uint32_t(image.height());
        entry.bytesPerLine = std::uint32_t(image.bytesPerLine());
        entry.format = std::uint32_t(image.format());
        names += name;
        entries.append(entry);
    }
    auto aligned = [](std::uint64_t at) {
        return (at + kPicturePackAlignment - 1) / kPicturePackAlignment * kPicturePackAlignment;
    };
    std::uint64_t at = aligned(indexEnd + std::uint64_t(names.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].dataOffset = at;
        at = aligned(at + std::uint64_t(pictures[i].second.sizeInBytes()));
    }
    QByteArray pack(qsizetype(at), '\0');
    PicturePackHeader header{};
    std::memcpy(header.magic, kPicturePackMagic, sizeof header.magic);
    header.count = std::uint32_t(entries.size());
    header.fileBytes = at;
    std::memcpy(pack.data(), &header, sizeof header);
    if (!entries.isEmpty())
        std::memcpy(pack.data() + sizeof header, entries.constData(),
                    std::size_t(entries.size()) * sizeof(PicturePackEntry));
    std::memcpy(pack.data() + indexEnd, names.constData(), std::size_t(names.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QImage& image = pictures[i].second;
        std::memcpy(pack.data() + entries[i].dataOffset, image.constBits(), std::size_t(image.sizeInBytes()));
    }
    return pack;
}

} // namespace NS_Utilities_tollan
