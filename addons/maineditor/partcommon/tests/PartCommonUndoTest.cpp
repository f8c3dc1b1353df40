// The part common pages' actions that change several values at once (the user
// LFO templates, the random pattern with its slope, the arpeggio slot paste, an
// insertion effect type with its parameters) on the real editor core: each is
// one undo step, and one undo brings every value it changed back; one redo does
// the action again.
#include "PartCommonGeneralTestSupport.h"

#include "addons/maineditor/effectmulti/EffectPartInsertion.h"
#include "addons/maineditor/partcommon/PartCommonArpeggiator.h"
#include "addons/maineditor/partcommon/PartCommonEffect.h"
#include "addons/maineditor/partcommon/PartCommonLFO.h"
#include "console/VornIMemAPI.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace partcommon_test;

namespace {

// Parts the program's other tests leave alone: what a row leaves there stays.
constexpr int kUndoLfoPart = 12;
constexpr int kUndoArpPart = 13;
constexpr int kUndoEffectPart = 14;
// An insertion type whose parameters the next type sets otherwise.
constexpr int kUndoEffectTypeStart = 5;
constexpr int kUndoArpSlot = 4;
// Far from every template's and the seeded random pattern's steps.
constexpr int kUndoStepStart = 10;
// The part's voice type: 0 normal, 1 drum.
constexpr short kUndoVoiceTypeBlock = 58;
constexpr short kUndoVoiceTypeParam = 2;

// A value of the action, with the value it starts from; the action changes it
// for sure, or may leave it (a parameter that the new type sets to the same).
struct UndoStart {
    const TMemProxy_tollan* proxy;
    int value;
    bool changes = true;
};

// The pages the actions run on.
enum class UndoPage { Lfo, Arpeggiator, Effect };

struct UndoPages {
    std::unique_ptr<PartCommonLFO> lfo;
    std::unique_ptr<PartCommonArpeggiator> arp;
    std::unique_ptr<PartCommonEffect> effect;
};

struct UndoCase {
    const char* action;
    int mode;
    UndoPage page;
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
    return {action, 0, UndoPage::Lfo, [](UndoPages& pages) { return lfoStarts(pages, false, 0); },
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

// The type and the parameters its undo list names, each parameter off its
// default for the starting type.
QList<UndoStart> effectTypeStarts(UndoPages& pages) {
    CVPopup_tollan* type = pages.effect->insertionArea->insertionEffectAType;
    undoWrite(type, kUndoEffectTypeStart);
    settle();
    QList<UndoStart> starts{{type, kUndoEffectTypeStart}};
    for (const QPointer<CSimpleNotifier_tollan>& linked : type->linkedParameters().notifiers()) {
        const CSimpleNotifier_tollan* parameter = linked.data();
        if (!parameter) continue;
        IMemAPI& memory = undoCore();
        const int low = memory.MAPI_getIndParamMin(parameter->block, parameter->parameter, parameter->channel, nullptr);
        const int high = memory.MAPI_getIndParamMax(parameter->block, parameter->parameter, parameter->channel, nullptr);
        starts.append({parameter, std::min(high, (low + high) / 2 + 1), false});
    }
    return starts;
}

// One wheel step up on the type, through the widgets' event filter as the user turns it.
void turnEffectType(UndoPages& pages) {
    CVPopup_tollan* type = pages.effect->insertionArea->insertionEffectAType;
    const QPointF at(5, 5);
    QWheelEvent wheel(at, type->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(type, &wheel);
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
        {"user LFO template random: steps and slope", 0, UndoPage::Lfo,
         [](UndoPages& pages) {
             // The seed draws slope 1: the start is another.
             pages.lfo->userLfo->setRandomSeed(5);
             return lfoStarts(pages, true, 3);
         },
         [](UndoPages& pages) { pages.lfo->templateRandom->click(); }},
        {"arpeggio slot paste", 1, UndoPage::Arpeggiator, arpPasteStarts,
         [](UndoPages& pages) { pages.arp->paste(); }},
        {"insertion effect type turned: type and parameters", 0, UndoPage::Effect, effectTypeStarts, turnEffectType},
    };
    return cases;
}

// The page as the part tree makes it.
template <typename Page> std::unique_ptr<Page> makeUndoPage(int part) {
    auto page = std::make_unique<Page>(shared().window.get());
    page->setMemAPI(&undoCore());
    page->setPart(part);
    page->setVoiceTypeFlag(false);
    return page;
}

// The row's page, of a normal voice whatever voice type earlier tests left the part.
UndoPages makeUndoPages(UndoPage which) {
    UndoPages pages;
    const int part = which == UndoPage::Lfo ? kUndoLfoPart : which == UndoPage::Arpeggiator ? kUndoArpPart
                                                                                             : kUndoEffectPart;
    EXPECT_EQ(undoEditor().write(kUndoVoiceTypeBlock, kUndoVoiceTypeParam, short(part), 0), S_OK);
    settle();
    switch (which) {
    case UndoPage::Lfo: pages.lfo = makeUndoPage<PartCommonLFO>(part); break;
    case UndoPage::Arpeggiator: pages.arp = makeUndoPage<PartCommonArpeggiator>(part); break;
    case UndoPage::Effect: pages.effect = makeUndoPage<PartCommonEffect>(part); break;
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
        UndoPages pages = makeUndoPages(row.page);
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
            if (starts.at(i).changes) {
                EXPECT_NE(after.at(i), starts.at(i).value) << "value " << i << " not changed by the action";
            }
        }
        EXPECT_EQ(undoCore().undoStackSize(), 1);
        int changed = 0;
        for (qsizetype i = 0; i < starts.size(); ++i)
            changed += after.at(i) != starts.at(i).value ? 1 : 0;
        EXPECT_GT(changed, 1) << "a multi-value action changed one value";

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
