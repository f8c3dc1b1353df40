#pragma once
// Sets (or unsets) an environment variable for the life of the guard and puts
// the old value back afterwards.
#include <cstdlib>
#include <optional>
#include <string>

namespace tollan_test {

class EnvGuard {
public:
    // A null value unsets the variable.
    EnvGuard(char const* name, char const* value) : name_(name) {
        if (char const* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    EnvGuard(char const* name, std::optional<std::string> const& value)
        : EnvGuard(name, value ? value->c_str() : nullptr) {}
    EnvGuard(EnvGuard const&) = delete;
    EnvGuard& operator=(EnvGuard const&) = delete;
    ~EnvGuard() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace tollan_test
