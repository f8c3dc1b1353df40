#pragma once
// The EQ's parameter storage: the editor-bound storage with nothing of its own.
#include "addons/effects/toolkit/ZVornParameterStorage.h"

class ZQRT_EQ500Storage : public ZVornParameterStorage {};
