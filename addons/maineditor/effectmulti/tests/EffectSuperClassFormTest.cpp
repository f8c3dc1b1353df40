// The effect page base's generated form on a bare frame: its 52 widgets with
// their classes, parents, places and addresses, the undo lists of the type
// choices, the insertion switch grid, the select bars and the focus frames
// that press them.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_EffectSuperClass.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Checks what setupUi alone puts on a plain frame, with no editor window, model or page logic
// behind it. Each test builds its own frame, so none depends on another's state or order. Expected
// values are kept in tables or worked out from an index, and the real ones are read through object
// names, member pointers and Qt properties. The last test emits the frames' focus signal by hand
// and counts presses, which shows the wiring between form widgets without a shown window.
class EffectSuperClassFormFrame : public CBgFrame_tollan, public Ui::EffectSuperClass {
public:
    EffectSuperClassFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

// The type-change lists: the given leading parameters, then kParameter1 to 16.
QString effectSuperClassUndoList(const char* block, QStringList leading)
{
    // The order counts: the result is compared as one string, so the numbered parameters must
    // follow the leading ones, rising from 1 to 16.
    for (int parameter = 1; parameter <= 16; ++parameter)
        leading << QStringLiteral("kParameter%1").arg(parameter);
    // The list came in by value, so rewriting it in place leaves the caller's alone. With block
    // kMultiChorusParam16 the entry kTypeIndex becomes 00kMultiChorusParam16/kTypeIndex.
    for (QString& entry : leading)
        entry = QStringLiteral("00%1/%2").arg(QLatin1String(block), entry);
    // The join puts semicolons between entries and none at the end. Two leading names give 18
    // entries, an empty leading list gives 16.
    return leading.join(QLatin1Char(';'));
}

// One expected widget. The name is also the failure message, so a broken row can be found without
// counting.
struct EffectSuperClassFormRow {
    const char* name;
    // Compared as text with what the meta object reports, which is CPopupDial where the C++ code
    // writes CPopupDial_tollan. A subclass with a meta object of its own would not match.
    const char* className;
    const char* parent; // nullptr: the page
    // Relative to the parent, as QWidget::geometry() gives it, so moving a frame leaves the rows
    // of its children unchanged.
    QRect geometry;
    const char* address; // "" none
};

} // namespace

// One pointer per widget, nothing else: the form holds exactly its 52 widgets.
static_assert(sizeof(Ui::EffectSuperClass) == 52 * sizeof(void*));

// The background pixmap is as large as the page, so a change of size needs both. The font check
// compares the requested family name and passes whether or not that font is installed.
TEST(EffectSuperClassForm, PageTakesItsNameSizeAndBackground)
{
    EffectSuperClassFormFrame page;
    EXPECT_EQ(page.objectName(), QStringLiteral("EffectSuperClass"));
    EXPECT_EQ(page.size(), QSize(515, 540));
    EXPECT_EQ(page.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(page.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(page.font().pointSize(), 6);
    EXPECT_EQ(page.backgroundPixmap().size(), QSize(515, 540));
}

TEST(EffectSuperClassForm, WidgetsSitWhereTheFormPutsThem)
{
    EffectSuperClassFormFrame page;
    // These 35 rows, the 16 numbered insertion switches tested below and the drum effect
    // background make up the 52 members of the form. A widget added to the form needs a row here
    // and a new count in the assertion above.
    const QList<EffectSuperClassFormRow> rows = {
        {"stackElementOut", "QStackedWidget", nullptr, {6, 17, 75, 221}, ""},
        {"insertionEffectSwBackground", "CBgFrame", nullptr, {82, 17, 139, 221}, ""},
        {"insertionEffectSwFrame", "QFrame", "insertionEffectSwBackground", {0, 0, 139, 221}, ""},
        {"insertionEffectSwCurrent", "COnOffButton", "insertionEffectSwFrame", {2, 15, 28, 11},
         "FEkMultiPartParam8/kInsertionSwitch"},
        {"upperRightBackground", "QFrame", nullptr, {224, 17, 285, 221}, ""},
        {"chorus", "CFocusFrame", "upperRightBackground", {0, 28, 177, 85}, ""},
        {"chorus2", "CFocusFrame", "upperRightBackground", {173, 28, 112, 107}, ""},
        {"selectChorus", "COnOffButton", "upperRightBackground", {1, 28, 284, 13}, ""},
        {"reverb", "CFocusFrame", "upperRightBackground", {0, 135, 285, 86}, ""},
        {"selectReverb", "COnOffButton", "upperRightBackground", {1, 135, 284, 13}, ""},
        {"stackEffectParam", "QStackedWidget", nullptr, {6, 339, 503, 194}, ""},
        {"dialChorusSend", "CPopupDial", "chorus", {4, 25, 23, 23}, "FEkMultiPartParam8/kChorusSend"},
        {"textChorusSend", "CTextSlider", "chorus", {25, 26, 25, 10}, "FEkMultiPartParam8/kChorusSend"},
        {"dialInsChorusSend", "CPopupDial", "chorus", {4, 60, 23, 23}, "FEkVoiceCommonParam8/kInsEfChorusSendLevel"},
        {"textInsChorusSend", "CTextSlider", "chorus", {25, 61, 25, 10}, "FEkVoiceCommonParam8/kInsEfChorusSendLevel"},
        {"chorusCategory", "CLabelDisplay", "chorus", {61, 25, 99, 12}, "00kMultiChorusParam16/kCategoryIndex"},
        {"chorusType", "CVPopup", "chorus", {53, 44, 124, 17}, "00kMultiChorusParam16/kTypeIndex"},
        {"chorusPreset", "CVPopup", "chorus", {53, 66, 124, 17}, "00kMultiChorusParam16/kTemplateNumber"},
        {"dialChorusReturn", "CPopupDial", "chorus2", {10, 25, 23, 23}, "00kMultiChorusParam8/kReturn"},
        {"textChorusReturn", "CTextSlider", "chorus2", {31, 26, 25, 10}, "00kMultiChorusParam8/kReturn"},
        {"dialChorusPan", "CPopupDial", "chorus2", {61, 25, 23, 23}, "00kMultiChorusParam8/kPan"},
        {"textChorusPan", "CTextSlider", "chorus2", {82, 26, 25, 10}, "00kMultiChorusParam8/kPan"},
        {"dialChorusSendToReverb", "CPopupDial", "chorus2", {10, 81, 23, 23}, "00kMultiChorusParam8/kSendToReverb"},
        {"textChorusSendToReverb", "CTextSlider", "chorus2", {31, 82, 25, 10}, "00kMultiChorusParam8/kSendToReverb"},
        {"dialReverbSend", "CPopupDial", "reverb", {4, 25, 23, 23}, "FEkMultiPartParam8/kReverbSend"},
        {"textReverbSend", "CTextSlider", "reverb", {25, 26, 25, 10}, "FEkMultiPartParam8/kReverbSend"},
        {"dialInsReverbSend", "CPopupDial", "reverb", {4, 60, 23, 23}, "FEkVoiceCommonParam8/kInsEfReverbSendLevel"},
        {"textInsReverbSend", "CTextSlider", "reverb", {25, 61, 25, 10}, "FEkVoiceCommonParam8/kInsEfReverbSendLevel"},
        {"reverbCategory", "CLabelDisplay", "reverb", {61, 25, 99, 12}, "00kMultiReverbParam16/kCategoryIndex"},
        {"reverbType", "CVPopup", "reverb", {53, 44, 124, 17}, "00kMultiReverbParam16/kTypeIndex"},
        {"reverbPreset", "CVPopup", "reverb", {53, 66, 124, 17}, "00kMultiReverbParam16/kTemplateNumber"},
        {"dialReverbReturn", "CPopupDial", "reverb", {183, 25, 23, 23}, "00kMultiReverbParam8/kReturn"},
        {"textReverbReturn", "CTextSlider", "reverb", {204, 26, 25, 10}, "00kMultiReverbParam8/kReturn"},
        {"dialReverbPan", "CPopupDial", "reverb", {234, 25, 23, 23}, "00kMultiReverbParam8/kPan"},
        {"textReverbPan", "CTextSlider", "reverb", {255, 26, 25, 10}, "00kMultiReverbParam8/kPan"},
    };
    for (const EffectSuperClassFormRow& row : rows) {
        // The search by object name covers nested children too, and it fails if the form no longer
        // sets that name. A missing widget ends the test, since the checks after it use the
        // pointer.
        auto* widget = page.findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_STREQ(widget->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(widget->geometry(), row.geometry) << row.name;
        // A parent name that matches nothing gives null here, so a typing error in the table fails
        // the comparison below.
        QWidget* parent = row.parent ? page.findChild<QWidget*>(QString::fromLatin1(row.parent)) : &page;
        EXPECT_EQ(widget->parentWidget(), parent) << row.name;
        // A widget without this property returns an invalid variant, which reads as an empty
        // string. That is how plain Qt frames and stacks match the "" in their rows.
        EXPECT_EQ(widget->property("namedAddress").toString(), QString::fromLatin1(row.address)) << row.name;
    }
    // The drum effect background is a drawn object, not a widget.
    ASSERT_NE(page.drumEffectBackground, nullptr);
    EXPECT_EQ(page.drumEffectBackground->parent(), page.upperRightBackground);
}

TEST(EffectSuperClassForm, InsertionSwitchesStandInFourRowsOfFour)
{
    EffectSuperClassFormFrame page;
    for (int k = 1; k <= 16; ++k) {
        auto* button = page.findChild<COnOffButton_tollan*>(QStringLiteral("insertionEffectSw%1").arg(k));
        ASSERT_NE(button, nullptr) << k;
        EXPECT_EQ(button->parentWidget(), page.insertionEffectSwFrame) << k;
        // Four columns 35 apart and rows 28 apart, counted from zero. Switch 11 has k - 1 = 10, so
        // column 2 and row 2, which puts it at (75, 109).
        EXPECT_EQ(button->geometry(), QRect(5 + 35 * ((k - 1) % 4), 53 + 28 * ((k - 1) / 4), 28, 11)) << k;
        // The instance is the zero-based switch number as two upper-case hex digits: switch 11
        // gives 10, then "A", then "0A".
        const QString instance = QString::number(k - 1, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        EXPECT_EQ(button->namedAddress(), instance + QStringLiteral("kMultiPartParam8/kInsertionSwitch"))
            << k;
    }
    // Written out in full so that an error in the computed instance above cannot hide: the first
    // switch, one past the decimal digits and the last.
    EXPECT_EQ(page.insertionEffectSw1->namedAddress(), QStringLiteral("00kMultiPartParam8/kInsertionSwitch"));
    EXPECT_EQ(page.insertionEffectSw11->namedAddress(), QStringLiteral("0AkMultiPartParam8/kInsertionSwitch"));
    EXPECT_EQ(page.insertionEffectSw16->namedAddress(), QStringLiteral("0FkMultiPartParam8/kInsertionSwitch"));
}

TEST(EffectSuperClassForm, TypeChoicesRecordTheirParametersForUndo)
{
    EffectSuperClassFormFrame page;
    struct Row {
        QWidget* widget;
        QString list;
    };
    // The lists shorten from category to preset: 18, 17 and 16 entries for the chorus, 17, 16 and
    // 16 for the reverb.
    const Row rows[] = {
        {page.chorusCategory, effectSuperClassUndoList("kMultiChorusParam16", {"kTypeIndex", "kTemplateNumber"})},
        {page.chorusType, effectSuperClassUndoList("kMultiChorusParam16", {"kTemplateNumber"})},
        {page.chorusPreset, effectSuperClassUndoList("kMultiChorusParam16", {})},
        // The reverb has no template number to record.
        {page.reverbCategory, effectSuperClassUndoList("kMultiReverbParam16", {"kTypeIndex"})},
        {page.reverbType, effectSuperClassUndoList("kMultiReverbParam16", {})},
        {page.reverbPreset, effectSuperClassUndoList("kMultiReverbParam16", {})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.widget->property("undoNamedAddressList").toString(), row.list) << row.widget->objectName().toStdString();
    // The expected lists above come from the helper, so these literal beginnings check the
    // helper's format and order as well.
    EXPECT_TRUE(page.chorusCategory->property("undoNamedAddressList").toString().startsWith(
        QStringLiteral("00kMultiChorusParam16/kTypeIndex;00kMultiChorusParam16/kTemplateNumber;00kMultiChorusParam16/kParameter1;")));
    EXPECT_TRUE(page.reverbCategory->property("undoNamedAddressList").toString().startsWith(
        QStringLiteral("00kMultiReverbParam16/kTypeIndex;00kMultiReverbParam16/kParameter1;")));
}

TEST(EffectSuperClassForm, SelectorsDialsAndBarsTakeTheirSettings)
{
    EffectSuperClassFormFrame page;
    for (CVPopup_tollan* types : {page.chorusType, page.reverbType}) {
        // The separator matches labels of the form "Reverb:TVX Hall", category before the colon
        // and type after it.
        EXPECT_EQ(types->property("categorySplit").toString(), QStringLiteral(":"));
        EXPECT_EQ(types->property("trimLabel").toString(), QString(QChar(0xFB02)));
        EXPECT_TRUE(types->property("trim").toBool());
        EXPECT_EQ(types->property("popupGeometry").toRect(), QRect(-59, -118, 186, 249));
        EXPECT_EQ(types->property("popupItems").toInt(), 17);
        EXPECT_EQ(types->property("categoryWidth").toInt(), 38);
    }
    EXPECT_FALSE(page.chorusType->property("loop").toBool());
    for (CVPopup_tollan* presets : {page.chorusPreset, page.reverbPreset})
        EXPECT_EQ(presets->property("popupGeometry").toRect(), QRect(-2, -78, 129, 173));
    // The pans show the value less 64.
    EXPECT_EQ(page.textChorusPan->property("rangeOffset").toInt(), -64);
    // With this offset a stored 64 reads as 0 and a stored 80 as 16.
    EXPECT_EQ(page.textReverbPan->property("rangeOffset").toInt(), -64);
    EXPECT_EQ(page.textChorusReturn->property("rangeOffset").toInt(), 0);
    // The bars are plain triggers: they take no focus, keep no checked state and have no address,
    // so a press writes no parameter by itself. Which effect is chosen shows in their image.
    for (COnOffButton_tollan* bar : {page.selectChorus, page.selectReverb}) {
        EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(bar->isCheckable());
        EXPECT_EQ(bar->nSubImages(), 2);
        EXPECT_EQ(bar->nImageCategories(), 2);
        EXPECT_TRUE(bar->namedAddress().isEmpty());
    }
}

TEST(EffectSuperClassForm, FocusInAFrameClicksItsSelectBar)
{
    EffectSuperClassFormFrame page;
    int chorusPresses = 0;
    int reverbPresses = 0;
    // Counting pressed rather than clicked fixes which signal the frames must cause; a selection
    // bound to that signal works for mouse and focus alike.
    QObject::connect(page.selectChorus, &QAbstractButton::pressed, [&] { ++chorusPresses; });
    QObject::connect(page.selectReverb, &QAbstractButton::pressed, [&] { ++reverbPresses; });
    emit page.chorus->hadFocus(true);
    EXPECT_EQ(chorusPresses, 1);
    // The chorus controls are spread over two frames, and both must press the same bar.
    emit page.chorus2->hadFocus(true);
    EXPECT_EQ(chorusPresses, 2);
    EXPECT_EQ(reverbPresses, 0);
    emit page.reverb->hadFocus(true);
    EXPECT_EQ(reverbPresses, 1);
    // The reverb frame must leave the chorus count where it was, so a crossed connection shows up
    // here.
    EXPECT_EQ(chorusPresses, 2);
}
