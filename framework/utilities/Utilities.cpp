/*
 * Collects the editor's platform helpers: thread and keyboard queries, text trimming, picture
 * effects, widget covers, file search, help documents, variant checks and the wait cursor. They
 * are largely independent, sharing only a language flag and the check for the main thread. The
 * help path is the longest chain: the binary's location gives a resources folder, that gives a
 * localized document, and the document goes to the desktop's viewer. Failures come back as empty
 * values, zero or false, often with a logged warning, so callers must test results. Functions that
 * touch widgets, pixmaps or cursors belong on the main thread, and only some of them check for it.
 */
#include "framework/utilities/Utilities.h"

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
#include <QImage>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMetaType>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <QtEndian>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <string_view>

namespace NS_Utilities_tollan {

namespace {

// The category name is the same as in SharedPictures.cpp, so one logging rule switches the
// messages of both.
Q_LOGGING_CATEGORY(lcUtilities, "tollan.utilities")

std::atomic<bool> s_languageJp{false};

// Null without an application and also for a plain QCoreApplication or QGuiApplication, so a
// non-null result means that QWidget calls are possible.
QApplication* widgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// ---- Modifier keys --------------------------------------------------------------

struct ModifierMapping {
    // The bit tested in Qt's state, and below it the bit set in the result; two rows may set the
    // same result bit.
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
    // Compared whole and case-sensitively with QFont::family(), so an entry must spell the family
    // exactly as the font reports it.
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
    // Needs index inside the text. An unpaired surrogate counts as one unit, so a caller's loop
    // still moves on.
    if (index + 1 < text.size() && text.at(index).isHighSurrogate()
        && text.at(index + 1).isLowSurrogate())
        return 2;
    return 1;
}

// Start of the character that holds the unit at index.
qsizetype charStart(const QString& text, qsizetype index)
{
    // For a pair at units 3 and 4, index 4 gives 3 and index 3 stays 3. An index at either end of
    // the text comes back unchanged.
    if (index > 0 && index < text.size() && text.at(index).isLowSurrogate()
        && text.at(index - 1).isHighSurrogate())
        return index - 1;
    return index;
}

// ---- Paths --------------------------------------------------------------------------

// A single folder or file name: no separator, not "." or "..".
bool isPlainName(const QString& name)
{
    // The separator test keeps a name from adding a path step; the zero character is refused
    // because it would end the path early in a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// A relative name that never climbs out of the folder it is appended to.
bool staysInside(const QString& relative)
{
    // Any ".." part is refused, even in "a/../b", which would end up inside; "a..b" passes because
    // only whole parts are compared. A leading slash does no harm, since the name is appended to a
    // folder.
    if (relative.isEmpty() || relative.contains(QChar(u'\0')))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& part) { return part == QLatin1String(".."); });
}

// Device and inode together identify a folder whatever path led to it; an inode number alone
// repeats across file systems. The defaulted comparison gives std::set its order.
struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

// Leaves id untouched and returns false when the path cannot be examined or is not a folder.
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
    // Changes the filter of the QDir passed in, so after enumDirectory the caller's own object
    // keeps this filter. "." and ".." still come through it and are skipped below.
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
        // Only a path longer than its parent's is entered, so each step of the recursion goes
        // deeper.
        if (subPath.size() <= folderPath.size() || subPath == folderPath)
            continue;
        // The canonical path has its links resolved, so the comparison is between real places
        // rather than spellings. It is empty when the entry has vanished meanwhile.
        const QString canonical = entry.canonicalFilePath();
        // The slash added to both sides makes the prefix end at a folder boundary: with root /a/b,
        // /a/bc becomes /a/bc/ and does not match /a/b/.
        if (canonical.isEmpty()
            || !(canonical + QLatin1Char('/')).startsWith(rootCanonical + QLatin1Char('/'))) {
            qCWarning(lcUtilities) << "enumDirectory: skipping" << subPath
                                   << "which lies outside" << rootCanonical;
            continue;
        }
        FolderId id{};
        // insert reports false when the folder is already on the way down, which is what ends an
        // endless descent. A folder that cannot be identified is skipped as well.
        if (!folderId(canonical, id) || !visited.insert(id).second) {
            qCWarning(lcUtilities) << "enumDirectory: skipping" << subPath
                                   << "which was reached already";
            continue;
        }
        QDir sub(subPath);
        enumFolder(sub, list, recursive, rootCanonical, visited);
        // Taken out on the way back up, so the set holds just the chain from the root to the
        // current folder.
        visited.erase(id);
    }
}

QString processBinaryPath()
{
    // On Linux this link names the running program's file, independent of argv[0] and the working
    // directory.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.symLinkTarget();
}

// Asks the loader which file holds moduleLocation's code. That is this code's own library, or the
// program itself when linked in statically. Empty when the loader cannot tell.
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
    // False when no application object exists, even on the thread that will later create it.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Blocks the calling thread without handling events. Zero and negative values return at once; cast
// to unsigned, a negative one would become an enormous wait.
void milisecondDelay(SINT32 milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// True means that no popup is open. Only the active popup is closed per call, so one beneath it,
// or one that refuses to close, gives false.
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
    // Bits are joined with OR, so Control and Meta held together still give one Control bit. Shift
    // with Meta gives 0x02000000 | 0x04000000 = 0x06000000.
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
    // Relaxed order is enough: the flag stands alone and no other data is published through it, so
    // any thread may read or set it.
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
    // Passing through unsigned int stops sign extension: an id held as -1 becomes 0xFFFFFFFF, not
    // a 64-bit value with all its upper bits set.
    const WId id = static_cast<WId>(static_cast<unsigned int>(window));
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    for (QWidget* topLevel : topLevels) {
        // internalWinId only reads the id, where winId would create a native window for every
        // widget asked. Widgets without one report 0, which the test for window == 0 keeps from
        // matching.
        if (topLevel->internalWinId() == id) {
            // Delivers just this widget's posted update requests; its other posted events stay
            // queued in their order.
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
    // findChildren goes through all levels, and the 1 adds the widget itself: a panel with three
    // descendants gives 4. A null widget asks for the whole application's count instead.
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
    // Measured for the given device, because the same font can have other widths on a screen than
    // on a printer.
    const QFontMetrics metrics(font, device);
    const auto fits = [&](const QString& candidate) {
        return metrics.horizontalAdvance(candidate) <= width;
    };
    if (fits(text))
        return text;

    // Every pass removes a character, so the loops end with the text at the
    // latest, whatever the width (zero and negative included).
    QString rest = text;
    // The alignment decides which part is lost: left cuts from the start, centre from the middle,
    // and anything else from the end. If nothing fits, the label is returned alone, even where it
    // is wider than width.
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
            // "abcdef" first loses the unit at 6 / 2 = 3, giving "abc" + label + "ef", then the
            // one at 5 / 2 = 2, giving "ab" + label + "ef". charStart moves the cut back when it
            // would fall inside a surrogate pair.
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
            // Removes two units when the last one is the second half of a surrogate pair,
            // otherwise one.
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
    // Zero means not a bitmap font; adjustFont relies on this to leave other fonts alone.
    return 0;
}

void adjustFont(QWidget* widget)
{
    if (!widget)
        return;
    // Children are visited before the tests on the widget itself, so a parent without a font of
    // its own does not end the walk.
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            adjustFont(static_cast<QWidget*>(child));
    // Without this attribute the font is inherited, and setting it here would pin it on the widget
    // and cut it off from later changes of its parent.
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
    // Tries the name as a full resource path first, then under the images resource folder, and
    // last as a file below the working directory. "/images/a.png" is thus found by the first form
    // and "a.png" by the second.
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

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap,
                       const QSize& grid, const QPoint* target)
{
    const int columns = grid.width();
    const int rows = grid.height();
    if (pixmap.isNull() || columns <= 0 || rows <= 0 || cell.y() < 0 || cell.y() >= rows)
        return;
    // Whole-number division: a 100 x 40 pixmap in a 4 x 2 grid has cells of 25 x 20, and cell (2,
    // 1) starts at (50, 20). Pixels left over at the right and bottom belong to no cell.
    const int cellWidth = pixmap.width() / columns;
    const int cellHeight = pixmap.height() / rows;
    const QRect source(cell.x() * cellWidth, cell.y() * cellHeight, cellWidth, cellHeight);
    // The source is empty when the pixmap has fewer pixels than the grid has columns or rows. The
    // intersection test turns away a column lying wholly outside the pixmap.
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
        // The non-const scanLine detaches the image, so the pixmap passed in keeps its colours.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // The weights add up to 100, so white stays 255. Pure red gives 56 * 255 / 100 = 142;
            // pure blue gives 28, which the next line lifts to the floor of 50.
            int grey = (56 * qRed(pixel) + 33 * qGreen(pixel) + 11 * qBlue(pixel)) / 100;
            grey = std::max(grey, 50);
            // qRgb writes full opacity, so the source's alpha is not carried over.
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

void createDisabledImage(QWidget* widget, QPixmap* pixmap)
{
    if (!widget || !pixmap)
        return;
    // The fixed 32-bit format is what allows each line below to be read as QRgb words.
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int hue = 0;
            int saturation = 0;
            int value = 0;
            QColor(line[x]).getHsv(&hue, &saturation, &value);
            // Keeps about 15% of the saturation and moves the value 65% of the way to white.
            // Saturation 200 becomes 200 - 170 = 30, and value 100 becomes 100 + 100 = 200.
            saturation = std::clamp(saturation - static_cast<int>(0.85 * saturation), 0, 255);
            value = std::clamp(value + static_cast<int>(0.65 * (255 - value)), 0, 255);
            line[x] = QColor::fromHsv(hue, saturation, value).rgb() | 0xFF000000u;
        }
    }
    *pixmap = QPixmap::fromImage(image);
}

// The two flags make four cases. With cover alone, a faded snapshot goes over the widget; with
// neither, it is lifted. With discard alone, the cover is deleted and the widget shown; with both,
// the widget itself is deleted.
void hideShowWidgets(bool cover, QWidget* widget, bool discard)
{
    if (!widget)
        return;
    const QString coverName = QLatin1String(kDisabledCoverName);
    // The object name is the only record of a cover, so it must stay the same between the call
    // that makes it and the one that lifts it.
    QWidget* coverWidget = widget->findChild<QWidget*>(coverName);

    if (discard && coverWidget) {
        delete coverWidget;
        coverWidget = nullptr;
    }
    if (cover && discard) {
        // Deletion waits for the event loop, so this may be called from a handler of the widget or
        // of one of its children.
        widget->deleteLater();
        return;
    }
    if (cover) {
        if (!coverWidget) {
            coverWidget = new QWidget(widget);
            coverWidget->setObjectName(coverName);
        }
        // With the cover already up, a new snapshot would picture the cover and fade it a second
        // time.
        if (coverWidget->isVisible())
            return;
        QPixmap snapshot;
        // Must come before the children are hidden below, or the picture would show the widget
        // without them.
        createDisabledImage(widget, &snapshot);
        coverWidget->setGeometry(widget->rect());
        QPalette palette = coverWidget->palette();
        palette.setBrush(QPalette::Window, QBrush(snapshot));
        coverWidget->setPalette(palette);
        coverWidget->setAutoFillBackground(true);
        coverWidget->show();
        coverWidget->raise();
        // The list is copied first, so a child added or removed by a hide handler does not disturb
        // the loop.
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
    // The cover is hidden but kept, and the next covering call finds it by name and gives it a
    // fresh snapshot.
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
    // A relative path is refused because its meaning would change with the working directory.
    if (binaryPath.isEmpty() || QDir::isRelativePath(binaryPath))
        return {};
    const QFileInfo binary(binaryPath);
    // Links are resolved first, so a link in some other folder still leads to the real bundle. For
    // a file that does not exist the path is used as given.
    const QString canonical = binary.canonicalFilePath();
    QDir bundle(QFileInfo(canonical.isEmpty() ? binaryPath : canonical).absolutePath());
    // From the binary's folder one step up, then into Resources: /opt/editor/bin/tool gives
    // /opt/editor/Resources. Empty unless that folder exists.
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
    // Both names must be single path steps, so the result cannot leave the localization folder:
    // "English" and "a.pdf" give English.lproj/a.pdf under the resources.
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
    // Fixed once for the whole walk: every subfolder is compared with this path, however deep it
    // lies. Files are appended to list, which is not cleared first.
    const QString rootCanonical = folder.canonicalPath();
    if (rootCanonical.isEmpty()) {
        qCWarning(lcUtilities) << "enumDirectory: no folder at" << folder.absolutePath();
        return;
    }
    std::set<FolderId> visited;
    FolderId root{};
    // The root counts as visited from the start, so a mount that leads back to it is not entered.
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
    // The path is made absolute because a file URL has no working directory to start from.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool ShowHelpDocumentation(const QString& caption, QWidget*, const QString& fileName,
                           QString* bundleIdentifier)
{
    const QString resources = moduleLocation(bundleIdentifier);
    // The English name of the user's language, such as "Japanese", which selects Japanese.lproj;
    // the English folder is tried when that has no such document.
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
    // Reached when neither language folder has the document, or when it vanished after the search.
    // Like the box above, this waits for the user and so needs the main thread.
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
    // Peeking leaves the four bytes in the device, so a later read of the variant still starts
    // with its type. With fewer than four available, typeId stays untouched.
    if (device->peek(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return false;
    // Follows the stream's own byte order: the bytes 00 00 00 0A give 10, the id of QString, when
    // it is big-endian.
    typeId = stream.byteOrder() == QDataStream::BigEndian ? qFromBigEndian<quint32>(bytes)
                                                          : qFromLittleEndian<quint32>(bytes);
    return true;
}

bool isPlainVariantType(quint32 typeId) {
    // A list of accepted types: any id not named is refused, including ids registered at run time.
    // UnknownType is the id of an empty variant.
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
    // Override cursors form a stack, so a restore without a matching set would take off someone
    // else's. No thread is checked here: an object that was set must be destroyed on the main
    // thread.
    if (m_set)
        QGuiApplication::restoreOverrideCursor();
}

void TWaitCursor::set() {
    // One object pushes at most one cursor, however often set is called. When refused for the
    // thread or a missing application, m_set stays false and a later call can still succeed.
    if (m_set || !mainThreadRunning() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_set = true;
}

} // namespace NS_Utilities_tollan
