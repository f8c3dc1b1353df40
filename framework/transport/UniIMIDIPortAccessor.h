#pragma once
// The standard port accessor: gives every system port an identity that stays
// the same as long as the port keeps its position and name, kept in the
// settings store (system scope) under the accessor's organisation and
// application names. The platform supplies the system's ports.
#include "framework/transport/IMIDIPortAccessor_tollan.h"

class UniIMIDIPortAccessor : public IMIDIPortAccessor_tollan {
public:
    UniIMIDIPortAccessor(const QString& organisation, const QString& application);

    // Saves the identities of ports not yet saved, then deletes the accessor.
    void Release() override;
    QUuid portIdentity(const QString& name, bool output) const override;
    QString portName(const QUuid& identity) const override;
    int numberOfPlugs(bool output) const override;
    const QMap<QUuid, QString>* plugs(bool output) const override;

    virtual ~UniIMIDIPortAccessor();

    // The system's port at index (0-based) of a direction, and their number.
    virtual QString systemPortName(int index, bool output) = 0;
    virtual int systemPortCount(bool output) = 0;

    // Reads the saved identities and lists the system's ports; run once after
    // construction.
    void init();

    // Most entries a saved list is read with, and grows to.
    static constexpr int kMaxSavedPorts = 4096;

protected:
    UniIMIDIPortAccessor(const UniIMIDIPortAccessor&) = delete;
    UniIMIDIPortAccessor& operator=(const UniIMIDIPortAccessor&) = delete;

private:
    void save();

    QMap<QUuid, QString> m_inputs;
    QMap<QUuid, QString> m_outputs;
    QString m_organisation;
    QString m_application;
};
