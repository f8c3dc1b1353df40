/*
 * Hands out the object's manager pointers as they stand, null included, and answers port queries
 * through the async manager, with a fallback when there is none.
 */
#include "console/VornIMemAPI.h"

#include "console/AsyncManager.h"
#include "console/VornAssistant.h"

// Operations whose parts are not built yet answer their failure value.

CMidiPortNameManager* VornIMemAPI_tollan::MAPI_getMidiPortNameManager() { return m_portNameManager; }
CAutoSyncManager* VornIMemAPI_tollan::MAPI_getAutoSyncManager() { return m_autoSync; }
CDataSyncManager* VornIMemAPI_tollan::MAPI_getDataSyncManager() { return m_dataSync; }
CIdentityRequest* VornIMemAPI_tollan::MAPI_getIdentityRequest() { return m_identityRequest; }
// Succeeds even without a manager: the list then holds the single entry "Not Assigned".
HRESULT VornIMemAPI_tollan::MAPI_getAsyncPortNameList(QStringList& names) {
    names = m_asyncManager ? m_asyncManager->refreshPortList() : QStringList{QStringLiteral("Not Assigned")};
    return S_OK;
}
// The result is S_OK in both cases, so callers must test the index; without a manager it is -1 and
// deviceId keeps its value.
HRESULT VornIMemAPI_tollan::MAPI_getAsyncPortIndex(int& index, UINT64& deviceId, UINT32 portId) {
    index = m_asyncManager ? m_asyncManager->getPortIndex(deviceId, portId) : -1;
    return S_OK;
}
// Here a failed lookup does show in the result; without a manager, neither output is written.
HRESULT VornIMemAPI_tollan::MAPI_getAsyncDevGuidPortIdFromIndex(int index, UINT64& deviceId, UINT32& portId) {
    return m_asyncManager && m_asyncManager->getPortFromIndex(index, deviceId, portId) ? S_OK : E_FAIL;
}

VornAssistant_tollan* VornIMemAPI_tollan::MAPI_getVornAssistant() {
    return vornAssistant();
}
