// The element output rows and the part insertion block on their own: the
// generated forms (members, places, addresses, undo lists, list heights), the
// arrows a row shows for its element switch, the key's sends that come and
// go, and the select bars that go with the block.
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/EffectElementOut.h"
#include "addons/maineditor/effectmulti/EffectPartInsertion.h"
#include "widgets/ButtonRow.h"
#include "widgets/RadioButton.h"

#include <gtest/gtest.h>

#include <QStringList>

// One pointer per widget: the forms hold exactly their widgets.
static_assert(sizeof(Ui::EffectElementOutNormal) == 33 * sizeof(void*));
// The ten are the switch, the output frame with its three buttons, the key text, and a dial and a
// text for each of the two sends. The 33 above are the switches and eight rows of a frame and
// three buttons, 1 + 8 * 4. A widget added to a form changes its count here.
static_assert(sizeof(Ui::EffectElementOutDrum) == 10 * sizeof(void*));
// One stack, its background page and the connection popup, plus a frame, select bar, category,
// type and preset for each insertion: 3 + 2 * 5.
static_assert(sizeof(Ui::EffectPartInsertion) == 13 * sizeof(void*));

namespace {

// Copies of a QPixmap share their cache key, while a pixmap made separately gets another one even
// if it looks the same. Equal keys thus mean that the button holds this very image.
qint64 imageKey(const CRadioButton_tollan* button) {
    return button->combinedImage().cacheKey();
}

// The type-change lists of an insertion block: the given leading parameters,
// then kParameter1 to 16.
QString insertionUndoList(const char* block, QStringList leading) {
    for (int parameter = 1; parameter <= 16; ++parameter)
        leading << QStringLiteral("kParameter%1").arg(parameter);
    // For block 00 and a leading kTemplateNumber the list starts with
    // FE00kVoiceInsertionBlockParam16/kTemplateNumber, then the same prefix with kParameter1. The
    // order counts, as the callers compare the joined text.
    for (QString& entry : leading)
        entry = QStringLiteral("FE%1kVoiceInsertionBlockParam16/%2").arg(QLatin1String(block), entry);
    return leading.join(QLatin1Char(';'));
}

} // namespace

TEST(EffectElementOutForm, NormalRowsStandBesideTheirSwitches) {
    EffectElementOutNormal panel(nullptr);
    EXPECT_EQ(panel.size(), QSize(71, 221));
    EXPECT_EQ(panel.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel.backgroundPixmap().size(), QSize(71, 221));
    CPluralButtons_tollan* switches = panel.btnsElementSw;
    EXPECT_EQ(switches->geometry(), QRect(3, 50, 15, 140));
    EXPECT_EQ(switches->buttonInterval(), 9);
    EXPECT_EQ(switches->buttonCount(), 8);
    // The first of its eight addresses; the page test presses the others.
    EXPECT_EQ(switches->namedAddress(), QStringLiteral("FE00kVoiceElementParam8/kElementAssign"));
    for (int row = 0; row < EffectElementOutNormal::kRowCount; ++row) {
        SCOPED_TRACE(row);
        const auto& buttons = panel.outputButtons[std::size_t(row)];
        QWidget* frame = buttons[0]->parentWidget();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->objectName(), QStringLiteral("elementOutBtnGroup%1").arg(row + 1));
        // Frames are 22 high but 18 apart, so neighbours overlap by 4 pixels. The buttons keep to
        // y 1 to 13 of their frame and stay clear of the next one, which starts at y 18.
        EXPECT_EQ(frame->geometry(), QRect(27, 50 + 18 * row, row == 0 ? 47 : 43, 22));
        // Addresses count the rows from 0 and object names from 1: the third row is
        // elementOutBtnGroup3 and its address begins with FE02.
        const QString address = QStringLiteral("FE0%1kVoiceElementParam8/kInsertionEffectSwitch").arg(row);
        const int left[3] = {2, 16, 30};
        // Values by place on the screen, not in rising order: A is 1, B is 2 and Thru, the
        // rightmost, is 0. The same places 0 to 2 index the arrow images.
        const int onValue[3] = {1, 2, 0};
        const char* const suffix[3] = {"A", "B", "Thru"};
        for (std::size_t i = 0; i < 3; ++i) {
            CRadioButton_tollan* button = buttons[i];
            EXPECT_EQ(button->objectName(),
                      QStringLiteral("btnElementOut%1%2").arg(row + 1).arg(QLatin1String(suffix[i])));
            EXPECT_EQ(button->parentWidget(), frame);
            EXPECT_EQ(button->geometry(), QRect(left[i], 1, 11, 13));
            EXPECT_EQ(button->onValue(), onValue[i]);
            // The button is 13 high but draws in 7 rows, the height of one half of an 11 x 14
            // arrow picture.
            EXPECT_EQ(button->radioDrawWidgetRect(), QRect(0, 3, 11, 7));
            EXPECT_EQ(button->onTrigger(), CRadioButton_tollan::buttonPush);
            // All three buttons of a row carry one address; their on values tell them apart.
            EXPECT_EQ(button->namedAddress(), address);
            EXPECT_TRUE(button->isUndoEnable());
        }
    }
}

TEST(EffectElementOutForm, TheDrumRowFollowsTheSelectedKeyWithoutUndo) {
    EffectElementOutDrum panel(nullptr);
    EXPECT_EQ(panel.size(), QSize(71, 221));
    // FCk stands where the normal rows have FE00 to FE07, so the address names no fixed element.
    EXPECT_EQ(panel.btnElementSw->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kElementAssign"));
    EXPECT_TRUE(panel.btnElementSw->isUndoEnable());
    for (CRadioButton_tollan* button :
         {panel.btnElementOutA, panel.btnElementOutB, panel.btnElementOutThru}) {
        EXPECT_EQ(button->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kInsertionEffectSwitch"));
        EXPECT_EQ(button->parentWidget(), panel.elementOutBtnGroup);
        EXPECT_EQ(button->radioDrawWidgetRect(), QRect(0, 3, 11, 7));
        EXPECT_TRUE(button->isUndoEnable());
    }
    EXPECT_EQ(panel.btnElementOutB->onValue(), 2);
    CTextSlider_tollan* key = panel.textDrumKey;
    EXPECT_EQ(key->geometry(), QRect(18, 76, 52, 10));
    // The address is a selection in the editor's state, not a voice parameter, and goes without
    // undo, unlike the switch and the output buttons.
    EXPECT_EQ(key->namedAddress(), QStringLiteral("00kEditorState/kSelectElement"));
    EXPECT_EQ(key->editType(), CTextSlider_tollan::editString);
    // The rule's characters cover names such as C#1 or A-1, but not H or 9. It lets in spaces,
    // which the evaluateRemove pattern matches.
    EXPECT_EQ(key->editStrRule(), QStringLiteral("[A-G# \\-0-8]*"));
    EXPECT_EQ(key->evaluateRemove(), QStringLiteral("[ ]"));
    EXPECT_FALSE(key->isUndoEnable());
    EXPECT_EQ(panel.dialChorusSend->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kChorusSendLevel"));
    EXPECT_EQ(panel.textReverbSend->namedAddress(), QStringLiteral("FCkVoiceElementParam8/kReverbSendLevel"));
    EXPECT_EQ(panel.dialReverbSend->geometry(), QRect(11, 160, 23, 23));
}

TEST(EffectElementOut, AFreshPanelShowsTheDimArrowsEverywhere) {
    EffectElementOutNormal normal(nullptr);
    // arrowImages is indexed by the switch state, 0 for dim and 1 for lit, and then by the
    // button's place in its row.
    for (const auto& row : normal.outputButtons)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(imageKey(row[i]), normal.arrowImages[0][i].cacheKey())
                << row[i]->objectName().toStdString();
    for (bool on : normal.switchState)
        EXPECT_FALSE(on);
    EffectElementOutDrum drum(nullptr);
    const CRadioButton_tollan* drumButtons[3] = {drum.btnElementOutA, drum.btnElementOutB,
                                                 drum.btnElementOutThru};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(imageKey(drumButtons[i]), drum.arrowImages[0][i].cacheKey()) << i;
    // Three colours, each an 11 x 14 picture of two halves.
    for (const auto& set : normal.arrowImages)
        for (const QPixmap& image : set)
            EXPECT_EQ(image.size(), QSize(11, 14));
    // Compared as images, since two separate pixmaps have different keys even when they look
    // alike.
    EXPECT_NE(normal.arrowImages[0][0].toImage(), normal.arrowImages[1][0].toImage());
    // The rows' picture carries their captions, readable.
    EXPECT_EQ(caption_state::report(normal, "EffectElementOutNormal"), "");
    EXPECT_EQ(caption_state::reportUnreadable(normal, "EffectElementOutNormal"), "");
}

TEST(EffectElementOut, ASwitchChangeSwapsTheRowsArrowsOnce) {
    EffectElementOutNormal panel(nullptr);
    const auto& row = panel.outputButtons[2];
    // Off on a fresh panel: already so, nothing is given again.
    const qint64 before = imageKey(row[0]);
    panel.setElementSwitch(2, false);
    EXPECT_EQ(imageKey(row[0]), before);

    panel.setElementSwitch(2, true);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(imageKey(row[i]), panel.arrowImages[1][i].cacheKey()) << i;
    // A second on is no change: a marker image put in between stays.
    const QPixmap marker(11, 14);
    // Giving a button the same lit image again wouldn't change its key, so a foreign pixmap is put
    // in: a second pass over the images would overwrite it. Its pixels are uninitialised and play
    // no part.
    row[1]->setCombinedImage(marker);
    panel.setElementSwitch(2, true);
    EXPECT_EQ(imageKey(row[1]), marker.cacheKey());
    // The other rows keep their dim arrows; an element without a row is ignored.
    EXPECT_EQ(imageKey(panel.outputButtons[3][0]), panel.arrowImages[0][0].cacheKey());
    // 8 and -1 lie directly outside rows 0 to 7; row 7, next to 8, must stay dim.
    panel.setElementSwitch(8, true);
    panel.setElementSwitch(-1, true);
    EXPECT_EQ(imageKey(panel.outputButtons[7][0]), panel.arrowImages[0][0].cacheKey());

    // A real change gives all three images again, so the marker in the middle button goes as well.
    panel.setElementSwitch(2, false);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(imageKey(row[i]), panel.arrowImages[0][i].cacheKey()) << i;
}

TEST(EffectElementOut, TheDrumRowSwapsItsArrowsAndHidesOnlyItsSends) {
    EffectElementOutDrum panel(nullptr);
    panel.setSwitch(true);
    EXPECT_TRUE(panel.switchState);
    EXPECT_EQ(imageKey(panel.btnElementOutThru), panel.arrowImages[1][2].cacheKey());
    panel.setSwitch(false);
    EXPECT_EQ(imageKey(panel.btnElementOutA), panel.arrowImages[0][0].cacheKey());

    // The four sends that hide and the six widgets that stay make up the form's ten.
    panel.showDrumControls(false);
    // The panel isn't shown in this test, so isVisible() would be false for all its children;
    // isHidden() is false for a child that would appear along with its parent. The casts give the
    // list one element type.
    for (QWidget* send :
         {static_cast<QWidget*>(panel.dialChorusSend), static_cast<QWidget*>(panel.textChorusSend),
          static_cast<QWidget*>(panel.dialReverbSend), static_cast<QWidget*>(panel.textReverbSend)})
        EXPECT_TRUE(send->isHidden()) << send->objectName().toStdString();
    for (QWidget* stays :
         {static_cast<QWidget*>(panel.btnElementSw), static_cast<QWidget*>(panel.btnElementOutA),
          static_cast<QWidget*>(panel.btnElementOutB), static_cast<QWidget*>(panel.btnElementOutThru),
          static_cast<QWidget*>(panel.elementOutBtnGroup), static_cast<QWidget*>(panel.textDrumKey)})
        EXPECT_FALSE(stays->isHidden()) << stays->objectName().toStdString();
    // No caption over the space the sends leave, and theirs while they show.
    EXPECT_EQ(caption_state::report(panel, "EffectElementOutDrum"), "");
    panel.showDrumControls(true);
    EXPECT_FALSE(panel.dialReverbSend->isHidden());
    EXPECT_EQ(caption_state::report(panel, "EffectElementOutDrum"), "");
}

TEST(EffectPartInsertionForm, TheInsertionsCarryTheirUndoListsAndListHeights) {
    EffectPartInsertion block(nullptr);
    EXPECT_EQ(block.size(), QSize(139, 195));
    // The stack's single page is insertionBackground, and the frames of both insertions are its
    // children.
    ASSERT_EQ(block.stackInsertionVocoder->count(), 1);
    EXPECT_EQ(block.stackInsertionVocoder->currentWidget(), block.insertionBackground);
    struct Insertion {
        const char* block;
        QFrame* frame;
        COnOffButton_tollan* select;
        CLabelDisplay_tollan* category;
        CVPopup_tollan* type;
        CVPopup_tollan* preset;
        QRect frameGeometry;
    };
    const Insertion insertions[] = {
        {"00",
         block.insertionEffectA,
         block.selectInsertionEffectA,
         block.insertionEffectACategory,
         block.insertionEffectAType,
         block.insertionEffectAPreset,
         {0, 2, 139, 84}},
        {"01",
         block.insertionEffectB,
         block.selectInsertionEffectB,
         block.insertionEffectBCategory,
         block.insertionEffectBType,
         block.insertionEffectBPreset,
         {0, 109, 139, 86}},
    };
    for (const Insertion& insertion : insertions) {
        SCOPED_TRACE(insertion.block);
        EXPECT_EQ(insertion.frame->parentWidget(), block.insertionBackground);
        EXPECT_EQ(insertion.frame->geometry(), insertion.frameGeometry);
        EXPECT_EQ(insertion.select->geometry(), QRect(1, 0, 138, 13));
        EXPECT_EQ(insertion.select->focusPolicy(), Qt::NoFocus);
        const QString prefix =
            QStringLiteral("FE%1kVoiceInsertionBlockParam16/").arg(QLatin1String(insertion.block));
        EXPECT_EQ(insertion.category->namedAddress(), prefix + QStringLiteral("kCategoryIndex"));
        EXPECT_EQ(insertion.type->namedAddress(), prefix + QStringLiteral("kTypeIndex"));
        EXPECT_EQ(insertion.preset->namedAddress(), prefix + QStringLiteral("kTemplateNumber"));
        // The lists shrink down the chain of category, type and preset: each names the parameters
        // that come after its control and leaves out the control's own.
        const QString category = insertionUndoList(insertion.block, {"kTypeIndex", "kTemplateNumber"});
        const QString type = insertionUndoList(insertion.block, {"kTemplateNumber"});
        const QString preset = insertionUndoList(insertion.block, {});
        EXPECT_EQ(insertion.category->property("undoNamedAddressList").toString(), category);
        EXPECT_EQ(insertion.type->property("undoNamedAddressList").toString(), type);
        EXPECT_EQ(insertion.preset->property("undoNamedAddressList").toString(), preset);
        // The expected texts come from insertionUndoList, so the counts check that helper as well.
        // Entries are one more than separators: 2 + 16, 1 + 16 and 16.
        EXPECT_EQ(category.count(QLatin1Char(';')) + 1, 18);
        EXPECT_EQ(type.count(QLatin1Char(';')) + 1, 17);
        EXPECT_EQ(preset.count(QLatin1Char(';')) + 1, 16);
        EXPECT_EQ(insertion.type->property("popupItems").toInt(), 17);
        EXPECT_EQ(insertion.preset->property("popupItems").toInt(), 13);
        // A single character, U+FB02, given by number so that the source needs nothing outside
        // ASCII.
        EXPECT_EQ(insertion.type->property("trimLabel").toString(), QString(QChar(0xFB02)));
        EXPECT_TRUE(insertion.type->property("trim").toBool());
        EXPECT_FALSE(insertion.preset->property("trim").toBool());
        EXPECT_EQ(insertion.type->property("categorySplit").toString(), QStringLiteral(":"));
        EXPECT_FALSE(insertion.type->property("loop").toBool());
    }
    // The connection belongs to the block as a whole: its parent is the block, not an insertion's
    // frame, and its address has no 00 or 01.
    CVPopup_tollan* connectType = block.insertionEffectConnectType;
    EXPECT_EQ(connectType->parentWidget(), &block);
    EXPECT_EQ(connectType->geometry(), QRect(45, 88, 94, 17));
    EXPECT_EQ(connectType->namedAddress(), QStringLiteral("FEkVoiceInsertionParam8/kConnectType"));
    EXPECT_EQ(connectType->property("popupItems").toInt(), 5);
}

TEST(EffectPartInsertion, FocusInsideAnInsertionPressesItsSelectBar) {
    EffectPartInsertion block(nullptr);
    int pressedA = 0;
    int pressedB = 0;
    QObject::connect(block.selectInsertionEffectA, &QAbstractButton::pressed, [&] { ++pressedA; });
    QObject::connect(block.selectInsertionEffectB, &QAbstractButton::pressed, [&] { ++pressedB; });
    // Emitted by hand, as real focus would need a shown, active window. B goes first, and A's
    // count of 0 shows that the two bars aren't crossed.
    emit block.insertionEffectB->hadFocus(true);
    EXPECT_EQ(pressedB, 1);
    EXPECT_EQ(pressedA, 0);
    emit block.insertionEffectA->hadFocus(true);
    EXPECT_EQ(pressedA, 1);
}

TEST(EffectPartInsertion, TheSelectBarsComeAndGoWithTheBlockWhereverTheyLive) {
    QWidget page;
    // Made with new because page, as its parent, deletes it.
    auto* block = new EffectPartInsertion(&page);
    // Moved out of the block, as the page adopts them.
    block->selectInsertionEffectA->setParent(&page);
    // The bars are now children of the page, so Qt's hiding of the block no longer reaches them.
    // The block's setVisible has to pass the change on through its own pointers to the bars.
    block->selectInsertionEffectB->setParent(&page);
    block->setVisible(false);
    EXPECT_TRUE(block->isHidden());
    EXPECT_TRUE(block->selectInsertionEffectA->isHidden());
    EXPECT_TRUE(block->selectInsertionEffectB->isHidden());
    // Showing has to undo the hiding of all three widgets, not of the block alone.
    block->setVisible(true);
    EXPECT_FALSE(block->isHidden());
    EXPECT_FALSE(block->selectInsertionEffectA->isHidden());
    EXPECT_FALSE(block->selectInsertionEffectB->isHidden());
}

// The block's picture carries the captions of what it shows, readable.
TEST(EffectPartInsertion, ItsPictureCarriesTheCaptionsOfWhatItShows) {
    // Nothing is set or shown first: the captions have to be right on a freshly built block.
    EffectPartInsertion block(nullptr);
    EXPECT_EQ(caption_state::report(block, "EffectPartInsertion"), "");
    EXPECT_EQ(caption_state::reportUnreadable(block, "EffectPartInsertion"), "");
}
