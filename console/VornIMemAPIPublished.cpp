#include "console/VornIMemAPI.h"

#include "console/VornAssistant.h"

// Operations whose parts are not built yet answer their failure value.

HRESULT VornIMemAPI_tollan::MAPI_setPortsFromPreferences(bool) { return E_FAIL; }
CMidiPortNameManager* VornIMemAPI_tollan::MAPI_getMidiPortNameManager() { return nullptr; }
HRESULT VornIMemAPI_tollan::MAPI_setModeFromPreferences() { return E_FAIL; }
short VornIMemAPI_tollan::MAPI_getCategoryFromType(short, short, short, short) const { return 0; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankFromMSBLSB(unsigned, unsigned, unsigned*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceMSBLSBFromBank(unsigned, unsigned*, unsigned*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceBankShortName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceName(unsigned, unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceList(QMap<unsigned, QMap<unsigned, QString>>&) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceFavoritesFlag(unsigned, unsigned, bool*, bool*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_setVoiceFavoritesFlag(unsigned, unsigned, bool, bool) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_clearAllVoiceFavoritesFlag() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceCategoryName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceSubCategoryName(unsigned, unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceCategoryShortName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioBankName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioList(QMap<unsigned, QString>&) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioCategoryName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioSubCategoryName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getWaveBankName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getWaveName(unsigned, unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getWaveList(QMap<unsigned, QMap<unsigned, QString>>&) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getWaveCategoryName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getMultiBankName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getMultiList(QMap<unsigned, QMap<unsigned, QString>>&) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getPhraseName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getPhraseList(QMap<unsigned, QString>&) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getPhraseCategoryName(unsigned, QString*) const { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getInitializeList(QMap<unsigned, QString>&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getBankVoiceParam(QByteArray&, VoiceBank::Bank, int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_setBankVoiceParam(const char*, QByteArray&, VoiceBank::Bank, int) { return E_FAIL; }
int VornIMemAPI_tollan::MAPI_getVoiceBankType(VoiceBank::Bank) { return 0; }
bool VornIMemAPI_tollan::MAPI_canStoreVoiceBank(VoiceBank::Bank) { return false; }
void VornIMemAPI_tollan::MAPI_initializeOutputSelect() {}
HRESULT VornIMemAPI_tollan::MAPI_canUndoRedo(bool) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_connectPerformedUndoRedo(QObject*, const char*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_connectUpdateUndoRedoStatus(QObject*, const char*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_storeSystem() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_storeCurrentMulti() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_storeMixVoice(int, VoiceBank::Bank, int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_storeVoice(VoiceBank::Bank, int) { return E_FAIL; }
int VornIMemAPI_tollan::MAPI_portPrefsAutoSettting() { return 0; }
HRESULT VornIMemAPI_tollan::MAPI_loadAllSongFile(const QByteArray&, int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getSongListFromFile(const QByteArray&, QStringList&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceListFromFile(const QString&, QMap<unsigned, QString>&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getVoiceDataFromFile(const QString&, unsigned, QByteArray&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_mixInit(bool, bool, bool, bool*, bool*, bool, bool, int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_voiceInitNormal(int, bool, bool, bool, bool*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_voiceInitDrum(int, bool, bool, bool, bool*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_openSyncDialog(bool, bool) { return E_FAIL; }
void VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(bool) {}
CAutoSyncManager* VornIMemAPI_tollan::MAPI_getAutoSyncManager() { return nullptr; }
CDataSyncManager* VornIMemAPI_tollan::MAPI_getDataSyncManager() { return nullptr; }
CIdentityRequest* VornIMemAPI_tollan::MAPI_getIdentityRequest() { return m_identityRequest; }
void VornIMemAPI_tollan::MAPI_synchronousBulkSendStart() {}
HRESULT VornIMemAPI_tollan::MAPI_multiChange(unsigned, unsigned) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_voiceChange(int, unsigned, unsigned, unsigned, bool, bool) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_arpeggioChange(int, int, unsigned) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_sendModeChange() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_sendQuickSetup(int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_sendAudioSetup(int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_prepareBulk(Bulk::BulkType) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_prepareBulk(VoiceBank::Bank, int) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_sendNextBulk() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_requestNextBulk() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_abortBulk() { return E_FAIL; }
void VornIMemAPI_tollan::MAPI_allReceivedBulkProcess() {}
HRESULT VornIMemAPI_tollan::MAPI_getAsyncPortNameList(QStringList&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getAsyncPortIndex(int&, UINT64&, UINT32) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_getAsyncDevGuidPortIdFromIndex(int, UINT64&, UINT32&) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_cancelCompare() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_cancelLibrary() { return E_FAIL; }
bool VornIMemAPI_tollan::MAPI_isVoiceMode() const { return m_voiceMode; }
HRESULT VornIMemAPI_tollan::MAPI_setNoteOnCallback(void (*)(QObject* receiver, int channel, int note, int velocity), QObject*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_setNoteOffCallback(void (*)(QObject* receiver, int channel, int note, int velocity), QObject*) { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_clearNoteOnCallback() { return E_FAIL; }
HRESULT VornIMemAPI_tollan::MAPI_clearNoteOffCallback() { return E_FAIL; }
int VornIMemAPI_tollan::pushUndoObject(QBuffer*, bool, bool, bool) { return 0; }
int VornIMemAPI_tollan::getVornEditorFileData(QByteArray&) { return 0; }
int VornIMemAPI_tollan::setVornEditorFileData(const QByteArray&) { return 0; }
int VornIMemAPI_tollan::setOtherVornEditorFileData(const QByteArray&, int) { return 0; }
void VornIMemAPI_tollan::MAPI_stopRecieveNoteOn(bool) {}
void VornIMemAPI_tollan::MAPI_releaseMidiPort() {}

VornAssistant_tollan* VornIMemAPI_tollan::MAPI_getVornAssistant() {
    return vornAssistant();
}
