#pragma once
// How a transfer with the instrument (or a request it refused, or the Open
// or import of a file) ended, as a value: what ran, how it ended, why, and
// what the user can do. The editor core hands it on; one formatter words it
// for the status bar, the message boxes and the manual. Nothing decides by the
// words.
#include "console/VornBulkError.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace Transfer {

// What ran.
enum class Kind : int {
    Recall,
    Synchronization,
    BulkTransfer,
    StoreVoice,
    StoreGlobal,
    StoreMixing,
    Connection, // the on-line link itself
    InsertionEffect,
    OpenDocument, // the page's File > Open of an editor document; target: the file
    ImportFile,   // the import dialog's file; target: the file
    ImportVoice,  // one voice of an import; target: the user slot ("USER1:006")
};

enum class Outcome : int {
    Done,
    DoneInEditorOnly, // off line: the editor's data changed, the instrument's not
    Cancelled,
    Failed,
    NotStarted,
    Refused,
    Offline,  // the editor left the on-line state
    UnderWay, // still running: what the status bar says meanwhile
};

enum class Reason : int {
    None,
    NoPortChosen,
    PortMissing,
    NoAnswer,
    StoppedAnswering,
    OtherDeviceNumber,
    CutShort,
    WrongChecksum,
    BrokenOff,
    FirmwareMismatch,
    OtherInstrument,
    Busy,
    TransferFailed,
    CouldNotStart,
    NothingChosen,
    InstrumentInVoiceMode,
    InsertionLimit,
    NotInStep,
    EditorOffline, // nothing could be asked of the instrument
    NotSent,       // done in the editor, to be sent to the instrument later
    // A file's: the open document stays as it was.
    FileUnreadable,   // detail: the system's words
    FileEmpty,
    FileCutShort,     // bytesAnnounced, bytesPresent
    FileTooLong,      // longer than its parts announce: bytesAnnounced, bytesPresent
    FileTooLarge,     // more than a document holds: bytesPresent
    NotADocument,
    PartMissing,      // detail: the part's name
    PartMisfit,       // detail: the part's name
    DocumentDamaged,  // its parts do not fit together
    DocumentNotTaken, // whole and sound, yet the editor could not take it
    NotALibraryFile,
    VoiceNotWritten,  // detail: the voice's name
    EditorFault,      // detail: the core's words for its result code
    AnsweredLate,  // done after the editor stopped waiting for the answer
    NoSuchSlot,    // a voice store to a bank or number that takes none
    NoSuchPart,
    NotStoredInEditor,
    CannotListen, // the editor's receive side is not there: nothing was asked
    SendFailed,   // the chosen port did not take the request
    NoMidiSystem,       // the system's MIDI cannot be reached; detail: its words
    InstrumentThere,    // it answers, the editor is not in step with it
    OtherDeviceUnnamed, // it answers the identity request, not the polls: editorDevice
    FileReadShort, // a read gave fewer bytes than the file holds: bytesAnnounced, bytesPresent
};

struct Ending {
    Ending() = default;
    Ending(Kind what, Outcome how, Reason why = Reason::None) : kind(what), outcome(how), reason(why) {}

    Kind kind = Kind::Recall;
    Outcome outcome = Outcome::Done;
    Reason reason = Reason::None;
    // OtherDeviceNumber: the numbers (0 to 15) of the instrument and the
    // editor; OtherDeviceUnnamed: the editor's.
    int otherDevice = -1;
    int editorDevice = 0;
    // Where a store went ("USER1:006"), or the part (1 to 16) an effect was refused.
    QString target;
    // Where a failed recall stopped, as its progress last said; for a transfer
    // under way, the step it is at now.
    QString step;
    int stepPercent = 0;
    // What the reason names from outside: the system's words for a file it
    // cannot read or for the MIDI system it cannot reach, a part's or a
    // voice's name, the core's words for a code.
    QString detail;
    // How long a file is and how long its parts say it is.
    qint64 bytesPresent = -1;
    qint64 bytesAnnounced = -1;

    bool operator==(const Ending&) const = default;
};

// The reason a synchronisation error gives, told apart by what the instrument
// sent meanwhile (an answer of another device number, cut messages, ...).
Ending failed(Kind kind, Bulk::Error error, const Bulk::RunAnswers& answers);
inline Ending done(Kind kind) { return {kind, Outcome::Done}; }
inline Ending cancelled(Kind kind) { return {kind, Outcome::Cancelled}; }

// Whether `later` takes back what `said` told: a store the instrument did not
// confirm in time (failed), which its late answer, or a retry of the same
// store, then said was made.
bool takesBack(const Ending& said, const Ending& later);
// Whether a store ended with a voice written into the editor's user bank
// (confirmed by the instrument, or made in the editor only while off line):
// what shows the bank shows it from then on.
bool changesVoiceBank(const Ending& ending);

// The words of the reason and of the remedy ("wrong checksum", "The data came
// damaged: try again"); empty for an ending without a reason.
QString reasonText(const Ending& ending);
QString remedyText(const Ending& ending);
// The one formatter: "Synchronization failed: wrong checksum. The data came
// damaged: try again.", "Stored to USER1:006", "Bulk transfer cancelled",
// "Storing to USER1:006 ...", "Synchronization: Global (40%)", ...
QString text(const Ending& ending);

// Every ending the status bar can show, each with sample arguments where it
// takes some (device numbers 2 and 1, "USER1:006", part 9), in a fixed order:
// for the manual's status table and for the tests.
struct Entry {
    Ending ending;
    QString text;
    QString reason;
    QString remedy;
};
QList<Entry> table();
// Likewise every ending a message box shows (an Open or an import that failed,
// a store the editor could not carry out), with sample files, names and sizes.
QList<Entry> messageTable();

// Registers "Transfer::Ending" for queued connections; idempotent.
void registerMetaType();

} // namespace Transfer

Q_DECLARE_METATYPE(Transfer::Ending)
