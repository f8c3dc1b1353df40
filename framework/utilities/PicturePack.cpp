/*
 * Serves pictures from one file that holds them as raw rows of four-byte pixels. open passes a
 * descriptor to fromDescriptor, which checks the whole index between two looks at the file's
 * identity and makes a pack only if both agree. picture puts the same check around each read, so a
 * file that has changed since gives null images instead of mixed pixels.
 */
#include "framework/utilities/PicturePack.h"

#include "framework/utilities/PicturePackFormat.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace NS_Utilities_tollan {

namespace {

// Exactly length bytes at offset; false when the file has fewer there or
// cannot be read.
bool readPackAt(int descriptor, std::uint64_t offset, void* into, std::size_t length) {
    auto* target = static_cast<char*>(into);
    // pread may deliver less than was asked: of 100 bytes wanted, 60 read leave 40 to fetch at
    // offset + 60. A read interrupted by a signal is repeated; a result of zero is the end of the
    // file and counts as failure.
    while (length > 0) {
        // A larger offset would turn negative when cast to off_t.
        if (offset > std::uint64_t(std::numeric_limits<off_t>::max())) return false;
        const ssize_t got = ::pread(descriptor, target, length, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        target += got;
        offset += std::uint64_t(got);
        length -= std::size_t(got);
    }
    return true;
}

QString systemError(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace

std::unique_ptr<PicturePack> PicturePack::open(const QString& file, QString& refusal) {
    // O_CLOEXEC keeps the descriptor from being inherited by programs started later.
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        refusal = QStringLiteral("cannot be opened: ") + systemError(errno);
        return nullptr;
    }
    return fromDescriptor(descriptor, refusal);
}

// Takes over the descriptor in either case: it is closed here on a refusal, otherwise by the
// pack's destructor.
std::unique_ptr<PicturePack> PicturePack::fromDescriptor(int descriptor, QString& refusal) {
    Identity identity;
    QHash<QString, Entry> entries;
    if (!identityOf(descriptor, identity)) {
        refusal = QStringLiteral("is not a file that can be read");
    } else {
        refusal = readIndex(descriptor, std::uint64_t(identity.size), entries);
        Identity after;
        if (refusal.isEmpty() && (!identityOf(descriptor, after) || !(after == identity)))
            refusal = QStringLiteral("changed while it was read");
    }
    if (!refusal.isEmpty()) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<PicturePack>(new PicturePack(descriptor, identity, std::move(entries)));
}

PicturePack::PicturePack(int descriptor, const Identity& identity, QHash<QString, Entry> entries)
    : m_descriptor(descriptor), m_identity(identity), m_entries(std::move(entries)) {}

PicturePack::~PicturePack() {
    ::close(m_descriptor);
}

// Only regular files have an identity. The change time is kept beside the modification time
// because a program can set the latter back after writing, which itself moves the former.
bool PicturePack::identityOf(int descriptor, Identity& identity) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    identity.size = std::int64_t(status.st_size);
    identity.modified[0] = std::int64_t(status.st_mtim.tv_sec);
    identity.modified[1] = std::int64_t(status.st_mtim.tv_nsec);
    identity.changed[0] = std::int64_t(status.st_ctim.tv_sec);
    identity.changed[1] = std::int64_t(status.st_ctim.tv_nsec);
    return true;
}

bool PicturePack::unchanged() const {
    Identity now;
    return identityOf(m_descriptor, now) && now == m_identity;
}

// Every entry is checked before any is kept: a damaged pack is refused whole.
// Empty when the pack holds; else why not.
QString PicturePack::readIndex(int descriptor, std::uint64_t size, QHash<QString, Entry>& entries) {
    PicturePackHeader header{};
    if (size < sizeof header) return QStringLiteral("shorter than its header");
    if (!readPackAt(descriptor, 0, &header, sizeof header)) return QStringLiteral("its header cannot be read");
    if (std::memcmp(header.magic, kPicturePackMagic, sizeof header.magic) != 0)
        return QStringLiteral("not a picture pack");
    // Finds a file that was cut short or has grown before its index is relied on.
    if (header.fileBytes != size)
        return QStringLiteral("%1 bytes long, its header says %2").arg(size).arg(header.fileBytes);
    // Checked before the vector is made, so a damaged count cannot ask for more memory than the
    // file could fill. Dividing the size avoids a product that might overflow.
    if (header.count > (size - sizeof header) / sizeof(PicturePackEntry))
        return QStringLiteral("an index of %1 pictures does not fit").arg(header.count);
    std::vector<PicturePackEntry> index(header.count);
    if (!index.empty() &&
        !readPackAt(descriptor, sizeof header, index.data(), index.size() * sizeof(PicturePackEntry)))
        return QStringLiteral("its index cannot be read");
    for (std::uint32_t i = 0; i < header.count; ++i) {
        const PicturePackEntry& entry = index[i];
        const std::uint64_t rowBytes = std::uint64_t(entry.width) * 4;
        // The order of the tests matters: dataOffset <= size comes before size - dataOffset, which
        // would wrap to a huge number otherwise. A picture 10 wide needs at least 40 bytes per
        // line; with lines of 48 and 5 rows, 240 bytes must remain after dataOffset.
        const bool fits =
            std::uint64_t(entry.nameOffset) + entry.nameBytes <= size && entry.nameBytes > 0 && entry.width > 0 &&
            entry.height > 0 && entry.width <= kPicturePackLargestSide &&
            entry.height <= kPicturePackLargestSide && picturePackFormatAccepted(entry.format) &&
            entry.bytesPerLine >= rowBytes && entry.bytesPerLine % 4 == 0 && entry.dataOffset % 4 == 0 &&
            entry.dataOffset <= size && std::uint64_t(entry.bytesPerLine) * entry.height <= size - entry.dataOffset;
        if (!fits) return QStringLiteral("picture %1 lies outside the pack or is malformed").arg(i);
        QByteArray name(qsizetype(entry.nameBytes), Qt::Uninitialized);
        if (!readPackAt(descriptor, entry.nameOffset, name.data(), std::size_t(name.size())))
            return QStringLiteral("the name of picture %1 cannot be read").arg(i);
        // When two entries bear the same name, the later one replaces the earlier.
        entries.insert(QString::fromUtf8(name), Entry{entry.dataOffset, int(entry.width), int(entry.height),
                                                      entry.bytesPerLine, QImage::Format(entry.format)});
    }
    return QString();
}

QImage PicturePack::picture(const QString& path) const {
    const auto found = m_entries.constFind(path);
    // An unknown path and a changed file both give a null image, as do a failed allocation and a
    // failed read below.
    if (found == m_entries.cend() || !unchanged()) return QImage();
    const Entry& entry = *found;
    QImage image(entry.width, entry.height, entry.format);
    if (image.isNull()) return QImage();
    bool read = true;
    const std::size_t rowBytes = std::size_t(entry.width) * 4;
    // With equal line lengths all rows come in one read. Otherwise each row is read by itself and
    // the padding in the pack is skipped: with 10 pixels and pack lines of 64 bytes, row 2 is read
    // at dataOffset + 128, 40 bytes long.
    if (image.bytesPerLine() == qsizetype(entry.bytesPerLine)) {
        read = readPackAt(m_descriptor, entry.dataOffset, image.bits(), std::size_t(image.sizeInBytes()));
    } else {
        for (int y = 0; read && y < entry.height; ++y)
            read = readPackAt(m_descriptor, entry.dataOffset + std::uint64_t(y) * entry.bytesPerLine,
                              image.scanLine(y), rowBytes);
    }
    // A write between the two looks may have mixed old rows with new ones.
    if (!read || !unchanged()) return QImage();
    return image;
}

} // namespace NS_Utilities_tollan
