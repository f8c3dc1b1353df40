#include "console/VornUtils.h"

#include "framework/appserver/MarshallEvent.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

#include <unistd.h>

#include <memory>

namespace Vorn_Utils {

namespace {

// A lock file holds the creating process's id and the low 32 bits of its
// start time (both little-endian): the id alone may be reused by a later
// process once the owner has ended.
constexpr qint64 kLockFileSize = 8;

struct TProcessIdentity {
    UINT32 pid = 0;
    UINT32 startTime = 0;
};

// The start time (clock ticks after boot) of a running process, from
// /proc/<pid>/stat; false when there is no such process.
bool processStartTime(UINT32 pid, UINT32& startTime)
{
    if (pid == 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    QByteArray const text = stat.read(4096);
    // The command name may hold blanks and parentheses; the fields after it
    // start behind the last ')': state is field 3, the start time field 22.
    qsizetype const nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    QList<QByteArray> const fields = text.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype kStartTimeIndex = 22 - 3;
    if (fields.size() <= kStartTimeIndex)
        return false;
    bool ok = false;
    qulonglong const ticks = fields[kStartTimeIndex].toULongLong(&ok);
    if (!ok)
        return false;
    startTime = static_cast<UINT32>(ticks);
    return true;
}

bool currentProcess(TProcessIdentity& identity)
{
    identity.pid = static_cast<UINT32>(::getpid());
    return processStartTime(identity.pid, identity.startTime);
}

bool processRuns(const TProcessIdentity& identity)
{
    UINT32 startTime = 0;
    return processStartTime(identity.pid, startTime) && startTime == identity.startTime;
}

QByteArray encode(const TProcessIdentity& identity)
{
    QByteArray bytes(kLockFileSize, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((identity.pid >> (8 * i)) & 0xFF);
        bytes[4 + i] = static_cast<char>((identity.startTime >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TProcessIdentity decode(const QByteArray& bytes)
{
    TProcessIdentity identity;
    for (int i = 0; i < 4; ++i) {
        identity.pid |= UINT32(UINT8(bytes[i])) << (8 * i);
        identity.startTime |= UINT32(UINT8(bytes[4 + i])) << (8 * i);
    }
    return identity;
}

constexpr QDir::Filters kAllEntries = QDir::Dirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::NoDotAndDotDot;

void showWidget(QObject* target)
{
    if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setVisible(true);
}

} // namespace

CTempDir::CTempDir(const QDir& folder)
    : QDir(folder)
{
    if (exists())
        return;
    QString const path = absolutePath();
    if (!QDir().mkpath(path))
        return;
    m_owned = createLockFile(*this);
    if (!m_owned)
        QDir().rmdir(path);
}

CTempDir::~CTempDir()
{
    if (!m_owned)
        return;
    removeDirectory(*this);
    removeLockFile(QDir(absolutePath()));
}

QString lockFilePath(const QDir& folder)
{
    return folder.absolutePath() + QStringLiteral(".lock");
}

bool createLockFile(const QDir& folder)
{
    TProcessIdentity identity;
    if (!currentProcess(identity))
        return false;
    QFile lock(lockFilePath(folder));
    // NewOnly: never reuse, or write through, something already there.
    if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool const written = lock.write(encode(identity)) == kLockFileSize && lock.flush();
    lock.close();
    if (!written)
        lock.remove();
    return written;
}

bool isLocked(const QDir& folder)
{
    QString const path = lockFilePath(folder);
    QFileInfo const info(path);
    // Only a plain file: opening a pipe or a device could block or never end.
    if (info.isSymLink() || !info.isFile())
        return false;
    QFile lock(path);
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    QByteArray const bytes = lock.read(kLockFileSize);
    if (bytes.size() != kLockFileSize)
        return false;
    return processRuns(decode(bytes));
}

bool removeLockFile(const QDir& folder)
{
    return QFile::remove(lockFilePath(folder));
}

bool removeStaleFolder(const QDir& folder)
{
    if (isLocked(folder))
        return true;
    if (!removeLockFile(folder))
        return false;
    return removeDirectory(folder);
}

bool copyDirectory(const QDir& source, const QDir& target, const std::atomic<bool>* cancel)
{
    QDir const from(source.absolutePath());
    QFileInfoList const entries = from.entryInfoList(kAllEntries, QDir::NoSort);
    if (!from.exists())
        return false;
    QString const to = target.absolutePath();
    if (!target.exists() && !QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : entries) {
        if (cancel && cancel->load())
            return true;
        // A link could lead anywhere: it is neither followed nor copied.
        if (entry.isSymLink())
            continue;
        QString const destination = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            // Nor is a link in the target followed to copy into it.
            if (QFileInfo(destination).isSymLink())
                return false;
            if (!copyDirectory(QDir(entry.absoluteFilePath()), QDir(destination), cancel))
                return false;
        } else if (entry.isFile()) {
            if (QFileInfo(destination).isSymLink() || QFileInfo::exists(destination))
                QFile::remove(destination);
            if (!QFile::copy(entry.absoluteFilePath(), destination))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool removeDirectory(const QDir& folder)
{
    QString const path = folder.absolutePath();
    if (QFileInfo(path).isSymLink())
        return false;
    QDir const dir(path);
    // System lists broken links too, so they go with the rest.
    QFileInfoList const entries = dir.entryInfoList(kAllEntries | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) {
            if (!QFile::remove(entry.absoluteFilePath()))
                return false;
        } else if (entry.isDir()) {
            if (!removeDirectory(QDir(entry.absoluteFilePath())))
                return false;
        } else if (entry.isFile()) {
            if (!QFile::remove(entry.absoluteFilePath()))
                return false;
        } else {
            return false;
        }
    }
    return QDir().rmdir(path);
}

QPixmap stripImage(const QPixmap& pixmap, int index, int count)
{
    if (count <= 0 || index < 0 || index >= count)
        return QPixmap();
    int const bandHeight = pixmap.height() / count;
    return pixmap.copy(0, index * bandHeight, pixmap.width(), bandHeight);
}

void showWidgetLater(QObject* object)
{
    TMarshallEvent_tollan::post(
        std::make_unique<TMarshallEvent_tollan>(object, TMarshallEvent_tollan::PlainCallback(&showWidget)));
}

} // namespace Vorn_Utils
