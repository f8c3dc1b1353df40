/*
 * Creates the Mac transport and the Mac port accessor behind their platform-neutral types; the
 * accessor has run init() before the caller gets it.
 */
#include "framework/transport/MIDITransportFactory.h"

#include "framework/transport/MacIMIDIPortAccessor.h"
#include "framework/transport/TMacMIDI.h"

TMIDITransport* MIDITransportInstance(IMIDIPortAccessor_tollan* accessor) {
    return new TMacMIDI(accessor);
}

IMIDIPortAccessor_tollan* MIDIPortAccessor(const QString& organisation, const QString& application) {
    auto* accessor = new MacIMIDIPortAccessor(organisation, application);
    accessor->init();
    return accessor;
}
