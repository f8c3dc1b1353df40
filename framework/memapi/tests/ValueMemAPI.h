/*
 * Serves parameter calls from hash tables keyed by block, parameter and channel, so that proxies
 * can be bound, read, written and notified in a test. MAPI_assignServer walks an object tree and
 * binds the proxies in it: the name is parsed, the address taken, the connection applied, and
 * process called once without data. MAPI_setIndParam stores and logs a value, whereas change()
 * stores it and has the task alert the proxies. One mutex covers the value table, the dirty table
 * and the list of sent messages.
 */
#pragma once
// A test memory that holds values: parameters read and write a table, named
// addresses resolve through a small name table, binding a page picks the
// first entry, and a change made through change() reaches the observers the
// way the model service announces it (through the task's alertProxy).
#include "TestMemAPI.h"
#include "framework/memapi/MemAPITask.h"
#include "framework/memapi/MemProxy.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <tuple>
#include <vector>

namespace tollan_test {

struct ParamAddress {
    short block;
    short parameter;
    short channel;
    bool operator==(const ParamAddress&) const = default;
};

// Packs the address into 48 bits, so different addresses give different keys before hashing: block
// 1, parameter 2, channel 3 becomes 0x000100020003. The quint16 casts matter for negative numbers:
// channel -1 becomes 0xFFFF, where sign extension would overwrite the block and parameter bits.
inline size_t qHash(const ParamAddress& address, size_t seed = 0) {
    return ::qHash((quint64(quint16(address.block)) << 32) | (quint64(quint16(address.parameter)) << 16) |
                       quint16(address.channel),
                   seed);
}

class ValueMemAPI : public TestMemAPI {
public:
    static constexpr unsigned int kSmFlag = 1;
    static constexpr unsigned int kLcdFlag = 2;

    ValueMemAPI() : m_task(std::make_unique<MemAPITask>(this)) { initialize(); }
    // The task was built on this object, so it goes first, while the tables and the standard layer
    // are still there.
    ~ValueMemAPI() override {
        m_task.reset();
        terminate();
    }

    // ---- Set-up ----------------------------------------------------------------
    void nameAddress(const QString& blockAndParameter, short block, short parameter) {
        // The key is the part of a name after its two channel digits; a repeated key replaces the
        // earlier address. No lock guards this table, so fill it before other threads parse names.
        m_names.insert(blockAndParameter, {block, parameter});
    }
    void setStored(short block, short parameter, short channel, int value) {
        QMutexLocker locker(&m_valueMutex);
        m_values.insert({block, parameter, channel}, value);
    }
    // An address that was never stored reads as 0, whatever defaultValue says.
    int stored(short block, short parameter, short channel) const {
        QMutexLocker locker(&m_valueMutex);
        return m_values.value({block, parameter, channel}, 0);
    }
    // Sets a value and announces it, as the model service does after a change.
    bool change(short block, short parameter, short channel, int value) {
        // The lock is released when setStored returns; holding it during the alert would deadlock
        // an observer that reads the value back, as the mutex is not recursive.
        setStored(block, parameter, channel, value);
        return task()->alertProxy(block, parameter, channel);
    }
    MemAPITask* task() const { return m_task.get(); }
    // Flags accumulate: marking with kSmFlag and then kLcdFlag leaves 3.
    void markDirty(short block, short parameter, short channel, unsigned int flags) {
        QMutexLocker locker(&m_valueMutex);
        m_dirty[{block, parameter, channel}] |= flags;
    }

    // ---- Answers the tests choose ---------------------------------------------------
    int defaultValue = 0;
    int minimum = 0;
    int maximum = 127;
    int identical = 1;
    SINT32 blocks = 0;
    SINT32 paramsPerBlock = 0;
    SINT32 channelsPerBlock = 0;
    // When set, the edit state supplied for every address.
    bool editStateSupplied = false;
    bool editVisible = true;
    bool editEnabled = true;
    bool directReadFails = false;

    // ---- What was done -------------------------------------------------------------
    struct Write {
        short block;
        short parameter;
        short channel;
        int value;
    };
    std::vector<Write> writes;
    // Counts MAPI_getIndParam calls but not direct reads. It hides the MIDI read list of the same
    // name in TestMemAPI, which must be reached through that class name.
    std::atomic<int> reads{0};
    std::atomic<int> frequentTasks{0};
    std::atomic<int> unregistrations{0};
    std::vector<Write> sent;
    // Raised after the entry is added to sent, so a thread that sees a count of n knows that n
    // entries have been appended.
    std::atomic<int> sentCount{0};
    int informationShown = 0;
    int informationHidden = 0;
    ULONG references() const { return m_references.load(); }

    // ---- Operations -------------------------------------------------------------------
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }

    int MAPI_getIndParam(short block, short parameter, short channel, bool, SINT32* result) const override {
        if (result)
            *result = S_OK;
        ++const_cast<ValueMemAPI*>(this)->reads;
        return stored(block, parameter, channel);
    }
    // Stores and logs without alerting observers; use change() when they should hear of it.
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int,
                             IMemAPI::EPostAction) override {
        setStored(block, parameter, channel, value);
        writes.push_back({block, parameter, channel, value});
        return S_OK;
    }
    int MAPI_getIndParamDefault(short, short, short, bool, SINT32* result) const override {
        if (result)
            *result = S_OK;
        return defaultValue;
    }
    int MAPI_getIndParamMin(short, short, short, SINT32*) const override { return minimum; }
    int MAPI_getIndParamMax(short, short, short, SINT32*) const override { return maximum; }
    int MAPI_identicalElements(short, short, short, SINT32*) const override { return identical; }
    // Unless a test supplies the state, the standard layer decides it.
    HRESULT MAPI_getIndParamEditState(short block, short parameter, short channel, bool& visible,
                                      bool& enabled) override {
        if (!editStateSupplied)
            return StdIMemAPI::MAPI_getIndParamEditState(block, parameter, channel, visible, enabled);
        visible = editVisible;
        enabled = editEnabled;
        return S_OK;
    }
    HRESULT MAPI_serviceFrequentTasks() override {
        ++frequentTasks;
        return S_OK;
    }
    // Counts the request even if the standard layer then refuses it.
    HRESULT MAPI_unregisterObserver(TMemProxyBasic_tollan* proxy, unsigned int key) override {
        ++unregistrations;
        return StdIMemAPI::MAPI_unregisterObserver(proxy, key);
    }
    HRESULT MAPI_showInformation(TMemProxy_tollan*) override {
        ++informationShown;
        return S_OK;
    }
    HRESULT MAPI_hideInformation(TMemProxy_tollan*) override {
        ++informationHidden;
        return S_OK;
    }
    MemAPITask* MAPI_memApiTaskObject(SINT32* result) const override {
        if (result)
            *result = S_OK;
        return task();
    }

    // "CC<block>/<parameter>": one entry for channel code CC (a code above
    // 0x7F is negative and stands for the bound channel) over 16 channels.
    HRESULT MAPI_parse(IMemAPI::TCompleteAddress& out, const QString* name) const override {
        // Two channel digits and at least one character of address are needed; a failing parse
        // leaves out untouched.
        if (!name || name->size() < 3)
            return E_FAIL;
        bool ok = false;
        int code = name->left(2).toInt(&ok, 16);
        const auto found = m_names.constFind(name->mid(2));
        if (!ok || found == m_names.constEnd())
            return E_FAIL;
        // Reads the two digits as a signed byte: 7F stays 127, 80 becomes -128 and FF becomes -1.
        if (code > 0x7F)
            code -= 256;
        out.count = 1;
        // The caller owns this array and must release it with delete[]. An array already held by
        // out is not freed here, so free it before parsing again.
        out.addresses = new IMemAPI::TSingleAddress[1];
        // The channel code sits between block and parameter in this initializer.
        out.addresses[0] = IMemAPI::TSingleAddress{{found->first, static_cast<SINT16>(code), found->second}, 0, 16};
        return S_OK;
    }
    HRESULT MAPI_assignServer(QObject* root, int channel) const override {
        if (!root)
            return S_OK;
        // Children are bound before their parent, and objects that are not proxies are still
        // searched for proxies below them.
        for (QObject* child : root->children())
            MAPI_assignServer(child, channel);
        if (auto* proxy = dynamic_cast<TMemProxy_tollan*>(root))
            bind(*proxy, channel);
        return S_OK;
    }
    int MAPI_getNumElements(SINT32*) const override { return blocks; }
    int MAPI_getNumParams(short, SINT32*) const override { return paramsPerBlock; }
    int MAPI_getNumChannels(short, SINT32*) const override { return channelsPerBlock; }
    unsigned int MAPI_lcdFlags(SINT32*) const override { return kLcdFlag; }
    unsigned int MAPI_smFlags(SINT32*) const override { return kSmFlag; }
    HRESULT MAPI_getElementDirty(short block, unsigned int flags) override {
        QMutexLocker locker(&m_valueMutex);
        // One matching entry is enough, and any shared bit counts; entries whose flags were
        // cleared to 0 stay in the table but no longer match.
        for (auto it = m_dirty.cbegin(); it != m_dirty.cend(); ++it)
            if (it.key().block == block && (it.value() & flags))
                return S_OK;
        return E_FAIL;
    }
    HRESULT MAPI_getIndParamDirty(short block, short parameter, short channel, unsigned int flags,
                                  bool clear) override {
        QMutexLocker locker(&m_valueMutex);
        auto found = m_dirty.find({block, parameter, channel});
        if (found == m_dirty.end() || !(found.value() & flags))
            return E_FAIL;
        // Clears just the flags asked about: a value of 3 cleared with kSmFlag keeps 2, so the
        // other flag can still be collected.
        if (clear)
            found.value() &= ~flags;
        return S_OK;
    }
    HRESULT MAPI_getIndParamDirectMemAPI(int& value, short block, short parameter, short channel) const override {
        // On failure value is left as the caller set it.
        if (directReadFails)
            return E_FAIL;
        value = stored(block, parameter, channel);
        return S_OK;
    }
    HRESULT MAPI_postParamChangeMIDImsg(short block, short parameter, short channel, int value) const override {
        QMutexLocker locker(&m_valueMutex);
        const_cast<ValueMemAPI*>(this)->sent.push_back({block, parameter, channel, value});
        ++const_cast<ValueMemAPI*>(this)->sentCount;
        return S_OK;
    }

private:
    // Binds one proxy for the channel the way a page is bound: parse its
    // name, take the first entry, resolve a channel code, connect.
    void bind(TMemProxy_tollan& proxy, int channel) const {
        auto* self = const_cast<ValueMemAPI*>(this);
        proxy.memAPI = self;
        // Must come before the address changes below, while the proxy still carries the one it was
        // connected with.
        if (proxy.connected)
            proxy.disconnectMemAPI();
        const QString name = proxy.namedAddress();
        if (!name.isEmpty()) {
            delete[] proxy.addressList.addresses;
            // Emptied before parsing, so a name that fails to parse leaves an empty list and not a
            // pointer to freed memory.
            proxy.addressList = {0, nullptr};
            MAPI_parse(proxy.addressList, &name);
        }
        if (proxy.addressList.count > 0) {
            // Assigns the address part of the proxy alone. The list keeps its negative code: with
            // code -1, binding to channel 3 sets the proxy to 3, and a later bind to 5 can still
            // resolve to 5.
            static_cast<IMemAPI::TSingleAddress&>(proxy) = proxy.addressList.addresses[0];
            if (proxy.channel < 0)
                proxy.channel = static_cast<SINT16>(channel);
            proxy.connected = true;
        } else if (proxy.memAPIReady()) {
            proxy.connected = true;
        }
        // Runs even when no address was found, and after the address and connected flag are
        // settled, so the proxy sees their final values.
        proxy.applyConnection(channel);
        proxy.process(nullptr, 0, 1);
    }

    // Declared before the tables and so constructed before them; the task's constructor must not
    // use them.
    std::unique_ptr<MemAPITask> m_task;
    QHash<QString, std::pair<short, short>> m_names;
    mutable QMutex m_valueMutex;
    QHash<ParamAddress, int> m_values;
    QHash<ParamAddress, unsigned int> m_dirty;
    // Separate from the private count in TestMemAPI, which the overrides here leave untouched.
    std::atomic<ULONG> m_references{1};
};

} // namespace tollan_test
