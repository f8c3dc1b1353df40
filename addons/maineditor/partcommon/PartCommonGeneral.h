#pragma once
// The general page of one part: voice name and categories, part settings,
// micro tuning, the part EQ, limits, portamento, envelope times, filter and
// output. The form's widgets follow their parameters on their own; the page
// shows and hides them by mode, voice type and output select, builds the micro
// tuning list, names the chosen user tuning and lights the EQ band pointed at.
// User-interface thread only.
#include "addons/maineditor/shell/Editor.h"
#include "addons/maineditor/shell/EqHandleInfo.h"
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "ui_PartCommonGeneral.h"

#include <array>

class CPopupDial_tollan;
using CPopupDial = CPopupDial_tollan;

class PartCommonGeneral : public CPartEditor_tollan, public Ui::PartCommonGeneral {
    Q_OBJECT

public:
    static constexpr int kBandCount = 3;
    // Scale offsets from the scale's minimum that have a root note.
    static constexpr std::array<int, 21> kRootTable = {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1,
                                                       1, 1, 0, 0, 0, 0, 0, 0, 0, 0};

    explicit PartCommonGeneral(MainEditorIEditorExtensions_tollan* owner);
    ~PartCommonGeneral() override;

    // The band markers, made on first use.
    static const std::array<EqHandleInfo, kBandCount>& bandIndicatorTable();

    void setMemAPI(IMemAPI* memory) override;
    // A bulk or a recall: the tuning name is read again.
    void refresh() override;
    void setPart(int part) override;
    QStringList copyExcludeList() override;
    QStringList pasteExcludeList() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void registerBandTarget(QWidget* widget, int band);
    void registerBandDialTarget(CPopupDial* dial, int band);

    CSimpleNotifier_tollan* microTuningScaleNotifier = nullptr;
    CSimpleNotifier_tollan* microTuningNameNotifier = nullptr;
    CExpress* bandIndicator = nullptr;

private:
    // The page's EQ spotlight; the names below are the page's view of it.
    NS_MainEditor_tollan::SpotlightGroup m_bandGroup;

public:
    int& bandSpotlight = m_bandGroup.spotlightPoint;
    QHash<QWidget*, int>& bandTargets = m_bandGroup.targetPoints;
    QList<QWidget*>& bandHovered = m_bandGroup.hoveredTargets;
    QList<QWidget*>& bandPopups = m_bandGroup.openPopupTargets;

public slots:
    void widgetShowHide() override;
    void updateMode() override;
    void updateVoiceType() override;
    void updateMicroTuningScale();
    void showStateHandle(int band);
    void targetPopupOpened(CPopupDial* pDial);
    void targetPopupClosed(CPopupDial* pDial);

private:
    void updateBandSpotlight();

    // True while updateMicroTuningScale moves the name notifier to the chosen
    // tuning's block.
    bool m_movingNameNotifier = false;
};
