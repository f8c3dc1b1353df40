#pragma once
// The editor core's view of the system's MIDI ports, as the port set-up and the
// setup dialog use it. Every port list exists for inputs (output false) and for
// outputs (output true) in three orders: as the system lists them (raw), with
// the instrument's USB ports first and with its network ports first. Entry 0 of
// every list is "Not Assigned" with the null id; indexes count it.
//
// The order of the operations is the interface's slot order.
#include <QString>
#include <QStringList>
#include <QUuid>

class IMidiPortNameManager {
public:
    virtual ~IMidiPortNameManager() = default;

    // Reads the ports again and rebuilds every list; indexes taken before are void.
    virtual void refreshPortLists() = 0;
    // Names of the instrument port sets found, "Not Assigned" first.
    virtual QStringList getPortSetNames() const = 0;
    virtual QStringList getDisplayPortNames(bool output) const = 0;
    virtual QStringList getPortNames(bool output) const = 0;
    virtual QStringList getDisplayUsbPortNames(bool output) const = 0;
    virtual QStringList getUsbPortNames(bool output) const = 0;
    virtual QStringList getDisplayNetworkPortNames(bool output) const = 0;
    virtual QStringList getNetworkPortNames(bool output) const = 0;
    // Indexes into the raw lists; -1 for a port the set lacks. The set index
    // must lie within getPortSetNames().
    virtual int getPortSetEditorInput(int set) const = 0;
    virtual int getPortSetMidiOutput(int set) const = 0;
    virtual int getPortSetEditorOutput(int set) const = 0;
    // The shorter name the dialogs show for a port name.
    virtual QString displayName(const QString& name) const = 0;
    // The id when a port has it, else the id of the first port with exactly
    // that raw name, else the null id.
    virtual QUuid findPortId(const QUuid& id, const QString& name, bool output) const = 0;
    // The index must lie within the list of that order and direction.
    virtual QUuid portIdAt(int index, bool output) const = 0;
    virtual QUuid usbPortIdAt(int index, bool output) const = 0;
    virtual QUuid networkPortIdAt(int index, bool output) const = 0;
    // First index holding the id ("Not Assigned" is 0), -1 when none.
    virtual int indexOfPort(const QUuid& id, bool output) const = 0;
    virtual int indexOfUsbPort(const QUuid& id, bool output) const = 0;
    virtual int indexOfNetworkPort(const QUuid& id, bool output) const = 0;
};
