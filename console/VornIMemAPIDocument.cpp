// The editor document as bytes, and in the host's project behind the preferences.
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "IPrefsQuery.h"

#include <QDataStream>

#include <vector>

namespace {

constexpr short kDocumentBlockEditorState = 216;
constexpr short kDocumentParamMode = 1;
constexpr int kDocumentModeVoice = 0;
constexpr int kDocumentModeMulti = 5;

// Model updates stay off while a document is applied, on every way out. The
// observers hear of the document in the event loop's next pass: a session's
// values and their alerts each take a pass of their own.
class DocumentUpdatesOff {
public:
    explicit DocumentUpdatesOff(VornIMemAPI_tollan& object) : m_object(object) {
        m_object.MAPI_setUpdatesEnabled(false);
    }
    ~DocumentUpdatesOff() { m_object.enableUpdatesDeferred(); }
    DocumentUpdatesOff(const DocumentUpdatesOff&) = delete;
    DocumentUpdatesOff& operator=(const DocumentUpdatesOff&) = delete;

private:
    VornIMemAPI_tollan& m_object;
};

// The mode a document's editor-state bytes name (-1: none). The sibling knows only
// multi (any non-zero byte) and voice; ours keep the mode value, and a value that
// is no mode (from a damaged file) is taken as multi, as the mode change takes it.
int documentModeOf(std::vector<UINT8> const& state, bool sibling) {
    if (state.empty()) return -1;
    int const value = sibling ? int(state[0]) : int(SINT8(state[0]));
    return value != kDocumentModeVoice ? kDocumentModeMulti : kDocumentModeVoice;
}

// The editor goes to the document's mode before the document is applied: a mode
// change afterwards would reset values of the models common to both modes that the
// document has just set.
void documentEnterMode(VornIMemAPI_tollan& object, VornAssistant_tollan& assistant,
                       VornAssistant_tollan::OpenedDocument& document, bool sibling) {
    std::vector<UINT8> state;
    if (!assistant.checkDocument(document, sibling, &state)) return;
    int const mode = documentModeOf(state, sibling);
    if (mode < 0 || (mode == kDocumentModeVoice) == object.isVoiceModeFlag()) return;
    object.MAPI_setIndParam(kDocumentBlockEditorState, kDocumentParamMode, 0, mode,
                            object.MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    object.changeMode(mode);
}

} // namespace

int VornIMemAPI_tollan::getVornEditorFileData(QByteArray& data) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return 0;
    std::vector<UINT8> const state{
        UINT8(MAPI_getIndParam(kDocumentBlockEditorState, kDocumentParamMode, 0, false, nullptr))};
    QByteArray document;
    if (!assistant->saveDocument(document, state)) return 0;
    data = document;
    return 1;
}

int VornIMemAPI_tollan::setVornEditorFileData(const QByteArray& bytes) {
    VornAssistant_tollan::OpenedDocument document(bytes);
    return setVornEditorFileData(document);
}

int VornIMemAPI_tollan::setVornEditorFileData(VornOpenedDocument& document) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return 0;
    int loaded = 0;
    {
        DocumentUpdatesOff updates(*this);
        assistant->reloadAllConfiguration();
        documentEnterMode(*this, *assistant, document, false);
        std::vector<UINT8> state;
        loaded = assistant->loadDocument(document, state);
        if (loaded && !state.empty())
            MAPI_setIndParam(kDocumentBlockEditorState, kDocumentParamMode, 0, documentModeOf(state, false),
                             MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
        checkSelectedBank();
    }
    return loaded ? 1 : 0;
}

int VornIMemAPI_tollan::setOtherVornEditorFileData(const QByteArray& bytes, int kind) {
    VornAssistant_tollan::OpenedDocument document(bytes);
    return setOtherVornEditorFileData(document, kind);
}

int VornIMemAPI_tollan::setOtherVornEditorFileData(VornOpenedDocument& document, int kind) {
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return 0;
    int loaded = 0;
    {
        DocumentUpdatesOff updates(*this);
        assistant->reloadAllConfiguration();
        if (kind == 1) documentEnterMode(*this, *assistant, document, true);
        std::vector<UINT8> state;
        loaded = assistant->loadSiblingDocument(document, state, kind);
        if (loaded && !state.empty())
            MAPI_setIndParam(kDocumentBlockEditorState, kDocumentParamMode, 0, documentModeOf(state, true),
                             MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
        checkSelectedBank();
    }
    return loaded ? 1 : 0;
}

HRESULT VornIMemAPI_tollan::MAPI_saveViaStream(QDataStream& stream) {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    if (int const saved = prefs->saveToStream(stream)) return HRESULT(saved);
    VornQObject_tollan* c = companion();
    if (!c) return E_FAIL;
    // The edit flags and compare data stay until the bytes are kept
    // (DSL_documentSaved): a host may still fail to write them.
    if (HRESULT const written = c->DSL_saveViaStream(stream, 0)) return written;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_loadViaStream(QDataStream& stream) {
    IPrefsQuery* prefs = MAPI_prefs();
    if (!prefs) return E_FAIL;
    // The project is opening: no synchronisation dialog until the user asks.
    MAPI_preventOpenSyncDialog(true);
    int const loaded = prefs->loadFromStream(stream);
    MAPI_setPortsFromPreferences();
    if (loaded) return HRESULT(loaded);
    VornQObject_tollan* c = companion();
    if (!c) return E_FAIL;
    HRESULT const result = c->DSL_loadViaStream(stream, 0);
    c->DSL_eraseCurrentDocument(0);
    return result;
}
