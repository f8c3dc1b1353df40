#pragma once
// The filter cutoff scaling page of one element: a curve of four break points with
// their offsets, as a graph over a row of break point dials and a row of offset
// dials, each with its text (see ElementScalePage).
// User-interface thread only.
#include "addons/maineditor/element/ElementScalePage.h"
#include "ui_ElementFilterScale.h"

class ElementFilterScale : public NS_MainEditor_tollan::ElementScalePage, public Ui::ElementFilterScale {
    Q_OBJECT

public:
    explicit ElementFilterScale(MainEditorIEditorExtensions_tollan* owner);
    ~ElementFilterScale() override;

private slots:
    void targetPopupOpened(CPopupDial* pDial) { popupOpened(pDial); }
    void targetPopupClosed(CPopupDial* pDial) { popupClosed(pDial); }
};
