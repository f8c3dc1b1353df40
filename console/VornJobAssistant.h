#pragma once
// Turns the editor's initialise, store and reflect commands into the model
// controller's jobs, and reads and writes single voices of any voice bank as
// content files. Every operation answers true on success and false otherwise.
//
// The instrument assistant owns one and forwards the IMemAPI object's job
// commands to it. No lock of its own: the jobs run on the calling thread, one
// caller at a time.
#include "tollan_types.h"

#include <memory>

namespace CMA_tollan {
class Assistant;
class ClientInterface;
class JobTools;
class JobVoiceInitNormal;
class JobVoiceInitDrum;
} // namespace CMA_tollan
namespace ContSrv_tollan {
class Data;
class Work;
} // namespace ContSrv_tollan
namespace EvtSrv_tollan {
class EventPortManager;
}

class CVornJobAssistant {
public:
    static constexpr int kBankSum = 16;
    static constexpr int kPartSum = 16;
    static constexpr int kElementFlagSum = 8;
    static constexpr int kDrumKeySum = 73;
    static constexpr int kAudioInputSum = 2;
    // The bank of the current multi's mixing voices (one program per part).
    static constexpr int kMixingVoiceBank = 15;

    // Nothing handed in is owned. Without the model's two voice initialisation
    // jobs both initialisations fail (and say so in the log).
    CVornJobAssistant(CMA_tollan::Assistant* model, ContSrv_tollan::Work* work,
                      EvtSrv_tollan::EventPortManager* manager);
    virtual ~CVornJobAssistant();

    CVornJobAssistant(const CVornJobAssistant&) = delete;
    CVornJobAssistant& operator=(const CVornJobAssistant&) = delete;

    // ---- voice numbers -----------------------------------------------------------------
    // The content number of program 0 of a bank; ContentNumber_Void for a bank
    // outside 0 to 15.
    static UINT32 bankBase(int bank);
    // The content number of a bank's program; ContentNumber_Void when the bank is
    // no bank or the program lies beyond the bank's programs (it would name a
    // voice of another bank).
    static UINT32 voiceNumber(int bank, int program);
    static bool canStoreVoice(int bank);
    static bool canStoreMixVoice(int bank);

    // ---- masks: bit n for flag n; a null array sets nothing ---------------------------
    static UINT8 elementMask(const bool* elementFlags);
    static UINT16 partMask(const bool* partFlags);
    static UINT8 audioInputMask(const bool* audioInputFlags);

    // ---- initialisations ----------------------------------------------------------------
    // Eight element flags (element 1 is the first).
    bool voiceInitNormal(int part, bool all, bool wave, bool common, const bool* elementFlags);
    // 73 key flags.
    bool voiceInitDrum(int part, bool all, bool wave, bool common, const bool* keyFlags);
    // Sixteen part flags and two audio-input flags.
    bool mixInit(bool all, bool gm, bool common, const bool* partFlags, const bool* audioInputFlags);

    // ---- stores -------------------------------------------------------------------------
    // Banks 8, 9, 10 and 14 only.
    bool storeVoice(int bank, int program);
    // Banks 8, 9, 10, 14 and 15 only.
    bool storeMixVoice(int part, int bank, int program);

    // ---- multis -------------------------------------------------------------------------
    // The stored multi into the edit buffer.
    bool reflectMulti(int number);
    // Replaces stored multi storeNumber by multi reflectNumber (reflected, then
    // stored with its voices).
    bool storeMix(int reflectNumber, int storeNumber);
    bool reflectPresetMulti(UINT16 number, bool wantReply);
    bool reflectInitialMulti(UINT16 number, bool wantReply);

    // ---- single voices as content files -----------------------------------------------
    // Appends the voice's payload to the holder, from the start of its payload; a
    // voice without a file leaves the holder empty and answers true.
    bool getBankVoice(ContSrv_tollan::Data& holder, int bank, int program);
    // The holder's bytes from its position on become the voice's content file,
    // named name. No bytes remove the voice; in bank 15 they remove the mixing
    // voice of that part of multi 0.
    bool setBankVoice(const char* name, ContSrv_tollan::Data& holder, int bank, int program);

    bool hasVoiceInitJobs() const { return m_initNormal && m_initDrum; }

private:
    CMA_tollan::JobVoiceInitNormal* m_initNormal = nullptr;
    CMA_tollan::JobVoiceInitDrum* m_initDrum = nullptr;
    ContSrv_tollan::Work* m_work;
    CMA_tollan::JobTools* m_tools = nullptr;
    std::unique_ptr<CMA_tollan::ClientInterface> m_client;
};
