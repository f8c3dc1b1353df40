// The editor's preference store: defaults, the two stores, ports, documents,
// the settings store and the keys kept in the parameter memory.
#include "host/shell/EditorIPrefsQuery.h"

#include "HostInterfaces.h"
#include "framework/memapi/tests/TestMemAPI.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <cstring>
#include <iterator>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The text form of a null QUuid, which the port keys 8 and 9 answer until they are set.
const QString kNullIdentity = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
const QUuid kIdentityA = QUuid::fromString(QStringLiteral("{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}"));
const QUuid kIdentityB = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));

// The parameter memory as far as the store uses it.
class PrefsMemory : public tollan_test::TestMemAPI {
public:
    struct SetCall {
        short block, parameter, channel;
        int value;
        unsigned int flags;
        IMemAPI::EPostAction action;
    };
    // Answers 1000 plus the channel, so that a value identifies the address it came from: channel
    // 9 reads as 1009. Any other block or parameter, or a request for the default, answers 0 with
    // E_FAIL in the result.
    int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault,
                         SINT32* result) const override
    {
        const bool held = holdsPrefs && block == 140 && parameter == 0 && !useDefault;
        if (result)
            *result = held ? S_OK : E_FAIL;
        return held ? 1000 + channel : 0;
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override
    {
        // The call is recorded whatever setAnswer says, so a refused write shows up in sets too.
        sets.push_back({block, parameter, channel, value, flags, action});
        return setAnswer;
    }
    // The flags of a recorded write are compared with this value, which shows that the store asked
    // the memory for them.
    unsigned int MAPI_dirtyAllFlags(SINT32*) const override { return 0xABCD1234u; }

    std::vector<SetCall> sets;
    // Neither 0 nor a usual error code, so a test can tell that setValue passes the memory's own
    // answer through.
    HRESULT setAnswer = 0x1234;
    // An instrument whose memory has no block 140 at parameter 0.
    bool holdsPrefs = true;
};

// A host object that answers its preference interface.
class HostObject : public IUnknown {
public:
    // Notes the identifier asked for and hands out this object even when answer is a failure code.
    // The out pointer is written without a check, so it must not be null.
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override
    {
        asked = interfaceId;
        *out = this;
        return answer;
    }
    // The count is constant because the object lives on the test's stack and no Release may end
    // its life.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    CFUUIDBytes asked{};
    HRESULT answer = S_OK;
};

// Both pointers are borrowed and start as null, which stands for an owner without a memory and
// without a host. The tests declare the owner before the store, so it outlives the store that
// points to it.
class Owner : public IPrefsOwner_tollan {
public:
    IMemAPI* prefsMemoryInterface() const override { return memory; }
    IUnknown* prefsHostObject() const override { return host; }

    IMemAPI* memory = nullptr;
    IUnknown* host = nullptr;
};

// Checks the save with EXPECT, since a fatal ASSERT cannot be used in a function that returns a
// value.
QByteArray saved(EditorIPrefsQuery& prefs)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The encoding of a QVariant depends on the stream version, so this helper, load and document
    // must all name the same one.
    stream.setVersion(QDataStream::Qt_6_4);
    EXPECT_EQ(prefs.saveToStream(stream), 0);
    return bytes;
}

// Hands the store's answer back unchecked, because several tests expect the load to fail.
int load(EditorIPrefsQuery& prefs, const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    return prefs.loadFromStream(stream);
}

// Writes a map in the layout of a saved document without going through a store. That way a
// document can hold values the store would leave out when saving.
QByteArray document(const QMap<int, QVariant>& values)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << values;
    return bytes;
}

// Keys that stay with the machine: a saved document leaves them out, and loading one keeps the
// target's own values.
const int kMachineLocal[] = {517, 518, 519, 520, 530, 531, 537, 540, 541, 567};

// ---- Defaults and the two stores -----------------------------------------------

TEST(EditorIPrefsQuery, FreshStoreAnswersItsDefaults)
{
    EditorIPrefsQuery prefs(nullptr);
    EXPECT_EQ(prefs.value(531), QVariant(100));
    EXPECT_EQ(prefs.value(567), QVariant(5));
    EXPECT_EQ(prefs.value(0), QVariant(0));
    EXPECT_EQ(prefs.value(540), QVariant(1));
    // A new user's Recall fetches the global settings and the current multi or
    // voice from the instrument, not the voice banks.
    for (int fetched : {538, 539, 512, 513}) EXPECT_EQ(prefs.value(fetched), QVariant(1)) << fetched;
    for (int left : {514, 515}) EXPECT_EQ(prefs.value(left), QVariant(0)) << left;
    // These keys have no default. They answer an invalid QVariant, which callers must tell apart
    // from a stored 0 or an empty text.
    EXPECT_FALSE(prefs.value(5).isValid());
    EXPECT_FALSE(prefs.value(13).isValid());
    EXPECT_FALSE(prefs.value(11).isValid());
    EXPECT_FALSE(prefs.value(9999).isValid());
    EXPECT_EQ(prefs.value(8).toString(), kNullIdentity);
    EXPECT_EQ(prefs.value(9).toString(), kNullIdentity);
    EXPECT_EQ(prefs.value(537), QVariant(QString()));
    // The null identity text of keys 8 and 9 turns into a null QUuid here.
    EXPECT_TRUE(prefs.portPreference(true).isNull());
    EXPECT_TRUE(prefs.portPreference(false).isNull());
}

// The receive threads read while the user interface writes and a document loads:
// a reader sees a value that was set, never a torn store.
TEST(EditorIPrefsQuery, ConcurrentReadsAndWritesSeeOnlyValuesThatWereSet)
{
    EditorIPrefsQuery prefs(nullptr);
    QByteArray document;
    {
        // The document carries 3 for key 0, which lies within the range the readers accept, so a
        // load in mid-run cannot count as a wrong value.
        EditorIPrefsQuery source(nullptr);
        source.setValue(0, 3);
        source.setValue(512, 1);
        QDataStream out(&document, QIODevice::WriteOnly);
        ASSERT_EQ(source.saveToStream(out), 0);
    }
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                int const device = prefs.value(0).toInt();
                // The writer stores i % 16 and the document holds 3, so each legitimate answer
                // lies between 0 and 15.
                if (device < 0 || device > 15) ++wrong;
                int const path = prefs.value(521).toInt();
                // The writer alternates between 0 and 2, and the default is 0. A 1 or any other
                // number would be a value nobody stored.
                if (path != 0 && path != 2) ++wrong;
                // Nobody writes key 9, so its default must be there at every moment, including
                // while a document replaces the store's contents.
                if (!prefs.value(9).isValid()) ++wrong;
            }
        });
    }
    for (int i = 0; i < kRounds; ++i) {
        prefs.setValue(0, i % 16);
        prefs.setValue(521, (i % 2) * 2);
        // Fifty extra keys, 1000 to 1049, make the store grow while it is read. A load replaces
        // the contents and drops them, so they are inserted again and the structure keeps
        // changing, not just the values.
        prefs.setValue(1000 + i % 50, i);
        if (i % 100 == 0) {
            QDataStream in(document);
            ASSERT_EQ(prefs.loadFromStream(in), 0);
        }
    }
    // Must come before the joins, since the readers loop until they see it.
    done.store(true);
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // The last load happens in round 1900, so the writes of round 1999 stand: 1999 % 16 is 15 for
    // key 0, and (1999 % 2) * 2 is 2 for key 521.
    EXPECT_EQ(prefs.value(0), QVariant((kRounds - 1) % 16));
    EXPECT_EQ(prefs.value(521), QVariant(((kRounds - 1) % 2) * 2));
}

TEST(EditorIPrefsQuery, SecondStoreStartsFromTheDefaults)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setValue(531, 64);
    prefs.setValue(11, QStringLiteral("Port A"));
    // The first store holds 64 and a port name by now. The second must show neither, only its
    // defaults.
    EXPECT_EQ(prefs.selectStore(true), 0);
    EXPECT_EQ(prefs.value(531), QVariant(100));
    EXPECT_FALSE(prefs.value(11).isValid());
    // Written to the second store only, so key 517 must still answer 0 after switching back.
    prefs.setValue(517, 2);
    EXPECT_EQ(prefs.selectStore(false), 0);
    EXPECT_EQ(prefs.value(517), QVariant(0));
    EXPECT_EQ(prefs.value(531), QVariant(64));
    EXPECT_EQ(prefs.value(11).toString(), QStringLiteral("Port A"));
}

TEST(EditorIPrefsQuery, InvalidValueFallsBackToTheDefault)
{
    EditorIPrefsQuery prefs(nullptr);
    // Storing an invalid QVariant acts like clearing the key: the next read answers the default
    // 100, not an invalid value.
    prefs.setValue(531, QVariant());
    EXPECT_EQ(prefs.value(531), QVariant(100));
}

// ---- Ports -----------------------------------------------------------------------

struct PortCase {
    const char* name;
    int path; // preference 521
    bool output;
    QUuid expected;
};

TEST(EditorIPrefsQuery, PortPreferenceFollowsTheOutputPath)
{
    // An output takes its identity from key 533 when key 521 is 2, and from key 9 otherwise. An
    // input reads key 8 on either path, and since that is not set in this table, the expected
    // identity is null.
    const PortCase cases[] = {
        {"network output", 2, true, kIdentityB},
        {"editor-port output", 1, true, kIdentityA},
        {"default path output", 0, true, kIdentityA},
        {"network input", 2, false, QUuid()},
        {"editor-port input", 1, false, QUuid()},
    };
    for (const PortCase& c : cases) {
        EditorIPrefsQuery prefs(nullptr);
        prefs.setValue(521, c.path);
        prefs.setValue(9, kIdentityA.toString());
        prefs.setValue(533, kIdentityB.toString());
        EXPECT_EQ(prefs.portPreference(c.output), c.expected) << c.name;
    }
    EditorIPrefsQuery prefs(nullptr);
    prefs.setValue(8, kIdentityA.toString());
    // Text that does not parse as an identity answers a null QUuid, the same as no port chosen.
    prefs.setValue(9, QStringLiteral("not an identity"));
    EXPECT_EQ(prefs.portPreference(false), kIdentityA);
    EXPECT_TRUE(prefs.portPreference(true).isNull());
}

// ---- Documents ---------------------------------------------------------------------

TEST(EditorIPrefsQuery, DocumentRoundTripKeepsTheMachineLocalKeys)
{
    EditorIPrefsQuery source(nullptr);
    // Each machine-local key gets a value in the source, so one that slipped into the document
    // would change the target and be noticed. Key 537 holds text, the others integers.
    for (int key : kMachineLocal)
        source.setValue(key, key == 537 ? QVariant(QStringLiteral("source")) : QVariant(3));
    source.setValue(0, 7);
    source.setValue(11, QStringLiteral("Port A"));

    EditorIPrefsQuery target(nullptr);
    target.setValue(517, 1);
    target.setValue(537, QStringLiteral("target"));
    // Taken after two of the keys were set, so the snapshot covers both values the target had
    // stored and plain defaults.
    std::vector<QVariant> before;
    for (int key : kMachineLocal)
        before.push_back(target.value(key));

    ASSERT_EQ(load(target, saved(source)), 0);
    for (std::size_t i = 0; i < std::size(kMachineLocal); ++i)
        EXPECT_EQ(target.value(kMachineLocal[i]), before[i]) << kMachineLocal[i];
    EXPECT_EQ(target.value(531), QVariant(100)); // never set: still its default
    EXPECT_EQ(target.value(0), QVariant(7));
    EXPECT_EQ(target.value(11).toString(), QStringLiteral("Port A"));
}

TEST(EditorIPrefsQuery, SavedDocumentLeavesTheMachineLocalKeysOut)
{
    EditorIPrefsQuery source(nullptr);
    source.setValue(531, 90);
    source.setValue(14, 1);
    QDataStream stream(saved(source));
    stream.setVersion(QDataStream::Qt_6_4);
    // Decodes the bytes as a plain map without a store. A store would answer its default for a
    // missing key and hide whether the key had been written.
    QMap<int, QVariant> written;
    stream >> written;
    EXPECT_FALSE(written.contains(531));
    EXPECT_EQ(written.value(14), QVariant(1));
}

TEST(EditorIPrefsQuery, DamagedDocumentKeepsTheCurrentPreferences)
{
    EditorIPrefsQuery source(nullptr);
    source.setValue(0, 7);
    source.setValue(11, QStringLiteral("Port A"));
    const QByteArray bytes = saved(source);

    EditorIPrefsQuery target(nullptr);
    target.setValue(0, 3);
    target.setValue(14, 1);
    // Three bytes less cut into the last entry, after the count and the entries before it could be
    // read. The load must therefore collect the whole document before it changes anything.
    EXPECT_EQ(load(target, bytes.left(bytes.size() - 3)), E_FAIL);
    // With no bytes there is not even a count to read, and that is a failure, not an empty
    // document.
    EXPECT_EQ(load(target, QByteArray()), E_FAIL);
    EXPECT_EQ(target.value(0), QVariant(3));
    EXPECT_EQ(target.value(14), QVariant(1));
}

TEST(EditorIPrefsQuery, DocumentValuesOfTheWrongKindOrRangeAreDropped)
{
    QMap<int, QVariant> values;
    values.insert(0, 99);                           // device number 0 to 15
    values.insert(14, QStringLiteral("x"));         // not an integer
    values.insert(15, QStringLiteral("0"));         // an integer in text form
    values.insert(11, QVariant());                  // no text
    values.insert(12, QStringLiteral("Port B"));
    values.insert(2, 0);
    EditorIPrefsQuery target(nullptr);
    // The target starts with 1 and the document's value for this key is dropped. The expected 0 is
    // the default, which shows that a dropped value does not leave the earlier one in place.
    target.setValue(14, 1);
    ASSERT_EQ(load(target, document(values)), 0);
    EXPECT_EQ(target.value(0), QVariant(0));
    EXPECT_EQ(target.value(14), QVariant(0));
    // The text "0" was accepted and converted. The default of key 15 is 1, so a dropped value
    // would have answered 1.
    EXPECT_EQ(target.value(15), QVariant(0));
    EXPECT_FALSE(target.value(11).isValid());
    EXPECT_EQ(target.value(12).toString(), QStringLiteral("Port B"));
    EXPECT_EQ(target.value(2), QVariant(0));
}

TEST(EditorIPrefsQuery, DocumentValueOfAnotherKindRefusesTheWholeDocument)
{
    struct Case {
        const char* name;
        int key;
        QVariant value;
    };
    // Unlike a bad number or text, which costs only its own key, a list, map, byte array or
    // identity makes the load refuse the document as a whole, even at a key the store does not
    // know.
    const Case cases[] = {
        {"text list at an unknown key", 700, QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})},
        {"map at a text key", 11, QVariant(QVariantMap{{QStringLiteral("k"), 1}})},
        {"list at an integer key", 0, QVariant(QVariantList{1, 2})},
        {"bytes at an unknown key", 701, QVariant(QByteArray("raw"))},
        {"identity at a port key", 8, QVariant(kIdentityA)},
    };
    for (const Case& c : cases) {
        QMap<int, QVariant> values;
        // Keys 2 and 12 carry good values next to the bad one. A map is written in key order, so
        // key 2 comes before the bad entry in most cases and would already have changed if entries
        // were applied while reading.
        values.insert(2, 0);
        values.insert(c.key, c.value);
        values.insert(12, QStringLiteral("Port B"));
        EditorIPrefsQuery target(nullptr);
        target.setValue(2, 1);
        target.setValue(700, 5);
        target.setValue(12, QStringLiteral("Port A"));
        EXPECT_EQ(load(target, document(values)), E_FAIL) << c.name;
        EXPECT_EQ(target.value(2), QVariant(1)) << c.name;
        EXPECT_EQ(target.value(700), QVariant(5)) << c.name;
        EXPECT_EQ(target.value(12), QVariant(QStringLiteral("Port A"))) << c.name;
        EXPECT_FALSE(target.value(701).isValid()) << c.name;
    }
}

TEST(EditorIPrefsQuery, DocumentKeepsNumbersFlagsAndTextOfEveryWidth)
{
    // The two shifted values do not fit in 32 bits, so narrowing to int on the way would lose
    // them. The last entry is an invalid QVariant, which must read back as invalid.
    const QVariant kinds[] = {QVariant(true),           QVariant(7u),   QVariant(qlonglong(-1) << 40),
                              QVariant(qulonglong(1) << 63), QVariant(2.5), QVariant(QStringLiteral("text")),
                              QVariant()};
    EditorIPrefsQuery source(nullptr);
    for (int i = 0; i < int(std::size(kinds)); ++i)
        source.setValue(800 + i, kinds[i]);
    EditorIPrefsQuery target(nullptr);
    ASSERT_EQ(load(target, saved(source)), 0);
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        EXPECT_EQ(target.value(800 + i), kinds[i]) << i;
        // Comparing QVariants can convert between number types, so 7u equals a signed 7. The type
        // is therefore checked separately.
        EXPECT_EQ(target.value(800 + i).typeId(), kinds[i].typeId()) << i;
    }
}

TEST(EditorIPrefsQuery, SavedDocumentLeavesOutValuesItCouldNotReadBack)
{
    EditorIPrefsQuery source(nullptr);
    // The store accepts a text list in memory, but a document that held one would be refused on
    // load. Saving leaves the key out so that the rest stays readable.
    source.setValue(700, QStringList{QStringLiteral("a")});
    source.setValue(14, 1);
    const QByteArray bytes = saved(source);
    EditorIPrefsQuery target(nullptr);
    target.setValue(700, 3);
    ASSERT_EQ(load(target, bytes), 0);
    // A load replaces the contents and does not merge: the target's 3 is gone because the document
    // has no entry for key 700.
    EXPECT_FALSE(target.value(700).isValid());
    EXPECT_EQ(target.value(14), QVariant(1));
}

TEST(EditorIPrefsQuery, DocumentCountBeyondItsEntriesIsRefused)
{
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        // The count claims 4294967280 entries and a single one follows, so reading runs out of
        // data after the first.
        stream << quint32(0xFFFFFFF0u) << qint32(14) << QVariant(0);
    }
    EditorIPrefsQuery target(nullptr);
    target.setValue(14, 1);
    EXPECT_EQ(load(target, bytes), E_FAIL);
    // The one readable entry would have set key 14 to 0. The 1 shows that it was not applied.
    EXPECT_EQ(target.value(14), QVariant(1));
}

// ---- Settings store ----------------------------------------------------------------

class EditorIPrefsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The path applies only to QSettings objects created afterwards, so it must be set before
        // open is called. It keeps the tests out of the real user's settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }
    // Each call makes a new object over the same file in the temporary folder, so a second one
    // sees what the first has synced.
    std::unique_ptr<QSettings> open()
    {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("nebla-tollan.test"), QStringLiteral("NeblaTollanEditor"));
    }

    QTemporaryDir m_folder;
};

TEST_F(EditorIPrefsSettingsTest, EmptySettingsWriteEveryCurrentAnswer)
{
    auto settings = open();
    EditorIPrefsQuery prefs(nullptr);
    // Set before loading from empty settings: a key the settings lack keeps its current answer, so
    // 2 must survive and not fall back to 0.
    prefs.setValue(521, 2);
    ASSERT_EQ(prefs.loadFromSettings(*settings), 0);
    EXPECT_EQ(prefs.value(531), QVariant(100));
    EXPECT_EQ(prefs.value(521), QVariant(2));
    // Keys that had no valid answer get one from the load: 0 for these integers and an empty text
    // for the text keys below.
    for (int key : {5, 6, 7, 13})
        EXPECT_EQ(prefs.value(key), QVariant(0)) << key;
    for (int key : {11, 12, 522, 559})
        EXPECT_EQ(prefs.value(key), QVariant(QString())) << key;
    EXPECT_EQ(prefs.value(8).toString(), kNullIdentity);
    // Now stored in the active store, not only defaults.
    prefs.selectStore(true);
    // The second store did not receive the empty text, so the load wrote to the active store and
    // did not alter the defaults both share.
    EXPECT_FALSE(prefs.value(11).isValid());
}

TEST_F(EditorIPrefsSettingsTest, RoundTripThroughTheSettingsStore)
{
    {
        auto settings = open();
        EditorIPrefsQuery prefs(nullptr);
        prefs.setValue(0, 12);
        prefs.setValue(531, 64);
        // Zero differs from the default 5, so this catches a load that takes a stored 0 for a
        // missing value.
        prefs.setValue(567, 0);
        prefs.setValue(8, kIdentityA.toString());
        // A comma separates list items in the INI format, so this text would come back as a list
        // if it were not quoted on writing.
        prefs.setValue(535, QStringLiteral("3;Port A, with comma"));
        prefs.setValue(545, QStringLiteral("remembered"));
        ASSERT_EQ(prefs.saveToSettings(*settings), 0);
        settings->sync();
        // The key is spelled out instead of built with settingsKey, so a change of the key format,
        // which would orphan existing settings, fails here.
        EXPECT_EQ(settings->value(QStringLiteral("preferences/enum531")).toInt(), 64);
        EXPECT_EQ(settings->status(), QSettings::NoError);
    }
    auto settings = open();
    EditorIPrefsQuery prefs(nullptr);
    ASSERT_EQ(prefs.loadFromSettings(*settings), 0);
    EXPECT_EQ(prefs.value(0), QVariant(12));
    EXPECT_EQ(prefs.value(531), QVariant(64));
    EXPECT_EQ(prefs.value(567), QVariant(0));
    EXPECT_EQ(prefs.portPreference(false), kIdentityA);
    EXPECT_EQ(prefs.value(535).toString(), QStringLiteral("3;Port A, with comma"));
    EXPECT_EQ(prefs.value(545).toString(), QStringLiteral("remembered"));
}

// The value is written to the settings directly, past the store, and the expected number is what
// the store answers after loading.
struct SettingsCase {
    const char* name;
    int key;
    QVariant stored;
    QVariant expected;
};

TEST_F(EditorIPrefsSettingsTest, ValuesOutsideTheirRangeFallBackToTheDefault)
{
    const SettingsCase cases[] = {
        {"device number too high", 0, 16, 0},
        {"device number in range", 0, 15, 15},
        {"knob mode beyond the list", 517, 3, 0},
        {"knob mode negative", 517, -1, 0},
        {"slider mode last entry", 518, 3, 3},
        {"increment mode beyond the list", 540, 4, 1},
        {"velocity zero", 531, 0, 100},
        {"velocity 127", 531, 127, 127},
        {"not a number", 14, QStringLiteral("abc"), 0},
        {"too long a number", 15, QStringLiteral("99999999999"), 1},
        {"unbounded key keeps any integer", 521, 7, 7},
    };
    for (const SettingsCase& c : cases) {
        auto settings = open();
        // The cases share one file, so the previous case's key has to go first.
        settings->clear();
        settings->setValue(EditorIPrefsQuery::settingsKey(c.key), c.stored);
        settings->sync();
        EditorIPrefsQuery prefs(nullptr);
        ASSERT_EQ(prefs.loadFromSettings(*settings), 0) << c.name;
        EXPECT_EQ(prefs.value(c.key).toInt(), c.expected.toInt()) << c.name;
    }
}

// ---- Parameter memory and host ---------------------------------------------------------

TEST(EditorIPrefsQuery, MemoryKeysLiveInTheParameterMemory)
{
    PrefsMemory memory;
    Owner owner;
    owner.memory = &memory;
    EditorIPrefsQuery prefs(&owner);
    // Each key maps to its own channel, not in key order: key 5 reads channel 11 and so answers
    // 1011.
    const struct {
        int key;
        short channel;
    } keys[] = {{5, 11}, {6, 9}, {7, 10}, {13, 12}};
    for (const auto& k : keys) {
        EXPECT_EQ(prefs.value(k.key), QVariant(1000 + k.channel)) << k.key;
        EXPECT_EQ(prefs.setValue(k.key, 42), 0x1234) << k.key;
        // Fatal on purpose, as back() on an empty vector is undefined.
        ASSERT_FALSE(memory.sets.empty());
        const PrefsMemory::SetCall& call = memory.sets.back();
        EXPECT_EQ(call.block, 140);
        EXPECT_EQ(call.parameter, 0);
        EXPECT_EQ(call.channel, k.channel);
        EXPECT_EQ(call.value, 42);
        EXPECT_EQ(call.flags, 0xABCD1234u);
        EXPECT_EQ(call.action, IMemAPI::EPostAction_Default);
    }
    // Ordinary keys stay in the store.
    EXPECT_EQ(prefs.setValue(14, 1), 0);
    // One write for each of the four memory keys. Setting key 14 added none.
    EXPECT_EQ(memory.sets.size(), 4u);
    EXPECT_EQ(prefs.value(14), QVariant(1));
}

TEST(EditorIPrefsQuery, MemoryKeysAreOrdinaryWithoutAMemory)
{
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    EXPECT_EQ(prefs.setValue(6, 42), 0);
    EXPECT_EQ(prefs.value(6), QVariant(42));
}

TEST_F(EditorIPrefsSettingsTest, MemoryKeysAreReadFromAndWrittenToTheMemory)
{
    PrefsMemory memory;
    Owner owner;
    owner.memory = &memory;
    EditorIPrefsQuery prefs(&owner);
    auto settings = open();
    // Only key 6 is in the settings. The other three memory keys have to find their value
    // elsewhere.
    settings->setValue(EditorIPrefsQuery::settingsKey(6), 5);
    ASSERT_EQ(prefs.loadFromSettings(*settings), 0);
    // Loading writes the keys in the order 5, 6, 7, 13, so the second entry is key 6 on channel 9
    // with the 5 from the settings.
    ASSERT_EQ(memory.sets.size(), 4u);
    EXPECT_EQ(memory.sets[0].channel, 11);
    EXPECT_EQ(memory.sets[0].value, 1011); // the memory's own value as the default
    EXPECT_EQ(memory.sets[1].channel, 9);
    EXPECT_EQ(memory.sets[1].value, 5);
}

TEST_F(EditorIPrefsSettingsTest, MemoryWithoutTheAddressesKeepsTheKeysAsOrdinaryPreferences)
{
    PrefsMemory memory;
    // Reads now answer E_FAIL. The store has to notice this before writing, and then treats the
    // four keys like any other preference.
    memory.holdsPrefs = false;
    Owner owner;
    owner.memory = &memory;
    EditorIPrefsQuery prefs(&owner);
    auto settings = open();
    settings->setValue(EditorIPrefsQuery::settingsKey(6), 5);
    ASSERT_EQ(prefs.loadFromSettings(*settings), 0);
    EXPECT_TRUE(memory.sets.empty()) << "a write to an address the memory lacks";
    EXPECT_EQ(prefs.value(6), QVariant(5));
    EXPECT_EQ(prefs.value(5), QVariant(0));
    EXPECT_EQ(prefs.setValue(13, 7), 0);
    EXPECT_TRUE(memory.sets.empty());
    EXPECT_EQ(prefs.value(13), QVariant(7));
}

TEST(EditorIPrefsQuery, HostPreferencesAskTheHostObject)
{
    HostObject host;
    Owner owner;
    owner.host = &host;
    EditorIPrefsQuery prefs(&owner);
    void* out = nullptr;
    EXPECT_EQ(prefs.hostPreferences(&out), S_OK);
    EXPECT_EQ(out, &host);
    EXPECT_EQ(std::memcmp(&host.asked, &kIMPHostPreferencesBytes, 16), 0);
    host.answer = E_NOINTERFACE;
    EXPECT_EQ(prefs.hostPreferences(&out), E_NOINTERFACE);
    // The host still answers E_NOINTERFACE at this point, so E_FAIL can only come from the null
    // result pointer.
    EXPECT_EQ(prefs.hostPreferences(nullptr), E_FAIL);
}

TEST(EditorIPrefsQuery, HostPreferencesFailWithoutAHost)
{
    EditorIPrefsQuery orphan(nullptr);
    // Starts non-null to show that the failure clears it. The two stores cover both ways to lack a
    // host: no owner at all, and an owner whose host is null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(orphan.hostPreferences(&out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    EXPECT_EQ(prefs.hostPreferences(&out), E_FAIL);
}

} // namespace
