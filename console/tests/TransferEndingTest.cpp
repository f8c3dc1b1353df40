// The one formatter of a transfer's end: every ending the editor reports, as
// the user reads it; the reason a synchronisation error gives, told apart by
// what the instrument sent; and the table the manual lists, whole.
#include "console/TransferEnding.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

namespace {

using Transfer::Ending;
using Transfer::Kind;
using Transfer::Outcome;
using Transfer::Reason;

// The table itself: each ending with its words. Reasons and remedies are the
// entries' own, so the manual takes them without parsing a text back.
TEST(TransferEnding, TheTableSaysEveryEndingInItsWords) {
    // A row gives just the three parts that pick an ending. The arguments some texts need (device
    // numbers, slot, part, detail) are filled in by the loop below from the kind and the reason,
    // so a new row whose text has an argument may need a new condition there as well.
    struct Row {
        Kind kind;
        Outcome outcome;
        Reason reason;
        const char* text;
    };
    // A failure text is built as heading, reason, remedy: Synchronization, Failed and
    // WrongChecksum give "Synchronization failed", then ": wrong checksum", then ". The data came
    // damaged: try again." The remedy depends on the kind as well as on the reason. NothingChosen
    // ends in "GLOBAL, CURRENT or VOICES in Setup" for a recall, without "in Setup" for a
    // synchronization, and in "what to send or receive" for a bulk transfer. The order of the rows
    // does not matter, because each one is looked up by its ending.
    const Row rows[] = {
        {Kind::Recall, Outcome::Done, Reason::None, "Recall done"},
        {Kind::Recall, Outcome::Cancelled, Reason::None, "Recall cancelled"},
        {Kind::Recall, Outcome::Failed, Reason::NoAnswer,
         "Recall failed: the instrument does not answer. Check its power, ports and device number in Setup."},
        {Kind::Recall, Outcome::Failed, Reason::CouldNotStart,
         "Recall failed: the synchronization could not start. Try again."},
        {Kind::Recall, Outcome::NotStarted, Reason::NothingChosen,
         "Recall cannot start: nothing was chosen. Switch on GLOBAL, CURRENT or VOICES in Setup."},
        {Kind::Synchronization, Outcome::Done, Reason::None, "Synchronization done"},
        {Kind::Synchronization, Outcome::Failed, Reason::WrongChecksum,
         "Synchronization failed: wrong checksum. The data came damaged: try again."},
        {Kind::Synchronization, Outcome::Failed, Reason::OtherDeviceNumber,
         "Synchronization failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {Kind::Synchronization, Outcome::NotStarted, Reason::PortMissing,
         "Synchronization cannot start: a chosen port is missing. Choose the instrument's ports in Setup."},
        {Kind::Synchronization, Outcome::NotStarted, Reason::NothingChosen,
         "Synchronization cannot start: nothing was chosen. Switch on GLOBAL, CURRENT or VOICES."},
        {Kind::BulkTransfer, Outcome::Done, Reason::None, "Bulk transfer done"},
        {Kind::BulkTransfer, Outcome::Cancelled, Reason::None, "Bulk transfer cancelled"},
        {Kind::BulkTransfer, Outcome::Failed, Reason::CutShort,
         "Bulk transfer failed: the instrument's messages arrive cut short. Check the MIDI cable and interface."},
        {Kind::StoreVoice, Outcome::Done, Reason::None, "Stored to USER1:006"},
        {Kind::StoreVoice, Outcome::DoneInEditorOnly, Reason::NotSent,
         "Stored to USER1:006 in the editor only: the editor is offline. Synchronize the voices to send it to the "
         "instrument."},
        {Kind::StoreGlobal, Outcome::NotStarted, Reason::EditorOffline,
         "Store Global cannot start: the editor is offline. Recall to go online, then store again."},
        {Kind::StoreVoice, Outcome::Failed, Reason::NoAnswer,
         "Store to USER1:006 failed: the instrument does not answer. Check its power, ports and device number in "
         "Setup."},
        {Kind::StoreGlobal, Outcome::Done, Reason::None, "Store Global done"},
        {Kind::StoreGlobal, Outcome::Done, Reason::AnsweredLate,
         "Store Global done after all: the instrument answered after the editor stopped waiting. The edits stay "
         "marked: store again to clear the marks."},
        {Kind::StoreVoice, Outcome::Done, Reason::AnsweredLate,
         "Stored to USER1:006 after all: the instrument answered after the editor stopped waiting. The edits stay "
         "marked: store again to clear the marks."},
        {Kind::StoreMixing, Outcome::Failed, Reason::OtherDeviceNumber,
         "Store Mixing failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {Kind::StoreGlobal, Outcome::Failed, Reason::CutShort,
         "Store Global failed: the instrument's messages arrive cut short. Check the MIDI cable and interface."},
        {Kind::StoreVoice, Outcome::NotStarted, Reason::PortMissing,
         "Store to USER1:006 cannot start: a chosen port is missing. Choose the instrument's ports in Setup."},
        {Kind::StoreMixing, Outcome::NotStarted, Reason::NoPortChosen,
         "Store Mixing cannot start: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {Kind::StoreGlobal, Outcome::NotStarted, Reason::Busy,
         "Store Global cannot start: busy with another transfer. Wait for it to end."},
        {Kind::StoreVoice, Outcome::NotStarted, Reason::SendFailed,
         "Store to USER1:006 cannot start: the chosen port did not take the message. Check the instrument's ports "
         "in Setup, then try again."},
        {Kind::StoreMixing, Outcome::NotStarted, Reason::CannotListen,
         "Store Mixing cannot start: the editor cannot hear the instrument's answers. Restart the editor, then try "
         "again."},
        {Kind::StoreVoice, Outcome::Refused, Reason::NoSuchSlot,
         "Store to USER1:006 refused: that bank or number takes no voice. Choose a slot of a user bank."},
        {Kind::StoreVoice, Outcome::Refused, Reason::NoSuchPart,
         "Store to USER1:006 refused: there is no such part. Choose a part from 1 to 16."},
        {Kind::StoreVoice, Outcome::Failed, Reason::NotStoredInEditor,
         "Store to USER1:006 failed: the editor could not write the voice. Try again."},
        {Kind::StoreMixing, Outcome::Refused, Reason::InstrumentInVoiceMode,
         "Store Mixing refused: the instrument is in voice mode. Switch it to multi mode, then store again."},
        {Kind::Connection, Outcome::Offline, Reason::StoppedAnswering,
         "Offline: the instrument stopped answering. Check its power and cable, then try again."},
        {Kind::Connection, Outcome::Offline, Reason::OtherDeviceNumber,
         "Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {Kind::Connection, Outcome::Offline, Reason::NoPortChosen,
         "Offline: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {Kind::Connection, Outcome::Offline, Reason::NotInStep,
         "Offline: the editor's data may differ from the instrument's. Recall or synchronize to go online again."},
        {Kind::Connection, Outcome::Offline, Reason::NoAnswer,
         "Offline: the instrument does not answer. Check its power, ports and device number in Setup."},
        {Kind::Connection, Outcome::Offline, Reason::InstrumentThere,
         "Offline: the instrument is there, not yet in step with the editor. Click OFFLINE or choose Editor > "
         "Recall to go online."},
        {Kind::Connection, Outcome::Offline, Reason::OtherDeviceUnnamed,
         "Offline: the instrument is set to another device number, the editor uses 1. Choose the "
         "instrument's device number in Setup."},
        {Kind::Connection, Outcome::Offline, Reason::OtherInstrument,
         "Offline: another instrument answers. Choose this instrument's ports in Setup."},
        {Kind::Connection, Outcome::Offline, Reason::NoMidiSystem,
         "Offline: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the ALSA sequencer "
         "(snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again."},
        {Kind::Connection, Outcome::UnderWay, Reason::None, "Looking for the instrument ..."},
        {Kind::Synchronization, Outcome::NotStarted, Reason::NoMidiSystem,
         "Synchronization cannot start: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the "
         "ALSA sequencer (snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again."},
        {Kind::BulkTransfer, Outcome::NotStarted, Reason::NothingChosen,
         "Bulk transfer cannot start: nothing was chosen. Switch on what to send or receive."},
        {Kind::Recall, Outcome::Failed, Reason::NoMidiSystem,
         "Recall failed: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the ALSA sequencer "
         "(snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again."},
        {Kind::StoreVoice, Outcome::UnderWay, Reason::None, "Storing to USER1:006 ..."},
        {Kind::StoreGlobal, Outcome::UnderWay, Reason::None, "Storing Global ..."},
        {Kind::Synchronization, Outcome::UnderWay, Reason::None, "Synchronization ..."},
        {Kind::InsertionEffect, Outcome::Refused, Reason::InsertionLimit,
         "Insertion effect on part 9 refused: the instrument takes insertion effects on eight parts at most. "
         "Switch the insertion effect off on another part first."},
    };
    // Held in one local list, so that the begin and end handed to the search below, and the end it
    // is compared with, belong to the same container. Separate calls of table() could give
    // iterators of different lists.
    const QList<Transfer::Entry> table = Transfer::table();
    // This checks one direction only: every row must be in the table, but an entry of the table
    // without a row here goes unnoticed. Whether the outcomes and reasons are all covered is
    // counted in TheTableCoversEveryOutcomeAndReasonOnce.
    for (const Row& row : rows) {
        // The expected text doubles as the row's label: a failed check inside the loop body prints
        // it, and the label ends with the iteration.
        SCOPED_TRACE(row.text);
        // The formatter, given the ending as the row says it, with the manual's
        // sample arguments: device numbers 2 and 1, "USER1:006", part 9.
        Ending ending{row.kind, row.outcome, row.reason};
        if (row.reason == Reason::OtherDeviceNumber) {
            // Device numbers are held counting from 0 and shown counting from 1: 1 here reads
            // "device number 2" in the text, and 0 below reads "the editor uses 1". The
            // OtherDeviceUnnamed row also expects "the editor uses 1", with editorDevice left at
            // its default.
            ending.otherDevice = 1;
            ending.editorDevice = 0;
        }
        // The formatter puts the detail in brackets behind "the MIDI system is missing". The
        // condition asks for the reason alone, because connection, synchronization and recall rows
        // all carry it.
        if (row.reason == Reason::NoMidiSystem) ending.detail = QStringLiteral("no ALSA sequencer at /dev/snd/seq");
        // Only a voice store names its place, and the target goes into the heading, whose form
        // follows the outcome: "Stored to USER1:006", "Storing to USER1:006 ..." or "Store to
        // USER1:006 failed". Global and mixing stores are named by their kind alone.
        if (row.kind == Kind::StoreVoice) ending.target = QStringLiteral("USER1:006");
        // The target of an insertion effect is the bare part number as the user reads it; the
        // formatter supplies the words "Insertion effect on part" before it.
        if (row.kind == Kind::InsertionEffect) ending.target = QStringLiteral("9");
        // As std::string against a C string, the two are compared by content, and a mismatch
        // prints both texts readably.
        EXPECT_EQ(Transfer::text(ending).toStdString(), row.text);
        // The table lists that very ending, and words it the same.
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const Transfer::Entry& entry) { return entry.ending == ending; });
        // This has to be an ASSERT: the lines below dereference the iterator, which must not
        // happen at the end of the list. A missing entry therefore ends the whole test, and the
        // rows after it are not checked.
        ASSERT_NE(found, table.end());
        EXPECT_EQ(found->text.toStdString(), row.text);
        // The entry's reason and remedy are the words inside its text.
        EXPECT_TRUE(found->text.contains(found->reason));
        // The search is case-sensitive, so an entry must hold its remedy just as it stands in the
        // text, with the capital of "Check its power". An ending without a remedy, such as "Recall
        // done", passes too, since every string contains the empty one; that failures do have a
        // remedy is checked in the coverage test.
        EXPECT_TRUE(found->text.contains(found->remedy));
    }
}

// What a message box says of an Open, an import or a store that failed: the
// file or the place, why, and what to do; the open document is kept.
TEST(TransferEnding, TheMessagesOfFilesSayWhatFailedWhyAndWhatToDo) {
    // No outcome is listed, because the loop below makes each of these endings a Failed one.
    struct Row {
        Kind kind;
        Reason reason;
        const char* target;
        const char* detail;
        // The two counts take their meaning from the reason. For FileCutShort and FileTooLong they
        // are the bytes the parts announce and the bytes that are there; for FileReadShort they
        // are the file's size and the bytes read before the stop, 180000 and 65536. A count the
        // text does not use is -1. FileTooLarge gives only the second one, and its 3221225472
        // would not fit a signed 32-bit number, hence qint64.
        qint64 announced;
        qint64 present;
        const char* text;
    };
    // For an Open, the remedy follows "The open document is kept;" and so begins in lower case,
    // while the same reason on an import starts a sentence of its own: "choose a complete copy"
    // against "Choose a complete copy". EditorFault is the exception among the Open rows: it has
    // no such clause and reads the same for a store. File names stand in quotes, a voice slot such
    // as USER2:010 does not.
    const Row rows[] = {
        {Kind::OpenDocument, Reason::FileCutShort, "/tmp/a.Q1E", "", 52304, 30000,
         "Open of \"/tmp/a.Q1E\" failed: the file is cut short: its parts announce 52304 bytes, 30000 are there. "
         "The open document is kept; choose a complete copy."},
        {Kind::OpenDocument, Reason::FileTooLong, "/tmp/a.Q1E", "", 52304, 52305,
         "Open of \"/tmp/a.Q1E\" failed: the file is longer than its parts announce: they announce 52304 bytes, "
         "52305 are there. The open document is kept; choose an undamaged copy."},
        {Kind::OpenDocument, Reason::FileUnreadable, "/tmp/a.Q1E", "Permission denied", -1, -1,
         "Open of \"/tmp/a.Q1E\" failed: the file cannot be read (Permission denied). The open document is kept; "
         "check that the file is there and yours to read."},
        {Kind::OpenDocument, Reason::FileTooLarge, "/tmp/a.Q1E", "", -1, 3221225472,
         "Open of \"/tmp/a.Q1E\" failed: the file is too large for a document of this editor (3221225472 bytes). "
         "The open document is kept; choose a document of this editor."},
        {Kind::OpenDocument, Reason::PartMissing, "/tmp/a.Q1E", "SystemModel", -1, -1,
         "Open of \"/tmp/a.Q1E\" failed: its part \"SystemModel\" is missing. The open document is kept; choose "
         "an undamaged copy."},
        {Kind::OpenDocument, Reason::DocumentDamaged, "/tmp/a.Q1E", "", -1, -1,
         "Open of \"/tmp/a.Q1E\" failed: its contents do not fit the document format. The open document is kept; "
         "choose an undamaged copy."},
        // An Open whose file is not known.
        {Kind::OpenDocument, Reason::EditorFault, "", "error code:0x80000008", -1, -1,
         "Open failed: the editor could not carry it out (error code:0x80000008). Try again."},
        // A read that gave less than the file holds is no empty file.
        {Kind::OpenDocument, Reason::FileReadShort, "/tmp/a.Q1E", "", 180000, 65536,
         "Open of \"/tmp/a.Q1E\" failed: reading the file stopped after 65536 of its 180000 bytes. The open "
         "document is kept; try again."},
        // An import keeps the editor's document as it is and says only what to do.
        {Kind::ImportFile, Reason::FileCutShort, "/tmp/b.Q1E", "", 52304, 30000,
         "Import from \"/tmp/b.Q1E\" failed: the file is cut short: its parts announce 52304 bytes, 30000 are "
         "there. Choose a complete copy."},
        {Kind::ImportFile, Reason::FileEmpty, "/tmp/b.Q0A", "", -1, -1,
         "Import from \"/tmp/b.Q0A\" failed: the file is empty. Choose a complete copy."},
        {Kind::ImportFile, Reason::FileUnreadable, "/tmp/b.Q1E", "Permission denied", -1, -1,
         "Import from \"/tmp/b.Q1E\" failed: the file cannot be read (Permission denied). Check that the file is "
         "there and yours to read."},
        {Kind::ImportFile, Reason::NotALibraryFile, "/tmp/b.Q0A", "", -1, -1,
         "Import from \"/tmp/b.Q0A\" failed: the file cannot be read as a library file. Choose another library "
         "file."},
        {Kind::ImportVoice, Reason::VoiceNotWritten, "USER2:010", "Grand Piano", -1, -1,
         "Import into USER2:010 failed: the voice \"Grand Piano\" could not be written. The voices before it were "
         "imported, the ones after it were not; try again."},
        {Kind::StoreGlobal, Reason::EditorFault, "", "error code:0x80000008", -1, -1,
         "Store Global failed: the editor could not carry it out (error code:0x80000008). Try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Ending ending{row.kind, Outcome::Failed, row.reason};
        ending.target = QString::fromUtf8(row.target);
        ending.detail = QString::fromUtf8(row.detail);
        // The -1 of rows without a count is handed on as it is, so the formatter also has to leave
        // the numbers out when it gets one.
        ending.bytesAnnounced = row.announced;
        ending.bytesPresent = row.present;
        EXPECT_EQ(Transfer::text(ending).toStdString(), row.text);
    }
}

// Every outcome and every reason can be read in the manual, each text once,
// and every failure says what to do.
TEST(TransferEnding, TheTableCoversEveryOutcomeAndReasonOnce) {
    // The status bar's endings and the message boxes' together.
    const QList<Transfer::Entry> table = Transfer::table() + Transfer::messageTable();
    // The enumerators are kept as int so that the size of each set can be compared with a number
    // worked out from the last enumerator. Sets, because many entries share an outcome or a reason
    // and each value may count only once.
    QSet<int> outcomes;
    QSet<int> reasons;
    QSet<QString> texts;
    for (const Transfer::Entry& entry : table) {
        SCOPED_TRACE(entry.text.toStdString());
        outcomes.insert(int(entry.ending.outcome));
        reasons.insert(int(entry.ending.reason));
        // Looked up before the insert below; the other way round every text would be found and the
        // check would fail for each entry.
        EXPECT_FALSE(texts.contains(entry.text));
        texts.insert(entry.text);
        // Done has a reason only when it came late.
        const bool plain = (entry.ending.outcome == Outcome::Done && entry.ending.reason != Reason::AnsweredLate) ||
                           entry.ending.outcome == Outcome::Cancelled || entry.ending.outcome == Outcome::UnderWay;
        // This holds in both directions: a plain ending must have no reason, and every other one
        // must name one. Done with AnsweredLate is not plain and has its reason, so both sides are
        // false and equal. DoneInEditorOnly is not plain either, which is why it has to come with
        // a reason such as NotSent.
        EXPECT_EQ(entry.ending.reason == Reason::None, plain);
        if (!plain) {
            EXPECT_FALSE(entry.remedy.isEmpty());
            EXPECT_TRUE(entry.text.endsWith(QLatin1Char('.')));
        }
    }
    // The count works only while the outcomes are numbered from 0 without gaps and UnderWay is the
    // last. An outcome added behind it has to be named here instead, or leaving it out of the
    // table would not show.
    EXPECT_EQ(outcomes.size(), int(Outcome::UnderWay) + 1);
    // The same rule for the reasons, with FileReadShort as the last one. A new reason needs an
    // entry in table() or messageTable(), and if it is added at the end, its name belongs in this
    // line.
    EXPECT_EQ(reasons.size(), int(Reason::FileReadShort) + 1);
}

// What a store's failure box said is taken back only by that store done
// after all (its late answer, or a retry of it answered): same kind, same
// target. A voice in a user bank is what the bank's views follow.
TEST(TransferEnding, OnlyTheSameStoreDoneTakesBackItsFailure) {
    // Sets only what the two functions under test are asked about here: kind, outcome, reason and
    // target. The other fields of the ending keep their defaults.
    auto store = [](Kind kind, Outcome outcome, Reason reason, const char* target) {
        Ending ending{kind, outcome, reason};
        ending.target = QString::fromLatin1(target);
        return ending;
    };
    const Ending failedSix = store(Kind::StoreVoice, Outcome::Failed, Reason::NoAnswer, "USER1:006");
    const Ending failedMixing = store(Kind::StoreMixing, Outcome::Failed, Reason::NoAnswer, "");
    // The first ending is the one the user was told, the second the one that came afterwards. The
    // order matters in the call below: a failure followed by a success is taken back, not the
    // reverse.
    struct Row {
        const char* name;
        Ending said;
        Ending later;
        bool takesBack;
    };
    // Starting from the two rows that hold, the others each break a condition. The first ending
    // must be a store that Failed: NotStarted and Refused do not count, nor does a failed bulk
    // transfer. The second must be Done, late or not, with the same kind and target: USER1:007
    // does not answer for USER1:006. DoneInEditorOnly is not enough either, since the voice has
    // not reached the instrument.
    const Row rows[] = {
        {"its late answer", failedSix, store(Kind::StoreVoice, Outcome::Done, Reason::AnsweredLate, "USER1:006"),
         true},
        {"a retry answered", failedSix, store(Kind::StoreVoice, Outcome::Done, Reason::None, "USER1:006"), true},
        {"another slot done", failedSix, store(Kind::StoreVoice, Outcome::Done, Reason::AnsweredLate, "USER1:007"),
         false},
        {"a retry failed again", failedSix, failedSix, false},
        {"the retry under way", failedSix, store(Kind::StoreVoice, Outcome::UnderWay, Reason::None, "USER1:006"),
         false},
        {"stored off line since", failedSix,
         store(Kind::StoreVoice, Outcome::DoneInEditorOnly, Reason::NotSent, "USER1:006"), false},
        {"mixing's late answer", failedMixing,
         store(Kind::StoreMixing, Outcome::Done, Reason::AnsweredLate, ""), true},
        {"global done after a mixing failure", failedMixing,
         store(Kind::StoreGlobal, Outcome::Done, Reason::AnsweredLate, ""), false},
        {"nothing was asked", store(Kind::StoreMixing, Outcome::NotStarted, Reason::PortMissing, ""),
         store(Kind::StoreMixing, Outcome::Done, Reason::None, ""), false},
        {"a refused store", store(Kind::StoreMixing, Outcome::Refused, Reason::InstrumentInVoiceMode, ""),
         store(Kind::StoreMixing, Outcome::Done, Reason::None, ""), false},
        {"not a store", store(Kind::BulkTransfer, Outcome::Failed, Reason::NoAnswer, ""),
         store(Kind::BulkTransfer, Outcome::Done, Reason::None, ""), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Transfer::takesBack(row.said, row.later), row.takesBack);
    }

    struct BankRow {
        Ending ending;
        bool changes;
    };
    // Here DoneInEditorOnly counts like Done, unlike in takesBack: the voice is in the editor's
    // bank whether or not the instrument has it. A failed store or one still under way changes
    // nothing yet, and a mixing store or a bulk transfer does not count even when done.
    const BankRow bankRows[] = {
        {store(Kind::StoreVoice, Outcome::Done, Reason::None, "USER1:006"), true},
        {store(Kind::StoreVoice, Outcome::Done, Reason::AnsweredLate, "USER1:006"), true},
        {store(Kind::StoreVoice, Outcome::DoneInEditorOnly, Reason::NotSent, "USER1:006"), true},
        {failedSix, false},
        {store(Kind::StoreVoice, Outcome::UnderWay, Reason::None, "USER1:006"), false},
        {store(Kind::StoreMixing, Outcome::Done, Reason::AnsweredLate, ""), false},
        {store(Kind::BulkTransfer, Outcome::Done, Reason::None, ""), false},
    };
    for (const BankRow& row : bankRows) {
        // These rows have no name of their own, so the ending's formatted text labels a failure.
        SCOPED_TRACE(Transfer::text(row.ending).toStdString());
        EXPECT_EQ(Transfer::changesVoiceBank(row.ending), row.changes);
    }
}

// The MIDI system's words are the system's: without them no empty brackets.
TEST(TransferEnding, TheMissingMidiSystemIsSaidWithOrWithoutItsWords) {
    // reasonText gives the middle part of the message alone, without the "Offline:" heading, the
    // closing full stop or the remedy. The detail is not set at first, so the first check sees the
    // words without brackets.
    Ending ending{Kind::Connection, Outcome::Offline, Reason::NoMidiSystem};
    EXPECT_EQ(Transfer::reasonText(ending).toStdString(), "the MIDI system is missing");
    ending.detail = QStringLiteral("JACK server not running");
    EXPECT_EQ(Transfer::reasonText(ending).toStdString(), "the MIDI system is missing (JACK server not running)");
}

// A synchronisation's error, told apart by what came from the instrument.
TEST(TransferEnding, AnErrorGivesItsReasonByWhatTheInstrumentSent) {
    // The row holds the error code the run ended with and what was received during it: the count
    // of the instrument's own answers, the count of messages cut short, and the number of another
    // device that answered, or -1 for none. Like the other device numbers it counts from 0.
    struct Row {
        const char* name;
        Bulk::Error error;
        int own;
        int cut;
        int otherDevice;
        // The outcome is listed because failed() does not return Failed for every code:
        // kErrorNothingChosen gives NotStarted and kErrorNone gives Done.
        Outcome outcome;
        Reason reason;
    };
    // Only a time-out and a checksum error are told apart by the answers. On a time-out, own
    // answers outrank another device's number: with 5 own answers and device 3 the instrument
    // stopped answering, and with none it is the wrong number. On a checksum error, a single cut
    // message is reason enough to report the cut, so 3 own and 2 cut give CutShort, not
    // WrongChecksum. The remaining codes each have a fixed reason, and a code the mapping does not
    // know must fall back to TransferFailed.
    const Row rows[] = {
        {"silence", Bulk::kErrorTimeOut, 0, 0, -1, Outcome::Failed, Reason::NoAnswer},
        {"silent after answers", Bulk::kErrorTimeOut, 12, 0, -1, Outcome::Failed, Reason::StoppedAnswering},
        {"answers of another number", Bulk::kErrorTimeOut, 0, 0, 3, Outcome::Failed, Reason::OtherDeviceNumber},
        {"another number beside own answers", Bulk::kErrorTimeOut, 5, 0, 3, Outcome::Failed,
         Reason::StoppedAnswering},
        {"cut messages", Bulk::kErrorTimeOut, 0, 4, -1, Outcome::Failed, Reason::CutShort},
        {"checksum", Bulk::kErrorCheckSum, 3, 0, -1, Outcome::Failed, Reason::WrongChecksum},
        {"checksum of dumps cut short", Bulk::kErrorCheckSum, 3, 2, -1, Outcome::Failed, Reason::CutShort},
        {"broken off", Bulk::kErrorAborted, 0, 0, -1, Outcome::Failed, Reason::BrokenOff},
        {"firmware", Bulk::kErrorMachineVersion, 1, 0, -1, Outcome::Failed, Reason::FirmwareMismatch},
        {"no port", Bulk::kErrorNoEditorPort, 0, 0, -1, Outcome::Failed, Reason::NoPortChosen},
        {"another instrument", Bulk::kErrorIncorrectHardware, 1, 0, -1, Outcome::Failed, Reason::OtherInstrument},
        {"busy", Bulk::kErrorBusy, 0, 0, -1, Outcome::Failed, Reason::Busy},
        {"nothing chosen", Bulk::kErrorNothingChosen, 0, 0, -1, Outcome::NotStarted, Reason::NothingChosen},
        {"no error", Bulk::kErrorNone, 0, 0, -1, Outcome::Done, Reason::None},
        {"an unknown code", Bulk::Error(99), 0, 0, -1, Outcome::Failed, Reason::TransferFailed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh object for each row, so that no count is carried over from the row before.
        Bulk::RunAnswers answers;
        answers.own = row.own;
        answers.cut = row.cut;
        answers.otherDevice = row.otherDevice;
        // The kind is passed through unchanged, whatever the error, and does not take part in
        // choosing the reason in these rows; one kind is therefore used for them all.
        const Ending ending = Transfer::failed(Kind::BulkTransfer, row.error, answers);
        EXPECT_EQ(ending.kind, Kind::BulkTransfer);
        EXPECT_EQ(ending.outcome, row.outcome);
        EXPECT_EQ(ending.reason, row.reason);
    }
}

// Where a recall stopped goes with its failure, not with a cancel.
TEST(TransferEnding, ARecallsLastStepGoesWithItsFailureOnly) {
    Ending ending{Kind::Recall, Outcome::Failed, Reason::WrongChecksum};
    // The step is given with a blank at its end, as a progress text may come. The formatter has to
    // trim it, or the expected text would read "PC , 40%".
    ending.step = QStringLiteral("Synchronizing Global : NEBLA-TOLLAN > PC ");
    ending.stepPercent = 40;
    EXPECT_EQ(Transfer::text(ending).toStdString(),
              "Recall failed: wrong checksum (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%). The data "
              "came damaged: try again.");
    // The step and its percentage stay set on purpose: the text must leave them out because of the
    // outcome, not because there are none. The reason is cleared along with the outcome, since a
    // cancelled ending has none.
    ending.outcome = Outcome::Cancelled;
    ending.reason = Reason::None;
    EXPECT_EQ(Transfer::text(ending), QStringLiteral("Recall cancelled"));
}

} // namespace

namespace {

// A transfer under way says where it is; a store only what it waits for.
TEST(TransferEnding, ATransferUnderWaySaysItsStepAndShare) {
    Ending ending{Kind::Synchronization, Outcome::UnderWay};
    // Blanks on both sides this time, and both must go. Under way, the step replaces the dots and
    // its share stands alone in brackets, "(40%)", where a failure writes "(last step: ..., 40%)"
    // after its reason.
    ending.step = QStringLiteral(" Synchronizing Global : PC > NEBLA-TOLLAN ");
    ending.stepPercent = 40;
    EXPECT_EQ(Transfer::text(ending).toStdString(), "Synchronization: Synchronizing Global : PC > NEBLA-TOLLAN (40%)");
    // The percentage is still 40, but without a step it has nothing to refer to and is not shown;
    // the text falls back to the one the table lists.
    ending.step.clear();
    EXPECT_EQ(Transfer::text(ending).toStdString(), "Synchronization ...");
    // The table's rows above check this wording for a voice and for Global; mixing under way is
    // checked here.
    Ending store{Kind::StoreMixing, Outcome::UnderWay};
    EXPECT_EQ(Transfer::text(store).toStdString(), "Storing Mixing ...");
}

} // namespace
