// The control set page on the shared editor core and window: what it shows and
// hides by destination, voice type, mode and control-change receive, the depth
// graphs' shapes and scales, the reloads, the paste exclusions and a page copy
// as the part tree makes it. Its form on a bare frame comes first.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/shell/tests/CaptionStateCheck.h"

#include "addons/maineditor/partcommon/PartCommonControlSet.h"
#include "addons/maineditor/tree/TreePart.h"
#include "framework/memapi/SimpleNotifier.h"

#include "framework/utilities/tests/ContrastRatio.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTranslator>

#include <tuple>

using namespace partcommon_test;

namespace {

// Inheriting the Ui class makes the form's widgets direct members, and setupUi runs in the
// constructor. A test can therefore check the layout and texts with none of the real page's logic,
// memory link or part number involved.
class PartCommonControlSetFormFrame : public CBgFrame_tollan, public Ui::PartCommonControlSet {
public:
    PartCommonControlSetFormFrame() : CBgFrame_tollan(nullptr, nullptr) { setupUi(this); }
};

// Records the source strings that retranslateUi asks for, in the order it asks. Returning a null
// string tells Qt that this translator has no entry, so the widgets still get their source text
// and the form behaves as it would untranslated.
class PartCommonControlSetRecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        // The context filter keeps out strings that other classes translate while this translator
        // is installed. Without it the exact count and the fixed indexes in the test would shift.
        if (QByteArray(context) == "PartCommonControlSet") seen.append(QString::fromUtf8(source));
        return {};
    }
    // No translation file is loaded, so the base class would report itself empty. This one answers
    // from code and has to count as filled.
    bool isEmpty() const override { return false; }
    // Mutable because translate is const in QTranslator, yet has to append here.
    mutable QStringList seen;
};

// Walks the children depth first: a widget's name goes in, then those of its descendants, before
// the next sibling. Objects that are not widgets, and widgets without a name, are passed over
// together with everything below them.
void partCommonControlSetNames(const QObject& parent, QStringList& names) {
    for (const QObject* child : parent.children())
        if (!child->objectName().isEmpty() && child->isWidgetType()) {
            names << child->objectName();
            partCommonControlSetNames(*child, names);
        }
}

// The names follow the form's own child order, which the first form test compares directly. They
// are also lookup keys for findChild, so a spelling such as "voluceBtn" has to match the object
// name exactly.
const QStringList& receiveSwitchNames() {
    static const QStringList names = {"programChangebtn", "bankSelectBtn", "pitchBandBtn", "chAfterTouchBtn",
                                      "ctrlChangeBtn",    "voluceBtn",     "panBtn",       "mWBtn",
                                      "sustainBtn",       "fc1Btn",        "fc2Btn",       "fsBtn",
                                      "rBBtn",            "akn1Btn",       "akn2Btn",      "asw1Btn",
                                      "asw2Btn",          "bcBtn"};
    return names;
}

} // namespace

TEST(PartCommonControlSetForm, WidgetsComeInTheirOrderWithTheirAddresses) {
    PartCommonControlSetFormFrame page;
    EXPECT_EQ(page.objectName(), QStringLiteral("PartCommonControlSet"));
    QStringList names;
    partCommonControlSetNames(page, names);
    // Fatal on purpose: the slices and indexes below mean nothing if a widget was added or lost.
    ASSERT_EQ(names.size(), 86);
    // Index 0 holds another widget, so the eighteen switches take indexes 1 to 18.
    EXPECT_EQ(names.mid(1, 18), receiveSwitchNames());
    // The first depth group keeps its own order; the others put the fader second.
    const int first = names.indexOf("depthGraph1");
    EXPECT_EQ(names.mid(first, 6), (QStringList{"depthGraph1", "depthLabelFrame1", "depthLabelLeft1",
                                                "depthLabelCenter1", "depthLabelRight1", "controllerSetDepthSlider1"}));
    const int second = names.indexOf("depthGraph2");
    EXPECT_EQ(names.mid(second, 6), (QStringList{"depthGraph2", "controllerSetDepthSlider2", "depthLabelFrame2",
                                                 "depthLabelLeft2", "depthLabelCenter2", "depthLabelRight2"}));
    EXPECT_EQ(page.depthGraph6->geometry(), QRect(18 + 326, 201 + 103, 113, 76));
    // The buttons keep the first of their eight addresses; the rest go to their notifiers.
    EXPECT_EQ(page.elementSW1->namedAddress(), QStringLiteral("FE00kVoiceElementParam8/kControlBox1Sw"));
    // The form leaves the axis labels blank. Their numbers depend on the control source and come
    // from the page's changedControlSource functions.
    EXPECT_TRUE(page.depthLabelLeft3->text().isEmpty());
}

TEST(PartCommonControlSetForm, RetranslateGivesSwitchesThenSetsThenFaders) {
    PartCommonControlSetFormFrame page;
    PartCommonControlSetRecordingTranslator translator;
    // Installed after the form is built, so the texts asked for during setupUi are not recorded
    // and the explicit retranslateUi call below supplies the list.
    QCoreApplication::installTranslator(&translator);
    page.retranslateUi(&page);
    QCoreApplication::removeTranslator(&translator);
    const QStringList& seen = translator.seen;
    // Eighteen switch addresses, six strings for each of six controller sets, and six fader
    // addresses make 60. A second retranslation during the recording would double this and fail
    // here.
    ASSERT_EQ(seen.size(), 18 + 6 * 6 + 6);
    EXPECT_EQ(seen[0], QStringLiteral("FEkMultiPartParam8/kReceiveProgramChange"));
    EXPECT_EQ(seen[17], QStringLiteral("FEkMultiPartParam8/kReceiveBc"));
    const QString v = QStringLiteral("FEkVoiceCommonParam8/");
    // Set 1 takes indexes 18 to 23. Its depth address comes up twice, around the source,
    // destination and number format, and the element switch ends the group with eight addresses
    // joined by semicolons in one string.
    EXPECT_EQ(seen.mid(18, 6), (QStringList{v + "kControllerSet1Depth", v + "kControllerSet1Source",
                                            v + "kControllerSet1Destination", "%.0f", v + "kControllerSet1Depth",
                                            QStringLiteral(
                                                "FE00kVoiceElementParam8/kControlBox1Sw;FE01kVoiceElementParam8/kControlBox1Sw;"
                                                "FE02kVoiceElementParam8/kControlBox1Sw;FE03kVoiceElementParam8/kControlBox1Sw;"
                                                "FE04kVoiceElementParam8/kControlBox1Sw;FE05kVoiceElementParam8/kControlBox1Sw;"
                                                "FE06kVoiceElementParam8/kControlBox1Sw;FE07kVoiceElementParam8/kControlBox1Sw")}));
    // The faders follow the sets, so set 1 is at 18 + 36 + 1 - 1 = 54 and set 6 at 59, the last
    // entry.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(seen[18 + 36 + n - 1], v + QStringLiteral("kControllerSet%1Depth").arg(n));
}

namespace {

// Each test gets a fresh page, but the core and window behind it are shared with other tests.
// Values written to the core outlive the page, which is why tests set the state they depend on and
// put back the mode and system values they change.
class PartCommonControlSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }

    // Mode 1 is multi mode and 0 voice mode. It is set before the page exists, so the page starts
    // in a known mode. The page must also be shown, since the tests count switches with isVisible,
    // which is false under a hidden parent.
    void SetUp() override {
        setMode(1);
        page = makeControlSetPage(0, false);
        page->show();
        settle();
    }
    // The page goes first, so it no longer reacts when the mode is put back to multi for whatever
    // uses the shared core next.
    void TearDown() override {
        page.reset();
        setMode(1);
        settle();
    }

    static maineditor_test::EditorCore& editor() { return *shared().editor; }

    // Attaches the core, then sets the part and voice type, and settles last so that the caller
    // receives a page that has taken in all three.
    static std::unique_ptr<PartCommonControlSet> makeControlSetPage(int part, bool drum) {
        auto result = std::make_unique<PartCommonControlSet>(shared().window.get());
        result->setMemAPI(shared().editor->core);
        result->setPart(part);
        result->setVoiceTypeFlag(drum);
        settle();
        return result;
    }
    // A failed ASSERT in a helper like this ends the helper, not the calling test. The failure is
    // still recorded, but the test goes on.
    void setMode(int mode) {
        ASSERT_EQ(editor().write(kEditorStateBlock, kEditorStateMode, 0, mode), S_OK);
        settle();
    }
    // Writes to the core at the widget's own block, parameter and channel instead of operating the
    // widget. The page then has to learn of the value through the core's notification, which
    // settle gives time to arrive.
    void writeAt(const TMemProxy_tollan* proxy, int value) {
        ASSERT_EQ(editor().write(proxy->block, proxy->parameter, proxy->channel, value), S_OK);
        settle();
    }
    int readAt(const TMemProxy_tollan* proxy) const {
        return editor().read(proxy->block, proxy->parameter, proxy->channel);
    }
    // Notifiers are found by their named address, not an object name. The result is null when none
    // matches, so callers assert on it before use.
    CSimpleNotifier_tollan* notifierFor(const QString& address) const {
        for (CSimpleNotifier_tollan* notifier : page->findChildren<CSimpleNotifier_tollan*>())
            if (notifier->namedAddress() == address) return notifier;
        return nullptr;
    }
    QList<QWidget*> receiveSwitches() const {
        QList<QWidget*> switches;
        for (const QString& name : receiveSwitchNames())
            switches << page->findChild<QWidget*>(name);
        return switches;
    }
    int shownSwitches() const {
        int shown = 0;
        for (QWidget* widget : receiveSwitches())
            shown += widget->isVisible() ? 1 : 0;
        return shown;
    }

    // The window is also the page's Qt parent. Destroying the page through this pointer removes it
    // from the window's children, so it is not deleted twice, provided the page goes before the
    // window.
    std::unique_ptr<PartCommonControlSet> page;
};

} // namespace

TEST_F(PartCommonControlSetTest, ElementSwitchesFollowDestinationAndVoiceType) {
    struct Case {
        int destination;
        bool drum;
        bool shown;
    };
    // Destinations 41 and 68 are the ends of the range that shows the element switches, with 40
    // and 69 just outside. A drum voice hides them even at 50. The last case repeats 50 with a
    // normal voice, so there the voice type alone has to bring them back.
    const Case cases[] = {{40, false, false}, {41, false, true}, {68, false, true},
                          {69, false, false}, {50, true, false}, {50, false, true}};
    const auto destinations = page->destinations();
    const std::array<QWidget*, 6> switches = {page->elementSW1, page->elementSW2, page->elementSW3,
                                              page->elementSW4, page->elementSW5, page->elementSW6};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << (c.drum ? " drum" : " normal"));
        page->setVoiceTypeFlag(c.drum);
        for (CVPopup_tollan* destination : destinations)
            writeAt(destination, c.destination);
        for (int set = 0; set < 6; ++set) {
            // Confirms that the pop-up took the written value, so a wrong visibility below points
            // to the rule and not to a lost write.
            ASSERT_EQ(destinations[std::size_t(set)]->value(), c.destination);
            EXPECT_EQ(switches[std::size_t(set)]->isVisible(), c.shown) << set + 1;
        }
        EXPECT_EQ(caption_state::report(*page, "PartCommonControlSet"), "");
    }
}

TEST_F(PartCommonControlSetTest, ReceiveSwitchesFollowModeControlChangeAndVoiceType) {
    struct Case {
        bool voice;
        bool drum;
        int controlChange;
        int shown;
        bool sustain;
    };
    // In multi mode, control change off leaves 4 switches and on gives all 18. A drum voice loses
    // sustain, hence 17, but still shows 4 with control change off. Voice mode shows none, even
    // with control change on.
    const Case cases[] = {{false, false, 0, 4, false}, {false, false, 1, 18, true}, {false, true, 1, 17, false},
                          {false, true, 0, 4, false},  {true, false, 1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voice << c.drum << c.controlChange);
        setMode(c.voice ? 0 : 1);
        page->setVoiceTypeFlag(c.drum);
        writeAt(page->ctrlChangeBtn, c.controlChange);
        EXPECT_EQ(shownSwitches(), c.shown);
        EXPECT_EQ(page->sustainBtn->isVisible(), c.sustain);
        // The mode's picture, in the state that names what is shown and nothing hidden.
        EXPECT_TRUE(caption_state::shownPicture(*page, "PartCommonControlSet")
                        .startsWith(QLatin1String(c.voice ? "editor/nbqe_bak_voi_controlset" : "editor/nbqe_bak_controlset")))
            << caption_state::shownPicture(*page, "PartCommonControlSet").toStdString();
        EXPECT_EQ(caption_state::report(*page, "PartCommonControlSet"), "");
    }
}

TEST_F(PartCommonControlSetTest, ControlChangeOnShowsTheControllerSwitchesAtOnce) {
    writeAt(page->ctrlChangeBtn, 0);
    ASSERT_EQ(shownSwitches(), 4);
    // The user's switch, without the model's answer: its toggled signal alone.
    page->ctrlChangeBtn->setChecked(true);
    EXPECT_EQ(shownSwitches(), 18);
    // Brings the core into step with the button and leaves the switch on.
    writeAt(page->ctrlChangeBtn, 1);
}

TEST_F(PartCommonControlSetTest, SourcesShapeTheDepthGraphs) {
    struct Case {
        int source;
        int type;
        const char* left;
        const char* centre;
        const char* right;
        int leftAlignment;
    };
    // The sources sit on the edges of the ranges: 0 and 5 give type 0, 6 and 11 type 1, and 12 and
    // -1 type 2. The alignments are Qt flags: 0x81 is vertical centre (0x80) plus left (0x01), and
    // 0x85 adds horizontal centre (0x04).
    const Case cases[] = {{5, 0, "-64", "0", "+63", 0x81}, {6, 1, "0", "64", "127", 0x85},
                          {12, 2, "0", "64", "127", 0x85}, {-1, 2, "0", "64", "127", 0x85},
                          {0, 0, "-64", "0", "+63", 0x81}, {11, 1, "0", "64", "127", 0x85}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(PartCommonControlSet::graphTypeForSource(c.source), c.type);
        // Called directly, so the graph and labels are checked without the pop-up or the core
        // taking part.
        page->changedControlSource4(c.source);
        EXPECT_EQ(page->depthGraph4->graphType(), c.type);
        EXPECT_EQ(page->depthLabelLeft4->text(), QString::fromLatin1(c.left));
        EXPECT_EQ(page->depthLabelCenter4->text(), QString::fromLatin1(c.centre));
        EXPECT_EQ(page->depthLabelRight4->text(), QString::fromLatin1(c.right));
        EXPECT_EQ(int(page->depthLabelLeft4->alignment()), c.leftAlignment);
        EXPECT_EQ(int(page->depthLabelRight4->alignment()), 0x83);
    }
    // Through the model: the source pop-up's change reaches its own set only.
    writeAt(page->controlSource2, 5);
    writeAt(page->controlSource2, 6);
    EXPECT_EQ(page->depthGraph2->graphType(), 1);
    EXPECT_EQ(page->depthLabelRight2->text(), QStringLiteral("127"));
    // The fader drives its graph's depth.
    writeAt(page->controllerSetDepthSlider2, 100);
    EXPECT_EQ(page->depthGraph2->depth(), 100);
}

// The depth graphs' axis numbers read on the dark page in letters 7 pixels
// high, and nothing else is drawn where they stand: not the "Depth" under the
// fader beside "+63" and "127".
TEST_F(PartCommonControlSetTest, TheDepthGraphsNumbersReadClearOfTheirNeighbours) {
    page->show();
    QList<CLabelDisplay_tollan*> labels;
    for (int n = 1; n <= 6; ++n)
        for (const char* kind : {"Left", "Center", "Right"})
            labels << page->findChild<CLabelDisplay_tollan*>(QStringLiteral("depthLabel%1%2").arg(QLatin1String(kind)).arg(n));
    // These two sources bring up both sets of axis numbers: 5 gives -64, 0 and +63, and 6 gives 0,
    // 64 and 127.
    for (int source : {5, 6}) {
        for (void (PartCommonControlSet::*change)(int) :
             {&PartCommonControlSet::changedControlSource1, &PartCommonControlSet::changedControlSource2,
              &PartCommonControlSet::changedControlSource3, &PartCommonControlSet::changedControlSource4,
              &PartCommonControlSet::changedControlSource5, &PartCommonControlSet::changedControlSource6})
            (page.get()->*change)(source);
        settle();
        const QImage drawn = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (CLabelDisplay_tollan* label : labels) {
            ASSERT_NE(label, nullptr);
            SCOPED_TRACE(qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
            // The label's rectangle is mapped to page coordinates because the picture is of the
            // whole page, so neighbours painted into the box are measured too.
            const QRect box(label->mapTo(page.get(), QPoint(0, 0)), label->size());
            const tollan_test::DrawnText read = tollan_test::textIn(drawn, box);
            // 4.5 to 1 is the WCAG AA minimum contrast for normal text.
            EXPECT_GE(read.contrast, 4.5);
            EXPECT_GE(read.ink.height(), 7);
        }
    }
    // Without the numbers their boxes show the bare page: no other text reaches into them.
    for (CLabelDisplay_tollan* label : labels)
        label->hide();
    const QImage bare = page->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (CLabelDisplay_tollan* label : labels) {
        SCOPED_TRACE(qPrintable(label->objectName()));
        // A hidden widget keeps its position and size, so the same boxes can be examined after the
        // labels are gone.
        const QRect box(label->mapTo(page.get(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(tollan_test::textIn(bare, box).ink.isEmpty());
    }
}

TEST_F(PartCommonControlSetTest, SystemAndInsertionChangesReloadThePopups) {
    // A reload replaces a pop-up's text, so a marker that survives shows that no reload took
    // place.
    const QString marker = QStringLiteral("stale");
    for (CVPopup_tollan* source : page->sources())
        source->setText(marker);
    for (CVPopup_tollan* destination : page->destinations())
        destination->setText(marker);
    CSimpleNotifier_tollan* ribbon = notifierFor(QStringLiteral("00kSystemParam8/kRbControlNumber"));
    ASSERT_NE(ribbon, nullptr);
    const int ribbonBefore = readAt(ribbon);
    // Picks a value different from the current one, so the write is a change: 20 becomes 21,
    // anything else becomes 20.
    writeAt(ribbon, ribbonBefore == 20 ? 21 : 20);
    for (CVPopup_tollan* source : page->sources())
        EXPECT_NE(source->text(), marker) << source->objectName().toStdString();
    // The ribbon's controller number concerns the sources, so the destinations must keep their
    // marker.
    for (CVPopup_tollan* destination : page->destinations())
        EXPECT_EQ(destination->text(), marker) << destination->objectName().toStdString();
    writeAt(ribbon, ribbonBefore);

    // Insertion B's type: the destinations reload and the rule runs again.
    for (CVPopup_tollan* destination : page->destinations())
        writeAt(destination, 50);
    // Destination 50 with a normal voice calls for this switch to be shown. Hiding it by hand
    // means it can reappear only if the visibility rule runs again after the type change.
    page->elementSW3->hide();
    CSimpleNotifier_tollan* typeB = notifierFor(QStringLiteral("FE01kVoiceInsertionBlockParam16/kTypeIndex"));
    ASSERT_NE(typeB, nullptr);
    // The marker is set again after the writes of 50, since those may have replaced the text.
    for (CVPopup_tollan* destination : page->destinations())
        destination->setText(marker);
    const int typeBefore = readAt(typeB);
    writeAt(typeB, typeBefore == 1 ? 2 : 1);
    for (CVPopup_tollan* destination : page->destinations())
        EXPECT_NE(destination->text(), marker) << destination->objectName().toStdString();
    EXPECT_TRUE(page->elementSW3->isVisible());
    writeAt(typeB, typeBefore);
}

TEST_F(PartCommonControlSetTest, PasteLeavesTheReceiveSwitchesAlone) {
    QStringList addresses;
    for (QWidget* widget : receiveSwitches())
        addresses << dynamic_cast<TMemProxy_tollan*>(widget)->namedAddress();
    const QStringList excluded = page->pasteExcludeList();
    EXPECT_EQ(excluded.size(), 18);
    // Compared as sets because the orders differ: bank select is second among the widgets but
    // fifth in the exclusion list. The size check above catches duplicates that a set would hide.
    EXPECT_EQ(QSet<QString>(excluded.begin(), excluded.end()), QSet<QString>(addresses.begin(), addresses.end()));
    EXPECT_EQ(excluded.first(), QStringLiteral("FEkMultiPartParam8/kReceiveProgramChange"));
    EXPECT_EQ(excluded[4], QStringLiteral("FEkMultiPartParam8/kReceiveBankSelect"));
    EXPECT_EQ(excluded.last(), QStringLiteral("FEkMultiPartParam8/kReceiveSustainSostenute"));
    // Copying leaves nothing out, so it is the paste that holds the receive switches back.
    EXPECT_TRUE(page->copyExcludeList().isEmpty());
}

TEST_F(PartCommonControlSetTest, PageCopyCarriesBothInsertionTypes) {
    // Through the part tree's own reader and writer of a page's settings.
    CSimpleNotifier_tollan* typeA = notifierFor(QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex"));
    CSimpleNotifier_tollan* typeB = notifierFor(QStringLiteral("FE01kVoiceInsertionBlockParam16/kTypeIndex"));
    ASSERT_NE(typeA, nullptr);
    ASSERT_NE(typeB, nullptr);
    // The part has to be chosen before the writes, because the proxies take their channel from it
    // and the values 3, 5 and 7 belong to part 4.
    page->setPart(4);
    settle();
    writeAt(typeA, 3);
    writeAt(typeB, 5);
    writeAt(page->controlSource1, 7);
    NS_MainEditor_tollan::PageClipboardRecord copied;
    TreePart::recordParameters(page.get(), copied, page->copyExcludeList(), shared().editor->core);
    ASSERT_TRUE(copied.contains(QStringLiteral("FE00kVoiceInsertionBlockParam16/kTypeIndex")));
    ASSERT_TRUE(copied.contains(QStringLiteral("FE01kVoiceInsertionBlockParam16/kTypeIndex")));
    // The page listens to this system setting, but it must not travel with a copied page.
    EXPECT_FALSE(copied.contains(QStringLiteral("00kSystemParam8/kRbControlNumber")));

    page->setPart(6);
    settle();
    // Part 6 gets types 1 and 2 first, so reading 3 and 5 afterwards can only come from the paste.
    writeAt(typeA, 1);
    writeAt(typeB, 2);
    TreePart::writeParameters(page.get(), copied, page->pasteExcludeList(), shared().editor->core);
    settle();
    EXPECT_EQ(readAt(typeA), 3);
    EXPECT_EQ(readAt(typeB), 5);
    EXPECT_EQ(readAt(page->controlSource1), 7);
    // Shows that the values above were read from part 6 and not from part 4, where they were first
    // written.
    EXPECT_EQ(typeA->channel, 6);
}
