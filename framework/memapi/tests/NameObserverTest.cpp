// Names stored four characters to a parameter: packing, padding, the short
// and long forms, reloading after a change, and the bond with a line edit.
#include "framework/memapi/NameObserver.h"

#include "ValueMemAPI.h"
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/MemAPIGuards.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>
#include <utility>
#include <vector>

namespace {

using tollan_test::drainEvents;
using tollan_test::processEventsUntil;
using tollan_test::ServerUse;
using tollan_test::ValueMemAPI;

constexpr short kBlock = 9;
constexpr short kParameter = 20;
// Agrees with the "02" in front of the names used below, which selects the channel.
constexpr short kChannel = 2;

// The first character goes into the highest byte, so "Bass" is 0x42617373. Each char passes
// through UINT8 first; otherwise '\xe9', negative where char is signed, would be sign-extended and
// set the bits of the characters before it.
constexpr int packed(char a, char b, char c, char d) {
    return static_cast<int>((UINT32(UINT8(a)) << 24) | (UINT32(UINT8(b)) << 16) | (UINT32(UINT8(c)) << 8) |
                            UINT32(UINT8(d)));
}

// What an observer's two name signals carried.
struct NameSpy {
    explicit NameSpy(TNameObserver_tollan* observer) {
        // The signal has two overloads, so qOverload must pick one for each connection. The
        // observer is also the context object, which ends both connections when it is destroyed.
        QObject::connect(observer, qOverload<bool, const QString&>(&TNameObserver_tollan::nameChange), observer,
                         [this](bool isShort, const QString& name) { both.push_back({isShort, name}); });
        QObject::connect(observer, qOverload<const QString&>(&TNameObserver_tollan::nameChange), observer,
                         [this](const QString& name) { text.push_back(name); });
    }
    std::vector<std::pair<bool, QString>> both;
    std::vector<QString> text;
};

class NameObserverTest : public ::testing::Test {
protected:
    // The name has to be known to the memory before an observer is bound, or the lookup would find
    // no address.
    NameObserverTest() { memory.nameAddress(QStringLiteral("Voice/Name"), kBlock, kParameter); }
    // Runs before the members are destroyed, so deliveries still waiting are handled while the
    // memory and the server exist.
    ~NameObserverTest() override { drainEvents(); }

    // Bound the way a page binds it.
    std::unique_ptr<TNameObserver_tollan> bound(bool longName) {
        // The size is in characters: 16 take four parameters and 4 take one.
        auto observer = std::make_unique<TNameObserver_tollan>(nullptr, QStringLiteral("02Voice/Name"), 0,
                                                               longName ? 16 : 4);
        memory.MAPI_assignServer(observer.get(), kChannel);
        return observer;
    }

    ServerUse server;
    ValueMemAPI memory;
};

TEST_F(NameObserverTest, GroupSizeFollowsTheCharacters) {
    TNameObserver_tollan longName(nullptr, QString(), 0, 16);
    TNameObserver_tollan shortName(nullptr, QString(), 0, 4);
    EXPECT_EQ(longName.firstParameter(), 0);
    // lastParameter is one past the end: 16 characters at four each give 4, for the parameters 0
    // to 3.
    EXPECT_EQ(longName.lastParameter(), 4);
    EXPECT_EQ(shortName.lastParameter(), 1);
    EXPECT_TRUE(longName.padWithBlanks());
}

TEST_F(NameObserverTest, LongNameIsPackedAndPaddedWithBlanks) {
    auto observer = bound(true);
    memory.writes.clear();
    NameSpy spy(observer.get());
    observer->setLongName(QStringLiteral("PIANO"));

    ASSERT_EQ(memory.writes.size(), 4u);
    // "PIANO" fills the first parameter with "PIAN" and leaves "O" with three blanks for the
    // second. The last two are written as blanks too, so no characters of a longer earlier name
    // remain.
    const int expected[] = {packed('P', 'I', 'A', 'N'), packed('O', ' ', ' ', ' '), packed(' ', ' ', ' ', ' '),
                            packed(' ', ' ', ' ', ' ')};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(memory.writes[k].parameter, kParameter + k);
        EXPECT_EQ(memory.writes[k].channel, kChannel);
        EXPECT_EQ(memory.writes[k].value, expected[k]) << k;
    }
    EXPECT_EQ(memory.suspensionCount(), 0) << "suspension is balanced";
    ASSERT_EQ(spy.both.size(), 1u);
    // The flag tells the long form (false) from the short one (true).
    EXPECT_FALSE(spy.both[0].first);
    EXPECT_EQ(spy.both[0].second, QStringLiteral("PIANO"));
    ASSERT_EQ(spy.text.size(), 1u);
    // The observer that was given the name returns it without the blanks; an observer that reads
    // it back from the memory gets them as well.
    EXPECT_EQ(observer->getName(), QStringLiteral("PIANO"));

    // The same name again changes nothing.
    observer->setLongName(QStringLiteral("PIANO"));
    EXPECT_EQ(memory.writes.size(), 4u);
    EXPECT_EQ(spy.both.size(), 1u);
}

TEST_F(NameObserverTest, PaddingOffWritesZeroBytesAndWideCharactersBecomeZero) {
    auto observer = bound(true);
    observer->setPadWithBlanks(false);
    memory.writes.clear();
    // U+00E9 fits into one byte and is kept as 0xe9, while U+20AC does not and becomes zero. The
    // "B" after it still keeps its place, so the first parameter is 0x41E90042.
    observer->setLongName(QString::fromUtf8("A\u00e9\u20acB"));
    ASSERT_EQ(memory.writes.size(), 4u);
    EXPECT_EQ(memory.writes[0].value, packed('A', '\xe9', '\0', 'B'));
    EXPECT_EQ(memory.writes[1].value, 0);
}

TEST_F(NameObserverTest, ShortNameOnlyOnAShortGroup) {
    auto longObserver = bound(true);
    memory.writes.clear();
    // A group of four parameters ignores the short form completely: nothing is written and the
    // name stays empty.
    longObserver->setShortName(QStringLiteral("ABCD"));
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_TRUE(longObserver->getName().isEmpty());

    auto shortObserver = bound(false);
    NameSpy spy(shortObserver.get());
    shortObserver->setShortName(QStringLiteral("Bass"));
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, packed('B', 'a', 's', 's'));
    ASSERT_EQ(spy.both.size(), 1u);
    EXPECT_TRUE(spy.both[0].first);
}

TEST_F(NameObserverTest, LongNameIntoAShortGroupStaysInsideTheGroup) {
    auto shortObserver = bound(false);
    // A marker in the parameter just behind the group. "LONGNAME" needs two parameters but the
    // group has one, so "NAME" would overwrite the marker if the write were not cut off.
    memory.setStored(kBlock, kParameter + 1, kChannel, 1234);
    memory.writes.clear();
    shortObserver->setLongName(QStringLiteral("LONGNAME"));
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, packed('L', 'O', 'N', 'G'));
    EXPECT_EQ(memory.stored(kBlock, kParameter + 1, kChannel), 1234);
}

TEST_F(NameObserverTest, ChangedParametersAreReloadedAndEmitted) {
    auto observer = bound(true);
    NameSpy spy(observer.get());
    // Binding brings a first load of its own. It is awaited and cleared here so that a name seen
    // later must come from the change below.
    ASSERT_TRUE(processEventsUntil([&] { return !spy.text.empty(); }));
    drainEvents();
    spy.text.clear();

    // A zero byte ends the characters of its parameter only.
    memory.setStored(kBlock, kParameter, kChannel, packed('S', 'y', 'n', '\0'));
    memory.setStored(kBlock, kParameter + 1, kChannel, packed('t', 'h', '\0', 'x'));
    // The change is announced for the second parameter, yet the expected name also holds the new
    // characters of the first, so a reload must read the whole group. "Syn" and "th" join to
    // "Synth"; the 'x' behind the zero is dropped.
    EXPECT_TRUE(memory.change(kBlock, kParameter + 1, kChannel, packed('t', 'h', '\0', 'x')));
    ASSERT_TRUE(processEventsUntil([&] { return !spy.text.empty() && spy.text.back() == QStringLiteral("Synth"); }));
    // A reload request (extra 1) is not a change.
    drainEvents();
    const size_t seen = spy.text.size();
    observer->process(nullptr, 0, 1);
    drainEvents();
    EXPECT_EQ(spy.text.size(), seen);
}

TEST_F(NameObserverTest, WrittenNameIsAnnouncedUnlessSuspended) {
    // Both observers cover the same parameters. The writer is given the name, and the follower can
    // learn of it only through the memory's notifications.
    auto writer = bound(true);
    auto follower = bound(true);
    drainEvents();
    NameSpy followed(follower.get());
    writer->setLongName(QStringLiteral("Organ"));
    // Read back with the blanks that fill the group.
    const QString stored = QStringLiteral("Organ").leftJustified(16, QLatin1Char(' '));
    ASSERT_TRUE(processEventsUntil([&] { return follower->getName() == stored; }));
    ASSERT_FALSE(followed.text.empty());
    EXPECT_EQ(followed.text.back(), stored);

    drainEvents();
    followed.text.clear();
    {
        // The write happens while notifications are suspended. The follower is not brought up to
        // date after the scope ends either: it keeps the earlier name until a further change is
        // announced.
        TMemAPISuspender suspended(memory);
        writer->setLongName(QStringLiteral("Brass"));
    }
    drainEvents();
    EXPECT_TRUE(followed.text.empty());
    EXPECT_EQ(follower->getName(), stored);
}

TEST_F(NameObserverTest, LineEditWritesOnReturnAndShowsTheName) {
    QLineEdit edit;
    EXPECT_EQ(TNameObserver_tollan::CreateAndConnect(nullptr, QStringLiteral("02Voice/Name"), true), nullptr);
    TNameObserver_tollan* observer = TNameObserver_tollan::CreateAndConnect(&edit, QStringLiteral("02Voice/Name"), true);
    ASSERT_NE(observer, nullptr);
    // The line edit owns the observer, so the test must not delete it.
    EXPECT_EQ(observer->parent(), &edit);
    // The edit is assigned, not the observer: the assignment has to reach the observer through its
    // parent.
    memory.MAPI_assignServer(&edit, kChannel);
    memory.writes.clear();

    edit.setText(QStringLiteral("Lead"));
    emit edit.returnPressed();
    ASSERT_EQ(memory.writes.size(), 4u);
    EXPECT_EQ(memory.writes[0].value, packed('L', 'e', 'a', 'd'));

    // Zero bytes are stored instead of blanks, so each parameter ends its characters early and the
    // edit shows exactly "Pad". The other three are cleared as well, since the blanks left from
    // "Lead" would otherwise follow the name.
    memory.setStored(kBlock, kParameter, kChannel, packed('P', 'a', 'd', '\0'));
    for (short k = 1; k < 4; ++k)
        memory.setStored(kBlock, kParameter + k, kChannel, 0);
    memory.change(kBlock, kParameter, kChannel, packed('P', 'a', 'd', '\0'));
    ASSERT_TRUE(processEventsUntil([&] { return edit.text() == QStringLiteral("Pad"); }));
}

TEST_F(NameObserverTest, DestroyedObserverUnregistersItsParameters) {
    auto observer = bound(true);
    const int before = memory.unregistrations;
    observer.reset();
    // One unregistration for each of the four parameters of a long group.
    EXPECT_EQ(memory.unregistrations, before + 4);
}

} // namespace
