// The element pages bound to the memory again, let go and bound once more: one
// notifier per address, and each still follows the core.
#include "ElementTestSupport.h"

#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAllParam.h"
#include "addons/maineditor/element/ElementAmplitudeLevelPanAEG.h"
#include "addons/maineditor/element/ElementOscillatorPitch.h"
#include "addons/maineditor/shell/tests/NotifierRebindCheck.h"

#include <gtest/gtest.h>

#include <memory>

using namespace element_test;

namespace {

// Fixture on the shared editor, started once for the suite. A test begins in mode 1 and TearDown
// sets mode 1 again and settles, so the next suite on the same editor does not inherit a mode or
// pending events.
class ElementNotifierRebindTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override { setMode(1); }
    void TearDown() override {
        setMode(1);
        settle();
    }
};

// Packs a page into a row the check can use without knowing the page's type: the lambda stands in
// for setMemAPI. It holds the page by reference, so the page must outlive the row.
template <typename Page>
notifier_rebind::Row rowOf(const char* name, Page& page, QStringList addresses, const char* followed) {
    return {name, &page, [&page](IMemAPI* memory) { page.setMemAPI(memory); }, std::move(addresses),
            QString::fromLatin1(followed)};
}

} // namespace

TEST_F(ElementNotifierRebindTest, PagesKeepOneNotifierPerAddressAndFollowTheCore) {
    auto oscillator = makeElementPage<ElementOscillatorPitch>(0, 0, false);
    auto amplitude = makeElementPage<ElementAmplitudeLevelPanAEG>(0, 0, false);
    auto all = std::make_unique<ElementAll>(shared().window.get());
    all->setMemAPI(shared().editor->core);
    // A part other than the first, so that the channel check at the end can tell a kept part from
    // a fresh start at 0.
    all->setPart(2);
    settle();
    // The last table entry dereferences this pointer, so the test has to stop here if it is null.
    ASSERT_NE(all->rows[3], nullptr);

    // The last argument names the one address whose following is tested, and it also stands in the
    // list before it. Rows count from zero: rows[3] of the page goes with the FE03 addresses.
    const notifier_rebind::Row rows[] = {
        rowOf("oscillator", *oscillator,
              {QStringLiteral("FCkVoiceElementParam8/kWaveSelect"),
               QStringLiteral("FCkVoiceElementParam16/kWaveNumber"),
               QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
               QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"),
               QStringLiteral("FCkVoiceElementParam8/kElementAssign"),
               QStringLiteral("FEkMultiPartParam8/kInsertionSwitch")},
              "FEkMultiPartParam8/kOutputSelect"),
        rowOf("amplitude", *amplitude, {QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff")},
              "FEkMultiPartParam8/kVoicePanOnOff"),
        rowOf("all elements", *all,
              {QStringLiteral("FEkMultiPartParam8/kVoicePanOnOff"),
               QStringLiteral("FE03kVoiceElementParam8/kWaveSelect"),
               QStringLiteral("FE07kVoiceElementParam16/kWaveNumber")},
              "FEkMultiPartParam8/kVoicePanOnOff"),
        rowOf("one element's row", *all->rows[3],
              {QStringLiteral("FE03kVoiceElementParam8/kWaveSelect"),
               QStringLiteral("FE03kVoiceElementParam16/kWaveNumber")},
              "FE03kVoiceElementParam8/kWaveSelect"),
    };
    for (const notifier_rebind::Row& row : rows)
        notifier_rebind::expectRebindsCleanly(row, *shared().editor->core, [] { settle(); });

    // A row bound again keeps its page's part.
    const auto rowNotifiers =
        notifier_rebind::notifiersAt(rows[3], QStringLiteral("FE03kVoiceElementParam16/kWaveNumber"));
    // Stops before front() would be called on an empty list, and shows there is a single notifier
    // at the address.
    ASSERT_EQ(rowNotifiers.size(), 1);
    // The channel is the zero-based part, so setPart(2) gives 2. A rebind that lost the part would
    // show another number.
    EXPECT_EQ(rowNotifiers.front()->channel, 2);
}
