#pragma once
// The multi's master effect and five-band master EQ: the effect's switch above
// its detail panel, the EQ curve with the shape buttons of the
// lowest and highest band and a dial and number for each band's frequency,
// gain and Q. The control under the pointer, or the dial whose enlarged pop-up
// is open, lights its band on the curve and shows the band's marker below it.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/EqHandleInfo.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_MultiCommonMasterFXEQ.h"

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;
class EffectParamMaster;

class MultiCommonMasterFXEQ : public CEditor, public Ui::MultiCommonMasterFXEQ {
    Q_OBJECT

public:
    static constexpr int kBandCount = 5;

    explicit MultiCommonMasterFXEQ(MainEditorIEditorExtensions_tollan* owner);
    ~MultiCommonMasterFXEQ() override;

    // The band markers, made on first use (a pixmap needs the GUI application).
    static const std::array<EqHandleInfo, kBandCount>& eqHandleTable();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setMemAPI(IMemAPI* memory) override;

    void addSpotlightTarget(QWidget* control, int band);
    void addSpotlightPopupTarget(CPopupDial* dial, int band);
    void updateSpotlight();

    // The master effect's detail panel, a child of masterFXBackground (which
    // owns it), handed the memory with the page.
    EffectParamMaster* masterEffectPanel = nullptr;
    // The 5 x 5 band marker, hidden until a band is pointed at.
    CExpress* bandMarker = nullptr;

private:
    NS_MainEditor_tollan::SpotlightGroup m_spotlight;

public:
    int& spotlightPoint = m_spotlight.spotlightPoint;
    QHash<QWidget*, int>& targetPoints = m_spotlight.targetPoints;
    QList<QWidget*>& hoveredTargets = m_spotlight.hoveredTargets;
    QList<QWidget*>& openPopupTargets = m_spotlight.openPopupTargets;

public slots:
    void widgetShowHide() override;
    void showStateHandle(int band);
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);
};
