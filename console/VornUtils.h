#pragma once
// Small file and folder helpers the editor's libraries share: a temporary
// folder removed with its owner, lock files that mark a folder as used by a
// running process, copying and removing folders, cutting one image out of a
// strip, and showing a widget from any thread.
#include <QDir>
#include <QString>

#include <atomic>

class QObject;
class QPixmap;

namespace Vorn_Utils {

// A folder that this object made and locked is removed, with its lock file,
// when the object goes. A folder that existed before is never touched.
class CTempDir : public QDir {
public:
    explicit CTempDir(const QDir& folder);
    virtual ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    // True when this object created the folder and could lock it.
    bool owned() const { return m_owned; }

private:
    bool m_owned = false;
};

// The lock file of a folder: its absolute path followed by ".lock", beside it.
QString lockFilePath(const QDir& folder);

// Creates the folder's lock file naming the calling process. False when it
// exists already or cannot be written whole.
bool createLockFile(const QDir& folder);

// True when the folder's lock file names a process that still runs.
bool isLocked(const QDir& folder);

// Deletes the folder's lock file; false when there is none or it stays.
bool removeLockFile(const QDir& folder);

// Leaves a folder locked by a running process alone (true); otherwise deletes
// its lock file (false when that fails) and removes the folder.
bool removeStaleFolder(const QDir& folder);

// Copies the source folder's files and sub-folders into target, creating it
// when needed; a file of the same name there is replaced. Symbolic links are
// not followed and not copied. Stops with true when cancel is set. False on
// the first failure; what was copied until then stays.
bool copyDirectory(const QDir& source, const QDir& target, const std::atomic<bool>* cancel = nullptr);

// Removes the folder and everything in it. A symbolic link inside is removed
// as a link, never followed; a folder that is itself a link is refused.
bool removeDirectory(const QDir& folder);

// Band index of count equal horizontal bands of the pixmap (band height is
// the height divided by count, rounded down); null outside 0 to count - 1.
QPixmap stripImage(const QPixmap& pixmap, int index, int count);

// Shows the object, when it is a widget, on the user-interface thread; any
// thread may call this. Nothing happens for an object deleted before then.
void showWidgetLater(QObject* object);

} // namespace Vorn_Utils
