// Library files of kinds 1 to 7 as arbitrary bytes through the storage
// assistant's voice and song lists, and one listed voice's bytes, over one
// editor's content server.
//
// Input: byte 0 chooses the kind (its value mod 8; 0 is no kind); byte 1 how
// the rest is handed over: even, as the whole file as it stands; odd, shaped to
// the kind's accepted size: kind 5 the rest zero-padded (or cut) to 524,676
// bytes, kinds 6 and 7 the rest tiled over a rack voice file after its header
// text (kind 7 with its 2,126-byte tail), so that the file reaches the reader.
// Invariants: every listed number is a voice content number (bank MSB, LSB and
// program in 24 bits); a shaped rack file always lists its three banks and 32
// drums, the third bank as user bank 3; a song list that succeeds has songs,
// each numbered from 1; a voice read from a container is no larger than the
// file; no kind lists nothing.
#include "FuzzEditor.h"

#include "console/EarlierEditorDocuments.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"

#include <QByteArray>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using tollan_fuzz::check;

constexpr std::size_t kLibraryFuzzMaxInput = 1 << 20;
constexpr UINT32 kLibraryFuzzKeyboardSize = 524676;
constexpr UINT32 kLibraryFuzzRackDocumentSize = 553550;

VornIMemAPI_tollan*& libraryFuzzObject() {
    static VornIMemAPI_tollan* object = nullptr;
    return object;
}

QByteArray libraryFuzzShape(int kind, bool shaped, const std::uint8_t* body, std::size_t size) {
    if (!shaped || kind < 5) return QByteArray(reinterpret_cast<const char*>(body), qsizetype(size));
    if (kind == 5) {
        QByteArray file(kLibraryFuzzKeyboardSize, '\0');
        std::memcpy(file.data(), body, std::min<std::size_t>(size, kLibraryFuzzKeyboardSize));
        return file;
    }
    QByteArray file(kind == 6 ? tollan_earlier::kRackVoiceFileSize : kLibraryFuzzRackDocumentSize, '\0');
    std::memcpy(file.data(), "B3170 VCE V1.00", 16);
    if (size > 0)
        for (qsizetype i = 16, j = 0; i < file.size(); ++i, j = (j + 1) % qsizetype(size))
            file[i] = char(body[j]);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    libraryFuzzObject() = tollan_fuzz::startEditor().object;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kLibraryFuzzMaxInput) return 0;
    VornAssistant_tollan* assistant = libraryFuzzObject()->vornAssistant();
    check(assistant != nullptr, "editor has its instrument assistant");
    const int kind = data[0] % 8;
    const bool shaped = (data[1] & 1) != 0;
    const QByteArray file = libraryFuzzShape(kind, shaped, data + 2, size - 2);

    QMap<unsigned, QString> list;
    const int listed = assistant->getVoiceListFromFile(kind, file, list);
    check(listed == 0 || listed == 1, "list answers 1 or 0");
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        check(it.key() <= 0xFFFFFFu, "listed number is a voice content number");
    if (kind == 0) check(listed == 0 && list.isEmpty(), "no kind lists nothing");
    if (shaped && (kind == 6 || kind == 7)) {
        check(listed == 1, "a rack file of the right size and header lists");
        for (unsigned first : {0x3F0800u, 0x3F0900u, 0x3F0A00u})
            for (unsigned p = 0; p < 128; ++p)
                check(list.contains(first + p), "every voice of the three banks is listed");
        for (unsigned d = 0; d < 32; ++d)
            check(list.contains(0x3F2800u + d), "every drum is listed");
    }

    if (!list.isEmpty()) {
        QByteArray voice;
        const UINT32 number = list.firstKey();
        const int read = assistant->getVoiceDataFromFile(kind, file, number, voice);
        check(read == 0 || read == 1, "voice answers 1 or 0");
        if (read == 1 && kind >= 1 && kind <= 3) check(voice.size() <= file.size(), "voice inside the file");
    }

    if (kind >= 1 && kind <= 3) {
        QStringList songs{QStringLiteral("before")};
        const int songed = assistant->getMultiListFromFile(file, songs);
        check(songed == 0 || songed == 1, "song list answers 1 or 0");
        static const QRegularExpression numbered(QStringLiteral("^[1-9][0-9]* : "));
        if (songed == 1) {
            check(!songs.isEmpty(), "a song list that succeeds has songs");
            for (const QString& song : songs)
                check(numbered.match(song).hasMatch(), "each song numbered from 1");
        }
    }
    return 0;
}
