/*
 * Turns the endpoint and device names of one direction's ports into display names, and a name into
 * a repeatable UUID. Names start short and gain detail only while they clash, so a port's name
 * depends on the others listed with it. The UUID hashes the name it is given, so a renamed port
 * gets a new identity.
 */
#include "platform/host/HostPortNames.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

#include <cstring>

namespace tollan_host {

namespace {

// Fixed forever: changing it changes every port's identity and loses the
// users' port choices.
const QUuid& hostPortNamespace() {
    static const QUuid space(QStringLiteral("{5b0e7c2a-3f61-4d8e-9a47-c1d2e3f40516}"));
    return space;
}

QString hostPortNameAtLevel(const HostPortOrigin& port, int level) {
    const QString endpoint = QString::fromStdString(port.endpointName);
    switch (level) {
    case 0:
        return hostPortShortName(port.endpointName);
    case 1:
        return endpoint;
    default:
        return port.deviceName.empty() ? endpoint : QString::fromStdString(port.deviceName) + u':' + endpoint;
    }
}

} // namespace

QString hostPortShortName(const std::string& endpointName) {
    static const QRegularExpression numbers(QStringLiteral(" +\\d+:\\d+$"));
    QString name = QString::fromStdString(endpointName);
    const QString stripped = QString(name).remove(numbers);
    // A name that is nothing but the numbers, such as " 14:0", would become empty, so it is kept
    // whole.
    return stripped.isEmpty() ? name : stripped;
}

std::vector<QString> hostPortDisplayNames(const std::vector<HostPortOrigin>& ports) {
    constexpr int kLastLevel = 2;
    std::vector<int> levels(ports.size(), 0);
    std::vector<QString> names(ports.size());
    for (bool changed = true; changed;) {
        changed = false;
        QHash<QString, int> counts;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            names[i] = hostPortNameAtLevel(ports[i], levels[i]);
            ++counts[names[i]];
        }
        // Both sides of a clash move up: "Synth 14:0" and "Synth 15:0" start as "Synth" and both
        // get their numbers back. Levels only rise and stop at 2, so the loop ends.
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (counts.value(names[i]) > 1 && levels[i] < kLastLevel) {
                ++levels[i];
                changed = true;
            }
        }
    }
    // Ports alike in every respect: number the later ones.
    QHash<QString, int> seen;
    for (QString& name : names) {
        const int count = ++seen[name];
        if (count > 1) name += QStringLiteral(" (%1)").arg(count);
    }
    return names;
}

QUuid hostPortIdentity(bool output, const QString& name) {
    // The prefix keeps an input and an output of the same name apart.
    const QByteArray key = (output ? QByteArrayLiteral("output:") : QByteArrayLiteral("input:")) + name.toUtf8();
    return QUuid::createUuidV5(hostPortNamespace(), key);
}

CFUUIDBytes hostUuidToBytes(const QUuid& id) {
    // toRfc4122 gives big-endian order on any machine, so a plain copy is enough.
    const QByteArray raw = id.toRfc4122();
    CFUUIDBytes bytes;
    static_assert(sizeof bytes == 16);
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return bytes;
}

QUuid hostUuidFromBytes(const CFUUIDBytes& bytes) {
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

} // namespace tollan_host
