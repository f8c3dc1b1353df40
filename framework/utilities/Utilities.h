#pragma once
// Free functions shared by the editor's libraries and add-ons: threads and
// application state, keyboard modifiers, the Japanese-language switch, text
// fitting, the pixel sizes of the product's bitmap fonts, disabled looks and
// sprite grids, folder listing, the bundle's resources and the help document.
// (wideStrLen and aborted of the same namespace sit with the COM support.)
#include "tollan_types.h"

#include <QString>
#include <QStringList>
#include <QtCore/qnamespace.h>

#include <functional>

class QDataStream;
class QDir;
class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QPixmap;
class QPoint;
class QSize;
class QUrl;
class QWidget;

namespace NS_Utilities_tollan {

// ---- Thread and application state ------------------------------------------

// True when the application object exists and the caller runs on its thread.
bool mainThreadRunning();

// Sleeps the calling thread; a negative time does not sleep.
void milisecondDelay(SINT32 milliseconds);

// On the user-interface thread, closes the active popup widget. True when no
// popup is active afterwards (always false off that thread, where it cannot
// be told safely).
bool cancelPopupWidgets();

// The keyboard modifiers held now, as Qt modifier bits (Shift, Alt, and
// Control for either the Control or the Command/Meta key).
int modifierState();

// The lookup behind modifierState: maps a modifier state read from the
// platform to the bits the editor uses.
int modifierStateFromPlatform(Qt::KeyboardModifiers platformState);

bool isLanguageJp();
void setIsLanguageJp(bool japanese);

// Paints what is pending in the top-level window whose native window id is
// given (QWidget::winId); unknown ids do nothing.
void flushScreen(int window);

// Has no effect; kept because callers report their widget counts here.
void checkForSystemLimit(QWidget* widget, const char* where, bool always);

// The widget and all its descendant widgets; with null, all widgets.
int numberOfWidgets(QWidget* widget);

// ---- Text and fonts ----------------------------------------------------------

// Shortens text until it fits width pixels in font on device, marking the cut
// with label: left alignment cuts the front, horizontal centring the middle,
// anything else the end. A text that fits comes back unchanged.
QString trimText(QPaintDevice* device, const QFont& font, const QString& text, int width,
                 const QString& label, Qt::Alignment alignment);

// Gives every widget of the tree that sets one of the product's bitmap fonts
// the pixel size that font is drawn at.
void adjustFont(QWidget* widget);

// Pixel size of a bitmap font family of the product; 0 when it is not one.
int bitmapFontPixelSize(const QString& family);

// ---- Images ---------------------------------------------------------------------

// The first that loads of ":"+name, ":/images/"+name and the file
// "./images/"+name; a null pixmap when none does.
QPixmap loadPixmap(const QString& name);

// The picture of a resource path, as QPixmap(path) makes it, decoded once per
// distinct content on the main thread: resources stored under several names
// (the like bars and buttons of several views) share one decoded picture.
// Files and other threads get QPixmap(path).
QPixmap sharedPicture(const QString& path);

// Queues resource pictures that a window about to be made will ask for first
// (a start's largest ones). decodeNextPrefetchedPicture decodes them one at a
// time while the main thread would otherwise only wait (for the MIDI ports'
// first lists), and sharedPicture hands each out once; one not yet decoded is
// decoded by its asker as before. Pixels are those of QPixmap(path). Main
// thread only: elsewhere, or without an application, both do nothing; what
// is left when the application goes is dropped with it.
void prefetchPictures(const QStringList& paths);
// Decodes the next queued picture not already decoded; false when none is
// left (or off the main thread). Each call decodes at most one picture.
bool decodeNextPrefetchedPicture();
// Queues work a window about to be made can do ahead on the main thread in
// the same wait, after the pictures (main thread only; elsewhere nothing is
// queued). Each piece runs once, in order, or is dropped with the application
// or by dropStartWork(owner).
void queueStartWork(std::function<void()> work, const void* owner = nullptr);
// Drops the work owner queued that has not run yet; any thread. An owner whose
// work is code of a module drops it when it goes, before the module can be
// unloaded: the application drops what is left only after the modules.
void dropStartWork(const void* owner);
// One step of what the wait can do: the next picture, or once none is left
// the next piece of work; false when nothing is left (or off the main thread).
bool doNextStartWork();

// Queues resource pictures the user's likely next actions ask for, decoded
// ahead on the main thread once window is first painted: one picture a turn of
// the event loop (a zero timer, so what is pending goes first), each turn a
// single decoding, handed out once by sharedPicture as the start's pictures
// are. One asked for before its turn is decoded by its asker and skipped here;
// none is decoded twice. What is left when the event loop is left (quit) is
// dropped, and nothing more is decoded. Main thread only: elsewhere, or
// without an application, nothing is queued. A later call adds to the queue;
// with a window not shown yet the turns wait for that window's first paint,
// and without one (a module queuing its dialog's pictures when it is loaded)
// for the first paint of any window.
void decodePicturesAhead(QWidget* window, const QStringList& paths);
// Reads a picture pack's index (PicturePack.h): sharedPicture then serves its
// pictures read from the pack without decoding them, and prefetching skips
// them. A pack that cannot be read or does not hold is refused whole, with a
// warning, and its pictures are decoded as before; so are they once the file
// is found rewritten or cut short. Main thread only.
bool usePicturePack(const QString& file);

namespace testing {
// Pictures queued to be decoded ahead and not reached yet; main thread.
int picturesQueuedAhead();
// Decoded pictures that sharedPicture has not handed out yet.
int prefetchedPicturesWaiting();
// Queued pictures not decoded yet; any thread.
int prefetchedPicturesQueued();
// Resource pictures sharedPicture decoded itself (neither cached nor
// decoded ahead) since the program started; main thread.
int picturesDecodedOnAsking();
// Pieces of start work queued and not yet run; any thread.
int startWorkQueued();
// Drops every picture queued, ahead or at start, and those decoded and not
// handed out, with the start work: what an earlier window left behind. Main thread.
void dropPrefetchedPictures();
} // namespace testing

// Draws cell (column, row) of a pixmap cut into grid.width() columns and
// grid.height() rows, its top-left at target (the origin when null).
void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap,
                       const QSize& grid, const QPoint* target);

// An opaque grey copy of the pixmap.
QImage applyGreyTransformation(const QPixmap& pixmap);

// Fills pixmap with a pale, washed-out snapshot of widget.
void createDisabledImage(QWidget* widget, QPixmap* pixmap);

// Lays a disabled-look snapshot over widget and hides its children (cover),
// takes it away again, or discards it.
void hideShowWidgets(bool cover, QWidget* widget, bool discard);

// Object name of the covering snapshot made by hideShowWidgets.
inline constexpr char kDisabledCoverName[] = "1976_disabled_widget_name_1965";

// ---- Files, bundles and help ---------------------------------------------------

// Absolute path of the Resources folder of the editor's bundle (the bundle
// holding this library) for any identifier, or of the running program's bundle
// when the identifier is null; empty when there is no such folder.
QString moduleLocation(const QString* bundleIdentifier = nullptr);

// The Resources folder of the bundle that holds binaryPath: a bundle keeps
// its binaries one folder below itself and its resources in "Resources".
// Empty when the path is not absolute or that folder does not exist.
QString resourcesFolderOfBinary(const QString& binaryPath);

// The local-file URL of fileName localized for localizationName inside the
// bundle resources folder bundleResources (<Resources>/<name>.lproj/<file>);
// an empty URL when there is none or a name would leave that folder.
QUrl searchFileURL(const QString& localizationName, const QString& bundleResources,
                   const QString& fileName);

// Appends the absolute paths of the folder's files to list, descending into
// sub-folders when recursive. Symbolic links are not listed or followed.
void enumDirectory(QDir& folder, QStringList& list, bool recursive);

// Opens the document at path in its viewer; false when it cannot.
bool LaunchHelpSystem(const QString& path, QWidget* unused);

// Finds fileName among the bundle's resources in the user's language (else
// English) and opens it; warns under caption when that fails. True when the
// document was opened.
bool ShowHelpDocumentation(const QString& caption, QWidget* parent, const QString& fileName,
                           QString* bundleIdentifier);

// The type word of the QVariant at the stream's position, not consumed: readers of
// outside bytes look at it before reading the value, so that no container or
// registered type (whose counts would be trusted) is ever built. False without a
// device or with fewer than four bytes left.
bool peekVariantTypeId(QDataStream& stream, quint32& typeId);

// The plain value kinds (unset, flags, integers, floating point, text) that every
// reader of outside variants accepts; each reader adds what else it stores.
bool isPlainVariantType(quint32 typeId);

// The wait cursor while a long operation runs: set only on the user-interface
// thread of a GUI application, restored on every way out.
class TWaitCursor {
public:
    explicit TWaitCursor(bool setNow = true);
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    void set();

private:
    bool m_set = false;
};

} // namespace NS_Utilities_tollan
