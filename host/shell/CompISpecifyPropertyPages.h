#pragma once
// The property-page list the host asks the initialisation component for: one
// class identifier, the editor's property page. Always an inner component.
#include "ShellInterfaces.h"
#include "host/shell/ShellComponent.h"

#include <cstddef>

class CompISpecifyPropertyPages
    : public TShellComponent_tollan<ISpecifyPropertyPages, CompISpecifyPropertyPages> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompISpecifyPropertyPages");
    static constexpr CFUUIDBytes kOwnInterface = kISpecifyPropertyPagesBytes;

    // Count 1, owned by the creator; outer null makes it free-standing.
    explicit CompISpecifyPropertyPages(TComponentCore_tollan* outer);

    HRESULT GetPages(CAUUID* pages) override;

protected:
    ~CompISpecifyPropertyPages() override;

private:
    friend class TShellComponent_tollan<ISpecifyPropertyPages, CompISpecifyPropertyPages>;
};

namespace NS_ShellPages_tollan {

// GetPages with the allocation made by allocate (malloc for the host). A null
// record: E_OUTOFMEMORY and nothing allocated. A failed allocation leaves an
// empty record (count 0, null array) and answers E_OUTOFMEMORY.
HRESULT fillPropertyPages(CAUUID* pages, void* (*allocate)(std::size_t));

} // namespace NS_ShellPages_tollan
