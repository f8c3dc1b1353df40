// Synchronisation between the editor core and the simulated instrument, two
// processes over JACK: the object's own automatic and data synchronisation
// managers, the instrument answering (or failing to) as its faults say.
#include "EditorSimFixture.h"

#include "console/IdentityRequest.h"
#include "console/SyncManager.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <algorithm>

namespace {

using companion_test::SignalRecord;
using companion_test::waitUntil;
using e2e_test::Bytes;
using e2e_test::differences;
using e2e_test::kEditorState;
using e2e_test::kMultiPartBlock;
using e2e_test::kMultiPartParameter;
using e2e_test::kOnline;
using e2e_test::parseLogLine;

// Each test drives a synchronisation manager through one or more runs and judges it from three
// sides: the signals it emitted, the instrument's log and the editor's own images. A SyncRecorder
// is attached before the manager starts, setGroups picks what takes part, and a polling wait lasts
// until an error or an abort is recorded. Line counts taken from the log before a run separate its
// traffic from what passed earlier. The fault tests change the instrument's behaviour first, or in
// mid-run for the silence test, then check the error code and that the editor did not reach
// on-line state 2.
constexpr int kWholeSyncMs = 600000;
const Bytes kSyncIdentityRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

// What a manager reports, in order.
struct SyncRecorder {
    // The records attach to the manager's signals here, so the recorder has to exist before
    // start(); features begun earlier would be missing from the lists.
    explicit SyncRecorder(CSyncManager* manager)
        : next(manager, &CSyncManager::syncNext), progress(manager, &CSyncManager::syncProgress),
          errors(manager, &CSyncManager::syncError), aborts(manager, &CSyncManager::syncAbort) {}

    // An abort is also how a good run ends, with the value 100, so a true result says nothing
    // about success. Callers look at errors.count() afterwards.
    bool ended() const { return errors.count() > 0 || aborts.count() > 0; }
    // Features in the order they were started, as plain ints so that they compare with a list of
    // the manager's enum constants.
    std::vector<int> features() const {
        std::vector<int> list;
        for (int i = 0; i < next.count(); ++i) list.push_back(int(std::get<0>(next.at(i))));
        return list;
    }
    std::vector<int> directions() const {
        std::vector<int> list;
        for (int i = 0; i < next.count(); ++i) list.push_back(int(std::get<1>(next.at(i))));
        return list;
    }
    std::string summary() const {
        std::string text = "features";
        for (int feature : features()) text += " " + std::to_string(feature);
        text += ", progress";
        for (int i = 0; i < progress.count(); ++i) text += " " + std::to_string(std::get<0>(progress.at(i)));
        if (errors.count()) text += ", error " + std::to_string(int(std::get<0>(errors.at(0))));
        if (aborts.count()) text += ", abort " + std::to_string(std::get<0>(aborts.at(0)));
        return text;
    }

    SignalRecord<CSyncManager::SyncFeature, VornEditorMidi::SyncDirection> next;
    SignalRecord<int> progress;
    SignalRecord<Bulk::Error> errors;
    SignalRecord<int> aborts;
};

// Dumps with data; the empty closing dump of a transfer to the instrument is none.
bool syncIsBulkDump(const Bytes& bytes) {
    // The size test comes first and keeps the indexes up to 6 within the message. The mask ignores
    // the low half of the third byte, so a dump counts whatever its device number. Bytes 5 and 6
    // are the length: 00 00 is the empty closing dump and is left out, while 00 05 or 01 00
    // passes.
    return bytes.size() > 10 && bytes[0] == 0xF0 && bytes[1] == 0x43 && (bytes[2] & 0xF0) == 0x00 &&
           (bytes[5] != 0 || bytes[6] != 0);
}

class EditorSyncTest : public e2e_test::EditorSimFixture {
protected:
    // Only the groups named take part, all in one direction.
    static void setGroups(CSyncManager* manager, const std::vector<int>& enabled, int direction) {
        // Managers are reused between runs, so the choice of an earlier call is wiped first.
        // Otherwise a group enabled for the previous run would take part again, in its old
        // direction.
        for (auto& group : manager->groups) {
            group.enable.store(0);
            group.direction.store(CSyncManager::kDirectionUnset);
        }
        for (int group : enabled) {
            // The group number is used directly as an index without a range check, so callers pass
            // the manager's kGroup constants.
            manager->groups[std::size_t(group)].enable.store(1);
            manager->groups[std::size_t(group)].direction.store(direction);
        }
        manager->deviceNumber.store(0);
    }

    // Directions are seen from the instrument: "in" is what the editor sent, "out" is what the
    // instrument answered. The dumps keep their log order.
    std::vector<Bytes> bulkDumps(const std::string& direction, std::size_t from, std::size_t to = SIZE_MAX) const {
        std::vector<Bytes> dumps = logged(direction, from, to);
        dumps.erase(std::remove_if(dumps.begin(), dumps.end(), [](const Bytes& b) { return !syncIsBulkDump(b); }),
                    dumps.end());
        return dumps;
    }
    std::vector<std::string> refusals(std::size_t from) const {
        std::vector<std::string> found;
        std::vector<std::string> const lines = m_sim->lines();
        // Searching with rfind from position 0 is a prefix test: it matches only at the start of
        // the line. A start index at or past the end of the log gives an empty list.
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("# refused", 0) == 0) found.push_back(lines[i]);
        return found;
    }

    // Waits for the end; meanwhile notes where the transfer stands, for a failure.
    bool waitForEnd(const SyncRecorder& recorder, int deadlineMs = kWholeSyncMs) {
        return waitUntil(
            [&] {
                // The end is checked before the counts are noted, so m_lastReplies keeps the state
                // of the last poll at which the run was still going, not that after the end. If
                // the run has already ended at the first poll, the text from before stays.
                if (recorder.ended()) return true;
                m_lastReplies = replies();
                return false;
            },
            deadlineMs);
    }
    std::string atError() const { return m_lastReplies; }

    // Runs a synchronisation to its end; false when it never ended.
    bool runToEnd(CSyncManager* manager, SyncRecorder& recorder, int deadlineMs = kWholeSyncMs) {
        // False means that the manager refused to start or that the deadline passed. A run that
        // ended with an error returns true, so the caller still has to check the recorder.
        if (!manager->start()) return false;
        return waitForEnd(recorder, deadlineMs);
    }
    // Where the transfer stood: the replies it awaited and those counted.
    std::string replies() const {
        CMidiReceive* dispatcher = m_object->midiReceive();
        return " (replies " + std::to_string(dispatcher->receivedReplyNum()) + " of " +
               std::to_string(dispatcher->expectedReplyNum()) + "; arrived " +
               std::to_string(m_proxy->receivedCount()) + " messages)";
    }

    // Edited while offline, so that only a synchronisation can undo it.
    void editOffline(short block, short parameter, short part) {
        // The state goes to 0 before the write, because a write made on line is also meant for the
        // instrument and the two would not differ. The state stays 0 afterwards; a caller that
        // needs another one sets it.
        setOnline(0);
        write(block, parameter, part, otherValue(block, parameter, part));
    }

    std::string m_lastReplies;
};

// Every dump the editor sent is one the instrument sent before, byte for byte.
testing::AssertionResult syncSentWhatItFetched(const std::vector<Bytes>& sent, const std::vector<Bytes>& fetched) {
    // Without this check a run that sent nothing would pass, as the loop below would find no
    // mismatch.
    if (sent.empty()) return testing::AssertionFailure() << "nothing was sent";
    // The check goes one way: the fetched list may hold more dumps than were sent, as when a
    // single bank is compared with a whole synchronisation. A caller that wants the same number
    // compares the sizes too.
    for (const Bytes& dump : sent)
        if (std::find(fetched.begin(), fetched.end(), dump) == fetched.end())
            return testing::AssertionFailure() << "sent, never fetched: " << e2e_test::hexOf(dump).substr(0, 90);
    return testing::AssertionSuccess();
}

TEST_F(EditorSyncTest, FromSilenceTheAutomaticSyncFetchesEveryFeatureAndEndsOnline) {
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    ASSERT_TRUE(manager);
    CIdentityRequest* identity = m_object->MAPI_getIdentityRequest();
    ASSERT_TRUE(identity);
    SyncRecorder recorder(manager);
    // The editor's multi differs from the instrument's before the synchronisation.
    ASSERT_EQ(editorState(kOnline), 0);
    // Written while the state is 0, the edit stays in the editor. That the image later differs
    // from this one shows that the fetch replaced it.
    write(kMultiPartBlock, kMultiPartParameter, 0, otherValue(kMultiPartBlock, kMultiPartParameter, 0));
    QByteArray const edited = multiImage();

    setGroups(manager, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent, CSyncManager::kGroupVoices},
              VornEditorMidi::kSyncFromInstrument);
    ASSERT_TRUE(manager->start());
    // The heart-beat answers bring the editor to 1 before the synchronisation brings it to 2.
    bool sawConnected = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            // State 1 is passed through on the way to 2, so it is latched while polling; after the
            // end it could no longer be seen. That is why this test has its own wait instead of
            // using waitForEnd.
            sawConnected = sawConnected || editorState(kOnline) == 1;
            m_lastReplies = replies();
            return recorder.ended();
        },
        kWholeSyncMs))
        << recorder.summary();
    EXPECT_TRUE(sawConnected);
    ASSERT_EQ(recorder.errors.count(), 0) << recorder.summary() << atError();
    ASSERT_EQ(recorder.aborts.count(), 1);
    EXPECT_EQ(std::get<0>(recorder.aborts.at(0)), 100);
    ASSERT_GT(recorder.progress.count(), 0);
    // Progress stops at 99; completion is told by the abort value 100 checked above.
    EXPECT_EQ(std::get<0>(recorder.progress.at(recorder.progress.count() - 1)), 99);
    EXPECT_EQ(identity->machineVersion(), 0);
    EXPECT_TRUE(peerLogged("in", kSyncIdentityRequest));
    // The transfers ran in order, all fetched (multi mode: the multi is the current).
    EXPECT_EQ(recorder.features(), (std::vector<int>{CSyncManager::kFeatureSystemBulk, CSyncManager::kFeatureGlobalBulk,
                                                     CSyncManager::kFeatureCurrentBulk, CSyncManager::kFeatureVoices}))
        << recorder.summary();
    // The parentheses matter: they make four copies of the direction, one for each feature, where
    // braces would make a list of two numbers.
    EXPECT_EQ(recorder.directions(), std::vector<int>(4, VornEditorMidi::kSyncFromInstrument));
    EXPECT_EQ(editorState(kOnline), 2);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_NE(multiImage(), edited);
    // Taken before the edit buffer is requested again below, so that the answers to that request
    // are not among the dumps of the synchronisation.
    std::vector<Bytes> const fetched = bulkDumps("out", 0);
    QByteArray const synced = multiImage();

    // The multi is the instrument's: fetched again as an edit buffer it is the same.
    SignalRecord<bool> ends(m_object->companion(), &VornQObject_tollan::bulkEnd);
    ASSERT_TRUE(requestEditBuffer(0, ends));
    QByteArray const instruments = multiImage();
    EXPECT_TRUE(synced == instruments) << differences(synced, instruments);

    // The first user bank goes back out as the very dumps the instrument sent.
    CDataSyncManager* data = m_object->MAPI_getDataSyncManager();
    ASSERT_TRUE(data);
    SyncRecorder sending(data);
    std::size_t const from = m_sim->lineCount();
    setGroups(data, {CSyncManager::kGroupFeature8}, VornEditorMidi::kSyncToInstrument);
    ASSERT_TRUE(runToEnd(data, sending)) << sending.summary();
    ASSERT_EQ(sending.errors.count(), 0) << sending.summary() << atError();
    EXPECT_TRUE(syncSentWhatItFetched(bulkDumps("in", from), fetched));
}

TEST_F(EditorSyncTest, ADataSyncToTheInstrumentLeavesItsBlocksEqualToTheModel) {
    CDataSyncManager* manager = m_object->MAPI_getDataSyncManager();
    ASSERT_TRUE(manager);
    // The heart-beat brings the state to 1 first. From here the test sets it by hand: 0 for an
    // edit, 2 before a run.
    ASSERT_TRUE(waitUntil([&] { return editorState(kOnline) == 1; }));
    // The editor's multi is one the instrument never had.
    editOffline(kMultiPartBlock, kMultiPartParameter, 0);
    QByteArray const edited = multiImage();
    setOnline(2);
    std::vector<int> const groups{CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent, CSyncManager::kGroupFeature8};

    std::size_t const sendFrom = m_sim->lineCount();
    {
        // Each run has its own recorder. A reused one would still hold the abort of the first run,
        // and ended() would be true before the second had done anything.
        SyncRecorder recorder(manager);
        setGroups(manager, groups, VornEditorMidi::kSyncToInstrument);
        ASSERT_TRUE(runToEnd(manager, recorder)) << recorder.summary();
        ASSERT_EQ(recorder.errors.count(), 0) << recorder.summary() << atError();
        EXPECT_EQ(std::get<0>(recorder.aborts.at(0)), 100);
        // The number of features is left open here and only their direction is checked. An empty
        // run would pass this line but fails below, where nothing sent is a failure.
        EXPECT_EQ(recorder.directions(), std::vector<int>(recorder.next.count(), VornEditorMidi::kSyncToInstrument));
    }
    // This mark closes the send and opens the fetch: the dumps sent are read up to it, the dumps
    // fetched from it on.
    std::size_t const sendTo = m_sim->lineCount();
    std::vector<Bytes> const sent = bulkDumps("in", sendFrom, sendTo);
    // The message is built only when the expectation fails, that is when the list has a first
    // element to show.
    EXPECT_TRUE(refusals(sendFrom).empty()) << refusals(sendFrom).front();

    // Fetched back, the instrument's blocks are exactly what went out, and the
    // model keeps its edit although it was changed again meanwhile.
    editOffline(kMultiPartBlock, kMultiPartParameter, 0);
    // Guards the final comparison: if the second edit had led back to the first image, the multi
    // would match at the end without any fetch.
    ASSERT_NE(multiImage(), edited);
    setOnline(2);
    {
        SyncRecorder recorder(manager);
        setGroups(manager, groups, VornEditorMidi::kSyncFromInstrument);
        ASSERT_TRUE(runToEnd(manager, recorder)) << recorder.summary();
        ASSERT_EQ(recorder.errors.count(), 0) << recorder.summary() << atError();
    }
    std::vector<Bytes> const fetched = bulkDumps("out", sendTo);
    EXPECT_TRUE(syncSentWhatItFetched(sent, fetched));
    // The check above allows extra dumps in the fetch; equal counts rule them out.
    EXPECT_EQ(sent.size(), fetched.size());
    QByteArray const after = multiImage();
    EXPECT_TRUE(after == edited) << differences(after, edited);
}

TEST_F(EditorSyncTest, MachineVersionOneEndsTheStartWithErrorFourAndNoFeature) {
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    ASSERT_TRUE(confirmedCommand("machine 1"));
    SyncRecorder recorder(manager);
    setGroups(manager, {CSyncManager::kGroupGlobal}, VornEditorMidi::kSyncFromInstrument);
    std::size_t const from = m_sim->lineCount();
    ASSERT_TRUE(runToEnd(manager, recorder, 60000));
    ASSERT_EQ(recorder.errors.count(), 1) << recorder.summary();
    EXPECT_EQ(std::get<0>(recorder.errors.at(0)), Bulk::kErrorMachineVersion);
    EXPECT_EQ(recorder.aborts.count(), 0);
    // The version is judged before any transfer, so no feature was announced and, as checked
    // below, no dump left the instrument.
    EXPECT_EQ(recorder.next.count(), 0);
    EXPECT_EQ(m_object->MAPI_getIdentityRequest()->machineVersion(), 1);
    EXPECT_TRUE(bulkDumps("out", from).empty());
    EXPECT_NE(editorState(kOnline), 2);
    // The flag is free again.
    EXPECT_TRUE(m_object->MAPI_trySetSyncReadyFlag());
    // The successful try took the flag for the test itself, so it is given back here.
    m_object->MAPI_resetSyncReadyFlag();
}

TEST_F(EditorSyncTest, ABadChecksumInABulkFeatureEndsTheSyncWithErrorTwo) {
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    ASSERT_TRUE(confirmedCommand("fault checksum on"));
    ASSERT_EQ(editorState(kOnline), 0);
    write(kMultiPartBlock, kMultiPartParameter, 0, otherValue(kMultiPartBlock, kMultiPartParameter, 0));
    QByteArray const edited = multiImage();
    SyncRecorder recorder(manager);
    setGroups(manager, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent}, VornEditorMidi::kSyncFromInstrument);
    ASSERT_TRUE(runToEnd(manager, recorder, 120000)) << recorder.summary();
    ASSERT_EQ(recorder.errors.count(), 1) << recorder.summary();
    EXPECT_EQ(std::get<0>(recorder.errors.at(0)), Bulk::kErrorCheckSum);
    EXPECT_EQ(recorder.aborts.count(), 0);
    // The first bulk feature was the last one started.
    EXPECT_EQ(recorder.features(), std::vector<int>{CSyncManager::kFeatureSystemBulk}) << recorder.summary();
    EXPECT_FALSE(manager->isRunning());
    EXPECT_TRUE(m_object->MAPI_trySetSyncReadyFlag());
    m_object->MAPI_resetSyncReadyFlag();
    // The multi (a later feature) was never fetched.
    drainReceiveSide();
    // Compared after the receive side has been drained, so that a dump still waiting there would
    // have been applied and would show as a difference.
    EXPECT_EQ(multiImage(), edited);
    EXPECT_NE(editorState(kOnline), 2);
}

TEST_F(EditorSyncTest, SilenceDuringTheVoicesEndsTheSyncWithTimeOutErrorOne) {
    // Set before the manager starts. 2 s at a scale of 0.2 corresponds to 10 s unscaled.
    Vorn_Timing::setTimeScale(0.2); // bulk time-out 2 s
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    SyncRecorder recorder(manager);
    setGroups(manager, {CSyncManager::kGroupVoices}, VornEditorMidi::kSyncFromInstrument);
    ASSERT_TRUE(manager->start());
    // Once the user voices are under way, the instrument falls silent.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The wait also stops on an early end, so a run that fails before the voices is
            // reported at once by the assertion after it, not after the full deadline.
            std::vector<int> const features = recorder.features();
            return recorder.ended() ||
                   std::find(features.begin(), features.end(), int(CSyncManager::kFeatureVoices)) != features.end();
        },
        kWholeSyncMs))
        << recorder.summary();
    ASSERT_FALSE(recorder.ended()) << recorder.summary();
    // Sent only now, because silence from the beginning would make the run fail before its voices,
    // which is a different case.
    ASSERT_TRUE(m_sim->command("fault silence on"));
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }, kWholeSyncMs)) << recorder.summary();
    ASSERT_EQ(recorder.errors.count(), 1) << recorder.summary();
    EXPECT_EQ(std::get<0>(recorder.errors.at(0)), Bulk::kErrorTimeOut);
    EXPECT_EQ(recorder.aborts.count(), 0);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_NE(editorState(kOnline), 2);
}

TEST_F(EditorSyncTest, AnotherDeviceNumberTimesOutAndAppliesNothing) {
    // 300 ms at a scale of 0.1 corresponds to 3 s unscaled.
    Vorn_Timing::setTimeScale(0.1); // the heart-beat wait 300 ms
    ASSERT_TRUE(confirmedCommand("fault device on"));
    CAutoSyncManager* manager = m_object->MAPI_getAutoSyncManager();
    QByteArray const multi = multiImage();
    QByteArray const voice = voiceImage();
    SyncRecorder recorder(manager);
    setGroups(manager, {CSyncManager::kGroupGlobal, CSyncManager::kGroupCurrent, CSyncManager::kGroupVoices},
              VornEditorMidi::kSyncFromInstrument);
    std::size_t const from = m_sim->lineCount();
    ASSERT_TRUE(runToEnd(manager, recorder, 60000)) << recorder.summary();
    ASSERT_EQ(recorder.errors.count(), 1) << recorder.summary();
    EXPECT_EQ(std::get<0>(recorder.errors.at(0)), Bulk::kErrorTimeOut);
    // The run timed out before its first feature, so the wait that ran out was the one at the
    // start, not one for a bulk answer.
    EXPECT_EQ(recorder.next.count(), 0);
    // The instrument did answer, as another unit: none of it reached the model.
    EXPECT_FALSE(logged("out", from).empty());
    // Answers still queued are worked off before the images are compared; otherwise an unchanged
    // model could simply mean that they had not been handled yet.
    drainReceiveSide();
    EXPECT_EQ(editorState(kOnline), 0);
    EXPECT_EQ(multiImage(), multi);
    EXPECT_EQ(voiceImage(), voice);
}

} // namespace
