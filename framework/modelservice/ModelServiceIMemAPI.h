#pragma once
// The parameter memory over the instrument model: addresses (block,
// parameter, channel) map to model leaves or to the editor's own inside
// values; named addresses bind widget proxies; model changes reach the
// observers of their addresses on the user-interface thread. Abstract: the
// editor core supplies QueryInterface, AddRef, Release and MAPI_incDecMode,
// installs an assistant right after initialize and registers its leaves.
#include "framework/memapi/StdIMemAPI.h"
#include "framework/modelservice/MemLeaf.h"
#include "framework/modelservice/ModelServiceAddressTables.h"
#include "framework/utilities/ProbeTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class ModelServiceAssistant_tollan;
struct TParamInfo;

class ModelServiceIMemAPI_tollan : public StdIMemAPI {
public:
    // What assignServerChannel does to every proxy of a tree.
    enum EActionMode : int {
        EActionMode_BlockSignals = 0,
        EActionMode_UnblockAndReload = 1,
        EActionMode_Bind = 2,
        EActionMode_Reload = 3,
    };

    // Display text of an inside value.
    using TInsideValNameFunc = const char* (*)(SINT32 value);

    // ---- IMemAPI -----------------------------------------------------------
    HRESULT MAPI_fullsnap(void* data, bool flag, unsigned int selection, IMPClientProgressHandler* progress,
                          SINT32* result) override;
    HRESULT MAPI_pairCopy(short block, int first, int second, bool flag) override;
    HRESULT MAPI_pairBreak(short block, int first, int second) override;
    int MAPI_getNumElements(SINT32* result) const override;
    int MAPI_getNumParams(short block, SINT32* result) const override;
    int MAPI_getNumChannels(short block, SINT32* result) const override;
    HRESULT MAPI_getLibData(bool flag, int library, short first, short second, unsigned char* buffer, int size,
                            int* length) const override;
    HRESULT MAPI_setLibData(int library, short first, short second, const unsigned char* data, int size,
                            bool flag) override;
    HRESULT MAPI_getLibInfo(int library, short entry, QObject** object, IMemAPI::TLibData* info, bool flag,
                            unsigned char kind) const override;
    int MAPI_getIndParamDefault(short block, short parameter, short channel, bool flag,
                                SINT32* result) const override;
    int MAPI_getIndParamMin(short block, short parameter, short channel, SINT32* result) const override;
    int MAPI_getIndParamMax(short block, short parameter, short channel, SINT32* result) const override;
    int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault,
                         SINT32* result) const override;
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(SINT32* result) const override;
    unsigned int MAPI_lcdFlags(SINT32* result) const override;
    unsigned int MAPI_smFlags(SINT32* result) const override;
    HRESULT MAPI_parse(IMemAPI::TCompleteAddress& out, const QString* name) const override;
    HRESULT MAPI_assignServerChannel(TMemProxy_tollan* proxy, int channel) const override;
    HRESULT MAPI_assignServer(QObject* object, int channel) const override;
    HRESULT MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const override;
    MemAPITask* MAPI_memApiTaskObject(SINT32* result) const override;
    HRESULT MAPI_writeMIDI(const void* data, int length) const override;
    HRESULT MAPI_readMIDI(const void* data, int length, bool first, bool second) override;
    HRESULT MAPI_getIndParamDirectMemAPI(int& value, short block, short parameter, short channel) const override;
    HRESULT MAPI_getElementDirty(short block, unsigned int flags) override;
    HRESULT MAPI_getIndParamDirty(short block, short parameter, short channel, unsigned int flags,
                                  bool clear) override;
    int MAPI_getIndFloatParam(int first, float value, int second) override;
    // (channel, unused, text, unused, value, unused, block, parameter)
    HRESULT MAPI_getDisplayStringForValue(short channel, int unused1, QString* text, QPixmap* pixmap, int value,
                                          int unused2, short block, short parameter) const override;
    int MAPI_frequency(SINT32* result) const override;
    HRESULT MAPI_faderConvertLinearToNonLinear(int& value, short first, short second, int third) override;
    HRESULT MAPI_faderConvertNonLinearToLinear(int& value, short first, short second, int third) override;
    void* MAPI_xtndInterface(SINT32* result) override;
    HRESULT MAPI_translateSymbolicNames(IMemAPI::TSymbolQuery* query) const override;
    int MAPI_maxAllChannels(SINT32* result) const override;
    HRESULT MAPI_postParamChangeMIDImsg(short block, short parameter, short channel, int value) const override;
    int MAPI_identicalElements(short block, short parameter, short otherParameter, SINT32* result) const override;
    HRESULT MAPI_showInformation(TMemProxy_tollan* proxy) override;
    HRESULT MAPI_hideInformation(TMemProxy_tollan* proxy) override;
    HRESULT initialize() override;
    HRESULT terminate() override;

    // ---- Operations of the model service, in slot order ----------------------
    virtual HRESULT MAPI_setUpdatesEnabled(bool enable);
    // As MAPI_setUpdatesEnabled(true), but what the disabled stretch collected
    // reaches the observers in a later pass of the companion's event loop, so
    // that a whole document's alerts do not lengthen the pass that loaded it;
    // at once where no loop would deliver them (no companion, or its signals
    // blocked). E_FAIL when updates were on already.
    HRESULT enableUpdatesDeferred();
    virtual bool MAPI_isUpdatesEnabled() const;
    virtual HRESULT MAPI_getParamName(short block, short parameter, short channel, QString& name,
                                      bool* valid) const;
    virtual HRESULT MAPI_getParamPath(short block, short parameter, short channel, QString& path) const;
    virtual bool MAPI_isStringParam(short block, short parameter, short channel) const;
    virtual HRESULT MAPI_getStringParam(short block, short parameter, short channel, QString& text) const;
    virtual HRESULT MAPI_setStringParam(short block, short parameter, short channel, const QString& text);
    virtual HRESULT MAPI_getRawStringForValue(short block, short parameter, short channel, int value,
                                              QByteArray* text) const;
    // A model leaf changed (any thread); see the notification rules.
    virtual void updateLeaf(void* node, int index);
    // An inside value changed.
    virtual void updateInside(short block, short parameter, short channel);
    // The model initialised a node; nothing at this layer.
    virtual void initializeLeaves(void* node);
    // Integer or string value of the record's address, by the variant's type.
    virtual void getParamInfo(TParamInfo& info) const;
    virtual void setParamInfo(const TParamInfo& info);
    virtual TMemLeaf leafFromAddress(short block, short parameter, short channel) const;
    // (0, 0, 0) for a leaf that was never registered.
    virtual IMemAPI::TSingleBaseAddress addressFromLeaf(TMemLeaf leaf) const;
    // True when the leaf was registered under some address.
    bool hasLeafAddress(TMemLeaf leaf) const;
    // hasLeafAddress and addressFromLeaf in one look-up: false (address
    // untouched) for a leaf that was never registered.
    bool findLeafAddress(TMemLeaf leaf, IMemAPI::TSingleBaseAddress& address) const;
    // The same for a caller whose scope holds the API lock already.
    bool findLeafAddressHeld(TMemLeaf leaf, IMemAPI::TSingleBaseAddress& address) const;

    // ---- Remembered inside values ---------------------------------------------
    // A write or read of one inside address that many changes repeat (the edit
    // flags, the online state). The memo holds the generation of the inside
    // values at which the write changed nothing, or at which the value was read:
    // until any inside value or leaf registration changes, the same write would
    // again change nothing and the read gives the same value, so both are skipped.
    struct TInsideMemo {
        UINT64 generation = 0;
        SINT32 value = 0;
    };
    void setInsideValueRemembered(short block, short parameter, short channel, int value, TInsideMemo& memo);
    SINT32 insideValueRemembered(short block, short parameter, short channel, TInsideMemo& memo) const;
    // The generation now, for a memo kept outside the lock: an answer kept for a
    // generation still holds while the generation is the same.
    UINT64 insideGeneration() const { return m_insideGeneration.load(std::memory_order_acquire); }

    // ---- Notification ---------------------------------------------------------
    // One alert now (user-interface thread, not suspended) or marshalled there.
    void update(short block, short parameter, short channel) const;
    // update's work, with whether this thread is the running main thread known.
    void deliver(short block, short parameter, short channel, bool onMainThread) const;
    void triggerMemAPITask(short block, short parameter, short channel) const;
    // Target of the marshalled alert; companion is the ModelServiceQObject_tollan.
    static void triggerMemAPITask_bridge(QObject* companion, int block, int parameter, int channel);
    // Asks the companion for one commit of the pending list.
    void updateRequest();
    // updateLeaf's and updateRequest's work for a caller whose scope holds the
    // API lock already.
    void updateLeafHeld(void* node, int index);
    void updateRequestHeld();
    // Delivers the pending list; the companion's queued slot runs it.
    void updateCommit();

    // ---- Named addresses and binding ----------------------------------------------
    bool searchNamedAddress(QString& blockName, QString& parameterName, SINT16 channelCode, SINT16* block,
                            SINT16* parameter) const;
    void assignServerInit(TMemProxy_tollan* proxy) const;
    // A proxy bound by number (block, channel and parameter set, no list) gets a
    // list of its one address, so that assignment keeps it.
    void listNumericAddress(QObject* object) const;
    void assignServerChannel(EActionMode mode, QObject* root, SINT32 channel) const;

    // ---- Registration (start-up, one thread; each takes the API mutex, as the task
    // thread may already read the tables) ----
    void addAssistantMap(const QString& blockName, const QString& parameterName, SINT16 block, SINT16 parameter,
                         SINT16 channel, void* node, UINT32 index);
    // As addAssistantMap for an address whose block and parameter names an earlier
    // registration of the same block already gave (another channel): the leaf alone,
    // without looking the names up again.
    void addAssistantLeaf(SINT16 block, SINT16 parameter, SINT16 channel, void* node, UINT32 index);
    // One leaf of addAssistantLeaves.
    struct TAssistantLeaf {
        SINT16 parameter = 0;
        void* node = nullptr;
        UINT32 index = 0;
    };
    // As addAssistantLeaf for each of count leaves of one block and channel, in
    // order: the mutex is taken once for each run of leaves on one node.
    void addAssistantLeaves(SINT16 block, SINT16 channel, const TAssistantLeaf* leaves, std::size_t count);
    void addInsideValMap(const QString& blockName, const QString& parameterName, SINT16 block, SINT16 parameter,
                         SINT16 channel, SINT32 minimum, SINT32 maximum, SINT32 defaultValue);
    void addNamedAddressMap(const QString& blockName, const QString& parameterName, SINT16 block,
                            SINT16 parameter);
    // The text is not copied: it must outlive the object.
    void addParamNameMap(SINT16 block, SINT16 parameter, const char* name);
    void addInsideValNameMap(SINT16 block, SINT16 parameter, TInsideValNameFunc function);
    void addForceUpdateMap(SINT16 block, SINT16 parameter, SINT16 channel);
    void addIndexUsedMap(SINT16 block, SINT16 parameter, SINT16 channel);
    // Gives the leaf an updater through the assistant unless it has one already
    // (nothing without an assistant), as the first registration of any of its
    // addresses does; for leaves that have no address of their own.
    void addLeafUpdater(void* node);
    // As addLeafUpdater for each of count nodes (null ones skipped), in order:
    // the mutex is taken once.
    void addLeafUpdaters(void* const* nodes, std::size_t count);

    // The leaf-access assistant; owned. Set by the subclass after initialize.
    ModelServiceAssistant_tollan* assistant() const { return m_assistant.get(); }
    void setAssistant(std::unique_ptr<ModelServiceAssistant_tollan> assistant);

    // True while a TaskStartHold is open: the object is being constructed, and
    // threads that call its virtual functions must wait.
    bool isThreadStartHeld() const { return m_taskStartHolds.load() != 0; }

protected:
    ModelServiceIMemAPI_tollan();
    ~ModelServiceIMemAPI_tollan() override;

    // Holds back the start of the observer task's thread for a scope. The task
    // calls this object's virtual functions, and an initialize run from a
    // constructor runs before the subclass is complete; the first
    // MAPI_memApiTaskObject after the last hold has gone starts the thread.
    // Alerts made meanwhile wait in the task. Taken on the constructing thread.
    class TaskStartHold {
    public:
        explicit TaskStartHold(ModelServiceIMemAPI_tollan& api) : m_api(api) { m_api.m_taskStartHolds.fetch_add(1); }
        ~TaskStartHold() { m_api.m_taskStartHolds.fetch_sub(1); }
        TaskStartHold(const TaskStartHold&) = delete;
        TaskStartHold& operator=(const TaskStartHold&) = delete;

    private:
        ModelServiceIMemAPI_tollan& m_api;
    };

    template <typename V>
    using Table2 = QHash<SINT16, QHash<SINT16, V>>;

    // A record of the pending list: a leaf (node, index) with the address its
    // slot held when the record was made (a leaf keeps its first address), or
    // an inside value (null node, packed address). A leaf's record is numbered
    // by its serial, m_pendingBase plus its place in the list; a later record of
    // the same leaf marks it superseded, and the commit passes over it, so the
    // commit needs no look-up of the leaf.
    enum class TPendingState : UINT8 {
        Inside,
        // Made for a registered leaf: carries its address.
        Addressed,
        // Made for a leaf without an address: looked up when delivered.
        LookUp,
        Superseded,
    };
    struct TPendingRecord {
        void* node;
        UINT32 word;
        IMemAPI::TSingleBaseAddress address{0, 0, 0};
        TPendingState state = TPendingState::Inside;
        friend bool operator==(const TPendingRecord&, const TPendingRecord&) = default;
    };

    // Inside addresses packed into one word: block 12 bits, parameter 12, channel 8.
    static UINT32 packInsideAddress(short block, short parameter, short channel);
    static void unpackInsideAddress(UINT32 word, short& block, short& parameter, short& channel);

    template <typename V>
    static const V* find2(const Table2<V>& table, SINT16 block, SINT16 parameter);

    // Members, in this order.
    std::unique_ptr<ModelServiceAssistant_tollan> m_assistant;
    // Moves on whenever the assistant is installed or removed, so that what a
    // subclass derived from it can be known current.
    std::atomic<UINT64> m_assistantSerial{0};
    bool m_updateRequestPending = false;
    std::atomic<bool> m_updatesEnabled{true};
    // The registration tables (under the API lock). Addresses are packed into
    // one key (ModelServiceAddressTables.h); the leaves' own addresses are read
    // from the notification path's slots (m_leafAddresses, below).
    QHash<QString, SINT16> m_blockNames;
    QHash<SINT16, QHash<QString, SINT16>> m_parameterNames;
    ModelServiceAddress_tollan::TLeafTable m_leaves;
    ModelServiceAddress_tollan::TAddressMap<bool> m_indexUsed;
    ModelServiceAddress_tollan::TAddressMap<bool> m_forceUpdate;
    Table2<const char*> m_displayNames;
    QList<void*> m_updaterNodes;
    // The same leaves, to find one quickly among a hundred thousand registrations.
    QSet<void*> m_updaterNodeSet;
    // The serial of each pending leaf's latest record (leaves without an
    // address; a registered leaf keeps it in its slot), and how many records a
    // later one of the same leaf superseded. Serials only grow: the first record
    // of the list has m_pendingBase, and a serial below it belongs to a list
    // already committed (see pendingPlace). Under the API lock.
    QHash<void*, QHash<UINT32, UINT32>> m_pendingLeaves;
    QList<TPendingRecord> m_pending;
    UINT32 m_pendingBase = 1;
    qsizetype m_pendingSuperseded = 0;
    // Serials go up to here before they start over.
    static constexpr UINT32 kPendingSerialLimit = 0xFFFFFFF0u;
    ModelServiceAddress_tollan::TAddressMap<SINT32> m_insideMinimum;
    ModelServiceAddress_tollan::TAddressMap<SINT32> m_insideMaximum;
    ModelServiceAddress_tollan::TAddressMap<SINT32> m_insideDefault;
    ModelServiceAddress_tollan::TAddressMap<SINT32> m_insideCurrent;
    // Counts the changes of the inside values and leaf registrations (starts at
    // 1, so a fresh memo never matches); changed under the API lock, read without
    // it only through insideGeneration.
    std::atomic<UINT64> m_insideGeneration{1};
    Table2<TInsideValNameFunc> m_insideTextFunctions;
    mutable IMemAPI::TSingleBaseAddress m_cachedAddress{-1, -1, -1};
    mutable TMemLeaf m_cachedLeaf{nullptr, 0xFFFFFFFFu};
    mutable QHash<SINT16, SINT16> m_channelCounts;

private:
    // A registered leaf as the notification path reads it: its address and the
    // serial of its latest record (none while the serial is not one of the
    // pending list's, see pendingPlace).
    struct TLeafSlot {
        IMemAPI::TSingleBaseAddress address{0, 0, 0};
        bool registered = false;
        UINT32 pendingSerial = 0;
    };
    // The same entries as m_leafAddresses, one table per node indexed by the
    // leaf's index, so that a document's worth of changes finds each leaf
    // without hashing; indices past kDenseLeafIndices go to the hash.
    struct TNodeSlots {
        std::vector<TLeafSlot> dense;
        QHash<UINT32, TLeafSlot> sparse;
    };
    static constexpr UINT32 kDenseLeafIndices = 65536;
    // Under the API lock. Entries are never removed, so a slot table stays where
    // it is; the last two nodes looked up are kept, as changes come node by
    // node (a voice-mode leaf with its twin: two).
    mutable std::unordered_map<void*, TNodeSlots> m_leafSlots;
    // What a look-up of a node's slot needs, in one entry: the node's dense
    // slots where they are now, and its table for the sparse ones.
    struct TNodeRef {
        void* node = nullptr;
        TLeafSlot* dense = nullptr;
        std::size_t denseSize = 0;
        TNodeSlots* table = nullptr;
    };
    // The same nodes as m_leafSlots, open-addressed, so that a node met for the
    // first time in a while costs one entry read rather than a walk of a
    // bucket's chain. Under the API lock; refreshed by addLeafSlot whenever a
    // node's dense slots move.
    struct TNodeSpread {
        static UINT64 spread(const void* node) { return UINT64(reinterpret_cast<std::uintptr_t>(node)); }
    };
    ProbeTable<const void*, TNodeRef, TNodeSpread> m_nodeRefs;
    void storeNodeRef(const TNodeRef& ref) { m_nodeRefs.put(ref.node, ref); }
    // The last two nodes looked up, as their entries read then (under the API
    // lock; addLeafSlot refreshes a remembered node whose slots moved).
    mutable TNodeRef m_slotsMemo[2];
    TLeafSlot* leafSlot(void* node, UINT32 index) const;
    TLeafSlot& addLeafSlot(void* node, UINT32 index);
    // The leaf's latest pending serial, where it is kept.
    UINT32& pendingSerialOf(void* node, UINT32 index);

    // The observer task, created by the first MAPI_memApiTaskObject and
    // started by the first one outside a TaskStartHold; under the API lock.
    mutable std::unique_ptr<MemAPITask> m_task;
    // The task whose thread was seen started; under the API lock.
    mutable MemAPITask* m_startedTask = nullptr;
    // Open TaskStartHold scopes; read under the API lock by MAPI_memApiTaskObject.
    std::atomic<int> m_taskStartHolds{0};
    // A commit is walking its records: reports made meanwhile are queued
    // behind them.
    bool m_committing = false;

    bool isIndexUsed(short block, short parameter, short channel) const;
    bool pendingListEmpty() const { return m_pending.isEmpty() && !m_committing; }
    // Appends a leaf's record: an earlier record of the leaf in the list is
    // superseded. The slot is the leaf's (null: a leaf without an address).
    void appendLeafRecord(void* node, UINT32 index, TLeafSlot* slot);
    // The place in m_pending of the record a serial numbers; -1 for a serial of
    // a list already committed (or none).
    qsizetype pendingPlace(UINT32 serial) const {
        return serial >= m_pendingBase && serial - m_pendingBase < UINT32(m_pending.size())
                   ? qsizetype(serial - m_pendingBase)
                   : -1;
    }
    // Moves the serials past the list just taken for a commit.
    void advancePendingBase(qsizetype taken);
    // Takes the superseded records out of the pending list and numbers the
    // rest afresh; with resetAll every leaf's serial starts over from 1 (the
    // serials ran out).
    void renumberPendingRecords(bool resetAll);
    static constexpr qsizetype kPendingSupersededCompact = 4096;
    // The companion's owner link goes before the object does.
    void detachCompanion();
    HRESULT rawName(const TMemLeaf& leaf, bool indexUsed, int value, QByteArray& text) const;
    int highestChannel(short block) const;

    // Registration without the lock (the caller holds it), and the tables the
    // last registration reached; see ModelServiceRegistration.cpp.
    void registerNamedAddress(const QString& blockName, const QString& parameterName, SINT16 block,
                              SINT16 parameter);
    void registerLeaf(SINT16 block, SINT16 parameter, SINT16 channel, void* node, UINT32 index);
    // A node known to have its updater, and a block name known to be held.
    void* m_registeredUpdaterNode = nullptr;
    QString m_registeredBlockName;
    SINT16 m_registeredNamesBlock = 0;
    QHash<QString, SINT16>* m_registeredNames = nullptr;
    // The distinct name tables of the blocks registered so far, to share.
    void shareParameterNames(QHash<QString, SINT16>& names);
    QList<QHash<QString, SINT16>> m_sharedParameterNames;

protected:
    // The registered leaves' addresses by node, then by index, as their slots
    // hold them (a leaf keeps its first address): for walks over every leaf,
    // under the API lock. Reads like a table of tables.
    class TLeafAddressView {
    public:
        using Nodes = std::unordered_map<void*, TNodeSlots>;

        // One node's registered leaves, by index.
        class Leaves {
        public:
            explicit Leaves(const TNodeSlots& table) : m_slots(&table) {}
            class const_iterator {
            public:
                const_iterator(const TNodeSlots& table, std::size_t dense,
                               QHash<UINT32, TLeafSlot>::const_iterator sparse)
                    : m_slots(&table), m_dense(dense), m_sparse(sparse) {
                    skipUnregistered();
                }
                UINT32 key() const { return inDense() ? UINT32(m_dense) : m_sparse.key(); }
                const IMemAPI::TSingleBaseAddress& operator*() const { return slot().address; }
                const IMemAPI::TSingleBaseAddress* operator->() const { return &slot().address; }
                const_iterator& operator++() {
                    if (inDense())
                        ++m_dense;
                    else
                        ++m_sparse;
                    skipUnregistered();
                    return *this;
                }
                friend bool operator==(const const_iterator& a, const const_iterator& b) {
                    return a.m_dense == b.m_dense && a.m_sparse == b.m_sparse;
                }
                friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }

            private:
                bool inDense() const { return m_dense < m_slots->dense.size(); }
                const TLeafSlot& slot() const { return inDense() ? m_slots->dense[m_dense] : *m_sparse; }
                void skipUnregistered() {
                    while (inDense() && !m_slots->dense[m_dense].registered)
                        ++m_dense;
                    while (!inDense() && m_sparse != m_slots->sparse.constEnd() && !m_sparse->registered)
                        ++m_sparse;
                }
                const TNodeSlots* m_slots;
                std::size_t m_dense;
                QHash<UINT32, TLeafSlot>::const_iterator m_sparse;
            };
            const_iterator constBegin() const { return const_iterator(*m_slots, 0, m_slots->sparse.constBegin()); }
            const_iterator constEnd() const {
                return const_iterator(*m_slots, m_slots->dense.size(), m_slots->sparse.constEnd());
            }

        private:
            const TNodeSlots* m_slots;
        };

        class const_iterator {
        public:
            explicit const_iterator(Nodes::const_iterator at) : m_at(at) {}
            void* key() const { return m_at->first; }
            Leaves operator*() const { return Leaves(m_at->second); }
            auto operator->() const {
                struct Arrow {
                    Leaves leaves;
                    const Leaves* operator->() const { return &leaves; }
                };
                return Arrow{Leaves(m_at->second)};
            }
            const_iterator& operator++() {
                ++m_at;
                return *this;
            }
            friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
            friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }

        private:
            Nodes::const_iterator m_at;
        };

        explicit TLeafAddressView(const Nodes& nodes) : m_nodes(nodes) {}
        const_iterator constBegin() const { return const_iterator(m_nodes.cbegin()); }
        const_iterator constEnd() const { return const_iterator(m_nodes.cend()); }
        // The nodes with a registered leaf.
        QList<void*> keys() const {
            QList<void*> nodes;
            nodes.reserve(qsizetype(m_nodes.size()));
            for (const auto& entry : m_nodes)
                nodes.append(entry.first);
            return nodes;
        }

    private:
        const Nodes& m_nodes;
    };
    const TLeafAddressView m_leafAddresses{m_leafSlots};
};
