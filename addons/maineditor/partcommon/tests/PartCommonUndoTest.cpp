// The part common pages' actions that change several values at once (the user
// LFO templates, the random pattern with its slope, the arpeggio slot paste) on
// the real editor core: each is one undo step, and one undo brings every value
// it changed back; one redo does the action again.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace partcommon_test;

namespace {

constexpr int kUndoLfoPart = 3;
constexpr int kUndoArpPart = 9;
constexpr int kUndoArpSlot = 4;
// Far from every template's and the seeded random pattern's steps.
constexpr int kUndoStepStart = 10;
// The part's voice type: 0 normal, 1 drum.
constexpr short kUndoVoiceTypeBlock = 58;
constexpr short kUndoVoiceTypeParam = 2;

// A value the action changes, with the value it starts from.
struct UndoStart {
    const TMemProxy_tollan* proxy;
    int value;
};

// The pages the actions run on, made for the row's mode.
struct UndoPages {
    std::unique_ptr<PartCommonLFO> lfo;
    std::unique_ptr<PartCommonArpeggiator> arp;
};

struct UndoCase {
    const char* action;
    int mode;
    // Readies the action; gives the values it changes and where they start.
    std::function<QList<UndoStart>(UndoPages&)> prepare;
    std::function<void(UndoPages&)> act;
};

maineditor_test::EditorCore& undoEditor() {
    return *shared().editor;
}

VornIMemAPI_tollan& undoCore() {
    return *shared().editor->core;
}

int undoRead(const TMemProxy_tollan* proxy) {
    return undoEditor().read(proxy->block, proxy->parameter, proxy->channel);
}

void undoWrite(const TMemProxy_tollan* proxy, int value) {
    ASSERT_EQ(undoEditor().write(proxy->block, proxy->parameter, proxy->channel, value), S_OK);
}

// The sixteen steps at their start and, for the random pattern, the slope.
QList<UndoStart> lfoStarts(UndoPages& pages, bool withSlope, int slope) {
    QList<UndoStart> starts;
    for (const CSimpleNotifier_tollan* step : pages.lfo->userLfo->notifiers())
        starts.append({step, kUndoStepStart});
    if (withSlope) starts.append({pages.lfo->lfoSlope, slope});
    return starts;
}

UndoCase lfoTemplate(const char* action, COnOffButton_tollan* Ui_PartCommonLFO::*button) {
    return {action, 0, [](UndoPages& pages) { return lfoStarts(pages, false, 0); },
            [button](UndoPages& pages) { (pages.lfo.get()->*button)->click(); }};
}

// The slot's three values are copied from one setting and pasted over another.
QList<UndoStart> arpPasteStarts(UndoPages& pages) {
    PartCommonArpeggiator& page = *pages.arp;
    const TMemProxy_tollan* tab = page.btnArp1;
    page.btnArp1->setChecked(false);
    undoWrite(tab, kUndoArpSlot);
    settle();
    undoWrite(page.sfTypeNotifier, 1234);
    undoWrite(page.dialVeloRate, 100);
    undoWrite(page.dialGateTime, 28);
    settle();
    page.copy();
    return {{page.sfTypeNotifier, 3}, {page.dialVeloRate, 64}, {page.dialGateTime, 64}};
}

const std::vector<UndoCase>& undoCases() {
    static const std::vector<UndoCase> cases = {
        lfoTemplate("user LFO template all 0", &Ui_PartCommonLFO::templateAll0),
        lfoTemplate("user LFO template all -64", &Ui_PartCommonLFO::templateAllMinus64),
        lfoTemplate("user LFO template all 63", &Ui_PartCommonLFO::templateAll63),
        lfoTemplate("user LFO template saw up", &Ui_PartCommonLFO::templateSawup),
        lfoTemplate("user LFO template saw down", &Ui_PartCommonLFO::templateSawdown),
        lfoTemplate("user LFO template even step", &Ui_PartCommonLFO::templateEvenstep),
        lfoTemplate("user LFO template odd step", &Ui_PartCommonLFO::templateOddstep),
        {"user LFO template random: steps and slope", 0,
         [](UndoPages& pages) {
             // The seed draws slope 1: the start is another.
             pages.lfo->userLfo->setRandomSeed(5);
             return lfoStarts(pages, true, 3);
         },
         [](UndoPages& pages) { pages.lfo->templateRandom->click(); }},
        {"arpeggio slot paste", 1, arpPasteStarts, [](UndoPages& pages) { pages.arp->paste(); }},
    };
    return cases;
}

// The pages of a normal voice, whatever voice type earlier tests left the part.
UndoPages makeUndoPages(int mode) {
    UndoPages pages;
    const int part = mode == 0 ? kUndoLfoPart : kUndoArpPart;
    EXPECT_EQ(undoEditor().write(kUndoVoiceTypeBlock, kUndoVoiceTypeParam, short(part), 0), S_OK);
    settle();
    if (mode == 0) {
        pages.lfo = std::make_unique<PartCommonLFO>(shared().window.get());
        pages.lfo->setMemAPI(&undoCore());
        pages.lfo->setPart(kUndoLfoPart);
        pages.lfo->setVoiceTypeFlag(false);
    } else {
        pages.arp = std::make_unique<PartCommonArpeggiator>(shared().window.get());
        pages.arp->setMemAPI(&undoCore());
        pages.arp->setPart(kUndoArpPart);
        pages.arp->setVoiceTypeFlag(false);
    }
    settle();
    return pages;
}

class PartCommonUndoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startShared(); }
    void TearDown() override {
        page_test::setMode(1);
        settle();
    }
};

} // namespace

TEST_F(PartCommonUndoTest, EachMultiValueActionIsOneUndoStepForAllItsValues) {
    for (const UndoCase& row : undoCases()) {
        SCOPED_TRACE(row.action);
        page_test::setMode(row.mode);
        UndoPages pages = makeUndoPages(row.mode);
        const QList<UndoStart> starts = row.prepare(pages);
        for (const UndoStart& start : starts)
            undoWrite(start.proxy, start.value);
        settle();
        for (const UndoStart& start : starts)
            ASSERT_EQ(undoRead(start.proxy), start.value);
        undoCore().MAPI_flushUndoBuffers();

        row.act(pages);
        settle();
        QList<int> after;
        for (qsizetype i = 0; i < starts.size(); ++i) {
            after.append(undoRead(starts.at(i).proxy));
            EXPECT_NE(after.at(i), starts.at(i).value) << "value " << i << " not changed by the action";
        }
        EXPECT_EQ(undoCore().undoStackSize(), 1);

        ASSERT_EQ(undoCore().MAPI_performUndoRedo(true), S_OK);
        settle();
        for (qsizetype i = 0; i < starts.size(); ++i)
            EXPECT_EQ(undoRead(starts.at(i).proxy), starts.at(i).value) << "value " << i << " after one undo";
        EXPECT_EQ(undoCore().undoStackSize(), 0);

        ASSERT_EQ(undoCore().MAPI_performUndoRedo(false), S_OK);
        settle();
        for (qsizetype i = 0; i < starts.size(); ++i)
            EXPECT_EQ(undoRead(starts.at(i).proxy), after.at(i)) << "value " << i << " after one redo";
        undoCore().MAPI_flushUndoBuffers();
    }
}
