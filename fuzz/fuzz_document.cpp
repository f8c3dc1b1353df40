// A document file as the document framework opens it: the first input byte sets
// the scene (the filter the user chose, whether the open document has unsaved
// changes and a name, the answer to "Save changes"), the rest is the file. The
// file is loaded through DSL_load (open, kind test, rewind, snapshot, read), into
// a document whose reader puts every record straight into the document, so a file
// that fails half-way would leave half a document unless the framework puts the
// old one back. After a refusal the document must be as it was; after a load, it
// must save and load back to the same document and the same bytes.
#include "FuzzDocument.h"
#include "FuzzQt.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QTemporaryDir>
#include <QVariant>
#include <QtEndian>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

namespace {

using NS_Utilities_tollan::TDocuDialogs;
using tollan_fuzz::check;
using tollan_fuzz::DocumentRecord;
using Document = tollan_fuzz::RecordDocument;
using Record = tollan_fuzz::DocumentRecord;

QByteArray saved(Document& document, int typeIndex) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
    out.setByteOrder(QDataStream::BigEndian);
    check(document.DSL_saveViaStream(out, typeIndex) == S_OK, "a loaded document could not be saved");
    return bytes;
}

std::vector<Record> const& previousDocument() {
    static std::vector<Record> const before = {
        {QStringLiteral("Voice"), QByteArray("\x01\x02\x03", 3), 7},
        {QString(), QByteArray(), -1},
        {QStringLiteral("Multi 01"), QByteArray(40, '\x55'), 1 << 20},
    };
    return before;
}

// Made once and never destroyed: Qt's own statics go before any of ours would.
struct App {
    int argc = 1;
    char name[16] = "fuzz_document";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
    QTemporaryDir* folder = nullptr;
};

App& app() {
    static App a;
    return a;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatQtMessagesIntoNothing();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App& a = app();
    a.app = new QApplication(a.argc, a.argv);
    a.folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tollan-fuzz-document-XXXXXX"));
    if (!a.folder->isValid()) tollan_fuzz::fail("no folder for the document files");
    static std::string const folder = a.folder->path().toStdString();
    std::atexit([] {
        for (char const* name : {"/chosen.ftd", "/Chosen.DOC"}) ::unlink((folder + name).c_str());
        ::rmdir(folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    UINT8 const scene = data[0];
    int const typeIndex = scene & 1;
    bool const dirty = scene & 2;
    bool const named = scene & 4;
    QByteArray const file(reinterpret_cast<char const*>(data + 1), static_cast<qsizetype>(size - 1));

    // The chosen name's case and extension are the user's; the filter decides the type.
    QString const path = app().folder->filePath(scene & 8 ? QStringLiteral("Chosen.DOC") : QStringLiteral("chosen.ftd"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            tollan_fuzz::fail("cannot stage the document file");
    }

    tollan_fuzz::ScriptedDialogs dialogs;
    dialogs.openFile = path;
    dialogs.filter = typeIndex == 0 ? tollan_fuzz::kNativeFilter : tollan_fuzz::kOtherFilter;
    dialogs.saveChanges = scene & 16 ? TDocuDialogs::Cancel : TDocuDialogs::No;
    Document document;
    document.DSL_setDialogs(&dialogs);
    document.reset(previousDocument(), dirty, named);
    // The dialog starts in the files' folder (no desktop look-up per input).
    document.DSL_setWorkingDirectry(path);
    QString const nameBefore = document.DSL_documentName();

    HRESULT const result = document.DSL_load(nullptr, 0);

    check(dialogs.questions == (dirty ? 1 : 0), "a load asked about unsaved changes other than once when dirty");
    {
        QFile in(path);
        check(in.open(QIODevice::ReadOnly) && in.readAll() == file, "loading a document changed its file");
    }
    if (result != S_OK) {
        check(document.records == previousDocument(), "a refused document left the previous one changed");
        check(document.statusUpdates == 0, "a refused document became the document's file");
        check(result < 0, "a refused load answered with a success code");
        if (dirty && dialogs.saveChanges == TDocuDialogs::Cancel) {
            check(result == E_ABORT && document.loads == 0, "a cancelled load read the file");
            check(document.DSL_documentDirty() && document.DSL_documentFlag() == named &&
                      document.DSL_documentName() == nameBefore,
                  "a cancelled load changed the document's state");
        }
        // Changes that were unsaved before the load are still unsaved.
        if (dirty) check(document.DSL_documentDirty(), "a refused load marked unsaved changes as saved");
        return 0;
    }

    check(document.statusUpdates == (typeIndex == 0 ? 1 : 0), "a load of the native type did not name the document");
    if (typeIndex == 0)
        check(document.DSL_documentName() == path && !document.DSL_documentDirty() && document.DSL_documentFlag(),
              "a loaded native document is not named after its file");

    // Saved and loaded back, the document is the same; saved again, the same bytes.
    QByteArray const once = saved(document, typeIndex);
    std::vector<Record> const loaded = document.records;
    document.DSL_eraseCurrentDocument(typeIndex);
    {
        QDataStream in(once);
        in.setVersion(NS_Utilities_tollan::kDocumentStreamVersion);
        in.setByteOrder(QDataStream::BigEndian);
        check(document.DSL_loadViaStream(in, typeIndex) == S_OK && in.atEnd(), "a saved document did not load back");
    }
    check(document.records == loaded, "a saved document loaded back as another");
    check(saved(document, typeIndex) == once, "saving a loaded document twice gave other bytes");
    return 0;
}
