#pragma once
// The setup-and-sync panel: the port type and MIDI ports the editor reaches
// the instrument by, the device number, and which data a synchronisation
// exchanges in which direction. The setup and synchronisation dialogs embed
// it, load it from the editor preferences and apply it on confirmation.
#include "ui_setupUpper.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

class CVPopup_tollan;
class QLabel;
class IMidiPortNameManager;
class IPrefsQuery;
class VornIMemAPI_tollan;

class SetupUpper : public QFrame, public Ui::setupUpper {
    Q_OBJECT

public:
    // Editor preferences the panel reads and writes.
    enum Preference : int {
        kPrefDeviceNumber = 0,
        kPrefKeyboardInId = 8,
        kPrefOutPort1Id = 9,
        kPrefKeyboardInName = 11,
        kPrefOutPort1Name = 12,
        kPrefCurrentOn = 512,
        kPrefCurrentToPC = 513,
        kPrefVoiceOn = 514,
        kPrefVoiceToPC = 515,
        kPrefAutoStart = 516,
        kPrefPortType = 521,
        kPrefInPort4Id = 522,
        kPrefOutPort4Id = 523,
        kPrefInPort4Name = 524,
        kPrefOutPort4Name = 525,
        kPrefUsbDevice = 526,
        kPrefAsyncDevice = 527,
        kPrefAsyncPort = 528,
        kPrefAsyncName = 529,
        kPrefNetworkOutId = 533,
        kPrefNetworkOutName = 535,
        kPrefMasterOn = 538,
        kPrefMasterToPC = 539,
    };
    enum PortType { kPortUsb = 0, kPortUsbDetail = 1, kPortNetwork = 2 };
    // The stack's pages.
    enum StackPage { kPageNetwork = 0, kPageUsb = 1, kPageUsbDetail = 2 };

    SetupUpper(QWidget* parent, VornIMemAPI_tollan* memory);
    ~SetupUpper() override;

    // Sets every control from the preferences and fills the port lists.
    void loadPreferences();
    // Writes every control and the chosen ports into the preferences and makes
    // the editor core re-open its ports; true when it accepted them.
    bool applyPreferences();

    // The host's port lists were asked for and are not in yet.
    bool portListsPending() const { return m_portsPending; }

    // The chosen ports are usable; read before a synchronisation starts.
    bool portsEnabled = true;

    // The port type the controls show.
    int portType() const;
    // The label the popup's value selects, untrimmed.
    static QString popupLabel(const CVPopup_tollan* popup);

signals:
    void updatePortEnable();

public slots:
    void updatePortType();
    void setMasterOnOff(bool isOn);
    void setCurrentOnOff(bool isOn);
    void setVoiceOnOff(bool isOn);
    void setMasterDirection(bool isPC);
    void setCurrentDirection(bool isPC);
    void setVoiceDirection(bool isPC);
    void toggleMasterDirection();
    void toggleCurrentDirection();
    void toggleVoiceDirection();
    void portChanged(CVPopup_tollan* pVPopup);
    void dataPortChanged();

private:
    // Which list a remembered port is looked up in.
    enum class Lookup { AllInputs, UsbInputs, UsbOutputs, NetworkOutputs };

    IPrefsQuery* prefs() const;
    void fillPortList(CVPopup_tollan* popup, QStringList labels, int idPreference, int namePreference,
                      Lookup lookup);
    void fillUsbDeviceList();
    // The port popups from the port-name manager's lists.
    void fillPortLists();
    // The host's fresh lists are in: the manager's names, the core's ports and
    // the popups follow them.
    void takeRefreshedPorts();
    void fillAsyncList();
    void selectLabels(CVPopup_tollan* popup, const QStringList& labels, int index);
    void storePorts(IPrefsQuery* store);
    void storePort(IPrefsQuery* store, int index, const QStringList& names, const QUuid& id, int idPreference,
                   int namePreference);
    void showBand(CExpress* label, const QPixmap* icon, bool isOn);

    // All on the user-interface thread.
    VornIMemAPI_tollan* m_memory;
    QWidget* m_parent;
    std::unique_ptr<QPixmap> m_toInstrumentIcon;
    std::unique_ptr<QPixmap> m_toComputerIcon;
    const QPixmap* m_currentIcon = nullptr;
    const QPixmap* m_voiceIcon = nullptr;
    const QPixmap* m_masterIcon = nullptr;
    IMidiPortNameManager* m_portNames = nullptr;
    bool m_portListsShown = false;
    bool m_portsPending = false;
    // Popups the user chose in since they were filled: a refill keeps that choice.
    QList<CVPopup_tollan*> m_chosenByUser;
    bool m_filling = false;
    // Says why no port can be chosen when the system's MIDI cannot be reached.
    QLabel* m_systemLabel = nullptr;
};
