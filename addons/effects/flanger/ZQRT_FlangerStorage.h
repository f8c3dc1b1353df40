#pragma once
// The flanger's parameter storage: the editor-bound storage with nothing of its own.
#include "addons/effects/toolkit/ZVornParameterStorage.h"

class ZQRT_FlangerStorage : public ZVornParameterStorage {};
