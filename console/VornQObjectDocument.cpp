// The companion's document hooks: new session, and the editor document written to
// and read from a stream (files through the save/load base, and the host's project).
#include "console/EarlierEditorDocuments.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/utilities/Utilities.h"
#include "IClientServices.h"

#include <QByteArray>
#include <QCursor>
#include <QDataStream>
#include <QFileDevice>
#include <QGuiApplication>
#include <QIODevice>
#include <QWidget>
#include <optional>

namespace {

constexpr short kDocStreamBlockEditorState = 216;
constexpr short kDocStreamParamMode = 1;
constexpr short kDocStreamParamOnline = 3;
constexpr int kDocStreamConnected = 1;
constexpr int kDocStreamOnline = 2;
constexpr int kDocStreamModeMulti = 5;

constexpr int kDocStreamKindEditor = 0;
constexpr int kDocStreamKindSibling = 1;
constexpr int kDocStreamKindKeyboard = 2;
constexpr int kDocStreamKindRack = 3;

// The flags the object's whole-block writes clear while they run: a document
// writes whole blocks too, so no voice follows a loaded arpeggio type and effect
// types notify as any value. Put back on every way out.
class DocStreamBlockWriteFlags {
public:
    explicit DocStreamBlockWriteFlags(VornIMemAPI_tollan& object)
        : m_object(object), m_signalling(object.typeChangeSignalling()), m_link(object.arpeggioLink()) {
        m_object.setTypeChangeSignalling(false);
        m_object.setArpeggioLink(false);
    }
    ~DocStreamBlockWriteFlags() {
        m_object.setTypeChangeSignalling(m_signalling);
        m_object.setArpeggioLink(m_link);
    }
    DocStreamBlockWriteFlags(const DocStreamBlockWriteFlags&) = delete;
    DocStreamBlockWriteFlags& operator=(const DocStreamBlockWriteFlags&) = delete;

private:
    VornIMemAPI_tollan& m_object;
    bool m_signalling;
    bool m_link;
};

} // namespace

HRESULT VornQObject_tollan::DSL_newSession() {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return E_FAIL;
    QWidget* parent = nullptr;
    if (IClientServices* services = api->MAPI_cs()) services->mainWidget(&parent);
    HRESULT const discarded = DSL_discardCurrentDocument(parent, 0);
    if (discarded != S_OK) return discarded;

    NS_Utilities_tollan::TWaitCursor cursor(false);
    cursor.set();
    if (readParameter(kDocStreamBlockEditorState, kDocStreamParamOnline, 0) == kDocStreamOnline)
        writeParameter(kDocStreamBlockEditorState, kDocStreamParamOnline, 0, kDocStreamConnected);
    HRESULT const initialised = api->MAPI_editorDataInit();
    if (initialised != S_OK) return initialised;
    m_newDocument = true;
    api->MAPI_preventOpenSyncDialog(false);
    api->openSyncDialogFor(int(Vorn_SyncEntry::OpenReason::NewDocument), false);
    return S_OK;
}

HRESULT VornQObject_tollan::DSL_saveViaStream(QDataStream& stream, int typeIndex) {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return E_FAIL;
    NS_Utilities_tollan::TWaitCursor cursor(false);
    cursor.set();
    bool saved = false;
    if (typeIndex == kDocStreamKindEditor) {
        QByteArray document;
        QIODevice* device = stream.device();
        // A device that takes fewer bytes than the document leaves a broken one.
        if (device && api->getVornEditorFileData(document))
            saved = device->write(document) == qint64(document.size()) && stream.status() == QDataStream::Ok;
    }
    api->MAPI_flushUndoBuffers();
    if (!saved) return E_FAIL;
    m_newDocument = false;
    return S_OK;
}

HRESULT VornQObject_tollan::DSL_loadViaStream(QDataStream& stream, int typeIndex) {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return E_FAIL;
    QIODevice* device = stream.device();
    if (!device) return E_FAIL;
    // A document of ours or the sibling's is refused whole before anything changes:
    // a bad one leaves the editor as it was (online, switches, saved copies). The
    // copy the check opens is the one loaded, read straight from the stream.
    std::optional<VornAssistant_tollan::OpenedDocument> opened;
    QByteArray bytes;
    if (typeIndex == kDocStreamKindEditor || typeIndex == kDocStreamKindSibling) {
        VornAssistant_tollan* assistant = api->MAPI_getVornAssistant();
        if (!assistant) return E_FAIL;
        opened.emplace(*device);
        if (!opened->holder) {
            // Too large to hold: said with the file's name, and the open document stays.
            if (opened->tooLarge) {
                auto* file = qobject_cast<QFileDevice*>(device);
                showRefusal(tr("\"%1\" is too large for a document of this editor (%2 bytes); the open "
                               "document is kept.")
                                .arg(file ? file->fileName() : tr("The document"))
                                .arg(device->size()));
                // Told already: the Open ends as one the user stopped, with no second box.
                return E_ABORT;
            }
            return E_FAIL;
        }
        if (!assistant->checkDocument(*opened, typeIndex == kDocStreamKindSibling)) return E_FAIL;
    } else {
        bytes = device->readAll();
        if (bytes.isEmpty()) return E_FAIL;
    }

    if (readParameter(kDocStreamBlockEditorState, kDocStreamParamOnline, 0) == kDocStreamOnline)
        writeParameter(kDocStreamBlockEditorState, kDocStreamParamOnline, 0, kDocStreamConnected);
    clearInsEffArpSw();
    NS_Utilities_tollan::TWaitCursor cursor(false);
    bool loaded = false;
    {
        DocStreamBlockWriteFlags flags(*api);
        switch (typeIndex) {
        case kDocStreamKindEditor:
            cursor.set();
            api->clearAllModeParamBuffer();
            loaded = api->setVornEditorFileData(*opened) != 0;
            break;
        case kDocStreamKindSibling:
            cursor.set();
            api->clearAllModeParamBuffer();
            loaded = api->setOtherVornEditorFileData(*opened, kDocStreamKindSibling) != 0;
            break;
        case kDocStreamKindKeyboard:
        case kDocStreamKindRack: {
            // The earlier editors' documents are multis: multi mode first.
            if (readParameter(kDocStreamBlockEditorState, kDocStreamParamMode, 0) != kDocStreamModeMulti) {
                writeParameter(kDocStreamBlockEditorState, kDocStreamParamMode, 0, kDocStreamModeMulti);
                objectChangeMode(kDocStreamModeMulti);
            }
            cursor.set();
            VornAssistant_tollan* assistant = api->MAPI_getVornAssistant();
            if (!assistant) break;
            if (typeIndex == kDocStreamKindKeyboard) {
                if (assistant->importVoicesFromImage(bytes)) {
                    CKeyboardMultiPartLoader loader(api);
                    loaded = loader.load(bytes);
                }
            } else if (assistant->importVoicesFromDoubleImage(bytes)) {
                CRackMultiPartLoader loader(api);
                loaded = loader.load(bytes);
            }
            break;
        }
        default: break;
        }
    }
    api->MAPI_flushUndoBuffers();
    if (!loaded) return E_FAIL;
    m_newDocument = false;
    return S_OK;
}

void VornQObject_tollan::DSL_eraseCurrentDocument(int) {
    setDocumentName(QString());
    setDocumentNamed(false);
    setDocumentDirty(false);
    VornIMemAPI_tollan* api = memApi();
    if (!api) return;
    api->MAPI_flushUndoBuffers();
    clearAllEditFlags();
    api->MAPI_initialMultiParam();
}

void VornQObject_tollan::DSL_documentSaved() {
    setDocumentDirty(false);
    clearAllEditFlags();
    initialAllCompareData();
}

void VornQObject_tollan::DSL_updateDocumentStatus(QString& fileName) {
    setDocumentName(fileName);
    setDocumentNamed(true);
    setDocumentDirty(false);
    clearAllEditFlags();
    if (VornIMemAPI_tollan* api = memApi()) api->MAPI_initialMultiParam();
}
