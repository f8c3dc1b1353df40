// The workspace: which editor windows were open, where, in which state and
// with what private data, and their reopening.
#include "AddOnList.h"
#include "IMemAPI.h"
#include "IPrefsQuery.h"
#include "TMIDIProxyInOut.h"
#include "UIServerOwner.h"
#include "UserInterfaceServer.h"
#include "WorkspaceStream.h"
#include "framework/appserver/AppServer.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/Utilities.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QWidget>

#include <cstdlib>

namespace {

// User input stays queued while other events run, so a click or key press cannot reach a window
// that is only half reopened.
void workspaceRunPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Carries out on the user-interface thread what reopenSavedEditors posts from another one. The
// cast makes a null target, or one of another class, a no-op.
void workspaceReopenCallback(QObject* target)
{
    if (auto* server = qobject_cast<CUserInterfaceServer_tollan*>(target))
        server->UI_reopenSavedEditorWindows();
}

// Clears the busy flag on every way out of the reopening. It keeps its own owner pointer, so the
// destructor never reads the server, which may have been deleted while events ran.
class WorkspaceBusyScope {
public:
    explicit WorkspaceBusyScope(IUIServerOwner_tollan* owner)
        : m_owner(owner)
    {
        if (m_owner)
            m_owner->uiSetBusy(true);
    }
    ~WorkspaceBusyScope()
    {
        if (m_owner)
            m_owner->uiSetBusy(false);
    }
    WorkspaceBusyScope(const WorkspaceBusyScope&) = delete;
    WorkspaceBusyScope& operator=(const WorkspaceBusyScope&) = delete;

private:
    IUIServerOwner_tollan* m_owner;
};

} // namespace

int CUserInterfaceServer_tollan::streamWorkspace(bool load, QDataStream& stream)
{
    if (load)
        readWorkspace(stream);
    else
        writeWorkspace(stream);
    return 0;
}

void CUserInterfaceServer_tollan::writeWorkspace(QDataStream& stream)
{
    // During a reopening part of the windows are still values in m_savedWindows, so the open pages
    // would give a partial picture. The end record alone still makes a stream that reads as
    // complete, with no windows in it.
    if (m_reopening || !m_mainWidget) {
        NS_Workspace_tollan::writeEndRecord(stream);
        return;
    }
    TMemAPILocker lock(memory());
    const QObjectList children = m_mainWidget->children();
    for (QObject* child : children) {
        auto* page = qobject_cast<QWidget*>(child);
        IEditorExtensions_tollan* extensions = page ? tollanPageInterface(page) : nullptr;
        // isHidden() is true only for a page hidden itself; pages that are out of sight because
        // the main window is not shown are still written.
        if (!extensions || page->isHidden())
            continue;
        IGenericEditorPluginInterface* addOn = nullptr;
        if (extensions->pageStatus(&addOn) != S_OK || !addOn)
            continue;
        // The sign is dropped, so -5 and 5 both lead to the key of command 5. A page without a
        // stored number gives 0 and is skipped below.
        const int number = std::abs(m_commandNumbers.value(page, 0));
        int result = 0;
        AddOnMenuEntry* entry = addOn->menuEntry(number, &result);
        if (!entry)
            continue;
        // Worked out before freeMenuEntry, as the entry must not be read once it has gone back to
        // the add-on.
        const bool skip = (entry->flags & NS_AddOnFlags_tollan::kOneShot) || number == 0;
        addOn->freeMenuEntry(entry);
        if (skip)
            continue;
        AddOnMenuEntry* entryEx = addOn->menuEntryEx(number, &result);
        if (!entryEx)
            continue;
        const QUuid classId = NS_AddOns_tollan::entryClassId(*entryEx);
        addOn->freeMenuEntry(entryEx);

        NS_Workspace_tollan::Record record;
        record.key = editorKey(number, classId);
        QWidget* frame = page->parentWidget() && page->parentWidget() != m_mainWidget ? page->parentWidget() : page;
        record.geometry = QRect(frame->pos(), page->size());
        QVariant data;
        // When the page has nothing to give, privateData stays invalid but is still written,
        // because a record must keep its four values.
        if (extensions->savePrivateData(data) == S_OK)
            record.privateData = data;
        record.windowState = int(page->windowState());
        NS_Workspace_tollan::writeRecord(stream, record);
    }
    NS_Workspace_tollan::writeEndRecord(stream);
}

void CUserInterfaceServer_tollan::readWorkspace(QDataStream& stream)
{
    // The reopening loop takes values off m_savedWindows and runs events between them; replacing
    // the list in the middle would mix two workspaces.
    if (m_reopening)
        return;
    QList<QVariant> values;
    // The result is not needed: complete records read before a damaged one are in values and are
    // still reopened.
    NS_Workspace_tollan::readRecords(stream, values);

    if (m_owner) {
        TMIDIProxyInOut* proxy = m_owner->uiProxy(0);
        IPrefsQuery* prefs = m_owner->uiPreferences();
        if (proxy && prefs) {
            const QUuid ports[2] = {prefs->portPreference(false), prefs->portPreference(true)};
            proxy->setPorts(ports, 0);
        }
    }
    {
        // The lock ends with this block. The reopening gives back only the level it took itself
        // around its event loop, so a level held here would stay held while events run.
        TMemAPILocker lock(memory());
        setSavedWindows(values);
    }
    reopenSavedEditors(true);
}

// Sets list and count together: reopenSavedEditors may run on another thread and reads only the
// atomic count, never the list.
void CUserInterfaceServer_tollan::setSavedWindows(const QList<QVariant>& values)
{
    m_savedWindows = values;
    m_savedCount.store(int(m_savedWindows.size()));
}

int CUserInterfaceServer_tollan::saveWorkspaceState()
{
    // Dropped before the checks, so an early return leaves no buffer and a later restore cannot
    // bring back an older workspace.
    m_workspaceBuffer.reset();
    IMemAPI* mem = memory();
    if (m_reopening || !QCoreApplication::instance() || !mem)
        return 0;
    // writeWorkspace takes the same lock again inside this one, so the lock has to nest.
    TMemAPILocker lock(mem);
    if (m_mainWidget) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->open(QIODevice::WriteOnly);
        QDataStream stream(buffer.get());
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        streamWorkspace(false, stream);
        buffer->close();
        m_workspaceBuffer = std::move(buffer);
    }
    return 0;
}

int CUserInterfaceServer_tollan::restoreWorkspaceState()
{
    if (!NS_Utilities_tollan::mainThreadRunning())
        return 0;
    // Taken out of the member first, so a saved state is used once, and a restore started by
    // events during the reading does not find it again.
    std::unique_ptr<QBuffer> buffer = std::move(m_workspaceBuffer);
    if (buffer && buffer->size() > 0) {
        // Reading reopens windows and runs events, in which the server can be deleted; without
        // this check the call below would use a dead object.
        QPointer<CUserInterfaceServer_tollan> guard(this);
        buffer->open(QIODevice::ReadOnly);
        QDataStream stream(buffer.get());
        stream.setVersion(NS_Workspace_tollan::kStreamVersion);
        streamWorkspace(true, stream);
        buffer->close();
        if (!guard)
            return 0;
    }
    // Also without a saved workspace: the first show opens the default windows
    // (the reopen request is pending until then), and the reopening clears the
    // busy flag the page's show left set.
    reopenSavedEditors(false);
    return 0;
}

bool CUserInterfaceServer_tollan::reopenSavedEditors(bool force)
{
    const bool saved = m_savedCount.load() > 0;
    if (!saved && !force && !(m_owner && m_owner->uiReopenRequested())) {
        if (m_owner)
            m_owner->uiSetBusy(false);
        return false;
    }
    // Counts requests so that other threads post only one event. Three calls from a worker before
    // the event is handled see 0, 1 and 2, and only the first posts. On the user-interface thread
    // the reopening runs at once, whatever the count.
    const SINT32 before = m_pendingReopen.fetch_add(1);
    const bool onUiThread = NS_Utilities_tollan::mainThreadRunning();
    if (before > 0 && !onUiThread)
        return saved;
    if (onUiThread)
        UI_reopenSavedEditorWindows();
    else
        TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(this, &workspaceReopenCallback));
    // Tells whether saved windows were waiting at the call, not whether a window has opened.
    return saved;
}

bool CUserInterfaceServer_tollan::UI_reopenSavedEditorWindows()
{
    IUIServerOwner_tollan* owner = m_owner;
    WorkspaceBusyScope busy(owner);
    if (!NS_Utilities_tollan::mainThreadRunning())
        return false;
    m_reopening = true;
    if (!m_mainWidget) {
        m_reopening = false;
        m_pendingReopen.store(0);
        if (owner)
            owner->uiNotifyAddOns(2);
        return false;
    }

    QPointer<CUserInterfaceServer_tollan> guard(this);
    CAppServertollan::PrepareForBusyAction();
    if (owner)
        owner->uiSetReopenRequested(false);
    // Noted now because the loop empties the list, and the default windows are opened only when
    // there was nothing saved.
    const bool anySaved = !m_savedWindows.isEmpty();
    IMemAPI* mem = memory();
    auto relock = [mem](bool lock) {
        if (mem)
            mem->MAPI_lock(lock);
    };
    // Runs the event loop once with the lock given back; false when the server went.
    auto breathe = [&]() {
        // The lock is given back first so that other threads can work while events run. On false
        // it is not taken again, and the caller must return without touching a member.
        relock(false);
        workspaceRunPendingEvents();
        if (!guard)
            return false;
        relock(true);
        return true;
    };

    bool answer = false;
    relock(true);
    while (m_savedWindows.size() >= NS_Workspace_tollan::kValuesPerRecord) {
        const QString key = m_savedWindows.takeFirst().toString();
        QRect geometry = m_savedWindows.takeFirst().toRect();
        const QVariant data = m_savedWindows.takeFirst();
        m_savedWindows.takeFirst(); // the window state is not applied
        m_savedCount.store(int(m_savedWindows.size()));
        // QRect's bottom is top + height - 1, so this catches a height of 1: top 20 and height 1
        // give bottom 20, and the height becomes 100. A null rectangle has bottom -1, is left
        // alone and is passed on as no geometry.
        if (geometry.top() == geometry.bottom())
            geometry.setHeight(100);

        if (!breathe())
            return answer;
        // Opened hidden, so the page gets its private data before it is first shown. The QPointer
        // is needed because the events run in between may delete the page.
        QPointer<QWidget> page =
            reopenEditor(key, geometry.isValid() ? &geometry : nullptr, kControlModifier, true);
        if (!breathe())
            return answer;
        if (page) {
            if (IEditorExtensions_tollan* extensions = tollanPageInterface(page))
                extensions->loadPrivateData(data);
            if (!breathe())
                return answer;
            dropSplash();
            if (page)
                page->show();
        }
        // Set for each record handled, even when its add-on no longer gives a page.
        answer = true;
    }
    // A partial record left over from a damaged stream is dropped.
    m_savedWindows.clear();
    m_savedCount.store(0);

    // Command 0 with a null class id stands for no particular window: it asks for the page
    // commands, which brings up the default ones.
    if (!anySaved)
        reopenEditor(QStringLiteral("0;%1").arg(QUuid().toString()), nullptr, 0, false);

    if (guard) {
        destroyHiddenWindows();
        // Checked a second time because destroying the hidden pages can also end with the server
        // gone.
        if (guard) {
            m_reopening = false;
            relock(false);
            // Back to zero, so that the next request from another thread posts an event again.
            m_pendingReopen.store(0);
            if (owner)
                owner->uiNotifyAddOns(2);
        }
    }
    return answer;
}
