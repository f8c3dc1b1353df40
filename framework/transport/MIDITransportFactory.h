#pragma once
// Entry points of the transport library for a caller that uses the system's
// MIDI directly.
class IMIDIPortAccessor_tollan;
class QString;
class TMIDITransport;

// A new transport for the accessor, with one reference.
TMIDITransport* MIDITransportInstance(IMIDIPortAccessor_tollan* accessor);
// A new accessor of the system's ports, already initialised; ended by Release.
IMIDIPortAccessor_tollan* MIDIPortAccessor(const QString& organisation, const QString& application);
