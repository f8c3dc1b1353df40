/*
 * Runs the Open, Save and Save As dialogue around a document that the deriving class writes, reads
 * and erases through virtual hooks. A save replaces the target file only after the hook and the
 * stream both report success. An open first settles unsaved changes, then chooses and tests a
 * file, copies the current document into memory and reads the new one, putting the copy back if
 * that fails. The dirty and named flags steer these commands, so failure paths restore or set them
 * with care. Message boxes go through an exchangeable dialogs object.
 */
#include "framework/utilities/DocumentFramework.h"

#include "framework/utilities/ComSupport.h"
#include "framework/utilities/Utilities.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <utility>

namespace NS_Utilities_tollan {

namespace {

Q_LOGGING_CATEGORY(lcDocument, "tollan.utilities.document")

QString tr(const char* text) {
    return QCoreApplication::translate("TDocuSaveLoad", text);
}

void bringToFront(QWidget* parent) {
    if (!parent) return;
    QWidget* window = parent->window();
    window->raise();
    window->activateWindow();
}

// The device's error text, translated as Qt's own file messages are.
QString deviceError(const QIODevice& device) {
    const QByteArray text = device.errorString().toUtf8();
    return QCoreApplication::translate("QFile", text.constData());
}

// Each stream used here, to a file or to the in-memory copy, is set up by this function before
// use: writer and reader must agree on version and byte order, or the data is misread.
void prepare(QDataStream& stream) {
    stream.setVersion(kDocumentStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
}

} // namespace

// ---- Standard dialogs ------------------------------------------------------------------

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                         QString* selectedFilter, const QString& defaultSuffix) {
    // On the heap: a parent that goes while the dialog runs takes it along.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, folder, filter);
    dialog->setObjectName(QStringLiteral("chooseFileToOpen"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Not ExistingFile: that mode calls a file it cannot stat "not found", and
    // the reader's refusal, with the system's words, is never reached.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!defaultSuffix.isEmpty()) dialog->setDefaultSuffix(defaultSuffix);
    if (selectedFilter && !selectedFilter->isEmpty()) dialog->selectNameFilter(*selectedFilter);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // exec() runs an event loop, so the pointer is tested before the dialog is touched again. A
    // dialog destroyed meanwhile counts as cancelled and leaves *selectedFilter unchanged.
    if (!dialog) return {};
    const QString chosen = accepted ? dialog->selectedFiles().value(0) : QString();
    if (accepted && selectedFilter) *selectedFilter = dialog->selectedNameFilter();
    delete dialog.data();
    return chosen;
}

QString TDocuDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter,
                                   QString* selectedFilter) {
    return chooseFileToOpen(nullptr, caption, folder, filter, selectedFilter);
}

QString TDocuDialogs::saveFileName(const QString& caption, const QString& proposal, const QString& filter,
                                   QString* selectedFilter) {
    // DSL_save asks about overwriting itself, after it has fitted the extension, because the name
    // typed here may not be the name finally written.
    return QFileDialog::getSaveFileName(nullptr, caption, proposal, filter, selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

TDocuDialogs::Answer TDocuDialogs::askSaveChanges(QWidget* parent, const QString& caption,
                                                  const QString& text) {
    const QMessageBox::StandardButton button = QMessageBox::question(
        parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (button == QMessageBox::Yes) return Yes;
    // Whatever is neither Yes nor No becomes Cancel, so a box closed without an answer stops the
    // command rather than dropping changes.
    return button == QMessageBox::No ? No : Cancel;
}

TDocuDialogs::Answer TDocuDialogs::askOverwrite(QWidget* parent, const QString& caption,
                                                const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(tr("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(tr("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Only a click on Yes permits replacing the file; every other way of ending the box gives No.
    return box.clickedButton() == yes ? Yes : No;
}

namespace {

void showPlainBox(QMessageBox::Icon icon, QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // File names come from outside: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void TDocuDialogs::critical(QWidget* parent, const QString& caption, const QString& text) {
    showPlainBox(QMessageBox::Critical, parent, caption, text);
}

void TDocuDialogs::warning(QWidget* parent, const QString& caption, const QString& text) {
    showPlainBox(QMessageBox::Warning, parent, caption, text);
}

// ---- Document state -------------------------------------------------------------------

// What a failed load puts back together with the document's contents.
struct TDocuSaveLoad::DocumentState {
    bool dirty;
    bool named;
    QString name;
    // Has to travel with the name: without it, a restored "Untitled 1" would be reported by
    // DSL_documentFile() as a real file.
    bool nameDrawn;
};

TDocuSaveLoad::TDocuSaveLoad() = default;

TDocuSaveLoad::~TDocuSaveLoad() = default;

// Looked up anew for each box, so a set installed by DSL_setDialogs takes effect at once. The
// fallback is a single instance shared by all documents.
TDocuDialogs& TDocuSaveLoad::dialogs() const {
    if (m_dialogs) return *m_dialogs;
    static TDocuDialogs standard;
    return standard;
}

void TDocuSaveLoad::DSL_setDialogs(TDocuDialogs* dialogs) {
    m_dialogs = dialogs;
}

// A cross-cast: this class is no widget, but an object deriving from both it and QWidget becomes
// the parent of its own boxes. For other objects the result is null.
QWidget* TDocuSaveLoad::ownWidget() {
    return dynamic_cast<QWidget*>(this);
}

// With a parent, its window title is used and the fallback ignored, even if the title is empty.
// Title "Editor" and kind "Sound" give "Editor - Sound"; if one of the two is empty, the other
// stands alone.
QString TDocuSaveLoad::caption(QWidget* parent, const QString& fallback) const {
    const QString kind = DSL_documentKind();
    const QString text = parent ? parent->window()->windowTitle() : fallback;
    if (text.isEmpty()) return kind;
    return kind.isEmpty() ? text : text + QStringLiteral(" - %1").arg(kind);
}

bool TDocuSaveLoad::DSL_documentDirty() const {
    return m_dirty;
}

bool TDocuSaveLoad::DSL_documentFlag() const {
    return m_named;
}

// The base accepts every file without reading. An override may leave the stream at any position,
// since the caller rewinds the file before the real read.
int TDocuSaveLoad::DSL_loadTest(QDataStream&, int) {
    return 0;
}

QString TDocuSaveLoad::DSL_documentKind() const {
    return QString();
}

// ---- Types and names ---------------------------------------------------------------------

void TDocuSaveLoad::DSL_registerExtension(const QString& extension, const QString& description) {
    // The two lists run in parallel, and a position in them is the type index passed to the stream
    // hooks, so entries must be added in pairs and keep their order.
    m_extensions.append(extension);
    m_descriptions.append(description);
}

// An index out of range is ignored. The description and the type index stay as they were.
void TDocuSaveLoad::DSL_replaceExtension(int index, const QString& extension) {
    if (index >= 0 && index < m_extensions.size()) m_extensions[index] = extension;
}

QString TDocuSaveLoad::DSL_defaultExt() {
    return m_extensions.isEmpty() ? QString() : m_extensions.first();
}

// Although const, this has a lasting effect: on an empty name it draws a number and keeps the
// result, so later calls return the same name and the counter advances once per drawn name.
QString TDocuSaveLoad::DSL_documentName() const {
    if (m_documentName.isEmpty()) {
        m_documentName = tr("Untitled %1").arg(m_untitledCounter++);
        m_nameDrawn = true;
    }
    return m_documentName;
}

QString TDocuSaveLoad::DSL_prompt() const {
    QStringList filters;
    for (int i = 0; i < m_extensions.size(); ++i)
        filters.append(m_descriptions.at(i) + QStringLiteral(" (*") + m_extensions.at(i) + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

int TDocuSaveLoad::DSL_appendExt(QString& fileName, const QString& selectedFilter) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot counts only behind the last slash: "/a.b/song" stays whole, while "/a/song.v2" loses
    // ".v2" before the new extension is added.
    if (dot >= 0 && dot > fileName.lastIndexOf(QLatin1Char('/'))) fileName.truncate(dot);

    if (!selectedFilter.isNull()) {
        for (int i = 0; i < m_extensions.size(); ++i) {
            // Registration order decides: the first extension found anywhere in the filter text
            // wins, whatever its case. A filter that matches none ends up with the native type, as
            // a null one does.
            if (selectedFilter.contains(m_extensions.at(i), Qt::CaseInsensitive)) {
                fileName += m_extensions.at(i);
                return i;
            }
        }
    }
    fileName += DSL_defaultExt();
    return 0;
}

void TDocuSaveLoad::DSL_pathLastCharacterSlash(QString& path) {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
}

// Counts bytes in the local encoding, not characters: under UTF-8 an "é" counts as 2.
int TDocuSaveLoad::DSL_getFilenameByteSize(const QString& fileName) {
    if (fileName.isEmpty()) return 0;
    return static_cast<int>(fileName.toLocal8Bit().size());
}

// Expects the path of a file and keeps only its folder: "/home/a/x.abc" gives "/home/a/". A folder
// passed without a trailing slash would lose its last part. A relative path or a missing folder
// clears the setting, so the next query falls back to the documents folder.
void TDocuSaveLoad::DSL_setWorkingDirectry(const QString& path) {
    if (QDir::isRelativePath(path)) {
        m_workingDirectory = QString();
        return;
    }
    QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    // For a file directly under the root, such as "/x", nothing remains to the left of the slash,
    // so the root is put back.
    if (folder.isEmpty()) folder = QStringLiteral("/");
    const QFileInfo info(folder);
    if (!info.isDir()) {
        m_workingDirectory = QString();
        return;
    }
    m_workingDirectory = info.absoluteFilePath();
    DSL_pathLastCharacterSlash(m_workingDirectory);
}

QString TDocuSaveLoad::DSL_getWorkingDirectry() {
    // The stored folder may have been removed since it was set, so it is checked at every call and
    // replaced when it no longer serves.
    const QFileInfo info(m_workingDirectory);
    if (m_workingDirectory.isEmpty() || info.isRelative() || !info.isDir()) {
        // Linux has no Carbon folder manager: the desktop's documents folder,
        // not created here, stands for the user's Documents folder.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath();
        m_workingDirectory = documents;
        DSL_pathLastCharacterSlash(m_workingDirectory);
    }
    return m_workingDirectory;
}

// Empty parts are dropped before counting. "a;1.2;c;kind" has the kind at index 3 and the version
// at index 1, but an empty field in front would shift the later ones down.
bool TDocuSaveLoad::DSL_checkFileFormat(const QString& kind, const QVariant& header) const {
    const QStringList parts = header.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return parts.size() >= 4 && parts.at(3) == kind;
}

// Only the whole-number parts are compared: version 2.0 accepts a header with 2.7, since both
// truncate to 2. A field that is not a number is taken as 0, so it matches a version such as 0.5.
bool TDocuSaveLoad::DSL_checkFileFormat(const float& version, const QVariant& header) const {
    const QStringList parts = header.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 4) return false;
    bool isNumber = false;
    double fileVersion = parts.at(1).toDouble(&isNumber);
    if (!isNumber) fileVersion = 0.0;
    return std::trunc(static_cast<double>(version)) == std::trunc(fileVersion);
}

// ---- Commands ---------------------------------------------------------------------------

HRESULT TDocuSaveLoad::DSL_discardCurrentDocument(QWidget* parent, int) {
    // A false answer ends the command as a cancellation before any question is asked or any flag
    // changed.
    if (!cancelPopupWidgets()) return E_ABORT;
    if (!parent) parent = ownWidget();
    if (!DSL_documentDirty()) return S_OK;

    const QString text = tr("Save changes to ") + DSL_documentName() + QLatin1Char('?');
    switch (dialogs().askSaveChanges(parent, caption(parent, tr("Save Changes...")), text)) {
    case TDocuDialogs::Yes:
        // A cancelled or failed save stops the command that asked.
        return DSL_save(parent, 0);
    case TDocuDialogs::No:
        // Only the flags are dropped; the contents are still in memory until the caller replaces
        // them. loadChosenDocument sets the flags back if the new file is refused before it is
        // read.
        m_named = false;
        m_dirty = false;
        return S_OK;
    case TDocuDialogs::Cancel:
        break;
    }
    return E_ABORT;
}

// Clearing the named flag is what makes DSL_save show the file dialog. If the user cancels there,
// DSL_save sets the flag again for a document that was saved before.
HRESULT TDocuSaveLoad::DSL_saveAs(QWidget* parent, int flags) {
    m_named = false;
    return DSL_save(parent, flags);
}

// A named document goes straight to writing. An unnamed one stays in the dialog loop until a name
// is free, the user agrees to overwrite, or the command is cancelled or refused.
HRESULT TDocuSaveLoad::DSL_save(QWidget* parent, int) {
    if (!parent) parent = ownWidget();
    QString name = DSL_documentName();
    QString selectedFilter;

    if (!DSL_documentFlag()) {
        // Only the last part of the name is joined to the working folder: a document at
        // "/old/a.abc" is proposed as "/new/a.abc" when that folder is "/new/".
        const QString proposal = DSL_getWorkingDirectry() + QFileInfo(name).fileName();
        const QString nativeFilter = m_extensions.isEmpty() ? QString()
                                                            : m_descriptions.first() + QStringLiteral(" (*") +
                                                                  m_extensions.first() + QLatin1Char(')');
        for (;;) {
            bringToFront(parent);
            // Cleared on each round, so a filter chosen before a declined overwrite cannot decide
            // the type of the next name.
            selectedFilter = QString();
            const QString chosen = dialogs().saveFileName(tr("Choose a filename to save under"), proposal,
                                                          nativeFilter, &selectedFilter);
            if (chosen.isEmpty()) {
                if (m_savedBefore) m_named = true;
                return E_ABORT;
            }
            name = chosen;
            DSL_setWorkingDirectry(name);
            // Must come before the existence test, so that the overwrite question concerns the
            // file that will be written and not the name as typed.
            DSL_appendExt(name, selectedFilter);
            const QFileInfo existing(name);
            // exists() follows links and is false for a link whose target is gone; the second test
            // makes such a link count as an occupied name.
            if (!existing.exists() && !existing.isSymLink()) break;
            const QString question =
                tr("A file called %1 already exists.\r\nDo you want to overwrite it?").arg(name);
            if (dialogs().askOverwrite(parent, caption(parent, tr("Overwrite File?")), question) !=
                TDocuDialogs::Yes)
                continue;
            // The old file stays until the new one is complete (the save
            // replaces it in one step), so only what cannot be replaced by a
            // file is refused here.
            if (existing.isDir()) {
                qCWarning(lcDocument) << "not saved:" << name << "is a folder";
                sayCritical(parent, caption(parent, DSL_moduleName()),
                                   tr("Document \"%1\" not saved.").arg(name));
                return E_FAIL;
            }
            break;
        }
        bringToFront(parent);
    }

    // An already named document had no filter chosen: native type, index 0.
    const int typeIndex = DSL_appendExt(name, selectedFilter);

    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDocument) << "cannot write" << name << ":" << file.errorString();
        sayWarning(parent, caption(parent, DSL_moduleName()),
                          tr("Could not open '%1' for writing:\r\n%2.").arg(name, deviceError(file)));
        return E_FAIL;
    }

    QDataStream stream(&file);
    prepare(stream);
    HRESULT result = DSL_saveViaStream(stream, typeIndex);
    // The hook can answer S_OK although a write failed underneath, so the stream's own status is
    // consulted before the old file is replaced.
    if (result == S_OK && stream.status() != QDataStream::Ok) {
        qCWarning(lcDocument) << "writing" << name << "failed:" << file.errorString();
        result = E_FAIL;
    }
    // The replacement itself can fail, so its outcome counts as part of the save. After an earlier
    // error commit() is not called and the old file remains.
    if (result == S_OK && !file.commit()) {
        qCWarning(lcDocument) << "replacing" << name << "failed:" << file.errorString();
        result = E_FAIL;
    }
    // Finder creator codes have no counterpart on Linux; nothing is stamped.

    if (result != S_OK) {
        file.cancelWriting();
        sayWarning(parent, caption(parent, DSL_moduleName()),
                          tr("'%1' save operation failed.\n").arg(name));
        // The document counts as changed and without a file, so the changes are not taken for
        // stored and the next save asks for a name.
        m_dirty = true;
        m_named = false;
        return result;
    }
    // Only the native type makes the written file the document's own. After writing another type,
    // neither the status hook nor the saved mark is touched.
    if (typeIndex == 0) {
        DSL_updateDocumentStatus(name);
        m_savedBefore = true;
    }
    return S_OK;
}

void TDocuSaveLoad::sayCritical(QWidget* parent, const QString& title, const QString& text) {
    // Boxes shown while saving set this too; DSL_load is the one place that clears it and
    // evaluates it.
    m_told = true;
    dialogs().critical(parent, title, text);
}

void TDocuSaveLoad::sayWarning(QWidget* parent, const QString& title, const QString& text) {
    m_told = true;
    dialogs().warning(parent, title, text);
}

void TDocuSaveLoad::showRefusal(const QString& text) {
    if (m_reading) {
        // The first is why: a later one comes from putting the old document back.
        if (m_refusal.isEmpty()) m_refusal = text;
        return;
    }
    QWidget* parent = ownWidget();
    sayCritical(parent, caption(parent, DSL_moduleName()), text);
}

HRESULT TDocuSaveLoad::DSL_okToLoad(QWidget* parent, int, QFile& file) {
    return openForReading(parent, file);
}

HRESULT TDocuSaveLoad::openForReading(QWidget* parent, QFile& file) {
    if (file.open(QIODevice::ReadOnly)) return S_OK;
    qCWarning(lcDocument) << "cannot read" << file.fileName() << ":" << file.errorString();
    sayCritical(parent, caption(parent, DSL_moduleName()),
                       tr("Could not open '%1' for reading:\n%2.").arg(file.fileName(), deviceError(file)));
    return E_FAIL;
}

TDocuSaveLoad::DocumentState TDocuSaveLoad::documentState() const {
    return DocumentState{m_dirty, m_named, m_documentName, m_nameDrawn};
}

// Covers the fields of this class alone; the contents must have been put back separately.
void TDocuSaveLoad::restoreDocumentState(const DocumentState& state) {
    m_dirty = state.dirty;
    m_named = state.named;
    m_documentName = state.name;
    m_nameDrawn = state.nameDrawn;
}

HRESULT TDocuSaveLoad::DSL_load(QWidget* parent, int flags) {
    // A box from an earlier command, such as a failed save, would otherwise make a silent failure
    // of this load count as already told.
    m_told = false;
    const HRESULT result = loadChosenDocument(parent, flags);
    // Said already, in one box: the caller adds none.
    if (result < 0 && !aborted(result) && m_told) return kDocumentFailureTold;
    return result;
}

HRESULT TDocuSaveLoad::loadChosenDocument(QWidget* parent, int flags) {
    if (!parent) parent = ownWidget();
    // Both values are taken before the discard question, because its answer changes the flags that
    // the later decisions depend on.
    const bool wasDirty = DSL_documentDirty();
    const DocumentState atStart = documentState();

    HRESULT result = DSL_discardCurrentDocument(parent, flags);
    if (result != S_OK) return result;
    // A file refused before it is read leaves the document as it was: named and
    // with its changes, unless the user saved them on the way.
    const bool savedOnTheWay = wasDirty && m_named && !m_dirty;
    // After a save on the way, the name and flag it set must stay; restoring the starting state
    // would bring back the old name and mark stored changes as unsaved.
    auto keepTheDocument = [&] {
        if (savedOnTheWay)
            m_dirty = false;
        else
            restoreDocumentState(atStart);
    };

    bringToFront(parent);
    QString selectedFilter;
    const QString fileName = dialogs().openFileName(tr("Choose a document to load"), DSL_getWorkingDirectry(),
                                                    DSL_prompt(), &selectedFilter);
    if (fileName.isEmpty()) {
        // A No cleared both flags, so a document that was dirty becomes dirty again here. After a
        // save that named the document, the flag keeps it clean.
        m_dirty = wasDirty && !DSL_documentFlag();
        bringToFront(parent);
        return E_ABORT;
    }

    DSL_setWorkingDirectry(fileName);
    // The filter decides the type; the file opened is the one chosen, since
    // names differ by case here.
    QString typedName = fileName;
    const int typeIndex = DSL_appendExt(typedName, selectedFilter);

    QFile file(fileName);
    result = DSL_okToLoad(parent, flags, file);
    if (result < 0) {
        keepTheDocument();
        return result;
    }
    // The hook may accept a file yet leave it closed or not readable. It is then closed and opened
    // here, so the test and the reader have a usable device.
    if (!file.isOpen() || !file.isReadable()) {
        file.close();
        result = openForReading(parent, file);
        if (result != S_OK) {
            keepTheDocument();
            return result;
        }
    }

    {
        QDataStream test(&file);
        prepare(test);
        const int answer = DSL_loadTest(test, typeIndex);
        const bool shortHeader = test.status() != QDataStream::Ok;
        // The test has consumed part of the file, so it is rewound for the reader to start at the
        // first byte. If the seek fails the file is refused as well, since reading would begin in
        // the middle.
        if (answer != 0 || shortHeader || !file.seek(0)) {
            qCWarning(lcDocument) << "refused" << fileName << "as type" << typeIndex
                                  << (shortHeader ? "(file ends inside its header)" : "(wrong kind)");
            // A test that said why it refused has said it all.
            if (!m_told) sayCritical(parent, caption(parent, DSL_moduleName()), tr("Different Kinds of Data!"));
            keepTheDocument();
            return E_FAIL;
        }
    }

    result = readDocument(parent, file, typeIndex, wasDirty);
    file.close();
    // A document read from a type other than the native one is not told that it lives in that
    // file.
    if (result == S_OK && typeIndex == 0) {
        QString name = fileName;
        DSL_updateDocumentStatus(name);
    }
    bringToFront(parent);
    return result;
}

HRESULT TDocuSaveLoad::readDocument(QWidget*, QFile& file, int typeIndex, bool wasDirty) {
    m_reading = true;
    m_refusal.clear();
    const HRESULT result = readDocumentKeepingTheCurrent(file, typeIndex, wasDirty);
    // Must be cleared before showRefusal() is called below, which would otherwise store the text
    // again instead of showing it.
    m_reading = false;
    // A reader that refused without a word still gets the file named.
    if (result != S_OK && m_refusal.isEmpty())
        m_refusal = tr("Could not read '%1' as a document.").arg(file.fileName());
    // The text is moved out before the box opens, so m_refusal is already empty while the box
    // runs. A refusal noted by a reader that still answered S_OK is shown too.
    if (!m_refusal.isEmpty()) showRefusal(std::exchange(m_refusal, QString()));
    return result;
}

HRESULT TDocuSaveLoad::readDocumentKeepingTheCurrent(QFile& file, int typeIndex, bool wasDirty) {
    // A copy of the current document, so a file that fails half-way through
    // leaves the document as it was rather than half read.
    QByteArray snapshot;
    // A document that cannot be written to memory does not stop the load; it only means that there
    // is nothing to put back after a failure.
    bool haveSnapshot = false;
    {
        QBuffer buffer(&snapshot);
        if (buffer.open(QIODevice::WriteOnly)) {
            QDataStream out(&buffer);
            prepare(out);
            // The copy is made as type 0 whatever type the new file has, and the recovery below
            // reads it back with the same index.
            haveSnapshot = DSL_saveViaStream(out, 0) == S_OK && out.status() == QDataStream::Ok;
        }
    }
    // Taken after the discard question, so following a No it already holds cleared flags.
    const DocumentState before = documentState();

    DSL_eraseCurrentDocument(typeIndex);
    // Lets pending events such as repaints run on the emptied document. User input is held back,
    // because a command started now would meet a document in the middle of being replaced.
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QDataStream in(&file);
    prepare(in);
    HRESULT result = DSL_loadViaStream(in, typeIndex);
    if (result == S_OK && in.status() != QDataStream::Ok) {
        // The reader ran past the end or found bad data and still answered success.
        qCWarning(lcDocument) << "document" << file.fileName() << "is cut short or corrupt; stream status"
                              << in.status();
        result = E_FAIL;
    }
    if (result == S_OK) return S_OK;

    qCWarning(lcDocument) << "reading" << file.fileName() << "as type" << typeIndex << "failed with"
                          << Qt::hex << static_cast<UINT32>(result);
    if (haveSnapshot) {
        // The failed reader may have left parts behind, and the copy has to be read into an empty
        // document.
        DSL_eraseCurrentDocument(0);
        QBuffer buffer(&snapshot);
        if (buffer.open(QIODevice::ReadOnly)) {
            QDataStream back(&buffer);
            prepare(back);
            if (DSL_loadViaStream(back, 0) == S_OK && back.status() == QDataStream::Ok) {
                // Changes dropped with No give wasDirty true and before.named false, so the
                // document ends up dirty. Changes saved on the way give before.named true, and it
                // stays clean.
                DocumentState restored = before;
                // Unsaved changes the user chose to drop are back, so unsaved again.
                restored.dirty = before.dirty || (wasDirty && !before.named);
                // Done after the hooks have run, since erasing and loading may have altered the
                // name and flags themselves.
                restoreDocumentState(restored);
                // Still the reader's failure: the old document is back, but the requested file was
                // not loaded.
                return result;
            }
        }
        qCWarning(lcDocument) << "the previous document could not be put back";
    }
    // Nothing half read stays: the document is left empty.
    DSL_eraseCurrentDocument(typeIndex);
    // Without a name, the next save asks for a file instead of writing the emptied document over
    // the previous one.
    m_named = false;
    m_dirty = true;
    return result;
}

} // namespace NS_Utilities_tollan
