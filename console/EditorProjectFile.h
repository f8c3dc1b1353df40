#pragma once
// The editor's document as a content container: the user voices of the content
// server, the memory image of every parameter model in both modes, the editor's
// state bytes and the favourites file. The container format is the base's; this
// class declares the model types, fills their data records while the container is
// written, and applies them to the models when it is read.
#include "console/DocumentFault.h"
#include "contents/files/ProjectFile.h"
#include "tollan_types.h"

#include <vector>

namespace CMA_tollan {
class Assistant;
}
namespace ContSrv_tollan {
class Work;
}
namespace ModelSrv_tollan {
class ModelPart;
}
class CBridgeToIMemAPI;

class CEditorProjectFile : public ContSrv_tollan::ProjectFile {
public:
    using _ContType = ContSrv_tollan::_ContType;
    using _ContSrvResult = ContSrv_tollan::_ContSrvResult;

    // The model types, in file order.
    static constexpr _ContType Type_Multi = _ContType{23};
    static constexpr _ContType Type_Arpeggio = _ContType{24};
    static constexpr _ContType Type_Voice = _ContType{25};
    static constexpr _ContType Type_System = _ContType{26};
    static constexpr _ContType Type_EditorData = _ContType{27};
    static constexpr _ContType Type_MicroTuning = _ContType{28};
    static constexpr _ContType Type_VoiceModeMulti = _ContType{29};
    static constexpr _ContType Type_VoiceModeArpeggio = _ContType{30};
    static constexpr _ContType Type_VoiceModeVoice = _ContType{31};
    static constexpr _ContType Type_Master = _ContType{32};
    static constexpr _ContType Type_AudioInput = _ContType{33};
    static constexpr _ContType Type_AssignableSwitch = _ContType{34};
    static constexpr _ContType Type_EffectBypass = _ContType{35};
    static constexpr _ContType Type_AdditionalMulti = _ContType{36};
    static constexpr _ContType Type_FavoriteData = _ContType{37};

    // Entry name and number of entries of a model type (23 to 37); null and 0 for
    // any other type.
    static char const* entryName(_ContType type);
    static UINT32 entryCount(_ContType type);

    // Read mode reads the whole container now (result: the read's); write mode
    // writes it in the destructor (result 1); any other mode gives 2. Neither the
    // assistant nor the bridge is owned; a null bridge means multi mode without
    // saved voice-mode copies.
    CEditorProjectFile(ContSrv_tollan::Data* data, UINT32 mode, ContSrv_tollan::Server* server, UINT32 jobId,
                       _ContSrvResult& result, CMA_tollan::Assistant* assistant, CBridgeToIMemAPI* bridge);
    // Writes the container when opened for writing; the write's result is not
    // reported (use flush() first to learn it).
    ~CEditorProjectFile() override;

    // ---- writing ----
    // Declares the entries of one model type (23 to 36 except 27): 1; 2 for any
    // other type; 59 on a file opened for reading. The multi-mode types are left
    // out in voice mode without saved copies, the voice-mode ones likewise in
    // multi mode.
    virtual _ContSrvResult addModelEntry(_ContType type);
    // Keep a copy of the bytes and declare the single entry of type 27 or 37: 1;
    // 59 on a file opened for reading.
    _ContSrvResult addEditorData(std::vector<UINT8> const& bytes);
    _ContSrvResult addFavoriteData(std::vector<UINT8> const& bytes);
    // Called by the container writer for every declared entry.
    _ContSrvResult writeModelDataChunk(_ContType type, EntryElement& entry) override;

    // ---- reading ----
    // The container's layout in a document's bytes, read by itself before it is
    // opened: the header's magic and version, and the directory's chunks laid
    // end to end behind it up to the last byte, each with its own identifier.
    // The first fault, or none.
    static Vorn_Document::Fault layoutFault(UINT8 const* bytes, UINT64 size);
    // The whole document of an opened container, before anything is applied:
    // each type's data chunk holds exactly its entries' records; every part a
    // document of the kind has is there with all its entries (ours: every
    // model type but the other mode's three; the sibling's: the models of one
    // mode at least); then checkDocument's checks. The first fault, or none.
    Vorn_Document::Fault checkWholeDocument(bool sibling, std::vector<SINT32> const& insertSizes = {});
    // Checks every entry before anything is applied: every entry's data
    // record inside the data, every model entry's size plus its type's insert size
    // exactly its model's image size, entry numbers and counts within their types.
    // insertSizes[type - 23] is the insert size that will be used for the type
    // (missing: 0). 1, or the first fault's result (35 for a bad size or count).
    _ContSrvResult checkDocument(std::vector<SINT32> const& insertSizes = {});
    // Applies one entry. N = insertSize, O = insertOffset: N > 0 inserts the first
    // N bytes of insertBytes at O (O < 0: at the end), N < 0 drops -N bytes at O (O
    // < 0: at the end). A resulting image that is not exactly the model's size is
    // refused with 35 before anything changes; 2 for a type not handled here.
    virtual _ContSrvResult loadModelData(_ContType type, EntryElement& entry, SINT32 insertSize,
                                         SINT32 insertOffset, std::vector<UINT8> const& insertBytes);
    // Every entry of the type in file order, after checking them all; stops at the
    // first result other than 1. No entries: 1.
    _ContSrvResult loadModelType(_ContType type, SINT32 insertSize = 0, SINT32 insertOffset = 0,
                                 std::vector<UINT8> const& insertBytes = {});
    // The user voices into the content server; 15 when there are none.
    _ContSrvResult loadVoiceEntries();
    // When the document's user voices are the held ones (the same numbers in the
    // same order, the same data, favourite flags and related files, as a session
    // saved from this one holds them), gives each the document's name and
    // answers true; false, with nothing changed, otherwise or when a name was
    // refused (the caller then loads them all again).
    bool renameHeldVoices(std::vector<ContSrv_tollan::_ContentInfo> const& held, ContSrv_tollan::Work& work);
    // The bytes of type 27 or 37; a later entry overwrites an earlier one; no
    // entry leaves the vector unchanged (1).
    _ContSrvResult readEditorData(std::vector<UINT8>& out);
    _ContSrvResult readFavoriteData(std::vector<UINT8>& out);

    // The image size the entries of a model type must have; 0 when the type has no
    // model image (27, 37, others) or no model is there.
    UINT32 modelImageSize(_ContType type);

private:
    // The model node an entry of the type and number stands for (null outside).
    ModelSrv_tollan::ModelPart* modelPart(_ContType type, UINT32 number);
    bool voiceMode() const;
    bool savedParam() const;
    _ContSrvResult addByteEntry(_ContType type, std::vector<UINT8> const& bytes);
    _ContSrvResult readByteEntries(_ContType type, std::vector<UINT8>& out);
    // Fills the buffer (the model's size) with the entry's image; false when the
    // saved copy or the model is missing.
    bool fillImage(_ContType type, UINT32 number, std::vector<UINT8>& buffer);
    _ContSrvResult applyImage(_ContType type, UINT32 number, std::vector<UINT8>& image);
    _ContSrvResult checkEntry(_ContType type, EntryElement const& entry, SINT32 insertSize);
    // checkDocument's walk; the type of the entry that failed into *faultType.
    _ContSrvResult checkEntries(std::vector<SINT32> const& insertSizes, UINT32* faultType);

    CMA_tollan::Assistant* m_assistant;
    CBridgeToIMemAPI* m_bridge;
    std::vector<UINT8> m_editorData;
    std::vector<UINT8> m_favoriteData;
};
