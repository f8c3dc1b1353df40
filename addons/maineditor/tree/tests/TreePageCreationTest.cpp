// When the three trees make their pages: none before its entry is first shown,
// and a page made late takes everything the tree set meanwhile (memory, part,
// element or drum key, voice type, compare cover, effect selection, edit marks,
// library marks). Each test has a window of its own on the program's shared
// editor core, so that no page of an earlier test is there already.
#include "LibraryTestCore.h"

#include "addons/maineditor/effectmulti/ADvNetEffect.h"
#include "addons/maineditor/effectmulti/EffectSuperClass.h"
#include "addons/maineditor/effectmulti/MultiCommonEffect.h"
#include "addons/maineditor/element/ElementAll.h"
#include "addons/maineditor/element/ElementAllParam.h"
#include "addons/maineditor/tree/PageClipboard.h"
#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace tree_page_creation_test {

using namespace library_test;
using library_test::settle;

namespace {

// Watches which pages exist in a newly made window and whether a page made late catches up with
// its tree. SetUp() saves the core words it will change, makes the window and binds it to the
// core; the tests then change state through the frame or the tree, show an entry and examine the
// page that appears. madePages() looks at the page slots of all three trees, where a null pointer
// means not made yet. The core is shared, so TearDown() destroys the window and writes the saved
// words back.
constexpr short kVoiceTypeBlock = 58;
// The block and parameter numbers that setVoiceType() hands to MAPI_setIndParam(), with the part
// as the third index.
constexpr short kVoiceTypeParam = 2;

// Which of the three trees a page belongs to (0 multi common, 1 part, 2 audio
// input), and its slot there.
using PageSlot = std::pair<int, int>;

// The inherited window() is not used for the checks, because earlier tests may already have made
// pages in it; frame and tree point into fresh and are valid as long as it lives.
class TreePageCreationTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        editAll = readNamed("FEkEditFlag/kAll", 0);
        drumKey = readNamed("00kEditorState/kSelectElement", 0);
        // The part gets voice type 0 before the window exists, so the window starts from a normal
        // voice whatever an earlier test left in the core.
        setVoiceType(kPart, 0);
        fresh = std::make_unique<Window>(false, nullptr, nullptr, nullptr, "ignored", Qt::WindowFlags(0x00100000));
        ASSERT_EQ(fresh->attachMemAPI(&core()), S_OK);
        settle();
        frame = Access::treeAndInfo(*fresh);
        tree = frame->partTree();
    }
    void TearDown() override
    {
        // frame is still null if SetUp() stopped at its assertion, and GoogleTest runs TearDown()
        // even then.
        if (frame) {
            frame->compareMode(false);
            frame->waveLibraryOpen(false);
            frame->arpeggioLibraryOpen(false);
        }
        // The window goes before the core's words are put back, so its trees and pages no longer
        // follow those writes.
        fresh.reset();
        setVoiceType(kPart, 0);
        writeNamed("00kEditorState/kSelectElement", 0, drumKey);
        writeNamed("FEkEditFlag/kAll", 0, editAll);
        LibraryTest::TearDown();
    }

    // Type 0 is the normal voice and 1 the drum voice in these tests. An assertion here ends just
    // this helper and not the calling test, which goes on after a failed write.
    static void setVoiceType(int part, int type)
    {
        ASSERT_EQ(core().MAPI_setIndParam(kVoiceTypeBlock, kVoiceTypeParam, short(part), type, 0,
                                          IMemAPI::EPostAction_Default),
                  S_OK);
        settle();
    }

    // Every page the three trees hold now.
    std::set<PageSlot> madePages() const
    {
        // Asking a tree for a page must not make it, otherwise this survey would fill the very
        // slots it is meant to find empty.
        std::set<PageSlot> made;
        for (int page = 0; page < TreeMultiCommon::PageCount; ++page)
            if (frame->multiCommonTree()->page(TreeMultiCommon::Page(page)))
                made.insert({0, page});
        for (int page = 0; page < TreePart::PageCount; ++page)
            if (tree->page(TreePart::Page(page)))
                made.insert({1, page});
        if (frame->audioInputTree()->effectPage())
            made.insert({2, 0});
        return made;
    }
    QWidget* shownPage() const { return Access::currentPage(*fresh).data(); }
    // The part level of kPart, as the mixer selects it.
    void showPartLevel()
    {
        // Leaves the tree on kPart, which later checks compare with the part a page reports. The
        // two assertions make sure that clicks made next go to the shown tree.
        fresh->selectPartTab(true);
        fresh->selectMultiPart(kPart, true);
        settle();
        ASSERT_TRUE(tree->isShown());
        ASSERT_EQ(tree->part(), kPart);
    }
    QByteArray clipboardBytes(const QString& type) const
    {
        // The clipboard may have no data at all. That and a missing type both come back as an
        // empty array, so callers test for one thing.
        const QMimeData* mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return mime ? mime->data(type) : QByteArray();
    }

    static constexpr int kPart = 5;
    // The shared core's words a test changes, put back after it.
    int editAll = 0;
    int drumKey = 0;
    std::unique_ptr<Window> fresh;
    TreeAndInfo* frame = nullptr;
    TreePart* tree = nullptr;
};

bool coverShown(CEditor* page)
{
    // isVisibleTo() asks whether the label would show if the page did, so the answer does not
    // depend on the window being on screen. A missing page or label counts as no cover.
    return page && page->coverLabel() && page->coverLabel()->isVisibleTo(page);
}

} // namespace

TEST_F(TreePageCreationTest, NoTreePageIsMadeBeforeItsEntryIsFirstShown)
{
    // After the window is made only the page the shown tree shows exists, if any.
    std::set<PageSlot> expected;
    // Whether the window starts with a page depends on the tree it shows first, so the test
    // accepts one, provided it is the part tree's current page. Any other page made at the start
    // makes the sets differ.
    for (int page = 0; page < TreePart::PageCount; ++page)
        if (tree->page(TreePart::Page(page)) && tree->page(TreePart::Page(page)) == tree->currentPage())
            expected.insert({1, page});
    EXPECT_LE(expected.size(), 1u);
    EXPECT_EQ(madePages(), expected);

    showPartLevel();
    // What to do and which slot it should fill. A slot number of -1 means that the page is found
    // out at run time, see the loop below.
    struct Step {
        const char* name;
        std::function<void()> show;
        PageSlot made;
    };
    const auto choose = [this](const char* name) {
        // The literal's pointer is copied into the inner lambda, because the step runs long after
        // choose() has returned.
        return [this, name] { ASSERT_TRUE(frame->choosePage(QString::fromLatin1(name))); };
    };
    // The order matters: choosePage() works on the tree shown at the time. "Effect" therefore
    // stands here twice, once for the part tree and once after setMultiCommon() for the
    // multi-common tree, and opens two different pages.
    const Step steps[] = {
        {"general", choose("General"), {1, TreePart::GeneralPage}},
        {"arpeggiator", choose("Arpeggio"), {1, TreePart::ArpeggiatorPage}},
        {"control set", choose("Control Set"), {1, TreePart::ControlSetPage}},
        {"lfo", choose("LFO"), {1, TreePart::LfoPage}},
        {"effect", choose("Effect"), {1, TreePart::EffectPage}},
        {"oscillator", choose("Oscillator"), {1, TreePart::OscillatorPage}},
        {"filter", choose("Filter"), {1, TreePart::FilterTypePage}},
        {"filter scale", choose("Filter Scale"), {1, TreePart::FilterScalePage}},
        {"amplitude", choose("Amplitude"), {1, TreePart::AmplitudePage}},
        {"amplitude scale", choose("Amplitude Scale"), {1, TreePart::AmplitudeScalePage}},
        {"lfo eq", choose("LFO/EQ"), {1, TreePart::ElementLfoEqPage}},
        {"all elements", choose("Element All"), {1, TreePart::ElementAllPage}},
        {"multi common", [this] { frame->setMultiCommon(); }, {0, -1}},
        {"multi effect", choose("Effect"), {0, TreeMultiCommon::EffectPage}},
        {"master", choose("Master Effect/EQ"), {0, TreeMultiCommon::MasterPage}},
        {"controller", choose("Controller Assign"), {0, TreeMultiCommon::ControllerAssignPage}},
        {"micro tuning", choose("Micro Tuning"), {0, TreeMultiCommon::MicroTuningPage}},
        {"multi name", choose("Multi Name"), {0, TreeMultiCommon::MultiNamePage}},
        {"audio input", [this] { frame->setADvNET(1); }, {2, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.show();
        settle();
        // The multi-common tree shows the page of its marked entry when it is
        // shown; that is the one made then.
        if (step.made.second == -1) {
            for (int page = 0; page < TreeMultiCommon::PageCount; ++page)
                if (CEditor* made = frame->multiCommonTree()->page(TreeMultiCommon::Page(page)))
                    if (made == shownPage())
                        expected.insert({0, page});
        } else {
            // The set takes a slot twice without growing. If showing the multi-common tree already
            // made the controller page, the later "controller" step adds nothing and still
            // matches.
            expected.insert(step.made);
        }
        // Comparing whole sets finds both faults at once: an entry that made no page, and an entry
        // that made a page belonging to another one.
        EXPECT_EQ(madePages(), expected);
        ASSERT_NE(shownPage(), nullptr);
    }
    // All slots of the two larger trees and the single page of the audio-input tree. A page added
    // to an enum without a step above shows up here.
    EXPECT_EQ(madePages().size(), std::size_t(int(TreeMultiCommon::PageCount) + int(TreePart::PageCount) + 1));
}

TEST_F(TreePageCreationTest, APartPageMadeAfterAChangeShowsThatChange)
{
    showPartLevel();
    // Each case changes the tree's state while its page does not exist yet,
    // then shows the page for the first time.
    struct Case {
        const char* name;
        TreePart::Page page;
        std::function<void()> change;
        std::function<void()> show;
        std::function<void(CEditor*)> check;
    };
    // The cases share one window, so a page shown by one case exists for all that follow. Each
    // case needs a page of its own, and a check that could disturb later cases undoes its change
    // first.
    const Case cases[] = {
        {"compare on", TreePart::ControlSetPage, [this] { frame->compareMode(true); },
         [this] { tree->selectPartCommonControlSet->click(); },
         [this](CEditor* page) {
             EXPECT_TRUE(coverShown(page));
             // Switching compare off again proves that the late page is connected to the tree and
             // did not just receive the cover once.
             frame->compareMode(false);
             EXPECT_FALSE(coverShown(page));
         }},
        {"another part", TreePart::ArpeggiatorPage, [this] { frame->setPart(7); },
         [this] { tree->selectPartCommonArpeggiator->click(); },
         [this](CEditor* page) {
             // The part is changed to 7 while the page does not exist, so it can come to the page
             // just through the tree's stored state.
             EXPECT_EQ(qobject_cast<CPartEditor_tollan*>(page)->part(), 7);
             EXPECT_EQ(page->memAPI(), &core());
             frame->setPart(kPart);
         }},
        {"another element", TreePart::FilterTypePage,
         [this] {
             // The oscillator entry moves the tree to the element level, where the element tabs
             // count. The filter page does not exist yet and has to learn the element from the
             // tree.
             tree->selectElementOscillatorPitch->click();
             tree->selectElement4->click();
         },
         [this] { tree->selectElementFilterTypeFEG->click(); },
         [](CEditor* page) {
             auto* element = dynamic_cast<CElementEditor_tollan*>(page);
             ASSERT_NE(element, nullptr);
             EXPECT_EQ(element->part(), kPart);
             // Elements count from 0, so the tab selectElement4 gives 3.
             EXPECT_EQ(element->element(), 3);
         }},
        {"edit mark", TreePart::LfoPage, [] { writeNamed("FEkEditFlag/kAll", 0, 1); },
         [this] { tree->selectPartCommonLFO->click(); },
         [](CEditor* page) {
             EXPECT_FALSE(page->indicator1()->isHidden());
             // The first check shows that the page read the word when it was made, this write that
             // it also follows later changes.
             writeNamed("FEkEditFlag/kAll", 0, 0);
             EXPECT_TRUE(page->indicator1()->isHidden());
         }},
        {"effect selection", TreePart::EffectPage,
         [this] {
             // The record is read first and one word replaced, so the restore changes the effect
             // selection and leaves the rest of the tree as it is. Word 6 holds it here; in the
             // multi-common tree it is word 3.
             SINT32 words[TreePart::kViewStateWords];
             tree->saveViewState(words);
             words[6] = EffectSuperClass::Reverb;
             tree->restoreViewState(words);
         },
         [this] { tree->selectPartCommonEffect->click(); },
         [](CEditor* page) {
             EXPECT_EQ(qobject_cast<EffectSuperClass*>(page)->currentEffect, int(EffectSuperClass::Reverb));
         }},
        {"wave library open", TreePart::ElementAllPage, [this] { frame->waveLibraryOpen(true, 6); },
         [this] { tree->selectNormalElementAll->click(); },
         [this](CEditor* page) {
             auto* all = qobject_cast<ElementAll*>(page);
             ASSERT_NE(all, nullptr);
             // The library was opened for row 6, so the mark is hidden in every row but that one.
             // Checking all rows also catches a page that marks them all.
             for (int row = 0; row < ElementAll::kRowCount; ++row)
                 EXPECT_EQ(all->rows[std::size_t(row)]->openWaveLibraryElement->isHidden(), row != 6) << row;
             frame->waveLibraryOpen(false);
             EXPECT_TRUE(all->rows[6]->openWaveLibraryElement->isHidden());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tree->page(c.page), nullptr);
        c.change();
        settle();
        // The second look is as important as the first: if the change itself made the page, the
        // case would test an ordinary update and not a late start.
        ASSERT_EQ(tree->page(c.page), nullptr);
        c.show();
        settle();
        CEditor* page = tree->page(c.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(shownPage(), page);
        c.check(page);
    }
}

TEST_F(TreePageCreationTest, OnFirstUseTheElementLineStartsAtTheTabOfElementOne)
{
    showPartLevel();
    struct Case {
        const char* name;
        QAbstractButton* entry;
        QWidget* end;
    };
    const Case cases[] = {
        {"oscillator", tree->selectElementOscillatorPitch, tree->selectElementOscillatorPitch},
        {"filter", tree->selectElementFilter, tree->selectElementFilter},
        {"amplitude", tree->selectElementAmplitude, tree->selectElementAmplitude},
        {"lfo eq", tree->selectElementLFOEQ, tree->selectElementLFOEQ},
    };
    // All four lines must begin at this tab, since element one is the marked one on first use. The
    // starting point is its right edge at half height.
    QWidget* tab = tree->selectElement1;
    const QPoint from = tab->mapTo(tree, QPoint(tab->width(), tab->height() / 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.entry->click();
        settle();
        EXPECT_TRUE(tree->selectElement1->isChecked());
        EXPECT_EQ(tree->element(), 0);
        EXPECT_EQ(tree->connectorFrom(), from);
        // The end is one pixel left of the entry and one above its middle; for an entry 17 high
        // that would be (-1, 17 / 2 - 1) = (-1, 7).
        EXPECT_EQ(tree->connectorTo(), c.end->mapTo(tree, QPoint(-1, c.end->height() / 2 - 1)));
    }
}

TEST_F(TreePageCreationTest, WithNoElementTabMarkedNoLineIsDrawn)
{
    showPartLevel();
    // A state the form never leaves: every element tab unmarked.
    for (QAbstractButton* tab : {tree->selectElement1, tree->selectElement2, tree->selectElement3,
                                 tree->selectElement4, tree->selectElement5, tree->selectElement6,
                                 tree->selectElement7, tree->selectElement8}) {
        // Qt does not let the marked button of an auto-exclusive group be unmarked, so the
        // property is taken off for the moment and put back after.
        tab->setAutoExclusive(false);
        tab->setChecked(false);
        tab->setAutoExclusive(true);
    }
    for (QAbstractButton* entry : {static_cast<QAbstractButton*>(tree->selectElementOscillatorPitch),
                                   static_cast<QAbstractButton*>(tree->selectElementFilter),
                                   static_cast<QAbstractButton*>(tree->selectElementAmplitude)}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        entry->click();
        settle();
        // The element level has to be reached all the same; otherwise the missing line would say
        // nothing about the unmarked tabs.
        ASSERT_EQ(tree->level(), 1);
        // No line from the tree's own right edge.
        EXPECT_TRUE(tree->connectorFrom().isNull());
        EXPECT_TRUE(tree->connectorTo().isNull());
    }
}

TEST_F(TreePageCreationTest, APageFirstShownForADrumVoiceHasTheKeyAndTheVoiceType)
{
    showPartLevel();
    // Another page is shown first, so the amplitude page does not exist when the voice turns into
    // a drum voice.
    tree->selectPartCommonGeneral->click();
    setVoiceType(kPart, 1);
    writeNamed("00kEditorState/kSelectElement", 0, 40);
    // The part is set again after type and key are written, so the tree takes up both before the
    // drum entry is clicked.
    frame->setPart(kPart);
    settle();
    ASSERT_TRUE(tree->isDrumVoice());
    ASSERT_EQ(tree->page(TreePart::AmplitudePage), nullptr);
    tree->selectDrumKeyAmplitudeLevelPanAEG->click();
    settle();
    auto* page = dynamic_cast<CElementEditor_tollan*>(tree->page(TreePart::AmplitudePage));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownPage(), page);
    EXPECT_EQ(page->part(), kPart);
    // For a drum voice the page's element number is the drum key: the 40 written above, not an
    // element from 0 to 7.
    EXPECT_EQ(page->element(), 40);
    EXPECT_TRUE(page->voiceTypeFlag());
}

TEST_F(TreePageCreationTest, TheOtherTreesPagesMadeLateTakeCompareEffectAndPart)
{
    // Compare is switched on before either effect page exists, so each must get its cover when it
    // is made.
    frame->compareMode(true);
    // Records restored before either effect page exists.
    SINT32 multiWords[TreeMultiCommon::kViewStateWords];
    frame->multiCommonTree()->saveViewState(multiWords);
    multiWords[3] = EffectSuperClass::Reverb;
    frame->multiCommonTree()->restoreViewState(multiWords);
    // The audio-input tree's record is a single word, the effect selection, so the address of one
    // variable is enough.
    const SINT32 audioWord = EffectSuperClass::InsertionB;
    frame->audioInputTree()->restoreViewState(&audioWord);
    // Restoring a record must store the selection without making the page; if it did make one,
    // nothing below would test a late page.
    ASSERT_EQ(frame->multiCommonTree()->effectPage(), nullptr);
    ASSERT_EQ(frame->audioInputTree()->effectPage(), nullptr);

    frame->setMultiCommon();
    ASSERT_TRUE(frame->choosePage(QStringLiteral("Effect")));
    settle();
    MultiCommonEffect* multi = frame->multiCommonTree()->effectPage();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(shownPage(), multi);
    EXPECT_EQ(multi->currentEffect, int(EffectSuperClass::Reverb));
    EXPECT_EQ(multi->memAPI(), &core());
    EXPECT_TRUE(coverShown(multi));

    frame->setADvNET(2);
    settle();
    ADvNetEffect* audio = frame->audioInputTree()->effectPage();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(shownPage(), audio);
    EXPECT_EQ(audio->currentEffect, int(EffectSuperClass::InsertionB));
    // setADvNET() counts the audio parts from 1 and the page from 0, so 2 becomes 1.
    EXPECT_EQ(audio->part(), 1);
    EXPECT_EQ(audio->memAPI(), &core());
    EXPECT_TRUE(coverShown(audio));
    frame->compareMode(false);
    EXPECT_FALSE(coverShown(audio));
}

TEST_F(TreePageCreationTest, CopyAndPasteOfPagesNeverShownMatchTheShownPages)
{
    showPartLevel();
    // The common tab: its marked entry's page is shown, the four others never are.
    tree->selectNormalPartCommon->click();
    settle();
    // Kind 0 is the copy of the whole common tab. Its five pages are the unit of both copies
    // compared in this test.
    ASSERT_EQ(tree->copyKind(), 0);
    const QList<TreePart::Page> common = tree->copyPages();
    ASSERT_EQ(common.size(), 5);
    std::set<TreePart::Page> unmade;
    for (TreePart::Page page : common)
        if (!tree->page(page))
            unmade.insert(page);
    // One page of the five is on screen and four are not made. Those four are the ones copy and
    // paste have to manage without leaving them behind.
    ASSERT_EQ(unmade.size(), 4u);
    const QString type = tree->copyMimeType();
    ASSERT_FALSE(type.isEmpty());

    const char* const sendName = "FEkMultiPartParam8/kReverbSend";
    const int send = readNamed(sendName, kPart);
    const char* const typeName = "FE00kVoiceInsertionBlockParam16/kTypeIndex";
    const int insertion = readNamed(typeName, kPart);
    // Emptied before each copy, so a copy that writes nothing cannot pass with bytes left from
    // earlier.
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    tree->copyPage();
    const QByteArray unshown = clipboardBytes(type);
    ASSERT_FALSE(unshown.isEmpty());
    for (TreePart::Page page : unmade)
        EXPECT_EQ(tree->page(page), nullptr) << page;

    // A paste through the same temporary pages writes the values back.
    writeNamed(sendName, kPart, send == 0 ? 1 : 0);
    writeNamed(typeName, kPart, insertion == 0 ? 1 : 0);
    tree->pastePage();
    settle();
    EXPECT_EQ(readNamed(sendName, kPart), send);
    EXPECT_EQ(readNamed(typeName, kPart), insertion);
    for (TreePart::Page page : unmade)
        EXPECT_EQ(tree->page(page), nullptr) << page;

    // Every page shown once, the same copy gives the same bytes.
    for (QAbstractButton* entry : {tree->selectPartCommonGeneral, tree->selectPartCommonArpeggiator,
                                   tree->selectPartCommonControlSet, tree->selectPartCommonLFO,
                                   tree->selectPartCommonEffect})
        entry->click();
    // No settle() is needed before this: a click on an entry has to make its page at once.
    for (TreePart::Page page : common)
        ASSERT_NE(tree->page(page), nullptr) << page;
    // Clicking the entries may change what a copy covers, so the common tab is chosen again and
    // the kind checked. The paste has put the two changed values back, so both copies read the
    // same core state and their bytes can be compared.
    tree->selectNormalPartCommon->click();
    ASSERT_EQ(tree->copyKind(), 0);
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    tree->copyPage();
    EXPECT_EQ(clipboardBytes(type).toHex(), unshown.toHex());
}

} // namespace tree_page_creation_test
