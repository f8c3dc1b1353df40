#pragma once
// The LFO and EQ page of one element: the element LFO's wave, key-on sync,
// speed, modulation depths, delay and fade-in with its graph, and the element's
// two-band EQ with its curve. The form's widgets follow their parameters on
// their own; the page shows and hides them by EQ type and voice type, sets the
// first band's frequency range and lights the graph handle or EQ band of the
// control pointed at, with a marker above the band's column.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/EqHandleInfo.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_ElementLFOEQ.h"

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;

// What an EQ type shows and the first band's frequency range it sets.
struct ElementEqRule {
    bool firstBand = false;
    bool secondBand = false;
    bool resonance = false;
    // Types without a range of their own leave the curve's as it was.
    bool customRange = false;
    int minimum = 0;
    int maximum = 0;
};
ElementEqRule elementEqRule(int eqType);

class ElementLFOEQ : public CElementEditor_tollan, public Ui::ElementLFOEQ {
    Q_OBJECT

public:
    static constexpr int kBandCount = 2;

    explicit ElementLFOEQ(MainEditorIEditorExtensions_tollan* owner);
    ~ElementLFOEQ() override;

    // The band markers, made on first use (a pixmap needs the GUI application).
    static const std::array<EqHandleInfo, kBandCount>& eqHandleTable();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setPartElement(int part, int element) override;

    void addLFOSpotlightTarget(QWidget* widget, int point);
    void addLFOSpotlightPopupTarget(CPopupDial* dial, int point);
    void addEQSpotlightTarget(QWidget* widget, int band);
    void addEQSpotlightPopupTarget(CPopupDial* dial, int band);

    CExpress* bandMarker = nullptr;

private:
    // One spotlight per graph; the names below are the page's view of them.
    NS_MainEditor_tollan::SpotlightGroup m_lfoGroup;
    NS_MainEditor_tollan::SpotlightGroup m_eqGroup;

public:
    int& lfoSpotlightPoint = m_lfoGroup.spotlightPoint;
    QHash<QWidget*, int>& lfoTargetPoints = m_lfoGroup.targetPoints;
    QList<QWidget*>& lfoHoveredTargets = m_lfoGroup.hoveredTargets;
    QList<QWidget*>& lfoOpenPopupTargets = m_lfoGroup.openPopupTargets;
    int& eqSpotlightPoint = m_eqGroup.spotlightPoint;
    QHash<QWidget*, int>& eqTargetPoints = m_eqGroup.targetPoints;
    QList<QWidget*>& eqHoveredTargets = m_eqGroup.hoveredTargets;
    QList<QWidget*>& eqOpenPopupTargets = m_eqGroup.openPopupTargets;

protected slots:
    void widgetShowHide() override;
    void updateVoiceType() override;

public slots:
    void showStateHandle(int band);

private slots:
    void targetLFOPopupOpened(CPopupDial* pDial);
    void targetLFOPopupClosed(CPopupDial* pDial);
    void targetEQPopupOpened(CPopupDial* pDial);
    void targetEQPopupClosed(CPopupDial* pDial);
};
