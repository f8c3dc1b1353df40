#pragma once
// The compressor's page widget: builds its model, core and panel; the only
// effect page with two meters, and one whose "Meter" choice restarts them.
#include "addons/effects/page/QrtEditor.h"

class ZQRT_Comp300Editor;

class QrtComp300Editor : public QrtEditor {
public:
    QrtComp300Editor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                     int blockKind = 0);
    ~QrtComp300Editor() override;

    // 31 meter frames: raw 0..30 select one each, higher values the top one.
    float meterLevel(int raw) override;
    // A new meter kind restarts the meter notifier.
    void parameterChanged(int index, int value) override;

    ZQRT_Comp300Editor* compPanel() const;
};
