/*
 * Runs the editor's window inside a host window, from its creation to its deletion. SetObjects has
 * to come first, since Activate, Show and Move fail without an object; Activate then builds the
 * window, Show and Move act on it, and removeUI takes it down and forgets the object. Activate,
 * Show and Move pass through handedOver, which either posts the call as a record or marks the
 * object busy and lets the call run in place. The final release goes through removeUI as well, and
 * the component is deleted when no posted record holds it any more.
 */
#include "host/shell/CompIPropertyPage.h"

#include "IMemAPI.h"
#include "framework/appserver/ForeignWindowWrapper.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/PageObject.h"
#include "host/shell/ShellFactory.h"
#include "host/shell/SimpleMarshaller.h"
#include "host/shell/UserInterfaceServer.h"
#include "platform/carbon/HostWindows.h"

#include <QColor>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

void pageShowUnsupportedHost(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.resize(600, 150);
    box.setWindowTitle(QString::fromLatin1(CompIPropertyPage_tollan::kPageTitle));
    box.exec();
}

std::atomic<CompIPropertyPage_tollan::MessageHook> s_pageMessageHook{nullptr};

// Busy is the object's: it keeps the page's and the server's widget work from
// nesting. Cleared on every way out unless kept.
class TPageBusyScope_tollan {
public:
    // Does not set busy itself: handedOver has done so when it returns false, so this scope
    // belongs directly after that call.
    explicit TPageBusyScope_tollan(IPageObject_tollan& object) : m_object(object) {}
    ~TPageBusyScope_tollan() { m_object.setPageBusy(false); }
    TPageBusyScope_tollan(const TPageBusyScope_tollan&) = delete;
    TPageBusyScope_tollan& operator=(const TPageBusyScope_tollan&) = delete;

private:
    IPageObject_tollan& m_object;
};

// Changes made while the windows close are not worth intermediate notices.
class TPageIgnoreChangesScope_tollan {
public:
    explicit TPageIgnoreChangesScope_tollan(IMemAPI* memory) : m_memory(memory) {
        if (m_memory != nullptr) m_memory->MAPI_setIgnoreIntermediateChanges(true);
    }
    ~TPageIgnoreChangesScope_tollan() {
        if (m_memory != nullptr) m_memory->MAPI_setIgnoreIntermediateChanges(false);
    }
    TPageIgnoreChangesScope_tollan(const TPageIgnoreChangesScope_tollan&) = delete;
    TPageIgnoreChangesScope_tollan& operator=(const TPageIgnoreChangesScope_tollan&) = delete;

private:
    IMemAPI* m_memory;
};

// Leaves the flag false, not at its earlier value, so a nested scope on the same flag would clear
// it too soon; hideEditorWindow tests the flag before it makes one.
class TPageFlagScope_tollan {
public:
    explicit TPageFlagScope_tollan(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TPageFlagScope_tollan() { m_flag = false; }
    TPageFlagScope_tollan(const TPageFlagScope_tollan&) = delete;
    TPageFlagScope_tollan& operator=(const TPageFlagScope_tollan&) = delete;

private:
    bool& m_flag;
};

// A side of a host rectangle, computed without overflow and kept to what a
// widget can take.
int pageExtent(SINT32 from, SINT32 to) {
    // From -2147483648 to 2147483647 the difference is 4294967295, too large for 32 bits, and is
    // cut to QWIDGETSIZE_MAX. An inverted side, from 300 to 100, gives -200 and becomes 0.
    const SINT64 extent = SINT64(to) - SINT64(from);
    return int(std::clamp<SINT64>(extent, 0, QWIDGETSIZE_MAX));
}

IUnknown* pageCreateComponent() {
    return new CompIPropertyPage_tollan();
}

const TShellComponentRegistration_tollan s_pageRegistration{EShellComponentType_tollan::PropertyPage,
                                                            &pageCreateComponent};

} // namespace

CompIPropertyPage_tollan::CompIPropertyPage_tollan() : TShellComponent_tollan(nullptr) {
    // Balanced in dispose, not in the destructor, so that the server outlasts the destruction of
    // the members.
    ShellObtainAppServer_tollan();
}

CompIPropertyPage_tollan::~CompIPropertyPage_tollan() {
    // Normally gone with removeUI; a window left over goes on its own thread.
    if (QWidget* window = m_pageWindow.data()) {
        if (NS_Utilities_tollan::mainThreadRunning())
            delete window;
        else
            window->deleteLater();
    }
}

CompIPropertyPage_tollan::MessageHook CompIPropertyPage_tollan::setMessageHook(MessageHook hook) {
    return s_pageMessageHook.exchange(hook);
}

// The count can reach 0 twice. The first time last is set and finalRelease starts the tear-down,
// which takes a reference again; the second time the started flag leads to dispose. This relies on
// last being set for the first of them only.
ULONG CompIPropertyPage_tollan::Release() {
    bool last = false;
    const SINT32 count = releaseOwn(kTrace.release, &last);
    if (count == 0) {
        if (last)
            finalRelease();
        else if (m_tearDownStarted.load())
            dispose(); // a record that outlived the final release was the last holder
    }
    // Only the local count may be read here, as the component may already be deleted.
    return ULONG(count);
}

void CompIPropertyPage_tollan::finalRelease() {
    // Set before anything is posted: a Release that reached 0 the second time without this flag
    // would leave the component undeleted.
    m_tearDownStarted.store(true);
    // Held while removeUI may post a record that takes its own reference;
    // whichever Release then reaches 0 disposes, exactly once.
    addRefOwn(kTrace.addRef);
    // When this runs in place, the Release below takes the count from 1 to 0 and disposes. When it
    // posts a record, the count is 2, that Release leaves 1, and the record's own release disposes
    // later.
    removeUI();
    Release();
}

// The server goes back last because the destructor may still delete a window. That call uses no
// member, so it may follow the delete.
void CompIPropertyPage_tollan::dispose() {
    delete this;
    ShellGiveBackAppServer_tollan();
}

// A posted call counts as handled, so the host sees success even if the record could not be posted
// or the operation fails when it runs.
template <class Record, class... Args>
bool CompIPropertyPage_tollan::handedOver(IPageObject_tollan& object, const Args&... args) {
    if (!NS_Utilities_tollan::mainThreadRunning()) {
        if (TSimpleMarshaller* record =
                TSimpleMarshaller::post(std::make_unique<Record>(unknown(), args...), &Record::process, true))
            record->waitForResult(true);
        return true;
    }
    // Here the call is queued without waiting: the busy operation is further up on this same
    // thread, and waiting would keep it from ever finishing.
    if (object.pageBusy()) {
        TSimpleMarshaller::post(std::make_unique<Record>(unknown(), args...), &Record::process, false);
        return true;
    }
    object.setPageBusy(true);
    return false;
}

HRESULT CompIPropertyPage_tollan::SetPageSite(IUnknown*) {
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::Activate(MPHostWindowRef parent, const MPRect_tollan* rect, bool) {
    IPageObject_tollan* object = m_object.load();
    if (object == nullptr) return E_FAIL;
    if (handedOver<IPropertyPage_Activate_params_tollan>(*object, parent, rect)) return S_OK;
    TPageBusyScope_tollan busy(*object);
    // A second Activate keeps the existing window with its old parent and size; removeUI has to
    // run before a new one can be built.
    if (m_pageWindow || rect == nullptr) return S_OK;

    UINT32 attributes = 0;
    if (GetWindowAttributes(parent, &attributes) != 0) {
        qWarning("CompIPropertyPage::Activate: host window %d is unknown; page not shown", int(parent));
        return E_FAIL;
    }
    // Checked before anything is built, so a refused host leaves no window behind and Activate can
    // be tried again.
    if ((attributes & kMPWindowCompositingAttribute) == 0) {
        const QString text = QString::fromLatin1(kUnsupportedHostText);
        // Busy stays set while the message box runs its own event loop, so page calls that arrive
        // meanwhile are posted instead of nesting.
        MessageHook hook = s_pageMessageHook.load();
        (hook != nullptr ? hook : &pageShowUnsupportedHost)(text);
        return E_FAIL;
    }

    const QPoint position(rect->left, rect->top);
    // A rectangle with left 10, top 20, right 1024 and bottom 699 gives position 10, 20 and size
    // 1014 by 679.
    const QSize size(pageExtent(rect->left, rect->right), pageExtent(rect->top, rect->bottom));
    auto* wrapper = new CForeignWindowWrapper_tollan(parent, &position, &size);
    m_pageWindow = wrapper;

    CUserInterfaceServer_tollan* server = object->pageUserInterfaceServer();
    // Without a server the window stays, with no editor and no menus, and the call still succeeds;
    // Show, Move and removeUI work on it as usual.
    if (server == nullptr) return S_OK;
    server->moveToThread(QThread::currentThread());
    wrapper->setAutoFillBackground(true);
    QPalette palette = wrapper->palette();
    const QColor grey(181, 181, 181);
    // All three groups get the same grey, so the background does not change when the window loses
    // focus or is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Light, QPalette::Dark})
            palette.setColor(group, role, grey);
    }
    wrapper->setPalette(palette);

    QWidget* editor = object->editorWidget(wrapper);
    // The main window takes ownership of its central widget. Without an editor the page is still
    // shown, with its menu bar alone.
    if (editor != nullptr) wrapper->setCentralWidget(editor);
    // The add-on menus live in this bar, inside the host's window: it stays
    // enabled and in the window, or no command could be chosen here.
    QMenuBar* bar = wrapper->menuBar();
    bar->setNativeMenuBar(false);
    server->setMainWidget(bar, editor);
    object->buildAddOnMenus(server);

    wrapper->show();
    if (editor != nullptr) {
        editor->show();
        editor->setFocus(Qt::OtherFocusReason);
    }
    return S_OK;
}

// Succeeds even when the removal was only posted. Since the object is forgotten, SetObjects is
// needed again before the next Activate.
HRESULT CompIPropertyPage_tollan::Deactivate() {
    removeUI();
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_INVALIDARG;
    unsigned short* title = CreateOLEString(QString::fromLatin1(kPageTitle));
    unsigned short* document = CreateOLEString(QString());
    unsigned short* helpFile = CreateOLEString(QString());
    // All three strings are made before the record is written, so a failure leaves it untouched;
    // free accepts the null ones.
    if (title == nullptr || document == nullptr || helpFile == nullptr) {
        std::free(title);
        std::free(document);
        std::free(helpFile);
        return E_OUTOFMEMORY;
    }
    info->cb = kPropPageInfoSize32;
    info->pszTitle = title;
    info->width = kPageWidth;
    info->height = kPageHeight;
    info->pszDocString = document;
    info->pszHelpFile = helpFile;
    info->dwHelpContext = 0;
    return S_OK;
}

// A count other than 1 or a null array keeps the current object, while a single null or unsuitable
// entry clears it. The answer is the same in each case.
HRESULT CompIPropertyPage_tollan::SetObjects(UINT32 count, IUnknown** objects) {
    if (count == 1 && objects != nullptr) {
        // Only the initialisation component will do; anything else is no object.
        m_object.store(objects[0] != nullptr ? dynamic_cast<IPageObject_tollan*>(objects[0]) : nullptr);
    }
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::Show(UINT32 command) {
    IPageObject_tollan* object = m_object.load();
    if (object == nullptr) return E_FAIL;
    if (handedOver<IPropertyPage_Show_params_tollan>(*object, command)) return S_OK;
    // The reopening of the editor windows below runs before this returns; busy
    // goes afterwards, also when there was nothing to reopen.
    TPageBusyScope_tollan busy(*object);
    QWidget* window = m_pageWindow.data();
    // There is no window before Activate or after removeUI.
    if (window == nullptr) return E_UNEXPECTED;
    switch (command) {
    case 1:
    case 5:
        window->show();
        if (CUserInterfaceServer_tollan* server = object->pageUserInterfaceServer())
            server->restoreWorkspaceState();
        return S_OK;
    case 0:
        window->hide();
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CompIPropertyPage_tollan::Move(const MPRect_tollan* rect) {
    IPageObject_tollan* object = m_object.load();
    if (object == nullptr) return E_FAIL;
    // Tested before the hand-over, which passes the rectangle itself and not the host's pointer.
    if (rect == nullptr) return E_INVALIDARG;
    if (handedOver<IPropertyPage_Move_params_tollan>(*object, *rect)) return S_OK;
    TPageBusyScope_tollan busy(*object);
    // Only the size is used: left 50, right 850, top 40 and bottom 640 give 800 by 600, and the
    // position is dropped.
    const int width = pageExtent(rect->left, rect->right);
    const int height = pageExtent(rect->top, rect->bottom);
    if (auto* wrapper = qobject_cast<CForeignWindowWrapper_tollan*>(m_pageWindow.data()))
        wrapper->resize(width, height);
    else if (QWidget* window = m_pageWindow.data())
        window->resize(width, height);
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::IsPageDirty() {
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::Apply() {
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::Help(const unsigned short*) {
    return S_OK;
}

HRESULT CompIPropertyPage_tollan::TranslateAccelerator(void*) {
    return E_NOTIMPL;
}

void CompIPropertyPage_tollan::removeUI() {
    IPageObject_tollan* object = m_object.load();
    if (object == nullptr) return;
    // Unlike handedOver this never waits, even on another thread, so the window may still exist
    // when the call returns.
    if (!NS_Utilities_tollan::mainThreadRunning() || object->pageBusy()) {
        TSimpleMarshaller::post(std::make_unique<IPropertyPage_removeUI_params_tollan>(unknown()),
                                &IPropertyPage_removeUI_params_tollan::process, false);
        return;
    }
    object->setPageBusy(true);
    hideEditorWindow();
    object->setPageBusy(false);
    // The guarded pointer turns null with the deletion, which lets a later Activate build a new
    // window.
    delete m_pageWindow.data();
    // Cleared last, because hideEditorWindow reads the object to reach the server, the memory and
    // the add-ons.
    m_object.store(nullptr);
}

void CompIPropertyPage_tollan::hideEditorWindow() {
    IPageObject_tollan* object = m_object.load();
    // Closing the windows can lead back here; the flag keeps the inner call from starting the
    // sequence again.
    if (!m_removing && m_pageWindow) {
        TPageFlagScope_tollan removing(m_removing);
        TPageIgnoreChangesScope_tollan ignore(object != nullptr ? object->pageMemoryInterface() : nullptr);
        m_pageWindow->hide();
        if (CUserInterfaceServer_tollan* server =
                object != nullptr ? object->pageUserInterfaceServer() : nullptr) {
            // Each of these steps may delete the server, hence the repeated test. The workspace
            // state is saved after the hidden windows are gone but before the others close, while
            // there is still something to record.
            QPointer<CUserInterfaceServer_tollan> guard(server);
            server->destroyHiddenWindows();
            if (guard) server->saveWorkspaceState();
            if (guard) server->doCloseAllWindows();
            if (guard) server->setMainWidget(nullptr, nullptr);
        }
        if (object != nullptr) object->notifyAddOns(1);
    }
    // Outside the block above, so the window is detached from the host even when that block was
    // skipped, and before removeUI deletes it.
    auto* wrapper = qobject_cast<CForeignWindowWrapper_tollan*>(m_pageWindow.data());
    if (wrapper != nullptr && wrapper->hostWindow() != 0) wrapper->mySetParent(0, nullptr, nullptr, false);
}
