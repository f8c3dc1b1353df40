#pragma once
// The editor preferences the core reads through the shell's preference
// interface, each as an integer: 0 when there is no interface.
#include "IPrefsQuery.h"

#include <QVariant>

namespace Vorn_Prefs {

// The instrument's device number, written into every message the editor builds.
inline constexpr int kDeviceNumber = 0;

inline int value(IPrefsQuery* prefs, int key) {
    return prefs ? prefs->value(key).toInt() : 0;
}

} // namespace Vorn_Prefs
