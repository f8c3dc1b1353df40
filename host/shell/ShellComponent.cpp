#include "host/shell/ShellComponent.h"

#include "framework/appserver/AppServer.h"
#include "platform/corefoundation/CFUUID.h"

#include <QMutexLocker>
#include <QtGlobal>

void ShellTrace_tollan(const char*, SINT32) {}

bool ShellSameIdentifier_tollan(CFUUIDBytes asked, const CFUUIDBytes& known)
{
    CFUUIDRef made = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, asked);
    if (made == nullptr)
        return false;
    CFUUIDRef constant = CFUUIDGetConstantUUIDWithBytes(
        kCFAllocatorDefault, known.byte0, known.byte1, known.byte2, known.byte3, known.byte4, known.byte5,
        known.byte6, known.byte7, known.byte8, known.byte9, known.byte10, known.byte11, known.byte12, known.byte13,
        known.byte14, known.byte15);
    const bool equal = CFEqual(made, constant);
    CFRelease(made);
    return equal;
}

SINT32 TComponentCore_tollan::addRefOwn(const char* traceLine)
{
    const SINT32 count = InterlockedExchangeAdd(&m_useCount, 1) + 1;
    ShellTrace_tollan(traceLine, count);
    return count;
}

SINT32 TComponentCore_tollan::releaseOwn(const char* traceLine, bool* last)
{
    *last = false;
    const SINT32 before = InterlockedExchangeAdd(&m_useCount, -1);
    if (before <= 0) {
        // Released more often than referenced: undo, so the count never stays
        // below 0 and the component is not disposed of a second time.
        InterlockedExchangeAdd(&m_useCount, 1);
        qWarning("shell component: Release without a reference (count %d); refused", int(before));
        return 0;
    }
    const SINT32 count = before - 1;
    ShellTrace_tollan(traceLine, count);
    if (count == 0)
        *last = !m_finalReleaseStarted.exchange(true);
    return count;
}

namespace {

// The handle every obtain overwrites; read and changed under the server's lock.
CAppServertollan* s_appServer = nullptr;

} // namespace

CAppServertollan* ShellObtainAppServer_tollan()
{
    QMutexLocker locker(&CAppServertollan::s_lock);
    s_appServer = CAppServertollan::Instance();
    return s_appServer;
}

bool ShellGiveBackAppServer_tollan()
{
    QMutexLocker locker(&CAppServertollan::s_lock);
    CAppServertollan* server = s_appServer;
    if (server == nullptr) {
        qWarning("shell: application server given back without being held; refused");
        return false;
    }
    // The last use may take the server with it: never keep a handle to it.
    if (server->usageCount() <= 1)
        s_appServer = nullptr;
    server->release();
    return true;
}

CAppServertollan* ShellAppServer_tollan()
{
    QMutexLocker locker(&CAppServertollan::s_lock);
    return s_appServer;
}
