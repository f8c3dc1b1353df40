/*
 * Lets the user choose the ports between editor and instrument and the state and direction of
 * three transfers, and carries these choices between controls and preferences. The constructor
 * prepares the controls and starts a port refresh; loadPreferences() fills the lists, and
 * takeRefreshedPorts() fills them again if the answer comes later. Changes of a port list or of
 * the port type end in dataPortChanged(), which judges the choice, picks the message and announces
 * a change of portsEnabled. applyPreferences() stores the controls first and then has the ports
 * set from the store. m_filling and m_chosenByUser keep the program's selections apart from the
 * user's.
 */
#include "addons/sync/SetupUpper.h"

#include "IClientServices.h"
#include "IMemAPI.h"
#include "IMidiPortNameManager.h"
#include "IPrefsQuery.h"
#include "console/MidiPortNameManager.h"
#include "console/TransferEnding.h"
#include "console/VornIMemAPI.h"
#include "console/VornUtils.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/ValueInk.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVariant>
#include <utility>

namespace {

// The editor's on-line switch: block 216, parameter 3.
constexpr short kSetupOnlineBlock = 216;
constexpr short kSetupOnlineParam = 3;

// A port shown as the lists show every value.
const QColor kPortColour = QColor::fromRgba(NS_Utilities_tollan::kValueInk);
const QColor kMissingPortColour(255, 0, 0);
// The alert line below the panel, its pictures' place.
const QRect kSystemMissingGeometry(0, 270, 564, 30);

// A remembered port the lists no longer hold is shown marked.
QString markedLabel(const QString& name) {
    return QStringLiteral("! ") + name;
}

// Recognises what markedLabel() makes: "! A" matches, "A" does not. The dot option lets a name
// with a line break match too, and the static expression is built once.
bool isMarked(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("^! .*"),
                                           QRegularExpression::DotMatchesEverythingOption);
    return marked.match(text).hasMatch();
}

} // namespace

SetupUpper::SetupUpper(QWidget* parent, VornIMemAPI_tollan* memory)
    : QFrame(parent), m_memory(memory), m_parent(parent) {
    // A null memory is accepted: the panel still builds, but m_portNames stays null and the steps
    // that need either pointer are left out.
    m_portNames = memory ? memory->MAPI_getMidiPortNameManager() : nullptr;
    setupUi(this);
    // The stack's pages in their order: network, USB, USB detail.
    stackPortTypeBackground->addWidget(vNETBackground);
    stackPortTypeBackground->addWidget(usbBackground);
    stackPortTypeBackground->addWidget(usbDetailBackground);
    NS_Utilities_tollan::adjustFont(this);
    // Where the alert pictures go: the MIDI system that cannot be reached, in
    // the ending's words (two lines of the line below the panel).
    m_systemLabel = new QLabel(this);
    m_systemLabel->setObjectName(QStringLiteral("lblNoMidiSystem"));
    m_systemLabel->setGeometry(kSystemMissingGeometry);
    m_systemLabel->setAlignment(Qt::AlignCenter);
    m_systemLabel->setWordWrap(true);
    QFont systemFont = m_systemLabel->font();
    systemFont.setPixelSize(11);
    m_systemLabel->setFont(systemFont);
    m_systemLabel->setStyleSheet(QStringLiteral("color: #FFC870; background: transparent;"));
    m_systemLabel->hide();

    if (memory) {
        if (IClientServices* services = memory->MAPI_cs()) {
            // The host's lists are asked for after a pause each: off this
            // thread where the services can, the panel's lists filled again
            // once they are in.
            m_portsPending = true;
            const HRESULT started =
                services->refreshMIDIPortsThen(this, [this] { takeRefreshedPorts(); });
            // If the refresh cannot be started in the background, it runs here and its result is
            // taken before the constructor goes on. The lists get their entries later, when
            // loadPreferences() runs.
            if (started == E_NOTIMPL || FAILED(started)) {
                services->refreshMIDIPorts();
                takeRefreshedPorts();
            }
        }
    }

    m_toInstrumentIcon = std::make_unique<QPixmap>(QStringLiteral(":/img/nbqe_nsw_set_icon_r.png"));
    m_toComputerIcon = std::make_unique<QPixmap>(QStringLiteral(":/img/nbqe_nsw_set_icon_l.png"));
    // These three pointers own nothing; they refer to the two pixmaps held by the unique pointers.
    // They are set before the connections because showBand() dereferences them as soon as a toggle
    // arrives.
    m_currentIcon = m_voiceIcon = m_masterIcon = m_toInstrumentIcon.get();

    connect(btnVNET, &QAbstractButton::toggled, this, &SetupUpper::updatePortType);
    connect(btnUsbDetail, &QAbstractButton::toggled, this, &SetupUpper::updatePortType);
    connect(btnMaster, &QAbstractButton::toggled, this, &SetupUpper::setMasterOnOff);
    connect(btnCurrent, &QAbstractButton::toggled, this, &SetupUpper::setCurrentOnOff);
    connect(btnVoice, &QAbstractButton::toggled, this, &SetupUpper::setVoiceOnOff);
    // Of each direction pair just the PC button is connected. Choosing its partner unchecks it, so
    // the slot receives false and switches to the other direction.
    connect(btnMasterPC, &QAbstractButton::toggled, this, &SetupUpper::setMasterDirection);
    connect(btnCurrentPC, &QAbstractButton::toggled, this, &SetupUpper::setCurrentDirection);
    connect(btnVoicePC, &QAbstractButton::toggled, this, &SetupUpper::setVoiceDirection);
    connect(btnMasterToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleMasterDirection);
    connect(btnCurrentToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleCurrentDirection);
    connect(btnVoiceToggle, &QAbstractButton::pressed, this, &SetupUpper::toggleVoiceDirection);
    for (CVPopup_tollan* popup :
         {lstKBInpPort, lstVNETOutPort, lstAsync, lstUSBPort, lstInpPort4, lstOutPort1, lstOutPort4})
        connect(popup, &QAbstractSlider::valueChanged, this, [this, popup] {
            // m_filling is true while the program sets a popup, so this records the user's own
            // choices, each popup once, for takeRefreshedPorts() to restore. The port check below
            // runs in both cases.
            if (!m_filling && !m_chosenByUser.contains(popup)) m_chosenByUser.append(popup);
            dataPortChanged();
        });

    // The defaults are set after the connections, so that the slots bring icons, texts and pages
    // into line with the buttons.
    btnUSB->click();
    btnUsbDetail->setChecked(false);
    btnMasterPC->click();
    btnCurrentPC->click();
    btnVoicePC->click();
    lblMessage1->hide();
    lblMessage2->hide();
    // The toggled signal comes only when a button's state changes. If the clicks above left
    // btnVNET and btnUsbDetail as they were, this call is what sets the page and the messages.
    updatePortType();
}

SetupUpper::~SetupUpper() = default;

IPrefsQuery* SetupUpper::prefs() const {
    return m_memory ? m_memory->MAPI_prefs() : nullptr;
}

// Turns the popup's value into a position in its labels by taking off the minimum: with minimum 1
// and value 3 it returns the label at index 2. A value outside the labels gives an empty string,
// which counts as unmarked.
QString SetupUpper::popupLabel(const CVPopup_tollan* popup) {
    const int index = popup->value() - popup->minimum();
    const QStringList& labels = popup->labelList();
    return index >= 0 && index < labels.size() ? labels.at(index) : QString();
}

int SetupUpper::portType() const {
    // The network is tested first because btnUsbDetail can stay checked while it is hidden; its
    // state counts only when the network is not chosen.
    if (btnVNET->isChecked()) return kPortNetwork;
    return btnUsbDetail->isChecked() ? kPortUsbDetail : kPortUsb;
}

void SetupUpper::updatePortType() {
    const int type = portType();
    stackPortTypeBackground->setCurrentIndex(type == kPortNetwork ? kPageNetwork
                                             : type == kPortUsbDetail ? kPageUsbDetail
                                                                      : kPageUsb);
    btnUsbDetail->setVisible(type != kPortNetwork);
    // DETAIL's caption is in the panel's picture: the network's has none.
    const unsigned detail = type == kPortNetwork ? CaptionSwitch::nodetail : 0u;
    setupUpperBackground->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::page, detail)));
    vNETBackground->setBackgroundPixmap(
        NS_Utilities_tollan::sharedPicture(captionPicture(CaptionState::network, CaptionSwitch::nodetail)));
    // portChanged() repaints popup by popup. With updates off those repaints do nothing, and
    // switching updates on again schedules one repaint of the whole panel.
    setUpdatesEnabled(false);
    dataPortChanged();
    setUpdatesEnabled(true);
}

// Colours the popup by its current label, red when the label holds an exclamation mark, and
// redraws it at once. The label is read on each call, so this has to run after the value or the
// labels have changed.
void SetupUpper::portChanged(CVPopup_tollan* pVPopup) {
    pVPopup->setProperty("foregroundColor",
                         popupLabel(pVPopup).contains(QLatin1Char('!')) ? kMissingPortColour : kPortColour);
    pVPopup->updateErasePixmap();
    pVPopup->repaint();
}

void SetupUpper::dataPortChanged() {
    portChanged(lstKBInpPort);
    bool ok = false;
    bool missing = false;
    // Just the lists of the chosen port type are judged. Entry 0 counts as no port, so ok needs a
    // value above 0. lstKBInpPort, lstVNETOutPort and lstOutPort1 are coloured but do not affect
    // ok. A marked USB port sets missing, while a marked network port simply leaves ok false.
    if (btnVNET->isChecked()) {
        portChanged(lstVNETOutPort);
        portChanged(lstAsync);
        ok = lstAsync->value() > 0 && !popupLabel(lstAsync).contains(QLatin1Char('!'));
    } else if (!btnUsbDetail->isChecked()) {
        portChanged(lstUSBPort);
        if (isMarked(popupLabel(lstUSBPort)))
            missing = true;
        else
            ok = lstUSBPort->value() > 0;
    } else {
        portChanged(lstInpPort4);
        portChanged(lstOutPort1);
        portChanged(lstOutPort4);
        if (popupLabel(lstInpPort4).contains(QLatin1Char('!')) || popupLabel(lstOutPort4).contains(QLatin1Char('!')))
            missing = true;
        else
            ok = lstInpPort4->value() > 0 && lstOutPort4->value() > 0;
    }
    // Without the system's MIDI no port can be listed: that is why, not the
    // choice.
    QString systemWords;
    // The system is asked only when the choice is not usable, and the call fills systemWords with
    // the detail for the alert line.
    const bool systemMissing = !ok && m_memory && m_memory->midiSystemMissing(&systemWords);
    if (systemMissing) {
        Transfer::Ending ending{Transfer::Kind::Connection, Transfer::Outcome::Offline, Transfer::Reason::NoMidiSystem};
        ending.detail = systemWords;
        m_systemLabel->setText(Transfer::text(ending));
    }
    m_systemLabel->setVisible(systemMissing);
    // At most one of the three notices shows. A missing MIDI system hides both messages; otherwise
    // a remembered but absent USB port shows lblMessage1, and another unusable choice shows
    // lblMessage2.
    if (missing && !systemMissing) {
        lblMessage1->show();
        lblMessage2->hide();
    } else {
        lblMessage1->hide();
        lblMessage2->setVisible(!ok && !systemMissing);
    }
    // The signal is sent only when the result differs from the last one, after portsEnabled has
    // its new value, so a receiver can read the member directly.
    if (ok != portsEnabled) {
        portsEnabled = ok;
        emit updatePortEnable();
    }
}

void SetupUpper::showBand(CExpress* label, const QPixmap* icon, bool isOn) {
    // The icon is a strip of two pictures: index 1 is taken for on, index 0 for off.
    label->setBackgroundPixmap(Vorn_Utils::stripImage(*icon, isOn ? 1 : 0, 2));
}

void SetupUpper::setMasterOnOff(bool isOn) {
    // Draws from m_masterIcon, so the direction has to be set before this runs. The three buttons
    // are repainted immediately, without waiting for the event loop.
    showBand(labelMasterDirection, m_masterIcon, isOn);
    btnMasterPC->repaint();
    btnMasterToggle->repaint();
    btnMasterQE->repaint();
}

void SetupUpper::setCurrentOnOff(bool isOn) {
    showBand(labelCurrentDirection, m_currentIcon, isOn);
    btnCurrentPC->repaint();
    btnCurrentToggle->repaint();
    btnCurrentQE->repaint();
}

void SetupUpper::setVoiceOnOff(bool isOn) {
    showBand(labelVoiceDirection, m_voiceIcon, isOn);
    btnVoicePC->repaint();
    btnVoiceToggle->repaint();
    btnVoiceQE->repaint();
}

namespace {
const QString kToComputerText = QStringLiteral("NEBLA-TOLLAN > PC");
const QString kToInstrumentText = QStringLiteral("PC > NEBLA-TOLLAN");
} // namespace

void SetupUpper::setMasterDirection(bool isPC) {
    // The icon pointer changes first, because setMasterOnOff() then draws the band from it, using
    // the on-off state the button has now. The two functions below follow the same order for their
    // own buttons.
    m_masterIcon = isPC ? m_toComputerIcon.get() : m_toInstrumentIcon.get();
    textMasterDirection->setText(isPC ? kToComputerText : kToInstrumentText);
    setMasterOnOff(btnMaster->isChecked());
}

void SetupUpper::setCurrentDirection(bool isPC) {
    m_currentIcon = isPC ? m_toComputerIcon.get() : m_toInstrumentIcon.get();
    textCurrentDirection->setText(isPC ? kToComputerText : kToInstrumentText);
    setCurrentOnOff(btnCurrent->isChecked());
}

void SetupUpper::setVoiceDirection(bool isPC) {
    m_voiceIcon = isPC ? m_toComputerIcon.get() : m_toInstrumentIcon.get();
    textVoiceDirection->setText(isPC ? kToComputerText : kToInstrumentText);
    setVoiceOnOff(btnVoice->isChecked());
}

// Clicks the button of the pair that is not checked. The icon and the text are not touched here:
// they follow from the toggled signal of btnMasterPC, which leads to setMasterDirection().
void SetupUpper::toggleMasterDirection() {
    (btnMasterPC->isChecked() ? btnMasterQE : btnMasterPC)->click();
}

void SetupUpper::toggleCurrentDirection() {
    (btnCurrentPC->isChecked() ? btnCurrentQE : btnCurrentPC)->click();
}

void SetupUpper::toggleVoiceDirection() {
    (btnVoicePC->isChecked() ? btnVoiceQE : btnVoicePC)->click();
}

// ---- loading ---------------------------------------------------------------------------------

void SetupUpper::loadPreferences() {
    IPrefsQuery* store = prefs();
    if (store) {
        // The port type is restored before the lists are filled, so the right page is in front and
        // dataPortChanged() judges the right lists. Both USB cases set btnUsbDetail explicitly, as
        // an earlier state could otherwise remain.
        switch (store->value(kPrefPortType).toInt()) {
        case kPortUsbDetail:
            btnUSB->click();
            btnUsbDetail->setChecked(true);
            break;
        case kPortNetwork:
            btnVNET->click();
            break;
        case kPortUsb:
            btnUSB->click();
            btnUsbDetail->setChecked(false);
            break;
        // This return also leaves out the settings and the port lists below.
        default:
            // A port type this panel does not know: keep the defaults.
            return;
        }
        lstDeviceNumber->setValue(store->value(kPrefDeviceNumber).toInt());
        btnMaster->setChecked(store->value(kPrefMasterOn).toInt() != 0);
        (store->value(kPrefMasterToPC).toInt() != 0 ? btnMasterPC : btnMasterQE)->click();
        btnCurrent->setChecked(store->value(kPrefCurrentOn).toInt() != 0);
        (store->value(kPrefCurrentToPC).toInt() != 0 ? btnCurrentPC : btnCurrentQE)->click();
        btnVoice->setChecked(store->value(kPrefVoiceOn).toInt() != 0);
        (store->value(kPrefVoiceToPC).toInt() != 0 ? btnVoicePC : btnVoiceQE)->click();
        btnAutoStart->setChecked(store->value(kPrefAutoStart).toInt() != 0);

        fillPortLists();
    }
    // Needed even after the lists were filled: a popup set to the value it already had sends no
    // valueChanged, so colours and messages could still belong to the old labels. Without a store
    // this is the only step.
    dataPortChanged();
}

void SetupUpper::takeRefreshedPorts() {
    m_portsPending = false;
    // The manager's lists are renewed first, since the popups below are filled from them.
    if (m_portNames) m_portNames->refreshPortLists();
    if (m_memory) m_memory->MAPI_setPortsFromPreferences();
    // Lists shown before the host's answer are shown again from it.
    // A port the user chose meanwhile stays chosen while the fresh lists hold it.
    if (m_portListsShown && prefs()) {
        QList<std::pair<CVPopup_tollan*, QString>> chosen;
        // The choices are kept as label texts and read before refilling, because fillPortLists()
        // replaces the labels and selectLabels() takes popups off m_chosenByUser. A position would
        // not do: a port at index 1 may come back at index 2 once another device is listed before
        // it.
        for (CVPopup_tollan* popup : std::as_const(m_chosenByUser)) chosen.append({popup, popupLabel(popup)});
        fillPortLists();
        for (const auto& [popup, label] : std::as_const(chosen)) {
            const qsizetype index = popup->labelList().indexOf(label);
            // The chosen port is gone from the fresh list, so the popup keeps what fillPortLists()
            // selected from the preferences.
            if (index < 0) continue;
            // The flag keeps the valueChanged handler from recording this selection. The popup is
            // put back into m_chosenByUser by hand below, so that the choice also outlasts a
            // further refresh.
            m_filling = true;
            popup->setValue(popup->minimum() + int(index));
            m_filling = false;
            m_chosenByUser.append(popup);
        }
        // Judges the final selection once more, since restored values that equal the filled ones
        // send no signal.
        dataPortChanged();
    }
}

void SetupUpper::fillPortLists() {
    // Tells takeRefreshedPorts() that lists are on display and must be filled again. The functions
    // called from here read the store without testing it, so callers must first make sure that
    // prefs() is not null.
    m_portListsShown = true;
    if (m_portNames) {
        fillPortList(lstKBInpPort, m_portNames->getDisplayPortNames(false), kPrefKeyboardInId,
                     kPrefKeyboardInName, Lookup::AllInputs);
        fillUsbDeviceList();
        fillPortList(lstInpPort4, m_portNames->getDisplayUsbPortNames(false), kPrefInPort4Id, kPrefInPort4Name,
                     Lookup::UsbInputs);
        fillPortList(lstOutPort1, m_portNames->getDisplayUsbPortNames(true), kPrefOutPort1Id, kPrefOutPort1Name,
                     Lookup::UsbOutputs);
        fillPortList(lstOutPort4, m_portNames->getDisplayUsbPortNames(true), kPrefOutPort4Id, kPrefOutPort4Name,
                     Lookup::UsbOutputs);
        fillPortList(lstVNETOutPort, m_portNames->getDisplayNetworkPortNames(true), kPrefNetworkOutId,
                     kPrefNetworkOutName, Lookup::NetworkOutputs);
    }
    fillAsyncList();
}

// Replaces a popup's labels and selects an entry without counting it as the user's choice. The
// flag covers setLabels() as well, because new labels may already change the value. Afterwards the
// popup shows the program's selection, so it is taken off m_chosenByUser.
void SetupUpper::selectLabels(CVPopup_tollan* popup, const QStringList& labels, int index) {
    m_filling = true;
    popup->setLabels(labels.join(QLatin1Char(';')));
    popup->setValue(index);
    m_filling = false;
    m_chosenByUser.removeAll(popup);
}

// Selects the remembered port in the given labels. A null id means none was stored and gives entry
// 0. Otherwise the manager resolves id and name to a present port, and lookup decides which of its
// lists the position refers to.
void SetupUpper::fillPortList(CVPopup_tollan* popup, QStringList labels, int idPreference, int namePreference,
                              Lookup lookup) {
    IPrefsQuery* store = prefs();
    const QUuid id(store->value(idPreference).toString());
    const QString name = store->value(namePreference).toString();
    const QString marked = markedLabel(m_portNames->displayName(name));
    int index = 0;
    if (!id.isNull()) {
        const bool output = lookup == Lookup::UsbOutputs || lookup == Lookup::NetworkOutputs;
        const QUuid resolved = m_portNames->findPortId(id, name, output);
        index = -1;
        if (!resolved.isNull()) {
            switch (lookup) {
            case Lookup::AllInputs:
                index = m_portNames->indexOfPort(resolved, false);
                break;
            case Lookup::UsbInputs:
            case Lookup::UsbOutputs:
                index = m_portNames->indexOfUsbPort(resolved, output);
                break;
            case Lookup::NetworkOutputs:
                index = m_portNames->indexOfNetworkPort(resolved, true);
                break;
            }
        }
        // The port is not present, so an entry that already carries the mark is preferred to
        // adding a second one.
        if (index == -1) index = int(labels.indexOf(marked));
        if (index == -1) {
            index = 0;
            if (!name.isEmpty()) {
                // Adds the absent port at the end: with two labels and the display name "B", "! B"
                // becomes index 2. The labels are a copy, so the manager's list does not grow, and
                // storePort() ignores an index beyond the names, which leaves the remembered port
                // in the store. Without a name there is nothing to show and entry 0 is used.
                labels << marked;
                index = int(labels.size()) - 1;
            }
        }
    }
    selectLabels(popup, labels, index);
}

void SetupUpper::fillUsbDeviceList() {
    QStringList labels = m_portNames->getPortSetNames();
    const QString name = prefs()->value(kPrefUsbDevice).toString();
    const QString marked = markedLabel(name);
    // A port set is remembered by name alone, so the search is for the plain name, then for the
    // marked one; an absent set is added marked at the end. With an empty name and no match, entry
    // 0 is selected.
    int index = int(labels.indexOf(name));
    if (index == -1) index = int(labels.indexOf(marked));
    if (index == -1) {
        index = 0;
        if (!name.isEmpty()) {
            labels << marked;
            index = int(labels.size()) - 1;
        }
    }
    selectLabels(lstUSBPort, labels, index);
}

void SetupUpper::fillAsyncList() {
    QStringList labels;
    // When the names cannot be had, the popup keeps its present labels and value.
    if (!m_memory || m_memory->MAPI_getAsyncPortNameList(labels) < 0) return;
    IPrefsQuery* store = prefs();
    UINT64 device = store->value(kPrefAsyncDevice).toULongLong();
    const UINT32 port = store->value(kPrefAsyncPort).toUInt();
    const QString name = store->value(kPrefAsyncName).toString();
    int index = -1;
    m_memory->MAPI_getAsyncPortIndex(index, device, port);
    // The stored device and port are not listed, so the network port in use now is tried before
    // the remembered name is shown as missing. The index is set to -1 again, so that a lookup that
    // does not write it still counts as not found.
    if (index < 0) {
        UINT64 currentDevice = 0;
        UINT32 currentPort = 0;
        m_memory->currentNetworkPort(currentDevice, currentPort);
        index = -1;
        m_memory->MAPI_getAsyncPortIndex(index, currentDevice, currentPort);
    }
    const QString marked = markedLabel(name);
    // Last resort, as in the other lists: an existing marked entry, then a new one at the end,
    // then entry 0 when no name is stored.
    if (index < 0) index = int(labels.indexOf(marked));
    if (index < 0) {
        index = 0;
        if (!name.isEmpty()) {
            labels << marked;
            index = int(labels.size()) - 1;
        }
    }
    selectLabels(lstAsync, labels, index);
}

// ---- applying --------------------------------------------------------------------------------

bool SetupUpper::applyPreferences() {
    if (IPrefsQuery* store = prefs()) {
        // The old values have to be read before anything is stored, because storePorts()
        // overwrites the same preferences and the comparison below would then find no difference.
        const bool wasNetwork = store->value(kPrefPortType).toInt() == kPortNetwork;
        const QVariant oldIn4 = store->value(kPrefInPort4Id);
        const QVariant oldOut4 = store->value(kPrefOutPort4Id);
        const QVariant oldAsync = store->value(kPrefAsyncDevice);

        const int type = portType();
        store->setValue(kPrefPortType, type);
        store->setValue(kPrefDeviceNumber, lstDeviceNumber->value());
        store->setValue(kPrefCurrentOn, btnCurrent->isChecked());
        store->setValue(kPrefCurrentToPC, btnCurrentPC->isChecked());
        store->setValue(kPrefVoiceOn, btnVoice->isChecked());
        store->setValue(kPrefVoiceToPC, btnVoicePC->isChecked());
        store->setValue(kPrefAutoStart, btnAutoStart->isChecked());
        store->setValue(kPrefMasterOn, btnMaster->isChecked());
        store->setValue(kPrefMasterToPC, btnMasterPC->isChecked());
        storePorts(store);

        const bool isNetwork = type == kPortNetwork;
        // Switching between network and USB always counts as a change. Switching between the two
        // USB types does not by itself: with the same ids for input 4 and output 4 the connection
        // is taken as unchanged. Within the network type the device alone is compared.
        bool changed = wasNetwork != isNetwork;
        if (!changed && !isNetwork)
            changed = store->value(kPrefInPort4Id) != oldIn4 || store->value(kPrefOutPort4Id) != oldOut4;
        if (!changed && isNetwork) changed = store->value(kPrefAsyncDevice) != oldAsync;
        // The on-line switch is written only for a changed connection, so confirming the panel
        // with the same ports leaves it alone.
        if (changed && m_memory)
            m_memory->MAPI_setIndParam(kSetupOnlineBlock, kSetupOnlineParam, 0, 0,
                                       m_memory->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    // The ports are set from the preferences, so this must follow the storing above. It runs even
    // when there is no store; the result is false without memory or when the call reports a
    // negative value.
    return m_memory && m_memory->MAPI_setPortsFromPreferences() >= 0;
}

void SetupUpper::storePort(IPrefsQuery* store, int index, const QStringList& names, const QUuid& id,
                           int idPreference, int namePreference) {
    // An index outside the names, such as an added marked entry or a negative result, writes
    // nothing, so the earlier id and name stay together as a pair.
    if (index < 0 || index >= names.size()) return;
    store->setValue(idPreference, id.toString());
    store->setValue(namePreference, names.at(index));
}

void SetupUpper::storePorts(IPrefsQuery* store) {
    if (!m_portNames) return;
    IMidiPortNameManager& manager = *m_portNames;
    // The range is tested here as well as in storePort(), because the id is worked out as an
    // argument before storePort() can reject the index. Out of range, the manager is not asked and
    // the id is null.
    auto portId = [&](int index, bool output, const QStringList& names) {
        return index >= 0 && index < names.size() ? manager.portIdAt(index, output) : QUuid();
    };
    auto usbId = [&](int index, bool output, const QStringList& names) {
        return index >= 0 && index < names.size() ? manager.usbPortIdAt(index, output) : QUuid();
    };

    const QStringList inputs = manager.getPortNames(false);
    const QStringList outputs = manager.getPortNames(true);
    // A popup's value serves directly as an index into the manager's names, so the displayed and
    // the plain lists must keep the same order. The keyboard input is stored for every port type;
    // what follows depends on the type.
    const int keyboard = lstKBInpPort->value();
    storePort(store, keyboard, inputs, portId(keyboard, false, inputs), kPrefKeyboardInId, kPrefKeyboardInName);

    if (btnVNET->isChecked()) {
        const QStringList network = manager.getNetworkPortNames(true);
        const int out = lstVNETOutPort->value();
        if (out >= 0 && out < network.size())
            storePort(store, out, network, manager.networkPortIdAt(out, true), kPrefNetworkOutId,
                      kPrefNetworkOutName);
        // Device, port and name start as zero and empty, and are stored like that unless an
        // unmarked entry above 0 is chosen.
        UINT64 device = 0;
        UINT32 port = 0;
        QString name;
        const int value = lstAsync->value();
        const QString text = popupLabel(lstAsync);
        if (value > 0 && !isMarked(text)) {
            // A failed lookup leaves the stored network device, port and name as they were; the
            // keyboard input and the network output have been written by then.
            if (!m_memory || m_memory->MAPI_getAsyncDevGuidPortIdFromIndex(value, device, port) < 0) return;
            name = text;
        }
        store->setValue(kPrefAsyncDevice, QVariant::fromValue<quint64>(device));
        store->setValue(kPrefAsyncPort, QVariant::fromValue<uint>(port));
        store->setValue(kPrefAsyncName, name);
        return;
    }
    if (btnUsbDetail->isChecked()) {
        // These three popups list USB ports alone, so their values index the USB names and the ids
        // come from usbId(). An index into the full lists could name a different port.
        const QStringList usbIn = manager.getUsbPortNames(false);
        const QStringList usbOut = manager.getUsbPortNames(true);
        const int in4 = lstInpPort4->value();
        const int out1 = lstOutPort1->value();
        const int out4 = lstOutPort4->value();
        storePort(store, in4, usbIn, usbId(in4, false, usbIn), kPrefInPort4Id, kPrefInPort4Name);
        storePort(store, out1, usbOut, usbId(out1, true, usbOut), kPrefOutPort1Id, kPrefOutPort1Name);
        storePort(store, out4, usbOut, usbId(out4, true, usbOut), kPrefOutPort4Id, kPrefOutPort4Name);
        return;
    }
    const QString device = popupLabel(lstUSBPort);
    // A marked set is absent and has no ports to look up, so its stored name and the stored port
    // ids are kept for when it returns.
    if (isMarked(device)) return;
    store->setValue(kPrefUsbDevice, device);
    const int set = lstUSBPort->value();
    // The name is already stored at this point; with no such set in the manager's list, the three
    // ports keep their earlier values.
    if (set < 0 || set >= manager.getPortSetNames().size()) return;
    // The set is resolved into three single ports, stored under the same preferences the detail
    // type uses, which lets applyPreferences() compare both USB types alike. The positions refer
    // to the full port lists, hence inputs, outputs and portId() here instead of the USB ones.
    const int in4 = manager.getPortSetEditorInput(set);
    const int out1 = manager.getPortSetMidiOutput(set);
    const int out4 = manager.getPortSetEditorOutput(set);
    storePort(store, in4, inputs, portId(in4, false, inputs), kPrefInPort4Id, kPrefInPort4Name);
    storePort(store, out1, outputs, portId(out1, true, outputs), kPrefOutPort1Id, kPrefOutPort1Name);
    storePort(store, out4, outputs, portId(out4, true, outputs), kPrefOutPort4Id, kPrefOutPort4Name);
}
