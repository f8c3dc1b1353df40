// The setup-and-sync panel over the real port-name manager, with the ports of
// in-process virtual endpoints: port types, remembered ports found by id or by
// name or shown missing, when the ports are usable, and what applying writes.
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"
#include "SyncCoreFixture.h"
#include "framework/utilities/ValueInk.h"
#include "SyncTestSupport.h"

#include "IClientServices.h"
#include "IMidiPortNameManager.h"
#include "console/MidiPortNameManager.h"
#include "addons/sync/SetupUpper.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/transport/MIDITransportFactory.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "platform/coremidi/MIDIServices.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>


#include <memory>
#include <string>

namespace {

// An instrument's ports 1 to 4 as its driver shows them: "<device> PortN" on
// a device of that name, a source and a destination each.
class PanelInstrument {
public:
    // Ports are numbered from 1, so a device "X" gets "X Port1" to "X Port4". The ids of the
    // endpoints are not kept, and a failure shows only in ok.
    explicit PanelInstrument(const std::string& device) {
        MIDIClientCreate(device.c_str(), nullptr, nullptr, &m_client);
        for (int port = 1; port <= 4; ++port) {
            const std::string name = device + " Port" + std::to_string(port);
            // Both start at 0, so a create call that fails without writing an id is still seen by
            // the check of ok below.
            MIDIEndpointRef source = 0;
            MIDIEndpointRef destination = 0;
            MIDISourceCreate(m_client, name.c_str(), &source);
            MIDIDestinationCreate(m_client, name.c_str(), &PanelInstrument::received, nullptr, &destination);
            // A virtual endpoint belongs to no device that could lend it a name, so the name is
            // set on the source and the destination by hand.
            MIDIEndpointSetDeviceName_tollan(source, device.c_str());
            MIDIEndpointSetDeviceName_tollan(destination, device.c_str());
            ok = ok && source && destination;
        }
    }
    // The client is the one handle kept, so the endpoints made under it end with it.
    ~PanelInstrument() {
        if (m_client) MIDIClientDispose(m_client);
    }
    // A copy would dispose the same client a second time.
    PanelInstrument(const PanelInstrument&) = delete;
    PanelInstrument& operator=(const PanelInstrument&) = delete;
    // Starts true and is combined with the result for each port, so one missing endpoint leaves it
    // false for good. SetUp asserts it before a test relies on the ports.
    bool ok = true;

private:
    // A destination is created with a read callback. What arrives is dropped, since the tests look
    // at names and ids and not at data.
    static void received(const MIDIPacketList*, UINT32, void*, void*) {}
    MIDIClientRef m_client = 0;
};

// The shell's proxy as the port-name manager finds it: a proxy that is the
// system's port accessor too. Nothing is sent.
class PanelPortProxy : public TMIDIProxyInOut, public IMIDIPortAccessor_tollan {
public:
    // The accessor is borrowed. It has to outlive the proxy, which is why the suite's teardown
    // deletes the proxy first and releases the accessor afterwards.
    explicit PanelPortProxy(IMIDIPortAccessor_tollan* accessor) : m_accessor(accessor) {}
    ~PanelPortProxy() override = default;

    // Reports the whole length as read without touching the buffer, while write reports that
    // nothing went out.
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return false; }
    // Direction 0 reads the first slot and every other value the second, so no argument can index
    // outside the two slots that setPorts fills.
    QUuid currentPort(int direction) const override { return m_ports[direction == 0 ? 0 : 1]; }
    int setPorts(const QUuid ports[2], int) override {
        m_ports[0] = ports[0];
        m_ports[1] = ports[1];
        return 0;
    }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }

    // Empty because the fixture owns the proxy and deletes it. A release through the accessor
    // interface must not end it earlier.
    void Release() override {}
    // This and the three lookups below pass straight to the real accessor, so the manager sees the
    // virtual endpoints through the proxy.
    QUuid portIdentity(const QString& name, bool output) const override {
        return m_accessor->portIdentity(name, output);
    }
    QString portName(const QUuid& id) const override { return m_accessor->portName(id); }
    int numberOfPlugs(bool output) const override { return m_accessor->numberOfPlugs(output); }
    const QMap<QUuid, QString>* plugs(bool output) const override { return m_accessor->plugs(output); }

private:
    IMIDIPortAccessor_tollan* m_accessor;
    QUuid m_ports[2];
};

// The shell's services as far as the panel's set-up uses them: a refresh in
// place is counted; one without waiting is held until the test ends it, or
// refused as by a shell that cannot do it.
class PanelServices : public IClientServices {
public:
    HRESULT mainWidget(QWidget**) override { return E_NOTIMPL; }
    HRESULT addOnDirectory(IGenericEditorPluginInterface*, QString*) override { return E_NOTIMPL; }
    HRESULT addOnByClassId(const QUuid&, IGenericEditorPluginInterface**) override { return E_NOTIMPL; }
    HRESULT editorWindow(const QUuid&, int, QWidget**) override { return E_NOTIMPL; }
    HRESULT embedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_NOTIMPL; }
    HRESULT openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return E_NOTIMPL; }
    HRESULT refreshMIDIPorts() override {
        ++refreshesInPlace;
        return S_OK;
    }
    // Keeps the callback instead of running it, which lets a test choose the moment the host's
    // answer arrives. A second request replaces the first callback, and a refusal leaves the held
    // one as it was. The context object is ignored, so a test must keep the panel alive for as
    // long as it runs the callback.
    HRESULT refreshMIDIPortsThen(QObject*, std::function<void()> done) override {
        if (!withoutWaiting) return E_NOTIMPL;
        pending = std::move(done);
        return S_OK;
    }
    bool withoutWaiting = true;
    // Counts calls of refreshMIDIPorts only; requests that do not wait leave it alone.
    int refreshesInPlace = 0;
    // Running it does not clear it, so a test can run the same callback twice to imitate a later
    // refill.
    std::function<void()> pending;
};

class SetupPanelTest : public sync_test::SharedCoreTest {
protected:
    // Builds what the tests of the suite share, and the order matters: the environment and the
    // settings path first, then the core, then the ports, the accessor that lists them, and the
    // proxy that wraps the accessor. Associating the proxy comes last, because from then on the
    // core can reach the ports through it.
    static void SetUpTestSuite() {
        // The last argument 0 means a value already in the environment wins, so a run can still
        // choose the setting from outside.
        setenv("TOLLAN_MIDI_SYSTEM", "off", 0);
        s_folder = new QTemporaryDir;
        // A settings path affects only QSettings objects made after the call, so it is set before
        // the core is built.
        for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::SystemScope, s_folder->path());
        SharedCoreTest::SetUpTestSuite();
        s_instrument = new PanelInstrument("VELKOR NEBLA-T QE");
        s_accessor = MIDIPortAccessor(QStringLiteral("NeblaTollanTest"), QStringLiteral("NeblaTollanEditor"));
        s_proxy = new PanelPortProxy(s_accessor);
        core().MAPI_associate(s_proxy, &core().prefs, 0, nullptr);
    }
    // Undoes the set-up from the user to the used: the core gives up the proxy before it is
    // deleted, and the proxy goes before the accessor it points to.
    static void TearDownTestSuite() {
        core().MAPI_associate(nullptr, &core().prefs, 0, nullptr);
        SharedCoreTest::TearDownTestSuite();
        delete s_proxy;
        s_proxy = nullptr;
        // The accessor is counted and not owned outright, so it is released where the others are
        // deleted.
        if (s_accessor) s_accessor->Release();
        s_accessor = nullptr;
        delete s_instrument;
        s_instrument = nullptr;
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        SharedCoreTest::SetUp();
        ASSERT_TRUE(s_instrument->ok);
        // Tests take names and ids by index from the manager's lists, so these are read again
        // before each test.
        manager()->refreshPortLists();
    }

    void TearDown() override {
        // The services are a member of the test object while the core is shared by the suite.
        // Without this reset the core would keep a pointer into a destroyed test.
        core().services = nullptr;
        SharedCoreTest::TearDown();
    }

    static IMidiPortNameManager* manager() { return core().MAPI_getMidiPortNameManager(); }

    // Services of the test's own that the core uses until the test ends.
    PanelServices& useServices() {
        // To be called before makePanel, because the panel asks the core's services for the port
        // refresh while it is being set up.
        core().services = &m_services;
        return m_services;
    }

    // Builds a panel without a parent, so the returned pointer is its sole owner, and loads it at
    // once. Preferences a test wants to see loaded must therefore be stored before this call.
    std::unique_ptr<SetupUpper> makePanel() {
        auto panel = std::make_unique<SetupUpper>(nullptr, &core());
        panel->loadPreferences();
        return panel;
    }

    PanelServices m_services;
    static inline PanelInstrument* s_instrument = nullptr;
    static inline QTemporaryDir* s_folder = nullptr;
    static inline IMIDIPortAccessor_tollan* s_accessor = nullptr;
    static inline PanelPortProxy* s_proxy = nullptr;
};

// Prefs for a USB detail set-up whose ports 4 are the instrument's.
void chooseDetailPorts(sync_test::DialogCore& core, IMidiPortNameManager* manager) {
    // List entry 0 is "Not Assigned", so index 4 is the fourth port and the lists need at least
    // five entries. The id and the name of a port are both stored, as a load looks for the id
    // first and falls back on the name.
    core.prefs.setValue(SetupUpper::kPrefPortType, SetupUpper::kPortUsbDetail);
    core.prefs.setValue(SetupUpper::kPrefInPort4Id, manager->usbPortIdAt(4, false).toString());
    core.prefs.setValue(SetupUpper::kPrefInPort4Name, manager->getUsbPortNames(false).at(4));
    core.prefs.setValue(SetupUpper::kPrefOutPort4Id, manager->usbPortIdAt(4, true).toString());
    core.prefs.setValue(SetupUpper::kPrefOutPort4Name, manager->getUsbPortNames(true).at(4));
}

TEST_F(SetupPanelTest, ListsComeFromThePortNameManager) {
    auto panel = makePanel();
    // A popup gives its entries as one string with semicolons between them, so the manager's list
    // is joined the same way before comparing.
    EXPECT_EQ(panel->lstUSBPort->labels(), manager()->getPortSetNames().join(QLatin1Char(';')));
    EXPECT_EQ(panel->lstInpPort4->labels(), manager()->getDisplayUsbPortNames(false).join(QLatin1Char(';')));
    EXPECT_EQ(panel->lstOutPort4->labels(), manager()->getDisplayUsbPortNames(true).join(QLatin1Char(';')));
    // The keyboard input is filled from the general port list, unlike the two USB lists above.
    EXPECT_EQ(panel->lstKBInpPort->labels(), manager()->getDisplayPortNames(false).join(QLatin1Char(';')));
    // The instrument's set is listed after "Not Assigned".
    EXPECT_GE(manager()->getPortSetNames().size(), 2);
    // Without a network driver the asynchronous list holds only the core's entry.
    EXPECT_EQ(panel->lstAsync->labels(), QStringLiteral("Not Assigned"));
}

TEST_F(SetupPanelTest, SetUpDoesNotWaitForTheHostsListsAndFillsThemWhenTheyAreIn) {
    PanelServices& services = useServices();
    auto panel = makePanel();
    // No refresh in place may have happened: the panel took the way that does not wait, and its
    // callback is now held in pending.
    EXPECT_EQ(services.refreshesInPlace, 0);
    EXPECT_TRUE(panel->portListsPending());
    ASSERT_TRUE(services.pending);

    // The lists are filled again once the host's answer is in.
    services.pending();
    EXPECT_FALSE(panel->portListsPending());
    EXPECT_EQ(panel->lstUSBPort->labels(), manager()->getPortSetNames().join(QLatin1Char(';')));

    // A shell that cannot refresh without waiting does it in place.
    services.withoutWaiting = false;
    // The refusal of the request sends the panel to refreshMIDIPorts, so the count goes from 0 to
    // 1 and nothing stays pending. The first panel is still alive, but its request was already
    // answered.
    auto inPlace = makePanel();
    EXPECT_EQ(services.refreshesInPlace, 1);
    EXPECT_FALSE(inPlace->portListsPending());
}

TEST_F(SetupPanelTest, APortChosenBeforeTheHostsListsAreInStaysChosen) {
    PanelServices& services = useServices();
    auto panel = makePanel();
    ASSERT_TRUE(services.pending);
    // The label is remembered and not the index, since a refill may move an entry to another
    // place.
    const QString keyboardBefore = panel->lstKBInpPort->labelList().at(panel->lstKBInpPort->value());
    // The user picks the instrument's set while the lists are still coming.
    const QStringList sets = manager()->getPortSetNames();
    ASSERT_GE(sets.size(), 2);
    // Sends the popup's own selection signal, as a pick from the menu would, so the panel can tell
    // the choice from a value set by a load.
    panel->lstUSBPort->popupSelected(1);

    services.pending();
    EXPECT_EQ(panel->lstUSBPort->labelList().at(panel->lstUSBPort->value()), sets.at(1));
    // A list the user left alone follows the preferences.
    EXPECT_EQ(panel->lstKBInpPort->labelList().at(panel->lstKBInpPort->value()), keyboardBefore);
    // And a later refill keeps the choice still.
    services.pending();
    EXPECT_EQ(panel->lstUSBPort->labelList().at(panel->lstUSBPort->value()), sets.at(1));
}

// Types 0 to 2 each have a page. The stored value 3 has none: the USB page is shown and the load
// stops early, so the device number stays 0 although 6 is stored, and the lists keep the "No
// Assign" they were built with.
TEST_F(SetupPanelTest, PortTypePreferenceChoosesThePage) {
    struct Row {
        int stored;
        int page;
        bool detailChecked;
        bool detailShown;
        bool loaded; // the rest of the load ran
    };
    const Row rows[] = {
        {0, SetupUpper::kPageUsb, false, true, true},
        {1, SetupUpper::kPageUsbDetail, true, true, true},
        {2, SetupUpper::kPageNetwork, false, false, true},
        {3, SetupUpper::kPageUsb, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        core().prefs.setValue(SetupUpper::kPrefPortType, row.stored);
        core().prefs.setValue(SetupUpper::kPrefDeviceNumber, 6);
        auto panel = makePanel();
        EXPECT_EQ(panel->stackPortTypeBackground->currentIndex(), row.page);
        EXPECT_EQ(panel->btnUsbDetail->isChecked(), row.detailChecked);
        // The panel is not shown in this test, so isVisible would be false for every button.
        // isHidden tells whether the button itself was hidden.
        EXPECT_EQ(!panel->btnUsbDetail->isHidden(), row.detailShown);
        EXPECT_EQ(panel->lstDeviceNumber->value(), row.loaded ? 6 : 0);
        // Compares two truths: a list still at "No Assign" must go with a row whose load stopped,
        // and a filled list with one whose load ran.
        EXPECT_EQ(panel->lstUSBPort->labels() == QLatin1String("No Assign"), !row.loaded);
        // The port panel shown is a state of the panel's caption table, captioned and readable.
        EXPECT_EQ(caption_state::report(*panel, "setupUpper"), "");
        EXPECT_EQ(caption_state::reportUnreadable(*panel, "setupUpper"), "");
    }
}

// The second row stores a fresh id that matches no port, so the name decides and gives index 3.
// The third stores the same name with a null id and gets 0: a null id means "Not Assigned", and
// the name is not consulted.
TEST_F(SetupPanelTest, RememberedPortsAreFoundByIdThenByName) {
    const QString out4Name = manager()->getUsbPortNames(true).at(3);
    struct Row {
        const char* name;
        QString id;
        QString storedName;
        int index;
    };
    const Row rows[] = {
        {"by id", manager()->usbPortIdAt(2, true).toString(), manager()->getUsbPortNames(true).at(2), 2},
        {"id gone, name present", QUuid::createUuid().toString(), out4Name, 3},
        {"null id", QUuid().toString(), out4Name, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core().prefs.setValue(SetupUpper::kPrefPortType, SetupUpper::kPortUsbDetail);
        core().prefs.setValue(SetupUpper::kPrefOutPort4Id, row.id);
        core().prefs.setValue(SetupUpper::kPrefOutPort4Name, row.storedName);
        auto panel = makePanel();
        EXPECT_EQ(panel->lstOutPort4->value(), row.index);
        // A remembered port that is found, or not assigned, adds no entry of its own to the list.
        EXPECT_EQ(panel->lstOutPort4->labels(), manager()->getDisplayUsbPortNames(true).join(QLatin1Char(';')));
    }
}

TEST_F(SetupPanelTest, AVanishedPortIsShownMarkedAndMakesThePortsUnusable) {
    // Begins with ports that exist, so the later loss of portsEnabled can come only from the
    // output port replaced below.
    chooseDetailPorts(core(), manager());
    auto panel = makePanel();
    ASSERT_TRUE(panel->portsEnabled);
    EXPECT_TRUE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden());

    // Both the id and the name are replaced, because either one left in place would still lead to
    // an existing port.
    core().prefs.setValue(SetupUpper::kPrefOutPort4Id, QUuid::createUuid().toString());
    core().prefs.setValue(SetupUpper::kPrefOutPort4Name, QStringLiteral("VELKOR GONE Port4"));
    int enableChanges = 0;
    // Connected after the first load, so the count covers the second load alone: one signal for
    // the change from usable to unusable.
    QObject::connect(panel.get(), &SetupUpper::updatePortEnable, [&enableChanges] { ++enableChanges; });
    panel->loadPreferences();
    const QString marked = QStringLiteral("! ") + manager()->displayName(QStringLiteral("VELKOR GONE Port4"));
    EXPECT_EQ(SetupUpper::popupLabel(panel->lstOutPort4), marked);
    EXPECT_EQ(panel->lstOutPort4->property("foregroundColor").value<QColor>(), QColor(255, 0, 0));
    // The input port is still present and keeps the normal ink, which shows that the red marks the
    // missing port and not the whole page.
    EXPECT_EQ(panel->lstInpPort4->property("foregroundColor").value<QColor>(), QColor::fromRgba(NS_Utilities_tollan::kValueInk));
    // The first message goes with a missing port. The second, for a port not chosen, stays hidden.
    EXPECT_FALSE(panel->lblMessage1->isHidden());
    EXPECT_TRUE(panel->lblMessage2->isHidden());
    EXPECT_FALSE(panel->portsEnabled);
    EXPECT_EQ(enableChanges, 1);
}

TEST_F(SetupPanelTest, DetailOutputPort1NotAssignedStaysUsable) {
    chooseDetailPorts(core(), manager());
    // A null id on output port 1 is a valid choice. Ports 4 remain set by chooseDetailPorts, and
    // they are enough for the set-up to be usable.
    core().prefs.setValue(SetupUpper::kPrefOutPort1Id, QUuid().toString());
    auto panel = makePanel();
    EXPECT_EQ(panel->lstOutPort1->value(), 0);
    EXPECT_TRUE(panel->portsEnabled);
    // Without input port 4 the ports are not usable, and the user is told.
    panel->lstInpPort4->setValue(0);
    EXPECT_FALSE(panel->portsEnabled);
    EXPECT_FALSE(panel->lblMessage2->isHidden());
}

TEST_F(SetupPanelTest, TheInstrumentsUsbDeviceMakesThePortsUsableAndApplyingStoresItsPorts) {
    auto panel = makePanel();
    EXPECT_FALSE(panel->portsEnabled); // "Not Assigned"
    // Entry 1 is the first device after "Not Assigned".
    panel->lstUSBPort->setValue(1);
    EXPECT_TRUE(panel->portsEnabled);
    EXPECT_TRUE(panel->applyPreferences());
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefUsbDevice).toString(), manager()->getPortSetNames().at(1));
    // A device set names its editor ports as indexes into the general port lists, not the USB
    // ones. Index 0 there would be "Not Assigned", so both must be above 0 before they are used to
    // look up ids and names.
    const int input = manager()->getPortSetEditorInput(1);
    const int output = manager()->getPortSetEditorOutput(1);
    ASSERT_GT(input, 0);
    ASSERT_GT(output, 0);
    // Compared as ids and not as text, so the way the preference spells the id plays no part.
    EXPECT_EQ(QUuid(core().prefs.value(SetupUpper::kPrefInPort4Id).toString()), manager()->portIdAt(input, false));
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefInPort4Name).toString(), manager()->getPortNames(false).at(input));
    EXPECT_EQ(QUuid(core().prefs.value(SetupUpper::kPrefOutPort4Id).toString()), manager()->portIdAt(output, true));

    // Loaded again, the device is selected by its name.
    auto again = makePanel();
    EXPECT_EQ(again->lstUSBPort->value(), 1);
    EXPECT_TRUE(again->portsEnabled);
}

TEST_F(SetupPanelTest, OnlyAPortChangeTakesTheEditorOffLine) {
    chooseDetailPorts(core(), manager());
    auto panel = makePanel();
    // This first apply brings the stored ports in line with the panel, and its calls are cleared
    // next. What the second apply records then comes from the device number and the voice switch
    // alone.
    ASSERT_TRUE(panel->applyPreferences()); // the stored ports stay as they were
    core().clearCalls();
    panel->lstDeviceNumber->setValue(4);
    panel->btnVoice->setChecked(true);
    EXPECT_TRUE(panel->applyPreferences());
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefDeviceNumber).toInt(), 4);
    EXPECT_TRUE(core().prefs.value(SetupUpper::kPrefVoiceOn).toBool());
    std::vector<std::string> calls = core().calls();
    // The call "set 216/3=0" is the one by which this test recognises the editor going off line.
    // Here it must be absent, and after the change to the network below it must be present.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "set 216/3=0"), calls.end());

    core().clearCalls();
    // A click and not setChecked, so that the button's clicked signal is sent too.
    panel->btnVNET->click();
    EXPECT_TRUE(panel->applyPreferences());
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefPortType).toInt(), SetupUpper::kPortNetwork);
    calls = core().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set 216/3=0"), calls.end());
    // The network's asynchronous port "Not Assigned" stores no port.
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefAsyncDevice).toULongLong(), 0u);
    EXPECT_EQ(core().prefs.value(SetupUpper::kPrefAsyncName).toString(), QString());
}

TEST_F(SetupPanelTest, DirectionsShowTheirWordsAndBands) {
    auto panel = makePanel();
    // Built with every direction instrument to computer; empty preferences turn them round.
    EXPECT_TRUE(panel->btnMasterQE->isChecked());
    EXPECT_EQ(panel->textMasterDirection->text(), QStringLiteral("PC > NEBLA-TOLLAN"));
    // Emits the signal directly, without a mouse press. Two of them bring the direction back to
    // where it began.
    panel->btnMasterToggle->pressed();
    EXPECT_TRUE(panel->btnMasterPC->isChecked());
    EXPECT_EQ(panel->textMasterDirection->text(), QStringLiteral("NEBLA-TOLLAN > PC"));
    panel->btnMasterToggle->pressed();
    EXPECT_TRUE(panel->btnMasterQE->isChecked());

    // The picture holds two bands of equal height, one above the other: the upper half shows the
    // transfer switched off, the lower half switched on.
    const QPixmap toInstrument(QStringLiteral(":/img/nbqe_nsw_set_icon_r.png"));
    panel->btnMaster->setChecked(true);
    EXPECT_TRUE(sync_test::samePixels(panel->labelMasterDirection->backgroundPixmap(),
                                      toInstrument.copy(0, toInstrument.height() / 2, toInstrument.width(),
                                                        toInstrument.height() / 2)));
    panel->btnMaster->setChecked(false);
    EXPECT_TRUE(sync_test::samePixels(panel->labelMasterDirection->backgroundPixmap(),
                                      toInstrument.copy(0, 0, toInstrument.width(), toInstrument.height() / 2)));
    // One press is enough to reach the reversed text, as this direction and the voice's below
    // start from computer to instrument like the master's.
    panel->btnCurrentToggle->pressed();
    EXPECT_EQ(panel->textCurrentDirection->text(), QStringLiteral("NEBLA-TOLLAN > PC"));
    panel->btnVoiceToggle->pressed();
    EXPECT_EQ(panel->textVoiceDirection->text(), QStringLiteral("NEBLA-TOLLAN > PC"));
}

TEST_F(SetupPanelTest, SwitchesLoadAndStoreTheirPreferences) {
    core().prefs.setValue(SetupUpper::kPrefMasterOn, 1);
    core().prefs.setValue(SetupUpper::kPrefMasterToPC, 1);
    core().prefs.setValue(SetupUpper::kPrefCurrentOn, 1);
    core().prefs.setValue(SetupUpper::kPrefCurrentToPC, 0);
    core().prefs.setValue(SetupUpper::kPrefAutoStart, 1);
    auto panel = makePanel();
    EXPECT_TRUE(panel->btnMaster->isChecked());
    EXPECT_TRUE(panel->btnMasterPC->isChecked());
    EXPECT_TRUE(panel->btnCurrent->isChecked());
    EXPECT_TRUE(panel->btnCurrentQE->isChecked());
    // No preference was stored for the voice in this test, and it is expected off.
    EXPECT_FALSE(panel->btnVoice->isChecked());
    EXPECT_TRUE(panel->btnAutoStart->isChecked());
    panel->btnCurrentPC->click();
    panel->btnAutoStart->setChecked(false);
    panel->applyPreferences();
    EXPECT_TRUE(core().prefs.value(SetupUpper::kPrefCurrentToPC).toBool());
    EXPECT_FALSE(core().prefs.value(SetupUpper::kPrefAutoStart).toBool());
    // A switch the user left alone is written back with the value it was loaded with.
    EXPECT_TRUE(core().prefs.value(SetupUpper::kPrefMasterOn).toBool());
}

TEST_F(SetupPanelTest, WithoutPortNamesOrAsynchronousListThePopupsStayUnassigned) {
    // Valid ports are stored first, so the result below comes from the missing name manager and
    // not from empty preferences.
    chooseDetailPorts(core(), manager());
    core().withPortNames = false;
    core().asyncListFails = true;
    auto panel = makePanel();
    for (CVPopup_tollan* popup : {panel->lstKBInpPort, panel->lstUSBPort, panel->lstInpPort4, panel->lstOutPort1,
                                  panel->lstOutPort4, panel->lstVNETOutPort, panel->lstAsync}) {
        SCOPED_TRACE(qPrintable(popup->objectName()));
        // "No Assign" is the text a popup is built with, while the port lists begin with "Not
        // Assigned". Seeing the first one shows that the popup was not filled.
        EXPECT_EQ(popup->labels(), QStringLiteral("No Assign"));
    }
    EXPECT_FALSE(panel->portsEnabled);
    // Applying stores no port it cannot name.
    EXPECT_TRUE(panel->applyPreferences());
}

TEST_F(SetupPanelTest, WithoutAPreferenceStoreOnlyThePortsAreChecked) {
    // Must come before makePanel, which loads the preferences.
    core().withPrefs = false;
    auto panel = makePanel();
    EXPECT_EQ(panel->lstUSBPort->labels(), QStringLiteral("No Assign"));
    EXPECT_FALSE(panel->portsEnabled);
    EXPECT_FALSE(panel->lblMessage2->isHidden());
    core().clearCalls();
    panel->applyPreferences();
    // The whole list is compared, so a single call besides setPorts would fail the test.
    EXPECT_EQ(core().calls(), (std::vector<std::string>{"setPorts"}));
}

} // namespace
