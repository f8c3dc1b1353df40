#include "platform/host/HostApplication.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "console/VornIMemAPI.h"
#include "console/TransferEnding.h"
#include "console/VornSyncEntry.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/DocumentFramework.h"
#include "host/shell/IMPInitialise.h"
#include "host/shell/MPClientInterfaces.h"
#include "host/shell/PersistStreamFraming.h"
#include "host/shell/ShellOwner.h"
#include "platform/carbon/HostWindows.h"
#include "platform/corefoundation/CFBase.h"
#include "platform/corefoundation/CFUUID.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostPortPoller.h"
#include "platform/host/HostRecall.h"
#include "platform/host/HostStatusLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace tollan_host {

namespace {

// Asks an object for an interface; null when it has none.
template <class T> T* hostAppQuery(IUnknown* object, CFUUIDBytes id) {
    void* out = nullptr;
    if (object == nullptr || object->QueryInterface(id, &out) != S_OK) return nullptr;
    return static_cast<T*>(out);
}

// The document's bytes as the host's stream: Save appends, Load reads from the
// start and never past the end.
class HostAppBufferStream final : public IStream {
public:
    explicit HostAppBufferStream(QByteArray bytes = {}) : m_bytes(std::move(bytes)) {}
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; } // lives on the caller's stack
    HRESULT Read(void* buffer, UINT32 count, UINT32* countRead) override {
        const qsizetype left = m_bytes.size() - m_position;
        const UINT32 taken = UINT32(std::min<qsizetype>(left, qsizetype(count)));
        if (taken > 0 && buffer == nullptr) return E_INVALIDARG;
        if (taken > 0) std::memcpy(buffer, m_bytes.constData() + m_position, taken);
        m_position += taken;
        if (countRead != nullptr) *countRead = taken;
        return S_OK; // fewer bytes than asked for: the end of the document
    }
    HRESULT Write(const void* buffer, UINT32 count, UINT32* countWritten) override {
        if (count > 0 && buffer == nullptr) return E_INVALIDARG;
        if (qint64(m_bytes.size()) + count > kHostLargestDocument) return E_OUTOFMEMORY;
        m_bytes.append(static_cast<const char*>(buffer), qsizetype(count));
        if (countWritten != nullptr) *countWritten = count;
        return S_OK;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    std::atomic<ULONG> m_references{1};
    QByteArray m_bytes;
    qsizetype m_position = 0;
};

// The editor document's dialogs as the host hands them on: to the ones a test
// put (inner), else the standard ones.
class HostAppForwardingDialogs : public NS_Utilities_tollan::TDocuDialogs {
public:
    explicit HostAppForwardingDialogs(NS_Utilities_tollan::TDocuDialogs* inner) : m_inner(inner) {}
    void setInner(NS_Utilities_tollan::TDocuDialogs* inner) { m_inner = inner; }
    QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                         QString* selectedFilter) override {
        return m_inner ? m_inner->openFileName(caption, folder, filter, selectedFilter)
                       : TDocuDialogs::openFileName(caption, folder, filter, selectedFilter);
    }
    QString saveFileName(const QString& caption, const QString& proposal, const QString& filter,
                         QString* selectedFilter) override {
        return m_inner ? m_inner->saveFileName(caption, proposal, filter, selectedFilter)
                       : TDocuDialogs::saveFileName(caption, proposal, filter, selectedFilter);
    }
    Answer askSaveChanges(QWidget* parent, const QString& caption, const QString& text) override {
        return m_inner ? m_inner->askSaveChanges(parent, caption, text)
                       : TDocuDialogs::askSaveChanges(parent, caption, text);
    }
    Answer askOverwrite(QWidget* parent, const QString& caption, const QString& text) override {
        return m_inner ? m_inner->askOverwrite(parent, caption, text) : TDocuDialogs::askOverwrite(parent, caption, text);
    }
    void critical(QWidget* parent, const QString& caption, const QString& text) override {
        if (m_inner)
            m_inner->critical(parent, caption, text);
        else
            TDocuDialogs::critical(parent, caption, text);
    }
    void warning(QWidget* parent, const QString& caption, const QString& text) override {
        if (m_inner)
            m_inner->warning(parent, caption, text);
        else
            TDocuDialogs::warning(parent, caption, text);
    }

private:
    NS_Utilities_tollan::TDocuDialogs* m_inner;
};

// The document's own dialogs for a command the host has already asked about:
// its save-changes question is answered "discard" (the host saved or the user
// chose to discard).
class HostAppAskedDialogs final : public HostAppForwardingDialogs {
public:
    using HostAppForwardingDialogs::HostAppForwardingDialogs;
    Answer askSaveChanges(QWidget*, const QString&, const QString&) override { return No; }
};

// The dialogs of the editor's own document commands (the page's File menu):
// a file chosen there means the editor's document is another one now.
class HostEditorDocumentDialogs final : public HostAppForwardingDialogs {
public:
    HostEditorDocumentDialogs(std::function<void()> chosen, std::function<void()> refused)
        : HostAppForwardingDialogs(nullptr), m_chosen(std::move(chosen)), m_refused(std::move(refused)) {}
    QString openFileName(const QString& caption, const QString& folder, const QString& filter,
                         QString* selectedFilter) override {
        if (!m_givenFile.isEmpty()) {
            if (selectedFilter) *selectedFilter = m_givenFilter;
            return noted(std::exchange(m_givenFile, QString()));
        }
        return noted(HostAppForwardingDialogs::openFileName(caption, folder, filter, selectedFilter));
    }
    QString saveFileName(const QString& caption, const QString& proposal, const QString& filter,
                         QString* selectedFilter) override {
        return noted(HostAppForwardingDialogs::saveFileName(caption, proposal, filter, selectedFilter));
    }
    // A file the page refused or could not write is not what it holds.
    void critical(QWidget* parent, const QString& caption, const QString& text) override {
        m_refused();
        HostAppForwardingDialogs::critical(parent, caption, text);
    }

    // While set, the Open's file dialog is answered with this file and filter
    // instead of being shown (a file given to the program).
    void answerOpenWith(const QString& path, const QString& filter) {
        m_givenFile = path;
        m_givenFilter = filter;
    }

private:
    QString noted(const QString& path) {
        if (!path.isEmpty()) m_chosen();
        return path;
    }
    std::function<void()> m_chosen;
    std::function<void()> m_refused;
    QString m_givenFile;
    QString m_givenFilter;
};

// The entry of the page's file filter ("Editor Files (*.Q1E);;...") whose
// pattern the file's name ends in, case aside; empty when none does.
QString hostAppFilterOf(const QString& filters, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const QString& entry : filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
        const qsizetype open = entry.lastIndexOf(QStringLiteral("(*"));
        const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close <= open + 2) continue;
        for (const QString& suffix : entry.mid(open + 2, close - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (suffix.startsWith(QLatin1Char('.')) && name.size() > suffix.size() &&
                name.endsWith(suffix, Qt::CaseInsensitive))
                return entry;
    }
    return {};
}

} // namespace

QString hostBundleDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&hostBundleDirectory), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
    QDir folder = library.absoluteDir(); // <bundle>/lib
    if (!folder.cdUp()) return {};
    return folder.absolutePath();
}

HostApplication::HostApplication() = default;

std::unique_ptr<HostApplication> HostApplication::create(const HostApplicationOptions& options, QString* error) {
    std::unique_ptr<HostApplication> application(new HostApplication);
    QString reason;
    if (!application->load(options, &reason)) {
        application->close();
        if (error != nullptr) *error = reason;
        return nullptr;
    }
    application->buildWindow(options.title);
    return application;
}

bool HostApplication::load(const HostApplicationOptions& options, QString* error) {
    const QString bundle = options.bundleDirectory.isEmpty() ? hostBundleDirectory() : options.bundleDirectory;
    if (bundle.isEmpty()) {
        *error = QStringLiteral("the editor's bundle cannot be found");
        return false;
    }
    const QString libraryPath = bundle + QStringLiteral("/lib/") + QString::fromLatin1(kHostShellLibrary);
    m_library = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        *error = QStringLiteral("cannot load %1: %2").arg(libraryPath, QString::fromLocal8Bit(dlerror()));
        return false;
    }
    auto factory = reinterpret_cast<MacLoaderFactoryFunction>(dlsym(m_library, "MacLoaderFactory"));
    if (factory == nullptr) {
        *error = QStringLiteral("%1 has no MacLoaderFactory").arg(libraryPath);
        return false;
    }
    auto make = [factory](CFUUIDBytes type) {
        CFUUIDRef typeId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type);
        auto* made = static_cast<IUnknown*>(factory(nullptr, typeId));
        CFRelease(typeId);
        return made;
    };

    // The initialisation component (this may start Qt when the host did not).
    IUnknown* editor = make(kIMPInitialiseBytes);
    m_initialise = hostAppQuery<IMPInitialise_tollan>(editor, kIMPInitialiseBytes);
    if (editor != nullptr) editor->Release();
    if (m_initialise == nullptr) {
        *error = QStringLiteral("the shell made no initialisation component");
        return false;
    }
    IUnknown* pageObject = make(kIPropertyPageBytes);
    m_page = hostAppQuery<IPropertyPage_tollan>(pageObject, kIPropertyPageBytes);
    if (pageObject != nullptr) pageObject->Release();
    if (m_page == nullptr) {
        *error = QStringLiteral("the shell made no property page");
        return false;
    }

    // The editor must offer its page.
    bool offered = false;
    if (auto* pages = hostAppQuery<ISpecifyPropertyPages>(m_initialise, kISpecifyPropertyPagesBytes)) {
        CAUUID list{0, nullptr};
        if (pages->GetPages(&list) == S_OK) {
            for (UINT32 i = 0; i < list.cElems && list.pElems != nullptr; ++i)
                offered = offered || list.pElems[i] == kPropertyPageClassId;
        }
        std::free(list.pElems);
        pages->Release();
    }
    if (!offered) {
        *error = QStringLiteral("the editor does not offer its property page");
        return false;
    }

    m_host = HostObject::create();
    UINT32 flags = 0;
    const HRESULT connected = m_initialise->MPConnect(m_host->unknown(), m_host->midiOutput(), nullptr, nullptr, &flags);
    if (connected != S_OK) {
        *error = QStringLiteral("the editor refused the connection (0x%1)").arg(UINT32(connected), 8, 16, QLatin1Char('0'));
        return false;
    }
    m_connected = true;

    IUnknown* objects[] = {m_initialise};
    m_page->SetObjects(1, objects);
    PROPPAGEINFO info{};
    if (m_page->GetPageInfo(&info) == S_OK) {
        m_pageWidth = info.width;
        m_pageHeight = info.height;
        std::free(info.pszTitle);
        std::free(info.pszDocString);
        std::free(info.pszHelpFile);
    }
    if (m_pageWidth <= 0 || m_pageHeight <= 0) {
        *error = QStringLiteral("the property page gave no size");
        return false;
    }

    // Incoming MIDI goes to the editor's event filter.
    if (auto* filter = hostAppQuery<IMPEventFilter>(m_initialise, kIMPEventFilterBytes)) {
        m_host->setEventFilter(filter);
        filter->Release();
    }
    m_poller = std::make_unique<HostPortPoller>(m_host);
    m_poller->start();
    // Listing the ports above tried the system's MIDI: the editor says why it
    // cannot be reached rather than that no port is found.
    std::string missing;
    const bool systemMissing = MIDISystemMissing_tollan(&missing);
    VornIMemAPI_tollan* core = editorCore();
    if (core != nullptr) {
        core->setMidiSystemMissing(systemMissing ? QString::fromStdString(missing) : QString());
        m_transferStatus = std::make_unique<HostTransferStatus>(*this, *core);
    }
    if (!systemMissing && m_host->ports(false).empty() && m_host->ports(true).empty()) reportNoMidi();
    if (m_transferStatus) m_transferStatus->watchConnection(m_noMidiReported);
    return true;
}

void HostApplication::buildWindow(const QString& title) {
    m_window = std::make_unique<QMainWindow>();
    m_title = title;
    m_window->menuBar()->setNativeMenuBar(false);

    // The page's menu bar shares this window and its shortcuts: its File menu
    // keeps Ctrl+N, Ctrl+O and Ctrl+S, "&File" and "&Edit". The session's
    // commands take the Ctrl+Shift keys and the menus other Alt keys, so each
    // key does one thing.
    QMenu* file = m_window->menuBar()->addMenu(QStringLiteral("&Session"));
    auto add = [this](QMenu* menu, const char* name, const QString& text, QKeySequence keys, auto slot) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    const QKeySequence shifted[] = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    add(file, "fileNew", QStringLiteral("&New Session"), shifted[0], [this] { newDocument(); });
    add(file, "fileOpen", QStringLiteral("&Open Session..."), shifted[1], [this] { onOpen(); });
    add(file, "fileSave", QStringLiteral("&Save Session"), shifted[2], [this] { saveDocument(); });
    add(file, "fileSaveAs", QStringLiteral("Save Session &As..."), QKeySequence(), [this] { onSaveAs(); });
    file->addSeparator();
    add(file, "fileQuit", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { requestQuit(); });
    QMenu* editor = m_window->menuBar()->addMenu(QStringLiteral("Edi&tor"));
    add(editor, "editorRecall", QStringLiteral("&Recall"), QKeySequence(), [this] { startRecall(); });
    QAction* cancel = add(editor, "editorCancelRecall", QStringLiteral("&Cancel Recall"), QKeySequence(),
                          [this] { cancelRecall(); });
    cancel->setEnabled(false); // while a recall runs

    // The page lives in a native child at the size it asks for.
    auto* pageHost = new QWidget(m_window.get());
    pageHost->setAttribute(Qt::WA_NativeWindow);
    pageHost->setMinimumSize(m_pageWidth, m_pageHeight);
    pageHost->resize(m_pageWidth, m_pageHeight);
    pageHost->installEventFilter(this);
    m_window->setCentralWidget(pageHost);
    m_pageHost = pageHost;
    // A widget of the status bar rather than its message: a menu item's status
    // tip covers it only while the pointer is there, and never wipes it.
    auto* status = new HostStatusLabel;
    status->setObjectName(QStringLiteral("statusText"));
    status->setFullText(m_status);
    m_window->statusBar()->addWidget(status, 1);

    // Closing the window is Quit, with its question.
    m_window->installEventFilter(this);
    watchEditFlag();
    watchEditorDocument();
    m_editorDocument = editorDocumentName();
    refreshDocumentState();
}

void HostApplication::watchEditFlag() {
    auto* owner = dynamic_cast<IShellOwner_tollan*>(m_initialise);
    IMemAPI* memory = owner != nullptr ? owner->shellMemoryInterface() : nullptr;
    if (memory == nullptr) return;
    // The window's: it goes with the window, before the shell that holds the memory.
    CSimpleNotifier_tollan* notifier = CSimpleNotifier_tollan::Create(
        *memory, this, QStringLiteral("00kEditFlag/kAll"), 0, SLOT(editFlagChanged(int)));
    if (notifier != nullptr) notifier->setParent(m_window.get());
}

void HostApplication::editFlagChanged(int) {
    scheduleDocumentRefresh();
}

void HostApplication::scheduleDocumentRefresh() {
    // Once the event loop runs on: after the editor's own receiver of the edit
    // flag, which keeps the document's dirty state, and after the command
    // that chose a file.
    if (m_refreshPending) return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            // Mid-read the page holds an emptied document, not the one it
            // ends with: look again once the read is over.
            NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion();
            if (document != nullptr && document->isReadingDocument()) {
                QTimer::singleShot(10, this, [this] { scheduleDocumentRefresh(); });
                return;
            }
            refreshDocumentState();
        },
        Qt::QueuedConnection);
}

QString HostApplication::editorDocumentName() const {
    NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion();
    // The file the editor holds, also while an Open or a Save As has its named
    // flag down (a question answered, a file refused): not "untitled" then.
    return document != nullptr ? document->DSL_documentFile() : QString();
}

void HostApplication::refreshDocumentState() {
    if (m_closed || !m_window) return;
    const QString name = m_documentPath.isEmpty() ? QString::fromLatin1(kHostUntitledSession)
                                                  : QFileInfo(m_documentPath).fileName();
    m_window->setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, m_title));
    // An edit seen once stays the session's until the session is saved, even
    // when the page's Save clears the editor's own mark.
    if (!m_sessionChanged) {
        if (IPersistStream* persist = persistStream()) {
            m_sessionChanged = persist->IsDirty() == S_OK;
            persist->Release();
        }
    }
    m_window->setWindowModified(documentModified());
    // The page opened, saved or renewed the editor's own document: what the
    // status said of the session is no longer what the editor holds.
    const QString editorDocument = editorDocumentName();
    if (editorDocument != m_editorDocument || m_editorDocumentChosen) {
        // The session now holds another editor document than its file.
        m_sessionChanged = true;
        m_window->setWindowModified(true);
        m_editorDocument = editorDocument;
        m_editorDocumentChosen = false;
        setDocumentStatus(QString::fromLatin1(kHostEditorDocumentStatus)
                      .arg(editorDocument.isEmpty() ? QStringLiteral("untitled") : QFileInfo(editorDocument).fileName()));
    }
}

HostApplication::~HostApplication() {
    close();
}

bool HostApplication::showEditor() {
    if (m_closed || !m_window) return false;
    if (!m_window->isVisible()) m_window->adjustSize();
    m_window->show();
    if (m_activated) return m_page->Show(1) == S_OK;
    m_windowRef = MPHostWindowRef(m_pageHost->winId());
    HostWindowRegister_tollan(m_windowRef, kMPWindowCompositingAttribute);
    // At the page's own size; a later resize of the child moves it.
    const MPRect_tollan rect{0, 0, m_pageWidth, m_pageHeight};
    const HRESULT activated = m_page->Activate(m_windowRef, &rect, false);
    if (activated != S_OK) {
        showError(QStringLiteral("Editor"),
                  QStringLiteral("The editor could not be shown (0x%1).").arg(UINT32(activated), 8, 16, QLatin1Char('0')),
                  nullptr);
        return false;
    }
    m_activated = true;
    // The page may keep a size of its own when it joins a window of this
    // process: it follows the child from the start.
    const MPRect_tollan current{0, 0, m_pageHost->width(), m_pageHost->height()};
    m_page->Move(&current);
    return m_page->Show(1) == S_OK;
}

bool HostApplication::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_closed) {
        event->ignore();
        requestQuit();
        return true;
    }
    if (watched == m_pageHost && event->type() == QEvent::Resize && m_activated && !m_closed) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        const MPRect_tollan rect{0, 0, size.width(), size.height()};
        m_page->Move(&rect);
    }
    return QObject::eventFilter(watched, event);
}

void HostApplication::reportNoMidi() {
    if (m_noMidiReported) return;
    m_noMidiReported = true;
    // The status bar says it: a machine without MIDI ports is no error to log.
    setStatus(QString::fromLatin1(kHostNoMidiText));
}

void HostApplication::setStatus(const QString& text) {
    m_editorNotice.clear();
    m_status = text;
    if (!m_window) return;
    if (auto* status = m_window->statusBar()->findChild<HostStatusLabel*>(QStringLiteral("statusText")))
        status->setFullText(text);
}

void HostApplication::setEditorStatus(const QString& text, bool lasting) {
    setStatus(m_actionDocument.isEmpty() ? text : m_actionDocument + QStringLiteral(". ") + text);
    if (lasting) m_editorNotice = text;
}

void HostApplication::setDocumentStatus(const QString& text) {
    const QString notice = m_editorNotice;
    setStatus(notice.isEmpty() ? text : text + QStringLiteral(". ") + notice);
    m_editorNotice = notice;
    m_actionDocument = text;
    if (m_actionEndPosted) return;
    m_actionEndPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_actionEndPosted = false;
        m_actionDocument.clear();
    });
}

QString HostApplication::statusText() const {
    return m_status;
}

void HostApplication::showError(const QString& title, const QString& text, QString* error) {
    if (error != nullptr) *error = text;
    setStatus(text);
    if (m_messageHook) {
        m_messageHook(title, text);
        return;
    }
    // Not modal to the program: a signal or Quit may close the window while it shows.
    auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok, m_window.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool HostApplication::pollPorts() {
    if (m_host == nullptr) return false;
    return m_host->pollPorts();
}

QMainWindow* HostApplication::window() const {
    return m_window.get();
}

QWidget* HostApplication::pageHost() const {
    return m_pageHost.data();
}

QAction* HostApplication::action(const QString& objectName) const {
    return m_window ? m_window->findChild<QAction*>(objectName) : nullptr;
}

// ---- The document ---------------------------------------------------------------------

IPersistStream* HostApplication::persistStream() const {
    return hostAppQuery<IPersistStream>(m_initialise, kIPersistStreamBytes);
}

QByteArray HostApplication::documentBytes(HRESULT* result) const {
    HRESULT answer = E_UNEXPECTED;
    HostAppBufferStream stream;
    if (IPersistStream* persist = m_closed ? nullptr : persistStream()) {
        answer = persist->Save(&stream, false);
        persist->Release();
    }
    if (result != nullptr) *result = answer;
    return answer == S_OK ? stream.bytes() : QByteArray();
}

HRESULT HostApplication::loadDocumentBytes(const QByteArray& bytes) {
    IPersistStream* persist = m_closed ? nullptr : persistStream();
    if (persist == nullptr) return E_UNEXPECTED;
    HostAppBufferStream stream(bytes);
    const HRESULT answer = persist->Load(&stream);
    persist->Release();
    return answer;
}

QString hostDamagedSessionText(const QString& program, const QString& path, const QByteArray& bytes) {
    using NS_PersistStream_tollan::FramingFault;
    const NS_PersistStream_tollan::FramingCheck check = NS_PersistStream_tollan::checkFraming(bytes);
    QString problem;
    switch (check.fault) {
    case FramingFault::Empty:
        problem = QStringLiteral("the file is empty");
        break;
    case FramingFault::HeaderCut:
        problem = QStringLiteral("the file is cut short: it ends inside its %1-byte header")
                      .arg(NS_PersistStream_tollan::kStateHeaderSize);
        break;
    case FramingFault::TooLarge:
        problem = QStringLiteral("its header gives a length of %1 bytes, more than a session holds")
                      .arg(check.announced);
        break;
    case FramingFault::PayloadCut:
        problem = QStringLiteral("the file is cut short: its header gives %1 bytes of session, %2 follow")
                      .arg(check.announced)
                      .arg(check.present);
        break;
    case FramingFault::None:
        problem = QStringLiteral("its contents are not a session of %1, or are damaged").arg(program);
        break;
    }
    return QStringLiteral("%1 cannot open the session \"%2\": %3. The open session is kept.")
        .arg(program, path, problem);
}

bool HostApplication::openDocument(const QString& path, QString* error) {
    const QString title = QStringLiteral("Open");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showError(title, QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()), error);
        return false;
    }
    if (file.size() > kHostLargestDocument) {
        showError(title, QStringLiteral("\"%1\" is too large for a document (%2 bytes).").arg(path).arg(file.size()),
                  error);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size()) {
        showError(title, QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()), error);
        return false;
    }
    const HRESULT loaded = loadDocumentBytes(bytes);
    if (loaded != S_OK) {
        showError(m_title, hostDamagedSessionText(m_title, path, bytes), error);
        return false;
    }
    m_documentPath = QFileInfo(path).absoluteFilePath();
    m_sessionChanged = false;
    if (m_window) m_window->setWindowFilePath(m_documentPath);
    setDocumentStatus(QString::fromLatin1(kHostSessionOpenedStatus).arg(m_documentPath));
    m_editorDocument = editorDocumentName();
    refreshDocumentState();
    // Loading holds the synchronisation dialog back; an opened document is
    // offered to the instrument, as the editor's own Open does.
    if (auto* owner = m_closed ? nullptr : dynamic_cast<IShellOwner_tollan*>(m_initialise)) {
        if (auto* memory = dynamic_cast<VornIMemAPI_tollan*>(owner->shellMemoryInterface())) {
            memory->MAPI_preventOpenSyncDialog(false);
            memory->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::DocumentLoaded), false);
        }
    }
    return true;
}

bool HostApplication::openGivenFile(const QString& path, QString* error) {
    NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion();
    if (document != nullptr && !hostAppFilterOf(document->DSL_prompt(), path).isEmpty())
        return openEditorDocument(path, error);
    return openDocument(path, error);
}

bool HostApplication::openEditorDocument(const QString& path, QString* error) {
    NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion();
    VornIMemAPI_tollan* core = editorCore();
    if (document == nullptr || core == nullptr || !m_editorDialogs) return false;
    const QString filter = hostAppFilterOf(document->DSL_prompt(), path);
    if (filter.isEmpty()) return false;
    auto* dialogs = static_cast<HostEditorDocumentDialogs*>(m_editorDialogs.get());
    // The page's Open, its dialog answered with the file: the same question,
    // the same refusal in the same box, the same status.
    IClientServices* services = core->MAPI_cs();
    QWidget* main = nullptr;
    if (services == nullptr || services->mainWidget(&main) != S_OK) main = nullptr;
    QPointer<HostApplication> self(this);
    dialogs->answerOpenWith(QFileInfo(path).absoluteFilePath(), filter);
    HRESULT result = document->DSL_load(main != nullptr ? main->parentWidget() : nullptr, 0);
    if (!self || m_closed) return false; // the editor went while a box was open
    dialogs->answerOpenWith(QString(), QString());
    const bool loaded = result == S_OK;
    if (loaded) {
        // Offered to the instrument, as every opened document is.
        core->MAPI_preventOpenSyncDialog(false);
        result = core->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::DocumentLoaded), false);
        if (services != nullptr) services->reopenEditors(true);
    }
    // Said already in its own box, or nothing to say.
    if (UINT32(result) <= 1 || NS_Utilities_tollan::aborted(result) ||
        result == NS_Utilities_tollan::kDocumentFailureTold) {
        if (!loaded && error != nullptr) *error = QStringLiteral("%1 was not opened").arg(path);
        return loaded;
    }
    // A failure no box told of yet; after a load the offer's: the document is in.
    Transfer::Ending ending =
        loaded ? Transfer::Ending{Transfer::Kind::Synchronization, Transfer::Outcome::NotStarted,
                                  Transfer::Reason::EditorFault}
               : Transfer::Ending{Transfer::Kind::OpenDocument, Transfer::Outcome::Failed, Transfer::Reason::EditorFault};
    ending.target = loaded ? document->DSL_documentName() : path;
    core->MAPI_translateErrorCode(result, &ending.detail);
    showError(m_title, Transfer::text(ending), error);
    return loaded;
}

bool HostApplication::saveDocumentAs(const QString& path, QString* error) {
    const QString title = QStringLiteral("Save");
    HRESULT result = E_UNEXPECTED;
    QByteArray bytes;
    {
        HostAppBufferStream stream;
        if (IPersistStream* persist = m_closed ? nullptr : persistStream()) {
            // Clean only once the file is in place (below).
            result = persist->Save(&stream, false);
            persist->Release();
        }
        bytes = stream.bytes();
    }
    if (result != S_OK) {
        showError(title,
                  QStringLiteral("The editor could not write its state (0x%1).").arg(UINT32(result), 8, 16, QLatin1Char('0')),
                  error);
        return false;
    }
    // Written aside and renamed: a failed save keeps the previous file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showError(title, QStringLiteral("Cannot save \"%1\": %2").arg(path, file.errorString()), error);
        return false;
    }
    markDocumentSaved();
    m_documentPath = QFileInfo(path).absoluteFilePath();
    if (m_window) m_window->setWindowFilePath(m_documentPath);
    setStatus(QString::fromLatin1(kHostSessionSavedStatus).arg(m_documentPath));
    m_editorDocument = editorDocumentName();
    refreshDocumentState();
    return true;
}

void HostApplication::markDocumentSaved() {
    m_sessionChanged = false;
    if (auto* owner = m_closed ? nullptr : dynamic_cast<IShellOwner_tollan*>(m_initialise))
        owner->setDocumentDirty(false);
}

bool HostApplication::saveDocument(QString* error) {
    if (m_documentPath.isEmpty()) return onSaveAs();
    return saveDocumentAs(m_documentPath, error);
}

bool HostApplication::documentModified() const {
    if (m_sessionChanged && !m_closed) return true;
    IPersistStream* persist = m_closed ? nullptr : persistStream();
    if (persist == nullptr) return false;
    const bool dirty = persist->IsDirty() == S_OK;
    persist->Release();
    return dirty;
}

bool HostApplication::confirmUnsavedChanges(const QString& title) {
    if (!documentModified()) return true;
    const QString name = m_documentPath.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(m_documentPath).fileName();
    const QString text = QStringLiteral("The document \"%1\" has unsaved changes. Save them?").arg(name);
    HostUnsavedAnswer answer = HostUnsavedAnswer::Cancel;
    if (m_askHook) {
        answer = m_askHook(title, text);
    } else {
        QMessageBox box(QMessageBox::Warning, title, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window.get());
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        const int chosen = box.exec();
        answer = chosen == QMessageBox::Save      ? HostUnsavedAnswer::Save
                 : chosen == QMessageBox::Discard ? HostUnsavedAnswer::Discard
                                                  : HostUnsavedAnswer::Cancel;
    }
    if (m_closed) return false; // the editor went while the question was open
    switch (answer) {
    case HostUnsavedAnswer::Save:
        return saveDocument();
    case HostUnsavedAnswer::Discard:
        return true;
    case HostUnsavedAnswer::Cancel:
        break;
    }
    return false;
}

void HostApplication::requestQuit() {
    if (m_closed || m_quitPending) return;
    m_quitPending = true;
    // Never inside the event that asked (a menu's release, a close event):
    // its widgets must outlive it.
    QPointer<HostApplication> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            const bool go = !self->m_closed && self->confirmUnsavedChanges(QStringLiteral("Quit"));
            if (!self) return;
            self->m_quitPending = false;
            if (go) emit self->quitRequested();
        },
        Qt::QueuedConnection);
}

VornIMemAPI_tollan* HostApplication::editorCore() const {
    auto* owner = m_closed ? nullptr : dynamic_cast<IShellOwner_tollan*>(m_initialise);
    return owner != nullptr ? dynamic_cast<VornIMemAPI_tollan*>(owner->shellMemoryInterface()) : nullptr;
}

NS_Utilities_tollan::TDocuSaveLoad* HostApplication::documentCompanion() const {
    auto* owner = m_closed ? nullptr : dynamic_cast<IShellOwner_tollan*>(m_initialise);
    IMemAPI* memory = owner != nullptr ? owner->shellMemoryInterface() : nullptr;
    return memory != nullptr ? dynamic_cast<NS_Utilities_tollan::TDocuSaveLoad*>(memory->MAPI_qself()) : nullptr;
}

void HostApplication::setDocumentDialogs(NS_Utilities_tollan::TDocuDialogs* dialogs) {
    m_documentDialogs = dialogs;
    if (m_editorDialogs) static_cast<HostEditorDocumentDialogs*>(m_editorDialogs.get())->setInner(dialogs);
}

void HostApplication::watchEditorDocument() {
    NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion();
    if (document == nullptr) return;
    m_editorDialogs = std::make_unique<HostEditorDocumentDialogs>(
        [this] {
            m_editorDocumentChosen = true;
            scheduleDocumentRefresh();
        },
        [this] { m_editorDocumentChosen = false; });
    static_cast<HostEditorDocumentDialogs*>(m_editorDialogs.get())->setInner(m_documentDialogs);
    document->DSL_setDialogs(m_editorDialogs.get());
}

bool HostApplication::newDocument(QString* error) {
    // The host's file is the document: it asks, and saves there.
    if (!confirmUnsavedChanges(QStringLiteral("New"))) return false;
    HRESULT result = E_UNEXPECTED;
    // The editor's document companion runs its new session; its own question
    // was answered above.
    if (NS_Utilities_tollan::TDocuSaveLoad* document = documentCompanion()) {
        HostAppAskedDialogs asked(m_documentDialogs);
        document->DSL_setDialogs(&asked);
        result = document->DSL_newSession();
        document->DSL_setDialogs(m_editorDialogs.get());
    }
    if (result == E_ABORT) return false; // the user kept the document
    if (result != S_OK) {
        showError(QStringLiteral("New"),
                  QStringLiteral("The editor could not start a new session (0x%1).").arg(UINT32(result), 8, 16, QLatin1Char('0')),
                  error);
        return false;
    }
    m_documentPath.clear();
    m_sessionChanged = false;
    if (m_window) m_window->setWindowFilePath(QString());
    setDocumentStatus(QString::fromLatin1(kHostNewSessionStatus));
    m_editorDocument = editorDocumentName();
    refreshDocumentState();
    return true;
}

void HostApplication::onOpen() {
    if (!confirmUnsavedChanges(QStringLiteral("Open"))) return;
    const QString path = askSessionFile(false);
    if (!path.isEmpty()) openDocument(path);
}

bool HostApplication::onSaveAs() {
    const QString path = askSessionFile(true);
    return !path.isEmpty() && saveDocumentAs(path);
}

QString HostApplication::askSessionFile(bool save) {
    if (m_closed || !m_window) return {};
    const QString caption = save ? QStringLiteral("Save Session As") : QStringLiteral("Open Session");
    const QStringList filters{QString::fromLatin1(kHostSessionFilter), QString::fromLatin1(kHostAllFilesFilter)};
    // A name typed without one gets the session's extension.
    const QString suffix = QString::fromLatin1(kHostSessionSuffix);
    QString folder;
    if (!m_documentPath.isEmpty()) {
        folder = QFileInfo(m_documentPath).absolutePath();
    } else {
        // Not the folder the program happened to start in.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        folder = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    // The page's chooser: a session the dialog cannot see (in a folder the
    // user may not search) is handed to the session's reader, whose refusal
    // says why in the system's words.
    if (!save)
        return NS_Utilities_tollan::chooseFileToOpen(m_window.get(), caption, folder,
                                                     filters.join(QStringLiteral(";;")), nullptr, suffix);
    // On the heap: the window, its parent, may go while the dialog runs.
    QPointer<QFileDialog> dialog = new QFileDialog(m_window.get(), caption);
    dialog->setObjectName(QStringLiteral("sessionFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(folder);
    if (!m_documentPath.isEmpty()) dialog->selectFile(QFileInfo(m_documentPath).fileName());
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog) return {};
    const QString path = accepted ? dialog->selectedFiles().value(0) : QString();
    delete dialog.data();
    return path;
}

// ---- Recall -------------------------------------------------------------------------

bool HostApplication::startRecall() {
    if (m_closed) return false;
    if (m_recall && m_recall->running()) return false;
    auto* services = hostAppQuery<IMPServices>(m_initialise, kIMPServicesBytes);
    if (services == nullptr) return false;
    services->Release(); // counted on the component, which outlives the recall
    m_recall.reset();
    m_recall = std::make_unique<HostRecall>(*this, services);
    setStatus(QString::fromLatin1(kHostRecallStarted));
    m_recall->start();
    return true;
}

bool HostApplication::cancelRecall() {
    if (!recallRunning()) return false;
    m_recall->cancel();
    return true;
}

bool HostApplication::recallRunning() const {
    return m_recall && m_recall->running();
}

// ---- Close --------------------------------------------------------------------------

void HostApplication::close() {
    if (m_closed) return;
    m_closed = true;
    m_recall.reset();
    m_transferStatus.reset();
    if (m_poller) m_poller->stop();
    if (m_page != nullptr && m_activated) m_page->Deactivate();
    m_activated = false;
    if (m_host != nullptr) m_host->setEventFilter(nullptr);
    if (m_initialise != nullptr && m_connected) m_initialise->MPDisconnect();
    m_connected = false;
    if (m_windowRef != 0) HostWindowUnregister_tollan(m_windowRef);
    // Our widgets and timers go before the shell, which may take the Qt
    // application it made with its last release.
    m_poller.reset();
    m_window.reset();
    if (m_page != nullptr) m_page->Release();
    m_page = nullptr;
    if (m_initialise != nullptr) m_initialise->Release();
    m_initialise = nullptr;
    if (m_host != nullptr) m_host->Release();
    m_host = nullptr;
    // The shell stays loaded: Qt and the editor's libraries may still run code of it.
    m_library = nullptr;
}

} // namespace tollan_host
