#pragma once
// The editor core's view of one MIDI port and of one instrument's port set.
#include "tollan_types.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUuid>

// One port as the port lists hold it: its name and its id.
using TPortEntry = QPair<QString, QUuid>;
using TPortList = QList<TPortEntry>;

// The ports of one instrument found among the system's ports. The indexes
// count in the raw port lists ("Not Assigned" at 0); -1 when the port is
// missing, and the name then starts with "! ".
struct TPortSet {
    QString name;
    SINT32 editorInput = -1;
    SINT32 midiOutput = -1;
    SINT32 editorOutput = -1;

    friend bool operator==(const TPortSet&, const TPortSet&) = default;
};
