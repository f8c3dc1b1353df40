/*
 * Opens, tracks and closes the editor pages that add-ons make, together with the menus, splash and
 * remembered positions around them. A menu router, a client call and a saved key all end in
 * performEditorCommand, which fetches the add-on's menu entry, has the page made and registers it
 * in m_editors under its command and class id. From then on the event filter and the destroyed
 * handler keep the registry, the closed geometry and the memory's locks in step with the page.
 * Add-on calls and event processing may end the server itself, so the paths through them hold a
 * QPointer to it and return once it is null. openEditor needs a visible main widget, so
 * setMainWidget has to come first.
 */
#include "UserInterfaceServer.h"

#include "AddOnList.h"
#include "IMemAPI.h"
#include "UIServerOwner.h"
#include "framework/appserver/AppServer.h"
#include "framework/appserver/ForeignWindowWrapper.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/Utilities.h"
#include "widgets/FocusMark.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QBuffer>
#include <QCoreApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// Lets pending events run, user input excluded.
void uiServerRunPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Runs the deferred deletions posted so far.
void uiServerRunDeferredDeletes(QObject*)
{
    // The null receiver makes this run the deferred deletions of every object, not only of the
    // page that closed. The parameter is there because a marshalled event calls its function with
    // a target.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window around a page whose position the workspace keeps: a frame
// between the page and the main widget when there is one, else the page.
QWidget* uiServerPositionedWindow(QWidget* page, QWidget* main)
{
    QWidget* parent = page->parentWidget();
    return parent && parent != main ? parent : page;
}

} // namespace

IEditorExtensions_tollan* tollanPageInterface(QObject* widget)
{
    // A cross-cast from QObject to an interface that is no base of it: it gives null for a null
    // widget and for one whose class does not implement the interface. That is how pages are told
    // from the other children of the main widget.
    return dynamic_cast<IEditorExtensions_tollan*>(widget);
}

// ---- Menu records and routers ---------------------------------------------------

ShellMenu::ShellMenu(QMenu* m, int i)
    : menu(m)
    , id(i)
{
}

ShellMenu::~ShellMenu()
{
    // The menu is a child of the main widget, which may have deleted it already. The pointer is
    // null by then and the delete does nothing.
    delete menu.data();
}

TSlotRouter::TSlotRouter(UINT32 id, TAddOnDescriptor* desc, QObject* parent)
    : QObject(parent)
    , m_descriptor(desc)
    , m_id(id)
{
    // A router whose parent is not the server stays unconnected, and its signal then reaches
    // nobody from here. With the direct connection the command has run to its end when the emit
    // returns.
    if (auto* server = qobject_cast<CUserInterfaceServer_tollan*>(parent))
        connect(this, &TSlotRouter::trigger_editor_helper, server, &CUserInterfaceServer_tollan::editor_helper,
                Qt::DirectConnection);
}

void TSlotRouter::menuActionRouter()
{
    // The modifier keys are read when the action fires, because performEditorCommand picks the
    // variant of the menu entry by them.
    emit trigger_editor_helper(m_id, m_descriptor, UINT32(NS_Utilities_tollan::modifierState()));
}

// ---- The server ---------------------------------------------------------------------

CUserInterfaceServer_tollan::CUserInterfaceServer_tollan(IUIServerOwner_tollan* owner)
    : m_owner(owner)
    , m_dialogObserver(nullptr)
{
}

CUserInterfaceServer_tollan::~CUserInterfaceServer_tollan()
{
    // Cleared first, so that whatever calls back while the hidden pages are deleted finds no main
    // widget: userPages is then empty and openEditor fails.
    m_menuBar = nullptr;
    m_mainWidget = nullptr;
    m_menus.clear();
    // No event loop inside the destructor: hidden pages go at once.
    IMemAPI* mem = memory();
    if (NS_Utilities_tollan::mainThreadRunning() && (!mem || mem->MAPI_closingDown(false) == S_OK))
        destroyHiddenPages(false);
    m_workspaceBuffer.reset();
    m_hiddenParent.reset();
    delete m_splash.data();
    // Pages that outlive the server must not call back into it.
    for (auto it = m_commandNumbers.constBegin(); it != m_commandNumbers.constEnd(); ++it) {
        // Each key is still a live object, since the destroyed handler takes a page out of this
        // map before the page is gone.
        it.key()->removeEventFilter(this);
        disconnect(it.key(), nullptr, this, nullptr);
    }
}

IMemAPI* CUserInterfaceServer_tollan::memory() const
{
    // Asked anew on every call and not kept, because the owner has no memory until the host has
    // connected the editor. Callers must allow for null.
    return m_owner ? m_owner->uiMemoryInterface() : nullptr;
}

QString CUserInterfaceServer_tollan::editorKey(int command, const QUuid& classId)
{
    // Command 3 gives "3;{...}" with the class id in braces. The braced text holds no semicolon,
    // so reopenEditor can split the key into exactly two parts.
    return QStringLiteral("%1;%2").arg(command).arg(classId.toString(QUuid::WithBraces));
}

QString CUserInterfaceServer_tollan::keyOf(QObject* page) const
{
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        // Only the first page made under a key is registered; for a second one the answer is the
        // empty string, and the event filter then remembers no geometry for it.
        if (it.value() == page)
            return it.key();
    }
    return {};
}

bool CUserInterfaceServer_tollan::hasRegisteredPage() const
{
    for (QObject* page : m_editors) {
        // An entry alone does not prove a live page: destroyHiddenPages can leave a key behind
        // with a null value.
        if (page)
            return true;
    }
    return false;
}

// ---- IClientServices --------------------------------------------------------------

HRESULT CUserInterfaceServer_tollan::mainWidget(QWidget** out)
{
    if (!out)
        return E_FAIL;
    *out = m_mainWidget;
    // No main widget yet is no failure: the caller gets S_OK with null and has to test the
    // pointer.
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::addOnDirectory(IGenericEditorPluginInterface* addOn, QString* out)
{
    TAddOnList* list = m_owner ? m_owner->uiAddOnList() : nullptr;
    if (!addOn || !list)
        return E_FAIL;
    for (int i = 0; i < list->count(); ++i) {
        TAddOnDescriptor* descriptor = list->at(i);
        if (descriptor->addOn == addOn) {
            if (out)
                *out = descriptor->folder.absolutePath();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CUserInterfaceServer_tollan::addOnByClassId(const QUuid& classId, IGenericEditorPluginInterface** out)
{
    if (!out)
        return E_FAIL;
    if (TAddOnList* list = m_owner ? m_owner->uiAddOnList() : nullptr) {
        for (int i = 0; i < list->count(); ++i) {
            TAddOnDescriptor* descriptor = list->at(i);
            if (descriptor->addOn && descriptor->classId == classId) {
                *out = descriptor->addOn;
                return S_OK;
            }
        }
    }
    // Without a match *out is left as the caller set it, and its value decides the answer, so a
    // caller that wants E_FAIL for an unknown class passes a pointer set to null.
    return *out ? S_OK : E_FAIL;
}

HRESULT CUserInterfaceServer_tollan::editorWindow(const QUuid& classId, int command, QWidget** out)
{
    if (command < 1 || !out)
        return E_FAIL;
    // A look-up never adds an entry.
    *out = qobject_cast<QWidget*>(m_editors.value(editorKey(command, classId)));
    // S_OK only means that the question was valid; a page that is not open comes back as null.
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::embedEditor(QWidget* editor, QWidget* parent, const QPoint& position,
                                                 bool show)
{
    if (!editor)
        return E_FAIL;
    // Read before the change of parent, which can alter the geometry, and set again after it.
    const QSize size = editor->size();
    // Clearing the type bits leaves a plain widget, so with a parent the editor becomes an
    // ordinary child. setParent also hides it, which is why it has to be shown again on request.
    editor->setParent(parent, editor->windowFlags() & ~Qt::WindowType_Mask);
    editor->resize(size);
    editor->move(position);
    if (show)
        editor->show();
    // The sign marks an embedded page: number 5 is kept as -5 while it has a parent and as 5 again
    // without one. Taking the absolute value first keeps a second embedding from flipping it back.
    // The event filter takes no lock for a negative number.
    const int number = std::abs(m_commandNumbers.value(editor, 0));
    m_commandNumbers[editor] = parent ? -number : number;
    // A page not made here is forgotten when it goes, like the others.
    connect(editor, &QObject::destroyed, this, &CUserInterfaceServer_tollan::createdEditorsDestroyedHandler,
            Qt::UniqueConnection);
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::openEditor(const QUuid& classId, int command, QWidget** out,
                                                const QRect* geometry, bool inMainWindow)
{
    if (out)
        *out = nullptr;
    if (!m_mainWidget || !m_mainWidget->isVisible())
        return E_FAIL;
    // A null class id opens the page commands of every add-on, whatever the command number; see
    // runOverAddOns.
    QWidget* page = runOverAddOns(classId, command, out, geometry, 0, inMainWindow, false);
    return page ? S_OK : E_FAIL;
}

HRESULT CUserInterfaceServer_tollan::closeEditor(QWidget* editor)
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return E_FAIL;
    if (editor) {
        closeEditorWindow(editor);
        return S_OK;
    }
    // A null editor means all of them. Closing only hides the pages marked to be kept, so the
    // hidden ones are destroyed afterwards, unless the pending events ended the server.
    QPointer<CUserInterfaceServer_tollan> guard(this);
    doCloseAllWindows();
    uiServerRunPendingEvents();
    if (guard)
        destroyHiddenWindows();
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::reopenEditors(bool fromSavedState)
{
    if (fromSavedState)
        restoreWorkspaceState();
    else
        reopenSavedEditors(true);
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::menu(const QString& title, QMenu** out)
{
    // An unknown title makes a new, empty menu instead of failing, so E_FAIL here means that the
    // menu of an existing record has been deleted.
    ShellMenu* record = shellMenu(title);
    if (!record || !record->menu)
        return E_FAIL;
    if (out)
        *out = record->menu;
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::menuById(int id, QMenu** out)
{
    for (const auto& [title, record] : m_menus) {
        // Unlike the look-up by title this one never makes a menu. The first record with the
        // number decides, even when its menu is gone.
        if (record->id == id) {
            if (!record->menu)
                return E_FAIL;
            if (out)
                *out = record->menu;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CUserInterfaceServer_tollan::activeEditor(QWidget** out)
{
    // The active window is the top page a user may close; without one, none
    // is, and the keyboard goes back to the editor.
    const QList<QWidget*> pages = userPages();
    if (!pages.isEmpty()) {
        if (out)
            *out = pages.last();
        return S_OK;
    }
    // Only a caller that asks for the window moves the keyboard focus; with a null out the call is
    // a mere test.
    if (out) {
        *out = nullptr;
        if (m_mainWidget)
            m_mainWidget->setFocus(Qt::OtherFocusReason);
    }
    return E_FAIL;
}

QList<QWidget*> CUserInterfaceServer_tollan::userPages() const
{
    QList<QWidget*> pages;
    if (!m_mainWidget)
        return pages;
    // Children come in stacking order, the top one last.
    for (QObject* child : m_mainWidget->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Pages kept on close have lost WA_DeleteOnClose in performEditorCommand, so they are not
        // counted here, and neither Close nor Close All touches them. isVisible is also false for
        // every page while the main widget itself is not visible.
        if (widget && widget->isVisible() && widget->testAttribute(Qt::WA_DeleteOnClose) &&
            tollanPageInterface(widget))
            pages.append(widget);
    }
    return pages;
}

HRESULT CUserInterfaceServer_tollan::refreshMIDIPorts()
{
    if (!m_owner)
        return E_FAIL;
    // Returns only when the lists have been read again; refreshMIDIPortsThen is the way that need
    // not wait.
    m_owner->uiRefreshPortLists();
    return S_OK;
}

namespace {

// What the port lists' refresh calls back with on the user-interface thread:
// made there as a child of the caller's context, so it goes with it and its
// call with it.
class PortListsDone_tollan : public QObject {
public:
    PortListsDone_tollan(QObject* context, std::function<void()> done) : QObject(context), m_done(std::move(done)) {}

    static void run(QObject* target)
    {
        // The cast holds because refreshMIDIPortsThen creates the event with such a holder as its
        // target.
        auto* self = static_cast<PortListsDone_tollan*>(target);
        // Moved into a local first: the call may delete the context and with it this holder, and
        // the function must outlive both while it runs.
        std::function<void()> done = std::move(self->m_done);
        self->deleteLater();
        if (done)
            done();
    }

private:
    std::function<void()> m_done;
};

} // namespace

HRESULT CUserInterfaceServer_tollan::refreshMIDIPortsThen(QObject* context, std::function<void()> done)
{
    if (!m_owner)
        return E_FAIL;
    // Without a context there is no object whose life could bound the call back, so done is
    // dropped and only the refresh happens.
    if (!context) {
        m_owner->uiRefreshPortListsThen({});
        return S_OK;
    }
    // Everything the call back needs is made here, on this thread; the load
    // threads only post the finished event, which hands it over.
    auto* holder = new PortListsDone_tollan(context, std::move(done));
    // std::function needs a copyable callable and a unique_ptr can only be moved, so the event
    // sits behind a shared_ptr. All copies of the lambda then share the one event.
    auto event = std::make_shared<std::unique_ptr<TMarshallEvent_tollan>>(
        std::make_unique<TMarshallEvent_tollan>(holder, &PortListsDone_tollan::run));
    m_owner->uiRefreshPortListsThen([event] {
        // Moving the event out leaves null behind, so a repeated call posts nothing. The lambda
        // does not capture the server, which may be gone when a load thread runs it.
        if (*event && !TMarshallEvent_tollan::post(std::move(*event)))
            qWarning("CUserInterfaceServer: no user-interface thread to report the port lists to");
    });
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::closeHostWindow()
{
    if (!m_mainWidget)
        return E_FAIL;
    // Closes the top-level window around the main widget. S_OK says that it was asked to close,
    // not that it did.
    m_mainWidget->window()->close();
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::showHelp(const QString& document)
{
    // The bundle identifier of the shell (NS_ShellServices_tollan).
    QString bundle = QStringLiteral("org.neblatollan.editor");
    // A manual that is missing or cannot be opened has been reported to the
    // user by now, in a box named after the program; the caller learns it failed.
    if (!NS_Utilities_tollan::ShowHelpDocumentation(QString::fromLatin1(kProgramName), nullptr,
                                                    QStringLiteral("%1.pdf").arg(document), &bundle))
        return E_FAIL;
    return S_OK;
}

HRESULT CUserInterfaceServer_tollan::saveWorkspace(QDataStream& stream)
{
    return streamWorkspace(false, stream);
}

HRESULT CUserInterfaceServer_tollan::loadWorkspace(QDataStream& stream)
{
    return streamWorkspace(true, stream);
}

IUnknown* CUserInterfaceServer_tollan::initialiser()
{
    return m_owner ? m_owner->uiInitialiser() : nullptr;
}

int CUserInterfaceServer_tollan::queryAddOns(int argument)
{
    TAddOnList* list = m_owner ? m_owner->uiAddOnList() : nullptr;
    if (!list)
        return 0;
    for (int i = 0; i < list->count(); ++i) {
        if (IGenericEditorPluginInterface* addOn = list->at(i)->addOn) {
            // The first answer other than 0 wins, in list order, and later add-ons are not asked.
            // So 0 means that no add-on had an answer.
            if (const int answer = addOn->optionalCall13(argument))
                return answer;
        }
    }
    return 0;
}

// ---- Opening windows --------------------------------------------------------------

QWidget* CUserInterfaceServer_tollan::runOverAddOns(const QUuid& classId, int command, QWidget** out,
                                                    const QRect* geometry, UINT32 modifierFlags, bool inMainWindow,
                                                    bool keepHidden)
{
    TAddOnList* list = m_owner ? m_owner->uiAddOnList() : nullptr;
    if (!list)
        return nullptr;
    QPointer<CUserInterfaceServer_tollan> guard(this);
    // Guarded as well, because a later add-on's command may delete the page an earlier one made;
    // the result is then null and not a dangling pointer.
    QPointer<QWidget> last;
    for (int i = 0; i < list->count(); ++i) {
        TAddOnDescriptor* descriptor = list->at(i);
        if (!descriptor->addOn || (!classId.isNull() && classId != descriptor->classId))
            continue;
        // Each add-on answers into its own place, so a later one without a page
        // does not clear what an earlier one handed out.
        QWidget* handedOut = nullptr;
        // A null class id turns the command into 0, which stands for all page commands of the
        // add-on. Whether a place is passed matters even though its content is not used: a
        // one-shot page can only be handed out when there is one.
        QWidget* page = performEditorCommand(inMainWindow, classId.isNull() ? 0 : command, descriptor,
                                             out ? &handedOut : nullptr, geometry, modifierFlags, keepHidden);
        if (!guard)
            return nullptr;
        if (page)
            last = page;
    }
    if (out)
        *out = last;
    return last;
}

void CUserInterfaceServer_tollan::showSplash()
{
    if (!m_mainWidget)
        return;
    if (!m_splash) {
        auto* splash = new QWidget(m_mainWidget);
        splash->setGeometry(0, 0, 1014, 679);
        QPalette palette = splash->palette();
        const QBrush image(QPixmap(QStringLiteral(":/img/common/nbqe_startup.png")));
        // All three colour groups get the image, so that it does not vanish when the window is
        // inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, QPalette::Window, image);
        splash->setPalette(palette);
        splash->setAutoFillBackground(true);
        m_splash = splash;
    }
    m_splash->show();
    m_splash->raise();
    // Painted at once, since the add-on's command follows on this same thread and no paint event
    // would be handled until it returns.
    m_splash->repaint();
    if (auto* wrapper = qobject_cast<CForeignWindowWrapper_tollan*>(m_mainWidget->parentWidget()))
        NS_Utilities_tollan::flushScreen(wrapper->hostWindow());
}

void CUserInterfaceServer_tollan::dropSplash()
{
    if (QWidget* splash = m_splash) {
        // The member is cleared before the deletion, so a call from within finds no splash.
        // Further calls do nothing, which lets every way out of performEditorCommand drop it.
        m_splash = nullptr;
        splash->hide();
        delete splash;
    }
}

// Runs one command, or with command 0 every page command of the add-on, and returns the last page
// that is still alive. For each one it copies what it needs from the menu entry, has the page made
// or finds the existing one, sets it up under the memory's lock, and then places and shows it.
QWidget* CUserInterfaceServer_tollan::performEditorCommand(bool inMainWindow, int command, TAddOnDescriptor* addOn,
                                                           QWidget** out, const QRect* geometry,
                                                           UINT32 modifierFlags, bool keepHidden)
{
    using namespace NS_AddOnFlags_tollan;
    if (out)
        *out = nullptr;
    IMemAPI* mem = memory();
    if (!addOn || !addOn->addOn || !mem)
        return nullptr;
    IGenericEditorPluginInterface* plugin = addOn->addOn;
    const bool useEx = (modifierFlags & kControlModifier) != 0;
    auto fetch = [plugin, useEx](int number) {
        int result = 0;
        return useEx ? plugin->menuEntryEx(number, &result) : plugin->menuEntry(number, &result);
    };

    int first = command;
    int last = command;
    // With 4 commands the loop runs from 1 to 4, and entries without kPageCommand are skipped
    // further down.
    if (command == 0) {
        first = 1;
        last = plugin->commandCount(nullptr);
    }
    if (m_mainWidget && m_menuBar)
        m_mainWidget->setGeometry(0, m_menuBar->height(), m_mainWidget->width(), m_mainWidget->height());

    QPointer<CUserInterfaceServer_tollan> guard(this);
    QPointer<QWidget> lastPage;
    QPointer<QWidget> heldBack; // a page kept hidden until a later one is made
    for (int i = first; i <= last; ++i) {
        AddOnMenuEntry* entry = fetch(i);
        if (!entry)
            continue;
        // An entry may name another interface to carry out the command. The entry itself still
        // goes back to the add-on that supplied it.
        IGenericEditorPluginInterface* performer = entry->commandOwner ? entry->commandOwner : plugin;
        const UINT16 flags = entry->flags;
        if (command == 0 && !(flags & kPageCommand)) {
            plugin->freeMenuEntry(entry);
            continue;
        }
        // The splash covers the making of the first page only; once a page is registered the user
        // has something to look at.
        if (inMainWindow && m_mainWidget && !hasRegisteredPage())
            showSplash();

        const bool lock = !(flags & kPlainAction);
        if (lock)
            mem->MAPI_lock(true);
        // The entry's own number counts when it is at least 1, otherwise the low 14 bits of the
        // position: position 5 gives 5, and so does 0x4005. The same number goes into the key and
        // to performCommand.
        const int number = entry->commandNumber >= 1 ? entry->commandNumber : (i & 0x3FFF);
        const QUuid classId = NS_AddOns_tollan::entryClassId(*entry);
        const QString key = editorKey(number, classId);
        const UINT32 windowNumber = entry->pageId;

        if (flags & kCloseSiblings) {
            const int count = plugin->commandCount(nullptr);
            for (int j = 1; j <= count; ++j) {
                if (j == command)
                    continue;
                AddOnMenuEntry* other = fetch(j);
                if (!other)
                    continue;
                // The key is built before the entry is freed, because the class id comes out of
                // the entry.
                const QString otherKey = editorKey(j, NS_AddOns_tollan::entryClassId(*other));
                plugin->freeMenuEntry(other);
                if (auto* window = qobject_cast<QWidget*>(m_editors.value(otherKey)))
                    closeEditor(window);
                // closeEditor runs pending events, in which the server may have ended.
                if (!guard)
                    return nullptr;
            }
        }
        // Flags, numbers, class id and performer have been copied by now; from here on only the
        // copies may be used.
        plugin->freeMenuEntry(entry);
        entry = nullptr;
        // Looked up after the siblings were closed, so that a page which went with them is not
        // taken for an open one.
        QWidget* existing = qobject_cast<QWidget*>(m_editors.value(key));

        if (!(flags & (kOneShot | kPlainAction)))
            CAppServertollan::PrepareForBusyAction();

        QWidget* page = nullptr;
        bool newPage = false;
        // A single-window command makes a page only while none is registered; any other command
        // makes a further one each time. Without a main widget nothing is made.
        if ((!(flags & kSingleWindow) || !existing) && m_mainWidget) {
            int result = 0;
            QWidget* made = performer->performCommand(number, &result);
            if (!guard)
                return nullptr;
            if (made) {
                made->move(0, 0);
                if (!(flags & kOneShot) && (flags & kToolWindow))
                    made->setWindowFlags(made->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
                // The first page keeps the key. A further page of the same command is watched
                // through m_commandNumbers, but editorWindow does not find it.
                if (!existing) {
                    if (flags & kKeepOnClose) {
                        // Closing such a page only hides it, so the next command can show the same
                        // one again. It stays until destroyHiddenPages deletes it.
                        made->setAttribute(Qt::WA_DeleteOnClose, false);
                        made->setAttribute(Qt::WA_QuitOnClose, false);
                    }
                    m_editors[key] = made;
                }
                m_commandNumbers[made] = number;
                connect(made, &QObject::destroyed, this, &CUserInterfaceServer_tollan::createdEditorsDestroyedHandler,
                        Qt::UniqueConnection);
                made->installEventFilter(this);
                // Tab and a click show where the keys go in every window made
                // here; the editor's window brings its own frame.
                const QObjectList children = made->children();
                // The add-on may hand back a widget it made earlier, which must not get a second
                // mark.
                if (std::none_of(children.cbegin(), children.cend(),
                                 [](const QObject* child) { return dynamic_cast<const CFocusMark_tollan*>(child); }))
                    new CFocusMark_tollan(made);
                page = made;
                newPage = true;
            }
        }
        if (!page && (flags & kSingleWindow))
            page = existing;

        if (newPage) {
            int result = 0;
            // The memory is attached before the page is placed or shown, so the page can already
            // use it when it first appears.
            IEditorExtensions_tollan* extensions = performer->editorExtensionsOf(page, &result);
            if (extensions)
                extensions->attachMemAPI(mem);
            if (!(flags & kOneShot)) {
                if (!page->parentWidget() && m_mainWidget && page->minimumSize() == page->maximumSize())
                    page->setWindowFlags(page->windowFlags() & ~Qt::WindowMaximizeButtonHint);
                if (geometry) {
                    bool maximised = false;
                    if (QWidget* frame = page->parentWidget()) {
                        frame->move(geometry->topLeft());
                        // The saved size is the page's, without its frame. A page of 400x300 in a
                        // frame of 408x330 has a border of 8x30; a saved 792x570 at (0, 0) then
                        // fills a parent of 800x600 exactly, and the page is maximised instead of
                        // resized.
                        const QSize border = frame->size() - page->size();
                        if (geometry->topLeft() == QPoint(0, 0) && frame->parentWidget()
                            && frame->parentWidget()->size() == geometry->size() + border) {
                            page->setWindowState(page->windowState() | Qt::WindowMaximized);
                            maximised = true;
                        }
                    } else {
                        page->move(geometry->topLeft());
                    }
                    if (!maximised)
                        page->resize(geometry->size());
                }
            } else if (!(flags & kHandPageOut) || !out) {
                // This way out leaves before the common unlock below, so it gives the lock back
                // itself. Nobody takes the one-shot page here, and it is deleted once control is
                // back in the event loop.
                if (lock)
                    mem->MAPI_lock(false);
                if (extensions)
                    extensions->extensionCall(0);
                page->deleteLater();
                if (!keepHidden)
                    dropSplash();
                return nullptr;
            }
        }
        if (lock)
            mem->MAPI_lock(false);

        if (!page) {
            if (!keepHidden)
                dropSplash();
            continue;
        }
        lastPage = page;
        if (out)
            *out = page;
        // The page number of the entry is passed when it has one, else the position: page id 0 at
        // position 5 gives 5. This can differ from the command number in the key.
        performer->optionalCall12(page, windowNumber != 0 ? int(windowNumber) : (i & 0x3FFF));
        if (!guard)
            return nullptr;
        if (!page) // the add-on may have dropped it
            continue;
        // Such a page is only made and handed back; giving it a parent and showing it is left to
        // the caller.
        if (!inMainWindow) {
            if (!keepHidden)
                dropSplash();
            continue;
        }
        if (m_mainWidget) {
            if (page->parentWidget() != m_mainWidget)
                page->setParent(m_mainWidget, page->windowFlags() & ~Qt::WindowType_Mask);
            m_mainWidget->activateWindow();
        }
        const QRect closed = m_closedGeometry.value(key);
        // A null rectangle means that the page was never closed under this key. Otherwise the
        // remembered place is applied after the geometry argument and so wins over it. The
        // position goes to the frame and the size to the page, just as the event filter stored
        // them.
        if (page->isHidden() && !closed.isNull()) {
            page->resize(closed.size());
            uiServerPositionedWindow(page, m_mainWidget)->move(closed.topLeft());
        }
        if (!keepHidden) {
            dropSplash();
            page->show();
        } else {
            // Each page is shown only when the next one exists. With pages A, B and C, A appears
            // when B is made and B when C is made, while C is returned still hidden for the caller
            // to show.
            if (heldBack && heldBack != page) {
                dropSplash();
                heldBack->show();
            }
            heldBack = page;
        }
    }
    return lastPage;
}

QWidget* CUserInterfaceServer_tollan::reopenEditor(const QString& key, const QRect* geometry, UINT32 modifierFlags,
                                                   bool keepHidden)
{
    const QStringList parts = key.split(QLatin1Char(';'));
    // Only the form that editorKey writes is accepted; other keys open nothing.
    if (parts.size() != 2)
        return nullptr;
    bool ok = false;
    const int command = parts.at(0).toInt(&ok);
    if (!ok)
        return nullptr;
    const QUuid classId = QUuid::fromString(parts.at(1));
    return runOverAddOns(classId, command, nullptr, geometry, modifierFlags, true, keepHidden);
}

// ---- Closing ------------------------------------------------------------------------

void CUserInterfaceServer_tollan::closeEditorWindow(QWidget* editor)
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    QPointer<CUserInterfaceServer_tollan> guard(this);
    {
        // The inner block ends the lock before pending events run, so their handlers do not work
        // under it. The page is left open when the popups cannot be cancelled.
        TMemAPILocker lock(memory());
        if (editor && NS_Utilities_tollan::cancelPopupWidgets()) {
            CAppServertollan::PrepareForBusyAction();
            editor->close();
        }
    }
    if (guard)
        uiServerRunPendingEvents();
}

void CUserInterfaceServer_tollan::doCloseWindow()
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    QWidget* window = nullptr;
    if (activeEditor(&window) == S_OK && window)
        closeEditorWindow(window);
}

void CUserInterfaceServer_tollan::window_close(int)
{
    doCloseWindow();
}

void CUserInterfaceServer_tollan::doCloseAllWindows()
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    TMemAPILocker lock(memory());
    if (!m_mainWidget || !NS_Utilities_tollan::cancelPopupWidgets())
        return;
    // Collected first, since closing changes the list of children, and guarded, since closing one
    // page may delete another. Unlike closeUserPages this also takes hidden pages and those kept
    // on close.
    QList<QPointer<QWidget>> pages;
    for (QObject* child : m_mainWidget->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && tollanPageInterface(widget))
            pages.append(widget);
    }
    for (const QPointer<QWidget>& page : pages) {
        if (page)
            page->close();
    }
}

void CUserInterfaceServer_tollan::window_closeAll(int)
{
    doCloseAllWindows();
}

void CUserInterfaceServer_tollan::closeUserPages()
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    TMemAPILocker lock(memory());
    if (!NS_Utilities_tollan::cancelPopupWidgets())
        return;
    QList<QPointer<QWidget>> pages;
    // Only the pages the menu counts are closed, so tool pages that outlive a close stay as they
    // are.
    for (QWidget* page : userPages())
        pages.append(page);
    for (const QPointer<QWidget>& page : pages) {
        if (page)
            page->close();
    }
}

void CUserInterfaceServer_tollan::destroyHiddenWindows()
{
    destroyHiddenPages(true);
}

void CUserInterfaceServer_tollan::destroyHiddenPages(bool runEvents)
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return;
    // The destructor passes false, because running events there could call into a server that is
    // half gone.
    if (runEvents) {
        QPointer<CUserInterfaceServer_tollan> guard(this);
        uiServerRunPendingEvents();
        if (!guard)
            return;
    }
    IMemAPI* mem = memory();
    TMemAPILocker lock(mem);
    // The search starts afresh after every deletion, since the destroyed handler erases from
    // m_editors and would invalidate an iterator held across it.
    for (;;) {
        QWidget* hidden = nullptr;
        for (QObject* page : std::as_const(m_editors)) {
            auto* widget = qobject_cast<QWidget*>(page);
            // isHidden is true only for a page that was itself hidden. One that is merely
            // invisible because its parent is not shown is spared.
            if (widget && widget->isHidden()) {
                hidden = widget;
                break;
            }
        }
        if (!hidden)
            break;
        // The destroyed handler gives this lock back. A page that the event filter has already
        // listed holds its lock and must not take a second one.
        if (!m_pagesBeingDestroyed.contains(hidden)) {
            m_pagesBeingDestroyed.append(hidden);
            if (mem)
                mem->MAPI_lock(true);
        }
        delete hidden;
        // A page that did not report its end is dropped from the registry all the same.
        for (auto it = m_editors.begin(); it != m_editors.end(); ++it) {
            // The page is gone by now, so only its address is compared. If the entry kept the
            // pointer, the next round would look into a deleted object.
            if (it.value() == hidden)
                it.value() = nullptr;
        }
    }
}

void CUserInterfaceServer_tollan::createdEditorsDestroyedHandler(QObject* o)
{
    IMemAPI* mem = memory();
    // Suspended over the whole handler, so that the children's destructors run without
    // notifications from the memory.
    if (mem)
        mem->MAPI_suspendNotifications(true);
    for (auto it = m_editors.begin(); it != m_editors.end();) {
        if (it.value() == o)
            it = m_editors.erase(it);
        else
            ++it;
    }
    const int number = m_commandNumbers.take(o);
    // A copy, because each deleted child removes itself from the original list. Qt would delete
    // the children anyway, but only after this handler and so outside the suspension.
    const QObjectList children = o->children();
    for (QObject* child : children)
        delete child;
    // The page's own class has already been destroyed at this point; the pointer serves only as an
    // address to look up.
    auto* widget = static_cast<QWidget*>(o);
    // Every listed page holds one lock, whoever listed it; an embedded page
    // destroyed as hidden must give its lock back too.
    (void)number;
    if (m_pagesBeingDestroyed.contains(widget)) {
        if (mem)
            mem->MAPI_lock(false);
        // Left in the list, the address could later belong to a new page, which would then get no
        // lock of its own.
        m_pagesBeingDestroyed.removeAll(widget);
    }
    if (mem)
        mem->MAPI_suspendNotifications(false);
}

bool CUserInterfaceServer_tollan::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so that the menu is updated after the show or hide is complete and userPages sees
    // the new state. The call lapses if the server goes first.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        QMetaObject::invokeMethod(this, &CUserInterfaceServer_tollan::updateWindowsMenu, Qt::QueuedConnection);
    if (event->type() == QEvent::Close) {
        const QString key = keyOf(watched);
        auto* page = qobject_cast<QWidget*>(watched);
        if (page && !key.isEmpty()) {
            // The filter sees the close before the page does, while its position and size are
            // still those the user left. They are stored even if the page then refuses to close.
            m_closedGeometry[key] = QRect(uiServerPositionedWindow(page, m_mainWidget)->pos(), page->size());
            // Posted and not run here, because the page is still in the middle of its own close
            // event.
            if (m_editors.size() > 1)
                TMarshallEvent_tollan::post(
                    std::make_unique<TMarshallEvent_tollan>(this, &uiServerRunDeferredDeletes));
        }
    } else if (event->type() == QEvent::DeferredDelete) {
        auto* page = qobject_cast<QWidget*>(watched);
        IMemAPI* mem = memory();
        // The lock is taken before the page starts to die and given back by the destroyed handler.
        // An embedded page, say number -5, takes none here, nor does a page that is already
        // listed.
        if (page && mem && m_commandNumbers.contains(page) && m_commandNumbers.value(page) >= 0
            && !m_pagesBeingDestroyed.contains(page)) {
            m_pagesBeingDestroyed.append(page);
            mem->MAPI_lock(true);
        }
    }
    // The event is only watched, never swallowed, so the page still handles it.
    return QObject::eventFilter(watched, event);
}

// ---- Menus --------------------------------------------------------------------------

ShellMenu* CUserInterfaceServer_tollan::shellMenu(const QString& title)
{
    return shellMenu(title, -1);
}

ShellMenu* CUserInterfaceServer_tollan::shellMenu(const QString& title, int id)
{
    auto it = m_menus.find(title);
    if (it == m_menus.end()) {
        auto* menu = new QMenu(m_mainWidget);
        menu->setTitle(title);
        it = m_menus.emplace(title, std::make_unique<ShellMenu>(menu, id)).first;
    }
    it->second->id = id;
    // The record lives behind a unique_ptr, so the pointer stays valid while other menus are
    // added, until setMainWidget or the destructor clears the map.
    return it->second.get();
}

void CUserInterfaceServer_tollan::createWindowsMenu()
{
    ShellMenu* record = shellMenu(QCoreApplication::translate("CUserInterfaceServer", "&Windows"), 80);
    QMenu* windows = record->menu;
    if (!windows)
        return;
    // Each item goes in front of the current first one, so they are added in reverse: separator,
    // Close All, Close. The menu then reads Close, Close All, separator and whatever was there
    // before. In an empty menu the null position appends.
    windows->insertSeparator(windows->actions().value(0));

    auto* closeAll = new QAction(QCoreApplication::translate("CUserInterfaceServer", "Close All"), windows);
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    closeAll->setData(81);
    connect(closeAll, &QAction::triggered, this, &CUserInterfaceServer_tollan::closeUserPages);
    windows->insertAction(windows->actions().value(0), closeAll);

    auto* close = new QAction(QCoreApplication::translate("CUserInterfaceServer", "Close"), windows);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setData(82);
    connect(close, &QAction::triggered, this, &CUserInterfaceServer_tollan::doCloseWindow);
    windows->insertAction(windows->actions().value(0), close);

    m_closeAllItem = 81;
    m_closeItem = 82;
    connect(windows, &QMenu::aboutToShow, this, &CUserInterfaceServer_tollan::windowsMenuAboutToShow,
            Qt::UniqueConnection);
    // Set at once and not only when the menu opens, since the shortcuts work without it ever being
    // opened.
    updateWindowsMenu();
    // The menu joins the menu bar after the add-ons' menus.
    if (!record->inserted && m_menuBar) {
        m_menuBar->addAction(windows->menuAction());
        record->inserted = true;
    }
}

void CUserInterfaceServer_tollan::windowsMenuAboutToShow()
{
    updateWindowsMenu();
}

void CUserInterfaceServer_tollan::updateWindowsMenu()
{
    // Close names the top page and Close All every page the menu may close;
    // with none, neither is offered, nor are their keys.
    auto it = m_menus.find(QCoreApplication::translate("CUserInterfaceServer", "&Windows"));
    if (it == m_menus.end())
        return;
    ShellMenu* record = it->second.get();
    if (!record || !record->menu)
        return;
    const bool any = !userPages().isEmpty();
    for (QAction* action : record->menu->actions()) {
        // Actions without data give 0, so separators and entries of others keep their state; just
        // items 81 and 82 are switched.
        const int item = action->data().toInt();
        if (item == m_closeItem || item == m_closeAllItem)
            action->setEnabled(any);
    }
}

void CUserInterfaceServer_tollan::layerMenuAboutToShow()
{
    auto it = m_menus.find(QStringLiteral("&View"));
    if (it == m_menus.end() || !it->second->menu)
        return;
    it->second->menu->clear();
    QWidget* window = nullptr;
    // No page has layers: whichever is active, none are listed.
    activeEditor(&window);
}

void CUserInterfaceServer_tollan::setMainWidget(QWidget* menuBar, QWidget* main)
{
    // Both are set before the hidden pages go, since destroying them runs pending events whose
    // handlers should see the new widgets.
    m_menuBar = menuBar;
    m_mainWidget = main;
    // The menus were children of the previous main widget and are deleted here. Pointers to them
    // or to their records are invalid afterwards, and createWindowsMenu has to run again for the
    // new menu bar.
    m_menus.clear();
    IMemAPI* mem = memory();
    if (NS_Utilities_tollan::mainThreadRunning() && (!mem || mem->MAPI_closingDown(false) == S_OK))
        destroyHiddenWindows();
}

QWidget* CUserInterfaceServer_tollan::hiddenParent(bool create)
{
    // Made on first demand and only on the main thread, as Qt requires for widgets, so the answer
    // can be null even with create set. The server owns it, and any child still in it is deleted
    // with it.
    if (create && !m_hiddenParent && NS_Utilities_tollan::mainThreadRunning())
        m_hiddenParent = std::make_unique<QWidget>();
    return m_hiddenParent.get();
}

void CUserInterfaceServer_tollan::editor_helper(UINT32 id, TAddOnDescriptor* desc, UINT32 modifierFlags)
{
    // The way of a menu action: the page opens in the main window and is shown at once. No place
    // for a page is passed, so a one-shot page is dropped right after its command.
    performEditorCommand(true, int(id), desc, nullptr, nullptr, modifierFlags, false);
}
