#pragma once
// The reverbs' parameter storage: the editor-bound storage with nothing of its own.
#include "addons/effects/toolkit/ZVornParameterStorage.h"

class ZQRT_ReverbStorage : public ZVornParameterStorage {};
