#pragma once
// What a library pop-up found in its part when it opened, for Cancel to put
// back: the part's voice, its parameter blocks and its edit flag.
#include <QByteArray>

class MainEditorIEditorExtensions_tollan;
class VornIMemAPI_tollan;

struct PartOpeningState_tollan {
    // Which library keeps it. In multi mode the arpeggio library keeps the
    // whole arpeggio, the voice library the part's; each writes back the
    // block it edits first.
    enum class Library { Arpeggio, Voice };

    static PartOpeningState_tollan capture(VornIMemAPI_tollan& memory, int part, Library library);
    // Changes the part back to its voice and writes the blocks back, the
    // updates held and, once the voice change is done, sending stopped: its
    // end sends the part written back whole. The voice change waits for the
    // instrument with events running, so the state comes by value: a library
    // freed meanwhile still puts the part back, and is not touched.
    static void restore(PartOpeningState_tollan state, VornIMemAPI_tollan& memory,
                        MainEditorIEditorExtensions_tollan* window, int part, Library library);

    int editFlag = 0;
    int bankMsb = 0;
    int bankLsb = 0;
    int program = 0;
    QByteArray multiWithVoice;
    QByteArray arpeggioPart;
    QByteArray multi;
    QByteArray arpeggio;
    QByteArray voice;
    QByteArray initialVoice;
    QByteArray initialMulti;
    QByteArray initialArpeggio;
};
