// The object's bulk operations: a transfer is prepared, then stepped block by
// block by whoever drives it (the replies, the synchronisation), or aborted. A
// step answers 0 while a block is under way and its replies awaited (a block
// sent: its acknowledgement; requests: one answering dump each), 1 once the
// transfer has ended.
#include "console/VornIMemAPI.h"

#include "IPrefsQuery.h"
#include "console/MidiReceive.h"
#include "console/MidiReceiveThread.h"
#include "console/VornAssistant.h"
#include "console/VornBulkAssistant.h"
#include "console/VornPreferences.h"
#include "console/VornQObject.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QVariant>

namespace {

// A step's answers.
constexpr HRESULT kVornApiBulkUnderWay = S_OK;
constexpr HRESULT kVornApiBulkEnded = 1;
constexpr int kVornApiBulkProgressComplete = 100;
// No reply is awaited.
constexpr int kVornApiBulkNoReply = -1;

// The bulk assistant told the device number of preference 0; null without an
// assistant or preferences.
VornAssistant_tollan* vornBulkPrepared(const VornIMemAPI_tollan& object) {
    VornAssistant_tollan* assistant = object.vornAssistant();
    IPrefsQuery* prefs = assistant ? object.MAPI_prefs() : nullptr;
    if (!prefs) return nullptr;
    assistant->setBulkDeviceNumber(Vorn_Prefs::value(prefs, Vorn_Prefs::kDeviceNumber));
    return assistant;
}

} // namespace

Bulk::BulkType VornIMemAPI_tollan::bulkTypeChecker(Bulk::BulkType type) const {
    return Bulk::BulkType(CVornBulkAssistant::editBufferType(int(type), MAPI_isVoiceMode()));
}

HRESULT VornIMemAPI_tollan::MAPI_prepareBulk(Bulk::BulkType type) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornBulkPrepared(*this);
    return assistant && assistant->prepareBulk(int(bulkTypeChecker(type))) ? S_OK : E_FAIL;
}

HRESULT VornIMemAPI_tollan::MAPI_prepareBulk(VoiceBank::Bank bank, int number) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornBulkPrepared(*this);
    return assistant && assistant->prepareVoiceBulk(int(bank), number) ? S_OK : E_FAIL;
}

namespace {

// One step of a transfer: the progress first; at 100 the transfer has ended,
// otherwise the step runs and the replies it answers are awaited. A request step
// that finds nothing left reports the final progress before it ends, and so
// does a sending step whose blocks left built nothing to send.
// A step that sends waits for acknowledgements, one that asks for dumps; an
// ended transfer waits for nothing, so what still arrives moves nothing on.
template <typename Step>
HRESULT vornBulkStep(VornAssistant_tollan& assistant, VornQObject_tollan* c, CMidiReceive& receive, Step step,
                     bool reportEnd, CMidiReceive::ReplyKind kind) {
    int const progress = assistant.bulkProgress();
    if (progress >= kVornApiBulkProgressComplete) {
        // Before the report: its end may start the next transfer at once.
        receive.setExpectedReplyNum(kVornApiBulkNoReply, CMidiReceive::ReplyKind::None);
        if (c) c->stopBulkTimer();
        if (c) c->emitBulkProgress(progress);
        return kVornApiBulkEnded;
    }
    if (c) c->emitBulkProgress(progress);
    int const replies = step();
    if (replies <= 0) {
        receive.setExpectedReplyNum(kVornApiBulkNoReply, CMidiReceive::ReplyKind::None);
        if ((reportEnd || replies == CVornBulkAssistant::kStepNothingLeft) && c) {
            // Stopped first: the report may start the next transfer, and its timer.
            c->stopBulkTimer();
            c->emitBulkProgress(assistant.bulkProgress());
        }
        return kVornApiBulkEnded;
    }
    if (c) c->startBulkTimer();
    receive.setExpectedReplyNum(replies, kind);
    return kVornApiBulkUnderWay;
}

} // namespace

HRESULT VornIMemAPI_tollan::MAPI_sendNextBulk() {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !m_midiReceive) return E_FAIL;
    return vornBulkStep(*assistant, companion(), *m_midiReceive, [assistant] { return assistant->sendNextBulk(); },
                        false, CMidiReceive::ReplyKind::Acknowledgements);
}

HRESULT VornIMemAPI_tollan::MAPI_requestNextBulk() {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !m_midiReceive) return E_FAIL;
    return vornBulkStep(*assistant, companion(), *m_midiReceive,
                        [assistant] { return assistant->requestNextBulk(); }, true, CMidiReceive::ReplyKind::Dumps);
}

HRESULT VornIMemAPI_tollan::MAPI_abortBulk() {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || !m_midiReceive) return E_FAIL;
    if (VornQObject_tollan* c = companion()) c->stopBulkTimer();
    m_midiReceive->setExpectedReplyNum(kVornApiBulkNoReply, CMidiReceive::ReplyKind::None);
    // A transfer towards the instrument is closed, so the instrument stops waiting.
    if (assistant->bulkDirection() == CVornBulkAssistant::kDirectionSend) assistant->sendClosingDump();
    assistant->abortBulk();
    return S_OK;
}

void VornIMemAPI_tollan::MAPI_allReceivedBulkProcess() {
    // No API mutex: the main stage takes it for what it dispatches.
    if (m_receiveThread) m_receiveThread->waitAllProcessed();
}
