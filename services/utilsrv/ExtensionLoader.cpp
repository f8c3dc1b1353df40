/*
 * Opens shared libraries with dlopen, looks up their functions by name and closes them again. One
 * handle is the whole state: open replaces it, function reads it and close clears it. The port
 * finder calls build on function, so the library must still be open when a finder is destroyed.
 */
#include "services/utilsrv/ExtensionLoader.h"

#include "services/events/UDebug.h"

#include <dlfcn.h>

namespace UtilSrv_tollan {

DLLoader::DLLoader(char const* path) { open(path); }

DLLoader::~DLLoader() { close(); }

void DLLoader::open(char const* path) {
    close();
    if (!path || !*path) {
        // dlopen of no path would hand out the program itself.
        UDebug::dumpError("DLLoader failed to open library [%s] / error [%s].\n", path ? path : "",
                          "no library path");
        return;
    }
    handle_ = ::dlopen(path, RTLD_LAZY);
    if (!handle_) {
        char const* error = ::dlerror();
        UDebug::dumpError("DLLoader failed to open library [%s] / error [%s].\n", path, error ? error : "");
    }
}

void* DLLoader::function(char const* name) {
    if (!handle_ || !name) return nullptr;
    ::dlerror(); // clear a stale error
    void* symbol = ::dlsym(handle_, name);
    // A symbol's address may itself be null, so dlerror, cleared just before the lookup, decides
    // whether it failed.
    if (char const* error = ::dlerror()) {
        UDebug::dumpError("DLLoader failed to get function [%s] / error [%s].\n", name, error);
        return nullptr;
    }
    return symbol;
}

int DLLoader::close() {
    if (!handle_) return 0;
    int result = ::dlclose(handle_);
    // Cleared even if dlclose reports an error, so the destructor does not close the same handle
    // twice.
    handle_ = nullptr;
    return result;
}

EvtSrv_tollan::PortFinder* PortFinderLoader::createPortFinder() {
    auto create = reinterpret_cast<LauncherCreatePortFinder>(function(LauncherCreatePortFinderName));
    return create ? create() : nullptr;
}

void PortFinderLoader::destroyPortFinder(EvtSrv_tollan::PortFinder* finder) {
    auto destroy = reinterpret_cast<LauncherDestroyPortFinder>(function(LauncherDestroyPortFinderName));
    if (destroy) destroy(finder);
}

} // namespace UtilSrv_tollan
