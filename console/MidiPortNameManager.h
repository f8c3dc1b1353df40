#pragma once
// The port name manager of one IMemAPI object: reads the system's MIDI ports
// through the transport, keeps them in the three orders, finds the
// instrument's port sets with the port-name strategies and makes display names.
// No lock of its own: its users serialise the calls.
#include "IMidiPortNameManager.h"
#include "console/PortNameStrategy.h"
#include "console/TPortSet.h"
#include "framework/transport/TMIDITransport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

class IMemAPI;
class IMIDIPortAccessor_tollan;

class CMidiPortNameManager : public IMidiPortNameManager {
public:
    // The owner is not owned; nothing is read before the first refresh.
    explicit CMidiPortNameManager(IMemAPI* owner);
    ~CMidiPortNameManager() override;
    CMidiPortNameManager(const CMidiPortNameManager&) = delete;
    CMidiPortNameManager& operator=(const CMidiPortNameManager&) = delete;

    void refreshPortLists() override;
    QStringList getPortSetNames() const override;
    QStringList getDisplayPortNames(bool output) const override;
    QStringList getPortNames(bool output) const override;
    QStringList getDisplayUsbPortNames(bool output) const override;
    QStringList getUsbPortNames(bool output) const override;
    QStringList getDisplayNetworkPortNames(bool output) const override;
    QStringList getNetworkPortNames(bool output) const override;
    int getPortSetEditorInput(int set) const override;
    int getPortSetMidiOutput(int set) const override;
    int getPortSetEditorOutput(int set) const override;
    QString displayName(const QString& name) const override;
    QUuid findPortId(const QUuid& id, const QString& name, bool output) const override;
    QUuid portIdAt(int index, bool output) const override;
    QUuid usbPortIdAt(int index, bool output) const override;
    QUuid networkPortIdAt(int index, bool output) const override;
    int indexOfPort(const QUuid& id, bool output) const override;
    int indexOfUsbPort(const QUuid& id, bool output) const override;
    int indexOfNetworkPort(const QUuid& id, bool output) const override;

    // A port id as the preferences store it (QUuid::toString text). Text that
    // is not exactly one id, with or without braces, is the null id.
    static QUuid portIdFromText(const QString& text);

    // The text of the entry every list starts with.
    static QString notAssignedName();

protected:
    // Where the ports are read from: the owner's MIDI proxy when it is also a
    // port accessor, else null (the lists then stay as they are).
    virtual IMIDIPortAccessor_tollan* portAccessor() const;

private:
    const TPortList& rawList(bool output) const { return output ? m_rawOutputs : m_rawInputs; }
    const TPortList& usbList(bool output) const { return output ? m_usbOutputs : m_usbInputs; }
    const TPortList& networkList(bool output) const { return output ? m_networkOutputs : m_networkInputs; }
    void releaseRecords();

    IMemAPI* m_owner; // not owned
    TMIDIPortList m_inputRecords{0, nullptr};  // as the transport returned them; malloc'ed
    TMIDIPortList m_outputRecords{0, nullptr};
    TPortNameStrategyList m_usbStrategies;     // library-wide objects, not owned
    TPortNameStrategyList m_networkStrategies;
    TPortList m_rawInputs;
    TPortList m_rawOutputs;
    TPortList m_usbInputs;
    TPortList m_usbOutputs;
    TPortList m_networkInputs;
    TPortList m_networkOutputs;
    QList<TPortSet> m_portSets;
};
