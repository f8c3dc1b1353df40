// Whole parameter blocks and undo records as documents, pages and add-ons hand them
// to one editor's IMemAPI object: arbitrary byte arrays through the block setters,
// arbitrary records through pushUndoObject, then undo and redo of them.
//
// Input: a run of commands, each
//   byte 0      the operation (modulo the count below)
//   byte 1      its argument: for a block, bits 0-4 the part plus 2 (so -2 to 29) and
//               bit 7 "fit the bytes to the block's image size"; for a push, bit 0
//               to the undo stack, bit 1 clear the redo stack
//   bytes 2-3   the payload's length, big-endian (cut to what is left)
//   payload
// Invariants: a setter that refuses leaves the block's image as it was; the stacks
// never hold more than 1024 records; an undo or redo takes one record exactly when
// its stack has one and adds at most one to the other; the availability answers
// follow the stacks.
#include "FuzzEditor.h"

#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using tollan_fuzz::check;

constexpr std::size_t kUndoBlocksFuzzMaxInput = 1 << 16;
constexpr int kUndoBlocksFuzzMaxCommands = 64;

// Made once and never destroyed: the object lives for the whole session, and Qt's
// own statics go before any of ours would.
struct UndoBlocksFuzzEditor {
    QApplication* app = nullptr;
    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* object = nullptr;
};

UndoBlocksFuzzEditor& undoBlocksFuzzEditor() {
    static UndoBlocksFuzzEditor e;
    return e;
}

// A block with its getter and setter; the part is ignored by whole blocks.
struct UndoBlocksFuzzBlock {
    const char* name;
    std::function<HRESULT(VornIMemAPI_tollan&, QByteArray&, int)> get;
    std::function<HRESULT(VornIMemAPI_tollan&, QByteArray&, int)> set;
};

const std::vector<UndoBlocksFuzzBlock>& undoBlocksFuzzBlocks() {
    using O = VornIMemAPI_tollan;
    static const std::vector<UndoBlocksFuzzBlock> blocks = {
        {"multi", [](O& o, QByteArray& d, int) { return o.MAPI_getMultiParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setMultiParam(d); }},
        {"multi part", [](O& o, QByteArray& d, int p) { return o.MAPI_getMultiPartParam(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setMultiPartParam(d, p); }},
        {"multi with voice", [](O& o, QByteArray& d, int p) { return o.MAPI_getMultiWithVoiceParam(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setMultiWithVoiceParam(d, p); }},
        {"arpeggio", [](O& o, QByteArray& d, int) { return o.MAPI_getArpeggioParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setArpeggioParam(d); }},
        {"arpeggio part", [](O& o, QByteArray& d, int p) { return o.MAPI_getArpeggioPartParam(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setArpeggioPartParam(d, p); }},
        {"arpeggio part flag", [](O& o, QByteArray& d, int p) { return o.MAPI_getArpeggioPartFlag(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setArpeggioPartFlag(d, p); }},
        {"voice", [](O& o, QByteArray& d, int p) { return o.MAPI_getVoiceParam(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setVoiceParam(d, p); }},
        {"initial voice", [](O& o, QByteArray& d, int p) { return o.MAPI_getInitialVoiceParam(p, d); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setInitialVoiceParam(p, d); }},
        {"initial multi", [](O& o, QByteArray& d, int) { return o.MAPI_getInitialMultiParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setInitialMultiParam(d); }},
        {"initial arpeggio", [](O& o, QByteArray& d, int) { return o.MAPI_getInitialArpeggioParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setInitialArpeggioParam(d); }},
        {"saved multi", [](O& o, QByteArray& d, int) { return o.MAPI_getSavedMultiParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setSavedMultiParam(d); }},
        {"saved arpeggio", [](O& o, QByteArray& d, int) { return o.MAPI_getSavedArpeggioParam(d); },
         [](O& o, QByteArray& d, int) { return o.MAPI_setSavedArpeggioParam(d); }},
        {"saved voice", [](O& o, QByteArray& d, int p) { return o.MAPI_getSavedVoiceParam(d, p); },
         [](O& o, QByteArray& d, int p) { return o.MAPI_setSavedVoiceParam(d, p); }},
    };
    return blocks;
}

enum UndoBlocksFuzzOperation : int {
    kUndoBlocksFuzzPush = 0,     // pushUndoObject with the argument's flags
    kUndoBlocksFuzzPushObject,   // MAPI_pushUndoObject
    kUndoBlocksFuzzUndo,
    kUndoBlocksFuzzRedo,
    kUndoBlocksFuzzFlush,
    kUndoBlocksFuzzFirstBlock,   // then one per block
};

void undoBlocksFuzzCheckStatus(VornIMemAPI_tollan& object) {
    int const undo = object.undoStackSize();
    int const redo = object.redoStackSize();
    check(undo >= 0 && undo <= VornIMemAPI_tollan::kUndoStackLimit, "the undo stack outgrew its limit");
    check(redo >= 0 && redo <= VornIMemAPI_tollan::kUndoStackLimit, "the redo stack outgrew its limit");
    check((object.MAPI_canUndoRedo(true) == S_OK) == (undo > 0), "undo availability differs from the stack");
    check((object.MAPI_canUndoRedo(false) == S_OK) == (redo > 0), "redo availability differs from the stack");
}

void undoBlocksFuzzStep(VornIMemAPI_tollan& object, bool undo) {
    int const sourceBefore = undo ? object.undoStackSize() : object.redoStackSize();
    int const otherBefore = undo ? object.redoStackSize() : object.undoStackSize();
    HRESULT const result = object.MAPI_performUndoRedo(undo);
    int const sourceAfter = undo ? object.undoStackSize() : object.redoStackSize();
    int const otherAfter = undo ? object.redoStackSize() : object.undoStackSize();
    check((result == S_OK) == (sourceBefore > 0), "an undo or redo answered against its stack");
    if (sourceBefore == 0) {
        check(sourceAfter == 0 && otherAfter == otherBefore, "a failed undo or redo changed a stack");
        return;
    }
    check(sourceAfter == sourceBefore - 1, "an undo or redo did not take exactly one record");
    check(otherAfter == otherBefore || otherAfter == std::min(otherBefore + 1, VornIMemAPI_tollan::kUndoStackLimit),
          "an undo or redo added more than one record to the other stack");
}

// Holds the object's API mutex: what the object's other threads write into the
// model meanwhile waits, so the image read before a refused write and the one read
// after it are comparable.
class UndoBlocksFuzzApiLock {
public:
    explicit UndoBlocksFuzzApiLock(VornIMemAPI_tollan& object) : m_object(object) {
        m_held = m_object.MAPI_lock(true) == S_OK;
    }
    ~UndoBlocksFuzzApiLock() {
        if (m_held) m_object.MAPI_lock(false);
    }
    UndoBlocksFuzzApiLock(const UndoBlocksFuzzApiLock&) = delete;
    UndoBlocksFuzzApiLock& operator=(const UndoBlocksFuzzApiLock&) = delete;

private:
    VornIMemAPI_tollan& m_object;
    bool m_held = false;
};

void undoBlocksFuzzBlock(VornIMemAPI_tollan& object, const UndoBlocksFuzzBlock& block, int part, bool fit,
                         QByteArray payload) {
    UndoBlocksFuzzApiLock const lock(object);
    QByteArray before;
    bool const readable = block.get(object, before, part) == S_OK;
    if (fit && readable) payload = payload.leftJustified(before.size(), '\0', true);
    QByteArray const written = payload;
    if (block.set(object, payload, part) == S_OK) return;
    check(payload == written, "a refused block setter changed the caller's bytes");
    if (!readable) return;
    QByteArray after;
    bool const stillReadable = block.get(object, after, part) == S_OK;
    if (!stillReadable || after != before) {
        qsizetype at = 0;
        while (at < after.size() && at < before.size() && after[at] == before[at]) ++at;
        std::fprintf(stderr, "block \"%s\", part %d, %lld bytes given: image differs from byte %lld of %lld\n",
                     block.name, part, static_cast<long long>(written.size()), static_cast<long long>(at),
                     static_cast<long long>(before.size()));
    }
    check(stillReadable, "a block that was readable is no more after a refusal");
    check(after == before, "a refused block setter changed the block");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UndoBlocksFuzzEditor& e = undoBlocksFuzzEditor();
    // Offline, so nothing is sent.
    tollan_fuzz::EditorUnderFuzz<> const started = tollan_fuzz::startEditor();
    e.app = started.app;
    e.server = started.server;
    e.object = started.object;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kUndoBlocksFuzzMaxInput) return 0;
    VornIMemAPI_tollan& object = *undoBlocksFuzzEditor().object;
    object.MAPI_flushUndoBuffers();
    const std::vector<UndoBlocksFuzzBlock>& blocks = undoBlocksFuzzBlocks();
    int const operations = kUndoBlocksFuzzFirstBlock + int(blocks.size());

    std::size_t at = 0;
    for (int command = 0; command < kUndoBlocksFuzzMaxCommands && size - at >= 2; ++command) {
        int const operation = data[at] % operations;
        std::uint8_t const argument = data[at + 1];
        at += 2;
        std::size_t length = 0;
        if (size - at >= 2) {
            length = (std::size_t(data[at]) << 8) | data[at + 1];
            at += 2;
        }
        length = std::min(length, size - at);
        // A copy of exactly the payload, so a read past it is caught.
        QByteArray const payload(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;

        switch (operation) {
        case kUndoBlocksFuzzPush: {
            int const undoBefore = object.undoStackSize();
            auto* record = new QBuffer;
            record->setData(payload);
            int const pushed = object.pushUndoObject(record, argument & 1, argument & 2, false);
            check(pushed == 0 || pushed == 1, "a push answered other than 0 or 1");
            if (payload.isEmpty()) check(pushed == 0, "an empty record was pushed");
            if ((argument & 1) && pushed == 1)
                check(object.undoStackSize() == std::min(undoBefore + 1, VornIMemAPI_tollan::kUndoStackLimit),
                      "a record pushed did not land on the undo stack");
            break;
        }
        case kUndoBlocksFuzzPushObject: {
            auto* record = new QBuffer;
            record->setData(payload);
            check(object.MAPI_pushUndoObject(record) == S_OK, "MAPI_pushUndoObject did not answer 0");
            if (!payload.isEmpty()) check(object.redoStackSize() == 0, "a caller's record left the redo stack");
            break;
        }
        case kUndoBlocksFuzzUndo:
            undoBlocksFuzzStep(object, true);
            break;
        case kUndoBlocksFuzzRedo:
            undoBlocksFuzzStep(object, false);
            break;
        case kUndoBlocksFuzzFlush:
            object.MAPI_flushUndoBuffers();
            check(object.undoStackSize() == 0 && object.redoStackSize() == 0, "a flush left records");
            break;
        default:
            undoBlocksFuzzBlock(object, blocks[std::size_t(operation - kUndoBlocksFuzzFirstBlock)],
                                int(argument & 0x1F) - 2, argument & 0x80, payload);
            break;
        }
        undoBlocksFuzzCheckStatus(object);
    }
    // What the writes posted to the user-interface thread runs under this input too.
    QCoreApplication::processEvents();
    return 0;
}
