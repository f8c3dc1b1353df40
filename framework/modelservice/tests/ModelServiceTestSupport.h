/*
 * Serves a small model inside the test process and lets the tests reach its nodes through block,
 * parameter and channel addresses. The fixture first serves the model, then starts the service
 * over it, then registers the addresses, and the test bodies rely on all three steps. A write goes
 * from an address to a node and an index in the model, and a bound notifier reports back into the
 * recorder's log. The protected state of the service is opened up so that tests can check its
 * queues and tables. Members are declared in order of dependence, so they are also torn down in a
 * workable order.
 */
#pragma once
// A small model served locally, a model service over it with a test
// assistant and companion, and a receiver that records notifier signals.
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/modelservice/ModelServiceQObject.h"
#include "framework/modelservice/ModelServiceRegistration.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelRoot.h"
#include "services/testsupport/InProcessManager.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mstest {

using namespace ModelSrv_tollan;

// The rows of the test block's parameter table.
struct ParamRow {
    const char* name;
    UINT8 minimum;
    UINT8 maximum;
    UINT8 initial;
    // True when the values have texts. It gates the name look-up in the spec, so a row with false
    // gives no value name even for a value inside its range.
    bool named;
};
// The position of a row is the leaf index inside param8 and also equals the parameter number
// registered in block kSystem. Moving a row means changing kVolume, kMode and kOffset with it.
inline constexpr ParamRow kParamRows[] = {
    {"Volume", 0, 127, 64, false},
    {"Mode", 0, 3, 1, true},
    {"Offset", 10, 20, 12, false},
};
inline constexpr UINT32 kParamCount = 3;
static_assert(std::size(kParamRows) == kParamCount);
// One text for each value of Mode, 0 to 3, looked up by list index.
inline constexpr std::array<const char*, 4> kModeNames{"Off", "Low", "Mid", "High"};

// Answers the model's questions about param8 from kParamRows. An index past the table gives 0,
// null or false instead of reading beyond the array. The type and initial-set functions answer
// with zeros and nulls, as the rows have no variants.
class TestSpec : public ParameterSpecInterface<UINT8> {
public:
    void init(ModelParameters<UINT8>*) override {}
    bool changeType(UINT8&, UINT32, ModelParameters<UINT8>*) override { return false; }
    UINT32 changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return 0; }
    const char* typeName(UINT32, UINT8) override { return nullptr; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 0; }
    const char* initialName(UINT32, UINT8) override { return nullptr; }
    UINT32 parameterSum() override { return kParamCount; }
    const char* parameterName(UINT32 i, UINT8) override { return i < kParamCount ? kParamRows[i].name : nullptr; }
    // Counts the values with both ends included: Offset gives 20 - 10 + 1 = 11 and Mode gives 4.
    UINT32 sum(UINT32 i) override { return i < kParamCount ? kParamRows[i].maximum - kParamRows[i].minimum + 1u : 0; }
    UINT8 initial(UINT32 i) override { return i < kParamCount ? kParamRows[i].initial : 0; }
    UINT8 maximum(UINT32 i) override { return i < kParamCount ? kParamRows[i].maximum : 0; }
    UINT8 minimum(UINT32 i) override { return i < kParamCount ? kParamRows[i].minimum : 0; }
    UINT8 center(UINT32 i) override { return minimum(i); }
    bool isNeedConvertName(UINT32 i) override { return i < kParamCount && kParamRows[i].named; }
    // Takes a list index, not a value. Both checks are needed: the first refuses rows without
    // texts, the second keeps a position of 4 or more from reading past the four names.
    const char* nameFromIndex(UINT32 i, UINT8, UINT8, UINT32 position) override {
        if (!isNeedConvertName(i) || position >= kModeNames.size()) return nullptr;
        return kModeNames[position];
    }
    const char* nameFromValue(UINT32 i, UINT8 form, UINT8 format, const UINT8& value) override {
        return nameFromIndex(i, form, format, indexFromValue(i, value));
    }
    bool isEnableUpdate(UINT32) override { return true; }
};

inline const char* const kLevelNames[] = {"First", "Second", "Third"};

// root "Test Model" -> node "common" -> params "param8"
//                   -> unnamed node -> leaves "levels" (3, named)
//                   -> "words" (2 x 16 bit, no element names), "switch", "tempo", "name"
class TestModel : public ModelRoot {
public:
    // Members are built in the order they are declared, whatever this list says. The spec and
    // common must stay declared before param8, and group before levels, because the later ones are
    // handed the address of the earlier ones.
    explicit TestModel(EvtSrv_tollan::EventPortManager* manager)
        : ModelRoot(manager), common(this, "common"), param8(&common, "param8", &spec), group(this, nullptr),
          levels(&group, "levels", kLevelNames, 3), words(this, "words", nullptr, 2), switchLeaf(this, "switch"),
          tempo(this, "tempo"), name(this, "name") {
        setName("Test Model");
    }

    TestSpec spec;
    ModelNode common;
    ModelParameters<UINT8> param8;
    ModelNode group;
    ModelLeaves<UINT8, 0> levels;
    ModelLeaves<UINT16, 1> words;
    ModelLeaf<UINT8> switchLeaf;
    ModelLeaf<UINT16> tempo;
    ModelLeafString<9> name;
};

// Registers nothing on its own and just counts its initializations, so the tables hold what the
// fixture and the test put there.
class TestAssistant : public ModelServiceAssistant_tollan {
public:
    using ModelServiceAssistant_tollan::ModelServiceAssistant_tollan;
    void initializeAssistant() override { ++initializations; }
    int initializations = 0;
};

// Fills in the functions a concrete service must have with the plainest answers, and gives tests a
// way to read or set protected state.
class TestModelService : public ModelServiceIMemAPI_tollan {
public:
    TestModelService() = default;
    // Terminates here and not in the base destructor: while this body runs the object is still a
    // TestModelService, so virtual calls still reach the overrides below.
    ~TestModelService() override { terminate(); }

    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    // Counts down without deleting the object, which lets the fixture hold the service as a plain
    // member.
    ULONG Release() override { return --references; }
    int MAPI_incDecMode() const override { return 0; }

    // The start-up order of the editor core: initialize, assistant, companion.
    void start(bool withCompanion = true) {
        initialize();
        setAssistant(std::make_unique<TestAssistant>(this));
        // The cast holds because the line above has just installed a TestAssistant. With another
        // assistant type it would be undefined.
        static_cast<TestAssistant*>(assistant())->initializeAssistant();
        if (withCompanion) m_companion = new ModelServiceQObject_tollan(this);
    }
    void setCompanion(QObject* companion) { m_companion = companion; }
    // Gives the field as it stands, so a test can ask whether there is a task without asking for
    // one.
    MemAPITask* taskCreated() const { return m_taskThread; }
    // Records that will alert: a leaf changed again counts once.
    qsizetype pendingCount() const { return m_pending.size() - m_pendingSuperseded; }
    // Records held, superseded ones included.
    qsizetype pendingRecords() const { return m_pending.size(); }
    // Where the serials of the next records start, and where they start over.
    void setPendingBase(UINT32 base) { m_pendingBase = base; }
    UINT32 pendingBase() const { return m_pendingBase; }
    static constexpr UINT32 serialLimit() { return kPendingSerialLimit; }
    const QList<void*>& updaterNodes() const { return m_updaterNodes; }

    ULONG references = 1;
};

// Node handle as the registration functions take it.
inline void* nodeOf(ModelPart& part) {
    // The argument is converted to ModelPart first, so the handle is the address of the ModelPart
    // base. Code that turns it back must cast to ModelPart* before any derived type, and handles
    // compare equal only if all are made this way.
    return static_cast<void*>(&part);
}

// Blocks and parameters the fixtures register.
inline constexpr short kSystem = 10, kVolume = 0, kMode = 1, kOffset = 2;
inline constexpr short kLevels = 11, kLevel = 0;
inline constexpr short kName = 12;
inline constexpr short kSwitch = 13;
inline constexpr short kWords = 14;
inline constexpr short kEditorState = 216, kOnline = 0;
// The fixture gives kPartA 16 channels and kPartB 8, so the two blocks differ in their channel
// count.
inline constexpr short kPartA = 20, kPartB = 21, kPartVolume = 0;

// Records every signal of the notifiers bound to it, by notifier name.
class Recorder : public QObject {
    Q_OBJECT

public:
    std::vector<std::pair<QString, int>> log;
    // Thread on which the slot last ran, null until the first signal arrives.
    QThread* lastThread = nullptr;

    int count(const QString& name) const {
        int n = 0;
        for (const auto& entry : log) n += entry.first == name ? 1 : 0;
        return n;
    }

public slots:
    void onValueObj(int value, CSimpleNotifier* notifier) {
        log.emplace_back(notifier ? notifier->objectName() : QString(), value);
        lastThread = QThread::currentThread();
    }
};

} // namespace mstest

namespace mstest {

class ModelServiceFixture : public ::testing::Test {
protected:
    // The order matters: the model is served and param8 filled before the service starts, and the
    // registrations need a started service. If serving fails, the assertion leaves this function
    // at once and the test body is not run.
    void SetUp() override {
        ASSERT_EQ(model.startAsLocalServer("Model_ServiceTest"), ModelResult_Done);
        model.param8.initilalize(&model, 0, kParamCount - 1);
        api.start(withCompanion());
        registerAll();
    }
    // Runs while the recorder, the service and the model still exist, as members are destroyed
    // after this.
    void TearDown() override { tollan_test::drainEvents(); }

    // A derived fixture returns false to start without the companion. It is asked from SetUp, not
    // from a constructor, so the override is reached.
    virtual bool withCompanion() const { return true; }

    void registerAll() {
        addAssistantMap(&api, "kSystem", "kVolume", kSystem, kVolume, 0, nodeOf(model.param8), 0);
        addAssistantMap(&api, "kSystem", "kMode", kSystem, kMode, 0, nodeOf(model.param8), 1);
        addAssistantMap(&api, "kSystem", "kOffset", kSystem, kOffset, 0, nodeOf(model.param8), 2);
        addIndexUsedMap(&api, kSystem, kMode, 0);
        addAssistantMap(&api, "kLevels", "kLevel", kLevels, kLevel, 0, nodeOf(model.levels), 0);
        // Channel picks the element here: channel 0 leads to index 0 and channel 1 to index 1.
        // Index 2 stays without an address, which the tests use as a known node with an
        // unregistered leaf.
        addAssistantMap(&api, "kLevels", "kLevel", kLevels, kLevel, 1, nodeOf(model.levels), 1);
        addAssistantMap(&api, "kName", "kName", kName, 0, 0, nodeOf(model.name), 0);
        addAssistantMap(&api, "kSwitch", "kSwitch", kSwitch, 0, 0, nodeOf(model.switchLeaf), 0);
        addForceUpdateMap(&api, kSwitch, 0, 0);
        addAssistantMap(&api, "kWords", "kWord", kWords, 0, 0, nodeOf(model.words), 0);
        addAssistantMap(&api, "kWords", "kTempo", kWords, 1, 0, nodeOf(model.tempo), 0);
        // The last three numbers are minimum 0, maximum 2 and default 1. The value lives in the
        // service and has no model node.
        addInsideValMap(&api, "kEditorState", "kOnline", kEditorState, kOnline, 0, 0, 2, 1);
        for (int channel = 0; channel < 16; ++channel)
            addInsideValMap(&api, "kPartA", "kVolume", kPartA, kPartVolume, channel, 0, 127, 0);
        for (int channel = 0; channel < 8; ++channel)
            addInsideValMap(&api, "kPartB", "kVolume", kPartB, kPartVolume, channel, 0, 127, 0);
    }

    // A notifier named name, bound to address for channel, recording into recorder.
    CSimpleNotifier_tollan* bind(const char* name, const QString& address, int channel = 0) {
        // The name must come back as the object name, since the recorder files its entries under
        // it.
        auto* notifier = new CSimpleNotifier_tollan(&recorder, name);
        notifier->setAlwaysUpdate(true);
        CSimpleNotifier_tollan::Create(api, &recorder, address, channel, SLOT(onValueObj(int, CSimpleNotifier*)),
                                       notifier);
        return notifier;
    }

    // Reads the model directly, past the service, so a test can tell that a write really arrived.
    // The result is 0 if the read stores nothing.
    UINT8 param8(UINT32 index) {
        UINT8 value = 0;
        model.param8.get(value, index);
        return value;
    }

    // Destroyed from the bottom up: recorder, service, model, manager, server. The model holds the
    // manager's pointer, so the manager must be declared before it.
    tollan_test::ServerUse server;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = tollan_test::makeInProcessManager("studio");
    TestModel model{manager.get()};
    TestModelService api;
    Recorder recorder;
};

} // namespace mstest
