#pragma once
// The filter page of one element (of a drum voice, one drum key): filter type,
// cutoff, resonance or width, distance, gain, high-pass cutoff, key follow and
// the filter envelope. The form's widgets follow their parameters on their
// own; the page shows and hides them by filter type and voice type, sets the
// graph's curve and lights the handle of the control pointed at on the filter
// graph and on the envelope.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_ElementFilterTypeFEG.h"

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;

// What a filter type shows: the eight control groups (cutoff, cutoff velocity
// sensitivity, distance, resonance, resonance velocity sensitivity, cutoff key
// follow, high-pass cutoff, high-pass key follow), the graph's curve and the
// text over the resonance.
struct ElementFilterRule {
    std::array<bool, 8> shown{};
    int graphType = 0;
    const char* label = "";
    unsigned caption = 0; // the switch of the caption table's state it shows: the captions of what it shows
};
// The type is taken unsigned, so a negative one counts as above the last known.
ElementFilterRule elementFilterRule(bool drum, int filterType);

class ElementFilterTypeFEG : public CElementEditor_tollan, public Ui::ElementFilterTypeFEG {
    Q_OBJECT

public:
    explicit ElementFilterTypeFEG(MainEditorIEditorExtensions_tollan* owner);
    ~ElementFilterTypeFEG() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setPartElement(int part, int element) override;

    void registerTypeTarget(QWidget* widget, int handle);
    void registerTypeDialTarget(CPopupDial* dial, int handle);
    void registerFEGTarget(QWidget* widget, int handle);
    void registerFEGDialTarget(CPopupDial* dial, int handle);

private:
    // One spotlight per graph; the names below are the page's view of them.
    NS_MainEditor_tollan::SpotlightGroup m_typeGroup;
    NS_MainEditor_tollan::SpotlightGroup m_fegGroup;

public:
    int& typeSpotlight = m_typeGroup.spotlightPoint;
    QHash<QWidget*, int>& typeTargets = m_typeGroup.targetPoints;
    QList<QWidget*>& typeHovered = m_typeGroup.hoveredTargets;
    QList<QWidget*>& typePopups = m_typeGroup.openPopupTargets;
    int& fegSpotlight = m_fegGroup.spotlightPoint;
    QHash<QWidget*, int>& fegTargets = m_fegGroup.targetPoints;
    QList<QWidget*>& fegHovered = m_fegGroup.hoveredTargets;
    QList<QWidget*>& fegPopups = m_fegGroup.openPopupTargets;

protected slots:
    void widgetShowHide() override;
    void updateVoiceType() override;

private slots:
    void targetTypePopupOpened(CPopupDial* pDial);
    void targetTypePopupClosed(CPopupDial* pDial);
    void targetFEGPopupOpened(CPopupDial* pDial);
    void targetFEGPopupClosed(CPopupDial* pDial);
};
