#pragma once
// Another editor state for the document and mode-switch benchmarks: every byte of
// the multi, the arpeggio and the sixteen voices (the part's voice alone in voice
// mode) moved on by one and set through the editor, which corrects what falls out
// of range. What the editor kept is that state; most of its bytes differ from the
// state before.
#include "console/VornIMemAPI.h"

#include <QByteArray>

namespace tollan_bench {

inline void moveEveryByte(QByteArray& bytes) {
    for (char& byte : bytes)
        byte = char(static_cast<unsigned char>(byte) + 1);
}

inline void setAnotherEditorState(VornIMemAPI_tollan& object, int voices) {
    QByteArray image;
    object.MAPI_getMultiParam(image);
    moveEveryByte(image);
    object.MAPI_setMultiParam(image);
    object.MAPI_getArpeggioParam(image);
    moveEveryByte(image);
    object.MAPI_setArpeggioParam(image);
    for (int part = 0; part < voices; ++part) {
        object.MAPI_getVoiceParam(image, part);
        moveEveryByte(image);
        object.MAPI_setVoiceParam(image, part);
    }
}

// The share of positions where two byte strings differ (the longer one's tail counts).
inline double differingShare(QByteArray const& a, QByteArray const& b) {
    qsizetype const longest = qMax(a.size(), b.size());
    if (longest == 0) return 0;
    qsizetype differing = longest - qMin(a.size(), b.size());
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
        differing += a[i] != b[i];
    return double(differing) / double(longest);
}

} // namespace tollan_bench
