#include "addons/maineditor/shell/Keyboard.h"

Keyboard::Keyboard(QWidget* parent, MainEditorIEditorExtensions_tollan* owner)
    : CBgFrame_tollan(parent), m_owner(owner)
{
    resize(1014, 109);
}

Keyboard::~Keyboard() = default;

void Keyboard::setMemAPI(IMemAPI* memory)
{
    m_memAPI = memory;
}

void Keyboard::receiveNoteOn(int, int, int) {}
void Keyboard::receiveNoteOff(int, int, int) {}
void Keyboard::allNoteOff() {}

void Keyboard::getMidiMonitorSwitch(bool& on) const
{
    on = m_midiMonitor;
}

void Keyboard::setMidiMonitorSwitch(bool on)
{
    m_midiMonitor = on;
}

void Keyboard::setPart(int part)
{
    m_part = part;
}

void Keyboard::compareMode(bool) {}

void Keyboard::voiceMode(bool on)
{
    m_voiceMode = on;
}

void Keyboard::phraseLibraryOpen(bool) {}
