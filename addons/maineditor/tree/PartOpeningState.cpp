/*
 * Copies a part's voice, parameter blocks, bank and program numbers and edit flag out of the
 * memory and writes them back later. Both functions choose their set of blocks by the mode found
 * at the time of the call, so a state has to be restored in the mode, part and library it was
 * captured with; otherwise restore would write blocks that were left empty. restore changes the
 * voice first, then writes the initial blocks, the current blocks and finally the edit flag.
 */
#include "addons/maineditor/tree/PartOpeningState.h"

#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"

#include <QPointer>

namespace {

constexpr short kOpeningEditFlagBlock = 215;
constexpr short kOpeningEditFlagVoice = 4;
constexpr short kOpeningPartVoiceBlock = 45;
constexpr short kOpeningBankMsb = 1;
constexpr short kOpeningBankLsb = 2;
constexpr short kOpeningProgram = 3;

// Parameter updates of the core held off while the blocks are written back.
class OpeningUpdatesHeld {
public:
    explicit OpeningUpdatesHeld(VornIMemAPI_tollan& memory) : m_memory(memory)
    {
        m_memory.MAPI_setUpdatesEnabled(false);
    }
    // Switches updates on whatever they were before, so two of these must not be nested: the inner
    // one would end the hold early. A copy would do the same, hence the deleted copy operations.
    ~OpeningUpdatesHeld() { m_memory.MAPI_setUpdatesEnabled(true); }
    OpeningUpdatesHeld(const OpeningUpdatesHeld&) = delete;
    OpeningUpdatesHeld& operator=(const OpeningUpdatesHeld&) = delete;

private:
    VornIMemAPI_tollan& m_memory;
};

} // namespace

PartOpeningState_tollan PartOpeningState_tollan::capture(VornIMemAPI_tollan& memory, int part, Library library)
{
    PartOpeningState_tollan state;
    const auto p = short(part);
    state.editFlag = memory.MAPI_getIndParam(kOpeningEditFlagBlock, kOpeningEditFlagVoice, p, false, nullptr);
    // In voice mode the voice is taken at index 0 whatever part was given, while the edit flag and
    // the bank and program numbers are still read for that part.
    if (memory.MAPI_isVoiceMode()) {
        memory.MAPI_getMultiParam(state.multi);
        memory.MAPI_getArpeggioParam(state.arpeggio);
        memory.MAPI_getVoiceParam(state.voice, 0);
        memory.MAPI_getInitialMultiParam(state.initialMulti);
        memory.MAPI_getInitialArpeggioParam(state.initialArpeggio);
        memory.MAPI_getInitialVoiceParam(0, state.initialVoice);
    } else {
        memory.MAPI_getMultiWithVoiceParam(state.multiWithVoice, part);
        // Only one of the two arpeggio blocks is filled in multi mode; restore makes the same
        // choice by library.
        if (library == Library::Arpeggio)
            memory.MAPI_getArpeggioParam(state.arpeggio);
        else
            memory.MAPI_getArpeggioPartParam(state.arpeggioPart, part);
        memory.MAPI_getVoiceParam(state.voice, part);
        memory.MAPI_getInitialVoiceParam(part, state.initialVoice);
    }
    // These three numbers are what restore passes to the voice change.
    state.bankMsb = memory.MAPI_getIndParam(kOpeningPartVoiceBlock, kOpeningBankMsb, p, false, nullptr);
    state.bankLsb = memory.MAPI_getIndParam(kOpeningPartVoiceBlock, kOpeningBankLsb, p, false, nullptr);
    state.program = memory.MAPI_getIndParam(kOpeningPartVoiceBlock, kOpeningProgram, p, false, nullptr);
    return state;
}

void PartOpeningState_tollan::restore(PartOpeningState_tollan state, VornIMemAPI_tollan& memory,
                                      MainEditorIEditorExtensions_tollan* window, int part, Library library)
{
    // The window may be destroyed while the voice change runs events; the guarded pointer then
    // yields null instead of a dangling address.
    const QPointer<MainEditorIEditorExtensions_tollan> guardedWindow(window);
    memory.MAPI_voiceChange(part, unsigned(state.bankMsb), unsigned(state.bankLsb), unsigned(state.program), true,
                            false);
    MidiSendSuspender suspended(guardedWindow.data(), false);
    // Locals are destroyed in reverse order, so updates are on again before the suspender ends.
    OpeningUpdatesHeld held(memory);
    // For the arpeggio library the order is arpeggio, then voice; for the voice library it is
    // voice, then arpeggio. The multi block follows both in either case.
    const bool arpeggioFirst = library == Library::Arpeggio;
    if (memory.MAPI_isVoiceMode()) {
        memory.MAPI_setInitialVoiceParam(0, state.initialVoice);
        memory.MAPI_setInitialArpeggioParam(state.initialArpeggio);
        memory.MAPI_setInitialMultiParam(state.initialMulti);
        if (arpeggioFirst)
            memory.MAPI_setArpeggioParam(state.arpeggio);
        memory.MAPI_setVoiceParam(state.voice, 0);
        if (!arpeggioFirst)
            memory.MAPI_setArpeggioParam(state.arpeggio);
        memory.MAPI_setMultiParam(state.multi);
    } else {
        memory.MAPI_setInitialVoiceParam(part, state.initialVoice);
        if (arpeggioFirst)
            memory.MAPI_setArpeggioParam(state.arpeggio);
        memory.MAPI_setVoiceParam(state.voice, part);
        if (!arpeggioFirst)
            memory.MAPI_setArpeggioPartParam(state.arpeggioPart, part);
        memory.MAPI_setMultiWithVoiceParam(state.multiWithVoice, part);
    }
    // Written after all blocks, so the flag ends as captured even if those writes mark the part as
    // edited.
    memory.MAPI_setIndParam(kOpeningEditFlagBlock, kOpeningEditFlagVoice, short(part), state.editFlag,
                            memory.MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
}
