/*
 * Answers the host's recall, naming and icon requests. The recall calls fetch the memory interface
 * from the owner anew each time, so they follow a memory that comes or goes between calls. Without
 * one, starting and cancelling a recall fail with E_UNEXPECTED, while the feature query falls back
 * to fixed answers. Icon requests need no memory: they build file URLs from a folder set
 * beforehand or looked up by the bundle identifier.
 */
#include "host/shell/CompIMPServices.h"

#include "IMemAPI.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/ShellOwner.h"

#include <QDir>
#include <QUrl>
#include <QtGlobal>

namespace NS_ShellServices_tollan {

QString iconUrl(const QString& folder, const QString& fileName) {
    if (folder.isEmpty()) return {};
    return QUrl::fromLocalFile(QDir(folder).absoluteFilePath(fileName)).toString(QUrl::RemovePassword);
}

} // namespace NS_ShellServices_tollan

CompIMPServices::CompIMPServices(TComponentCore_tollan* outer, IShellOwner_tollan* owner)
    : TShellComponent_tollan(outer), m_owner(owner) {}

CompIMPServices::~CompIMPServices() = default;

QString CompIMPServices::resourcesFolder() const {
    if (!m_resourcesFolder.isEmpty()) return m_resourcesFolder;
    const QString identifier = QString::fromLatin1(NS_ShellServices_tollan::kEditorBundleIdentifier);
    return NS_Utilities_tollan::moduleLocation(&identifier);
}

HRESULT CompIMPServices::fullsnap(bool flag, IMPClientProgressHandler* progress, unsigned int selection) {
    IMemAPI* memory = m_owner != nullptr ? m_owner->shellMemoryInterface() : nullptr;
    if (memory == nullptr) return E_UNEXPECTED;
    return memory->MAPI_fullsnap(nullptr, flag, selection, progress, nullptr);
}

HRESULT CompIMPServices::itemName(int number, unsigned short** out) {
    if (out == nullptr || m_owner == nullptr) return E_UNEXPECTED;
    *out = CreateOLEString(QString::number(number));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CompIMPServices::cancelFullsnap() {
    IMemAPI* memory = m_owner != nullptr ? m_owner->shellMemoryInterface() : nullptr;
    if (memory == nullptr) return E_UNEXPECTED;
    memory->MAPI_cancelRecall();
    // E_ABORT is the normal answer once the cancel has been passed on; E_UNEXPECTED above means
    // there was no memory to pass it to.
    return E_ABORT;
}

HRESULT CompIMPServices::hostIcons(unsigned short** offIcon, unsigned short** onIcon) {
    if (offIcon == nullptr && onIcon == nullptr) return S_OK;
    const QString folder = resourcesFolder();
    // A missing folder is logged but is no failure: the strings are then made from an empty URL
    // and the result stays S_OK.
    if (folder.isEmpty()) qWarning("CompIMPServices::hostIcons: no resources folder of the editor's bundle");
    if (offIcon != nullptr)
        *offIcon =
            CreateOLEString(NS_ShellServices_tollan::iconUrl(folder, QStringLiteral("icon_host_off.png")));
    if (onIcon != nullptr)
        *onIcon =
            CreateOLEString(NS_ShellServices_tollan::iconUrl(folder, QStringLiteral("icon_host_on.png")));
    return S_OK;
}

HRESULT CompIMPServices::fullsnapFeatures(UINT32* count, unsigned short** description, UINT32* selection,
                                          bool* offline, UINT32* reserved) {
    IMemAPI* memory = m_owner != nullptr ? m_owner->shellMemoryInterface() : nullptr;
    if (memory != nullptr) {
        const HRESULT result =
            memory->MAPI_recallFeatureSet(count, description, selection, offline, reserved);
        if (SUCCEEDED(result)) return result;
    }
    // Reached with no memory or after its query failed, so each output the caller supplied is
    // written afresh, whatever the failed query left there. Offline becomes true only when a
    // memory exists and MAPI_online gives 0; with no memory it is false.
    if (description != nullptr) *description = CreateOLEString(QStringLiteral("All;Current"));
    if (selection != nullptr) *selection = 0;
    if (count != nullptr) *count = 1;
    if (offline != nullptr) *offline = memory != nullptr && memory->MAPI_online() == 0;
    if (reserved != nullptr) *reserved = 0;
    return S_OK;
}
