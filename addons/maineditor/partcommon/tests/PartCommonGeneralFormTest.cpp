// The general page's generated form on a bare frame: its widgets in creation
// order with their places, the renamed EQ curve, the swapped velocity texts,
// the unbound tuning label, the name's length and the strings retranslateUi
// hands to the translator.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_PartCommonGeneral.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QTranslator>

#include <string>

namespace {

// Joins the widget and the form record in one object, so a test can name the form's members
// directly on the page. No core, window or parent is involved: what the tests read is what
// construction and setupUi leave behind.
class PartCommonGeneralFormFrame : public CBgFrame_tollan, public Ui::PartCommonGeneral {
public:
    PartCommonGeneralFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

// Notes each text the page's own context asks for, in the order of the calls, and translates
// nothing.
class PartCommonGeneralRecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        // Installing a translator asks Qt's own contexts too.
        if (QByteArray(context) == "PartCommonGeneral")
            seen.append({QString::fromUtf8(context), QString::fromUtf8(source)});
        // A null string tells Qt that this translator has no entry, so the lookup falls back to
        // the source text and the page keeps its strings while the test listens.
        return {};
    }
    // No translation file is loaded, so the base class would report itself empty; false presents
    // it to Qt as a translator with content.
    bool isEmpty() const override { return false; }
    // Mutable because translate() is const in QTranslator and still has to append here.
    mutable QList<QPair<QString, QString>> seen;
};

// One expected widget. The geometry is relative to the parent, so a row inside noteVelocityLimit
// counts from that frame's corner and not from the page's.
struct PartCommonGeneralFormRow {
    const char* name;   // object name at run time
    const char* parent; // nullptr: the page
    QRect geometry;
    const char* address; // the named address, "" none
};

} // namespace

TEST(PartCommonGeneralForm, PageTakesItsNameSizeAndBackground) {
    PartCommonGeneralFormFrame page;
    EXPECT_EQ(page.objectName(), QStringLiteral("PartCommonGeneral"));
    EXPECT_EQ(page.size(), QSize(515, 540));
    EXPECT_EQ(page.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(page.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(page.font().pointSize(), 6);
}

// Checks a selection of the widgets by their run-time names, among them those whose member name,
// parent or address a reader would not expect.
TEST(PartCommonGeneralForm, WidgetsSitWhereTheFormPutsThem) {
    PartCommonGeneralFormFrame page;
    const QList<PartCommonGeneralFormRow> rows = {
        {"voiceNameEdit", nullptr, {80, 16, 206, 15}, "FEkVoiceCommon/kName"},
        {"rcvChannel", nullptr, {266, 42, 54, 17}, "FEkMultiPartParam8/kReceiveChannel"},
        {"labelMicroTuningName", nullptr, {334, 74, 114, 10}, ""},
        // The curve keeps the first of its seven addresses and hands the rest to its band notifiers.
        {"band3Equalizer", nullptr, {267, 195, 242, 103}, "FEkMultiPartEqParam8/kEqMidResonance"},
        {"textMidQ", nullptr, {394, 415, 39, 10}, "FEkMultiPartEqParam8/kEqMidResonance"},
        {"senseOffsetSlider",
         "noteVelocityLimit",
         {103, 21, 17, 86},
         "FEkMultiPartParam8/kVelocitySenseOffset"},
        // The left text shows the low limit under the "high" name, and the other way round.
        {"textVelocityLimitHigh",
         "noteVelocityLimit",
         {132, 120, 52, 10},
         "FEkMultiPartParam8/kVelocityLimitLow"},
        {"textVelocityLimitLow",
         "noteVelocityLimit",
         {194, 120, 52, 10},
         "FEkMultiPartParam8/kVelocityLimitHigh"},
        {"portamentTimeSlopeText", nullptr, {482, 126, 28, 10}, "FEkVoiceCommonParam8/kLegatoSlope"},
        {"textFilterDepth", nullptr, {164, 488, 28, 10}, "FEkMultiPartParam8/kFegDepth"},
        {"outputSelect", nullptr, {329, 472, 72, 17}, "FEkMultiPartParam8/kOutputSelect"},
        {"textRevSend", nullptr, {474, 505, 28, 10}, "FEkMultiPartParam8/kReverbSend"},
    };
    for (const PartCommonGeneralFormRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The search goes through all levels, so the children of noteVelocityLimit are found by
        // the same call as the page's own.
        auto* widget = page.findChild<QWidget*>(QString::fromLatin1(row.name));
        // Fatal, because the lines below dereference the widget; a missing one ends the test here
        // with its name in the trace.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), row.geometry);
        const QString parent =
            row.parent ? QString::fromLatin1(row.parent) : QStringLiteral("PartCommonGeneral");
        EXPECT_EQ(widget->parentWidget()->objectName(), parent);
        // The proxy is a second base beside the widget, so a dynamic_cast has to cross over to it;
        // a plain widget gives nullptr.
        auto* proxy = dynamic_cast<TMemProxy_tollan*>(widget);
        // A widget that is no proxy and a proxy without an address both come out as an empty
        // string, which is what a row with "" expects.
        EXPECT_EQ(proxy ? proxy->namedAddress().toStdString() : std::string(), row.address);
    }
}

TEST(PartCommonGeneralForm, MembersRunFromTheNameToTheReverbSendWithTheCurveRenamed) {
    PartCommonGeneralFormFrame page;
    // Every widget the page holds directly or in the limits frame is a member.
    const QList<QWidget*> made = page.findChildren<QWidget*>();
    QList<QWidget*> members = {page.voiceNameEdit, page.c3BandEqCurve, page.noteVelocityLimit,
                               page.velocitySenseGraph, page.textRevSend};
    // The list holds members from the start, the middle and the end of the record, typed as
    // QWidget* so that one loop can look each up among the page's descendants.
    for (QWidget* member : members)
        EXPECT_TRUE(made.contains(member));
    // The form record is its 85 widget pointers and nothing else.
    EXPECT_EQ(sizeof(Ui_PartCommonGeneral), 85 * sizeof(QWidget*));
    // The cast to the form base moves the pointer to that base's place within the page. The name
    // field's address must equal it, which makes voiceNameEdit the first member.
    EXPECT_EQ(static_cast<void*>(&page.voiceNameEdit),
              static_cast<void*>(static_cast<Ui_PartCommonGeneral*>(&page)));
    // Counting from 0, the last of 85 pointers has index 84, so textRevSend closes the record.
    EXPECT_EQ(static_cast<void*>(&page.textRevSend), static_cast<void*>(&page.voiceNameEdit + 84));
    // Member name and object name differ for the curve: code reaches it as c3BandEqCurve, a search
    // by name has to ask for band3Equalizer, and the member's name finds nothing.
    EXPECT_EQ(page.c3BandEqCurve->objectName(), QStringLiteral("band3Equalizer"));
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("c3BandEqCurve")), nullptr);
    // The first made lies below everything, the last above: creation order.
    EXPECT_EQ(page.children().indexOf(page.voiceNameEdit) < page.children().indexOf(page.textRevSend), true);
    EXPECT_EQ(page.voiceNameEdit->maxLength(), 20);
    // Without an address no parameter feeds this label by itself; its text has to be set by the
    // page.
    EXPECT_TRUE(page.labelMicroTuningName->namedAddress().isEmpty());
    EXPECT_EQ(page.c3BandEqCurve->property("nHandleImages").toInt(), 3);
}

TEST(PartCommonGeneralForm, ItsImagesAreCompiledInAtTheirSizes) {
    struct Image {
        const char* path;
        QSize size;
    };
    // A path that is not compiled in gives a null pixmap of size 0 by 0, so the one comparison
    // catches a missing image as well as one of the wrong size. Both backgrounds match the page's
    // 515 by 540.
    for (const Image& image : {Image{":/img/editor/nbqe_bak_general.png", {515, 540}},
                               Image{":/img/editor/nbqe_bak_voi_general.png", {515, 540}},
                               Image{":/img/editor/nbqe_mkr_eq_3.png", {9, 54}}}) {
        SCOPED_TRACE(image.path);
        EXPECT_EQ(QPixmap(QString::fromLatin1(image.path)).size(), image.size);
    }
}

// The order matters as much as the strings: each recorded call is compared by index with the
// expected rows.
TEST(PartCommonGeneralForm, RetranslateHandsTheFirstTwentyRowsToTheTranslatorInOrder) {
    PartCommonGeneralFormFrame page;
    PartCommonGeneralRecordingTranslator translator;
    // Installed after the page is built, so the strings asked for during setupUi are not in the
    // record, which starts with the explicit call below.
    QCoreApplication::installTranslator(&translator);
    page.retranslateUi(&page);
    QCoreApplication::removeTranslator(&translator);

    // Built from its code point, which keeps the source in plain ASCII. It stands between the
    // first five addresses, four times in all.
    const QString trim = QString(QChar(0xFB02));
    // A row can hand over several strings, so the list is longer than its twenty rows. The last
    // entry is one string: the curve's seven addresses joined by semicolons, with kEqMidResonance,
    // the one the curve keeps, in front.
    const QStringList rows1to20 = {
        "FEkVoiceCommon/kName",
        trim,
        "FEkVoiceCommonParam8/kVoiceCategory1Main",
        trim,
        "FEkVoiceCommonParam8/kVoiceCategory1Sub",
        trim,
        "FEkVoiceCommonParam8/kVoiceCategory2Main",
        trim,
        "FEkVoiceCommonParam8/kVoiceCategory2Sub",
        "FEkMultiPartParam8/kPartMode",
        "FEkVoiceCommonParam8/kKeyAssignMode",
        "FEkMultiPartParam8/kReceiveChannel",
        "FEkMultiPartParam8/kVoiceToArpTypeSwitch",
        "FEkVoiceCommonParam8/kMicroTuningScale",
        // row 11, the tuning name, has none
        "FEkVoiceCommonParam8/kMicroTuningRoot",
        "FEkMultiPartParam8/kDetune",
        "%.1f",
        "Hz$",
        "FEkMultiPartParam8/kDetune",
        "FEkMultiPartParam8/kNoteShift",
        "%.0f",
        "FEkMultiPartParam8/kNoteShift",
        "FEkMultiPartParam8/kPitchBendRangeLower",
        "FEkMultiPartParam8/kPitchBendRangeUpper",
        "FEkMultiPartParam8/kPitchBendRangeUpper",
        "%.0f",
        "FEkMultiPartParam8/kPitchBendRangeLower",
        "%.0f",
        "FEkMultiPartParam8/kPitchBendRangeUpper",
        "FEkMultiPartEqParam8/kEqMidResonance;FEkMultiPartEqParam8/kEqLowFrequency;FEkMultiPartEqParam8/"
        "kEqLowGain;"
        "FEkMultiPartEqParam8/kEqMidFrequency;FEkMultiPartEqParam8/kEqMidGain;FEkMultiPartEqParam8/"
        "kEqHighFrequency;"
        "FEkMultiPartEqParam8/kEqHighGain",
    };
    // A lower bound, since the form goes on after row 20. It is fatal so that the loop does not
    // index past the end of the record.
    ASSERT_GE(translator.seen.size(), rows1to20.size());
    for (int i = 0; i < rows1to20.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(translator.seen[i].second.toStdString(), rows1to20[i].toStdString());
    }
    // Row 21 comes next.
    EXPECT_EQ(translator.seen[rows1to20.size()].second.toStdString(), "Hz$");
}
