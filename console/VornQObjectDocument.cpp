// The companion's document hooks: new session, and the editor document written to
// and read from a stream (files through the save/load base, and the host's project).
#include "console/DocumentFault.h"
#include "console/DocumentRefusal.h"
#include "console/EarlierEditorDocuments.h"
#include "console/EditorProjectFile.h"
#include "console/TransferEnding.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/VornSyncEntry.h"
#include "framework/utilities/Utilities.h"
#include "IClientServices.h"

#include <QByteArray>
#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QFileDevice>
#include <QGuiApplication>
#include <QIODevice>
#include <QWidget>

#include <algorithm>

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

QString docStreamFileOf(QIODevice& device) {
    auto* file = qobject_cast<QFileDevice*>(&device);
    return file ? file->fileName() : QString();
}

} // namespace

HRESULT VornQObject_tollan::DSL_okToLoad(QWidget*, int, QFile& file) {
    if (file.open(QIODevice::ReadOnly)) return S_OK;
    Transfer::Ending ending{Transfer::Kind::OpenDocument, Transfer::Outcome::Failed, Transfer::Reason::FileUnreadable};
    ending.target = file.fileName();
    ending.detail = file.errorString();
    showRefusal(Transfer::text(ending));
    return E_FAIL;
}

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

std::unique_ptr<VornOpenedDocument> VornQObject_tollan::openCheckedDocument(QIODevice& device, int typeIndex,
                                                                          bool sayRefusal) {
    VornIMemAPI_tollan* api = memApi();
    VornAssistant_tollan* assistant = api ? api->MAPI_getVornAssistant() : nullptr;
    if (!assistant) return nullptr;
    qint64 const size = device.isSequential() ? -1 : device.size() - device.pos();
    auto opened = std::make_unique<VornOpenedDocument>(device);
    if (assistant->checkDocument(*opened, typeIndex == kDocStreamKindSibling)) return opened;
    Vorn_Document::Fault fault = opened->fault;
    // One too large was never read: its size is the device's.
    if (fault.kind == Vorn_Document::Fault::Kind::TooLarge) fault.present = UINT64(std::max<qint64>(size, 0));
    if (sayRefusal)
        showRefusal(Transfer::text(
            Vorn_Document::refusal(Transfer::Kind::OpenDocument, docStreamFileOf(device), fault, opened->readError)));
    return nullptr;
}

int VornQObject_tollan::DSL_loadTest(QDataStream& stream, int typeIndex) {
    m_testedDocument.reset();
    m_testedDevice = nullptr;
    if (typeIndex != kDocStreamKindEditor && typeIndex != kDocStreamKindSibling) return 0;
    QIODevice* device = stream.device();
    if (!device) return 1;
    // Refused now, while the current document is whole, its edits and undo steps with it.
    m_testedDocument = openCheckedDocument(*device, typeIndex, true);
    if (!m_testedDocument) return 1;
    m_testedDevice = device;
    m_testedKind = typeIndex;
    return 0;
}

HRESULT VornQObject_tollan::DSL_loadViaStream(QDataStream& stream, int typeIndex) {
    VornIMemAPI_tollan* api = memApi();
    if (!api) return E_FAIL;
    QIODevice* device = stream.device();
    if (!device) return E_FAIL;
    // A document of ours or the sibling's is refused whole before anything changes:
    // a bad one leaves the editor as it was (online, switches, saved copies). The
    // copy the check opens is the one loaded, read straight from the stream; the
    // Open's test has read and checked it already.
    std::unique_ptr<VornOpenedDocument> opened;
    QByteArray bytes;
    if (typeIndex == kDocStreamKindEditor || typeIndex == kDocStreamKindSibling) {
        if (m_testedDocument && m_testedDevice == device && m_testedKind == typeIndex) {
            opened = std::move(m_testedDocument);
            device->seek(device->size());
        } else {
            // The Open names the file and what is wrong with it; the open document
            // stays. A host's project says its own words.
            opened = openCheckedDocument(*device, typeIndex, isReadingDocument());
        }
        m_testedDocument.reset();
        m_testedDevice = nullptr;
        if (!opened) return E_FAIL;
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
    if (!loaded) {
        if (isReadingDocument()) {
            // Ours and the sibling's were found whole: the editor could not take
            // them. The earlier editors' are checked only as they are read.
            bool const checked = typeIndex == kDocStreamKindEditor || typeIndex == kDocStreamKindSibling;
            Transfer::Ending ending{Transfer::Kind::OpenDocument, Transfer::Outcome::Failed,
                                    checked ? Transfer::Reason::DocumentNotTaken : Transfer::Reason::DocumentDamaged};
            ending.target = docStreamFileOf(*device);
            showRefusal(Transfer::text(ending));
        }
        return E_FAIL;
    }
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
