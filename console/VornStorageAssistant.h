#pragma once
// Whole documents and library files between the content server's user data and
// the parameter models: the editor document, song files, and the voices of
// library files of this generation and of the earlier one. Results are 1 success
// and 0 failure; the content server's own result codes stay inside.
//
// Every payload handed in is a content data holder whose read offset stands at
// the payload's start (behind the holder's header).
#include "console/DocumentFault.h"
#include "contents/files/ProjectFile.h"
#include "tollan_types.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ContSrv_tollan {
class Data;
class Server;
class Work;
class NeblaProjectFile;
} // namespace ContSrv_tollan
namespace CMA_tollan {
class Assistant;
}
class CBridgeToIMemAPI;
class CEditorProjectFile;
class CImportNeblaProjectFile;

class CVornStorageAssistant {
public:
    // Voice numbers of the user banks the importers fill.
    static constexpr UINT32 kUserBank1First = 0x3F0800;
    static constexpr UINT32 kUserBank2First = 0x3F0900;
    static constexpr UINT32 kUserBank3First = 0x3F0A00;
    static constexpr UINT32 kUserDrumFirst = 0x3F2800;
    static constexpr UINT32 kUserBankSize = 128;
    static constexpr UINT32 kUserDrumSize = 32;
    // Image B's user bank 1 is listed as user bank 3.
    static constexpr UINT32 kImageBOffset = 0x200;

    // Library file kinds (by name, see VornIMemAPI_tollan::getFileType).
    static constexpr int kKindSiblingDocument = 1; // ".Q0E"
    static constexpr int kKindDocument = 2;        // ".Q1E"
    static constexpr int kKindLibrary = 3;         // ".Q0A", ".Q0V"
    static constexpr int kKindEarlierImage = 4;    // ".K7E"
    static constexpr int kKindKeyboardDocument = 5; // ".J4E", ".J2E"
    static constexpr int kKindRackVoices = 6;      // ".K9E"
    static constexpr int kKindRackDocument = 7;    // ".J3E"

    // Holder sizes (header included) the kinds 5 to 7 must have.
    static constexpr UINT32 kKeyboardHolderSizeA = 0x801A0;
    static constexpr UINT32 kKeyboardHolderSizeB = 0x801EA;
    static constexpr UINT32 kRackVoicesHolderSize = 0x86A1C;
    static constexpr UINT32 kRackDocumentHolderSize = 0x8726A;

    // None is owned.
    CVornStorageAssistant(ContSrv_tollan::Server* server, CMA_tollan::Assistant* assistant,
                          CBridgeToIMemAPI* bridge);
    virtual ~CVornStorageAssistant();

    CVornStorageAssistant(const CVornStorageAssistant&) = delete;
    CVornStorageAssistant& operator=(const CVornStorageAssistant&) = delete;

    ContSrv_tollan::Server* server() const { return m_server; }
    CMA_tollan::Assistant* assistant() const { return m_assistant; }
    CBridgeToIMemAPI* bridge() const { return m_bridge; }

    // ---- the editor document --------------------------------------------------------
    // Writes the document into the holder (opened for writing).
    int saveDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work,
                     std::vector<UINT8> const& editorState);
    // The room a document holder starts with: the size of the last document
    // written (64 KB before the first), so that a save writes into one buffer.
    UINT32 documentRoom() const { return m_documentRoom; }
    // A document of this editor; the editor-state bytes come back.
    // `checked`, if given, is the holder's container as checkDocument opened it (the
    // load then reads it without opening the bytes again; it still checks them).
    int loadDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work, std::vector<UINT8>& editorState,
                     CEditorProjectFile* checked = nullptr);
    // A document of the sibling editor: only kind 1.
    int loadSiblingDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work,
                            std::vector<UINT8>& editorState, int kind, CEditorProjectFile* checked = nullptr);
    // Whether a document (ours, or the sibling's) would be taken whole: 1, or 0
    // when it is refused. Nothing in the editor changes. editorState (if given)
    // receives the document's editor-state bytes when it is taken.
    int checkDocument(ContSrv_tollan::Data* holder, bool sibling, std::vector<UINT8>* editorState = nullptr);
    // The same, handing the opened container of a document taken to `opened`, for a
    // load of the same holder, and what is wrong with one refused to `fault`.
    int checkDocument(ContSrv_tollan::Data* holder, bool sibling, std::vector<UINT8>* editorState,
                      std::unique_ptr<CEditorProjectFile>& opened, Vorn_Document::Fault* fault = nullptr);

    // ---- library files ---------------------------------------------------------------
    // Replaces the user voices and multis by those of a container file.
    int loadSongFile(ContSrv_tollan::Data* holder);
    // "<number + 1> : <name>" for each multi of a container file.
    int getMultiListFromFile(ContSrv_tollan::Data* holder, QStringList& list);
    // Voice number -> name, for a file of kind 1 to 7.
    int getVoiceListFromFile(int kind, ContSrv_tollan::Data* holder, QMap<unsigned, QString>& list);
    // One voice of a file of kind 1 to 7, in this instrument's format, into out.
    int getVoiceDataFromFile(int kind, ContSrv_tollan::Data* holder, UINT32 number, ContSrv_tollan::Data* out);
    // The user voices of an earlier-generation image (kind 4), and of a rack voice
    // file (kind 6, two images).
    int importVoicesFromImage(ContSrv_tollan::Data* holder);
    int importVoicesFromDoubleImage(ContSrv_tollan::Data* holder);

private:
    // Voices first..first + count - 1 of an image, written as content files under
    // their number + offset and named after their entries; numbers the image does
    // not hold stay empty. False at the first voice that could not be taken.
    bool importVoiceRange(CImportNeblaProjectFile* image, UINT32 first, UINT32 count, UINT32 offset);

    ContSrv_tollan::Server* m_server;
    CMA_tollan::Assistant* m_assistant;
    CBridgeToIMemAPI* m_bridge;
    // Owned by the thread that saves documents (the user-interface thread).
    UINT32 m_documentRoom;
};
