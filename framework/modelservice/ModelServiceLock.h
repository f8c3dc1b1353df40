#pragma once
// The model service holds its API mutex through the interface layer's scope:
// both layers' scopes see each other, so a nested one takes no lock of its own.
#include "framework/memapi/ApiMutexScope.h"

using ModelServiceApiLock = ApiMutexScope;
