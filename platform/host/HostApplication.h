#pragma once
// The host program's application: loads the shell from the bundle, makes the
// initialisation component and the property page, connects the editor to the
// host object and its MIDI output, shows the page in a native child of its
// main window, polls the ports, and keeps the editor's state in a session
// file of its own kind (Session New, Open, Save, Save As, Quit; Editor Recall).
// The page's File menu keeps Ctrl+N, Ctrl+O and Ctrl+S for the editor's own
// documents; the session's commands take Ctrl+Shift+N, Ctrl+Shift+O and
// Ctrl+Shift+S, which no page menu uses, and the menu titles' Alt keys differ
// from the page's.
//
// User-interface thread only. The Qt application is the caller's, or the one
// the shell makes when the caller has none; the window goes before the shell
// is released, so it never outlives an application the shell made.
#include "HostInterfaces.h"
#include "ShellInterfaces.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class IMPInitialise_tollan;
class IMPServices;
class QAction;
class QMainWindow;
class QWidget;
class VornIMemAPI_tollan;

namespace NS_Utilities_tollan {
class TDocuDialogs;
class TDocuSaveLoad;
} // namespace NS_Utilities_tollan

namespace tollan_host {

class HostObject;
class HostPortPoller;
class HostRecall;
class HostTransferStatus;

// Exit code of a run that ended as asked (Quit, SIGTERM, SIGINT).
inline constexpr int kHostExitOk = 0;
// The shell's library in <bundle>/lib.
inline constexpr char kHostShellLibrary[] = "libtollan_genericeditor.so";
// Documents larger than this are refused before they are read.
inline constexpr qint64 kHostLargestDocument = qint64(64) << 20;
inline constexpr char kHostNoMidiText[] = "No MIDI ports found";
// The host's document, a session: the editor's state as its persistent stream
// writes it, a kind of file apart from the editor's own documents.
inline constexpr char kHostSessionSuffix[] = "tollan";
inline constexpr char kHostSessionFilter[] = "NEBLA-TOLLAN Editor Sessions (*.tollan)";
inline constexpr char kHostAllFilesFilter[] = "All Files (*)";
// The window title: the session's file name (this when it has none), the
// modified mark, then the program's title.
inline constexpr char kHostUntitledSession[] = "Untitled";
// The status after the editor's own document changed under the session (the
// page's Open, Save As or New), with the editor's document name ("untitled"
// when it has none).
inline constexpr char kHostEditorDocumentStatus[] = "Editor document: %1";
// The status after a session was opened or saved (with its path), or renewed.
inline constexpr char kHostSessionOpenedStatus[] = "Opened %1";
inline constexpr char kHostSessionSavedStatus[] = "Saved %1";
inline constexpr char kHostNewSessionStatus[] = "New session";

// The bundle folder of the library this code lives in (<bundle>/lib/..), or
// empty when it cannot be told.
QString hostBundleDirectory();

// What a user is told when a session file cannot be read: the program, the
// file, what is wrong with it as far as its bytes tell, and that the open
// session stays.
QString hostDamagedSessionText(const QString& program, const QString& path, const QByteArray& bytes);

struct HostApplicationOptions {
    // Empty: hostBundleDirectory().
    QString bundleDirectory;
    // Title of the main window.
    QString title = QStringLiteral("NEBLA-TOLLAN Editor");
};

// What the user answered when asked about unsaved changes.
enum class HostUnsavedAnswer { Save, Discard, Cancel };

class HostApplication final : public QObject {
    Q_OBJECT
public:
    // Shows an error to the user (a message box by default); tests put their own.
    using MessageHook = std::function<void(const QString& title, const QString& text)>;
    // Asks Save, Discard or Cancel (a message box by default); tests put their own.
    using AskHook = std::function<HostUnsavedAnswer(const QString& title, const QString& text)>;

    // Loads the shell and connects the editor; null with the reason in *error.
    // The window is made but not shown.
    static std::unique_ptr<HostApplication> create(const HostApplicationOptions& options, QString* error);
    ~HostApplication() override;

    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;

    // Shows the window, then activates and shows the page in it.
    bool showEditor();

    // ---- The document.
    // Loads a document file; on failure the editor stays as it was, and the
    // error is shown and answered in *error.
    bool openDocument(const QString& path, QString* error = nullptr);
    // A file given to the program (its command line): an editor document, of a
    // type the page's File > Open lists, is opened as that Open opens it (its
    // refusal the same box); any other file as a session.
    bool openGivenFile(const QString& path, QString* error = nullptr);
    // The page's File > Open of this editor document, without its file dialog;
    // false when the file is of no type the page opens, or was not opened.
    bool openEditorDocument(const QString& path, QString* error = nullptr);
    // Writes the editor's state to a file atomically; becomes the document's
    // file. The document counts as saved only once the file is in place.
    bool saveDocumentAs(const QString& path, QString* error = nullptr);
    // To the document's file; asks for one when there is none.
    bool saveDocument(QString* error = nullptr);
    // The editor's new session (after asking about unsaved changes); the
    // document has no file afterwards.
    bool newDocument(QString* error = nullptr);
    // Whether the session has changes that are not in its file: the editor's
    // unsaved edits, and everything edited since the session was last saved,
    // opened or made new, also when the page saved its own document meanwhile.
    bool documentModified() const;
    // Asks Save, Discard or Cancel when the document has unsaved changes;
    // true when the caller may go on (saved, discarded, or nothing to lose).
    bool confirmUnsavedChanges(const QString& title);
    // Quit, its shortcut and closing the window: asks about unsaved changes
    // once the event that asked has returned, then emits quitRequested.
    void requestQuit();
    QString documentPath() const { return m_documentPath; }
    // The editor's state as the persistent stream writes it (empty on failure).
    QByteArray documentBytes(HRESULT* result = nullptr) const;
    // Loads the bytes through the persistent stream.
    HRESULT loadDocumentBytes(const QByteArray& bytes);

    // Starts Editor Recall on a worker thread; progress and then its end (done, or
    // failed with the reason) go to the status bar.
    bool startRecall();
    // Asks a running recall to stop; its end shows as for any other ending.
    bool cancelRecall();
    bool recallRunning() const;

    // Deactivate, MPDisconnect, the releases; later calls do nothing.
    void close();
    bool closed() const { return m_closed; }

    // ---- For the program and tests.
    QMainWindow* window() const;
    QWidget* pageHost() const;
    MPHostWindowRef hostWindowRef() const { return m_windowRef; }
    HostObject* host() const { return m_host; }
    IMPInitialise_tollan* initialiser() const { return m_initialise; }
    IPropertyPage_tollan* page() const { return m_page; }
    QString statusText() const;
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    // Whether "No MIDI ports found" was reported (once per application).
    bool noMidiReported() const { return m_noMidiReported; }
    void setMessageHook(MessageHook hook) { m_messageHook = std::move(hook); }
    void setAskHook(AskHook hook) { m_askHook = std::move(hook); }
    // The dialogs the editor's document asks with (its own save-changes
    // question, which the host's answers during New); null puts the standard
    // ones back. Not owned.
    void setDocumentDialogs(NS_Utilities_tollan::TDocuDialogs* dialogs);
    // Re-reads the ports now, as the 2 s poll does.
    bool pollPorts();

    QAction* action(const QString& objectName) const;
    // Title and modified mark of the window, and the status line when the
    // editor's own document changed; also run after every edit-flag change
    // and after a file chosen in the editor's own document dialogs.
    void refreshDocumentState();

signals:
    // Quit was chosen and unsaved changes were dealt with: the program closes
    // the application and leaves its loop (queued: never inside the event
    // that asked).
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // The editor's edit flag changed: refreshed once the event loop runs on.
    void editFlagChanged(int flag);

private:
    friend class HostRecall;
    friend class HostTransferStatus;
    HostApplication();
    bool load(const HostApplicationOptions& options, QString* error);
    void buildWindow(const QString& title);
    void reportNoMidi();
    void showError(const QString& title, const QString& text, QString* error);
    void setStatus(const QString& text);
    // What the editor core says by itself (a transfer's end, leaving the
    // on-line state, a synchronisation it cannot offer) and the status of the
    // session or its document ("Opened ...", "New session", ...): when one
    // action causes both, the status bar says both, the document first. A
    // word on the editor's state (lasting) stays to go with a document status
    // that comes later, until anything else is said.
    void setEditorStatus(const QString& text, bool lasting);
    void forgetEditorNotice() { m_editorNotice.clear(); }
    void setDocumentStatus(const QString& text);
    IPersistStream* persistStream() const;
    NS_Utilities_tollan::TDocuSaveLoad* documentCompanion() const;
    // The editor core behind the shell; null once closed.
    VornIMemAPI_tollan* editorCore() const;
    void onOpen();
    bool onSaveAs();
    // A session file chosen in a file dialog; empty when cancelled.
    QString askSessionFile(bool save);
    void markDocumentSaved();
    // The editor's own document as far as it has a name (empty when it has none).
    QString editorDocumentName() const;
    void watchEditFlag();
    void watchEditorDocument();
    void scheduleDocumentRefresh();

    void* m_library = nullptr;
    IMPInitialise_tollan* m_initialise = nullptr; // one reference
    IPropertyPage_tollan* m_page = nullptr;       // one reference
    HostObject* m_host = nullptr;                 // one reference
    std::unique_ptr<HostPortPoller> m_poller;
    std::unique_ptr<QMainWindow> m_window;
    QPointer<QWidget> m_pageHost;
    MPHostWindowRef m_windowRef = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    bool m_connected = false;
    bool m_activated = false;
    bool m_closed = false;
    bool m_noMidiReported = false;
    QString m_documentPath;
    QString m_title;
    // The editor's own document name when the host last said something about
    // its session; a different one means the page's commands changed it.
    QString m_editorDocument;
    bool m_refreshPending = false;
    // The session changed since it was last saved, opened or made new; the
    // editor's own dirty mark is cleared by the page's Save as well.
    bool m_sessionChanged = false;
    QString m_status;
    // The document status the action under way set, forgotten when the event
    // loop takes its next turn; the editor's lasting word, until another status.
    QString m_actionDocument;
    bool m_actionEndPosted = false;
    QString m_editorNotice;
    MessageHook m_messageHook;
    AskHook m_askHook;
    // The dialogs the document's own commands ask with (null: standard).
    NS_Utilities_tollan::TDocuDialogs* m_documentDialogs = nullptr;
    // What the editor's document commands ask with while the host runs: they
    // hand on to m_documentDialogs and note a file chosen there.
    std::unique_ptr<NS_Utilities_tollan::TDocuDialogs> m_editorDialogs;
    // A file was chosen in the editor's own Open or Save As: the next refresh
    // says which document the editor holds.
    bool m_editorDocumentChosen = false;
    // Set while a Quit waits for its turn or its question.
    bool m_quitPending = false;
    std::unique_ptr<HostRecall> m_recall;
    // Puts the ends of the dialogs' transfers into the status bar.
    std::unique_ptr<HostTransferStatus> m_transferStatus;
};

} // namespace tollan_host
