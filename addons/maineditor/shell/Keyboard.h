#pragma once
// The keyboard panel along the bottom of the main editor window: plays the
// current part from the on-screen keyboard, shows the notes the instrument
// plays, and carries the part's knob pages, arpeggio, audition, controller-set
// lamps, quick and audio setups and the MIDI monitor switch.
#include "ui_Keyboard.h"
#include "widgets/BgFrame.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <vector>

class IMemAPI;
class MainEditorIEditorExtensions_tollan;
class QLabel;
class QShowEvent;
class TMemProxy_tollan;
class VornIMemAPI_tollan;
class CSimpleNotifier_tollan;

namespace NS_MainEditor_tollan {
extern const QString kDrumKeyInfoText;
extern const QString kQuickSetupInfoTitle;
extern const QString kHardwareUtilityInfoText;
extern const QString kVnetMonitorInfoTitle;
extern const QString kMidiMonitorInfoTitle;
extern const QString kInfoIndent;
extern const QString kInfoSeparator;
} // namespace NS_MainEditor_tollan

class Keyboard : public CBgFrame_tollan, public Ui::Keyboard {
    Q_OBJECT

public:
    Keyboard(QWidget* parent, MainEditorIEditorExtensions_tollan* owner);
    ~Keyboard() override;

    void setMemAPI(IMemAPI* memory);
    // Called on the MIDI receive thread; handed on to the keyboard unchanged.
    void receiveNoteOn(int channel, int note, int velocity);
    void receiveNoteOff(int channel, int note, int velocity);
    void allNoteOff();
    void getMidiMonitorSwitch(bool& on) const;
    void setMidiMonitorSwitch(bool on);

    void initializeKey() { initializeDrumKey(false); }
    void initializeKeyWithWave() { initializeDrumKey(true); }
    void initializeDrumKey(bool withWave);
    // Whether the drum-key menu may initialise the key at that screen
    // position; that key then becomes the selected drum key.
    bool canDrumInitialize(const QPoint& globalPosition);

    // The information text this panel last gave the window for a proxy.
    QString infoText(TMemProxy_tollan* proxy) const;

public slots:
    void setPart(int part);
    void compareMode(bool on);
    void voiceMode(bool on);
    void phraseLibraryOpen(bool on);
    void selectFunction(int function);
    void ctrlSetSourceChanged(int ctrlSetNum, int source);
    void ctrlSetDestinationChanged(int ctrlSetNum, int destination);
    void ctrlSet1SourceChanged(int source) { ctrlSetSourceChanged(0, source); }
    void ctrlSet2SourceChanged(int source) { ctrlSetSourceChanged(1, source); }
    void ctrlSet3SourceChanged(int source) { ctrlSetSourceChanged(2, source); }
    void ctrlSet4SourceChanged(int source) { ctrlSetSourceChanged(3, source); }
    void ctrlSet5SourceChanged(int source) { ctrlSetSourceChanged(4, source); }
    void ctrlSet6SourceChanged(int source) { ctrlSetSourceChanged(5, source); }
    void ctrlSet1DestinationChanged(int destination) { ctrlSetDestinationChanged(0, destination); }
    void ctrlSet2DestinationChanged(int destination) { ctrlSetDestinationChanged(1, destination); }
    void ctrlSet3DestinationChanged(int destination) { ctrlSetDestinationChanged(2, destination); }
    void ctrlSet4DestinationChanged(int destination) { ctrlSetDestinationChanged(3, destination); }
    void ctrlSet5DestinationChanged(int destination) { ctrlSetDestinationChanged(4, destination); }
    void ctrlSet6DestinationChanged(int destination) { ctrlSetDestinationChanged(5, destination); }
    void keyboardOn(int key, int velocity);
    void keyboardOff(int key, int velocity);
    void quickSetup(int setupType);
    void quickSetup1() { quickSetup(0); }
    void quickSetup2() { quickSetup(1); }
    void quickSetup3() { quickSetup(2); }
    void audioSetup(int setupType);
    void audioSetup1() { audioSetup(0); }
    void audioSetup2() { audioSetup(1); }
    void audioSetup3() { audioSetup(2); }
    void updateSelectQuickSetup(int selected);
    void updateSelectAudioSetup(int selected);
    void onlineChanged(int state);
    void updateOutputSelect(int value);
    void changeMidiMoniterSwitch(bool on);
    void updateQuickSetupSetting();
    void updateAuditionPhrase(int phrase);
    void updateVoiceChange(bool force);
    void updateVoiceChange() { updateVoiceChange(false); }

private slots:
    void updateTempo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend struct KeyboardPanelTestAccess;

    VornIMemAPI_tollan* vorn() const;
    int readParam(short block, short parameter, short part) const;
    // Sends one note message; key, velocity and channel are kept 7-bit / 4-bit.
    void writeNote(unsigned status, int channel, int key, int velocity);
    int noteVelocity(int velocity) const;
    void applyVisibility();
    // The audition switch while on line, and the pictures that caption it then.
    void showAudition();
    void giveInfoText(TMemProxy_tollan* proxy, const QString& text);
    void takeInfoText(TMemProxy_tollan* proxy);
    QPixmap quickSetupImage(int number, const QString& name) const;

    MainEditorIEditorExtensions_tollan* m_owner;
    IMemAPI* m_memAPI = nullptr;
    int m_part = 0;
    // The part the controls are bound to with m_memAPI; -1 until bound.
    int m_boundPart = -1;
    bool m_voiceMode = false;
    bool m_online = false;
    bool m_drumMode = false;
    bool m_inSetPart = false;
    bool m_noteSounding = false;
    int m_noteChannel = 0;
    int m_soundingNote = 0;
    QObject* m_editorFilter = nullptr;
    QObject* m_drumKeyFilter = nullptr;
    bool m_drumKeyFilterInstalled = false;
    QLabel* m_compareCover1 = nullptr;
    QLabel* m_compareCover2 = nullptr;
    QPixmap m_lampPixmap;
    std::vector<bool> m_ctrlSetLampOn;
    std::vector<int> m_ctrlSetSource;
    CSimpleNotifier_tollan* m_knobFunctionNotifier = nullptr;
    QList<CSimpleNotifier_tollan*> m_ctrlSetSourceNotifiers;
    QList<CSimpleNotifier_tollan*> m_ctrlSetDestinationNotifiers;
    CSimpleNotifier_tollan* m_outputSelectNotifier = nullptr;
    CSimpleNotifier_tollan* m_voiceChangeNotifier = nullptr;
    CSimpleNotifier_tollan* m_tempoSourceNotifier = nullptr;
    CSimpleNotifier_tollan* m_midiSyncNotifier = nullptr;
    // The rest made for the current memory; released before another is bound.
    QList<CSimpleNotifier_tollan*> m_memoryNotifiers;
    bool m_tempoExternal = false;
    QHash<TMemProxy_tollan*, QString> m_infoTexts;
};
