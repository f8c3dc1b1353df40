// The part's common pages bound to the memory again, let go and bound once
// more: one notifier per address, and each still follows the core.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/effectmulti/EffectConnection.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "addons/maineditor/partcommon/PartCommonGeneral.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "addons/maineditor/shell/tests/NotifierRebindCheck.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test here works on the one shared editor and window, so the mode is put to 1 before a test
// and again after it, and what that sets off is settled before the next test starts.
class PartCommonNotifierRebindTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { page_test::startShared(); }
    void SetUp() override { page_test::setMode(1); }
    void TearDown() override {
        page_test::setMode(1);
        page_test::settle();
    }

    // Builds a page in the order memory, part, voice type, then settles, so a test gets it already
    // bound. The shared window is the page's Qt parent, but the unique_ptr deletes the page first,
    // and Qt then takes it off the window's child list.
    template <typename Page> static std::unique_ptr<Page> make(int part) {
        auto page = std::make_unique<Page>(page_test::shared().window.get());
        page->setMemAPI(page_test::shared().editor->core);
        page->setPart(part);
        page->setVoiceTypeFlag(false);
        page_test::settle();
        return page;
    }
    // The row keeps the page's address and a lambda that holds the page by reference, so the page
    // must outlive the row. The lambda lets the check choose which memory the page is given on
    // each rebind.
    template <typename Page>
    static notifier_rebind::Row rowOf(const char* name, Page& page, QStringList addresses,
                                      const char* followed) {
        return {name, &page, [&page](IMemAPI* memory) { page.setMemAPI(memory); }, std::move(addresses),
                QString::fromLatin1(followed)};
    }
};

} // namespace

TEST_F(PartCommonNotifierRebindTest, PagesKeepOneNotifierPerAddressAndFollowTheCore) {
    auto general = make<PartCommonGeneral>(2);
    auto effect = make<PartCommonEffect>(3);
    // The page follows the selected arpeggio slot: the first, whatever a test before left.
    {
        // The holder lives only for this block, which ends before the arpeggiator page is made.
        // The address written here is also one of the arpeggiator row's own, so the slot has to be
        // set first for the page to start on index 0.
        QObject holder;
        const CSimpleNotifier_tollan* select = CSimpleNotifier_tollan::Create(
            *page_test::shared().editor->core, &holder, QStringLiteral("00kArpeggioCommonParam8/kIndex"), 0, nullptr);
        ASSERT_NE(select, nullptr);
        page_test::writeBound(select, 0);
    }
    auto arpeggiator = make<PartCommonArpeggiator>(4);
    auto controlSet = make<PartCommonControlSet>(5);
    auto lfo = make<PartCommonLFO>(6);

    // The page's own notifiers, and those of the element routing it hangs on its
    // connection diagram (whose panels follow the element switches themselves).
    QStringList effectAddresses = {QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"),
                                   QStringLiteral("FCkVoiceElementParam8/kElementAssign"),
                                   QStringLiteral("00kEditorState/kSelectElement"),
                                   QStringLiteral("FEkMultiPartParam8/kOutputSelect"),
                                   QStringLiteral("FCkVoiceElementParam8/kOutputSelect")};
    QStringList routingAddresses;
    // The element number is padded to two digits, so n = 5 gives "FE05" and the loop runs from
    // "FE00" to "FE07". Each element adds one address to the page's list and one to the routing's.
    for (int n = 0; n < 8; ++n) {
        const QString element = QStringLiteral("FE%1").arg(n, 2, 10, QLatin1Char('0'));
        effectAddresses << element + QStringLiteral("kVoiceElementParam8/kElementAssign");
        routingAddresses << element + QStringLiteral("kVoiceElementParam8/kInsertionEffectSwitch");
    }
    // The routing row below is checked on this object, so the test stops here if the page made
    // none.
    ASSERT_NE(effect->connection, nullptr);
    notifier_rebind::Row effectRow =
        rowOf("effect", *effect, effectAddresses, "FE05kVoiceElementParam8/kElementAssign");
    effectRow.directOnly = true;
    notifier_rebind::Row routingRow =
        rowOf("effect routing", *effect, routingAddresses, "FE02kVoiceElementParam8/kInsertionEffectSwitch");
    // Only the object looked at is swapped: the row's rebind still calls setMemAPI on the effect
    // page, so this row shows that the page passes a new memory on to its connection diagram.
    routingRow.page = effect->connection;
    routingRow.directOnly = true;
    const QStringList insertionTypes = {QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex"),
                                        QStringLiteral("FE01kVoiceInsertionBlockParam16/kTypeIndex")};
    // Starts as a copy because the LFO row needs the two insertion types alone. With the nine
    // system addresses added, the control set row expects eleven.
    QStringList controlSetAddresses = insertionTypes;
    for (const char* address :
         {"00kSystemParam8/kRbControlNumber", "00kSystemParam8/kFc1ControlNumber",
          "00kSystemParam8/kFc2ControlNumber", "00kSystemParam8/kFsAssign",
          "00kSystemParam8/kAssign1ControlNumber", "00kSystemParam8/kAssign2ControlNumber",
          "00kSystemParam8/kAssignableSwitch1Assign", "00kSystemParam8/kAssignableSwitch2Assign",
          "00kSystemParam8/kBcControlNumber"})
        controlSetAddresses << QString::fromLatin1(address);

    // The last argument of each row is the address whose changes the page must still follow, and
    // it is always one from that row's own list. The effect page stands in two rows, so it goes
    // through the rebinding twice.
    const notifier_rebind::Row rows[] = {
        rowOf("general", *general, {QStringLiteral("FEkVoiceCommonParam8/kMicroTuningScale")},
              "FEkVoiceCommonParam8/kMicroTuningScale"),
        effectRow,
        routingRow,
        rowOf("arpeggiator", *arpeggiator,
              {QStringLiteral("FEkArpeggioPartParam16/kAssignTypeSf1"),
               QStringLiteral("00kArpeggioCommonParam8/kIndex"), QStringLiteral("00kEditorState/kOnline"),
               QStringLiteral("00kEditorState/kTempoInternalExternal"),
               QStringLiteral("00kSystemSeqParam8/kMidiSync")},
              "00kSystemSeqParam8/kMidiSync"),
        rowOf("control set", *controlSet, controlSetAddresses, "00kSystemParam8/kFc1ControlNumber"),
        rowOf("LFO", *lfo, insertionTypes, "FE01kVoiceInsertionBlockParam16/kTypeIndex"),
    };
    // The rows point into the pages, which are declared earlier in the test and so are destroyed
    // after them.
    for (const notifier_rebind::Row& row : rows)
        notifier_rebind::expectRebindsCleanly(row, *page_test::shared().editor->core,
                                              [] { page_test::settle(); });
}
