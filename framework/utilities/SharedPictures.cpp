// Resource pictures shared by content, decoded ahead of their first use or
// served from a picture pack (declared in Utilities.h).
#include "framework/utilities/LazyPicture.h"
#include "framework/utilities/PicturePack.h"
#include "framework/utilities/ThreadHandOver.h"
#include "framework/utilities/Utilities.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QResource>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace NS_Utilities_tollan {

namespace {

Q_LOGGING_CATEGORY(lcPictures, "tollan.utilities")

bool onGuiThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<QGuiApplication*>(application) != nullptr &&
           QThread::currentThread() == application->thread();
}

// Only resources cannot change under their name; a name with "@" may carry
// a pixel ratio, a suffix other than ".png" another decoder.
bool shareablePath(const QString& path)
{
    return path.startsWith(QLatin1String(":/")) && path.endsWith(QLatin1String(".png")) &&
           !path.contains(u'@');
}

const QString kContentKeyPrefix = QStringLiteral("tollan_picture:");

// The cache key of a shareable resource path's content: the key of the first
// path met with the same stored bytes. Empty for a missing resource. Main
// thread only. A path is looked at once: the add-ons' resources stay
// registered for the life of the process, and looking one up is not cheap.
QString contentKeyOf(const QString& path)
{
    static QHash<QString, QString> contentKeyOfPath;
    static QMultiHash<size_t, QString> firstPathsOfDigest;
    const auto known = contentKeyOfPath.constFind(path);
    if (known != contentKeyOfPath.cend())
        return *known;
    const QResource resource(path);
    if (!resource.isValid() || resource.size() <= 0)
        return QString();
    // Stored bytes alike under one compression are alike pictures.
    const QByteArrayView bytes(resource.data(), resource.size());
    const size_t digest = qHash(bytes, size_t(resource.compressionAlgorithm()));
    QString key;
    for (const QString& first : firstPathsOfDigest.values(digest)) {
        const QResource other(first);
        if (other.isValid() && other.compressionAlgorithm() == resource.compressionAlgorithm() &&
            QByteArrayView(other.data(), other.size()) == bytes) {
            key = contentKeyOfPath.value(first);
            break;
        }
    }
    if (key.isEmpty()) {
        key = kContentKeyPrefix + path;
        firstPathsOfDigest.insert(digest, path);
    }
    contentKeyOfPath.insert(path, key);
    return key;
}

// A shareable picture decoded into the pixmap's own format in place where the
// formats allow it: QPixmap(path) converts into a second buffer, and at start
// those fresh pages cost more than the conversion.
QPixmap decodeSharedPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    return QPixmap::fromImage(std::move(image));
}

// The packs in use, and which of them serves each resource path. A pack found
// changed on disk is dropped whole; its pictures are then decoded as before.
// Main thread only.
struct PacksInUse {
    std::vector<std::unique_ptr<PicturePack>> packs;
    QHash<QString, PicturePack*> byPath;
    QHash<QString, PicturePack*> byFile;
};

PacksInUse& packsInUse() {
    static PacksInUse packs;
    return packs;
}

PicturePack* packHolding(const QString& path) {
    const PacksInUse& packs = packsInUse();
    return packs.byPath.isEmpty() ? nullptr : packs.byPath.value(path, nullptr);
}

void dropPack(PicturePack* pack) {
    PacksInUse& packs = packsInUse();
    const QString file = packs.byFile.key(pack);
    qCWarning(lcPictures) << "picture pack" << file << "changed on disk; its pictures are decoded instead";
    packs.byFile.remove(file);
    packs.byPath.removeIf([pack](const QHash<QString, PicturePack*>::iterator it) { return it.value() == pack; });
    std::erase_if(packs.packs, [pack](const std::unique_ptr<PicturePack>& kept) { return kept.get() == pack; });
}

// Pictures queued and decoded ahead of their first use, by content key.
// Main thread only; emptied when the application goes, so that no pixmap
// outlives it.
struct PicturePrefetch {
    std::deque<QString> queue;
    QHash<QString, QPixmap> decoded;
    bool cleanupRegistered = false;
    // The queue's length for tests on other threads; written with the queue.
    std::atomic<int> queued{0};
    // Resource pictures decoded by their askers, for tests (main thread).
    int decodedOnAsking = 0;
    // Work queued for the same wait, run after the pictures, each piece with
    // its owner. Queued and run on the main thread; guarded by workMutex
    // because an owner released on another thread drops its own (the code of
    // a piece may live in a module unloaded after its owner goes).
    using WorkQueue = std::deque<std::pair<const void*, std::function<void()>>>;
    std::mutex workMutex;
    WorkQueue work;

    void countQueue() { queued.store(int(queue.size()), std::memory_order_release); }

    // Pictures decoded ahead after the window's first paint, and what turns
    // them (main thread; it goes with the application).
    std::deque<QString> ahead;
    QPointer<QObject> aheadDriver;
};

PicturePrefetch& picturePrefetch()
{
    static PicturePrefetch prefetch;
    return prefetch;
}

void dropPrefetchedPictures()
{
    PicturePrefetch& prefetch = picturePrefetch();
    prefetch.queue.clear();
    prefetch.ahead.clear();
    delete prefetch.aheadDriver.data();
    prefetch.decoded.clear();
    PicturePrefetch::WorkQueue work;
    {
        const std::lock_guard<std::mutex> lock(prefetch.workMutex);
        work.swap(prefetch.work);
    }
    work.clear();
    prefetch.cleanupRegistered = false;
    prefetch.countQueue();
}

// Queues the resource pictures of paths; what is left goes with the application.
void queueShareable(std::deque<QString>& queue, const QStringList& paths)
{
    PicturePrefetch& prefetch = picturePrefetch();
    if (!prefetch.cleanupRegistered) {
        qAddPostRoutine(dropPrefetchedPictures);
        prefetch.cleanupRegistered = true;
    }
    for (const QString& path : paths) {
        if (shareablePath(path))
            queue.push_back(path);
    }
}

} // namespace

void prefetchPictures(const QStringList& paths)
{
    if (!onGuiThread())
        return;
    PicturePrefetch& prefetch = picturePrefetch();
    queueShareable(prefetch.queue, paths);
    prefetch.countQueue();
}

namespace {

// Decodes the next picture of queue not met yet; false when none is left.
bool decodeNextOf(std::deque<QString>& queue)
{
    PicturePrefetch& prefetch = picturePrefetch();
    while (!queue.empty()) {
        const QString path = queue.front();
        queue.pop_front();
        prefetch.countQueue();
        // A packed picture is read from its pack when asked for: nothing to decode.
        if (packHolding(path)) continue;
        const QString key = contentKeyOf(path);
        // Missing, met already under this or another name, or packed under that.
        if (key.isEmpty() || prefetch.decoded.contains(key) || QPixmapCache::find(key, nullptr) ||
            packHolding(key.mid(kContentKeyPrefix.size())))
            continue;
        const QPixmap picture = decodeSharedPicture(path);
        if (!picture.isNull())
            prefetch.decoded.insert(key, picture);
        return true;
    }
    return false;
}

// Waits for a window's first paint, then decodes the pictures queued ahead,
// one a turn. Lives on the main thread, a child of the application.
class AheadPictures : public QObject {
public:
    AheadPictures() : QObject(QCoreApplication::instance())
    {
        m_turn.setSingleShot(true);
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] {
            if (decodeNextOf(picturePrefetch().ahead))
                startTurns();
        });
        // Work left is dropped with the loop: quitting waits for no picture.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            m_turn.stop();
            picturePrefetch().ahead.clear();
        });
    }

    // Turns start after window's first paint, or without a window after the
    // first paint of any; at once when that window is shown already (its
    // paint is pending or done, and goes first) or, without one, once a
    // paint has been seen. A window named takes over from waiting for any.
    void watch(QWidget* window)
    {
        if (window ? window->isVisible() : m_seenPaint) {
            startTurns();
            return;
        }
        if (window)
            m_window = window;
        m_anyWindow = !m_window;
        m_painted = false;
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter of the whole application sees events other threads posted
        // before their receivers take them over.
        Tollan_Threads::takeOver(event);
        if (event->type() != QEvent::Paint || m_painted || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!m_anyWindow && (!m_window || widget->window() != m_window->window()))
            return false;
        m_painted = true;
        m_seenPaint = true;
        QCoreApplication::instance()->removeEventFilter(this);
        startTurns();
        return false;
    }

private:
    // A timer's turn comes after the paint pass and what else is pending.
    void startTurns()
    {
        if (!m_turn.isActive())
            m_turn.start();
    }

    QPointer<QWidget> m_window;
    QTimer m_turn;
    bool m_painted = false;
    bool m_anyWindow = false;
    bool m_seenPaint = false;
};

} // namespace

bool decodeNextPrefetchedPicture()
{
    if (!onGuiThread())
        return false;
    return decodeNextOf(picturePrefetch().queue);
}

bool usePicturePack(const QString& file) {
    if (!onGuiThread()) return false;
    PacksInUse& packs = packsInUse();
    if (packs.byFile.contains(file)) return true;
    QString refusal;
    std::unique_ptr<PicturePack> pack = PicturePack::open(file, refusal);
    if (!pack) {
        qCWarning(lcPictures) << "picture pack" << file << "refused:" << refusal
                              << "; its pictures are decoded instead";
        return false;
    }
    for (const QString& path : pack->paths()) packs.byPath.insert(path, pack.get());
    packs.byFile.insert(file, pack.get());
    packs.packs.push_back(std::move(pack));
    return true;
}

void decodePicturesAhead(QWidget* window, const QStringList& paths)
{
    if (!onGuiThread())
        return;
    PicturePrefetch& prefetch = picturePrefetch();
    queueShareable(prefetch.ahead, paths);
    if (!prefetch.aheadDriver)
        prefetch.aheadDriver = new AheadPictures;
    static_cast<AheadPictures*>(prefetch.aheadDriver.data())->watch(window);
}

void queueStartWork(std::function<void()> work, const void* owner)
{
    if (!onGuiThread() || !work)
        return;
    PicturePrefetch& prefetch = picturePrefetch();
    if (!prefetch.cleanupRegistered) {
        qAddPostRoutine(dropPrefetchedPictures);
        prefetch.cleanupRegistered = true;
    }
    const std::lock_guard<std::mutex> lock(prefetch.workMutex);
    prefetch.work.emplace_back(owner, std::move(work));
}

void dropStartWork(const void* owner)
{
    if (!owner)
        return;
    PicturePrefetch& prefetch = picturePrefetch();
    std::vector<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> lock(prefetch.workMutex);
        for (auto piece = prefetch.work.begin(); piece != prefetch.work.end();) {
            if (piece->first == owner) {
                dropped.push_back(std::move(piece->second));
                piece = prefetch.work.erase(piece);
            } else {
                ++piece;
            }
        }
    }
    // Destroyed outside the lock: what a piece holds may take locks of its own.
    dropped.clear();
}

bool doNextStartWork()
{
    if (decodeNextPrefetchedPicture())
        return true;
    if (!onGuiThread())
        return false;
    PicturePrefetch& prefetch = picturePrefetch();
    std::function<void()> work;
    {
        // Taken off first: the work may queue more, or wait itself.
        const std::lock_guard<std::mutex> lock(prefetch.workMutex);
        if (prefetch.work.empty())
            return false;
        work = std::move(prefetch.work.front().second);
        prefetch.work.pop_front();
    }
    work();
    return true;
}

namespace testing {

int picturesQueuedAhead()
{
    return int(picturePrefetch().ahead.size());
}

int prefetchedPicturesWaiting()
{
    return int(picturePrefetch().decoded.size());
}

int prefetchedPicturesQueued()
{
    return picturePrefetch().queued.load(std::memory_order_acquire);
}

int picturesDecodedOnAsking()
{
    return picturePrefetch().decodedOnAsking;
}

int startWorkQueued()
{
    PicturePrefetch& prefetch = picturePrefetch();
    const std::lock_guard<std::mutex> lock(prefetch.workMutex);
    return int(prefetch.work.size());
}

void dropPrefetchedPictures() {
    if (onGuiThread()) NS_Utilities_tollan::dropPrefetchedPictures();
}

} // namespace testing

QPixmap sharedPicture(const QString& path)
{
    if (!shareablePath(path) || !onGuiThread())
        return QPixmap(path);
    QPixmap picture;
    // The pictures themselves live in Qt's pixmap cache, so they go when the
    // cache lets them go, as QPixmap(path)'s do.
    const QString key = contentKeyOf(path);
    // Packed under this name, or under the first name of the same picture.
    QString packedName = path;
    PicturePack* pack = packHolding(packedName);
    if (!pack && key.startsWith(kContentKeyPrefix)) {
        packedName = key.mid(kContentKeyPrefix.size());
        pack = packHolding(packedName);
    }
    if (pack) {
        const QString packedKey = key.isEmpty() ? QStringLiteral("tollan_packed:") + path : key;
        if (QPixmapCache::find(packedKey, &picture))
            return picture;
        const QImage image = pack->picture(packedName);
        if (!image.isNull()) {
            picture = QPixmap::fromImage(image);
            QPixmapCache::insert(packedKey, picture);
            return picture;
        }
        // Rewritten or cut short since it was read: nothing more of it is trusted.
        dropPack(pack);
    }
    if (key.isEmpty()) return QPixmap(path);
    if (QPixmapCache::find(key, &picture))
        return picture;
    PicturePrefetch& prefetch = picturePrefetch();
    const auto decoded = prefetch.decoded.find(key);
    if (decoded != prefetch.decoded.end()) {
        picture = *decoded;
        prefetch.decoded.erase(decoded);
    } else {
        picture = decodeSharedPicture(path);
        ++prefetch.decodedOnAsking;
    }
    if (!picture.isNull())
        QPixmapCache::insert(key, picture);
    return picture;
}

const QPixmap& LazyPicture::picture() const
{
    if (m_waiting) {
        m_picture = sharedPicture(m_path);
        m_waiting = false;
    }
    return m_picture;
}

bool LazyPicture::setPath(const QString& path)
{
    if (!path.isEmpty() && path == m_path)
        return false;
    m_path = path;
    m_waiting = !path.isEmpty();
    m_picture = QPixmap();
    return true;
}

void LazyPicture::setPicture(const QPixmap& picture)
{
    m_path.clear();
    m_waiting = false;
    m_picture = picture;
}

} // namespace NS_Utilities_tollan
