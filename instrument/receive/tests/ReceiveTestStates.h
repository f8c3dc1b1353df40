#pragma once
// The general states the receive tests switch between, and the names of the
// recording bridge's log they share.
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "services/statemachine/StateTypes.h"

namespace cma_receive_test {

using cma_convert_test::Bytes;
using cma_convert_test::Sent;
using cma_convert_test::SentKind;

inline constexpr UINT32 Voice = StmcSrv_tollan::StateTyp_GeneralVoice;
inline constexpr UINT32 Multi = StmcSrv_tollan::StateTyp_GeneralMulti;
inline constexpr UINT32 Demo = StmcSrv_tollan::StateTyp_GeneralDemo;
inline constexpr UINT32 NoState = StmcSrv_tollan::StateTyp_Void;

} // namespace cma_receive_test
