#include "host/shell/CompISpecifyPropertyPages.h"

#include <cstdlib>
#include <cstring>

CompISpecifyPropertyPages::CompISpecifyPropertyPages(TComponentCore_tollan* outer)
    : TShellComponent_tollan(outer)
{
}

CompISpecifyPropertyPages::~CompISpecifyPropertyPages() = default;

HRESULT CompISpecifyPropertyPages::GetPages(CAUUID* pages)
{
    return NS_ShellPages_tollan::fillPropertyPages(pages, [](std::size_t size) { return std::malloc(size); });
}

namespace NS_ShellPages_tollan {

HRESULT fillPropertyPages(CAUUID* pages, void* (*allocate)(std::size_t))
{
    if (pages == nullptr)
        return E_OUTOFMEMORY;
    // The host frees the array with free.
    auto* array = static_cast<Z_GUID*>(allocate(sizeof(Z_GUID)));
    if (array == nullptr) {
        // A count of 1 over a null array would send the host reading nowhere.
        pages->cElems = 0;
        pages->pElems = nullptr;
        return E_OUTOFMEMORY;
    }
    std::memcpy(static_cast<void*>(array), &kPropertyPageClassId, sizeof(Z_GUID));
    pages->cElems = 1;
    pages->pElems = array;
    return S_OK;
}

} // namespace NS_ShellPages_tollan
