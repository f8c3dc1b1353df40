#pragma once
// The editor core's start-up steps that the initialisation component runs at
// the first connection, after the preferences were loaded. The editor core's
// object is reached by its class; any other parameter memory that offers
// these steps takes part in the start-up through this interface.
#include "IUnknown.h"

class IEditorCoreStartup_tollan {
public:
    // The editor mode from the preferences; the shell ignores the result.
    virtual HRESULT MAPI_setModeFromPreferences() = 0;
    // The automatic port set-up; 1 when it set the ports, else 0. Ignored by the shell.
    virtual int MAPI_portPrefsAutoSettting() = 0;
    virtual void MAPI_initializeOutputSelect() = 0;

protected:
    ~IEditorCoreStartup_tollan() = default;
};
