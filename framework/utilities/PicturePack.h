#pragma once
// The reader of a picture pack (PicturePackFormat.h). The pack is read through
// a descriptor of its own, never mapped, and every picture it serves is a copy
// read when asked for: a pack rewritten in place while the editor runs (a plain
// cp over it) can only make a read come up short or find the file changed,
// never take the process down, and nothing served points into the file.
// Main thread only (one reader at a time per pack).
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace NS_Utilities_tollan {

class PicturePack {
public:
    // The pack in the file, its whole index checked; null with the reason in
    // refusal when the file cannot be read or the pack does not hold.
    static std::unique_ptr<PicturePack> open(const QString& file, QString& refusal);
    // The same over an open descriptor, which the pack takes over (closed with
    // it, or at once when refused).
    static std::unique_ptr<PicturePack> fromDescriptor(int descriptor, QString& refusal);

    ~PicturePack();
    PicturePack(const PicturePack&) = delete;
    PicturePack& operator=(const PicturePack&) = delete;

    bool contains(const QString& path) const { return m_entries.contains(path); }
    QStringList paths() const { return m_entries.keys(); }
    // Whether the file still is what was read: same size, same modification
    // and change times.
    bool unchanged() const;
    // A copy of the picture, read now; null when the pack does not hold it, the
    // file changed since the index was read (before or during this read), or
    // the read comes up short.
    QImage picture(const QString& path) const;

private:
    struct Entry {
        std::uint64_t dataOffset = 0;
        int width = 0;
        int height = 0;
        std::uint32_t bytesPerLine = 0;
        QImage::Format format = QImage::Format_Invalid;
    };
    // What tells a file rewritten in place from the one read.
    struct Identity {
        std::int64_t size = -1;
        std::int64_t modified[2] = {0, 0};
        std::int64_t changed[2] = {0, 0};
        bool operator==(const Identity&) const = default;
    };

    PicturePack(int descriptor, const Identity& identity, QHash<QString, Entry> entries);
    static bool identityOf(int descriptor, Identity& identity);
    static QString readIndex(int descriptor, std::uint64_t size, QHash<QString, Entry>& entries);

    int m_descriptor;
    Identity m_identity;
    QHash<QString, Entry> m_entries;
};

} // namespace NS_Utilities_tollan
