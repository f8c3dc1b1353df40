#pragma once
// The only code of the model service that touches model nodes: it tells the
// kind of node a leaf lives in and calls the matching model operation, and it
// owns the five updaters through which stored changes reach the owner.
// The editor core derives its own assistant and overrides some operations.
#include "framework/modelservice/MemLeaf.h"
#include "tollan_types.h"

#include <QByteArray>

#include <memory>

class ModelServiceIMemAPI_tollan;
template <class T, bool Indexed> class ModelServiceAssistantNumberUpdater;
using ModelServiceAssistantUpdaterLeafUINT8 = ModelServiceAssistantNumberUpdater<unsigned char, false>;
using ModelServiceAssistantUpdaterLeavesUINT8 = ModelServiceAssistantNumberUpdater<unsigned char, true>;
using ModelServiceAssistantUpdaterLeafUINT16 = ModelServiceAssistantNumberUpdater<unsigned short, false>;
using ModelServiceAssistantUpdaterLeavesUINT16 = ModelServiceAssistantNumberUpdater<unsigned short, true>;
class ModelServiceAssistantUpdaterLeafString;

class ModelServiceAssistant_tollan {
public:
    // Values and results are unsigned 32-bit; 0xFFFFFFFF stands for -1.
    static constexpr UINT32 kNoValue = 0xFFFFFFFFu;

    explicit ModelServiceAssistant_tollan(ModelServiceIMemAPI_tollan* owner);
    virtual ~ModelServiceAssistant_tollan();

    ModelServiceAssistant_tollan(const ModelServiceAssistant_tollan&) = delete;
    ModelServiceAssistant_tollan& operator=(const ModelServiceAssistant_tollan&) = delete;

    // The editor core's set-up of its assistant, called once right after it
    // installed the assistant.
    virtual void initializeAssistant() = 0;
    // Subscribes the updater matching the node's kind (none for other kinds).
    virtual void addUpdater(void* node);
    virtual void deleteUpdater(void* node);
    virtual UINT32 getDefault(const TMemLeaf& leaf);
    virtual UINT32 getMinimum(const TMemLeaf& leaf);
    virtual UINT32 getMaximum(const TMemLeaf& leaf);
    virtual UINT32 getCurrent(const TMemLeaf& leaf);
    // Clamped to the node's width; the model corrects it further.
    virtual void setCurrent(const TMemLeaf& leaf, UINT32 value, bool force);
    virtual UINT32 getIndexCount(const TMemLeaf& leaf);
    virtual UINT32 getValueFromIndex(const TMemLeaf& leaf, UINT32 index);
    virtual UINT32 getIndexFromValue(const TMemLeaf& leaf, UINT32 value);
    virtual bool getNameFromValue(const TMemLeaf& leaf, UINT32 value, QByteArray& text);
    virtual bool getNameFromIndex(const TMemLeaf& leaf, UINT32 index, QByteArray& text);
    virtual void getParamName(const TMemLeaf& leaf, QByteArray& text, bool* valid);
    // Named nodes from the outermost to the innermost, joined by " - ".
    virtual void getParamPath(void* node, QByteArray& text);
    virtual bool isString(const TMemLeaf& leaf);
    virtual void getString(const TMemLeaf& leaf, QByteArray& text);
    // Longer texts are cut to the node's size less the terminating zero.
    virtual void setString(const TMemLeaf& leaf, const QByteArray& text);
    virtual void getParamNodeName(void* node, QByteArray& text);

    ModelServiceIMemAPI_tollan* owner() const { return m_owner; }

private:
    ModelServiceIMemAPI_tollan* m_owner;
    std::unique_ptr<ModelServiceAssistantUpdaterLeafUINT8> m_leafUINT8;
    std::unique_ptr<ModelServiceAssistantUpdaterLeavesUINT8> m_leavesUINT8;
    std::unique_ptr<ModelServiceAssistantUpdaterLeafUINT16> m_leafUINT16;
    std::unique_ptr<ModelServiceAssistantUpdaterLeavesUINT16> m_leavesUINT16;
    std::unique_ptr<ModelServiceAssistantUpdaterLeafString> m_leafString;
};
