#pragma once
// The editor's state in the host's documents. Always an inner component of
// the initialisation component, through which it reaches the parameter memory
// and the document's dirty flag; the memory writes the host stream itself or,
// when it does not, through a length-framed Qt data stream.
#include "host/shell/ShellComponent.h"

class IShellOwner_tollan;

class CompIPersistStream_tollan : public TShellComponent_tollan<IPersistStream, CompIPersistStream_tollan> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIPersistStream_tollan");
    static constexpr CFUUIDBytes kOwnInterface = kIPersistStreamBytes;

    // Count 1, owned by the creator. owner is the initialisation component
    // behind outer; null when there is none.
    CompIPersistStream_tollan(TComponentCore_tollan* outer, IShellOwner_tollan* owner);

    HRESULT GetClassID(Z_GUID* classId) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, bool clearDirty) override;
    HRESULT GetSizeMax(UINT64* size) override;

protected:
    ~CompIPersistStream_tollan() override;

private:
    friend class TShellComponent_tollan<IPersistStream, CompIPersistStream_tollan>;

    IShellOwner_tollan* m_owner;
};
