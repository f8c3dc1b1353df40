#pragma once
// The EQ panel, 312 x 166: a grid of fourteen dials, each with a
// drag-editable value field; the output dial is drawn without background.
#include "addons/effects/toolkit/ZOldGuiEditor.h"

class ZQRT_EQ500Editor : public ZOldGuiEditor {
public:
    static constexpr SINT32 kWidth = 312;
    static constexpr SINT32 kHeight = 166;

    explicit ZQRT_EQ500Editor(ZEditorWrapper* wrapper);
    ~ZQRT_EQ500Editor() override;

    void createContents() override;
};
