#pragma once
// Whatever reads MIDI bytes from a transport.

class TMIDIReaderRefConInterface {
public:
    // Takes length bytes. With strictStart, a chunk that does not begin with
    // 0xF0 may not start a new system-exclusive message; the last flag is
    // unused. Returns the bytes it left unread when it stopped early, else
    // length.
    virtual int read(int length, const void* data, bool strictStart, bool unused) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};
