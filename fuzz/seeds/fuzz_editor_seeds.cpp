// Writes the seeds of the targets that read the editor's own documents with the
// real writer, a fresh editor's document at its full size:
//   fuzz_editor_seeds <folder>   makes <folder>/fuzz_editor_project/ and
//                                <folder>/fuzz_document_device/
// The device target's seed has its head in front: a random-access device (kind
// 2) that holds the document.
#include "FuzzEditor.h"

#include "console/VornIMemAPI.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool editorSeedsWrite(const QString& folder, const char* target, const char* name, const QByteArray& bytes) {
    const QString dir = folder + QLatin1Char('/') + QLatin1String(target);
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_editor_seeds: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// The editor is made once and kept, as the targets keep theirs.
tollan_fuzz::EditorUnderFuzz<>& editorSeedsEditor() {
    static tollan_fuzz::EditorUnderFuzz<> e = tollan_fuzz::startEditor();
    return e;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_editor_seeds <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    VornIMemAPI_tollan* editor = editorSeedsEditor().object;
    QByteArray document;
    if (!editor || !editor->getVornEditorFileData(document) || document.isEmpty()) {
        std::fprintf(stderr, "fuzz_editor_seeds: the editor wrote no document\n");
        return 1;
    }
    const QByteArray fileHead("\x02\x00\x00\x00\x00", 5);
    if (!editorSeedsWrite(folder, "fuzz_editor_project", "editor-written", document) ||
        !editorSeedsWrite(folder, "fuzz_document_device", "editor-written-file", fileHead + document))
        return 1;
    std::printf("fuzz_editor_seeds: a document of %lld bytes in %s\n", static_cast<long long>(document.size()),
                argv[1]);
    return 0;
}
