#pragma once
// Value names shared by the parameter models, indexed by the value itself.
// Written by instrument/effects/tools/gen_value_names.py; edit the script, not this file.
#include "tollan_types.h"

namespace CMA_tollan {

constexpr UINT32 OffOnSwitchStringsSum = 2;
extern const char* const OffOnSwitchStrings[OffOnSwitchStringsSum];
constexpr UINT32 PanValueStringsSum = 129;
extern const char* const PanValueStrings[PanValueStringsSum];
constexpr UINT32 Value64StringsSum = 129;
extern const char* const Value64Strings[Value64StringsSum];
constexpr UINT32 ValuePlus1StringsSum = 128;
extern const char* const ValuePlus1Strings[ValuePlus1StringsSum];
constexpr UINT32 ValueDivision10StringsSum = 256;
extern const char* const ValueDivision10Strings[ValueDivision10StringsSum];
constexpr UINT32 PercentStringsSum = 201;
extern const char* const PercentStrings[PercentStringsSum];
constexpr UINT32 PercentOffset100StringsSum = 201;
extern const char* const PercentOffset100Strings[PercentOffset100StringsSum];
constexpr UINT32 InsertionConnectTypeStringsSum = 4;
extern const char* const InsertionConnectTypeStrings[InsertionConnectTypeStringsSum];

} // namespace CMA_tollan
