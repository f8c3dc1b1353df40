// The arpeggiator page's generated form on a bare frame: its 62 members (the
// library texts are drawn objects, not widgets), the tabs' order of creation,
// the slot controls inside their frame and the order of the strings
// retranslateUi hands to the translator.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_PartCommonArpeggiator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

namespace {

// Gives the generated form a plain frame with null constructor arguments, so the layout is tested
// without the page's own logic, an editor window or a memory.
class PartCommonArpeggiatorFormFrame : public CBgFrame_tollan, public Ui::PartCommonArpeggiator {
public:
    PartCommonArpeggiatorFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

class PartCommonArpeggiatorRecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        // Other contexts are ignored, so strings looked up by Qt or other widgets do not disturb
        // the order. The null string returned means "no translation", and the source text stays in
        // use.
        if (QByteArray(context) == "PartCommonArpeggiator") seen.append(QString::fromUtf8(source));
        return {};
    }
    // A translator with no file loaded counts as empty by default; answering false makes Qt treat
    // this one as having content.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const in the base class and still has to record.
    mutable QStringList seen;
};

// Looks at direct children only, in the order the parent lists them. Children without an object
// name are skipped, so unnamed helpers do not upset the counts.
QStringList partCommonArpeggiatorNames(const QObject& parent) {
    QStringList names;
    for (const QObject* child : parent.children())
        if (!child->objectName().isEmpty()) names << child->objectName();
    return names;
}

} // namespace

TEST(PartCommonArpeggiatorForm, PageHoldsItsWidgetsInCreationOrder) {
    PartCommonArpeggiatorFormFrame page;
    EXPECT_EQ(page.objectName(), QStringLiteral("PartCommonArpeggiator"));
    EXPECT_EQ(page.size(), QSize(515, 540));
    const QStringList tabs = partCommonArpeggiatorNames(*page.selectArpBackground);
    // The tabs are listed in child order, which is not their order from left to right: btnArp1
    // comes last here although it sits at x 0.
    EXPECT_EQ(tabs, (QStringList{"btnArp3", "btnArp4", "btnArp5", "btnArp2", "btnArp1"}));
    const QStringList slot = partCommonArpeggiatorNames(*page.sfBackground);
    EXPECT_EQ(slot, (QStringList{"textVeloRate", "textGateTime", "dialVeloRate", "dialGateTime", "openArpLibrary",
                                 "labelCategory", "labelBank", "labelSubCategory", "labelNumber", "labelName",
                                 "labelArpLibrary"}));
    const QStringList top = partCommonArpeggiatorNames(page);
    // With 5 tabs and 11 slot controls, 46 named widgets must sit directly on the page.
    EXPECT_EQ(top.size() + tabs.size() + slot.size(), 62);
    EXPECT_EQ(top.first(), QStringLiteral("selectArpBackground"));
    EXPECT_EQ(top.last(), QStringLiteral("labelTempoExternal"));
    EXPECT_EQ(top.indexOf("sfBackground"), top.indexOf("listVelocityMode") + 1);
    EXPECT_EQ(page.btnArp1->geometry(), QRect(0, 0, 62, 15));
    EXPECT_EQ(page.btnArp5->geometry(), QRect(236, 0, 58, 15));
    // The label covers exactly the library button, and the "Ext." label exactly the tempo text it
    // replaces. Moving one of a pair without the other would show.
    EXPECT_EQ(page.labelArpLibrary->geometry(), page.openArpLibrary->geometry());
    EXPECT_EQ(page.labelTempoExternal->geometry(), page.textTempo->geometry());
    EXPECT_EQ(page.labelTempoExternal->text(), QStringLiteral("Ext."));
}

TEST(PartCommonArpeggiatorForm, RetranslateOrdersEachWidgetsStrings) {
    PartCommonArpeggiatorFormFrame page;
    // Installed after the page is built, so the strings of the constructor's setupUi are not
    // recorded and the list begins with the explicit retranslateUi call.
    PartCommonArpeggiatorRecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    page.retranslateUi(&page);
    QCoreApplication::removeTranslator(&translator);
    const QStringList& seen = translator.seen;
    // Returns the position of the first unbroken run equal to the expected strings, or -1 if there
    // is none. A result of 0 therefore means the run opens the list, and 0 or more that it occurs
    // somewhere.
    const auto window = [&seen](const QStringList& expected) {
        for (int i = 0; i + expected.size() <= seen.size(); ++i)
            if (seen.mid(i, expected.size()) == expected) return i;
        return -1;
    };
    const QString p = QStringLiteral("FEkArpeggioPartParam8/");
    // The five tabs, then the first pop-up: undo list before its address.
    EXPECT_EQ(window({"00kArpeggioCommonParam8/kIndex", "00kArpeggioCommonParam8/kIndex",
                      "00kArpeggioCommonParam8/kIndex", "00kArpeggioCommonParam8/kIndex",
                      "00kArpeggioCommonParam8/kIndex", p + "kChangeTiming", p + "kChangeTiming"}),
              0);
    // Format before address; the range slider's proxy, low and high.
    EXPECT_GE(window({"%.0f", "00kArpeggioCommonParam16/kTempo", p + "kSwitch",
                      "FEkMultiPartParam8/kArpTypeToVoiceSwitch", p + "kVelocityLimitLow", p + "kVelocityLimitLow",
                      p + "kVelocityLimitHigh", p + "kNoteLimitLow", p + "kNoteLimitLow", p + "kNoteLimitHigh"}),
              0);
    // Each note text hands over its pattern, then "[ ]", then its address, with the low limit
    // before the high one.
    EXPECT_GE(window({"[A-G# \\-0-8]*", "[ ]", p + "kNoteLimitLow", "[A-G# \\-0-8]*", "[ ]", p + "kNoteLimitHigh"}), 0);
    // No undo list on the sync quantize value and the MIDI out channel.
    EXPECT_EQ(seen.count("00kArpeggioCommonParam8/kSynchroQuantizeValue"), 1);
    // A widget with an undo list names its address twice, once in the list and once as its own, as
    // kKeyMode does below. A count of 1 thus shows that no undo list is set.
    EXPECT_EQ(seen.count(p + "kMidiOutChannel"), 1);
    EXPECT_EQ(seen.count(p + "kKeyMode"), 2);
    EXPECT_EQ(seen.last(), QStringLiteral("Ext."));
    EXPECT_EQ(seen[seen.size() - 2], QStringLiteral("FEkVoiceCommon/kName"));
}
