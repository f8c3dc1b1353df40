#pragma once
// The parameter-memory interface: the one way pages, widgets and add-ons read
// and write the instrument's parameters, register for changes, reach the
// host's services and take the shared lock. Add-ons are built separately
// against this header, so the order of the virtual operations below is part
// of the interface and must never change.
#include "IUnknown.h"
#include "tollan_types.h"

#include <QtCore/qcontainerfwd.h>

#include <cstddef>

class QBuffer;
class QDataStream;
class QMdiArea;
class QObject;
class QPixmap;
class QString;
class QUuid;
class QWidget;

// Host services and framework classes that other libraries define; the
// interface only passes pointers to them.
class IClientServices;
class IMPClientProgressHandler;
class IPrefsQuery;
class IStream;
class MemAPITask;
class TMIDIProxyInOut;
class TMemProxyBasic_tollan;
class TMemProxy_tollan;
class TObserverProxy;
class TResponseHandler;
struct tagMPMSG;

// The spelling of the observer and proxy signal and slot signatures:
// "trigger(const Q_UINT8*,int,Q_UINT32)", "process(const Q_UINT8*,int,Q_UINT32)".
using Q_UINT8 = UINT8;
using Q_UINT32 = UINT32;

class IMemAPI : public IUnknown {
public:
    // An address as stored: block, channel, parameter (the operations take
    // block, parameter, channel).
    struct TSingleBaseAddress {
        SINT16 block;
        SINT16 channel;
        SINT16 parameter;
    };

    // An address entry of a named address: the channels channelBase to
    // channelBase + channelCount - 1 for which it applies.
    struct TSingleAddress : TSingleBaseAddress {
        SINT16 channelBase;
        SINT16 channelCount;
    };

    // The result of MAPI_parse. The array is allocated with new[] by the
    // parser and released with delete[] by whoever holds the record.
    struct TCompleteAddress {
        SINT32 count;
        TSingleAddress* addresses;
    };

    // What the memory does after MAPI_setIndParam; every caller passes 1.
    enum EPostAction : SINT32 {
        EPostAction_None = 0,
        EPostAction_Default = 1,
    };

    // Passed by pointer to MAPI_getLibInfo and MAPI_translateSymbolicNames;
    // nothing in the editor fills or reads them.
    struct TLibData {};
    struct TSymbolQuery {};

    // ---- Observer keys ---------------------------------------------------------

    // Registered and removed specially; never the key of an address.
    static constexpr UINT32 kReservedObserverKey = 0xBEAFDEADu;

    // The key packs block into 10 bits and parameter and channel into 11
    // bits each; outside these limits two addresses would share a key.
    static constexpr SINT32 kObserverKeyBlockLimit = 1 << 10;
    static constexpr SINT32 kObserverKeyFieldLimit = 1 << 11;

    // The observer key of an address: (block << 22) | (parameter << 11) |
    // channel. False, with key untouched, when a number is negative or too
    // large for its field, or the address would give the reserved key.
    static constexpr bool observerKey(SINT32 block, SINT32 parameter, SINT32 channel, UINT32& key) {
        if (block < 0 || block >= kObserverKeyBlockLimit || parameter < 0 ||
            parameter >= kObserverKeyFieldLimit || channel < 0 || channel >= kObserverKeyFieldLimit)
            return false;
        const UINT32 packed = (static_cast<UINT32>(block) << 22) | (static_cast<UINT32>(parameter) << 11) |
                              static_cast<UINT32>(channel);
        if (packed == kReservedObserverKey)
            return false;
        key = packed;
        return true;
    }

    // ---- Operations, in table order ---------------------------------------------
    // Results: 0 success (or yes), 0x80000001 not implemented, 0x80000003
    // invalid argument, 0x80000008 failure (or no). A trailing SINT32* result
    // may be null; when it is not, the operation stores a result code there.

    // QueryInterface, AddRef and Release come from IUnknown (slots 0 to 2).

    virtual HRESULT MAPI_stringList(int listId, QStringList* out) const = 0;
    virtual HRESULT MAPI_translateErrorCode(SINT32 code, QString* text) = 0;
    virtual HRESULT MAPI_forceRecursiveUpdate(QWidget* widget) = 0;
    virtual HRESULT MAPI_associateEditor(short block, short parameter, short channel, int index,
                                         const QUuid& editor, int kind) = 0;
    virtual HRESULT MAPI_getAssociatedEditor(short block, short parameter, short channel, int index,
                                             QUuid& editor, int& kind) = 0;
    virtual HRESULT MAPI_registerWindowControl(const char* name, const QUuid& editor, int flags) = 0;
    virtual HRESULT MAPI_sendWindowControl(const char* name, unsigned short command) = 0;
    virtual HRESULT MAPI_performUndoRedo(bool redo) = 0;
    virtual HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) = 0;
    virtual HRESULT MAPI_pushUndoObject(QBuffer* buffer) = 0;
    virtual HRESULT MAPI_flushUndoBuffers() = 0;
    virtual HRESULT MAPI_fullsnap(void* data, bool flag, unsigned int selection,
                                  IMPClientProgressHandler* progress, SINT32* result) = 0;
    virtual HRESULT MAPI_recallFeatureSet(UINT32* count, unsigned short** description, UINT32* selection,
                                          bool* offline, UINT32* reserved) = 0;
    virtual void MAPI_cancelRecall() = 0;
    virtual HRESULT MAPI_ignoreIntermediateChanges() const = 0;
    virtual HRESULT MAPI_setIgnoreIntermediateChanges(bool ignore) const = 0;
    virtual HRESULT MAPI_closingDown(bool set) const = 0;
    virtual QObject* MAPI_qself() const = 0;
    virtual unsigned int MAPI_online() const = 0;
    virtual HRESULT MAPI_setOnline(unsigned int online) = 0;
    virtual HRESULT MAPI_pairCopy(short block, int first, int second, bool flag) = 0;
    virtual HRESULT MAPI_pairBreak(short block, int first, int second) = 0;
    virtual int MAPI_getNumElements(SINT32* result) const = 0;
    virtual int MAPI_getNumParams(short block, SINT32* result) const = 0;
    virtual int MAPI_getNumChannels(short block, SINT32* result) const = 0;
    virtual HRESULT MAPI_getLibData(bool flag, int library, short first, short second, unsigned char* buffer,
                                    int size, int* length) const = 0;
    virtual HRESULT MAPI_setLibData(int library, short first, short second, const unsigned char* data, int size,
                                    bool flag) = 0;
    virtual HRESULT MAPI_getLibInfo(int library, short entry, QObject** object, IMemAPI::TLibData* info,
                                    bool flag, unsigned char kind) const = 0;
    virtual HRESULT MAPI_registerObserver(TMemProxyBasic_tollan* proxy, unsigned int key,
                                          TObserverProxy* observer) = 0;
    virtual HRESULT MAPI_unregisterObserver(TMemProxyBasic_tollan* proxy, unsigned int key) = 0;
    virtual TObserverProxy* MAPI_findObserver(unsigned int key, SINT32* result) const = 0;
    virtual int MAPI_getIndParamDefault(short block, short parameter, short channel, bool flag,
                                        SINT32* result) const = 0;
    virtual int MAPI_getIndParamMin(short block, short parameter, short channel, SINT32* result) const = 0;
    virtual int MAPI_getIndParamMax(short block, short parameter, short channel, SINT32* result) const = 0;
    virtual int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault,
                                 SINT32* result) const = 0;
    virtual HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                                     IMemAPI::EPostAction action) = 0;
    virtual unsigned int MAPI_dirtyAllFlags(SINT32* result) const = 0;
    virtual unsigned int MAPI_lcdFlags(SINT32* result) const = 0;
    virtual unsigned int MAPI_smFlags(SINT32* result) const = 0;
    virtual HRESULT MAPI_parse(IMemAPI::TCompleteAddress& out, const QString* name) const = 0;
    virtual HRESULT MAPI_assignServerChannel(TMemProxy_tollan* proxy, int channel) const = 0;
    virtual HRESULT MAPI_assignServer(QObject* object, int channel) const = 0;
    virtual HRESULT MAPI_lock(bool lock) const = 0;
    virtual HRESULT MAPI_tryLock() const = 0;
    virtual HRESULT MAPI_suspendNotifications(bool suspend) const = 0;
    virtual HRESULT MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const = 0;
    virtual MemAPITask* MAPI_memApiTaskObject(SINT32* result) const = 0;
    virtual HRESULT MAPI_blocked() const = 0;
    virtual HRESULT MAPI_writeMIDI(const void* data, int length) const = 0;
    virtual HRESULT MAPI_readMIDI(const void* data, int length, bool first, bool second) = 0;
    virtual HRESULT MAPI_associate(TMIDIProxyInOut* io, IPrefsQuery* prefs, int index,
                                   IClientServices* services) = 0;
    virtual void MAPI_setWorkspace(QMdiArea* workspace) = 0;
    virtual QMdiArea* MAPI_workspace(SINT32* result) const = 0;
    virtual TMIDIProxyInOut* MAPI_ioProxy(int index) const = 0;
    virtual int MAPI_proxiesNeeded() const = 0;
    virtual IClientServices* MAPI_cs() const = 0;
    virtual IPrefsQuery* MAPI_prefs() const = 0;
    virtual HRESULT MAPI_getIndParamDirectMemAPI(int& value, short block, short parameter,
                                                 short channel) const = 0;
    virtual HRESULT MAPI_getElementDirty(short block, unsigned int flags) = 0;
    virtual HRESULT MAPI_getIndParamDirty(short block, short parameter, short channel, unsigned int flags,
                                          bool clear) = 0;
    virtual int MAPI_getIndFloatParam(int first, float value, int second) = 0;
    virtual HRESULT MAPI_getDisplayStringForValue(short block, int value, QString* text, QPixmap* pixmap,
                                                  int first, int second, short third, short fourth) const = 0;
    virtual int MAPI_frequency(SINT32* result) const = 0;
    virtual HRESULT MAPI_faderConvertLinearToNonLinear(int& value, short first, short second, int third) = 0;
    virtual HRESULT MAPI_faderConvertNonLinearToLinear(int& value, short first, short second, int third) = 0;
    virtual void* MAPI_xtndInterface(SINT32* result) = 0;
    virtual HRESULT MAPI_translateSymbolicNames(IMemAPI::TSymbolQuery* query) const = 0;
    virtual int MAPI_maxAllChannels(SINT32* result) const = 0;
    virtual QObject* MAPI_blinkingTimer(bool* phase, SINT32* result) const = 0;
    virtual HRESULT MAPI_postParamChangeMIDImsg(short block, short parameter, short channel, int value) const = 0;
    virtual int MAPI_identicalElements(short block, short parameter, short otherParameter,
                                       SINT32* result) const = 0;
    virtual HRESULT MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                    bool connect) const = 0;
    virtual HRESULT MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                                    bool connect) const = 0;
    virtual HRESULT MAPI_serviceFrequentTasks() = 0;
    virtual int MAPI_MPNotify(const tagMPMSG& message) = 0;
    virtual HRESULT MAPI_saveViaStream(QDataStream& stream) = 0;
    virtual HRESULT MAPI_loadViaStream(QDataStream& stream) = 0;
    virtual HRESULT MAPI_getIndParamEditState(short block, short parameter, short channel, bool& visible,
                                              bool& enabled) = 0;
    virtual HRESULT MAPI_saveIStream(IStream* stream) = 0;
    virtual HRESULT MAPI_loadIStream(IStream* stream) = 0;
    virtual HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool first, bool second) = 0;
    virtual HRESULT MAPI_setPortsFromPreferences() = 0;
    virtual int MAPI_getZR408FromInpatch(short first, short second, short third, bool* flag,
                                         IMemAPI::TSingleBaseAddress* address, SINT32* result) = 0;
    virtual HRESULT MAPI_setZR408FromInpatch(short first, short second, short third, int value) = 0;
    virtual HRESULT MAPI_reqMeterData(bool on, TMemProxyBasic_tollan* proxy, short first, short second,
                                      short third) const = 0;
    virtual void* MAPI_meterTable(int table, int& size, SINT32* result) const = 0;
    virtual HRESULT MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic_tollan* proxy) const = 0;
    virtual void* MAPI_fsNotifier(SINT32* result) const = 0;
    virtual HRESULT MAPI_showInformation(TMemProxy_tollan* proxy) = 0;
    virtual HRESULT MAPI_hideInformation(TMemProxy_tollan* proxy) = 0;
    virtual int MAPI_guideMode() const = 0;
    virtual int MAPI_knobMode() const = 0;
    virtual int MAPI_sliderMode() const = 0;
    virtual int MAPI_incDecMode() const = 0;

protected:
    // Sits here in the table (two slots); objects go away through Release.
    virtual ~IMemAPI() = default;

public:
    virtual HRESULT MAPI_suspended() const = 0;
    virtual HRESULT initialize() = 0;
    virtual HRESULT terminate() = 0;
};

// Stored and handed over as plain 16-bit words.
static_assert(sizeof(IMemAPI::TSingleBaseAddress) == 6);
static_assert(offsetof(IMemAPI::TSingleBaseAddress, block) == 0 &&
              offsetof(IMemAPI::TSingleBaseAddress, channel) == 2 &&
              offsetof(IMemAPI::TSingleBaseAddress, parameter) == 4);
static_assert(sizeof(IMemAPI::TSingleAddress) == 10);
// The parser's record on a 64-bit build: count, padding, array pointer.
static_assert(sizeof(void*) != 8 || (sizeof(IMemAPI::TCompleteAddress) == 16 &&
                                     offsetof(IMemAPI::TCompleteAddress, addresses) == 8));
static_assert(sizeof(IMemAPI::EPostAction) == 4);
