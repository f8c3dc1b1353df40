#pragma once
// The keyboard panel along the bottom of the main editor window.
#include "widgets/BgFrame.h"

class IMemAPI;
class MainEditorIEditorExtensions_tollan;

class Keyboard : public CBgFrame_tollan {
    Q_OBJECT

public:
    Keyboard(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~Keyboard() override;

    void setMemAPI(IMemAPI* memory);
    void receiveNoteOn(int channel, int note, int velocity);
    void receiveNoteOff(int channel, int note, int velocity);
    void allNoteOff();
    void getMidiMonitorSwitch(bool& on) const;
    void setMidiMonitorSwitch(bool on);

public slots:
    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void phraseLibraryOpen(bool on);

private:
    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    bool m_voiceMode = false;
    bool m_midiMonitor = false;
};
