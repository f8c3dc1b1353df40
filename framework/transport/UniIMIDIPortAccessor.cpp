#include "framework/transport/UniIMIDIPortAccessor.h"

#include <QSettings>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

namespace {

struct DirectionKeys {
    const char* names;
    const char* ids;
};
constexpr DirectionKeys kInputKeys{"/preferences/SystemPorts/Input/portNames",
                                   "/preferences/SystemPorts/Input/portIds"};
constexpr DirectionKeys kOutputKeys{"/preferences/SystemPorts/Output/portNames",
                                    "/preferences/SystemPorts/Output/portIds"};

const DirectionKeys& keysOf(bool output) {
    return output ? kOutputKeys : kInputKeys;
}

// The display name of an entry text: what follows the first ';', empty when
// there is none.
QString displayName(const QString& entry) {
    const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? QString() : entry.mid(semicolon + 1);
}

} // namespace

UniIMIDIPortAccessor::UniIMIDIPortAccessor(const QString& organisation, const QString& application)
    : m_organisation(organisation), m_application(application) {}

UniIMIDIPortAccessor::~UniIMIDIPortAccessor() = default;

void UniIMIDIPortAccessor::init() {
    QSettings settings(QSettings::SystemScope, m_organisation, m_application);
    for (const bool output : {false, true}) {
        const DirectionKeys& keys = keysOf(output);
        const QStringList names = settings.value(QLatin1String(keys.names)).toStringList();
        const QStringList ids = settings.value(QLatin1String(keys.ids)).toStringList();
        // Entry i of one list belongs to entry i of the other: only the common
        // part is read, and no more than the bound.
        const qsizetype known = std::min({names.size(), ids.size(), qsizetype{kMaxSavedPorts}});
        if (names.size() != ids.size())
            qWarning("UniIMIDIPortAccessor: saved %s ports have %lld names but %lld identities; using %lld",
                     output ? "output" : "input", static_cast<long long>(names.size()),
                     static_cast<long long>(ids.size()), static_cast<long long>(known));

        QMap<QUuid, QString>& ports = output ? m_outputs : m_inputs;
        ports.clear();
        const int count = std::clamp(systemPortCount(output), 0, kMaxSavedPorts);
        for (int index = 0; index < count; ++index) {
            const QString entry = QStringLiteral("%1%2%3").arg(QString::number(index + 1), QStringLiteral(";"),
                                                               systemPortName(index, output));
            const qsizetype at = names.indexOf(entry);
            QUuid identity;
            if (at >= 0 && at < known) identity = QUuid::fromString(ids.at(at));
            // A damaged or repeated saved identity must not merge two ports.
            if (identity.isNull() || ports.contains(identity)) identity = QUuid::createUuid();
            ports.insert(identity, entry);
        }
    }
}

void UniIMIDIPortAccessor::Release() {
    save();
    delete this;
}

void UniIMIDIPortAccessor::save() {
    QSettings settings(QSettings::SystemScope, m_organisation, m_application);
    for (const bool output : {false, true}) {
        const DirectionKeys& keys = keysOf(output);
        QStringList names = settings.value(QLatin1String(keys.names)).toStringList();
        QStringList ids = settings.value(QLatin1String(keys.ids)).toStringList();
        // Appending to lists of unequal length would pair new names with old
        // identities; the unpaired tail could never be read anyway.
        const qsizetype paired = std::min(names.size(), ids.size());
        names.resize(paired);
        ids.resize(paired);

        const QMap<QUuid, QString>& ports = output ? m_outputs : m_inputs;
        QStringList newNames;
        QStringList newIds;
        for (auto it = ports.cbegin(); it != ports.cend(); ++it) {
            const QString idText = it.key().toString();
            if (ids.contains(idText)) continue;
            if (paired + newIds.size() >= kMaxSavedPorts) {
                qWarning("UniIMIDIPortAccessor: %s port list full (%d entries); \"%s\" not saved",
                         output ? "output" : "input", kMaxSavedPorts, qPrintable(it.value()));
                continue;
            }
            newNames.append(it.value());
            newIds.append(idText);
        }
        settings.setValue(QLatin1String(keys.names), names + newNames);
        settings.setValue(QLatin1String(keys.ids), ids + newIds);
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qWarning("UniIMIDIPortAccessor: port identities not saved to %s", qPrintable(settings.fileName()));
}

QUuid UniIMIDIPortAccessor::portIdentity(const QString& name, bool) const {
    for (const QMap<QUuid, QString>* ports : {&m_inputs, &m_outputs}) {
        for (auto it = ports->cbegin(); it != ports->cend(); ++it) {
            if (displayName(it.value()) == name) return it.key();
        }
    }
    return QUuid();
}

QString UniIMIDIPortAccessor::portName(const QUuid& identity) const {
    if (auto found = m_inputs.constFind(identity); found != m_inputs.cend()) return found.value();
    if (auto found = m_outputs.constFind(identity); found != m_outputs.cend()) return found.value();
    return QStringLiteral("<unknown port name>");
}

int UniIMIDIPortAccessor::numberOfPlugs(bool output) const {
    return static_cast<int>((output ? m_outputs : m_inputs).size());
}

const QMap<QUuid, QString>* UniIMIDIPortAccessor::plugs(bool output) const {
    return output ? &m_outputs : &m_inputs;
}
