#pragma once
// The host program's application: loads the shell from the bundle, makes the
// initialisation component and the property page, connects the editor to the
// host object and its MIDI output, shows the page in a native child of its
// main window, polls the ports, and keeps the editor's state in a document
// file (File New, Open, Save, Save As, Quit; Editor Recall).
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

// The bundle folder of the library this code lives in (<bundle>/lib/..), or
// empty when it cannot be told.
QString hostBundleDirectory();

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
    // Writes the editor's state to a file atomically; becomes the document's
    // file. The document counts as saved only once the file is in place.
    bool saveDocumentAs(const QString& path, QString* error = nullptr);
    // To the document's file; asks for one when there is none.
    bool saveDocument(QString* error = nullptr);
    // The editor's new session (after asking about unsaved changes); the
    // document has no file afterwards.
    bool newDocument(QString* error = nullptr);
    // Whether the document has changes that are not in its file.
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

signals:
    // Quit was chosen and unsaved changes were dealt with: the program closes
    // the application and leaves its loop (queued: never inside the event
    // that asked).
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class HostRecall;
    friend class HostTransferStatus;
    HostApplication();
    bool load(const HostApplicationOptions& options, QString* error);
    void buildWindow(const QString& title);
    void reportNoMidi();
    void showError(const QString& title, const QString& text, QString* error);
    void setStatus(const QString& text);
    IPersistStream* persistStream() const;
    NS_Utilities_tollan::TDocuSaveLoad* documentCompanion() const;
    // The editor core behind the shell; null once closed.
    VornIMemAPI_tollan* editorCore() const;
    void onOpen();
    bool onSaveAs();
    void markDocumentSaved();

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
    QString m_status;
    MessageHook m_messageHook;
    AskHook m_askHook;
    // The dialogs the document's own commands ask with (null: standard).
    NS_Utilities_tollan::TDocuDialogs* m_documentDialogs = nullptr;
    // Set while a Quit waits for its turn or its question.
    bool m_quitPending = false;
    std::unique_ptr<HostRecall> m_recall;
    // Puts the ends of the dialogs' transfers into the status bar.
    std::unique_ptr<HostTransferStatus> m_transferStatus;
};

} // namespace tollan_host
