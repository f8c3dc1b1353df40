#pragma once
// Value names shared by the parameter models, indexed by the value itself.
#include "instrument/model/ValueList.h"

namespace CMA_tollan {

CMA_TOLLAN_VALUE_LIST(OffOnSwitchStrings, 2)
CMA_TOLLAN_VALUE_LIST(PanValueStrings, 129)
CMA_TOLLAN_VALUE_LIST(Value64Strings, 129)
CMA_TOLLAN_VALUE_LIST(ValuePlus1Strings, 128)
CMA_TOLLAN_VALUE_LIST(ValueDivision10Strings, 256)
CMA_TOLLAN_VALUE_LIST(PercentStrings, 201)
CMA_TOLLAN_VALUE_LIST(PercentOffset100Strings, 201)
CMA_TOLLAN_VALUE_LIST(InsertionConnectTypeStrings, 4)

} // namespace CMA_tollan
