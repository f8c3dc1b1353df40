// Undo and redo of the IMemAPI object: the two bounded stacks, the inverse
// records, the status and performed signals, and records read within their bytes.
#include "CompanionTestSupport.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/Dial.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using companion_test::SignalRecord;

// One parameter entry of a record: block, part, parameter and the integer value.
struct UndoTestEntry {
    SINT16 block;
    // The part is stored as the channel of the written entry, and the performed signal reports it
    // back under that name as well.
    SINT16 part;
    SINT16 parameter;
    QVariant value;
};

// Builds a record by writing the entries one after another, with no count or end mark added here.
// That is why a test can join two records with + or cut one with left() and still have a plausible
// byte stream.
QByteArray undoTestRecord(std::initializer_list<UndoTestEntry> entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const UndoTestEntry& e : entries) {
        TParamInfo info;
        info.block = e.block;
        info.channel = e.part;
        info.parameter = e.parameter;
        info.variant = e.value;
        info.value = SINT32(e.value.toInt());
        // Nothing is called on the writer afterwards: creating and destroying it is what puts the
        // entry on the stream, so the unused-looking variable must stay.
        TParamInfoWriter const written(info, &out);
    }
    return bytes;
}

// Hands out a raw buffer that the tests do not delete, whether the push takes the record or
// refuses it; freeing it is left to the object it is given to.
QBuffer* undoTestBuffer(const QByteArray& bytes) {
    auto* buffer = new QBuffer;
    buffer->setData(bytes);
    return buffer;
}

// Receives the companion's signals by their signature texts.
class UndoTestReceiver : public QObject {
    Q_OBJECT
public:
    int performedCount = 0;
    // These two hold the arguments of the latest performed signal and say nothing while
    // performedCount is 0.
    bool lastUndo = false;
    QList<IMemAPI::TSingleBaseAddress> lastAddresses;
    int statusCount = 0;

public slots:
    // The slot is found by its signature text, so the address type is written with its IMemAPI
    // scope, exactly as in the SLOT() texts of the connect test.
    void performed(bool undo, QList<IMemAPI::TSingleBaseAddress> addresses) {
        ++performedCount;
        lastUndo = undo;
        lastAddresses = addresses;
    }
    void status() { ++statusCount; }
};

// One object for the suite; each test starts with empty stacks and the volume of
// part 3 at 64.
class VornUndo : public ::testing::Test {
protected:
    static constexpr SINT16 kPart = 3;
    // No block of this number exists: its addresses have no name.
    static constexpr SINT16 kNamelessBlock = 300;

    // Creates the one object all tests share and looks up the volume's address by name, so that no
    // block or parameter number is written into the tests.
    static void SetUpTestSuite() {
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (object->companion()) object->companion()->stopThreads();
        // Starts as an empty list, so a name that cannot be resolved leaves the count at 0, the
        // static numbers at -1 and nothing to delete.
        IMemAPI::TCompleteAddress list{0, nullptr};
        QString const name = QStringLiteral("FEkMultiPartParam8/kVolume");
        object->MAPI_parse(list, &name);
        if (list.count > 0) {
            volumeBlock = list.addresses[0].block;
            volumeParameter = list.addresses[0].parameter;
        }
        // The array of addresses belongs to the caller after the parse and goes back with
        // delete[].
        delete[] list.addresses;
    }
    static void TearDownTestSuite() {
        // The suite gives up its reference through Release instead of deleting the object.
        object->Release();
        object = nullptr;
    }
    void SetUp() override {
        // Fails each test early when the name was not resolved, instead of letting it work on
        // block -1.
        ASSERT_GT(volumeBlock, 0);
        ASSERT_EQ(setVolume(64), S_OK);
        // Flushed after the volume is set, so that whatever came before, including records left by
        // the previous test, is gone when the sizes are checked.
        object->MAPI_flushUndoBuffers();
        ASSERT_EQ(object->undoStackSize(), 0);
        ASSERT_EQ(object->redoStackSize(), 0);
    }

    static int volume() { return object->MAPI_getIndParam(volumeBlock, volumeParameter, kPart, false, nullptr); }
    // Writes to the model without adding an undo record; tests that want one push or save it
    // themselves before the change.
    static HRESULT setVolume(int value) {
        return object->MAPI_setIndParam(volumeBlock, volumeParameter, kPart, value,
                                        object->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);
    }
    // A record holds the value that performing it will write, not the value it replaces: undoing
    // volumeRecord(10) leaves the volume at 10, whatever it was before.
    static QByteArray volumeRecord(int value) { return undoTestRecord({{volumeBlock, kPart, volumeParameter, value}}); }
    // The first flag picks the stack, true for undo and false for redo. Pushed with these flags, a
    // record that is taken also empties the redo stack. The answer is 1 for a record taken and 0
    // for one refused.
    static int push(const QByteArray& bytes) { return object->pushUndoObject(undoTestBuffer(bytes), true, true, false); }

    static inline VornIMemAPI_tollan* object = nullptr;
    // Both numbers stay at -1 until the suite's set-up has found the address.
    static inline SINT16 volumeBlock = -1;
    static inline SINT16 volumeParameter = -1;
};

TEST_F(VornUndo, TheSameRecordTwiceInARowIsKeptOnceAndAnswers0) {
    EXPECT_EQ(push(volumeRecord(10)), 1);
    EXPECT_EQ(push(volumeRecord(10)), 0);
    EXPECT_EQ(object->undoStackSize(), 1);
    EXPECT_EQ(push(volumeRecord(11)), 1);
    // Only the newest record is compared.
    EXPECT_EQ(push(volumeRecord(10)), 1);
    // The stack now holds 10, 11, 10: a value may come back as long as another record lies
    // between.
    EXPECT_EQ(object->undoStackSize(), 3);
    // The redo stack is not compared.
    ASSERT_EQ(object->pushUndoObject(undoTestBuffer(volumeRecord(12)), false, false, false), 1);
    EXPECT_EQ(object->pushUndoObject(undoTestBuffer(volumeRecord(12)), false, false, false), 1);
    EXPECT_EQ(object->redoStackSize(), 2);
}

TEST_F(VornUndo, NullAndEmptyRecordsAreNotPushedAndDoNotClearTheRedoStack) {
    // Puts one record on the redo stack first, so that an unwanted clearing would show as size 0.
    ASSERT_EQ(object->pushUndoObject(undoTestBuffer(volumeRecord(5)), false, false, false), 1);
    EXPECT_EQ(object->pushUndoObject(nullptr, true, true, false), 0);
    EXPECT_EQ(object->pushUndoObject(new QBuffer, true, true, false), 0);
    // A null record is accepted as nothing to do, while saving for a null widget below is a
    // failure; both leave the stacks as they are.
    EXPECT_EQ(object->MAPI_pushUndoObject(nullptr), S_OK);
    EXPECT_EQ(object->undoStackSize(), 0);
    EXPECT_EQ(object->redoStackSize(), 1);
    EXPECT_EQ(object->MAPI_save4undo(nullptr), E_FAIL);
    EXPECT_EQ(object->redoStackSize(), 1);
    // A caller's record clears the redo stack.
    EXPECT_EQ(object->MAPI_pushUndoObject(undoTestBuffer(volumeRecord(6))), S_OK);
    EXPECT_EQ(object->undoStackSize(), 1);
    EXPECT_EQ(object->redoStackSize(), 0);
}

TEST_F(VornUndo, The1025thPushDropsTheOldestRecord) {
    for (int i = 0; i < VornIMemAPI_tollan::kUndoStackLimit + 1; ++i)
        ASSERT_EQ(push(volumeRecord(i % 128)), 1) << i;
    ASSERT_EQ(object->undoStackSize(), 1024);
    // Undone to the bottom: the oldest record left is the second one pushed.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK) << i;
    // Push 0 held the value 0 and push 1 the value 1. Ending at 1 shows that the bottom record was
    // dropped; had the newest one been dropped instead, the last undo would have written 0.
    EXPECT_EQ(volume(), 1);
    EXPECT_EQ(object->MAPI_performUndoRedo(true), E_FAIL);
    // Every one of the 1024 undos left its inverse, so the redo stack is filled exactly to the
    // limit.
    EXPECT_EQ(object->redoStackSize(), 1024);
}

TEST_F(VornUndo, AnUndoKeepsTheInverseForRedoAndANewSaveEmptiesTheRedoStack) {
    CDial_tollan dial;
    dial.setNamedAddress(QStringLiteral("FEkMultiPartParam8/kVolume"));
    // The name gives the dial its block and parameter, the assignment its part; together they are
    // the address that save4undo records.
    ASSERT_EQ(object->MAPI_assignServerPart(&dial, kPart), S_OK);

    // The dial records the model's value of its address.
    ASSERT_EQ(setVolume(10), S_OK);
    // Saved before the change, as an undo needs the old value: the record holds 10, the model then
    // goes to 20, and the undo writes 10 and keeps 20 for the redo.
    ASSERT_EQ(object->MAPI_save4undo(&dial), S_OK);
    ASSERT_EQ(setVolume(20), S_OK);

    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), 10);
    EXPECT_EQ(object->undoStackSize(), 0);
    ASSERT_EQ(object->redoStackSize(), 1);
    EXPECT_EQ(object->MAPI_canUndoRedo(false), S_OK);

    // The undo stack is empty here, so this save has no newest record to be compared with and is
    // taken.
    ASSERT_EQ(object->MAPI_save4undo(&dial), S_OK);
    EXPECT_EQ(object->redoStackSize(), 0);
    EXPECT_EQ(object->undoStackSize(), 1);
    EXPECT_EQ(object->MAPI_canUndoRedo(false), E_FAIL);
}

TEST_F(VornUndo, ARedoRestoresTheValuesAndLeavesTheRestOfTheRedoStack) {
    // The record says 30 while the model is at 64, so reading 30 after the second undo proves that
    // the value came from the record.
    ASSERT_EQ(push(volumeRecord(30)), 1);
    ASSERT_EQ(setVolume(40), S_OK);
    ASSERT_EQ(push(volumeRecord(40)), 1);
    ASSERT_EQ(setVolume(50), S_OK);

    // The stacks, newest last, start as undo 30, 40 and redo empty, with the volume at 50. The
    // first undo writes 40 and leaves redo 50; the second writes 30 and leaves redo 50, 40.
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), 40);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), 30);
    EXPECT_EQ(object->undoStackSize(), 0);
    EXPECT_EQ(object->redoStackSize(), 2);

    // Takes 40 from the redo stack and puts its inverse, 30, on the undo stack. Unlike a new push,
    // this must not clear the redo stack, or the 50 would be lost.
    ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(volume(), 40);
    EXPECT_EQ(object->undoStackSize(), 1);
    EXPECT_EQ(object->redoStackSize(), 1);
    ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(volume(), 50);
    EXPECT_EQ(object->undoStackSize(), 2);
    EXPECT_EQ(object->redoStackSize(), 0);
    EXPECT_EQ(object->MAPI_performUndoRedo(false), E_FAIL);
    EXPECT_EQ(volume(), 50);
}

TEST_F(VornUndo, AnEmptyStackFailsWithoutTouchingTheModelOrSignalling) {
    VornQObject_tollan* companion = object->companion();
    ASSERT_NE(companion, nullptr);
    // The recorders are created after SetUp has run, so signals from its flush are not counted.
    SignalRecord<bool, QList<IMemAPI::TSingleBaseAddress>> performed(companion,
                                                                     &VornQObject_tollan::performedUndoRedo);
    SignalRecord<> status(companion, &VornQObject_tollan::updateUndoRedoStatus);
    EXPECT_EQ(object->MAPI_performUndoRedo(true), E_FAIL);
    EXPECT_EQ(object->MAPI_performUndoRedo(false), E_FAIL);
    EXPECT_EQ(volume(), 64);
    EXPECT_EQ(performed.count(), 0);
    EXPECT_EQ(status.count(), 0);
}

TEST_F(VornUndo, PerformedCarriesTheNamedAddressesOnlyAndTheStatusFollowsTheStacks) {
    VornQObject_tollan* companion = object->companion();
    ASSERT_NE(companion, nullptr);
    SignalRecord<bool, QList<IMemAPI::TSingleBaseAddress>> performed(companion,
                                                                     &VornQObject_tollan::performedUndoRedo);
    SignalRecord<> status(companion, &VornQObject_tollan::updateUndoRedoStatus);

    // Nothing but nameless addresses: no performed signal, the status all the same.
    ASSERT_EQ(push(undoTestRecord({{kNamelessBlock, 0, 1, 7}, {kNamelessBlock, 1, 2, 8}})), 1);
    EXPECT_EQ(status.count(), 1); // undo available
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(performed.count(), 0);
    // Both stacks changed in this undo, yet the status is signalled once.
    EXPECT_EQ(status.count(), 2); // undo gone, redo available

    // A named address among them is reported, in the direction taken.
    ASSERT_EQ(push(undoTestRecord({{kNamelessBlock, 0, 1, 7}, {volumeBlock, kPart, volumeParameter, 22}})), 1);
    EXPECT_EQ(status.count(), 3); // undo back, redo cleared
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    ASSERT_EQ(performed.count(), 1);
    auto const [undo, addresses] = performed.at(0);
    EXPECT_TRUE(undo);
    // The record had two entries, but the one in the nameless block is left out of the list.
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0].block, volumeBlock);
    EXPECT_EQ(addresses[0].parameter, volumeParameter);
    EXPECT_EQ(addresses[0].channel, kPart);
    EXPECT_EQ(volume(), 22);

    ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
    ASSERT_EQ(performed.count(), 2);
    EXPECT_FALSE(std::get<0>(performed.at(1)));
    // 64 is the value from SetUp, which the undo to 22 had put into the inverse record.
    EXPECT_EQ(volume(), 64);

    // A flush of empty stacks changes nothing and says nothing.
    ASSERT_EQ(object->MAPI_flushUndoBuffers(), S_OK);
    // Counted after the first flush, which still had the redo's inverse to drop; the second flush
    // then finds both stacks empty.
    int const afterFlush = status.count();
    ASSERT_EQ(object->MAPI_flushUndoBuffers(), S_OK);
    EXPECT_EQ(status.count(), afterFlush);
}

TEST_F(VornUndo, CanRedoAnswers0ExactlyWhenARedoIsPossible) {
    // The steps run in order on the same stacks, each building on the one before, so a row cannot
    // be moved or removed without changing the expectations after it.
    struct Step {
        const char* what;
        std::function<void()> action;
        HRESULT canUndo;
        HRESULT canRedo;
    };
    std::vector<Step> const steps = {
        {"start", [] {}, E_FAIL, E_FAIL},
        {"push", [] { push(volumeRecord(1)); }, S_OK, E_FAIL},
        {"undo", [] { object->MAPI_performUndoRedo(true); }, E_FAIL, S_OK},
        {"redo", [] { object->MAPI_performUndoRedo(false); }, S_OK, E_FAIL},
        {"undo again", [] { object->MAPI_performUndoRedo(true); }, E_FAIL, S_OK},
        {"new push", [] { push(volumeRecord(2)); }, S_OK, E_FAIL},
        {"flush", [] { object->MAPI_flushUndoBuffers(); }, E_FAIL, E_FAIL},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(object->MAPI_canUndoRedo(true), step.canUndo) << step.what;
        EXPECT_EQ(object->MAPI_canUndoRedo(false), step.canRedo) << step.what;
        EXPECT_EQ(object->MAPI_canUndoRedo(false) == S_OK, object->redoStackSize() > 0) << step.what;
    }
}

TEST_F(VornUndo, ARecordIsReadWithinItsBytesAndEndsAtATruncatedOrCorruptEntry) {
    QByteArray const first = volumeRecord(33);
    QByteArray const second = undoTestRecord({{kNamelessBlock, 0, 0, 99}});
    // A list is no value a parameter has.
    QByteArray corrupt;
    {
        // Written by hand as part, block and parameter of 16 bits each, followed by the value. The
        // list itself streams correctly, so the entry has to be rejected for its type and not for
        // a failed read.
        QDataStream out(&corrupt, QIODevice::WriteOnly);
        out << qint16(kPart) << qint16(volumeBlock) << qint16(volumeParameter)
            << QVariant(QVariantList{QVariant(1), QVariant(2)});
    }
    // Placed after the corrupt entry, it shows that reading does not pick up again behind it: the
    // volume must stay at 33 and not become 44.
    QByteArray const secondVolume = volumeRecord(44);
    struct Case {
        const char* name;
        QByteArray bytes;
        int volumeAfterUndo;
        // With 0 entries read there is no inverse to keep, and the redo stack is expected to stay
        // empty.
        int inverseEntries;
    };
    // With two whole entries for the same address the later one wins, 33 and then 44. Cutting the
    // second entry to 3 bytes ends it inside its 6-byte address, cutting off its last 2 bytes ends
    // it inside the value.
    std::vector<Case> const cases = {
        {"whole", first, 33, 1},
        {"second entry cut short", first + second.left(second.size() - 2), 33, 1},
        {"second entry's address cut short", first + second.left(3), 33, 1},
        {"corrupt second entry", first + corrupt + secondVolume, 33, 1},
        {"two whole entries", first + secondVolume, 44, 2},
        {"first entry cut short", first.left(first.size() - 1), 64, 0},
        {"corrupt first entry", corrupt + first, 64, 0},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case restores the volume and empties the
        // stacks itself.
        ASSERT_EQ(setVolume(64), S_OK);
        object->MAPI_flushUndoBuffers();
        // The push takes damaged bytes as they are; they are first judged when the undo reads
        // them.
        ASSERT_EQ(push(c.bytes), 1) << c.name;
        // The undo succeeds and uses up the record even when not one entry could be read.
        ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK) << c.name;
        EXPECT_EQ(volume(), c.volumeAfterUndo) << c.name;
        EXPECT_EQ(object->undoStackSize(), 0) << c.name;
        // The inverse holds the entries that were read, nothing of the rest.
        EXPECT_EQ(object->redoStackSize(), c.inverseEntries > 0 ? 1 : 0) << c.name;
        if (c.inverseEntries > 0) {
            ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK) << c.name;
            // For the two entries on one address this must be 64, the value before the first
            // entry, and not the 33 that stood in between.
            EXPECT_EQ(volume(), 64) << c.name;
            ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK) << c.name;
            EXPECT_EQ(volume(), c.volumeAfterUndo) << c.name;
        }
    }
}

TEST_F(VornUndo, TheInverseRecordHoldsTheReplacedValuesEntryByEntry) {
    ASSERT_EQ(setVolume(64), S_OK);
    // SetUp sets part 3 alone, so the second part gets a known value of its own, different from
    // 64, to tell the two entries apart.
    ASSERT_EQ(object->MAPI_setIndParam(volumeBlock, volumeParameter, kPart + 1, 70,
                                       object->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default),
              S_OK);
    ASSERT_EQ(push(undoTestRecord({{volumeBlock, kPart, volumeParameter, 12},
                                   {volumeBlock, SINT16(kPart + 1), volumeParameter, 13}})),
              1);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(volume(), 12);
    EXPECT_EQ(object->MAPI_getIndParam(volumeBlock, volumeParameter, kPart + 1, false, nullptr), 13);
    ASSERT_EQ(object->MAPI_performUndoRedo(false), S_OK);
    EXPECT_EQ(volume(), 64);
    EXPECT_EQ(object->MAPI_getIndParam(volumeBlock, volumeParameter, kPart + 1, false, nullptr), 70);
    // The redo's own inverse is the record undone before: the same bytes.
    EXPECT_EQ(object->undoStackSize(), 1);
    // Uses the refusal of repeated records as a byte comparison: the answer 0 means the newest
    // undo record again holds 12 and 13 in this order. An inverse with its entries reversed would
    // be taken and answer 1.
    ASSERT_EQ(push(undoTestRecord({{volumeBlock, kPart, volumeParameter, 12},
                                   {volumeBlock, SINT16(kPart + 1), volumeParameter, 13}})),
              0);
}

TEST_F(VornUndo, TheConnectOperationsReachTheCompanionsSignalsByTheirTexts) {
    // Lives on the stack while the object outlives it; Qt drops the connections when the receiver
    // is destroyed, so later tests do not signal into it.
    UndoTestReceiver receiver;
    EXPECT_EQ(object->MAPI_connectPerformedUndoRedo(
                  &receiver, SLOT(performed(bool, QList<IMemAPI::TSingleBaseAddress>))),
              S_OK);
    EXPECT_EQ(object->MAPI_connectUpdateUndoRedoStatus(&receiver, SLOT(status())), S_OK);
    EXPECT_EQ(object->MAPI_connectPerformedUndoRedo(nullptr, SLOT(performed(bool, QList<IMemAPI::TSingleBaseAddress>))),
              E_FAIL);
    EXPECT_EQ(object->MAPI_connectUpdateUndoRedoStatus(&receiver, nullptr), E_FAIL);
    // The slot text is looked up when connecting, so a name the receiver does not have compiles
    // and has to come back as a failure.
    EXPECT_EQ(object->MAPI_connectUpdateUndoRedoStatus(&receiver, SLOT(noSuchSlot())), E_FAIL);

    ASSERT_EQ(push(volumeRecord(17)), 1);
    EXPECT_EQ(receiver.statusCount, 1);
    ASSERT_EQ(object->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(receiver.performedCount, 1);
    EXPECT_TRUE(receiver.lastUndo);
    ASSERT_EQ(receiver.lastAddresses.size(), 1);
    EXPECT_EQ(receiver.lastAddresses[0].channel, kPart);
    EXPECT_EQ(receiver.statusCount, 2);
}

} // namespace

#include "VornUndoTest.moc"
