#pragma once
// The common LFO page of one part: wave, free or tempo-synchronised speed,
// delay, fade-in, hold and fade-out, phase and the elements' phase offsets, the
// three destination sets and the user LFO's steps. The form's widgets follow
// their parameters on their own; the page shows and hides them by voice type,
// sync, step count and destination, feeds the LFO graph, wires the template
// buttons and lights the graph handle of the time control pointed at.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_PartCommonLFO.h"

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;

class PartCommonLFO : public CPartEditor_tollan, public Ui::PartCommonLFO {
    Q_OBJECT

public:
    static constexpr int kStepCount = 16;
    // Destination values above this one are element destinations.
    static constexpr int kLastCommonDestination = 31;
    // What a template button is called in the information panel, in the order
    // the texts are registered.
    struct TemplateText {
        COnOffButton_tollan* Ui_PartCommonLFO::*button;
        const char* text;
    };
    static const std::array<TemplateText, 8>& templateTexts();

    explicit PartCommonLFO(MainEditorIEditorExtensions_tollan* owner);
    ~PartCommonLFO() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setMemAPI(IMemAPI* memory) override;
    void setPart(int part) override;

    void registerTarget(QWidget* widget, int handle);
    void registerDialTarget(CPopupDial* dial, int handle);

    // textUserLFO1 to textUserLFO16; the first step-count of them are shown.
    QList<CTextSlider_tollan*> stepTexts;

private:
    // The graph's spotlight; the names below are the page's view of it.
    NS_MainEditor_tollan::SpotlightGroup m_group;

public:
    int& spotlight = m_group.spotlightPoint;
    QHash<QWidget*, int>& spotlightTargets = m_group.targetPoints;
    QList<QWidget*>& hovered = m_group.hoveredTargets;
    QList<QWidget*>& openPopups = m_group.openPopupTargets;

protected slots:
    void widgetShowHide() override;
    void updateVoiceType() override;
    // The destinations' names and ranges follow the insertion effect types.
    void updateInsertionParam();

private slots:
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);

private:
    void rereadDestinations();

    // Made for the current memory; released before another is bound.
    std::array<CSimpleNotifier_tollan*, 2> insertionTypeNotifiers{};
};
