// The mixer's select button: its receive light's counting and switch-off delay,
// its picture, its row click area and the receive thread's calls.
#include "addons/maineditor/mixer/MixerPartSelect.h"
#include "framework/appserver/AppServer.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/tests/ContrastRatio.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "widgets/OnOffButton.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kMarkBlue = 165; // the image generator's frame mark
const QString kSelectImage = QStringLiteral(":/img/mixer/nbqe_nsw_mixr_select_s.png");
const QString kVoiceMark = QStringLiteral(":/img/mixer/nbqe_led_editflag_v_s.png");
const QString kCommonMark = QStringLiteral(":/img/mixer/nbqe_led_editflag_f_s.png");

// Where the edit mark's top-left pixel lands on a button: its right top corner.
QPoint markAt(const QWidget& button)
{
    return QPoint(button.width() - QPixmap(kVoiceMark).width() - 1, 1);
}

template <typename Condition>
bool selectWaitUntil(Condition condition, int timeoutMs = test_deadline::kMustComeMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

bool isFrameMark(QRgb pixel, int frame)
{
    return qBlue(pixel) == kMarkBlue && qRed(pixel) == frame && qGreen(pixel) == 0 && qAlpha(pixel) == 255;
}

// Counts the button's paint events.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Counts how often the base builds the button's picture.
class CountingSelect : public CMixerPartSelect {
public:
    using CMixerPartSelect::CMixerPartSelect;
    int pictures = 0;
    void repaintScreenPrimitive(QPainter& painter) override
    {
        ++pictures;
        CMixerPartSelect::repaintScreenPrimitive(painter);
    }
};

class MixerPartSelectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = CAppServertollan::Instance(); }
    static void TearDownTestSuite()
    {
        if (s_server)
            s_server->release();
        s_server = nullptr;
    }

    void SetUp() override
    {
        view = std::make_unique<QFrame>();
        view->resize(300, 120);
        view->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        row = new QFrame(view.get());
        row->setGeometry(2, 70, 286, 27);
        rowControl = new QPushButton(row);
        rowControl->setGeometry(100, 8, 30, 15);
        button = new CountingSelect(view.get(), row, QStringLiteral("3"), kSelectImage, 3, 76);
        view->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        view.reset();
        QCoreApplication::processEvents();
    }

    QImage picture() const
    {
        QImage image(button->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Left press and release, delivered to whatever child of the row lies at pos.
    void pressRowAt(const QPoint& pos)
    {
        QWidget* target = row->childAt(pos);
        ASSERT_NE(target, nullptr);
        const QPointF local = QPointF(target->mapFrom(row, pos));
        QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<QFrame> view;
    QFrame* row = nullptr;
    QPushButton* rowControl = nullptr;
    CountingSelect* button = nullptr;
    static inline CAppServertollan* s_server = nullptr;
};

TEST_F(MixerPartSelectTest, TakesItsPlaceAndSizeFromTheImage)
{
    EXPECT_EQ(button->geometry(), QRect(3, 76, 26, 20));
    EXPECT_EQ(button->onTrigger(), CRadioButton_tollan::buttonPush);
    EXPECT_EQ(button->label(), QStringLiteral("3"));
    EXPECT_TRUE(button->offTimer().isSingleShot());
    EXPECT_EQ(button->offTimer().interval(), 100);
    COnOffButton_tollan* area = button->rowClickArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->parentWidget(), row);
    EXPECT_EQ(area->geometry(), QRect(0, 5, 286, 22));
    EXPECT_FALSE(area->isCheckable());
    // Beneath the row's other children.
    EXPECT_EQ(row->children().indexOf(area), 0);
}

TEST_F(MixerPartSelectTest, TwoNotesKeepTheLightUntilTheLastEnds)
{
    button->setNoteOn(true);
    button->setNoteOn(true);
    button->setNoteOn(false);
    EXPECT_EQ(button->noteCount(), 1);
    EXPECT_TRUE(button->isLightOn());
    EXPECT_FALSE(button->offTimer().isActive());

    QElapsedTimer sinceLastOff;
    button->setNoteOn(false);
    sinceLastOff.start();
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_TRUE(button->isLightOn());
    EXPECT_TRUE(button->offTimer().isActive());
    ASSERT_TRUE(selectWaitUntil([&] { return !button->isLightOn(); }));
    // A coarse timer may end up to 5 % early.
    EXPECT_GE(sinceLastOff.elapsed(), 90);
}

TEST_F(MixerPartSelectTest, OffAtCountZeroRestartsTheDelay)
{
    struct Row {
        const char* name;
        bool lit;
    };
    for (const Row& r : {Row{"lit", true}, Row{"unlit", false}}) {
        SCOPED_TRACE(r.name);
        button->clearNoteStatus();
        if (r.lit)
            button->setNoteOn(true);
        button->setNoteOn(false);
        ASSERT_TRUE(button->offTimer().isActive());
        // Well into the delay, the light (if lit) still on: waited for without
        // running the event loop, so the delay cannot end meanwhile, however
        // slow the machine.
        while (button->offTimer().isActive() && button->offTimer().remainingTime() > 60) {
        }
        ASSERT_TRUE(button->offTimer().isActive());
        ASSERT_EQ(button->isLightOn(), r.lit);
        const int before = button->offTimer().remainingTime();
        button->setNoteOn(false);
        EXPECT_EQ(button->noteCount(), 0);
        EXPECT_GT(button->offTimer().remainingTime(), before);
        EXPECT_EQ(button->isLightOn(), r.lit);
        ASSERT_TRUE(selectWaitUntil([&] { return !button->offTimer().isActive(); }));
        EXPECT_FALSE(button->isLightOn());
    }
}

TEST_F(MixerPartSelectTest, NoteOnWithinTheDelayKeepsTheLight)
{
    button->setNoteOn(true);
    button->setNoteOn(false);
    ASSERT_TRUE(selectWaitUntil([&] { return button->offTimer().remainingTime() <= 50; }));
    button->setNoteOn(true);
    EXPECT_TRUE(button->isLightOn());
    EXPECT_FALSE(button->offTimer().isActive());
    EXPECT_EQ(button->noteCount(), 1);
    // The timer's end, had it come, finds a sounding note and leaves the light.
    button->slotSetNoteOn();
    EXPECT_TRUE(button->isLightOn());

    button->setNoteOn(false);
    EXPECT_TRUE(button->offTimer().isActive());
    ASSERT_TRUE(selectWaitUntil([&] { return !button->isLightOn(); }));
}

TEST_F(MixerPartSelectTest, ClearResetsWithoutRepainting)
{
    button->setNoteOn(true);
    ASSERT_TRUE(selectWaitUntil([&] { return isFrameMark(picture().pixel(2, 7), 0); }));
    // The lighting's own repaint is done first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    PaintCounter counter;
    button->installEventFilter(&counter);
    button->clearNoteStatus();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(button->noteCount(), 0);
    EXPECT_FALSE(button->isLightOn());
    EXPECT_FALSE(button->offTimer().isActive());
    // Gone at the next repaint.
    EXPECT_FALSE(isFrameMark(picture().pixel(2, 7), 0));
    button->removeEventFilter(&counter);
}

TEST_F(MixerPartSelectTest, PaintsLightMarkAndLabel)
{
    struct Row {
        const char* name;
        int type; // -1: never set
        bool flag;
        bool light;
        bool mark;
    };
    const Row rows[] = {
        {"nothing", 1, false, false, false},   {"light only", 1, false, true, false},
        {"voice mark", 1, true, false, true},  {"common mark", 0, true, true, true},
        {"type 2 draws no mark", 2, true, true, false}, {"no type yet", -1, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* fresh = new CMixerPartSelect(view.get(), nullptr, QStringLiteral("16"), kSelectImage, 3, 20);
        if (r.type >= 0)
            fresh->setEditFlagType(r.type);
        fresh->setEditFlag(r.flag);
        if (r.light)
            fresh->setNoteOn(true);
        QImage image(fresh->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        fresh->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Each image's top-left pixel is its generator's frame mark.
        EXPECT_EQ(isFrameMark(image.pixel(2, 7), 0), r.light);
        EXPECT_EQ(isFrameMark(image.pixel(markAt(*fresh)), 0), r.mark);
        // Normal look: no image of its own, only the white label.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 6; x < 20; ++x)
                white += image.pixel(x, y) == qRgba(255, 255, 255, 255);
        EXPECT_GT(white, 5);
        delete fresh;
    }
}

// The mark of an edited part or multi is plain at the mixer's scale: a lamp
// of at least 5 x 5 lit pixels standing out at 3:1 from the button's ground
// (the 3 x 3 pictures showed one coloured pixel), clear of the button's label.
TEST_F(MixerPartSelectTest, TheEditMarkIsPlainAtTheMixersScale)
{
    for (const QString& mark : {kVoiceMark, kCommonMark}) {
        SCOPED_TRACE(mark.toStdString());
        const QImage lamp = QImage(mark).convertToFormat(QImage::Format_ARGB32);
        ASSERT_GE(lamp.width(), 5);
        ASSERT_GE(lamp.height(), 5);
        const QColor lit = lamp.pixelColor(lamp.width() / 2, lamp.height() / 2);
        int litPixels = 0;
        for (int y = 0; y < lamp.height(); ++y)
            for (int x = 0; x < lamp.width(); ++x)
                litPixels += QColor(lamp.pixel(x, y)) == lit ? 1 : 0;
        EXPECT_GE(litPixels, 9);
        for (const QColor ground : {QColor(0x4a, 0x50, 0x58), QColor(0x1e, 0x22, 0x26), QColor(0xe8, 0xa0, 0x30)}) {
            const double contrast = tollan_test::contrastRatio(lit, ground);
            const double ring = tollan_test::contrastRatio(QColor(lamp.pixel(0, lamp.height() / 2)), ground);
            EXPECT_GE(std::max(contrast, ring), 3.0) << ground.name().toStdString();
        }
    }
    // Beside the widest label it does not cover a letter.
    auto* fresh = new CMixerPartSelect(view.get(), nullptr, QStringLiteral("16"), kSelectImage, 3, 20);
    fresh->setEditFlagType(CMixerPartSelect::kEditFlagVoice);
    QImage bare(fresh->size(), QImage::Format_ARGB32);
    bare.fill(Qt::transparent);
    fresh->render(&bare, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect markBox(markAt(*fresh), QPixmap(kVoiceMark).size());
    for (int y = markBox.top(); y <= markBox.bottom(); ++y)
        for (int x = markBox.left(); x <= markBox.right(); ++x)
            EXPECT_NE(bare.pixel(x, y), qRgba(255, 255, 255, 255)) << x << "," << y;
    delete fresh;
}

// The label reads as its letters on the rows' ground: smoothed, 7 pixels
// high and at 4.5:1 (a rough 8-pixel "G" read as "0").
TEST_F(MixerPartSelectTest, TheLabelIsSmoothedAndReadable)
{
    const QColor ground(0x1e, 0x22, 0x26);
    for (const QString& label : {QStringLiteral("G"), QStringLiteral("16"), QStringLiteral("V")}) {
        SCOPED_TRACE(label.toStdString());
        auto* fresh = new CMixerPartSelect(view.get(), nullptr, label, kSelectImage, 3, 20);
        QImage image(fresh->size(), QImage::Format_RGB32);
        image.fill(ground);
        fresh->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const tollan_test::DrawnText read = tollan_test::textIn(image, image.rect());
        EXPECT_GE(read.contrast, 4.5);
        EXPECT_GE(read.ink.height(), 7);
        int between = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel(image.pixel(x, y));
                const double ratio = tollan_test::contrastRatio(pixel, ground);
                between += ratio > 1.3 && tollan_test::contrastRatio(pixel, Qt::white) > 1.3 ? 1 : 0;
            }
        EXPECT_GT(between, 2) << "smoothed edges";
        delete fresh;
    }
}

TEST_F(MixerPartSelectTest, CompareLookDrawsTheStateImageOnce)
{
    button->setEditFlagType(CMixerPartSelect::kEditFlagVoice);
    button->setEditFlag(true);
    button->setChecked(true);
    picture();
    button->pictures = 0;

    button->compareMode(true);
    EXPECT_TRUE(button->compareLook());
    QImage image = picture();
    EXPECT_EQ(button->pictures, 1);
    // The checked state's sub-image, label and mark over it.
    EXPECT_TRUE(isFrameMark(image.pixel(0, 0), 1));
    EXPECT_TRUE(isFrameMark(image.pixel(markAt(*button)), 0));
    button->compareMode(true);
    image = picture();
    EXPECT_EQ(button->pictures, 1);
    EXPECT_TRUE(isFrameMark(image.pixel(0, 0), 1));

    button->compareMode(false);
    EXPECT_FALSE(button->compareLook());
    image = picture();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(1, 10)), 0);
    EXPECT_TRUE(isFrameMark(image.pixel(markAt(*button)), 0));
}

TEST_F(MixerPartSelectTest, RowClickAreaSelectsOnlyWhereTheRowIsEmpty)
{
    auto* other = new CMixerPartSelect(view.get(), nullptr, QStringLiteral("G"), kSelectImage, 3, 24);
    other->setChecked(true);
    other->setFocus();
    ASSERT_FALSE(button->isChecked());

    // A row control lies over the click area: the press is the control's.
    pressRowAt(QPoint(110, 15));
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(other->isChecked());
    EXPECT_NE(view->focusWidget(), button);

    // The upper part of the row has no click area.
    EXPECT_NE(row->childAt(QPoint(200, 2)), button->rowClickArea());

    pressRowAt(QPoint(200, 20));
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(other->isChecked());
    EXPECT_EQ(view->focusWidget(), button);
}

TEST_F(MixerPartSelectTest, ReceiveThreadCallsRunOnTheInterfaceThread)
{
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 0; i < 10000; ++i)
            button->setNoteOn(i % 2 == 0);
        done = true;
    });
    ASSERT_TRUE(selectWaitUntil([&] { return done.load(); }));
    receiver.join();
    EXPECT_EQ(button->noteCount(), 0);
    // The last note-off's delay runs out on this thread.
    ASSERT_TRUE(selectWaitUntil([&] { return !button->isLightOn() && !button->offTimer().isActive(); }));
    EXPECT_EQ(button->offThreadCalls(), 0);
}

// Without the application server (a window in a program of its own) the calls
// wait in the button; one wake-up runs them, and the last timer call of a burst
// decides, as if each had run in turn.
TEST_F(MixerPartSelectTest, WithoutTheServerTheLastTimerCallOfABurstDecides)
{
    CMarshallDispatcher_tollan* const dispatcher = CAppServertollan::s_marshallDispatcher.exchange(nullptr);
    struct Restore {
        CMarshallDispatcher_tollan* dispatcher;
        ~Restore() { CAppServertollan::s_marshallDispatcher.store(dispatcher); }
    } const restore{dispatcher};

    // On, off, on: the light is lit and the last call stops the delay.
    std::thread([&] {
        button->setNoteOn(true);
        button->setNoteOn(false);
        button->setNoteOn(true);
    }).join();
    EXPECT_TRUE(button->isLightOn());
    QCoreApplication::sendPostedEvents(button, QEvent::MetaCall);
    EXPECT_FALSE(button->offTimer().isActive());
    EXPECT_EQ(button->noteCount(), 1);

    // Off, on, off: the last call restarts the delay, which puts the light out.
    std::thread([&] {
        button->setNoteOn(false);
        button->setNoteOn(true);
        button->setNoteOn(false);
    }).join();
    QCoreApplication::sendPostedEvents(button, QEvent::MetaCall);
    EXPECT_TRUE(button->offTimer().isActive());
    EXPECT_TRUE(selectWaitUntil([&] { return !button->isLightOn(); }));
    EXPECT_EQ(button->offThreadCalls(), 0);
}

// Counts the marshal events the application delivers.
class MarshalDeliveries : public QObject {
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (isMarshallEventType(event->type()))
            ++delivered;
        return false;
    }
};

TEST_F(MixerPartSelectTest, DeletedButtonIgnoresQueuedCalls)
{
    std::thread receiver([&] {
        for (int i = 0; i < 10000; ++i)
            button->setNoteOn(i % 3 != 2);
    });
    receiver.join();
    // Every call is still queued; the view and its button go first. The calls
    // then arrive and find no button (the sanitizer sees any use of the gone one).
    MarshalDeliveries deliveries;
    qApp->installEventFilter(&deliveries);
    view.reset();
    button = nullptr;
    EXPECT_TRUE(selectWaitUntil([&] { return deliveries.delivered > 0; }))
        << "no call was left queued for the gone button";
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&deliveries);
}

} // namespace
