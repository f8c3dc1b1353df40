#pragma once
// Records the emissions of one signal with their arguments, for tests that
// do without Qt's test library.
#include <QList>
#include <QObject>

#include <memory>
#include <tuple>
#include <type_traits>

namespace tollan_test {

template <typename... Args>
using SignalCalls = QList<std::tuple<std::decay_t<Args>...>>;

// The list grows by one entry (the arguments) per emission while the sender
// lives.
template <typename Sender, typename Object, typename... Args>
std::shared_ptr<SignalCalls<Args...>> record(Sender* sender, void (Object::*signal)(Args...)) {
    auto calls = std::make_shared<SignalCalls<Args...>>();
    QObject::connect(sender, signal, sender, [calls](Args... args) { calls->append(std::make_tuple(args...)); });
    return calls;
}

} // namespace tollan_test
