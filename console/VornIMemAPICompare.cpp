// Compare: the object keeps baselines of the parameter memory and puts the edited
// state aside while a comparison shows the baseline; and the images of the mode
// that is not active.
#include "console/VornIMemAPI.h"

#include "console/VornAssistant.h"

namespace {

constexpr int kComparePartSum = 16;
// kEditorState/kMode and kEditFlag/kVoice.
constexpr short kCompareEditorState = 216;
constexpr short kCompareMode = 1;
constexpr short kCompareEditFlag = 215;
constexpr short kCompareEditVoice = 4;
constexpr unsigned int kCompareAllDirty = 0xFFFFFFFFu;

// Parts are zero-based: 0 and 15 pass, -1 and 16 do not.
bool comparePart(int part) {
    return part >= 0 && part < kComparePartSum;
}

// Updates go off for the swap and on again on every way out.
class CompareQuiet {
public:
    explicit CompareQuiet(VornIMemAPI_tollan& object) : object_(object) { object_.MAPI_setUpdatesEnabled(false); }
    ~CompareQuiet() { object_.MAPI_setUpdatesEnabled(true); }
    // A copy's destructor would switch updates back on while the swap is still running.
    CompareQuiet(const CompareQuiet&) = delete;
    CompareQuiet& operator=(const CompareQuiet&) = delete;

private:
    VornIMemAPI_tollan& object_;
};

} // namespace

// Checks only the set of the mode that is not active: in voice mode the multi set, otherwise the
// voice set. The other set's flag keeps its value, and without an assistant there are no block
// sizes to check against, so both flags stay as they are.
void VornIMemAPI_tollan::recomputeSavedValid() {
    VornAssistant_tollan* a = vornAssistant();
    if (!a) return;
    // A block size of 0 fails the test too; otherwise an empty image would match it and count as
    // valid.
    auto sized = [](const QByteArray& image, UINT32 size) { return size && image.size() == qsizetype(size); };
    if (m_voiceMode) {
        bool valid = sized(m_savedMultiMode.multi, a->multiBlockSize()) &&
                     sized(m_savedMultiMode.arpeggio, a->arpeggioBlockSize());
        // One voice image of the wrong length makes the whole multi set invalid; a voice-mode set
        // needs only voices[0].
        for (const QByteArray& voice : m_savedMultiMode.voices)
            valid = valid && sized(voice, a->voiceBlockSize());
        m_savedMultiModeValid = valid;
    } else {
        m_savedVoiceModeValid = sized(m_savedVoiceMode.multi, a->multiBlockSize()) &&
                                sized(m_savedVoiceMode.arpeggio, a->arpeggioBlockSize()) &&
                                sized(m_savedVoiceMode.voices[0], a->voiceBlockSize());
    }
}

// ---- baselines ------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_initialVoiceParam(int part) {
    // The cast folds both bounds into one test: -1 becomes a huge unsigned value and is rejected
    // like 16.
    if (static_cast<unsigned>(part) > 15) return E_FAIL;
    if (!m_voiceMode) return MAPI_getVoiceParam(m_voiceBaselines[part], part);
    // Voice mode has a baseline for part 0 only. The other parts succeed without doing anything,
    // which lets MAPI_initialMultiParam call this for all sixteen parts.
    if (part != 0) return S_OK;
    if (FAILED(MAPI_getVoiceParam(m_voiceModeBaseline.voices[0], 0))) return E_FAIL;
    if (FAILED(MAPI_getMultiParam(m_voiceModeBaseline.multi))) return E_FAIL;
    return MAPI_getArpeggioParam(m_voiceModeBaseline.arpeggio);
}

// Renews the baselines of both modes. Those of the active mode are read from the parameter memory;
// those of the other mode come from its saved images, or become empty when that set is not valid.
HRESULT VornIMemAPI_tollan::MAPI_initialMultiParam() {
    if (!m_voiceMode) {
        if (FAILED(MAPI_getMultiParam(m_multiBaseline.multi))) return E_FAIL;
        if (FAILED(MAPI_getArpeggioParam(m_multiBaseline.arpeggio))) return E_FAIL;
        for (int p = 0; p < kComparePartSum; ++p)
            if (FAILED(MAPI_getVoiceParam(m_multiBaseline.voices[p], p))) return E_FAIL;
        // Outside voice mode this refreshes m_voiceBaselines[0], which the voice compare uses,
        // apart from the copy of the same voice in m_multiBaseline.
        if (FAILED(MAPI_initialVoiceParam(0))) return E_FAIL;
        m_voiceModeBaseline = m_savedVoiceModeValid ? m_savedVoiceMode : TVornImages{};
        return S_OK;
    }
    m_multiBaseline = m_savedMultiModeValid ? m_savedMultiMode : TVornImages{};
    for (int p = 0; p < kComparePartSum; ++p) {
        // In voice mode only the pass for part 0 reads anything, filling m_voiceModeBaseline. The
        // per-part baselines set below belong to multi mode and so come from the saved multi
        // images.
        if (FAILED(MAPI_initialVoiceParam(p))) return E_FAIL;
        m_voiceBaselines[p] = m_savedMultiModeValid ? m_savedMultiMode.voices[p] : QByteArray();
    }
    return S_OK;
}

// ---- compare ----------------------------------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_compareMultiParam(bool on) {
    // The two compares exclude each other, as they share m_compareMode and write to the same
    // parameter memory.
    if (m_voiceCompare) return E_FAIL;
    // A repeated "on" must stop here: going on would stash the baseline now in memory over the
    // user's edited state.
    if (on == m_multiCompare) return S_OK;
    m_multiCompare = on;
    CompareQuiet quiet(*this);
    SINT32 result = 0;
    int const mode = MAPI_getIndParam(kCompareEditorState, kCompareMode, 0, false, &result);
    auto setFlag = [this](int part, int value) {
        MAPI_setIndParam(kCompareEditFlag, kCompareEditVoice, static_cast<short>(part), value, kCompareAllDirty,
                         IMemAPI::EPostAction_Default);
    };
    if (on) {
        // Kept so that switching off can tell whether the stash still belongs to the mode in the
        // editor.
        m_compareMode = mode;
        // The whole edited state, all sixteen voices and their edit flags included, is stashed
        // before the first baseline image is written, so no write can alter what is still to be
        // read.
        if (FAILED(MAPI_getMultiParam(m_multiStash.multi)) || FAILED(MAPI_getArpeggioParam(m_multiStash.arpeggio)))
            return E_FAIL;
        for (int p = 0; p < kComparePartSum; ++p) {
            if (FAILED(MAPI_getVoiceParam(m_multiStash.voices[p], p))) return E_FAIL;
            m_multiStashFlags[p] = MAPI_getIndParam(kCompareEditFlag, kCompareEditVoice, static_cast<short>(p), false,
                                                    &result);
        }
        if (FAILED(MAPI_setMultiParam(m_multiBaseline.multi)) || FAILED(MAPI_setArpeggioParam(m_multiBaseline.arpeggio)))
            return E_FAIL;
        for (int p = 0; p < kComparePartSum; ++p) {
            if (FAILED(MAPI_setVoiceParam(m_multiBaseline.voices[p], p))) return E_FAIL;
            // The baseline counts as unedited while it is shown; the real flag waits in
            // m_multiStashFlags.
            setFlag(p, 0);
        }
        return S_OK;
    }
    // After a mode change the baseline stays and the stash is not written back.
    if (mode != m_compareMode) return S_OK;
    // Each stash image is cleared only after it has been written back, so a failed write leaves
    // that image and the later ones in the stash.
    if (FAILED(MAPI_setMultiParam(m_multiStash.multi))) return E_FAIL;
    m_multiStash.multi.clear();
    if (FAILED(MAPI_setArpeggioParam(m_multiStash.arpeggio))) return E_FAIL;
    m_multiStash.arpeggio.clear();
    for (int p = 0; p < kComparePartSum; ++p) {
        if (FAILED(MAPI_setVoiceParam(m_multiStash.voices[p], p))) return E_FAIL;
        m_multiStash.voices[p].clear();
        setFlag(p, m_multiStashFlags[p]);
    }
    return S_OK;
}

// The part being compared is not remembered. The "off" call has to name the same part as the "on"
// call, because stash and flag are found by that index.
HRESULT VornIMemAPI_tollan::MAPI_compareVoiceParam(int part, bool on) {
    if (m_multiCompare || !comparePart(part)) return E_FAIL;
    // The part plays no role in this test: with part 2 under comparison, "on" for part 3 returns
    // S_OK and changes nothing.
    if (on == m_voiceCompare) return S_OK;
    m_voiceCompare = on;
    CompareQuiet quiet(*this);
    SINT32 result = 0;
    int const mode = MAPI_getIndParam(kCompareEditorState, kCompareMode, 0, false, &result);
    short const p = static_cast<short>(part);
    auto flagOf = [&](short q) { return MAPI_getIndParam(kCompareEditFlag, kCompareEditVoice, q, false, &result); };
    auto setFlag = [this](short q, int value) {
        MAPI_setIndParam(kCompareEditFlag, kCompareEditVoice, q, value, kCompareAllDirty, IMemAPI::EPostAction_Default);
    };
    if (on) {
        m_compareMode = mode;
        if (!m_voiceMode) {
            // In multi mode a voice compare swaps this part's voice alone; the multi and arpeggio
            // data stay in place.
            if (FAILED(MAPI_getVoiceParam(m_voiceStash[part], part))) return E_FAIL;
            m_voiceStashFlags[part] = flagOf(p);
            if (FAILED(MAPI_setVoiceParam(m_voiceBaselines[part], part))) return E_FAIL;
        } else {
            // In voice mode the voice, multi and arpeggio images are swapped together, so all
            // three are stashed before any is replaced.
            if (FAILED(MAPI_getVoiceParam(m_voiceModeStash.voices[0], 0)) ||
                FAILED(MAPI_getMultiParam(m_voiceModeStash.multi)) ||
                FAILED(MAPI_getArpeggioParam(m_voiceModeStash.arpeggio)))
                return E_FAIL;
            m_voiceModeStashFlag = flagOf(0);
            if (part == 0 && (FAILED(MAPI_setVoiceParam(m_voiceModeBaseline.voices[0], 0)) ||
                              FAILED(MAPI_setMultiParam(m_voiceModeBaseline.multi)) ||
                              FAILED(MAPI_setArpeggioParam(m_voiceModeBaseline.arpeggio))))
                return E_FAIL;
        }
        setFlag(p, 0);
        return S_OK;
    }
    // The compare has already ended at this point, since m_voiceCompare is false; after a mode
    // change only the writing back is left out.
    if (mode != m_compareMode) return S_OK;
    if (!m_voiceMode) {
        if (FAILED(MAPI_setVoiceParam(m_voiceStash[part], part))) return E_FAIL;
        m_voiceStash[part].clear();
        setFlag(p, m_voiceStashFlags[part]);
        return S_OK;
    }
    if (FAILED(MAPI_setVoiceParam(m_voiceModeStash.voices[0], 0))) return E_FAIL;
    m_voiceModeStash.voices[0].clear();
    if (FAILED(MAPI_setMultiParam(m_voiceModeStash.multi))) return E_FAIL;
    m_voiceModeStash.multi.clear();
    if (FAILED(MAPI_setArpeggioParam(m_voiceModeStash.arpeggio))) return E_FAIL;
    m_voiceModeStash.arpeggio.clear();
    setFlag(0, m_voiceModeStashFlag);
    return S_OK;
}

// Ends a voice compare without writing the stash back: the edited state is dropped, and the
// parameter memory and edit flags stay as they are.
HRESULT VornIMemAPI_tollan::MAPI_compareVoiceAbort(int part) {
    // 1 tells the caller that no voice compare was running; FAILED does not treat it as an error.
    if (!m_voiceCompare) return 1;
    m_voiceCompare = false;
    if (m_voiceMode)
        m_voiceModeStash = TVornImages{};
    else if (comparePart(part))
        m_voiceStash[part].clear();
    return S_OK;
}

// ---- baselines read and written directly ---------------------------------------------------------

HRESULT VornIMemAPI_tollan::MAPI_getInitialVoiceParam(int part, QByteArray& data) {
    if (static_cast<unsigned>(part) > 15) return E_FAIL;
    if (!m_voiceMode)
        data = m_voiceBaselines[part];
    else
        data = part == 0 ? m_voiceModeBaseline.voices[0] : QByteArray();
    // In voice mode parts 1 to 15 give S_OK with an empty array, so success alone does not mean
    // there is data.
    return S_OK;
}

// In voice mode data for parts 1 to 15 is ignored and still answered with S_OK.
HRESULT VornIMemAPI_tollan::MAPI_setInitialVoiceParam(int part, QByteArray& data) {
    if (static_cast<unsigned>(part) > 15) return E_FAIL;
    if (!m_voiceMode)
        m_voiceBaselines[part] = data;
    else if (part == 0)
        m_voiceModeBaseline.voices[0] = data;
    return S_OK;
}

// Serves the voice-mode baseline only. In multi mode it fails and leaves data untouched;
// m_multiBaseline is not reached from here.
HRESULT VornIMemAPI_tollan::MAPI_getInitialMultiParam(QByteArray& data) {
    if (!m_voiceMode) return E_FAIL;
    data = m_voiceModeBaseline.multi;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setInitialMultiParam(QByteArray& data) {
    if (!m_voiceMode) return E_FAIL;
    m_voiceModeBaseline.multi = data;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getInitialArpeggioParam(QByteArray& data) {
    if (!m_voiceMode) return E_FAIL;
    data = m_voiceModeBaseline.arpeggio;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setInitialArpeggioParam(QByteArray& data) {
    if (!m_voiceMode) return E_FAIL;
    m_voiceModeBaseline.arpeggio = data;
    return S_OK;
}

// ---- the images of the mode that is not active -------------------------------------------------

bool VornIMemAPI_tollan::MAPI_isSavedParam() const {
    // The flag asked for is that of the other mode: while voice mode is active, the saved set is
    // the multi one.
    return m_voiceMode ? m_savedMultiModeValid : m_savedVoiceModeValid;
}

// Nothing is handed out until the whole set is valid, even if the multi image itself already fits.
HRESULT VornIMemAPI_tollan::MAPI_getSavedMultiParam(QByteArray& data) {
    if (!MAPI_isSavedParam()) return E_FAIL;
    data = m_voiceMode ? m_savedMultiMode.multi : m_savedVoiceMode.multi;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setSavedMultiParam(QByteArray& data) {
    (m_voiceMode ? m_savedMultiMode : m_savedVoiceMode).multi = data;
    // Every setter of a saved image checks the set again, so the images may arrive in any order:
    // the set turns valid with the last one that fits, and invalid again when one of the wrong
    // size replaces it.
    recomputeSavedValid();
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getSavedArpeggioParam(QByteArray& data) {
    if (!MAPI_isSavedParam()) return E_FAIL;
    data = m_voiceMode ? m_savedMultiMode.arpeggio : m_savedVoiceMode.arpeggio;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setSavedArpeggioParam(QByteArray& data) {
    (m_voiceMode ? m_savedMultiMode : m_savedVoiceMode).arpeggio = data;
    recomputeSavedValid();
    return S_OK;
}

// With a valid voice-mode set, parts 1 to 15 return S_OK and an empty array, since only voices[0]
// is kept there.
HRESULT VornIMemAPI_tollan::MAPI_getSavedVoiceParam(QByteArray& data, int part) {
    if (!comparePart(part) || !MAPI_isSavedParam()) return E_FAIL;
    if (m_voiceMode)
        data = m_savedMultiMode.voices[part];
    else
        data = part == 0 ? m_savedVoiceMode.voices[0] : QByteArray();
    return S_OK;
}

// A part out of range, or any part but 0 for the voice-mode set, stores nothing and still returns
// S_OK.
HRESULT VornIMemAPI_tollan::MAPI_setSavedVoiceParam(QByteArray& data, int part) {
    if (comparePart(part)) {
        if (m_voiceMode)
            m_savedMultiMode.voices[part] = data;
        else if (part == 0)
            m_savedVoiceMode.voices[0] = data;
    }
    recomputeSavedValid();
    return S_OK;
}
