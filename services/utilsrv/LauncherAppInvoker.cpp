/*
 * Starts and ends an application through a pair of functions, either given as pointers or looked
 * up in a library named after the application. The pointer returned by the start function is kept
 * in application_ and handed to the end function. Destruction does not call fin, so the owner must
 * do that first, while a dynamic library is still open.
 */
#include "services/utilsrv/LauncherAppInvoker.h"

#include "services/events/UDebug.h"

#include <cstring>
#include <string>

namespace UtilSrv_tollan {

LauncherAppInvoker::LauncherAppInvoker(char const* name, int argc, char** argv) : name_(name ? name : "") {
    if (argc > MaxArguments) {
        UDEBUG_LOCATION();
        UDebug::dumpError("application [%s] has %d arguments; only %d are kept.\n", name_, argc, MaxArguments);
        argc = MaxArguments;
    }
    // Comes after the cap, so a null argv gives 0 whatever the count; 20 real arguments have
    // become 16 by now.
    if (argc < 0 || !argv) argc = 0;
    argc_ = argc;
    for (int i = 0; i < argc_; ++i) argv_[i] = argv[i];
}

LauncherStaticAppInvoker::LauncherStaticAppInvoker(char const* name, int argc, char** argv, LauncherAppInit start,
                                                   LauncherAppFin end)
    : LauncherAppInvoker(name, argc, argv), start_(start), end_(end) {}

void* LauncherStaticAppInvoker::init(ApplicationManager* manager) {
    if (start_) application_ = start_(argc_, argv_, manager);
    return application_;
}

void LauncherStaticAppInvoker::fin() {
    // Called even if init gave null or never ran, so an end function must accept a null
    // application.
    if (end_) end_(application_);
    application_ = nullptr; // ended: never handed out again
}

bool LauncherDynamicAppInvoker::isValidName(char const* name) {
    if (!name || !*name) return false;
    std::size_t length = 0;
    for (char const* c = name; *c; ++c, ++length) {
        bool const plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        // On the 64th character length is 63, and 63 + 1 >= 64 refuses the name; 63 characters
        // pass.
        if (!plain || length + 1 >= static_cast<std::size_t>(NameLengthMax)) return false;
    }
    return true;
}

LauncherDynamicAppInvoker::LauncherDynamicAppInvoker(char const* name, int argc, char** argv,
                                                     char const* libraryFolder)
    : LauncherAppInvoker(name, argc, argv) {
    if (!isValidName(name_)) {
        // A longer name would be cut short and open another library; a path is no name.
        UDEBUG_LOCATION();
        UDebug::dumpError("refused the application name [%.*s].\n", NameLengthMax, name_);
        // The handle stays null, which makes init return null and fin do nothing.
        return;
    }
    std::string path;
    if (libraryFolder && *libraryFolder) {
        path = libraryFolder;
        if (path.back() != '/') path += '/';
    }
    // With no folder the path has no slash, and dlopen then uses its search path.
    path += addName(".so");
    open(path.c_str());
}

// Each call overwrites symbol_, so a result is good only until the next one: "app" gives "app.so",
// later "app_init". Both parts are capped at 64 characters, which with the zero byte fills at most
// the buffer's 129.
char const* LauncherDynamicAppInvoker::addName(char const* suffix) {
    std::size_t const nameLength = strnlen(name_, NameLengthMax);
    std::memcpy(symbol_, name_, nameLength);
    std::size_t const suffixLength = suffix ? strnlen(suffix, NameLengthMax) : 0;
    if (suffixLength) std::memcpy(symbol_ + nameLength, suffix, suffixLength);
    symbol_[nameLength + suffixLength] = '\0';
    return symbol_;
}

void* LauncherDynamicAppInvoker::init(ApplicationManager* manager) {
    if (!getHandle()) return application_;
    auto start = reinterpret_cast<LauncherAppInit>(function(addName("_init")));
    if (start) application_ = start(argc_, argv_, manager);
    return application_;
}

void LauncherDynamicAppInvoker::fin() {
    if (!getHandle()) return;
    auto end = reinterpret_cast<LauncherAppFin>(function(addName("_fin")));
    if (end) end(application_);
    application_ = nullptr; // ended: never handed out again
}

} // namespace UtilSrv_tollan
