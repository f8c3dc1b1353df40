// The spotlight group over real dials and value texts: which graph point is lit
// as the pointer enters and leaves the controls and the dials' pop-ups open and
// close, two groups of one page apart, and the controls still getting every event.
#include "addons/maineditor/shell/SpotlightGroup.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include "widgets/GraphEditor.h"
#include "widgets/PopupDial.h"
#include "widgets/TextSlider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

using NS_MainEditor_tollan::SpotlightGroup;

// Counts the Enter and Leave events that reach a control past the page's filter.
class SpotlightEventCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            ++reached[watched];
        return false;
    }
    QHash<QObject*, int> reached;
};

} // namespace

// A page with two groups, as the element LFO and EQ page has: the LFO group on a
// real graph, the EQ group with an after-call. The graphs' calls are recorded.
class SpotlightTestPage : public QWidget {
    Q_OBJECT
public:
    SpotlightTestPage()
        : lfo(this,
              [this](int point) {
                  lfoCalls.push_back(point);
                  lfoGraph->setSpotlight(point);
              })
        , eq(
              this, [this](int point) { eqCalls.push_back(point); },
              [this](int point) { eqAfterCalls.push_back(point); })
    {
        lfoGraph = new CGraphEdit_tollan(this);
        dialA = new CPopupDial_tollan(this);
        dialA2 = new CPopupDial_tollan(this);
        textA = new CTextSlider_tollan(this);
        textSame = new CTextSlider_tollan(this);
        dialB = new CPopupDial_tollan(this);
        textB = new CTextSlider_tollan(this);
        dialUnregistered = new CPopupDial_tollan(this);
        // Installed first, so it sees an event only after the page's filter let it pass.
        for (QWidget* control : {static_cast<QWidget*>(dialA), static_cast<QWidget*>(dialA2),
                                 static_cast<QWidget*>(textA), static_cast<QWidget*>(textSame),
                                 static_cast<QWidget*>(dialB), static_cast<QWidget*>(textB),
                                 static_cast<QWidget*>(dialUnregistered)})
            control->installEventFilter(&counter);
        lfo.addPopupTarget(dialA, 1, SLOT(targetLFOPopupOpened(CPopupDial*)), SLOT(targetLFOPopupClosed(CPopupDial*)));
        lfo.addPopupTarget(dialA2, 3, SLOT(targetLFOPopupOpened(CPopupDial*)), SLOT(targetLFOPopupClosed(CPopupDial*)));
        lfo.addTarget(textA, 5); // replaced below: a second registration keeps the last point
        lfo.addTarget(textA, 2);
        lfo.addTarget(textSame, 2);
        eq.addPopupTarget(dialB, 0, SLOT(targetEQPopupOpened(CPopupDial*)), SLOT(targetEQPopupClosed(CPopupDial*)));
        eq.addTarget(textB, 1);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!lfo.watch(watched, event))
            eq.watch(watched, event);
        return false;
    }

public slots:
    void targetLFOPopupOpened(CPopupDial* dial) { lfo.popupOpened(dial); }
    void targetLFOPopupClosed(CPopupDial* dial) { lfo.popupClosed(dial); }
    void targetEQPopupOpened(CPopupDial* dial) { eq.popupOpened(dial); }
    void targetEQPopupClosed(CPopupDial* dial) { eq.popupClosed(dial); }

public:
    std::vector<int> lfoCalls;
    std::vector<int> eqCalls;
    std::vector<int> eqAfterCalls;
    SpotlightEventCounter counter;
    SpotlightGroup lfo;
    SpotlightGroup eq;
    CGraphEdit_tollan* lfoGraph = nullptr;
    CPopupDial_tollan* dialA = nullptr;
    CPopupDial_tollan* dialA2 = nullptr;
    CTextSlider_tollan* textA = nullptr;
    CTextSlider_tollan* textSame = nullptr;
    CPopupDial_tollan* dialB = nullptr;
    CTextSlider_tollan* textB = nullptr;
    CPopupDial_tollan* dialUnregistered = nullptr;
};

namespace {

// One step: "enter X", "leave X", "open X", "close X" (the dial's own signals),
// or "lfoOpen X" (the LFO group's slot called with a dial of another group).
struct SpotlightCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<int> lfoCalls;
    std::vector<int> eqCalls;
};

QWidget* spotlightControl(SpotlightTestPage& page, const std::string& name)
{
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("dialA"), page.dialA},       {QStringLiteral("dialA2"), page.dialA2},
        {QStringLiteral("textA"), page.textA},       {QStringLiteral("textSame"), page.textSame},
        {QStringLiteral("dialB"), page.dialB},       {QStringLiteral("textB"), page.textB},
        {QStringLiteral("dialUnregistered"), page.dialUnregistered},
    };
    return controls.value(QString::fromStdString(name));
}

TEST(SpotlightGroup, EdgeCases)
{
    const SpotlightCase cases[] = {
        {"hovering a text lights its point, leaving calls -1 once", {"enter textA", "leave textA"}, {2, -1}, {}},
        {"a leave with no enter calls nothing", {"leave textA"}, {}, {}},
        {"the last entered control wins, its leave lights the earlier one",
         {"enter textA", "enter dialA", "leave dialA"}, {2, 1, 2}, {}},
        {"an open pop-up wins over hovering; closing it lights the hovered control",
         {"open dialA", "enter textA", "close dialA"}, {1, 2}, {}},
        {"the pop-up stays lit after the pointer left its dial",
         {"enter dialA", "open dialA", "leave dialA", "close dialA"}, {1, -1}, {}},
        {"two pop-ups: the last opened wins, closing it lights the first",
         {"open dialA", "open dialA2", "close dialA2", "close dialA"}, {1, 3, 1, -1}, {}},
        {"two controls with one point: moving between them calls nothing",
         {"enter textA", "enter textSame", "leave textA", "leave textSame"}, {2, -1}, {}},
        {"a second enter or a second open changes nothing",
         {"enter textA", "enter textA", "open dialA", "open dialA", "close dialA", "leave textA"}, {2, 1, 2, -1}, {}},
        {"an unregistered dial is ignored", {"enter dialUnregistered", "open dialUnregistered", "close dialUnregistered"},
         {}, {}},
        {"a dial of the other group is ignored by this one", {"lfoOpen dialB", "enter textA", "lfoClose dialB"}, {2}, {}},
        {"two groups on one page light their own points",
         {"enter textA", "open dialB", "enter textB", "leave textA", "close dialB", "leave textB"}, {2, -1}, {0, 1, -1}},
    };
    for (const SpotlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        SpotlightTestPage page;
        QHash<QObject*, int> sent;
        for (const std::string& step : c.steps) {
            const auto space = step.find(' ');
            const std::string verb = step.substr(0, space);
            QWidget* control = spotlightControl(page, step.substr(space + 1));
            ASSERT_NE(control, nullptr) << step;
            auto* dial = qobject_cast<CPopupDial_tollan*>(control);
            if (verb == "enter") {
                QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                QCoreApplication::sendEvent(control, &enter);
                ++sent[control];
            } else if (verb == "leave") {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(control, &leave);
                ++sent[control];
            } else if (verb == "open" && dial) {
                emit dial->popupOpened(dial);
            } else if (verb == "close" && dial) {
                emit dial->popupClosed(dial);
            } else if (verb == "lfoOpen" && dial) {
                page.targetLFOPopupOpened(dial);
            } else if (verb == "lfoClose" && dial) {
                page.targetLFOPopupClosed(dial);
            } else {
                FAIL() << "bad step " << step;
            }
        }
        EXPECT_EQ(page.lfoCalls, c.lfoCalls);
        EXPECT_EQ(page.eqCalls, c.eqCalls);
        EXPECT_EQ(page.eqAfterCalls, c.eqCalls); // the band marker follows every change of the EQ point
        EXPECT_EQ(page.lfoGraph->spotlight(), page.lfo.spotlightPoint);
        EXPECT_EQ(page.lfo.spotlightPoint, c.lfoCalls.empty() ? -1 : c.lfoCalls.back());
        // The page's filter never eats an event: each reached the control.
        EXPECT_EQ(page.counter.reached, sent);
    }
}

} // namespace

#include "SpotlightGroupTest.moc"
