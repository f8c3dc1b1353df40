/*
 * Counts and names the system's MIDI endpoints: destinations for output, sources for input. A name
 * joins the endpoint's own name property with that of the device reached through its entity, and a
 * failed lookup yields a substitute or an empty text instead of an error.
 */
#include "framework/transport/MacIMIDIPortAccessor.h"

#include "platform/coremidi/MIDIServices.h"

#include <QStringDecoder>

#include <climits>
#include <string>

namespace {

// A name property as text; false when it is missing or not valid UTF-8.
bool readName(MIDIObjectRef object, QString* name) {
    std::string raw;
    if (MIDIObjectGetStringProperty(object, kMIDIPropertyName, &raw) != noErr) return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())));
    // Decoding puts replacement characters in for bad bytes, so only this flag tells; *name stays
    // untouched on failure.
    if (decoder.hasError()) return false;
    *name = text;
    return true;
}

} // namespace

int MacIMIDIPortAccessor::systemPortCount(bool output) {
    const ItemCount count = output ? MIDIGetNumberOfDestinations() : MIDIGetNumberOfSources();
    // Clamped first, since a huge unsigned count could turn negative in the cast.
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

QString MacIMIDIPortAccessor::systemPortName(int index, bool output) {
    if (index < 0) return QString();
    const MIDIEndpointRef endpoint = output ? MIDIGetDestination(static_cast<ItemCount>(index))
                                            : MIDIGetSource(static_cast<ItemCount>(index));
    if (endpoint == 0) return QString();

    QString endpointName;
    if (!readName(endpoint, &endpointName)) endpointName = QString::asprintf("Port #%d", index + 1);

    QString deviceName;
    MIDIEntityRef entity = 0;
    MIDIDeviceRef device = 0;
    if (MIDIEndpointGetEntity(endpoint, &entity) == noErr && MIDIEntityGetDevice(entity, &device) == noErr)
        readName(device, &deviceName);
    // Without a device (virtual endpoints) the endpoint's name stands alone.
    if (deviceName.isEmpty()) return endpointName;
    // Device "Synth" gives "Synth Out" for an endpoint named "Out" and for one named "Synth Out".
    return deviceName + QLatin1Char(' ') + endpointName.remove(deviceName + QLatin1Char(' '));
}
