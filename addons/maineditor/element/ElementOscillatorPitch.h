#pragma once
// The oscillator and pitch page of one element (of a drum voice, one drum key):
// wave, limits, routing, tuning, pitch key follow and pitch envelope. The form's
// widgets follow their parameters on their own; the page writes the wave line
// and its information text, shows and hides controls by voice type, mode,
// tempo sync and routing, lights the routing arrows while the element is on and
// the pitch envelope handle of the control pointed at.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_ElementOscillatorPitch.h"

#include <QPixmap>
#include <QString>

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;
class CSimpleNotifier_tollan;
class VornIMemAPI_tollan;

// A model wave name "code:name" taken apart: the text after the last colon is
// the name; the first field, when there is more than one, the category code.
struct ElementWaveNameParts {
    QString name;
    bool hasCode = false;
    unsigned code = 0; // 0 when the first field is no decimal number
    unsigned category() const { return code >> 4; }
};
ElementWaveNameParts elementSplitWaveName(const QString& fullName);
// The category text the wave line shows: "--" without a code, else the model's
// name of the category (empty when it has none).
QString elementWaveCategoryText(const ElementWaveNameParts& parts, const VornIMemAPI_tollan* memory);
// "C#0" for drum key 1; empty outside the 73 keys.
QString elementDrumKeyNote(int key);
// The first line of the wave information text, without its line feed.
QString elementTitleLine(bool voiceMode, bool drum, int part, int element);

class ElementOscillatorPitch : public CElementEditor_tollan, public Ui::ElementOscillatorPitch {
    Q_OBJECT

public:
    static constexpr int kDrumKeyCount = 73;

    explicit ElementOscillatorPitch(MainEditorIEditorExtensions_tollan* owner);
    ~ElementOscillatorPitch() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setMemAPI(IMemAPI* memory) override;
    void refresh() override;
    QStringList pasteExcludeList() override;
    void setPartElement(int part, int element) override;

    void registerTarget(QWidget* widget, int handle);
    void registerDialTarget(CPopupDial* dial, int handle);
    void updateSpotlight();

    // The text the wave line hands the window, as last built.
    const QString& waveInfoText() const { return m_waveInfoText; }

    // Children of the page once it has its memory; null before.
    CSimpleNotifier_tollan* waveSelectNotifier = nullptr;
    CSimpleNotifier_tollan* waveNumberNotifier = nullptr;
    CSimpleNotifier_tollan* partOutputNotifier = nullptr;
    CSimpleNotifier_tollan* elementOutNotifier = nullptr;
    CSimpleNotifier_tollan* elementSwitchNotifier = nullptr;
    CSimpleNotifier_tollan* insertionSwitchNotifier = nullptr;
    int partOutputSelect = 0;
    int elementOut = 0;
    bool elementSwitchOn = false;
    // Green, blue and orange, for buttons A, B and thru.
    std::array<QPixmap, 3> outArrowOff;
    std::array<QPixmap, 3> outArrowOn;

private:
    // The pitch envelope's spotlight; the names below are the page's view of it.
    NS_MainEditor_tollan::SpotlightGroup m_group;
    QString m_waveInfoText;

public:
    int& spotlight = m_group.spotlightPoint;
    QHash<QWidget*, int>& spotlightTargets = m_group.targetPoints;
    QList<QWidget*>& hovered = m_group.hoveredTargets;
    QList<QWidget*>& openPopups = m_group.openPopupTargets;

protected slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;

private slots:
    void updateWave();
    void showWaveLibrary();
    void partOutputSelectChanged(int output);
    void elementOutChanged(int value);
    void elementSwChanged(int value);
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);
};
