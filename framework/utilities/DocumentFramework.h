#pragma once
// The user dialogue of New, Open, Save and Save As for an object that owns a
// document: file dialogs, working folder, save-changes and overwrite
// questions, error messages, and the dirty and named state. The deriving
// class erases, writes and reads the document; this class decides when.
#include "IUnknown.h"
#include "tollan_types.h"

#include <QDataStream>
#include <QString>
#include <QStringList>

class QFile;
class QVariant;
class QWidget;

namespace NS_Utilities_tollan {

// Stream version of every document this framework opens or writes; the
// documents of the Mac editor were written by Qt 4.
inline constexpr QDataStream::Version kDocumentStreamVersion = QDataStream::Qt_4_6;

// DSL_load's failure when its box said what went wrong: the caller shows none.
inline constexpr HRESULT kDocumentFailureTold = static_cast<HRESULT>(0x80040201u);

// The open-file dialog of the Open and the import: a chosen file, or an empty
// string when cancelled (or when the parent went meanwhile); *selectedFilter,
// when given, picks the filter shown first and gets the one chosen. A name the
// dialog cannot see, as a file in a folder the user may not search, is handed
// on all the same, so that the reader says why it cannot be read in the
// system's words rather than the dialog calling it missing. A name typed
// without an extension gets defaultSuffix, when one is given.
QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                         QString* selectedFilter = nullptr, const QString& defaultSuffix = QString());

// The dialogs and message boxes the framework shows. The standard set uses
// QFileDialog and QMessageBox; tests and hosts without a screen put their own.
class TDocuDialogs {
public:
    enum Answer { Yes, No, Cancel };

    virtual ~TDocuDialogs() = default;

    // A chosen file, or an empty string when cancelled; *selectedFilter gets
    // the filter the user chose.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                                 QString* selectedFilter);
    // As openFileName; the dialog does not confirm overwriting by itself.
    virtual QString saveFileName(const QString& caption, const QString& proposal, const QString& filter,
                                 QString* selectedFilter);
    // Yes (the default), No, Cancel (also Escape).
    virtual Answer askSaveChanges(QWidget* parent, const QString& caption, const QString& text);
    // "&Yes" (the default) or "&No" (also Escape); Yes or No.
    virtual Answer askOverwrite(QWidget* parent, const QString& caption, const QString& text);
    virtual void critical(QWidget* parent, const QString& caption, const QString& text);
    virtual void warning(QWidget* parent, const QString& caption, const QString& text);
};

class TDocuSaveLoad {
public:
    TDocuSaveLoad();
    virtual ~TDocuSaveLoad();

    TDocuSaveLoad(const TDocuSaveLoad&) = delete;
    TDocuSaveLoad& operator=(const TDocuSaveLoad&) = delete;

    // Caption of messages that have no parent window.
    virtual QString DSL_moduleName() const = 0;
    // New: offer to save, then start an empty document.
    virtual HRESULT DSL_newSession() = 0;
    virtual HRESULT DSL_save(QWidget* parent, int flags);
    // May refuse a file before anything is read; the base opens it for reading.
    virtual HRESULT DSL_okToLoad(QWidget* parent, int flags, QFile& file);
    // Open: choose a file and read it. A failure its box told of gives
    // kDocumentFailureTold; every refused file is named in a box.
    virtual HRESULT DSL_load(QWidget* parent, int flags);
    virtual HRESULT DSL_saveAs(QWidget* parent, int flags);
    virtual bool DSL_documentDirty() const;
    virtual bool DSL_documentFlag() const;
    // Write or read the document as the type of the given index; 0 is success.
    virtual HRESULT DSL_saveViaStream(QDataStream& stream, int typeIndex) = 0;
    virtual HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) = 0;
    // Checks the start of a file: 0 accepts it, anything else is the wrong kind.
    virtual int DSL_loadTest(QDataStream& stream, int typeIndex);
    virtual void DSL_eraseCurrentDocument(int typeIndex) = 0;
    // The document now lives in the given file.
    virtual void DSL_updateDocumentStatus(QString& fileName) = 0;
    // Its bytes reached the place that keeps them (a host's file or project):
    // the document is clean. A deriving class clears its own change marks too.
    virtual void DSL_documentSaved() { m_dirty = false; }
    virtual QString DSL_hostAppName() const = 0;
    virtual QString DSL_documentKind() const;

    // Pairs of extension (with the dot) and description; the first is native.
    void DSL_registerExtension(const QString& extension, const QString& description);
    void DSL_replaceExtension(int index, const QString& extension);
    QString DSL_defaultExt();
    // The name, or "Untitled %1" drawn from the counter when it is empty.
    QString DSL_documentName() const;
    // The file the document was read from or written to, whatever the named
    // flag says meanwhile (a Save As or an Open under way clears it); empty for
    // a document that has none, without drawing a name.
    QString DSL_documentFile() const { return m_nameDrawn ? QString() : m_documentName; }
    // True while a file is being read: the document is emptied or half read
    // until the read ends, and watchers wait for its end.
    bool isReadingDocument() const { return m_reading; }
    // "Description (*.ext)" of every pair, joined by ";;".
    QString DSL_prompt() const;
    // Gives fileName the extension of the type the filter names (the native
    // type for a null filter) and returns that type's index.
    int DSL_appendExt(QString& fileName, const QString& selectedFilter);
    QString DSL_getWorkingDirectry();
    void DSL_setWorkingDirectry(const QString& path);
    void DSL_pathLastCharacterSlash(QString& path);
    int DSL_getFilenameByteSize(const QString& fileName);
    // Asks whether to save a dirty document: 0 to go on, E_ABORT or the
    // save's failure to stop.
    HRESULT DSL_discardCurrentDocument(QWidget* parent, int flags);
    // Header text "a;b;c;kind;..." checks for files that carry one.
    bool DSL_checkFileFormat(const QString& kind, const QVariant& header) const;
    bool DSL_checkFileFormat(const float& version, const QVariant& header) const;

    // Dialogs to show instead of the standard ones; null restores those. Not
    // owned: it must outlive every command that runs while it is set.
    void DSL_setDialogs(TDocuDialogs* dialogs);

protected:
    // For the deriving class's hooks and change tracking.
    void setDocumentDirty(bool dirty) { m_dirty = dirty; }
    // A hook's own words on why a document was refused, shown as the base's
    // refusals are (the dialogs set, over the document's window).
    void showRefusal(const QString& text);
    void setDocumentNamed(bool named) { m_named = named; }
    void setDocumentName(const QString& name) {
        m_documentName = name;
        m_nameDrawn = false;
    }

private:
    struct DocumentState;

    TDocuDialogs& dialogs() const;
    QWidget* ownWidget();
    QString caption(QWidget* parent, const QString& fallback) const;
    HRESULT openForReading(QWidget* parent, QFile& file);
    HRESULT loadChosenDocument(QWidget* parent, int flags);
    // The boxes of a failure; a load that showed one says so.
    void sayCritical(QWidget* parent, const QString& title, const QString& text);
    void sayWarning(QWidget* parent, const QString& title, const QString& text);
    HRESULT readDocument(QWidget* parent, QFile& file, int typeIndex, bool wasDirty);
    HRESULT readDocumentKeepingTheCurrent(QFile& file, int typeIndex, bool wasDirty);
    DocumentState documentState() const;
    void restoreDocumentState(const DocumentState& state);

    // A refusal said while a file is read waits until the document it
    // replaced is back, so its box never stands over an emptied one.
    bool m_reading = false;
    QString m_refusal;
    // A box told of this load's failure.
    bool m_told = false;
    bool m_dirty = false;
    bool m_named = false;
    bool m_savedBefore = false;
    mutable QString m_documentName;
    // The name was drawn from the counter, not given as a file.
    mutable bool m_nameDrawn = false;
    QStringList m_extensions;
    QStringList m_descriptions;
    mutable int m_untitledCounter = 1;
    QString m_workingDirectory;
    TDocuDialogs* m_dialogs = nullptr;
};

} // namespace NS_Utilities_tollan
