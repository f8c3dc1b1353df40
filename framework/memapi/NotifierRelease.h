#pragma once
// Releasing the notifiers an object made for an earlier memory, before it
// makes those of the next one.
#include "framework/memapi/SimpleNotifier.h"

#include <memory>
#include <utility>

// The notifier leaves its member first: a new notifier reports while it is
// made, and a slot reached then must not find the old one. Its signals and
// its registration with the memory go before it is deleted.
inline void releaseNotifier(CSimpleNotifier_tollan*& member) {
    std::unique_ptr<CSimpleNotifier_tollan> old(std::exchange(member, nullptr));
    if (old) {
        QObject::disconnect(old.get(), nullptr, nullptr, nullptr);
        old->disconnectMemAPI();
    }
}

namespace notifier_release_detail {

inline void release(CSimpleNotifier_tollan*& member) {
    releaseNotifier(member);
}

// A fixed array of members is nulled; a growing list is emptied.
template <typename Members> void release(Members& members) {
    for (CSimpleNotifier_tollan*& member : members)
        releaseNotifier(member);
    if constexpr (requires { members.clear(); }) members.clear();
}

} // namespace notifier_release_detail

// Releases each member, or each member of an array or list, as above.
template <typename... Members> void releaseNotifiers(Members&... members) {
    (notifier_release_detail::release(members), ...);
}
