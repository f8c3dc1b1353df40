// The micro tuning page on the real editor core and window: the chosen table
// rebinds the name and keys and names the init button's information, the init
// button resets the table as one undo step that brings keys and name back
// together, and the other tables stay as they were.
#include "MultiCommonPageTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/effectmulti/MultiCommonMicroTuning.h"
#include "framework/memapi/ParamInfo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QFocusEvent>
#include <QKeyEvent>

#include <vector>

using namespace multicommon_test;

namespace {

// The editor-state parameter the table list is bound to.
constexpr short kMicroTuningNumberBlock = 216;
// Tables count from 0 in block offsets and list values, so the valid range is 0 to 7. The button's
// information counts from 1: value 7 reads "No.8".
constexpr int kMicroTuningTables = 8;

// Each test gets a page of its own, but the editor and window are shared by the whole suite.
// Whatever a test changes there outlives its page, so TearDown has to put it back.
class MultiCommonMicroTuningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void SetUp() override {
        core()->MAPI_flushUndoBuffers();
        page = makeMultiCommonPage<MultiCommonMicroTuning>();
    }
    // The order matters: the list belongs to the page, so table 0 is chosen again before the page
    // goes. The tables are initialised next, and the flush comes last so that steps from this
    // cleanup do not stay for the next test.
    void TearDown() override {
        writeBound(page->listMicroTuningNumber, 0);
        page.reset();
        core()->MAPI_initializeMicroTuning();
        core()->MAPI_flushUndoBuffers();
        settle();
    }

    static VornIMemAPI_tollan* core() { return shared().editor->core; }
    static int read(short block, short parameter) { return shared().editor->read(block, parameter, 0); }
    static QString name(int table) {
        QString text;
        core()->MAPI_getStringParam(short(MultiCommonMicroTuning::kNameBlockBase + table),
                                    MultiCommonMicroTuning::kNameParameter, 0, text);
        return text;
    }
    // ASSERT_EQ returns only from this helper. After a failed write the calling test carries on,
    // with the failure recorded.
    static void setName(int table, const QString& text) {
        ASSERT_EQ(core()->MAPI_setStringParam(short(MultiCommonMicroTuning::kNameBlockBase + table),
                                              MultiCommonMicroTuning::kNameParameter, 0, text),
                  S_OK);
        settle();
    }
    // Key parameters run from 1 to kKeyCount while the vector starts at 0, so parameter 5 is found
    // at index 4.
    static std::vector<int> keys(int table) {
        std::vector<int> values;
        for (short k = 1; k <= MultiCommonMicroTuning::kKeyCount; ++k)
            values.push_back(read(short(MultiCommonMicroTuning::kKeyBlockBase + table), k));
        return values;
    }
    QString infoText() const {
        return Access::paramInfoText(*shared().window, page->btnMicrotuningInit);
    }

    std::unique_ptr<MultiCommonMicroTuning> page;
};

} // namespace

TEST_F(MultiCommonMicroTuningTest, ChoosingATableRebindsItsNameAndKeys) {
    EXPECT_EQ(infoText(), QStringLiteral("Initialize Micro Tuning No.1"));
    EXPECT_EQ(page->textC->block, MultiCommonMicroTuning::kKeyBlockBase);
    writeBound(page->listMicroTuningNumber, 2);
    EXPECT_EQ(page->listMicroTuningNumber->value(), 2);
    EXPECT_EQ(infoText(), QStringLiteral("Initialize Micro Tuning No.3"));
    EXPECT_EQ(page->editMicroTuningName->block, MultiCommonMicroTuning::kNameBlockBase + 2);
    // The sliders are checked one by one, and the trace names the slider that stayed on the old
    // table.
    for (CTextSlider_tollan* key : page->keySliders()) {
        SCOPED_TRACE(key->objectName().toStdString());
        EXPECT_EQ(key->block, MultiCommonMicroTuning::kKeyBlockBase + 2);
    }
    // Rebinding changes the block and leaves the parameter alone: B is still the twelfth key.
    EXPECT_EQ(page->textB->parameter, 12);

    // What the table holds shows on the page.
    setName(2, QStringLiteral("Werckmeister"));
    // This write goes to the editor and not through the slider, so the page has to pick it up.
    // Parameter 5 is E, counting semitones from C as 1.
    ASSERT_EQ(shared().editor->write(MultiCommonMicroTuning::kKeyBlockBase + 2, 5, 0, page->textE->minimum() + 9), S_OK);
    settle();
    EXPECT_EQ(page->editMicroTuningName->text(), QStringLiteral("Werckmeister"));
    EXPECT_EQ(page->textE->value(), page->textE->minimum() + 9);
}

TEST_F(MultiCommonMicroTuningTest, InitialisingIsOneUndoStepForKeysAndName) {
    writeBound(page->listMicroTuningNumber, 2);
    // The state found here is what the reset must bring back, so it has to be read before any edit
    // of table 2.
    const std::vector<int> initial = keys(2);
    const QString initialName = name(2);
    // The seven other tables, each edited so that a reset of all would show.
    std::vector<std::vector<int>> otherKeys(kMicroTuningTables);
    for (int table = 0; table < kMicroTuningTables; ++table) {
        if (table == 2) continue;
        const short block = short(MultiCommonMicroTuning::kKeyBlockBase + table);
        // A different key is edited in each table: key 1 in table 0, key 8 in table 7. The modulo
        // keeps the parameter within 1 to kKeyCount.
        const short key = short(1 + table % MultiCommonMicroTuning::kKeyCount);
        // Picking 2 when the key already holds 1 makes sure that the write changes something.
        const int value = read(block, key) == 1 ? 2 : 1;
        ASSERT_EQ(shared().editor->write(block, key, 0, value), S_OK);
        setName(table, QStringLiteral("Kept %1").arg(table));
        otherKeys[std::size_t(table)] = keys(table);
    }

    // Edit the shown table: keys and name.
    const auto sliders = page->keySliders();
    std::vector<int> edited;
    for (int k = 0; k < MultiCommonMicroTuning::kKeyCount; ++k) {
        CTextSlider_tollan* key = sliders[std::size_t(k)];
        // Each key gets its own offset, from minimum + 3 for the first to minimum + 14 for the
        // twelfth, so swapped keys would show in the comparisons below.
        const int value = key->minimum() + 3 + k;
        ASSERT_EQ(shared().editor->write(key->block, key->parameter, key->channel, value), S_OK);
        edited.push_back(value);
    }
    setName(2, QStringLiteral("Pythagorean"));
    // Reading back through parameters 1 to 12 also proves that keySliders() lists the keys in
    // parameter order and that they were bound to table 2.
    ASSERT_EQ(keys(2), edited);
    ASSERT_NE(edited, initial);

    // The record the step keeps: twelve keys of block 28, then the name of block 20.
    const QByteArray record = page->tableRecord(2);
    QDataStream in(record);
    for (int k = 1; k <= MultiCommonMicroTuning::kKeyCount; ++k) {
        SCOPED_TRACE(k);
        // Each reader takes the next entry off the stream, so the order in which readers are built
        // is the order being checked.
        TParamInfoReader info(&in);
        EXPECT_EQ(info.block, 28);
        EXPECT_EQ(info.channel, 0);
        EXPECT_EQ(info.parameter, k);
        EXPECT_EQ(info.variant.toInt(), edited[std::size_t(k - 1)]);
    }
    TParamInfoReader nameInfo(&in);
    EXPECT_EQ(nameInfo.block, 20);
    EXPECT_EQ(nameInfo.parameter, 1);
    EXPECT_EQ(nameInfo.variant.toString(), QStringLiteral("Pythagorean"));
    // Twelve keys and one name are the whole record; a further entry would leave bytes here.
    EXPECT_TRUE(in.atEnd());

    // Counted after the edits above, so that only the click's own step makes the difference.
    const int undoBefore = core()->undoStackSize();
    page->btnMicrotuningInit->click();
    settle();
    EXPECT_EQ(core()->undoStackSize(), undoBefore + 1);
    EXPECT_EQ(keys(2), initial);
    EXPECT_EQ(name(2), initialName);
    EXPECT_EQ(page->textC->value(), initial[0]);
    // The field shows a name without the spaces around it, while the core returns it as stored,
    // hence the trim on this side only.
    EXPECT_EQ(page->editMicroTuningName->text(), initialName.trimmed());
    // Only the shown table.
    for (int table = 0; table < kMicroTuningTables; ++table) {
        if (table == 2) continue;
        SCOPED_TRACE(table);
        EXPECT_EQ(keys(table), otherKeys[std::size_t(table)]);
        EXPECT_EQ(name(table), QStringLiteral("Kept %1").arg(table));
    }

    // One undo has to restore all twelve keys and the name, and take the stack back to its size
    // before the click.
    ASSERT_EQ(core()->MAPI_performUndoRedo(true), S_OK);
    settle();
    EXPECT_EQ(keys(2), edited);
    EXPECT_EQ(name(2), QStringLiteral("Pythagorean"));
    EXPECT_EQ(page->textB->value(), edited.back());
    EXPECT_EQ(page->editMicroTuningName->text(), QStringLiteral("Pythagorean"));
    EXPECT_EQ(core()->undoStackSize(), undoBefore);
}

// Setting the memory again must not connect the button a second time; one click would then leave
// two undo steps instead of one.
TEST_F(MultiCommonMicroTuningTest, ASecondMemoryDoesNotInitialiseTwice) {
    page->setMemAPI(core());
    settle();
    CTextSlider_tollan* key = page->textG;
    ASSERT_EQ(shared().editor->write(key->block, key->parameter, key->channel, key->minimum() + 1), S_OK);
    settle();
    const int undoBefore = core()->undoStackSize();
    page->btnMicrotuningInit->click();
    settle();
    EXPECT_EQ(core()->undoStackSize(), undoBefore + 1);
    // A table chosen once more rebinds once: one information text for the button.
    writeBound(page->listMicroTuningNumber, 4);
    EXPECT_EQ(infoText(), QStringLiteral("Initialize Micro Tuning No.5"));
    EXPECT_EQ(page->textG->block, MultiCommonMicroTuning::kKeyBlockBase + 4);
}

TEST_F(MultiCommonMicroTuningTest, ATableChosenElsewhereRebindsThePage) {
    // The choice is written to the list's address in the editor, as a change from outside the page
    // would be. Table 7 is the last one.
    ASSERT_EQ(shared().editor->write(page->listMicroTuningNumber->block, page->listMicroTuningNumber->parameter,
                                     page->listMicroTuningNumber->channel, 7),
              S_OK);
    settle();
    EXPECT_EQ(page->listMicroTuningNumber->value(), 7);
    EXPECT_EQ(page->textA->block, MultiCommonMicroTuning::kKeyBlockBase + 7);
    EXPECT_EQ(page->editMicroTuningName->block, MultiCommonMicroTuning::kNameBlockBase + 7);
    EXPECT_EQ(infoText(), QStringLiteral("Initialize Micro Tuning No.8"));
    // The list itself stays on its own block while the name and keys move from table to table.
    EXPECT_EQ(page->listMicroTuningNumber->block, kMicroTuningNumberBlock);
}

TEST_F(MultiCommonMicroTuningTest, TheButtonsInformationGoesWithThePage) {
    // The pointer is kept only as a key to look up the window's texts. The button is gone after
    // the reset below, so it must not be dereferenced there.
    TMemProxy_tollan* button = page->btnMicrotuningInit;
    ASSERT_TRUE(Access::paramInfoTexts(*shared().window).contains(button));
    page.reset();
    EXPECT_FALSE(Access::paramInfoTexts(*shared().window).contains(button));
    // TearDown writes through the page's list, so a page has to exist again when the test ends.
    page = makeMultiCommonPage<MultiCommonMicroTuning>();
}

TEST_F(MultiCommonMicroTuningTest, ATypedTuningNameIsStoredAsItIsShown) {
    writeBound(page->listMicroTuningNumber, 2);
    setName(2, QStringLiteral("Pythagorean"));
    CNameEditor_tollan* const field = page->editMicroTuningName;
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &in);
    ASSERT_TRUE(field->isEditing());
    // The qualified call runs Qt's own setText on the field, even if the name editor has one of
    // its own. Return then ends the edit with this raw text in place.
    field->QLineEdit::setText(QStringLiteral("  Just  Fifths "));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(field, &enter);
    settle();
    // Only the outer spaces go: the two between the words are part of the name and are stored.
    EXPECT_EQ(name(2), QStringLiteral("Just  Fifths"));
    EXPECT_EQ(field->text(), QStringLiteral("Just  Fifths"));
}

// The page shows its table's picture, whose captions name what it shows, readable.
TEST_F(MultiCommonMicroTuningTest, ItsPictureCarriesTheCaptionsOfWhatItShows) {
    EXPECT_EQ(caption_state::report(*page, "MultiCommonMicroTuning"), "");
    EXPECT_EQ(caption_state::reportUnreadable(*page, "MultiCommonMicroTuning"), "");
}
