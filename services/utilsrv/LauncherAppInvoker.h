#pragma once
// Starts and ends one application of a launcher: through two functions the
// program links (static kind) or two functions found in a shared library loaded
// by the application's name (dynamic kind: N".so" with N"_init" and N"_fin").
#include "services/utilsrv/ExtensionLoader.h"

namespace UtilSrv_tollan {

class ApplicationManager;

// Start and end functions of an application (C linkage in a library).
using LauncherAppInit = void* (*)(int argc, char** argv, ApplicationManager* manager);
using LauncherAppFin = void (*)(void* application);

class LauncherAppInvoker {
public:
    static constexpr int MaxArguments = 16;

    // The name's text is not copied; at most MaxArguments argument pointers are.
    LauncherAppInvoker(char const* name, int argc, char** argv);
    virtual ~LauncherAppInvoker() = default;
    LauncherAppInvoker(LauncherAppInvoker const&) = delete;
    LauncherAppInvoker& operator=(LauncherAppInvoker const&) = delete;

    virtual void* init(ApplicationManager* manager) = 0;
    virtual void fin() = 0;

    char const* getName() const { return name_; }
    int getArgumentSum() const { return argc_; }
    char* getArgument(int index) const { return index >= 0 && index < argc_ ? argv_[index] : nullptr; }
    void* getApplication() const { return application_; }

protected:
    char const* name_;
    int argc_ = 0;
    char* argv_[MaxArguments] = {};
    void* application_ = nullptr;
};

class LauncherStaticAppInvoker : public LauncherAppInvoker {
public:
    LauncherStaticAppInvoker(char const* name, int argc, char** argv, LauncherAppInit start, LauncherAppFin end);
    void* init(ApplicationManager* manager) override;
    void fin() override;

private:
    LauncherAppInit start_;
    LauncherAppFin end_;
};

class LauncherDynamicAppInvoker : public LauncherAppInvoker, public DLLoader {
public:
    static constexpr int NameLengthMax = 64; // of the name and of a suffix

    // Opens N".so": in libraryFolder when given, else through the loader's search
    // path. N must be a plain name (letters, digits, '_') shorter than 64
    // characters; any other name is refused and nothing is opened.
    LauncherDynamicAppInvoker(char const* name, int argc, char** argv, char const* libraryFolder = nullptr);
    ~LauncherDynamicAppInvoker() override = default;

    void* init(ApplicationManager* manager) override; // N"_init"
    void fin() override;                                // N"_fin"
    // N and the suffix composed in the invoker's buffer.
    char const* addName(char const* suffix);

    static bool isValidName(char const* name);

private:
    char symbol_[2 * NameLengthMax + 1] = {};
};

} // namespace UtilSrv_tollan
