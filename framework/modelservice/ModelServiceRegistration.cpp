// What the editor core tells the model service at start-up: which leaf serves
// which address and under which names, the inside values, the index-used and
// force-update addresses, display names and value texts.
#include "framework/modelservice/ModelServiceRegistration.h"

#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRegistration, "tollan.modelservice.registration")

SINT16 cut16(SINT32 value) {
    return static_cast<SINT16>(value);
}

} // namespace

// ---- Members -------------------------------------------------------------------------

void ModelServiceIMemAPI_tollan::addAssistantMap(const QString& blockName, const QString& parameterName,
                                                 SINT16 block, SINT16 parameter, SINT16 channel, void* node,
                                                 UINT32 index) {
    if (!node) {
        qCWarning(lcRegistration) << "addAssistantMap: null node for" << blockName << "/" << parameterName << block
                                  << parameter << channel << "; not registered";
        return;
    }
    // The task thread reads these tables under the API mutex. A block's leaves
    // mostly share one node, whose updater the last registration made: then the
    // lock is taken once.
    {
        ApiMutexScope lock(m_apiMutex.get());
        if (node == m_registeredUpdaterNode) {
            registerNamedAddress(blockName, parameterName, block, parameter);
            registerLeaf(block, parameter, channel, node, index);
            return;
        }
    }
    addLeafUpdater(node);
    ApiMutexScope lock(m_apiMutex.get());
    registerNamedAddress(blockName, parameterName, block, parameter);
    registerLeaf(block, parameter, channel, node, index);
}

void ModelServiceIMemAPI_tollan::addAssistantLeaf(SINT16 block, SINT16 parameter, SINT16 channel, void* node,
                                                  UINT32 index) {
    if (!node) {
        qCWarning(lcRegistration) << "addAssistantLeaf: null node for" << block << parameter << channel
                                  << "; not registered";
        return;
    }
    {
        ApiMutexScope lock(m_apiMutex.get());
        if (node == m_registeredUpdaterNode) {
            registerLeaf(block, parameter, channel, node, index);
            return;
        }
    }
    addLeafUpdater(node);
    ApiMutexScope lock(m_apiMutex.get());
    registerLeaf(block, parameter, channel, node, index);
}

void ModelServiceIMemAPI_tollan::addAssistantLeaves(SINT16 block, SINT16 channel,
                                                    const TAssistantLeaf* leaves, std::size_t count) {
    // Each node's updater first, then the leaves under the mutex once.
    std::vector<void*> nodes(count);
    for (std::size_t i = 0; i < count; ++i)
        nodes[i] = leaves[i].node;
    addLeafUpdaters(nodes.data(), count);
    ApiMutexScope lock(m_apiMutex.get());
    for (std::size_t i = 0; i < count; ++i) {
        if (leaves[i].node) {
            registerLeaf(block, leaves[i].parameter, channel, leaves[i].node, leaves[i].index);
            continue;
        }
        qCWarning(lcRegistration) << "addAssistantLeaf: null node for" << block << leaves[i].parameter
                                  << channel << "; not registered";
    }
}

void ModelServiceIMemAPI_tollan::registerLeaf(SINT16 block, SINT16 parameter, SINT16 channel, void* node,
                                              UINT32 index) {
    m_leaves.set(block, parameter, channel, TMemLeaf{node, index});
    ++m_insideGeneration;
    // The first address of a leaf stays the one its notifications name.
    if (!leafSlot(node, index))
        addLeafSlot(node, index).address = IMemAPI::TSingleBaseAddress{block, channel, parameter};
}

void ModelServiceIMemAPI_tollan::addLeafUpdater(void* node) {
    if (!node)
        return;
    bool subscribeNode = false;
    {
        ApiMutexScope lock(m_apiMutex.get());
        // A block's leaves mostly share one node: it was seen by the last call.
        if (node == m_registeredUpdaterNode)
            return;
        const bool known = m_updaterNodeSet.contains(node);
        subscribeNode = m_assistant && !known;
        if (subscribeNode) {
            m_updaterNodes.append(node);
            m_updaterNodeSet.insert(node);
        }
        if (known || subscribeNode)
            m_registeredUpdaterNode = node;
    }
    // Subscribing talks to the model, whose updates take the API mutex: never
    // while holding it.
    if (subscribeNode)
        m_assistant->addUpdater(node);
}

void ModelServiceIMemAPI_tollan::addLeafUpdaters(void* const* nodes, std::size_t count) {
    // Noted under the mutex as addLeafUpdater does, subscribed outside it.
    std::vector<void*> subscribe;
    {
        ApiMutexScope lock(m_apiMutex.get());
        for (std::size_t i = 0; i < count; ++i) {
            void* const node = nodes[i];
            if (!node || node == m_registeredUpdaterNode) continue;
            const bool known = m_updaterNodeSet.contains(node);
            if (m_assistant && !known) {
                m_updaterNodes.append(node);
                m_updaterNodeSet.insert(node);
                subscribe.push_back(node);
            }
            if (known || m_assistant) m_registeredUpdaterNode = node;
        }
    }
    for (void* node : subscribe)
        m_assistant->addUpdater(node);
}

void ModelServiceIMemAPI_tollan::addInsideValMap(const QString& blockName, const QString& parameterName,
                                                 SINT16 block, SINT16 parameter, SINT16 channel, SINT32 minimum,
                                                 SINT32 maximum, SINT32 defaultValue) {
    ApiMutexScope lock(m_apiMutex.get());
    registerNamedAddress(blockName, parameterName, block, parameter);
    m_insideMinimum(block, parameter, channel) = minimum;
    m_insideMaximum(block, parameter, channel) = maximum;
    m_insideDefault(block, parameter, channel) = defaultValue;
    m_insideCurrent(block, parameter, channel) = defaultValue;
    ++m_insideGeneration;
}

void ModelServiceIMemAPI_tollan::addNamedAddressMap(const QString& blockName, const QString& parameterName,
                                                    SINT16 block, SINT16 parameter) {
    ApiMutexScope lock(m_apiMutex.get());
    registerNamedAddress(blockName, parameterName, block, parameter);
}

// ---- Registration fast paths ---------------------------------------------------------
// Start-up registers a block's parameters one after another: the block's name
// table and its name are looked up once, not once per parameter. The cached
// table lives inside the outer hash, which only this function grows and
// nothing shrinks; a shared outer hash is never written through it.

void ModelServiceIMemAPI_tollan::registerNamedAddress(const QString& blockName, const QString& parameterName,
                                                      SINT16 block, SINT16 parameter) {
    // An empty name could only ever be matched by a malformed text.
    if (!blockName.isEmpty() && blockName != m_registeredBlockName) {
        if (!m_blockNames.contains(blockName))
            m_blockNames.insert(blockName, block);
        m_registeredBlockName = blockName;
    }
    if (parameterName.isEmpty())
        return;
    if (!m_registeredNames || block != m_registeredNamesBlock || !m_parameterNames.isDetached()) {
        // The block left behind is done for now (the pointer still holds: nothing
        // was inserted since).
        if (m_registeredNames && m_parameterNames.isDetached())
            shareParameterNames(*m_registeredNames);
        m_registeredNames = &m_parameterNames[block];
        m_registeredNamesBlock = block;
    }
    // A table shared with other blocks is looked up without writing first, so
    // that it is copied only for a name it lacks.
    QHash<QString, SINT16>& names = *m_registeredNames;
    if (names.isDetached()) {
        const qsizetype known = names.size();
        SINT16& number = names[parameterName];
        if (names.size() != known)
            number = parameter;
    } else if (!std::as_const(names).contains(parameterName)) {
        names.insert(parameterName, parameter);
    }
}

void ModelServiceIMemAPI_tollan::shareParameterNames(QHash<QString, SINT16>& names) {
    // Blocks side by side (elements, insertion blocks, parts) have the same
    // names: their tables share one copy, which a later write detaches.
    // Side by side blocks come one after another: the latest tables first.
    for (auto known = m_sharedParameterNames.crbegin(); known != m_sharedParameterNames.crend(); ++known) {
        if (known->size() == names.size() && *known == names) {
            names = *known;
            return;
        }
    }
    m_sharedParameterNames.append(names);
}

void ModelServiceIMemAPI_tollan::addParamNameMap(SINT16 block, SINT16 parameter, const char* name) {
    ApiMutexScope lock(m_apiMutex.get());
    m_displayNames[block][parameter] = name;
}

void ModelServiceIMemAPI_tollan::addInsideValNameMap(SINT16 block, SINT16 parameter, TInsideValNameFunc function) {
    ApiMutexScope lock(m_apiMutex.get());
    m_insideTextFunctions[block][parameter] = function;
}

void ModelServiceIMemAPI_tollan::addForceUpdateMap(SINT16 block, SINT16 parameter, SINT16 channel) {
    ApiMutexScope lock(m_apiMutex.get());
    m_forceUpdate(block, parameter, channel) = true;
}

void ModelServiceIMemAPI_tollan::addIndexUsedMap(SINT16 block, SINT16 parameter, SINT16 channel) {
    ApiMutexScope lock(m_apiMutex.get());
    m_indexUsed(block, parameter, channel) = true;
}

// ---- Exported functions ------------------------------------------------------------------

void addAssistantMap(ModelServiceIMemAPI_tollan* api, const char* blockName, const char* parameterName,
                     SINT32 block, SINT32 parameter, SINT32 channel, void* node, UINT32 index) {
    if (api)
        api->addAssistantMap(QString::fromLatin1(blockName), QString::fromLatin1(parameterName), cut16(block),
                             cut16(parameter), cut16(channel), node, index);
}

void addInsideValMap(ModelServiceIMemAPI_tollan* api, const char* blockName, const char* parameterName,
                     SINT32 block, SINT32 parameter, SINT32 channel, SINT32 minimum, SINT32 maximum,
                     SINT32 defaultValue) {
    if (api)
        api->addInsideValMap(QString::fromLatin1(blockName), QString::fromLatin1(parameterName), cut16(block),
                             cut16(parameter), cut16(channel), minimum, maximum, defaultValue);
}

void addParamNameMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, const char* name) {
    if (api)
        api->addParamNameMap(cut16(block), cut16(parameter), name);
}

void addInsideValNameMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter,
                         ModelServiceIMemAPI_tollan::TInsideValNameFunc function) {
    if (api)
        api->addInsideValNameMap(cut16(block), cut16(parameter), function);
}

void addForceUpdateMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, SINT32 channel) {
    if (api)
        api->addForceUpdateMap(cut16(block), cut16(parameter), cut16(channel));
}

void addIndexUsedMap(ModelServiceIMemAPI_tollan* api, SINT32 block, SINT32 parameter, SINT32 channel) {
    if (api)
        api->addIndexUsedMap(cut16(block), cut16(parameter), cut16(channel));
}

void updateLeaf(ModelServiceIMemAPI_tollan* api, void* node, UINT32 index) {
    if (api)
        api->updateLeaf(node, static_cast<int>(index));
}

void initializeLeaves(ModelServiceIMemAPI_tollan* api, void* node) {
    if (api)
        api->initializeLeaves(node);
}
