#pragma once
// The flanger's page widget: builds its model, core and panel; on the chorus
// block (block kind 1) the panel hides its Mix controls.
#include "addons/effects/page/QrtEditor.h"

class ZQRT_FlangerEditor;

class QrtFlangerEditor : public QrtEditor {
public:
    QrtFlangerEditor(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {},
                     int blockKind = 0);
    ~QrtFlangerEditor() override;

    ZQRT_FlangerEditor* flangerPanel() const;
};
