/*
 * Turns an Ending, the value that says what ran, how it ended and why, into the sentences the user
 * reads. Two constant tables hold the words by reason and by kind; they are indexed with the enum
 * values and checked at compile time to follow the enums' order. reasonText, remedyText and
 * kindName fill the placeholders from the ending's fields, and text joins their results as the
 * outcome asks. In the other direction, failed makes an Ending from a bulk error and the count of
 * answers that came in. table and messageTable send sample endings through the same formatters, so
 * their entries carry the very words the user would see.
 */
#include "console/TransferEnding.h"

#include <array>
#include <iterator>

namespace Transfer {

namespace {

// One row of wording for a reason. The words follow a head such as "Recall failed: ", so they
// begin in lower case, and text adds the full stops to both strings. Keep both in plain ASCII:
// they are read with fromLatin1, which would turn a UTF-8 letter beyond ASCII into two characters.
struct ReasonWords {
    Reason reason;
    const char* words;
    const char* remedy;
    // A file's reason: the Open that meets it keeps the open document, and
    // says so before the remedy; an import just gives the remedy.
    bool file = false;
};

// By reason, in the enum's order; %1 and %2 are what the reason names
// (reasonText).
constexpr ReasonWords kReasonWords[] = {
    {Reason::None, "", ""},
    {Reason::NoPortChosen, "no MIDI port chosen", "Choose the instrument's ports in Setup"},
    {Reason::PortMissing, "a chosen port is missing", "Choose the instrument's ports in Setup"},
    {Reason::NoAnswer, "the instrument does not answer", "Check its power, ports and device number in Setup"},
    {Reason::StoppedAnswering, "the instrument stopped answering", "Check its power and cable, then try again"},
    {Reason::OtherDeviceNumber, "the instrument is device number %1, the editor uses %2", "Choose %1 in Setup"},
    {Reason::CutShort, "the instrument's messages arrive cut short", "Check the MIDI cable and interface"},
    {Reason::WrongChecksum, "wrong checksum", "The data came damaged: try again"},
    {Reason::BrokenOff, "the transfer was broken off", "Try again"},
    {Reason::FirmwareMismatch, "the instrument's firmware does not fit", "Update the instrument or the editor"},
    {Reason::OtherInstrument, "another instrument answers", "Choose this instrument's ports in Setup"},
    {Reason::Busy, "busy with another transfer", "Wait for it to end"},
    {Reason::TransferFailed, "a transfer failed", "Try again"},
    {Reason::CouldNotStart, "the synchronization could not start", "Try again"},
    {Reason::NothingChosen, "nothing was chosen", "Switch on what to transfer"},
    {Reason::InstrumentInVoiceMode, "the instrument is in voice mode", "Switch it to multi mode, then store again"},
    {Reason::InsertionLimit, "the instrument takes insertion effects on eight parts at most",
     "Switch the insertion effect off on another part first"},
    {Reason::NotInStep, "the editor's data may differ from the instrument's", "Recall or synchronize to go online again"},
    {Reason::EditorOffline, "the editor is offline", "Recall to go online, then store again"},
    {Reason::NotSent, "the editor is offline", "Synchronize the voices to send it to the instrument"},
    {Reason::FileUnreadable, "the file cannot be read (%1)", "check that the file is there and yours to read", true},
    {Reason::FileEmpty, "the file is empty", "choose a complete copy", true},
    {Reason::FileCutShort, "the file is cut short: its parts announce %1 bytes, %2 are there", "choose a complete copy",
     true},
    {Reason::FileTooLong, "the file is longer than its parts announce: they announce %1 bytes, %2 are there",
     "choose an undamaged copy", true},
    {Reason::FileTooLarge, "the file is too large for a document of this editor (%1 bytes)",
     "choose a document of this editor", true},
    {Reason::NotADocument, "the file is not a document of this editor", "choose a document of this editor", true},
    {Reason::PartMissing, "its part \"%1\" is missing", "choose an undamaged copy", true},
    {Reason::PartMisfit, "its part \"%1\" does not fit the document format", "choose an undamaged copy", true},
    {Reason::DocumentDamaged, "its contents do not fit the document format", "choose an undamaged copy", true},
    {Reason::DocumentNotTaken, "the editor could not take its contents", "try again", true},
    {Reason::NotALibraryFile, "the file cannot be read as a library file", "Choose another library file"},
    {Reason::VoiceNotWritten, "the voice \"%1\" could not be written",
     "The voices before it were imported, the ones after it were not; try again"},
    {Reason::EditorFault, "the editor could not carry it out (%1)", "Try again"},
    {Reason::AnsweredLate, "the instrument answered after the editor stopped waiting",
     "The edits stay marked: store again to clear the marks"},
    {Reason::NoSuchSlot, "that bank or number takes no voice", "Choose a slot of a user bank"},
    {Reason::NoSuchPart, "there is no such part", "Choose a part from 1 to 16"},
    {Reason::NotStoredInEditor, "the editor could not write the voice", "Try again"},
    {Reason::CannotListen, "the editor cannot hear the instrument's answers", "Restart the editor, then try again"},
    {Reason::SendFailed, "the chosen port did not take the message",
     "Check the instrument's ports in Setup, then try again"},
    {Reason::NoMidiSystem, "the MIDI system is missing (%1)",
     "Load the ALSA sequencer (snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again"},
    {Reason::InstrumentThere, "the instrument is there, not yet in step with the editor",
     "Click OFFLINE or choose Editor > Recall to go online"},
    {Reason::OtherDeviceUnnamed, "the instrument is set to another device number, the editor uses %1",
     "Choose the instrument's device number in Setup"},
    {Reason::FileReadShort, "reading the file stopped after %2 of its %1 bytes", "try again", true},
};

// Row i must carry the reason whose value is i, because reasonWords uses the value as the index
// and never compares the reason. Two swapped rows would otherwise give wrong words without any
// error.
constexpr bool reasonWordsInOrder() {
    for (std::size_t i = 0; i < std::size(kReasonWords); ++i)
        if (int(kReasonWords[i].reason) != int(i)) return false;
    return true;
}
// Ties the row count to the last reason. A reason added behind FileReadShort has to be named here
// as well: with only the enum extended this still holds, and the new reason would fall back to the
// empty row 0.
static_assert(std::size(kReasonWords) == std::size_t(Reason::FileReadShort) + 1);
static_assert(reasonWordsInOrder());

// One row of wording for a kind. A null pointer means there is nothing special to say: without
// nothingChosen remedyText takes the reason's general remedy, and without underWay text uses the
// name itself.
struct KindWords {
    Kind kind;
    // Heads the message, as in "Store to USER1:006 failed: ...". It has to read well before "
    // failed: ", " refused: ", " cannot start: " and " cancelled".
    const char* name;         // %1 is the ending's target
    const char* nothingChosen; // the remedy when nothing was chosen
    const char* underWay;      // while it runs, where the name does not say it; %1 the target
};

constexpr KindWords kKindWords[] = {
    {Kind::Recall, "Recall", "Switch on GLOBAL, CURRENT or VOICES in Setup", nullptr},
    {Kind::Synchronization, "Synchronization", "Switch on GLOBAL, CURRENT or VOICES", nullptr},
    {Kind::BulkTransfer, "Bulk transfer", "Switch on what to send or receive", nullptr},
    {Kind::StoreVoice, "Store to %1", nullptr, "Storing to %1"},
    {Kind::StoreGlobal, "Store Global", nullptr, "Storing Global"},
    {Kind::StoreMixing, "Store Mixing", nullptr, "Storing Mixing"},
    {Kind::Connection, "Connection", nullptr, "Looking for the instrument"},
    {Kind::InsertionEffect, "Insertion effect on part %1", nullptr, nullptr},
    {Kind::OpenDocument, "Open of \"%1\"", nullptr, nullptr},
    {Kind::ImportFile, "Import from \"%1\"", nullptr, nullptr},
    {Kind::ImportVoice, "Import into %1", nullptr, nullptr},
};

// The same check as reasonWordsInOrder, for the index used in kindWords.
constexpr bool kindWordsInOrder() {
    for (std::size_t i = 0; i < std::size(kKindWords); ++i)
        if (int(kKindWords[i].kind) != int(i)) return false;
    return true;
}
// A kind added behind ImportVoice needs its row above and its name here; otherwise kindWords would
// word it as a recall.
static_assert(std::size(kKindWords) == std::size_t(Kind::ImportVoice) + 1);
static_assert(kindWordsInOrder());

// The cast to an unsigned type turns a negative value into a huge one, so the one comparison
// catches values below and above the table. Such a kind gets row 0, the words of Recall.
const KindWords& kindWords(Kind kind) {
    const auto at = std::size_t(kind);
    return kKindWords[at < std::size(kKindWords) ? at : 0];
}

// A value outside the table gets row 0, whose words are empty, so the ending is worded as one
// without a reason.
const ReasonWords& reasonWords(Reason reason) {
    const auto at = std::size_t(reason);
    return kReasonWords[at < std::size(kReasonWords) ? at : 0];
}

QString kindName(const Ending& ending) {
    // An Open whose file is not known is just that.
    if (ending.kind == Kind::OpenDocument && ending.target.isEmpty()) return QStringLiteral("Open");
    // Only some names hold a place for the target. Calling arg on a name without one changes
    // nothing but makes Qt print a warning, hence the test in the next line.
    const QString name = QString::fromLatin1(kindWords(ending.kind).name);
    return name.contains(QLatin1String("%1")) ? name.arg(ending.target) : name;
}

} // namespace

// Picks the reason from the error code and, for a time-out or a checksum error, from what the
// instrument sent during the run. It fills only the outcome, the reason and the device numbers;
// target and step stay empty for the caller to set.
Ending failed(Kind kind, Bulk::Error error, const Bulk::RunAnswers& answers) {
    Ending ending{kind, Outcome::Failed};
    switch (error) {
    case Bulk::kErrorNone:
        return done(kind);
    // The order of the tests decides. With no answer of its own device, otherDevice 1 and
    // editorDevice 0, the reason is OtherDeviceNumber even if cut messages came too. With cut
    // messages and no such other device it is CutShort. Without either, three own answers give
    // StoppedAnswering and none gives NoAnswer.
    case Bulk::kErrorTimeOut:
        // Replies of another device number are dropped unread: the editor
        // times out although the instrument answers.
        if (answers.own == 0 && answers.otherDevice >= 0 && answers.otherDevice != answers.editorDevice) {
            ending.reason = Reason::OtherDeviceNumber;
            // Both numbers stay counted from 0 here; reasonText and remedyText add the 1 the user
            // sees.
            ending.otherDevice = answers.otherDevice;
            ending.editorDevice = answers.editorDevice;
        } else if (answers.cut > 0) {
            // Answers too short to be read: lost bytes on the way.
            ending.reason = Reason::CutShort;
        } else {
            ending.reason = answers.own > 0 ? Reason::StoppedAnswering : Reason::NoAnswer;
        }
        return ending;
    case Bulk::kErrorCheckSum:
        // A dump that lost bytes on the way fails its checksum too: the cut
        // is the cause, and the cable, not a retry, its remedy.
        ending.reason = answers.cut > 0 ? Reason::CutShort : Reason::WrongChecksum;
        return ending;
    case Bulk::kErrorAborted:
        ending.reason = Reason::BrokenOff;
        return ending;
    case Bulk::kErrorMachineVersion:
        ending.reason = Reason::FirmwareMismatch;
        return ending;
    case Bulk::kErrorNoEditorPort:
        ending.reason = Reason::NoPortChosen;
        return ending;
    case Bulk::kErrorIncorrectHardware:
        ending.reason = Reason::OtherInstrument;
        return ending;
    case Bulk::kErrorBusy:
        ending.reason = Reason::Busy;
        return ending;
    // Nothing ran, so the outcome changes from Failed to NotStarted and text says "cannot start"
    // instead of "failed".
    case Bulk::kErrorNothingChosen:
        ending.outcome = Outcome::NotStarted;
        ending.reason = Reason::NothingChosen;
        return ending;
    }
    // A code without a case of its own ends up here. It needs some reason: with Reason::None the
    // message would stop at "Recall failed: " with nothing behind the colon.
    ending.reason = Reason::TransferFailed;
    return ending;
}

// The kind and the target must both match: a store that failed for USER1:006 is taken back by a
// later Done for USER1:006, not by one for USER1:007. A later DoneInEditorOnly does not count,
// since the instrument has not confirmed it.
bool takesBack(const Ending& said, const Ending& later) {
    const bool store = said.kind == Kind::StoreVoice || said.kind == Kind::StoreGlobal || said.kind == Kind::StoreMixing;
    return store && said.outcome == Outcome::Failed && later.kind == said.kind && later.target == said.target &&
           later.outcome == Outcome::Done;
}

// A failed store does not count, even where the instrument merely stayed silent; if its late
// answer arrives, the Done ending that follows does.
bool changesVoiceBank(const Ending& ending) {
    return ending.kind == Kind::StoreVoice &&
           (ending.outcome == Outcome::Done || ending.outcome == Outcome::DoneInEditorOnly);
}

QString reasonText(const Ending& ending) {
    const QString words = QString::fromLatin1(reasonWords(ending.reason).words);
    switch (ending.reason) {
    case Reason::OtherDeviceNumber:
        // Device numbers run from 0 inside and from 1 for the user: otherDevice 1 and editorDevice
        // 0 read "the instrument is device number 2, the editor uses 1".
        return words.arg(ending.otherDevice + 1).arg(ending.editorDevice + 1);
    case Reason::OtherDeviceUnnamed:
        return words.arg(ending.editorDevice + 1);
    case Reason::NoMidiSystem:
        // Without the system's words, no empty brackets.
        return ending.detail.isEmpty() ? words.left(words.indexOf(QLatin1String(" (%1)")))
                                       : words.arg(ending.detail);
    case Reason::FileCutShort:
    case Reason::FileTooLong:
    case Reason::FileReadShort:
        // arg fills the lowest numbered place first, wherever it stands in the sentence.
        // FileReadShort names %2 before %1, so the same call gives "stopped after 30000 of its
        // 52304 bytes".
        return words.arg(ending.bytesAnnounced).arg(ending.bytesPresent);
    case Reason::FileTooLarge:
        return words.arg(ending.bytesPresent);
    case Reason::FileUnreadable:
    case Reason::PartMissing:
    case Reason::PartMisfit:
    case Reason::VoiceNotWritten:
    case Reason::EditorFault:
        return words.arg(ending.detail);
    // The words that arrive here hold no placeholder. A new reason whose words contain %1 needs a
    // case above, or the user reads the bare "%1".
    default:
        return words;
    }
}

QString remedyText(const Ending& ending) {
    // The kind knows which switches were meant, so its own remedy goes before the general "Switch
    // on what to transfer".
    if (ending.reason == Reason::NothingChosen && kindWords(ending.kind).nothingChosen != nullptr)
        return QString::fromLatin1(kindWords(ending.kind).nothingChosen);
    const ReasonWords& words = reasonWords(ending.reason);
    QString remedy = QString::fromLatin1(words.remedy);
    // The test for an empty remedy also guards the access to its first letter below.
    if (words.file && !remedy.isEmpty()) {
        // The remedy goes on in the same sentence, which is why a file's remedies are written in
        // lower case: "The open document is kept; choose a complete copy".
        if (ending.kind == Kind::OpenDocument) return QStringLiteral("The open document is kept; ") + remedy;
        // For an import the remedy stands alone as a sentence: "Choose a complete copy".
        remedy[0] = remedy[0].toUpper();
        return remedy;
    }
    // OtherDeviceNumber has the one remedy with a placeholder. With otherDevice 1 it reads "Choose
    // 2 in Setup", the number the instrument has.
    if (ending.reason != Reason::OtherDeviceNumber) return remedy;
    return remedy.arg(ending.otherDevice + 1);
}

QString text(const Ending& ending) {
    const QString name = kindName(ending);
    // "<reason>. <remedy>." after the head; a reason without words leaves the head alone.
    auto withWhy = [&](const QString& head, const QString& after = QString()) {
        const QString reason = reasonText(ending);
        if (reason.isEmpty()) return head;
        // What comes in after belongs to the reason and goes before its full stop: "Recall failed:
        // wrong checksum (last step: Global, 40%). The data came damaged: try again." Without a
        // remedy no full stop is added.
        QString said = head + reason + after;
        const QString remedy = remedyText(ending);
        if (!remedy.isEmpty()) said += QStringLiteral(". ") + remedy + QLatin1Char('.');
        return said;
    };
    switch (ending.outcome) {
    case Outcome::Done: {
        // A voice store has its own wording, since its name would give "Store to USER1:006 done".
        const QString done = ending.kind == Kind::StoreVoice ? QStringLiteral("Stored to %1").arg(ending.target)
                                                             : name + QStringLiteral(" done");
        // Done, though not as the user was told before (a late answer).
        if (ending.reason == Reason::None) return done;
        return withWhy(done + QStringLiteral(" after all: "));
    }
    case Outcome::DoneInEditorOnly:
        if (ending.kind == Kind::StoreVoice)
            return withWhy(QStringLiteral("Stored to %1 in the editor only: ").arg(ending.target));
        return withWhy(name + QStringLiteral(" done in the editor only: "));
    case Outcome::Cancelled:
        // The reason is not looked at here, so one set on a cancelled ending is not shown.
        return name + QStringLiteral(" cancelled");
    case Outcome::Failed: {
        // In "%2%)" the second percent sign stays as text, because no digit follows it.
        const QString step = ending.step.isEmpty() ? QString()
                                                   : QStringLiteral(" (last step: %1, %2%)")
                                                         .arg(ending.step.trimmed())
                                                         .arg(ending.stepPercent);
        return withWhy(name + QStringLiteral(" failed: "), step);
    }
    case Outcome::NotStarted:
        return withWhy(name + QStringLiteral(" cannot start: "));
    case Outcome::Refused:
        return withWhy(name + QStringLiteral(" refused: "));
    case Outcome::Offline:
        // The kind's name is left out: the message is about the state of the editor, whatever kind
        // the ending carries.
        return withWhy(QStringLiteral("Offline: "));
    case Outcome::UnderWay: {
        const char* running = kindWords(ending.kind).underWay;
        QString head = running == nullptr ? name : QString::fromLatin1(running);
        if (head.contains(QLatin1String("%1"))) head = head.arg(ending.target);
        // Without a step there is no percentage either, so stepPercent is shown only beside a
        // step.
        if (ending.step.trimmed().isEmpty()) return head + QStringLiteral(" ...");
        return QStringLiteral("%1: %2 (%3%)").arg(head, ending.step.trimmed()).arg(ending.stepPercent);
    }
    }
    // Each named outcome returns inside the switch, so only a value outside the enum gets here and
    // is shown as the bare name.
    return name;
}

// Goes through the rows of possible in order and makes one entry for each reason in a row. An
// ending that may newly occur has to be added by hand; nothing checks the rows against the code
// that makes endings.
QList<Entry> table() {
    struct Possible {
        Kind kind;
        Outcome outcome;
        // An initializer_list only refers to its elements and does not own them. The arrays behind
        // these lists live as long as the local variables here, so a Possible must not be kept
        // beyond the function.
        std::initializer_list<Reason> reasons;
    };
    using R = Reason;
    // Holds the one element None and is not empty: the inner loop below makes an entry per reason,
    // so an empty list would drop the row from the table.
    const std::initializer_list<Reason> none{R::None};
    // These are the reasons failed gives with the outcome Failed, except TransferFailed, which
    // only the recall's own row lists. A new case in failed needs its reason here too.
    const std::initializer_list<Reason> transfer{R::NoPortChosen, R::NoAnswer,          R::StoppedAnswering,
                                                 R::OtherDeviceNumber, R::CutShort,     R::WrongChecksum,
                                                 R::BrokenOff,    R::FirmwareMismatch, R::OtherInstrument,
                                                 R::Busy};
    // Why the instrument did not confirm a store.
    const std::initializer_list<Reason> store{R::NoAnswer, R::OtherDeviceNumber, R::CutShort};
    // Why a store on line was never asked of the instrument.
    const std::initializer_list<Reason> unasked{R::NoPortChosen, R::PortMissing, R::Busy, R::SendFailed,
                                                R::CannotListen};
    // Several rows may share a kind and an outcome, as the two for a failed recall do; their
    // reasons simply follow each other in the result.
    const Possible possible[] = {
        {Kind::Recall, Outcome::Done, none},
        {Kind::Recall, Outcome::Cancelled, none},
        {Kind::Recall, Outcome::Failed, transfer},
        {Kind::Recall, Outcome::Failed, {R::TransferFailed, R::CouldNotStart, R::NoMidiSystem}},
        {Kind::Recall, Outcome::NotStarted, {R::NothingChosen}},
        {Kind::Synchronization, Outcome::UnderWay, none},
        {Kind::Synchronization, Outcome::Done, none},
        {Kind::Synchronization, Outcome::Cancelled, none},
        {Kind::Synchronization, Outcome::Failed, transfer},
        {Kind::Synchronization, Outcome::NotStarted,
         {R::NoPortChosen, R::PortMissing, R::NothingChosen, R::NoMidiSystem}},
        {Kind::BulkTransfer, Outcome::Done, none},
        {Kind::BulkTransfer, Outcome::Cancelled, none},
        {Kind::BulkTransfer, Outcome::Failed, transfer},
        {Kind::BulkTransfer, Outcome::NotStarted, {R::NothingChosen, R::NoMidiSystem}},
        {Kind::BulkTransfer, Outcome::UnderWay, none},
        {Kind::StoreVoice, Outcome::UnderWay, none},
        {Kind::StoreGlobal, Outcome::UnderWay, none},
        {Kind::StoreMixing, Outcome::UnderWay, none},
        {Kind::StoreVoice, Outcome::Done, {R::None, R::AnsweredLate}},
        {Kind::StoreVoice, Outcome::DoneInEditorOnly, {R::NotSent}},
        {Kind::StoreVoice, Outcome::Failed, store},
        {Kind::StoreVoice, Outcome::NotStarted, unasked},
        {Kind::StoreVoice, Outcome::Failed, {R::NotStoredInEditor}},
        {Kind::StoreVoice, Outcome::Refused, {R::NoSuchSlot, R::NoSuchPart}},
        {Kind::StoreGlobal, Outcome::Done, {R::None, R::AnsweredLate}},
        {Kind::StoreGlobal, Outcome::Failed, store},
        {Kind::StoreGlobal, Outcome::NotStarted, {R::EditorOffline}},
        {Kind::StoreGlobal, Outcome::NotStarted, unasked},
        {Kind::StoreMixing, Outcome::Done, {R::None, R::AnsweredLate}},
        {Kind::StoreMixing, Outcome::Failed, store},
        {Kind::StoreMixing, Outcome::NotStarted, {R::EditorOffline}},
        {Kind::StoreMixing, Outcome::NotStarted, unasked},
        {Kind::StoreMixing, Outcome::Refused, {R::InstrumentInVoiceMode}},
        {Kind::Connection, Outcome::UnderWay, none},
        {Kind::Connection, Outcome::Offline,
         {R::StoppedAnswering, R::OtherDeviceNumber, R::NoPortChosen, R::PortMissing, R::NotInStep, R::NoMidiSystem,
          R::InstrumentThere, R::OtherDeviceUnnamed, R::NoAnswer, R::OtherInstrument}},
        {Kind::InsertionEffect, Outcome::Refused, {R::InsertionLimit}},
    };
    QList<Entry> entries;
    for (const Possible& each : possible) {
        for (Reason reason : each.reasons) {
            Ending ending{each.kind, each.outcome, reason};
            if (reason == R::OtherDeviceNumber) {
                // Counted from 0, so the sample text shows device numbers 2 and 1.
                ending.otherDevice = 1;
                ending.editorDevice = 0;
            }
            // A fixed sample, not a question to the system, so the table is the same on each
            // machine.
            if (reason == R::NoMidiSystem) ending.detail = QStringLiteral("no ALSA sequencer at /dev/snd/seq");
            if (each.kind == Kind::StoreVoice) ending.target = QStringLiteral("USER1:006");
            if (each.kind == Kind::InsertionEffect) ending.target = QStringLiteral("9");
            entries.append({ending, text(ending), reasonText(ending), remedyText(ending)});
        }
    }
    return entries;
}

// Works like table, but the outcome is Failed throughout, and the samples depend on both the kind
// and the reason: the first switch sets the target by kind, the second the detail or sizes by
// reason.
QList<Entry> messageTable() {
    using R = Reason;
    struct Possible {
        Kind kind;
        std::initializer_list<Reason> reasons;
    };
    const Possible possible[] = {
        {Kind::OpenDocument,
         {R::FileUnreadable, R::FileEmpty, R::FileCutShort, R::FileTooLong, R::FileTooLarge, R::NotADocument,
          R::PartMissing, R::PartMisfit, R::DocumentDamaged, R::DocumentNotTaken, R::FileReadShort, R::EditorFault}},
        // An editor document is checked as the Open checks it; a library file of
        // another kind is read by its own reader.
        {Kind::ImportFile,
         {R::FileUnreadable, R::FileEmpty, R::FileReadShort, R::FileCutShort, R::FileTooLong, R::FileTooLarge,
          R::NotADocument, R::PartMissing, R::PartMisfit, R::DocumentDamaged, R::NotALibraryFile}},
        {Kind::ImportVoice, {R::VoiceNotWritten}},
        {Kind::StoreVoice, {R::EditorFault}},
        {Kind::StoreGlobal, {R::EditorFault}},
        {Kind::StoreMixing, {R::EditorFault}},
    };
    QList<Entry> entries;
    for (const Possible& each : possible) {
        for (Reason reason : each.reasons) {
            Ending ending{each.kind, Outcome::Failed, reason};
            switch (each.kind) {
            case Kind::OpenDocument: ending.target = QStringLiteral("/home/user/Documents/Live.Q1E"); break;
            case Kind::ImportFile:
                ending.target = reason == R::NotALibraryFile ? QStringLiteral("/home/user/Documents/Library.Q0A")
                                                             : QStringLiteral("/home/user/Documents/Live.Q1E");
                break;
            case Kind::ImportVoice:
            case Kind::StoreVoice: ending.target = QStringLiteral("USER1:006"); break;
            // The global and mixing stores have no place for a target in their names.
            default: break;
            }
            switch (reason) {
            case R::FileUnreadable: ending.detail = QStringLiteral("Permission denied"); break;
            case R::FileCutShort:
            case R::FileReadShort:
                // For FileCutShort these are the bytes the parts announce and the bytes in the
                // file; for FileReadShort they are the file's size and the bytes that were read.
                ending.bytesAnnounced = 52304;
                ending.bytesPresent = 30000;
                break;
            case R::FileTooLong:
                ending.bytesAnnounced = 52304;
                // Here more bytes are present than announced, the reverse of the case above.
                ending.bytesPresent = 60000;
                break;
            // Gives 3221225472 bytes. The shift has to be done in 64 bits, because the result does
            // not fit a 32-bit int.
            case R::FileTooLarge: ending.bytesPresent = qint64(3) << 30; break;
            case R::PartMissing:
            case R::PartMisfit: ending.detail = QStringLiteral("SystemModel"); break;
            case R::VoiceNotWritten: ending.detail = QStringLiteral("Grand Piano"); break;
            case R::EditorFault: ending.detail = QStringLiteral("error code:0x80000008"); break;
            default: break;
            }
            entries.append({ending, text(ending), reasonText(ending), remedyText(ending)});
        }
    }
    return entries;
}

void registerMetaType() {
    // A queued connection stores copies of its arguments and may look their type up by name, so
    // the name carries the namespace, as a signal's signature should write it.
    qRegisterMetaType<Transfer::Ending>("Transfer::Ending");
}

} // namespace Transfer
