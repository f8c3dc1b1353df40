// The detail panels on the shared editor core: binding a block, the knob view
// of a type's named parameters, the coalesced refresh, the five variants'
// blocks, pictures and add-on tables, and the insertion panel's re-binding.
// The shared core has no client services, so add-on types show the knob view.
#include "EffectPageTestSupport.h"

#include "addons/maineditor/effectmulti/EffectParamVariants.h"
#include "framework/utilities/Utilities.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "widgets/Express.h"
#include "widgets/VPopup.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QTimerEvent>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>

using namespace effectmulti_test;

namespace {

// Drives the detail panels through an editor core that is started once for the suite, so a value
// one test writes is still there for the next. Writing a type to a visible panel starts a timer,
// and when that fires the panel renames its cells and shows or hides their knobs; a hidden panel
// catches up when it is shown. The fixture's tests follow that path, while the plain tests look
// only at what the panel constructors set up and need no core.
class EffectParamPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
};

// Chorus type values as the model lists them.
constexpr int kEffectParamNoEffect = 0;
constexpr int kEffectParamGChorus = 11;
constexpr int kEffectParamTvxHall = 1;

// sendEvent runs the object's timer handler before it returns, so a test need not wait for the
// real delay and can also pass an id that belongs to no timer.
void deliverTimer(QObject* object, int id)
{
    QTimerEvent event(id);
    QCoreApplication::sendEvent(object, &event);
}

// Counts titles with text and ignores visibility, so the result tells which names the last refresh
// wrote, even for a cell that is not on screen.
int namedCells(const EffectParamSuperClass& panel)
{
    int named = 0;
    for (int i = 0; i < EffectParamSuperClass::kParameterCount; ++i)
        named += panel.titles()[std::size_t(i)]->text().isEmpty() ? 0 : 1;
    return named;
}

// A chorus panel shown on its own, bound to the shared core, at a known type.
std::unique_ptr<EffectParamChorus> shownChorusPanel(int type)
{
    // The order matters: the memory is set before the type is written, because the write goes
    // through the bound control. The type is written before show(), so the panel first appears
    // with the wanted type and not with one left in the shared core by an earlier test.
    auto panel = std::make_unique<EffectParamChorus>(nullptr);
    panel->setMemAPI(shared().editor->core);
    writeBound(panel->effectType, type);
    panel->show();
    settle();
    return panel;
}

// Both sides of a picture comparison are brought to one pixel format, since images that hold the
// same colours in different formats need not compare equal.
QImage effectParamImage(const char* name)
{
    return QImage(QStringLiteral(":/img/editor/") + QLatin1String(name)).convertToFormat(QImage::Format_ARGB32);
}

// Shows the picture, decoded once for the whole editor rather than again for the panel.
bool showsImage(const QPixmap& pixmap, const char* name)
{
    // The null check comes first because a null pixmap and a missing resource would both give
    // empty images, which compare equal. Matching pixels are not enough either: a picture decoded
    // a second time has a cache key of its own, while copies of one pixmap share theirs.
    return !pixmap.isNull() && pixmap.toImage().convertToFormat(QImage::Format_ARGB32) == effectParamImage(name) &&
           pixmap.cacheKey() ==
               NS_Utilities_tollan::sharedPicture(QStringLiteral(":/img/editor/") + QLatin1String(name)).cacheKey();
}

} // namespace

TEST_F(EffectParamPanelTest, NamedBlockBindsKnobsAndUndoLists)
{
    // No memory is set here, so the addresses and undo lists checked below come from the
    // constructor alone. Index 2 is the third knob, hence kParameter3.
    EffectParamReverb panel(nullptr);
    EXPECT_EQ(panel.dials()[2]->namedAddress(), QStringLiteral("00kMultiReverbParam16/kParameter3"));
    EXPECT_EQ(panel.texts()[2]->namedAddress(), QStringLiteral("00kMultiReverbParam16/kParameter3"));
    QStringList parameters;
    for (int n = 1; n <= 16; ++n)
        parameters << QStringLiteral("00kMultiReverbParam16/kParameter%1").arg(n);
    // Each list names what changes along with the control and leaves out the control's own
    // address: type has the template and 16 parameters (17 entries), category adds the type index
    // in front (18), and preset has just the 16 parameters. They are compared as whole strings, so
    // the order counts too.
    EXPECT_EQ(panel.effectType->property("undoNamedAddressList").toString(),
              QStringLiteral("00kMultiReverbParam16/kTemplateNumber;") + parameters.join(QLatin1Char(';')));
    EXPECT_EQ(panel.effectCategory->property("undoNamedAddressList").toString(),
              QStringLiteral("00kMultiReverbParam16/kTypeIndex;00kMultiReverbParam16/kTemplateNumber;") +
                  parameters.join(QLatin1Char(';')));
    EXPECT_EQ(panel.effectPreset->property("undoNamedAddressList").toString(), parameters.join(QLatin1Char(';')));
    EXPECT_EQ(panel.effectType->namedAddress(), QStringLiteral("00kMultiReverbParam16/kTypeIndex"));
    EXPECT_EQ(panel.effectCategory->namedAddress(), QStringLiteral("00kMultiReverbParam16/kCategoryIndex"));
    EXPECT_EQ(panel.effectPreset->namedAddress(), QStringLiteral("00kMultiReverbParam16/kTemplateNumber"));
}

TEST_F(EffectParamPanelTest, KnobViewShowsOnlyTheTypesNamedParameters)
{
    auto panel = shownChorusPanel(kEffectParamGChorus);
    ASSERT_EQ(panel->stackParamAddOn->currentIndex(), 0);
    EXPECT_EQ(panel->titles()[0]->text(), QStringLiteral("LFO Speed"));
    // This type leaves its second parameter unnamed.
    EXPECT_TRUE(panel->titles()[1]->text().isEmpty());
    EXPECT_FALSE(panel->dials()[1]->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->texts()[1]->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->dials()[0]->isVisibleTo(panel.get()));
    const int named = namedCells(*panel);
    // The bounds avoid fixing the exact count: some cells must be named and some must stay empty,
    // or the test could not tell the two cases apart.
    EXPECT_GT(named, 4);
    EXPECT_LT(named, 16);

    writeBound(panel->effectType, kEffectParamNoEffect);
    // The panel is visible, so the write only schedules the refresh. The timer id returns to 0
    // once it has been done, and reading the cells earlier would still find the old names.
    ASSERT_TRUE(eventsUntil([&] { return panel->refreshTimerId() == 0; }));
    EXPECT_EQ(namedCells(*panel), 0);
    for (CPopupDial_tollan* dial : panel->dials())
        EXPECT_FALSE(dial->isVisibleTo(panel.get()));
}

// Every panel's names and values read on its knob view: at least 4.5:1 on
// what lies behind them and 7 pixels high, measured on the panel as drawn,
// for each of the five panels at a type with named parameters (the master's
// among them, whose knobs share the light view's inks).
TEST_F(EffectParamPanelTest, EveryPanelsNamesAndValuesRead)
{
    struct Row {
        const char* name;
        // A maker function and not a finished panel, because the setup differs: the insertion
        // panel also needs a part and block, and one chorus row needs the part layout.
        std::function<std::unique_ptr<EffectParamSuperClass>()> make;
        int type; // -1: the type the memory holds
    };
    const Row rows[] = {
        {"part insertion",
         [] {
             auto panel = std::make_unique<EffectParamPartInsertion>(nullptr);
             panel->setMemAPI(shared().editor->core);
             panel->setPartBlock(0, 0);
             return std::unique_ptr<EffectParamSuperClass>(std::move(panel));
         },
         17},
        {"chorus on a part's or the audio input's page",
         [] {
             auto panel = std::make_unique<EffectParamChorus>(nullptr);
             panel->setMemAPI(shared().editor->core);
             panel->setPartLayout(true);
             return std::unique_ptr<EffectParamSuperClass>(std::move(panel));
         },
         kEffectParamGChorus},
        {"chorus", [] { auto panel = std::make_unique<EffectParamChorus>(nullptr);
                         panel->setMemAPI(shared().editor->core);
                         return std::unique_ptr<EffectParamSuperClass>(std::move(panel)); },
         kEffectParamGChorus},
        {"reverb", [] { auto panel = std::make_unique<EffectParamReverb>(nullptr);
                         panel->setMemAPI(shared().editor->core);
                         return std::unique_ptr<EffectParamSuperClass>(std::move(panel)); },
         kEffectParamTvxHall},
        {"master", [] { auto panel = std::make_unique<EffectParamMaster>(nullptr);
                         panel->setMemAPI(shared().editor->core);
                         return std::unique_ptr<EffectParamSuperClass>(std::move(panel)); },
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<EffectParamSuperClass> panel = row.make();
        // Written while the panel is still hidden, so show() below does the refresh. The master
        // row has -1 and keeps the type it finds.
        if (row.type >= 0)
            writeBound(panel->effectType, row.type);
        panel->show();
        settle();
        ASSERT_EQ(panel->stackParamAddOn->currentIndex(), 0);
        // Only the knob view is grabbed, so the boxes below have to be in its coordinates and not
        // in those of the panel.
        const QImage drawn = panel->effectParamBackground->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int measured = 0;
        for (std::size_t i = 0; i < std::size_t(EffectParamSuperClass::kParameterCount); ++i) {
            // Cells of unnamed parameters are hidden and have no text to measure.
            if (!panel->texts()[i]->isVisibleTo(panel.get()))
                continue;
            CExpress* title = panel->titles()[i];
            CTextSlider_tollan* value = panel->texts()[i];
            const QRect boxes[] = {
                QRect(title->parentWidget()->mapTo(panel->effectParamBackground, title->geometry().topLeft()),
                      title->geometry().size()),
                QRect(value->mapTo(panel->effectParamBackground, QPoint(0, 0)), value->size())};
            for (const QRect& box : boxes) {
                SCOPED_TRACE(qPrintable(title->text()));
                const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
                EXPECT_GE(read.contrast, 4.5);
                EXPECT_GE(read.ink.height(), 7);
                ++measured;
            }
        }
        // Each named parameter adds two boxes, so at least four parameters must have been
        // measured. Without this a panel with all cells hidden would pass unnoticed.
        EXPECT_GT(measured, 6);
    }
}

// A value list as it opens: every category and item row, striped, selected
// or under the mouse, reads at 4.5:1 on its own fill, in letters 7 pixels high.
TEST_F(EffectParamPanelTest, TheValueListsRowsReadInEveryLook)
{
    auto panel = shownChorusPanel(kEffectParamGChorus);
    CVPopup_tollan* list = panel->effectType;
    list->popupOpen(false, false);
    CVPopupPrivatePopup_tollan* window = list->listWindow();
    ASSERT_NE(window, nullptr);
    auto measureRows = [&](const char* look) {
        SCOPED_TRACE(look);
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The file name takes the first five letters of the look, giving "strip", "a row" and "the
        // c". A further look that starts with the same five letters would overwrite an earlier
        // picture.
        if (!qEnvironmentVariableIsEmpty("TOLLAN_TEST_SCREENSHOTS"))
            drawn.save(qEnvironmentVariable("TOLLAN_TEST_SCREENSHOTS") + QStringLiteral("/value-list-%1.png").arg(QLatin1String(look).left(5)));
        int rows = 0;
        for (int row = window->firstDrawnRow(); row <= window->lastDrawnRow(); ++row) {
            // A drawn row can be without an item, and there is no text to measure in it.
            if (window->itemAtRow(row) < 0)
                continue;
            SCOPED_TRACE(row);
            const tollan_test::DrawnText read = tollan_test::textIn(drawn, window->rowRect(row));
            EXPECT_GE(read.contrast, 4.5);
            EXPECT_GE(read.ink.height(), 7);
            ++rows;
        }
        // Counts the categories from the first visible one to the end. With 10 names and the first
        // visible at 3, 7 are left, so 8 visible rows would still give only 7 to measure, and at()
        // stays within the list.
        const int categories = int(window->categoryNames().size()) - window->firstVisibleCategory();
        for (int k = 0; k < std::min(window->visibleCategoryRows(), categories); ++k) {
            SCOPED_TRACE(qPrintable(window->categoryNames().at(window->firstVisibleCategory() + k)));
            const tollan_test::DrawnText read = tollan_test::textIn(drawn, window->categoryRowRect(k));
            EXPECT_GE(read.contrast, 4.5) << window->categoryRowRect(k).x() << "," << window->categoryRowRect(k).y();
            ++rows;
        }
        EXPECT_GT(rows, 6);
    };
    measureRows("striped, the current row selected");
    // The search stops at the first item row that is not the current one, so that the hover look
    // is measured apart from the selected look.
    for (int row = window->firstDrawnRow(); row <= window->lastDrawnRow(); ++row)
        if (window->itemAtRow(row) >= 0 && window->itemAtRow(row) != window->currentIndex()) {
            window->setHoverTarget(row);
            break;
        }
    measureRows("a row under the mouse");
    list->popupClose();
    // Opened over the control's own row: the current item under the mouse.
    list->popupOpen(false, true);
    // The window is asked for again after the list was closed and reopened, so the pointer from
    // the first opening is not relied on.
    window = list->listWindow();
    ASSERT_NE(window, nullptr);
    measureRows("the current row under the mouse");
    list->popupClose();
}

TEST_F(EffectParamPanelTest, TwoTypeChangesWithinTheDelayRefreshOnce)
{
    // Starting from a type without names makes a refresh that comes too early show up as a count
    // above 0.
    auto panel = shownChorusPanel(kEffectParamNoEffect);
    ASSERT_EQ(namedCells(*panel), 0);
    // Two changes as the user makes them, with no event loop between.
    panel->effectType->setValue(kEffectParamTvxHall);
    ASSERT_NE(panel->refreshTimerId(), 0);
    panel->effectType->setValue(kEffectParamGChorus);
    // The id is read again after the second change, so the test holds whether that change keeps
    // the running timer or starts another.
    const int pending = panel->refreshTimerId();
    ASSERT_NE(pending, 0);
    EXPECT_EQ(namedCells(*panel), 0);
    // Another timer is not the refresh.
    deliverTimer(panel.get(), pending + 1000);
    EXPECT_EQ(namedCells(*panel), 0);
    EXPECT_EQ(panel->refreshTimerId(), pending);
    // One delivery is enough for both changes, and the names that appear belong to the second
    // type.
    deliverTimer(panel.get(), pending);
    EXPECT_EQ(panel->refreshTimerId(), 0);
    EXPECT_EQ(panel->titles()[0]->text(), QStringLiteral("LFO Speed"));
    EXPECT_TRUE(panel->titles()[1]->text().isEmpty());
}

TEST_F(EffectParamPanelTest, AHiddenPanelRefreshesWhenShownAgain)
{
    auto panel = shownChorusPanel(kEffectParamGChorus);
    panel->hide();
    writeBound(panel->effectType, kEffectParamNoEffect);
    // A hidden panel starts no timer and keeps its old names, although the memory already holds
    // the new type.
    EXPECT_EQ(panel->refreshTimerId(), 0);
    EXPECT_EQ(panel->titles()[0]->text(), QStringLiteral("LFO Speed"));
    panel->show();
    // There is no event loop between show() and this check, so the refresh must happen within
    // show() itself and not through the timer.
    EXPECT_EQ(namedCells(*panel), 0);
}

TEST_F(EffectParamPanelTest, WithoutClientServicesAnAddOnTypeShowsTheKnobs)
{
    ASSERT_EQ(shared().editor->core->MAPI_cs(), nullptr);
    auto panel = shownChorusPanel(16);
    // Type 16 is in the chorus panel's add-on table, so the knob view below is a fallback and not
    // the usual case of a type without an add-on.
    ASSERT_EQ(panel->addOnEditors().count(16), 1u);
    EXPECT_EQ(panel->stackParamAddOn->currentIndex(), 0);
    EXPECT_EQ(panel->addOnPage(), nullptr);
    EXPECT_GT(namedCells(*panel), 0);
}

TEST_F(EffectParamPanelTest, TheBeforeTypeChangeRegistrationLastsAsLongAsThePanel)
{
    VornIMemAPI_tollan* core = shared().editor->core;
    auto panel = std::make_unique<EffectParamChorus>(nullptr);
    // indexOfSlot gives -1 for an unknown signature, so renaming the slot or changing its
    // arguments fails here.
    EXPECT_GE(panel->metaObject()->indexOfSlot("typeChangeStart()"), 0);
    panel->setMemAPI(core);
    // Registered: taking it away here succeeds, and the panel registers again.
    EXPECT_EQ(core->MAPI_disconnectBeforeTypeChange(panel->effectType), S_OK);
    panel->setMemAPI(core);
    // Gone with the panel: nothing is left under its type pop-up's address.
    const TMemProxy_tollan* gone = panel->effectType;
    // The pointer was taken while the panel lived. After this line the pop-up is destroyed and its
    // address can serve only as a key for the lookup below, never to reach the object.
    panel.reset();
    EXPECT_EQ(core->MAPI_disconnectBeforeTypeChange(const_cast<TMemProxy_tollan*>(gone)), E_FAIL);
}

TEST_F(EffectParamPanelTest, ASecondRegistrationOfATypeKeepsTheFirst)
{
    EffectParamChorus panel(nullptr);
    const auto before = panel.addOnEditors().at(16);
    // Type 16 already has command 2 from the constructor, so command 9 must not replace it. Type
    // 99 below is new and is accepted, which shows that only duplicates are ignored.
    panel.registerAddOnEditor(16, Z_GUID(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16), 9);
    EXPECT_EQ(panel.addOnEditors().at(16).classId, before.classId);
    EXPECT_EQ(panel.addOnEditors().at(16).command, 2);
    panel.registerAddOnEditor(99, Z_GUID(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16), 9);
    EXPECT_EQ(panel.addOnEditors().at(99).command, 9);
}

TEST(EffectParamClassId, IsHeldAsSixteenBigEndianBytes)
{
    // The first three fields are integers, so their bytes in memory depend on the machine. On a
    // little-endian one 0x0642D776 is stored as 76 D7 42 06, and a plain memory copy would not
    // give the expected 06 42 D7 76.
    const Z_GUID flanger(0x0642D776, 0xAA2E, 0x4A3A, 0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18, 0x6E);
    const std::array<UINT8, 16> expected = {0x06, 0x42, 0xD7, 0x76, 0xAA, 0x2E, 0x4A, 0x3A,
                                            0x95, 0xD3, 0x9F, 0x61, 0x9A, 0x81, 0x18, 0x6E};
    EXPECT_EQ(EffectParamSuperClass::classIdBytes(flanger), expected);
}

TEST(EffectParamVariants, AddOnTablesNameTheModelledEffects)
{
    // One row for each class id, with a column for each panel. In the first row the chorus cell
    // {16, 2} means that chorus type 16 opens this editor with command 2.
    struct AddOn {
        const char* uuid;
        int partInsertion[2];
        int audioInsertion[2];
        int chorus[2];
        int reverb[2];
        int master[2];
    };
    // {type, command}; type 0 means none.
    const AddOn addOns[] = {
        {"0642D776-AA2E-4A3A-95D3-9F619A81186E", {17, 1}, {17, 3}, {16, 2}, {0, 0}, {0, 0}},
        {"0B6364F7-5001-444B-A9DD-8CC020E12A3B", {21, 1}, {21, 3}, {19, 2}, {0, 0}, {0, 0}},
        {"D577377B-3003-49BB-B0EC-5C01694FBDA7", {22, 1}, {22, 3}, {20, 2}, {0, 0}, {0, 0}},
        {"571AC43B-F1E4-483F-B516-3DBB619A467F", {32, 1}, {32, 2}, {0, 0}, {0, 0}, {2, 3}},
        {"92CFD0B7-155C-4524-8EBC-0384BCA441A8", {35, 1}, {35, 2}, {0, 0}, {0, 0}, {0, 0}},
        {"6FF672DD-60B1-4C8C-90DB-BB79C1A33738", {36, 1}, {36, 2}, {0, 0}, {0, 0}, {0, 0}},
        {"6F3D7A35-134B-4086-93BA-5FB9E9C0B658", {37, 1}, {37, 2}, {0, 0}, {0, 0}, {0, 0}},
        {"6CF6426E-4B07-453C-AF0D-F36444049E2F", {48, 1}, {48, 2}, {0, 0}, {0, 0}, {0, 0}},
        {"B0C4803F-A6D3-4503-B7ED-5EA18B21EA4A", {0, 0}, {0, 0}, {0, 0}, {1, 1}, {0, 0}},
        {"FE6DE772-986C-4181-AEC5-9773AA39EA08", {0, 0}, {0, 0}, {0, 0}, {4, 1}, {0, 0}},
    };
    EffectParamPartInsertion partInsertion(nullptr);
    EffectParamADInsertion audioInsertion(nullptr);
    EffectParamChorus chorus(nullptr);
    EffectParamReverb reverb(nullptr);
    EffectParamMaster master(nullptr);
    using Column = const int (AddOn::*)[2];
    const std::pair<const EffectParamSuperClass*, Column> panels[] = {
        {&partInsertion, &AddOn::partInsertion}, {&audioInsertion, &AddOn::audioInsertion},
        {&chorus, &AddOn::chorus},               {&reverb, &AddOn::reverb},
        {&master, &AddOn::master}};
    for (const auto& [panel, column] : panels) {
        // Counting the filled cells and comparing with the table's size also catches an entry that
        // a panel has beyond those listed; the chorus panel, for one, must have exactly 3.
        std::size_t expectedRows = 0;
        for (const AddOn& addOn : addOns) {
            const int* cell = addOn.*column;
            if (cell[0] == 0)
                continue;
            ++expectedRows;
            // Qt reads the UUID text on its own; its RFC 4122 bytes are big-endian.
            const QByteArray bytes = QUuid::fromString(QLatin1String(addOn.uuid)).toRfc4122();
            const auto found = panel->addOnEditors().find(cell[0]);
            // Stops before the iterator is used, since the end iterator may not be dereferenced.
            ASSERT_NE(found, panel->addOnEditors().end()) << addOn.uuid << " type " << cell[0];
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(found->second.classId.data()), 16), bytes)
                << addOn.uuid;
            EXPECT_EQ(found->second.command, cell[1]) << addOn.uuid;
        }
        EXPECT_EQ(panel->addOnEditors().size(), expectedRows);
    }
}

TEST(EffectParamVariants, BlocksAndPictures)
{
    struct Row {
        // The maker returns a bare pointer, and the loop's unique_ptr takes ownership of it at
        // once.
        std::function<EffectParamSuperClass*()> make;
        const char* block;
        const char* panel; // nullptr: an empty picture
        const char* knobs;
        const char* title; // nullptr: none
    };
    const Row rows[] = {
        {[] { return new EffectParamPartInsertion(nullptr); }, "FCkVoiceInsertionBlockParam16",
         "nbqe_bak_efc_detail_par_com.png", "nbqe_bak_efc_detail_par_knob.png", "nbqe_bar_efc_ins_a.png"},
        {[] { return new EffectParamADInsertion(nullptr); }, "FDkMultiInsertionBlockParam16",
         "nbqe_bak_efc_detail_mul_com.png", "nbqe_bak_efc_detail_mul_knob.png", "nbqe_bar_efc_ins_a.png"},
        {[] { return new EffectParamChorus(nullptr); }, "00kMultiChorusParam16", "nbqe_bak_efc_detail_mul_com.png",
         "nbqe_bak_efc_detail_mul_knob.png", "nbqe_bar_efc_cho.png"},
        {[] { return new EffectParamReverb(nullptr); }, "00kMultiReverbParam16", "nbqe_bak_efc_detail_mul_com.png",
         "nbqe_bak_efc_detail_mul_knob.png", "nbqe_bar_efc_rev.png"},
        {[] { return new EffectParamMaster(nullptr); }, "00kMultiMasterEffectParam16", nullptr,
         "nbqe_bak_efc_detail_mul_knob.png", nullptr},
    };
    for (const Row& row : rows) {
        std::unique_ptr<EffectParamSuperClass> panel(row.make());
        SCOPED_TRACE(row.block);
        EXPECT_EQ(panel->dials()[0]->namedAddress(), QString::fromLatin1(row.block) + QStringLiteral("/kParameter1"));
        if (row.panel)
            EXPECT_TRUE(showsImage(panel->backgroundPixmap(), row.panel));
        else
            EXPECT_TRUE(panel->backgroundPixmap().isNull());
        EXPECT_TRUE(showsImage(panel->effectParamBackground->backgroundPixmap(), row.knobs));
        if (row.title)
            EXPECT_TRUE(showsImage(panel->effectTitleLabel->backgroundPixmap(), row.title));
        else
            EXPECT_TRUE(panel->effectTitleLabel->backgroundPixmap().isNull());
        // The master row is recognised by its missing panel picture. This add-on picture must
        // appear on the master and must not appear on the other four.
        const bool master = !row.panel;
        EXPECT_EQ(showsImage(panel->effectAddOnBackground->backgroundPixmap(), "nbqe_bak_efc_detail_mul_qrt.png"),
                  master);
        // The two views in their order.
        EXPECT_EQ(panel->stackParamAddOn->widget(0), panel->effectParamBackground);
        EXPECT_EQ(panel->stackParamAddOn->widget(1), panel->effectAddOnBackground);
    }
    // The part pages give the chorus and reverb panels the part pictures.
    EffectParamChorus chorus(nullptr);
    chorus.setPartLayout(true);
    EXPECT_TRUE(showsImage(chorus.backgroundPixmap(), "nbqe_bak_efc_detail_par_com.png"));
    EXPECT_TRUE(showsImage(chorus.effectParamBackground->backgroundPixmap(), "nbqe_bak_efc_detail_par_knob.png"));
    // Switching back must restore the first picture, so the part layout is not a one-way change.
    chorus.setPartLayout(false);
    EXPECT_TRUE(showsImage(chorus.backgroundPixmap(), "nbqe_bak_efc_detail_mul_com.png"));
}

TEST_F(EffectParamPanelTest, PartInsertionRebindsOnlyForANewPartOrBlock)
{
    EffectParamPartInsertion panel(nullptr);
    // Part and block start at -1, a pair no real choice matches, so even a first call with part 0
    // and block 0 counts as new.
    EXPECT_EQ(panel.part, -1);
    EXPECT_EQ(panel.block, -1);
    panel.setMemAPI(shared().editor->core);
    panel.setPartBlock(2, 0);
    EXPECT_EQ(panel.part, 2);
    EXPECT_EQ(panel.block, 0);
    CPopupDial_tollan* dial = panel.dials()[0];
    ASSERT_TRUE(dial->connected);
    const short block = dial->block;
    const short parameter = dial->parameter;
    const short channel = dial->channel;

    // Moved by hand: the same part and block do not bind again.
    const short moved = short(channel + 7);
    dial->setMemAPIaddress(block, parameter, moved);
    panel.setPartBlock(2, 0);
    EXPECT_EQ(dial->channel, moved);
    // A new part binds again and keeps the title.
    panel.effectTitleLabel->setBackgroundPixmap(QPixmap());
    panel.setPartBlock(3, 0);
    EXPECT_EQ(panel.part, 3);
    EXPECT_TRUE(dial->connected);
    EXPECT_NE(dial->channel, moved);
    EXPECT_TRUE(panel.effectTitleLabel->backgroundPixmap().isNull());
    // Block B has its own title.
    panel.setPartBlock(3, 1);
    EXPECT_TRUE(showsImage(panel.effectTitleLabel->backgroundPixmap(), "nbqe_bar_efc_ins_b.png"));
    // A block number above 1 is accepted and shows the same title as block 1.
    panel.setPartBlock(3, 7);
    EXPECT_TRUE(showsImage(panel.effectTitleLabel->backgroundPixmap(), "nbqe_bar_efc_ins_b.png"));
}
