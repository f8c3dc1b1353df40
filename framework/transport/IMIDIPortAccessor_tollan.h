#pragma once
// Port names and identities of one side's MIDI ports. An entry text is the
// port's 1-based position among the ports of its direction, ';' and its
// display name.
#include <QMap>
#include <QString>
#include <QUuid>

class IMIDIPortAccessor_tollan {
public:
    // Ends the accessor's use; the accessor is gone afterwards.
    virtual void Release() = 0;
    // The identity of the port with that display name; null when none.
    virtual QUuid portIdentity(const QString& name, bool output) const = 0;
    // The entry text of the port with that identity.
    virtual QString portName(const QUuid& identity) const = 0;
    virtual int numberOfPlugs(bool output) const = 0;
    // Identity to entry text for that direction, owned by the accessor.
    virtual const QMap<QUuid, QString>* plugs(bool output) const = 0;

protected:
    // Ended by Release, never deleted through the interface.
    ~IMIDIPortAccessor_tollan() = default;
};
