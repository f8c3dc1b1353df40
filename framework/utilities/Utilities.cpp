#include "framework/utilities/Utilities.h"

#include "framework/utilities/PicturePackFormat.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QDataStream>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMetaType>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QResource>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QtEndian>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace NS_Utilities_tollan {

namespace {

Q_LOGGING_CATEGORY(lcUtilities, "tollan.utilities")

std::atomic<bool> s_languageJp{false};

QApplication* widgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// ---- Modifier keys --------------------------------------------------------------

struct ModifierMapping {
    Qt::KeyboardModifier platform;
    Qt::KeyboardModifier editor;
};

// Command (Meta here) acts as Control; other modifiers are ignored.
constexpr std::array<ModifierMapping, 4> kModifierMappings{{
    {Qt::ShiftModifier, Qt::ShiftModifier},
    {Qt::AltModifier, Qt::AltModifier},
    {Qt::ControlModifier, Qt::ControlModifier},
    {Qt::MetaModifier, Qt::ControlModifier},
}};
static_assert(kModifierMappings.size() == 4);

// ---- Bitmap fonts -----------------------------------------------------------------

struct BitmapFont {
    std::string_view family;
    int pixelSize;
};

constexpr std::array<BitmapFont, 5> kBitmapFonts{{
    {"NEBLA QE font 7 Bold", 7},
    {"NEBLA QE font 7 Reg", 7},
    {"NEBLA QE font 8", 8},
    {"NEBLA QE font 10", 10},
    {"NEBLA QE font Rogan 8", 8},
}};
static_assert(kBitmapFonts.size() == 5);

// ---- Text fitting -----------------------------------------------------------------

// Length of the character that starts at index (two units for a surrogate
// pair), so a cut never leaves half a character behind.
qsizetype charLengthAt(const QString& text, qsizetype index)
{
    if (index + 1 < text.size() && text.at(index).isHighSurrogate()
        && text.at(index + 1).isLowSurrogate())
        return 2;
    return 1;
}

// Start of the character that holds the unit at index.
qsizetype charStart(const QString& text, qsizetype index)
{
    if (index > 0 && index < text.size() && text.at(index).isLowSurrogate()
        && text.at(index - 1).isHighSurrogate())
        return index - 1;
    return index;
}

// ---- Paths --------------------------------------------------------------------------

// A single folder or file name: no separator, not "." or "..".
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// A relative name that never climbs out of the folder it is appended to.
bool staysInside(const QString& relative)
{
    if (relative.isEmpty() || relative.contains(QChar(u'\0')))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& part) { return part == QLatin1String(".."); });
}

struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

bool folderId(const QString& path, FolderId& id)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

// Lists one folder in place (depth first). visited holds the folders on the way
// down, so a folder reached again (a bind mount, a hard-linked folder) is not
// entered a second time.
void enumFolder(QDir& folder, QStringList& list, bool recursive, const QString& rootCanonical,
                std::set<FolderId>& visited)
{
    folder.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks);
    const QString folderPath = folder.absolutePath();
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue; // never followed, wherever it points
        if (entry.isFile()) {
            list.append(entry.absoluteFilePath());
            continue;
        }
        if (!recursive || !entry.isDir() || entry.fileName() == QLatin1String(".")
            || entry.fileName() == QLatin1String(".."))
            continue;
        const QString subPath = entry.absoluteFilePath() + QLatin1Char('/');
        if (subPath.size() <= folderPath.size() || subPath == folderPath)
            continue;
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty()
            || !(canonical + QLatin1Char('/')).startsWith(rootCanonical + QLatin1Char('/'))) {
            qCWarning(lcUtilities) << "enumDirectory: skipping" << subPath
                                   << "which lies outside" << rootCanonical;
            continue;
        }
        FolderId id{};
        if (!folderId(canonical, id) || !visited.insert(id).second) {
            qCWarning(lcUtilities) << "enumDirectory: skipping" << subPath
                                   << "which was reached already";
            continue;
        }
        QDir sub(subPath);
        enumFolder(sub, list, recursive, rootCanonical, visited);
        visited.erase(id);
    }
}

QString processBinaryPath()
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.symLinkTarget();
}

QString libraryBinaryPath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&moduleLocation), &info) == 0 || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

} // namespace

// ---- Thread and application state ------------------------------------------

bool mainThreadRunning()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void milisecondDelay(SINT32 milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool cancelPopupWidgets()
{
    if (!widgetApplication())
        return true;
    // Another thread may neither close a widget nor read the popup list.
    if (!mainThreadRunning())
        return false;
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    return QApplication::activePopupWidget() == nullptr;
}

int modifierStateFromPlatform(Qt::KeyboardModifiers platformState)
{
    int state = 0;
    for (const ModifierMapping& mapping : kModifierMappings)
        if (platformState.testFlag(mapping.platform))
            state |= mapping.editor;
    return state;
}

int modifierState()
{
    return modifierStateFromPlatform(QGuiApplication::keyboardModifiers());
}

bool isLanguageJp()
{
    return s_languageJp.load(std::memory_order_relaxed);
}

void setIsLanguageJp(bool japanese)
{
    s_languageJp.store(japanese, std::memory_order_relaxed);
}

void flushScreen(int window)
{
    // Qt paints a window from a posted update request; delivering it now
    // is this platform's way of pushing pending drawing to the screen.
    if (window == 0 || !mainThreadRunning() || !widgetApplication())
        return;
    const WId id = static_cast<WId>(static_cast<unsigned int>(window));
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* topLevel : topLevels) {
        if (topLevel->internalWinId() == id) {
            QCoreApplication::sendPostedEvents(topLevel, QEvent::UpdateRequest);
            return;
        }
    }
}

void checkForSystemLimit(QWidget*, const char*, bool)
{
}

int numberOfWidgets(QWidget* widget)
{
    if (widget)
        return static_cast<int>(widget->findChildren<QWidget*>().size()) + 1;
    if (!widgetApplication())
        return 0;
    return static_cast<int>(QApplication::allWidgets().size());
}

// ---- Text and fonts ----------------------------------------------------------

QString trimText(QPaintDevice* device, const QFont& font, const QString& text, int width,
                 const QString& label, Qt::Alignment alignment)
{
    const QFontMetrics metrics(font, device);
    const auto fits = [&](const QString& candidate) {
        return metrics.horizontalAdvance(candidate) <= width;
    };
    if (fits(text))
        return text;

    // Every pass removes a character, so the loops end with the text at the
    // latest, whatever the width (zero and negative included).
    QString rest = text;
    switch (alignment & Qt::AlignHorizontal_Mask) {
    case Qt::AlignLeft:
        while (!rest.isEmpty()) {
            rest.remove(0, charLengthAt(rest, 0));
            if (fits(label + rest))
                break;
        }
        return label + rest;
    case Qt::AlignHCenter: {
        QString candidate = label;
        while (!rest.isEmpty()) {
            const qsizetype middle = charStart(rest, rest.size() / 2);
            rest.remove(middle, charLengthAt(rest, middle));
            candidate = rest.left(middle) + label + rest.mid(middle);
            if (fits(candidate))
                break;
        }
        return rest.isEmpty() ? label : candidate;
    }
    default:
        while (!rest.isEmpty()) {
            rest.chop(charStart(rest, rest.size() - 1) == rest.size() - 1 ? 1 : 2);
            if (fits(rest + label))
                break;
        }
        return rest + label;
    }
}

int bitmapFontPixelSize(const QString& family)
{
    for (const BitmapFont& font : kBitmapFonts)
        if (family == QLatin1String(font.family.data(), qsizetype(font.family.size())))
            return font.pixelSize;
    return 0;
}

void adjustFont(QWidget* widget)
{
    if (!widget)
        return;
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            adjustFont(static_cast<QWidget*>(child));
    if (!widget->testAttribute(Qt::WA_SetFont))
        return;
    QFont font = widget->font();
    const int pixelSize = bitmapFontPixelSize(font.family());
    if (pixelSize == 0)
        return;
    font.setPixelSize(pixelSize);
    widget->setFont(font);
}

// ---- Images ---------------------------------------------------------------------

QPixmap loadPixmap(const QString& name)
{
    QPixmap pixmap;
    if (name.isEmpty())
        return pixmap;
    if (pixmap.load(QLatin1Char(':') + name))
        return pixmap;
    if (pixmap.load(QStringLiteral(":/images/") + name))
        return pixmap;
    // The file form is bound to the images folder: no climbing out of it.
    if (!staysInside(name)) {
        qCWarning(lcUtilities) << "loadPixmap: refusing" << name << "outside ./images/";
        return QPixmap();
    }
    if (pixmap.load(QStringLiteral("./images/") + name))
        return pixmap;
    return QPixmap();
}

namespace {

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

// Pictures of the packs in use, by resource path: their rows lie in the
// packs' mappings, which stay for the life of the process because pixmaps
// made from them may. Main thread only.
struct PackedPicture {
    const uchar* bits = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
};

QHash<QString, PackedPicture>& packedPictures() {
    static QHash<QString, PackedPicture> pictures;
    return pictures;
}

const PackedPicture* packedPicture(const QString& path) {
    const QHash<QString, PackedPicture>& pictures = packedPictures();
    if (pictures.isEmpty()) return nullptr;
    const auto found = pictures.constFind(path);
    return found == pictures.cend() ? nullptr : &*found;
}

// Every entry of a pack is checked before any is used: a damaged pack is
// refused whole. Empty when the pack holds; else why not.
QString readPicturePack(const uchar* data, quint64 size, QHash<QString, PackedPicture>& pictures) {
    PicturePackHeader header{};
    if (size < sizeof header) return QStringLiteral("shorter than its header");
    std::memcpy(&header, data, sizeof header);
    if (std::memcmp(header.magic, kPicturePackMagic, sizeof header.magic) != 0)
        return QStringLiteral("not a picture pack");
    if (header.fileBytes != size)
        return QStringLiteral("%1 bytes long, its header says %2").arg(size).arg(header.fileBytes);
    if (header.count > (size - sizeof header) / sizeof(PicturePackEntry))
        return QStringLiteral("an index of %1 pictures does not fit").arg(header.count);
    for (quint32 i = 0; i < header.count; ++i) {
        PicturePackEntry entry{};
        std::memcpy(&entry, data + sizeof header + std::size_t(i) * sizeof entry, sizeof entry);
        const quint64 rowBytes = quint64(entry.width) * 4;
        const bool fits =
            quint64(entry.nameOffset) + entry.nameBytes <= size && entry.nameBytes > 0 && entry.width > 0 &&
            entry.height > 0 && entry.width <= kPicturePackLargestSide &&
            entry.height <= kPicturePackLargestSide && picturePackFormatAccepted(entry.format) &&
            entry.bytesPerLine >= rowBytes && entry.bytesPerLine % 4 == 0 && entry.dataOffset % 4 == 0 &&
            entry.dataOffset <= size && quint64(entry.bytesPerLine) * entry.height <= size - entry.dataOffset;
        if (!fits) return QStringLiteral("picture %1 lies outside the pack or is malformed").arg(i);
        const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data + entry.nameOffset),
                                               qsizetype(entry.nameBytes));
        pictures.insert(path, PackedPicture{data + entry.dataOffset, int(entry.width), int(entry.height),
                                            qsizetype(entry.bytesPerLine), QImage::Format(entry.format)});
    }
    return QString();
}

// The packed picture as a pixmap over the pack's rows: nothing is copied.
QPixmap pixmapOfPacked(const PackedPicture& packed) {
    const QImage image(packed.bits, packed.width, packed.height, packed.bytesPerLine, packed.format);
    return QPixmap::fromImage(image);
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
        // A packed picture is mapped when asked for: nothing to decode.
        if (packedPicture(path)) continue;
        const QString key = contentKeyOf(path);
        // Missing, met already under this or another name, or packed under that.
        if (key.isEmpty() || prefetch.decoded.contains(key) || QPixmapCache::find(key, nullptr) ||
            packedPicture(key.mid(kContentKeyPrefix.size())))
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
    static QSet<QString> inUse;
    if (inUse.contains(file)) return true;
    const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        qCWarning(lcUtilities) << "picture pack" << file << "cannot be opened:" << qt_error_string(errno)
                               << "; its pictures are decoded instead";
        return false;
    }
    struct stat status {};
    void* mapped = MAP_FAILED;
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0)
        mapped = ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor);
    if (mapped == MAP_FAILED) {
        qCWarning(lcUtilities) << "picture pack" << file
                               << "cannot be mapped; its pictures are decoded instead";
        return false;
    }
    QHash<QString, PackedPicture> pictures;
    const QString refusal =
        readPicturePack(static_cast<const uchar*>(mapped), quint64(status.st_size), pictures);
    if (!refusal.isEmpty()) {
        ::munmap(mapped, std::size_t(status.st_size));
        qCWarning(lcUtilities) << "picture pack" << file << "refused:" << refusal
                               << "; its pictures are decoded instead";
        return false;
    }
    // Kept mapped for the life of the process: pixmaps of it may live as long.
    inUse.insert(file);
    packedPictures().insert(pictures);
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
    const PackedPicture* packed = packedPicture(path);
    if (!packed && key.startsWith(kContentKeyPrefix))
        packed = packedPicture(key.mid(kContentKeyPrefix.size()));
    if (packed) {
        const QString packedKey = key.isEmpty() ? QStringLiteral("tollan_packed:") + path : key;
        if (!QPixmapCache::find(packedKey, &picture)) {
            picture = pixmapOfPacked(*packed);
            QPixmapCache::insert(packedKey, picture);
        }
        return picture;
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

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap,
                       const QSize& grid, const QPoint* target)
{
    const int columns = grid.width();
    const int rows = grid.height();
    if (pixmap.isNull() || columns <= 0 || rows <= 0 || cell.y() < 0 || cell.y() >= rows)
        return;
    const int cellWidth = pixmap.width() / columns;
    const int cellHeight = pixmap.height() / rows;
    const QRect source(cell.x() * cellWidth, cell.y() * cellHeight, cellWidth, cellHeight);
    if (source.isEmpty() || !pixmap.rect().intersects(source))
        return;
    painter.drawPixmap(target ? *target : QPoint(0, 0), pixmap, source);
}

QImage applyGreyTransformation(const QPixmap& pixmap)
{
    QImage image = pixmap.toImage();
    if (image.isNull())
        return image;
    // Pixels are rewritten as 32-bit words; other depths are widened first
    // rather than read as if they were 32-bit.
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.sizeInBytes() % 4 != 0)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            int grey = (56 * qRed(pixel) + 33 * qGreen(pixel) + 11 * qBlue(pixel)) / 100;
            grey = std::max(grey, 50);
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

void createDisabledImage(QWidget* widget, QPixmap* pixmap)
{
    if (!widget || !pixmap)
        return;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int hue = 0;
            int saturation = 0;
            int value = 0;
            QColor(line[x]).getHsv(&hue, &saturation, &value);
            saturation = std::clamp(saturation - static_cast<int>(0.85 * saturation), 0, 255);
            value = std::clamp(value + static_cast<int>(0.65 * (255 - value)), 0, 255);
            line[x] = QColor::fromHsv(hue, saturation, value).rgb() | 0xFF000000u;
        }
    }
    *pixmap = QPixmap::fromImage(image);
}

void hideShowWidgets(bool cover, QWidget* widget, bool discard)
{
    if (!widget)
        return;
    const QString coverName = QLatin1String(kDisabledCoverName);
    QWidget* coverWidget = widget->findChild<QWidget*>(coverName);

    if (discard && coverWidget) {
        delete coverWidget;
        coverWidget = nullptr;
    }
    if (cover && discard) {
        widget->deleteLater();
        return;
    }
    if (cover) {
        if (!coverWidget) {
            coverWidget = new QWidget(widget);
            coverWidget->setObjectName(coverName);
        }
        if (coverWidget->isVisible())
            return;
        QPixmap snapshot;
        createDisabledImage(widget, &snapshot);
        coverWidget->setGeometry(widget->rect());
        QPalette palette = coverWidget->palette();
        palette.setBrush(QPalette::Window, QBrush(snapshot));
        coverWidget->setPalette(palette);
        coverWidget->setAutoFillBackground(true);
        coverWidget->show();
        coverWidget->raise();
        const QObjectList children = widget->children();
        for (QObject* child : children)
            if (child->isWidgetType() && child != coverWidget)
                static_cast<QWidget*>(child)->hide();
        return;
    }
    if (discard) {
        widget->show();
        return;
    }
    if (coverWidget)
        coverWidget->hide();
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType() && child != coverWidget)
            static_cast<QWidget*>(child)->show();
}

// ---- Files, bundles and help ---------------------------------------------------

QString resourcesFolderOfBinary(const QString& binaryPath)
{
    if (binaryPath.isEmpty() || QDir::isRelativePath(binaryPath))
        return {};
    const QFileInfo binary(binaryPath);
    const QString canonical = binary.canonicalFilePath();
    QDir bundle(QFileInfo(canonical.isEmpty() ? binaryPath : canonical).absolutePath());
    if (!bundle.cdUp())
        return {};
    const QFileInfo resources(bundle.absoluteFilePath(QStringLiteral("Resources")));
    if (!resources.isDir())
        return {};
    return resources.absoluteFilePath();
}

QString moduleLocation(const QString* bundleIdentifier)
{
    // The editor's libraries sit in its bundle, so any identifier names that
    // bundle; the running program's bundle stands for the main bundle.
    const QString binary = bundleIdentifier ? libraryBinaryPath() : processBinaryPath();
    const QString resources = resourcesFolderOfBinary(binary);
    if (resources.isEmpty())
        qCWarning(lcUtilities) << "moduleLocation: no resources folder for" << binary;
    return resources;
}

QUrl searchFileURL(const QString& localizationName, const QString& bundleResources,
                   const QString& fileName)
{
    if (bundleResources.isEmpty() || !isPlainName(localizationName) || !isPlainName(fileName)) {
        qCWarning(lcUtilities) << "searchFileURL: refusing" << localizationName << fileName
                               << "in" << bundleResources;
        return {};
    }
    const QDir resources(bundleResources);
    const QFileInfo file(resources.absoluteFilePath(localizationName + QStringLiteral(".lproj/")
                                                    + fileName));
    if (!file.isFile())
        return {};
    return QUrl::fromLocalFile(file.absoluteFilePath());
}

void enumDirectory(QDir& folder, QStringList& list, bool recursive)
{
    const QString rootCanonical = folder.canonicalPath();
    if (rootCanonical.isEmpty()) {
        qCWarning(lcUtilities) << "enumDirectory: no folder at" << folder.absolutePath();
        return;
    }
    std::set<FolderId> visited;
    FolderId root{};
    if (folderId(rootCanonical, root))
        visited.insert(root);
    enumFolder(folder, list, recursive, rootCanonical, visited);
}

bool LaunchHelpSystem(const QString& path, QWidget*)
{
    // The viewer gets a file URL through Qt, which starts it with an argument
    // vector; no text ever reaches a shell. Old-system workarounds for paths
    // with spaces do not apply here.
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return false;
    const QFileInfo file(path);
    if (!file.isFile()) {
        qCWarning(lcUtilities) << "LaunchHelpSystem: no document at" << path;
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool ShowHelpDocumentation(const QString& caption, QWidget*, const QString& fileName,
                           QString* bundleIdentifier)
{
    const QString resources = moduleLocation(bundleIdentifier);
    const QString language = QLocale::languageToString(QLocale().language());

    QUrl document = searchFileURL(language, resources, fileName);
    if (document.isEmpty())
        document = searchFileURL(QStringLiteral("English"), resources, fileName);

    const QString path = document.isEmpty() ? QString() : document.toLocalFile();
    if (!path.isEmpty() && LaunchHelpSystem(path, nullptr))
        return true;

    // A document that is there but that no viewer took: re-installing would not help.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QMessageBox::warning(nullptr, caption,
                             QStringLiteral("No program could open the help document \"%1\".\n"
                                            "Install a PDF viewer, or open the file yourself.")
                                 .arg(QFileInfo(path).absoluteFilePath()));
        return false;
    }
    QMessageBox::warning(nullptr, caption,
                         QStringLiteral("The help document \"%1\" is missing from the editor's folder.\n"
                                        "Install the editor again to get it back.")
                             .arg(fileName));
    return false;
}

bool peekVariantTypeId(QDataStream& stream, quint32& typeId) {
    QIODevice* device = stream.device();
    if (device == nullptr)
        return false;
    uchar bytes[4];
    if (device->peek(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return false;
    typeId = stream.byteOrder() == QDataStream::BigEndian ? qFromBigEndian<quint32>(bytes)
                                                          : qFromLittleEndian<quint32>(bytes);
    return true;
}

bool isPlainVariantType(quint32 typeId) {
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

TWaitCursor::TWaitCursor(bool setNow) {
    if (setNow)
        set();
}

TWaitCursor::~TWaitCursor() {
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

void TWaitCursor::set() {
    if (m_set || !mainThreadRunning() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_set = true;
}

} // namespace NS_Utilities_tollan
