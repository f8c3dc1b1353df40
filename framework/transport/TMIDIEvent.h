#pragma once
// One collected system-exclusive message, 0xF0 through 0xF7.
#include <QByteArray>

struct TMIDIEvent {
    QByteArray bytes;
};
