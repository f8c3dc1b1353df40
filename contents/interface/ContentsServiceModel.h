#pragma once
// The content model: the shared catalogue of the content server. One tree per
// process, served by the server's interface and reached by every client through
// its model name.
#include "contents/files/ContTypes.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNodeArray.h"
#include "services/model/ModelNodeVector.h"
#include "services/model/ModelRoot.h"

#include <array>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace ContSrv_tollan {

class Interface;

// Capacities of the user tables (0 to 6) and sizes of the preset tables (7 to 14).
using _ContentsSizeTable = std::array<UINT32, 15>;

enum _ContentsSizeIndex : UINT32 {
    SizeIndex_UserMultiTemplates = 0,
    SizeIndex_UserMasters = 1,
    SizeIndex_UserPerformances = 2,
    SizeIndex_UserWaveforms = 3,
    SizeIndex_UserArpeggios = 4,
    SizeIndex_UserPatterns = 5,
    SizeIndex_UserSongs = 6,
    SizeIndex_ClickVoices = 7,
    SizeIndex_PresetVoices = 8,
    SizeIndex_PresetWaveforms = 9,
    SizeIndex_PresetArpeggios = 10,
    SizeIndex_PresetPatterns = 11,
    SizeIndex_PresetSongs = 12,
    SizeIndex_PresetMultiTemplates = 13,
    SizeIndex_InitialMultiTemplates = 14,
};

// One content: name, data file, favourite mark, number and related files.
class Content : public ModelSrv_tollan::ModelNode {
public:
    using RelatedFileVector = ModelSrv_tollan::ModelNodeVector<ModelSrv_tollan::ModelLeafString<32>>;

    Content(ModelSrv_tollan::ModelPart* parent, char const* name);
    ~Content() override;

    ModelSrv_tollan::ModelLeafString<32> contentName{this, "ContentName"};
    ModelSrv_tollan::ModelLeafString<32> fileName{this, "FileName"};
    ModelSrv_tollan::ModelLeaf<UINT8> favoriteFlag{this, "FavoriteFlag"};
    ModelSrv_tollan::ModelLeaf<UINT32> contentNumber{this, "ContentNumber"};
    RelatedFileVector relatedFiles{this, "RelatedFiles"};
};

using ContentVector = ModelSrv_tollan::ModelNodeVector<Content>;

// A fixed table of user contents; element i is content number i.
class UserContentsTable : public ModelSrv_tollan::ModelNodeArray<Content, 1> {
public:
    UserContentsTable(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 count)
        : ModelNodeArray(parent, name, count) {}
};

struct _PresetContentInfo {
    SINT32 contentNumber;
    SINT32 favoriteFlag;
    char contentName[32];
    char fileName[32];
};
static_assert(sizeof(_PresetContentInfo) == 72);

// Bytes of one preset record in an event holder.
inline constexpr UINT32 PresetRecordEncodedSize = 80;

class PresetContentsTable : public ModelSrv_tollan::ModelLeavesBase<_PresetContentInfo> {
public:
    PresetContentsTable(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 count)
        : ModelLeavesBase(parent, name, nullptr, count) {}

    UINT32 encodeChild(EvtSrv_tollan::MemoryHolder& holder, void const* element) override;
    // Bounded by the holder: a record cut short gives 22 and leaves the element alone.
    UINT32 decodeChild(EvtSrv_tollan::MemoryHolder& holder, void* element) override;
    UINT32 toStringChild(std::ostringstream& stream, void const* element, UINT32 index) override;
    UINT32 fromStringChild(std::istringstream& stream, void* element, UINT32 index) override;
    // Only the two numbers of a record change with the byte order.
    UINT32 invert(void* image, UINT32 index) override;
};

class ContentsServiceModel : public ModelSrv_tollan::ModelRoot {
public:
    ContentsServiceModel(EvtSrv_tollan::EventPortManager* manager, _ContentsSizeTable const& sizes);
    ~ContentsServiceModel() override;

    PresetContentsTable clickVoices;
    PresetContentsTable presetVoices;
    PresetContentsTable presetWaveforms;
    PresetContentsTable presetArpeggios;
    PresetContentsTable presetPatterns;
    PresetContentsTable presetSongs;
    PresetContentsTable presetMultiTemplates;
    PresetContentsTable initialMultiTemplates;
    UserContentsTable userMultiTemplates;
    UserContentsTable userMasters;
    UserContentsTable userPerformances;
    UserContentsTable userWaveforms;
    UserContentsTable userArpeggios;
    UserContentsTable userPatterns;
    UserContentsTable userSongs;
    ContentVector userVoices;
    ModelSrv_tollan::ModelLeaves<UINT32, 2> voiceOffset;
    ModelSrv_tollan::ModelLeafString<256> workDirectoryName;
    ModelSrv_tollan::ModelLeafString<256> presetDirectoryName;
    ModelSrv_tollan::ModelLeafString<256> storageDirectoryName;
    ModelSrv_tollan::ModelLeafString<64> firmwareVersion;
    ModelSrv_tollan::ModelLeafString<64> kernelVersion;
    ModelSrv_tollan::ModelLeafString<64> contentsVersion;
    ModelSrv_tollan::ModelLeaf<UINT8> identifyVersion;
    ModelSrv_tollan::ModelLeaf<UINT16> messageId;

    // The user table of a type 1 to 8 other than 4 (patterns for 16 and 17, songs for
    // 18); null for any other type.
    UserContentsTable* userTable(_ContType type);
};

// Watches the voices of the model for a content interface: every voice's number
// reaches the interface with the voice's id, and a voice's removal is announced.
class VoiceContentUpdater : public ModelSrv_tollan::ModelUpdater<Content> {
public:
    class ContentNumberUpdater : public ModelSrv_tollan::ModelUpdater<UINT32> {
    public:
        explicit ContentNumberUpdater(Interface* owner) : owner_(owner) {}
        void update(ModelSrv_tollan::ModelPart* part, UINT32 const& value, UINT32 index) override;

    private:
        Interface* owner_;
    };

    explicit VoiceContentUpdater(Interface* owner) : numberUpdater(owner), owner_(owner) {}

    void postIncrease(ModelSrv_tollan::ModelPart* newChild, UINT32 id) override;
    void preDecrease(ModelSrv_tollan::ModelPart* child, UINT32 id) override;
    // Stops watching the number of every voice of the vector.
    void unsubscribe(ContentVector& voices);

protected:
    ContentNumberUpdater numberUpdater;
    Interface* owner_;
};

// The server's form: a new voice starts unused until its record is written.
class ServerVoiceContentUpdater : public VoiceContentUpdater {
public:
    using VoiceContentUpdater::VoiceContentUpdater;
    void postIncrease(ModelSrv_tollan::ModelPart* newChild, UINT32 id) override;
    void preDecrease(ModelSrv_tollan::ModelPart* child, UINT32 id) override;
};

} // namespace ContSrv_tollan
