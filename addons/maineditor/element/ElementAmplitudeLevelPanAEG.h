#pragma once
// The amplitude page of one element (of a drum voice, one drum key): level and
// velocity response, pan, level key follow and the amplitude envelope over the
// element's filter and pitch envelopes. The form's widgets follow their
// parameters on their own; the page shows the drum subset for a drum voice,
// hides the pan controls outside voice mode while the part's voice pan switch
// is off, shows sustain time with the half damper, and lights the envelope
// point of the control pointed at.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_ElementAmplitudeLevelPanAEG.h"

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;
class CSimpleNotifier_tollan;

class ElementAmplitudeLevelPanAEG : public CElementEditor_tollan, public Ui::ElementAmplitudeLevelPanAEG {
    Q_OBJECT

public:
    explicit ElementAmplitudeLevelPanAEG(MainEditorIEditorExtensions_tollan* owner);
    ~ElementAmplitudeLevelPanAEG() override;

    void setMemAPI(IMemAPI* memory) override;
    void setPartElement(int part, int element) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void addSpotlightTarget(QWidget* control, int point);
    void addSpotlightPopupTarget(CPopupDial* dial, int point);
    void updateSpotlight();

    // The part's "kVoicePanOnOff", a child of the page once it has its memory.
    CSimpleNotifier_tollan* voicePanNotifier = nullptr;

private:
    NS_MainEditor_tollan::SpotlightGroup m_group;

public:
    int& spotlightPoint = m_group.spotlightPoint;
    QHash<QWidget*, int>& targetPoints = m_group.targetPoints;
    QList<QWidget*>& hoveredTargets = m_group.hoveredTargets;
    QList<QWidget*>& openPopupTargets = m_group.openPopupTargets;

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;

private slots:
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);
};
