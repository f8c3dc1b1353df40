#pragma once
// Code loaded from shared libraries at run time: DLLoader wraps one opened
// library and looks its functions up by name; PortFinderLoader loads a library
// that supplies a port finder through two C functions.
//
// Libraries are opened only by the path or name the program passes in.

namespace EvtSrv_tollan {
class PortFinder;
}

namespace UtilSrv_tollan {

class DLLoader {
public:
    DLLoader() = default;
    explicit DLLoader(char const* path);
    ~DLLoader();
    DLLoader(DLLoader const&) = delete;
    DLLoader& operator=(DLLoader const&) = delete;

    // Lazy binding; a library this loader held before is closed first. On failure
    // the handle is null and the loader's error is logged.
    void open(char const* path);
    // The named symbol, or null (no library, or not found: logged).
    void* function(char const* name);
    // The loader's result (0 on success), 0 when nothing was open.
    int close();

    void* getHandle() const { return handle_; }
    // Takes over a handle without closing the old one.
    void setHandle(void* handle) { handle_ = handle; }

private:
    void* handle_ = nullptr;
};

// Entry points of a port-finder library (C linkage).
extern "C" {
using LauncherCreatePortFinder = EvtSrv_tollan::PortFinder* (*)();
using LauncherDestroyPortFinder = void (*)(EvtSrv_tollan::PortFinder*);
}
constexpr char const* LauncherCreatePortFinderName = "launcher_createPortFinder";
constexpr char const* LauncherDestroyPortFinderName = "launcher_destroyPortFinder";

class PortFinderLoader : public DLLoader {
public:
    PortFinderLoader() = default;
    explicit PortFinderLoader(char const* path) : DLLoader(path) {}

    // Null when the library lacks the function.
    EvtSrv_tollan::PortFinder* createPortFinder();
    // Nothing when the library lacks the function.
    void destroyPortFinder(EvtSrv_tollan::PortFinder* finder);
};

} // namespace UtilSrv_tollan
