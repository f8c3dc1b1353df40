#pragma once
// The phasers' parameter storage: the editor-bound storage with nothing of its own.
#include "addons/effects/toolkit/ZVornParameterStorage.h"

class ZQRT_PhaserStorage : public ZVornParameterStorage {};
