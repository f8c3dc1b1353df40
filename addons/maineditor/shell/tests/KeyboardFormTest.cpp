// The keyboard panel's generated form on a bare widget: every knob group and
// every button of the panel's tables with its frame, place, caption, value
// format, named address and image, the other widgets' settings and the strings
// retranslateUi hands to the translator.
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/ValueInk.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "ui_Keyboard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QTranslator>

#include <string>

namespace {

// The tests here build the keyboard form on a plain widget and compare what setupUi made with two
// tables of expected settings, without an editor core. Widgets are found by object name, so a
// renamed or missing one fails at its row. The tables are used twice: for places, images and
// behaviour, and again for the list of strings that retranslateUi must ask for. A changed caption,
// format or address in the form therefore has to be changed in the table too. Places of knob
// groups are counted from the order of their rows, while buttons carry their own rectangles.
class KeyboardFormWidget : public QWidget, public Ui::Keyboard {
public:
    // The QWidget base is complete before this body runs, so it can serve as the parent of the
    // form's widgets. The form is a public base, which lets the tests reach members such as
    // textTempo directly.
    KeyboardFormWidget() { setupUi(this); }
};

// Notes each source string asked for in the form's context, repeats included. The null string it
// returns makes Qt fall back to the source text, so the form keeps its captions.
class KeyboardFormRecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        // Installing a translator asks Qt's own contexts too.
        if (QByteArray(context) == "Keyboard")
            seen.append(QString::fromUtf8(source));
        return {};
    }
    // Nothing is loaded from a file, so the base class would report an empty translator; this one
    // has to count as filled.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const in QTranslator and still has to record.
    mutable QStringList seen;
};

// Gives nullptr both when no child has the name and when the child has another class, so a null
// check covers name and type.
template <typename T>
T* formChild(QWidget& form, const QString& name) {
    // The search goes through all levels, since most knobs and many buttons sit inside frames and
    // not directly on the panel.
    return form.findChild<T*>(name, Qt::FindChildrenRecursively);
}

// The picture, or the row of a two-row sheet, at path.
bool samePicture(const QPixmap& shown, const char* path, int row = -1) {
    // Both pictures are brought to one format, so that the comparison is about pixels and not
    // about how each is stored.
    QImage expected = QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
    // Row 0 is the upper half and row 1 the lower. In a sheet 22 pixels high, row 1 starts at 1 *
    // 22 / 2 = 11 and is 11 high. The default of -1 compares the whole sheet.
    if (row >= 0)
        expected = expected.copy(0, row * expected.height() / 2, expected.width(), expected.height() / 2);
    // An image that could not be loaded is null and fails here; without this test it would equal
    // an empty pixmap.
    return !expected.isNull() && shown.toImage().convertToFormat(QImage::Format_ARGB32) == expected;
}

// A widget that is no proxy at all gives "(not bound)", which differs from the text of a proxy
// without an address. The tests rely on that difference.
std::string addressOf(QObject* object) {
    auto* proxy = dynamic_cast<TMemProxy_tollan*>(object);
    return proxy ? proxy->namedAddress().toStdString() : std::string("(not bound)");
}

// A knob group: caption, knob and value named after the group.
struct KeyboardKnobGroup {
    const char* frame; // nullptr: the panel itself
    // Ending of the object names: Cutoff stands for dialCutoff, textCutoff and labelCutoff.
    const char* group;
    const char* caption; // nullptr: none
    // Expected of both the knob and its value, which show the same parameter.
    const char* address;
    const char* format;
    bool leftImage; // the knob's centre image is the "left" one
    bool tableIds;  // the value shows the value table's texts
    // Compared with the value's rangeOffset; Pan, with -64, is the row that differs from 0.
    int rangeOffset;
    const char* replaceBefore;
    bool convertK;
};

// The order of rows matters. Groups of one frame must stand together and run from left to right,
// because the test counts their x positions while reading. A row put between two others moves the
// expected place of those after it in the same frame.
const KeyboardKnobGroup kKeyboardKnobGroups[] = {
    {"tone1Background", "Cutoff", "Cutoff", "FEkMultiPartParam8/kFilterCutoffFrequency", "%.0f", false, true, 0, "", false},
    {"tone1Background", "Resonance", "Resonance", "FEkMultiPartParam8/kFilterResonanceWidth", "%.0f", false, true, 0, "", false},
    {"tone1Background", "Depth", "FEG Depth", "FEkMultiPartParam8/kFegDepth", "%.0f", false, true, 0, "", false},
    {"tone1Background", "Portamento", "Portamento", "FEkMultiPartParam8/kPortamentoTime", "%.0f", true, true, 0, "", false},
    {"tone1Background", "Volume", "Volume", "FEkMultiPartParam8/kVolume", "%.0f", true, false, 0, "", false},
    {"tone2Background", "Attack", "Attack", "FEkMultiPartParam8/kAegAttackTime", "%.0f", false, true, 0, "", false},
    {"tone2Background", "Decay", "Decay", "FEkMultiPartParam8/kAegDecayTime", "%.0f", false, true, 0, "", false},
    {"tone2Background", "Sustain", "Sustain", "FEkMultiPartParam8/kAegSustainLevel", "%.0f", false, true, 0, "", false},
    {"tone2Background", "Release", "Release", "FEkMultiPartParam8/kAegReleaseTime", "%.0f", false, true, 0, "", false},
    {"tone2Background", "Pan", "Pan", "FEkMultiPartParam8/kPan", "%.0f", false, false, -64, "", false},
    {"eqBackground", "EQLow", "EQ Low(dB)", "FEkMultiPartEqParam8/kEqLowGain", "%.2f", false, true, 0, "dB$", false},
    {"eqBackground", "EQMidF", "EQ Mid F(Hz)", "FEkMultiPartEqParam8/kEqMidFrequency", "%g", true, true, 0, "Hz$", true},
    {"eqBackground", "EQMid", "EQ Mid(dB)", "FEkMultiPartEqParam8/kEqMidGain", "%.2f", false, true, 0, "dB$", false},
    {"eqBackground", "EQMidQ", "EQ Mid Q", "FEkMultiPartEqParam8/kEqMidResonance", "%.1f", true, true, 0, "", false},
    {"eqBackground", "EQHigh", "EQ High(dB)", "FEkMultiPartEqParam8/kEqHighGain", "%.2f", false, true, 0, "dB$", false},
    {"asgnBackground", "Chorus", "Chorus", "FEkMultiPartParam8/kChorusSend", "%.0f", true, true, 0, "", false},
    {"asgnBackground", "Reverb", "Reverb", "FEkMultiPartParam8/kReverbSend", "%.0f", true, true, 0, "", false},
    {"asgnBackground", "Assign1", "Assign 1", "00kMultiCommonParam8/kAssignableKnob1Value", "%.0f", false, true, 0, "", false},
    {"asgnBackground", "Assign2", "Assign 2", "00kMultiCommonParam8/kAssignableKnob2Value", "%.0f", false, true, 0, "", false},
    {"asgnBackground", "Tempo", "Tempo", "00kArpeggioCommonParam16/kTempo", "%.0f", true, true, 0, "", false},
    {nullptr, "NoteShift", nullptr, "FEkVoiceAuditionParam8/kNoteShift", "%.0f", false, true, 0, "", false},
    {nullptr, "VelocityShift", nullptr, "FEkVoiceAuditionParam8/kVelocityShift", "%.0f", false, true, 0, "", false},
};

// How a button of the table behaves.
enum class KeyboardButtonKind {
    Radio,        // on value, default kind 0, on-trigger 1, 2 sub-images
    Switch,       // no focus, checkable, undo on, 2 sub-images
    SwitchNoUndo, // as Switch, undo off
    Setup,        // not checkable, 2 sub-images, 2 image categories
};

struct KeyboardButton {
    const char* name;
    const char* parent; // nullptr: the panel itself
    // Relative to the parent named in the row, so the same x means different places on the panel
    // for different parents.
    QRect geometry;
    const char* address; // "" none
    const char* image;
    KeyboardButtonKind kind;
    // The other kinds carry 0 here, which is not looked at.
    int onValue; // radio buttons only
};

constexpr auto kRadio = KeyboardButtonKind::Radio;
constexpr auto kSwitch = KeyboardButtonKind::Switch;
constexpr auto kNoUndo = KeyboardButtonKind::SwitchNoUndo;
constexpr auto kSetup = KeyboardButtonKind::Setup;
constexpr char kKnobFunction[] = "00kMultiCommonParam8/kKnobFunctionSelect";
constexpr char kArpIndex[] = "00kArpeggioCommonParam8/kIndex";
constexpr char kSwitchImage[] = ":/img/common/nbqe_nsw_1_l.png";

// Each row stands for itself and may be moved freely, as nothing is counted from the order. Radio
// buttons that share an address form one choice and differ in their on value: 0 to 3 for the
// function buttons, 0 to 4 for the arpeggio buttons.
const KeyboardButton kKeyboardButtons[] = {
    {"btnFuncSelTone1", "functionSelectBackground", {0, 0, 48, 11}, kKnobFunction, ":/img/lower/nbqe_nsw_assign_sel_1.png", kRadio, 0},
    {"btnFuncSelTone2", "functionSelectBackground", {0, 13, 48, 11}, kKnobFunction, ":/img/lower/nbqe_nsw_assign_sel_2.png", kRadio, 1},
    {"btnFuncSelEq", "functionSelectBackground", {0, 26, 48, 11}, kKnobFunction, ":/img/lower/nbqe_nsw_assign_sel_3.png", kRadio, 2},
    {"btnFuncSelAsgn", "functionSelectBackground", {0, 39, 48, 11}, kKnobFunction, ":/img/lower/nbqe_nsw_assign_sel_4.png", kRadio, 3},
    {"btnArpSw", nullptr, {858, 2, 28, 11}, "00kArpeggioCommonParam8/kSwitch", kSwitchImage, kSwitch, 0},
    {"btnArp1", "arpSelectBackground", {0, 0, 28, 11}, kArpIndex, kSwitchImage, kRadio, 0},
    {"btnArp2", "arpSelectBackground", {31, 0, 28, 11}, kArpIndex, kSwitchImage, kRadio, 1},
    {"btnArp3", "arpSelectBackground", {62, 0, 28, 11}, kArpIndex, kSwitchImage, kRadio, 2},
    {"btnArp4", "arpSelectBackground", {93, 0, 28, 11}, kArpIndex, kSwitchImage, kRadio, 3},
    {"btnArp5", "arpSelectBackground", {124, 0, 28, 11}, kArpIndex, kSwitchImage, kRadio, 4},
    {"btnPortamento", "tone1Background", {210, 27, 21, 9}, "FEkMultiPartParam8/kPortamentoSwitch", ":/img/common/nbqe_nsw_1_s.png", kSwitch, 0},
    {"btnAudition", nullptr, {684, 2, 28, 11}, "00kAuditionParam8/kSwitch", kSwitchImage, kNoUndo, 0},
    {"btnQuickSetup1", nullptr, {44, 53, 48, 11}, "", ":/img/lower/nbqe_nsw_quickset_1.png", kSetup, 0},
    {"btnQuickSetup2", nullptr, {94, 53, 48, 11}, "", ":/img/lower/nbqe_nsw_quickset_2.png", kSetup, 0},
    {"btnQuickSetup3", nullptr, {144, 53, 48, 11}, "", ":/img/lower/nbqe_nsw_quickset_3.png", kSetup, 0},
    {"btnAudioSetup1", nullptr, {201, 53, 48, 11}, "", ":/img/lower/nbqe_nsw_vnet_audio_1.png", kSetup, 0},
    {"btnAudioSetup2", nullptr, {201, 70, 48, 11}, "", ":/img/lower/nbqe_nsw_vnet_audio_2.png", kSetup, 0},
    {"btnAudioSetup3", nullptr, {201, 87, 48, 11}, "", ":/img/lower/nbqe_nsw_vnet_audio_3.png", kSetup, 0},
    {"btnLayer4Parts", "frmLayer4Parts", {120, 0, 28, 11}, "00kSystemParam8/kLayer1to4PartsSwitch", kSwitchImage, kSwitch, 0},
    {"btnAFunc1", nullptr, {281, 73, 28, 11}, "FEkAssignableSwitchParam8/kSw1", kSwitchImage, kSwitch, 0},
    {"btnAFunc2", nullptr, {281, 87, 28, 11}, "FEkAssignableSwitchParam8/kSw2", kSwitchImage, kSwitch, 0},
    {"midiMonitorSw", nullptr, {991, 19, 17, 16}, "", ":/img/lower/nbqe_nsw_midi.png", kNoUndo, 0},
};

// Without a parent name the widget belongs to the panel itself, whose object name is checked in
// the first test.
QString parentName(const char* parent) {
    return parent ? QString::fromLatin1(parent) : QStringLiteral("Keyboard");
}

} // namespace

TEST(KeyboardForm, PanelTakesItsNameSizeAndFont) {
    KeyboardFormWidget panel;
    EXPECT_EQ(panel.objectName(), QStringLiteral("Keyboard"));
    EXPECT_EQ(panel.size(), QSize(1014, 109));
    // QFont gives back the family that was asked for, so this passes whether or not the font is
    // installed.
    EXPECT_EQ(panel.font().family(), QStringLiteral("NEBLA QE font 8"));
    EXPECT_EQ(panel.font().pointSize(), 6);
    EXPECT_FALSE(panel.font().bold());
}

TEST(KeyboardForm, EveryKnobGroupHasItsCaptionKnobAndValue) {
    KeyboardFormWidget panel;
    // These counters carry the position from row to row: inFrame starts again with each new frame,
    // onPanel counts the groups without a frame.
    int inFrame = 0;
    const char* frame = "";
    int onPanel = 0;
    for (const KeyboardKnobGroup& row : kKeyboardKnobGroups) {
        SCOPED_TRACE(row.group);
        const QString group = QString::fromLatin1(row.group);
        auto* knob = formChild<CPopupDial_tollan>(panel, QStringLiteral("dial") + group);
        auto* value = formChild<CTextSlider_tollan>(panel, QStringLiteral("text") + group);
        // Fatal, because the lines below use the pointers; the remaining rows are then not checked
        // either.
        ASSERT_NE(knob, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(knob->parentWidget()->objectName(), parentName(row.frame));
        EXPECT_EQ(value->parentWidget()->objectName(), parentName(row.frame));
        // Groups stand 60 pixels apart in their page frame; the two audition knobs 54 on the panel.
        QRect knobPlace, valuePlace;
        if (row.frame) {
            // Compared as text, since two equal literals in the table need not have the same
            // address.
            if (std::string(frame) != row.frame) {
                frame = row.frame;
                inFrame = 0;
            }
            // The counter is raised after use, so the first group of a frame stands at 0. Volume,
            // the fifth of its frame, stands at 240, its value at 261, and its caption ends at
            // 296, inside the frame's width of 300.
            const int x = 60 * inFrame++;
            knobPlace = {x, 13, 23, 23};
            valuePlace = {x + 21, 14, 34, 10};
            auto* caption = formChild<CExpress>(panel, QStringLiteral("label") + group);
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->parentWidget()->objectName(), parentName(row.frame));
            EXPECT_EQ(caption->geometry(), QRect(x, 0, 56, 13));
            EXPECT_EQ(caption->text(), QString::fromUtf8(row.caption));
            EXPECT_EQ(caption->foregroundColor(), QColor(153, 153, 153));
            EXPECT_EQ(caption->backgroundColor(), QColor(34, 34, 34));
        } else {
            // NoteShift comes to 717 and VelocityShift to 771, with their values at 738 and 792.
            const int x = 717 + 54 * onPanel++;
            knobPlace = {x, 18, 23, 23};
            valuePlace = {x + 21, 18, 27, 10};
            // A group directly on the panel must not have a caption label, so finding one is a
            // failure.
            EXPECT_EQ(formChild<CExpress>(panel, QStringLiteral("label") + group), nullptr);
        }
        EXPECT_EQ(knob->geometry(), knobPlace);
        EXPECT_EQ(value->geometry(), valuePlace);

        EXPECT_EQ(addressOf(knob), row.address);
        EXPECT_EQ(addressOf(value), row.address);
        EXPECT_EQ(knob->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(knob->orientation(), Qt::Horizontal);
        EXPECT_TRUE(samePicture(knob->combinedImage(), row.leftImage ? ":/img/common/nbqe_knb_s_left.png"
                                                                      : ":/img/common/nbqe_knb_s_center.png"));
        EXPECT_EQ(knob->nSubImages(), 121);
        EXPECT_EQ(knob->disabledImageIndex(), -1);
        EXPECT_EQ(knob->tableId(), 5);
        EXPECT_TRUE(samePicture(knob->popupImage(), ":/img/common/nbqe_knb_pop_up.png"));
        // Read by property name; if the property were missing, an empty QVariant would give an
        // empty rectangle and the check would fail.
        EXPECT_EQ(knob->property("popupLabelRect").toRect(), QRect(22, 75, 51, 13));
        EXPECT_EQ(knob->property("popupLabelColor").value<QColor>(), QColor(51, 254, 255));

        EXPECT_EQ(value->formatLabel(), QString::fromLatin1(row.format));
        EXPECT_TRUE(value->editable());
        EXPECT_EQ(value->foregroundColor(), QColor::fromRgba(NS_Utilities_tollan::kValueInk));
        // False for Volume and Pan, true for the other groups.
        EXPECT_EQ(value->useTableId(), row.tableIds);
        EXPECT_EQ(value->rangeOffset(), row.rangeOffset);
        EXPECT_EQ(value->replaceBefore(), QString::fromLatin1(row.replaceBefore));
        EXPECT_EQ(value->convertK(), row.convertK);
    }
}

TEST(KeyboardForm, EveryButtonSitsInItsFrameWithItsAddressAndImage) {
    KeyboardFormWidget panel;
    for (const KeyboardButton& row : kKeyboardButtons) {
        SCOPED_TRACE(row.name);
        // Looked up as a plain widget, because the rows hold two button classes; the kind decides
        // on the cast further down.
        auto* button = formChild<QWidget>(panel, QString::fromLatin1(row.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget()->objectName(), parentName(row.parent));
        EXPECT_EQ(button->geometry(), row.geometry);
        // Rows without an address still expect a proxy: a widget that is none would give "(not
        // bound)" and fail.
        EXPECT_EQ(addressOf(button), *row.address ? row.address : "");
        // Asked through the property system, which works for both button classes before the cast.
        EXPECT_EQ(button->property("nSubImages").toInt(), 2);
        if (row.kind == kRadio) {
            EXPECT_TRUE(samePicture(button->property("combinedImage").value<QPixmap>(), row.image));
            auto* radio = dynamic_cast<CRadioButton_tollan*>(button);
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->onValue(), row.onValue);
            EXPECT_EQ(radio->numDefaultKind(), 0);
            EXPECT_EQ(radio->onTrigger(), CRadioButton_tollan::buttonPush);
            // Leaves before the cast to the on/off class, which would give null for a radio button
            // and end the test.
            continue;
        }
        auto* onOff = dynamic_cast<COnOffButton_tollan*>(button);
        ASSERT_NE(onOff, nullptr);
        if (row.kind == kSetup) {
            // Setup buttons still hold their sheet as loaded, so it is compared whole and not by
            // rows.
            EXPECT_TRUE(samePicture(onOff->combinedImage(), row.image));
            EXPECT_FALSE(onOff->isCheckable());
            EXPECT_EQ(onOff->nImageCategories(), 2);
            continue;
        }
        // A one-column sheet is cut into its off (upper) and on (lower) pictures.
        EXPECT_TRUE(samePicture(onOff->grab(), row.image, onOff->isChecked() ? 1 : 0));
        EXPECT_EQ(onOff->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(onOff->isCheckable());
        // Of the buttons that get this far, only btnAudition and midiMonitorSw keep out of undo.
        EXPECT_EQ(onOff->isUndoEnable(), row.kind == kSwitch);
        EXPECT_EQ(onOff->onStateTrigger(), COnOffButton_tollan::buttonPush);
        EXPECT_EQ(onOff->offStateTrigger(), COnOffButton_tollan::buttonPush);
    }
}

TEST(KeyboardForm, TheOtherWidgetsTakeTheirSettings) {
    KeyboardFormWidget panel;
    CKeyboard_tollan* keys = panel.keyboardInstrument;
    EXPECT_EQ(keys->geometry(), QRect(312, 47, 677, 59));
    // Notes 21 to 108 make 88 keys, 52 of them white. At 13 pixels each they take 676, one less
    // than the widget's width of 677.
    EXPECT_EQ(keys->noteNumMin(), 21);
    EXPECT_EQ(keys->noteNumMax(), 108);
    // Seven white keys of 13 pixels; the two sizes have to change together.
    EXPECT_EQ(keys->octaveWidth(), 91);
    EXPECT_EQ(keys->whiteKeySize(), QSize(13, 55));
    EXPECT_EQ(keys->blackKeySize(), QSize(10, 32));
    EXPECT_EQ(keys->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kElementAssign"));
    EXPECT_EQ(keys->elementNamedAddress(), QStringLiteral("00kEditorState/kSelectElement"));

    EXPECT_EQ(panel.labelPart->geometry(), QRect(4, 14, 33, 14));
    EXPECT_EQ(panel.labelPart->foregroundColor(), QColor(3, 148, 208));
    // Wide enough for btnLayer4Parts, which starts at 120 inside it and ends at 148.
    EXPECT_EQ(panel.frmLayer4Parts->geometry(), QRect(39, 87, 148, 11));
    // The four knob pages lie on the same rectangle, so they cover each other and only one can be
    // seen in full at a time.
    for (QFrame* frame : {panel.tone1Background, panel.tone2Background, panel.eqBackground, panel.asgnBackground})
        EXPECT_EQ(frame->geometry(), QRect(317, 4, 300, 38)) << frame->objectName().toStdString();
    // Its height holds the four function buttons exactly: the last starts at 39 and is 11 high.
    EXPECT_EQ(panel.functionSelectBackground->geometry(), QRect(262, 4, 48, 50));
    // Its width ends with the fifth arpeggio button, 124 + 28 = 152.
    EXPECT_EQ(panel.arpSelectBackground->geometry(), QRect(827, 30, 152, 16));

    EXPECT_EQ(panel.labelTempoExternal->parentWidget(), panel.asgnBackground);
    // The label lies exactly over the tempo value. The two rectangles can be compared because both
    // widgets have the same parent, which is checked for the label just above.
    EXPECT_EQ(panel.labelTempoExternal->geometry(), panel.textTempo->geometry());
    EXPECT_EQ(panel.labelTempoExternal->text(), QStringLiteral("Ext."));

    // Listed in set order, since index i gives the expected place; index 0 is set 1.
    const QList<CExpress*> labels = {panel.labelCtrlSet1, panel.labelCtrlSet2, panel.labelCtrlSet3,
                                     panel.labelCtrlSet4, panel.labelCtrlSet5, panel.labelCtrlSet6};
    const QList<CExpress*> lamps = {panel.ledCtrlSet1, panel.ledCtrlSet2, panel.ledCtrlSet3,
                                    panel.ledCtrlSet4, panel.ledCtrlSet5, panel.ledCtrlSet6};
    for (int i = 0; i < 6; ++i) {
        // Steps of 31 pixels, so the sixth label stands at 54 + 155 = 209 and its lamp at 220.
        EXPECT_EQ(labels[i]->geometry(), QRect(54 + 31 * i, 9, 26, 13)) << i;
        EXPECT_EQ(labels[i]->foregroundColor(), QColor(200, 200, 200)) << i;
        EXPECT_EQ(labels[i]->backgroundColor(), QColor(51, 51, 51)) << i;
        EXPECT_EQ(lamps[i]->geometry(), QRect(65 + 31 * i, 25, 6, 6)) << i;
    }

    EXPECT_EQ(panel.openPhraseLibrary->geometry(), QRect(620, 22, 92, 11));
    EXPECT_EQ(panel.labelPhraseCategory->geometry(), QRect(631, 23, 14, 10));
    EXPECT_EQ(panel.labelPhraseNumber->geometry(), QRect(648, 23, 21, 10));
    EXPECT_EQ(panel.labelPhraseName->geometry(), QRect(672, 23, 38, 10));
    // Same rectangle as openPhraseLibrary; the three labels for category, number and name lie
    // inside it, the last ending at 672 + 38 = 710 of 712.
    EXPECT_EQ(panel.labelPhraseLibrary->geometry(), QRect(620, 22, 92, 11));
    // The label has to be a proxy, only without an address; a plain label would give "(not
    // bound)".
    EXPECT_EQ(addressOf(panel.labelPhraseLibrary), "");
}

TEST(KeyboardForm, RetranslationAsksForTheCaptionsFormatsAndAddressesOnly) {
    // Built before the translator is installed, so the strings that setupUi asks for are not
    // counted with those of the call below.
    KeyboardFormWidget panel;
    KeyboardFormRecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    panel.retranslateUi(&panel);
    // Taken out before the comparison, so later lookups can't add to the record and the local
    // translator is not left installed.
    QCoreApplication::removeTranslator(&translator);
    QStringList expected;
    for (const KeyboardKnobGroup& row : kKeyboardKnobGroups) {
        if (row.caption)
            expected << QString::fromUtf8(row.caption);
        // Asked once per group, although many groups share a format, so "%.0f" is expected many
        // times over.
        expected << QString::fromLatin1(row.format) << QString::fromLatin1(row.address);
        if (*row.replaceBefore)
            expected << QString::fromLatin1(row.replaceBefore);
    }
    // Buttons that share an address each ask for it: the knob function address is expected four
    // times. Image paths are left out, so a form that asked for them would fail.
    for (const KeyboardButton& row : kKeyboardButtons)
        if (*row.address)
            expected << QString::fromLatin1(row.address);
    expected << QStringLiteral("Ext.") << QStringLiteral("FCkVoiceElementParam8/kElementAssign")
             << QStringLiteral("00kEditorState/kSelectElement");
    // Every string of the tables, each asked as often as the form uses it, and no other.
    QStringList seen = translator.seen;
    // The knob and its value each ask for the group's address.
    for (const KeyboardKnobGroup& row : kKeyboardKnobGroups)
        expected << QString::fromLatin1(row.address);
    // The form asks in its own order, not in that of the tables, so both lists are sorted. Sorting
    // keeps repeats, so a string asked once too often or too seldom still fails. The Cutoff group,
    // for instance, adds four entries: caption, format and twice the address.
    expected.sort();
    seen.sort();
    EXPECT_EQ(seen, expected);
}
