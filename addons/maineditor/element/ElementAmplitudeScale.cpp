/*
 * Hands the form's graph, dials and texts to the shared scaling page, which runs them.
 */
#include "addons/maineditor/element/ElementAmplitudeScale.h"

ElementAmplitudeScale::ElementAmplitudeScale(MainEditorIEditorExtensions_tollan* owner)
    : ElementScalePage(owner) {
    setupUi(this);
    // setupUi must come first, as it creates these widgets. The same place in all four lists
    // belongs to one break point.
    addColumns(ampScaleGraph, {{ampBreakPoint1, ampBreakPoint2, ampBreakPoint3, ampBreakPoint4},
                               {textAmpBreakPoint1, textAmpBreakPoint2, textAmpBreakPoint3, textAmpBreakPoint4},
                               {ampBreakPointLevel1, ampBreakPointLevel2, ampBreakPointLevel3, ampBreakPointLevel4},
                               {textAmpbreakPointLevel1, textAmpbreakPointLevel2, textAmpbreakPointLevel3,
                                textAmpbreakPointLevel4}});
}

ElementAmplitudeScale::~ElementAmplitudeScale() = default;
