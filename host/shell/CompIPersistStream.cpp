/*
 * Saves and restores the editor's state through the host's stream. Load and Save first offer the
 * stream to the memory interface and turn to the framed format only when it answers E_NOTIMPL.
 * Both need the owner to have a user-interface server already. With no memory yet, Load posts
 * itself to the user-interface thread and waits, whereas Save fails at once.
 */
#include "host/shell/CompIPersistStream.h"

#include "IMemAPI.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/PersistStreamFraming.h"
#include "host/shell/ShellOwner.h"
#include "host/shell/SimpleMarshaller.h"

#include <cstring>
#include <memory>

CompIPersistStream_tollan::CompIPersistStream_tollan(TComponentCore_tollan* outer, IShellOwner_tollan* owner)
    : TShellComponent_tollan(outer), m_owner(owner)
{
}

CompIPersistStream_tollan::~CompIPersistStream_tollan() = default;

HRESULT CompIPersistStream_tollan::GetClassID(Z_GUID* classId)
{
    if (m_owner == nullptr || classId == nullptr)
        return E_FAIL;
    std::memcpy(static_cast<void*>(classId), &kEditorStateClassId, sizeof(Z_GUID));
    return S_OK;
}

HRESULT CompIPersistStream_tollan::IsDirty()
{
    if (m_owner == nullptr)
        return E_FAIL;
    return m_owner->documentDirty() ? S_OK : E_FAIL;
}

HRESULT CompIPersistStream_tollan::GetSizeMax(UINT64* size)
{
    // The answer is a fixed limit, not a measure of the current state, so neither owner nor memory
    // is needed.
    if (size == nullptr)
        return E_FAIL;
    *size = NS_PersistStream_tollan::kMaxStatePayload;
    return S_OK;
}

HRESULT CompIPersistStream_tollan::Load(IStream* stream)
{
    if (m_owner == nullptr || !m_owner->shellHasUserInterfaceServer())
        return E_FAIL;
    if (IMemAPI* memory = m_owner->shellMemoryInterface()) {
        const HRESULT result = memory->MAPI_loadIStream(stream);
        if (result != E_NOTIMPL)
            return result;
        return NS_PersistStream_tollan::loadFramedState(stream, *memory);
    }
    // The posted load runs on the user-interface thread; waiting for it on that same thread would
    // block the one that has to run it.
    if (NS_Utilities_tollan::mainThreadRunning())
        return E_FAIL;
    // The host may connect the editor on the user-interface thread meanwhile.
    // The load there is waited for, so the host learns what it came to; one
    // that never ran is no success.
    TSimpleMarshaller* record =
        TSimpleMarshaller::post(std::make_unique<IPersistStream_Load_params_tollan>(unknown(), stream),
                                &IPersistStream_Load_params_tollan::process, true);
    if (record == nullptr)
        return E_FAIL;
    const SINT32 result = record->waitForResult(false);
    // Read, like the result, before the poster gives up its share, after which the record must not
    // be used.
    const bool ran = record->isDone();
    record->releasePosterShare();
    return ran ? result : E_FAIL;
}

HRESULT CompIPersistStream_tollan::Save(IStream* stream, bool clearDirty)
{
    if (m_owner == nullptr || stream == nullptr || !m_owner->shellHasUserInterfaceServer())
        return E_FAIL;
    IMemAPI* memory = m_owner->shellMemoryInterface();
    if (memory == nullptr)
        return E_FAIL;
    const HRESULT streamResult = memory->MAPI_saveIStream(stream);
    if (streamResult != E_NOTIMPL)
        return streamResult;
    // Starts false, so a saveFramedState that returns without setting it leaves the document
    // dirty. With stored true but clearDirty false the dirty mark stays as well.
    bool stored = false;
    const HRESULT result = NS_PersistStream_tollan::saveFramedState(stream, *memory, &stored);
    // Only a document that reached the stream is clean.
    if (stored && clearDirty)
        m_owner->setDocumentDirty(false);
    return result;
}
