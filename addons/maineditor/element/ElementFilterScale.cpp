/*
 * Sets up the filter form and passes its widgets to the shared scaling page.
 */
#include "addons/maineditor/element/ElementFilterScale.h"

ElementFilterScale::ElementFilterScale(MainEditorIEditorExtensions_tollan* owner) : ElementScalePage(owner) {
    setupUi(this);
    // Keep the four lists in the same order: the third entry of each belongs to break point 3.
    addColumns(scaleGraph, {{breakPoint1, breakPoint2, breakPoint3, breakPoint4},
                            {textBreakPoint1, textBreakPoint2, textBreakPoint3, textBreakPoint4},
                            {breakPointLevel1, breakPointLevel2, breakPointLevel3, breakPointLevel4},
                            {textbreakPointLevel1, textbreakPointLevel2, textbreakPointLevel3,
                             textbreakPointLevel4}});
}

ElementFilterScale::~ElementFilterScale() = default;
