#pragma once
// Tests reach the window's private state only through this friend.
#include "addons/maineditor/shell/MainEditorWindow.h"

struct MainEditorWindowTestAccess {
    static void setLastCompareKind(MainEditorIEditorExtensions_tollan& window, int kind)
    {
        window.m_lastCompareKind = kind;
    }
    static int updateSuspendDepth(const MainEditorIEditorExtensions_tollan& window)
    {
        return window.m_updateSuspendDepth;
    }
};
