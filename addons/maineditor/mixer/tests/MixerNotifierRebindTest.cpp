// The mixer's views and strips bound to the memory again, let go and bound once
// more: one notifier per address, and each still follows the core.
#include "addons/maineditor/mixer/tests/MixerTestSupport.h"

#include "addons/maineditor/mixer/MixerViews.h"
#include "addons/maineditor/shell/tests/NotifierRebindCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

using namespace mixer_test;

namespace {

// Adds nothing to the fixture it derives from; the name of its own gives the rebind test a suite
// apart from the other mixer tests.
class MixerNotifierRebindTest : public MixerViewTest {};

// Binds the view first and then describes it for the shared check. The row keeps a pointer to the
// view, and its setter captures the view by reference, so the view has to outlive the row.
template <typename View>
notifier_rebind::Row rowOf(IMemAPI& memory, const char* name, View& view, QStringList addresses, const char* followed,
                           bool directOnly) {
    // The check therefore starts with a view that is already on the core, and letting go has
    // something to release.
    view.setMemAPI(&memory);
    return {name, &view, [&view](IMemAPI* memory) { view.setMemAPI(memory); }, std::move(addresses),
            QString::fromLatin1(followed), directOnly};
}

} // namespace

TEST_F(MixerNotifierRebindTest, ViewsAndStripsKeepOneNotifierPerAddressAndFollowTheCore)
{
    // No strip gets a part in this test, so the addresses carry the prefix FE where a strip set to
    // part 3 would carry 03.
    const QStringList stripAddresses = {
        QStringLiteral("FEkEditFlag/kVoice"),
        QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory1Main"),
        QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory2Main"),
        QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"),
        QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"),
        QStringLiteral("FEkMultiPartVoice/kProgramNumber"),
        QStringLiteral("FEkVoiceCommon/kName")};
    // The large strip listens to all that the small one does and to the voice type as well, which
    // decides how it reads its output select.
    QStringList largeStripAddresses = stripAddresses;
    largeStripAddresses << QStringLiteral("FEkVoiceCommon/kType");
    const QStringList partViewAddresses = {QStringLiteral("00kEditFlag/kMulti"), QStringLiteral("00kMultiCommonName/kName"),
                                           QStringLiteral("00kPartSoloParam8/kCurrentSelectPart"),
                                           QStringLiteral("00kPartSoloParam8/kSoloSwitch")};
    const QStringList voiceViewAddresses = {QStringLiteral("00kEditFlag/kAll"),
                                            QStringLiteral("00kEditFlag/kVoice"),
                                            QStringLiteral("00kVoiceCommonParam8/kVoiceCategory1Main"),
                                            QStringLiteral("00kVoiceCommonParam8/kVoiceCategory2Main"),
                                            QStringLiteral("00kMultiPartVoice/kBankSelectMsb"),
                                            QStringLiteral("00kMultiPartVoice/kBankSelectLsb"),
                                            QStringLiteral("00kMultiPartVoice/kProgramNumber"),
                                            QStringLiteral("00kVoiceCommon/kName")};
    const QStringList audioViewAddresses = {QStringLiteral("FEkEditFlag/kAll")};

    // The views live on the stack without a parent and are declared before the rows, so they are
    // destroyed after the rows that refer to them.
    MixerPartSBar smallStrip(nullptr, nullptr, 0, 0);
    MixerPartLBar largeStrip(nullptr, nullptr, 0, 0);
    MixerPartS partS(nullptr, nullptr);
    MixerPartL partL(nullptr, nullptr);
    MixerVoiceS voiceS(nullptr, nullptr);
    MixerVoiceL voiceL(nullptr, nullptr);
    MixerADvNETS audioS(nullptr, nullptr);
    MixerADvNETL audioL(nullptr, nullptr);
    // Filling the table binds all eight views, so when the first row is checked the other seven
    // are attached to the same core.
    const notifier_rebind::Row rows[] = {
        rowOf(core(), "small part strip", smallStrip, stripAddresses, "FEkMultiPartVoice/kProgramNumber", false),
        rowOf(core(), "large part strip", largeStrip, largeStripAddresses, "FEkVoiceCommon/kType", false),
        // A part mixer's strips are its children with their own notifiers.
        rowOf(core(), "small part mixer", partS, partViewAddresses, "00kPartSoloParam8/kSoloSwitch", true),
        rowOf(core(), "large part mixer", partL, partViewAddresses, "00kPartSoloParam8/kCurrentSelectPart", true),
        rowOf(core(), "small voice mixer", voiceS, voiceViewAddresses, "00kMultiPartVoice/kProgramNumber", true),
        rowOf(core(), "large voice mixer", voiceL, voiceViewAddresses, "00kVoiceCommonParam8/kVoiceCategory1Main", true),
        rowOf(core(), "small audio-input mixer", audioS, audioViewAddresses, "FEkEditFlag/kAll", true),
        rowOf(core(), "large audio-input mixer", audioL, audioViewAddresses, "FEkEditFlag/kAll", true),
    };
    // The check gets the event loop as a callback, so it can let queued events run at the points
    // it chooses.
    for (const notifier_rebind::Row& row : rows)
        notifier_rebind::expectRebindsCleanly(row, core(), [] { QCoreApplication::processEvents(); });

    // A part mixer lets its strips go with it.
    partL.setMemAPI(nullptr);
    // This row serves only for counting: it has no setter and follows no address. With directOnly
    // false the strips below the mixer are searched too, and for these addresses no notifier may
    // be left on them.
    notifier_rebind::Row strips{"strips of the large part mixer", &partL, nullptr, stripAddresses, {}, false};
    notifier_rebind::expectNotifiers(strips, 0, "mixer let go");
}
