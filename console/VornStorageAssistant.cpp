#include "console/VornStorageAssistant.h"

CVornStorageAssistant::CVornStorageAssistant(ContSrv_tollan::Server* server, CMA_tollan::Assistant* assistant,
                                             CBridgeToIMemAPI* bridge)
    : m_server(server), m_assistant(assistant), m_bridge(bridge) {}

CVornStorageAssistant::~CVornStorageAssistant() = default;
