// The progress strip: its form, what it paints for a percentage, its state
// rows, labels and alert images.
#include "SyncTestSupport.h"

#include "addons/sync/SyncBar.h"
#include "framework/appserver/tests/AppServerTestSupport.h"

#include "framework/utilities/tests/ContrastRatio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QSet>

namespace {

using sync_test::samePixels;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returns false so that the event still reaches the widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Draws the widget without showing it. The white ground makes a place that was left unpainted
// differ from the black of the empty bar.
QImage paintedImage(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

TEST(SyncBarForm, NamesAreUniqueAndGeometriesAsDescribed) {
    SyncBar bar(nullptr, SyncBar::kLookSync);
    EXPECT_EQ(bar.objectName(), QStringLiteral("syncBar"));
    EXPECT_EQ(bar.size(), QSize(571, 35));
    EXPECT_EQ(bar.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(bar.lblFront->geometry(), QRect(0, 0, 571, 35));
    EXPECT_EQ(bar.lblFront->parentWidget(), &bar);
    EXPECT_EQ(bar.lblText->geometry(), QRect(0, 10, 571, 15));
    EXPECT_EQ(bar.lblText->font().family(), QStringLiteral("NEBLA QE font 10"));
    QSet<QString> names;
    // Looks at direct children only, and skips those without a name, which could not clash.
    for (QObject* child : bar.children()) {
        if (child->objectName().isEmpty()) continue;
        EXPECT_FALSE(names.contains(child->objectName())) << qPrintable(child->objectName());
        names.insert(child->objectName());
    }
    EXPECT_TRUE(names.contains(QStringLiteral("lblFront")));
    EXPECT_TRUE(names.contains(QStringLiteral("lblText")));
}

TEST(SyncBar, LooksGiveTheirColoursStripAndLabel) {
    struct Row {
        int look;
        QColor bar;
        QColor text;
        const char* label;
        const char* strip;
    };
    const Row rows[] = {
        {SyncBar::kLookBulk, QColor(20, 90, 210), QColor(255, 255, 255), "Sending", ":/img/nbqe_bar_sending.png"},
        {SyncBar::kLookSync, QColor(0, 110, 0), QColor(150, 255, 150), "Synchronizing", ":/img/nbqe_bar_sync_rato.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.look);
        SyncBar bar(nullptr, row.look);
        EXPECT_EQ(bar.barColour(), row.bar);
        EXPECT_EQ(bar.lblText->foregroundColor(), row.text);
        EXPECT_EQ(bar.labelText(), QLatin1String(row.label));
        const QPixmap strip(QString::fromLatin1(row.strip));
        // Three state rows of 35 pixels make 105. Row 0 is the top one, copied out below.
        ASSERT_EQ(strip.size(), QSize(571, 105));
        // Idle: the first row is shown from the start.
        EXPECT_EQ(bar.rowShown(), 0);
        EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), strip.copy(0, 0, 571, 35)));
    }
}

// Half of 571 is 285 whole pixels, so columns 0 to 284 are filled and column 285 is the first
// black one. Testing both neighbours fixes the edge to the pixel.
TEST(SyncBar, HalfWayFillsTheLeftHalfWithTheLooksColour) {
    SyncBar bar(nullptr, SyncBar::kLookSync);
    bar.setPercent(50);
    const QImage image = paintedImage(bar);
    const int y = 5; // inside the strip's transparent body, above the text
    EXPECT_EQ(QColor(image.pixel(1, y)), bar.barColour());
    EXPECT_EQ(QColor(image.pixel(284, y)), bar.barColour());
    EXPECT_EQ(QColor(image.pixel(285, y)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(500, y)), QColor(Qt::black));

    bar.setPercent(100);
    EXPECT_EQ(QColor(paintedImage(bar).pixel(569, y)), bar.barColour());
    bar.setPercent(0);
    EXPECT_EQ(QColor(paintedImage(bar).pixel(1, y)), QColor(Qt::black));
}

// A user sees how far a run has come: the fill stands out from the empty
// black bar at 3:1 at least, and the words that
// cross the bar read at 4.5:1 on its empty part too.
TEST(SyncBar, TheFillStandsOutFromTheEmptyBar) {
    for (int look : {SyncBar::kLookBulk, SyncBar::kLookSync}) {
        SCOPED_TRACE(look);
        SyncBar bar(nullptr, look);
        bar.setTarget(QStringLiteral("Normal User 2"));
        bar.setPercent(30);
        const QImage image = paintedImage(bar);
        // At 30 percent about 171 columns are filled, so column 2 lies in the fill and column 568
        // in the empty part.
        const QColor filled(image.pixel(2, 5));
        const QColor empty(image.pixel(bar.width() - 3, 5));
        EXPECT_EQ(filled, bar.barColour());
        EXPECT_EQ(empty, QColor(Qt::black));
        EXPECT_GE(tollan_test::contrastRatio(filled, empty), 3.0);
        EXPECT_GE(tollan_test::contrastRatio(bar.lblText->foregroundColor(), empty), 4.5);
    }
}

TEST(SyncBar, TheSamePercentageDoesNotRepaint) {
    SyncBar bar(nullptr, SyncBar::kLookSync);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    bar.show();
    // Showing the bar causes paints of its own. The test waits for the first and drains the rest,
    // so that what is counted afterwards comes from setPercent.
    ASSERT_TRUE(tollan_test::processEventsUntil([&] { return counter.paints > 0; }));
    tollan_test::drainEvents();
    counter.paints = 0;
    bar.setPercent(30);
    // Read without running the event loop, so a repaint that was merely scheduled would not be
    // counted.
    const int afterChange = counter.paints;
    EXPECT_GE(afterChange, 1); // a change repaints at once
    bar.setPercent(30);
    EXPECT_EQ(counter.paints, afterChange);
    bar.removeEventFilter(&counter);
}

TEST(SyncBar, RowsAndTextFollowThePhaseAndTarget) {
    SyncBar bar(nullptr, SyncBar::kLookSync);
    bar.setTarget(QStringLiteral("Global"));
    // The stored target carries a leading space, so "Synchronizing" and " Global" join without
    // further care. An empty target stays empty and leaves no lone space behind.
    EXPECT_EQ(bar.targetText(), QStringLiteral(" Global"));
    EXPECT_TRUE(bar.lblText->text().isEmpty()); // idle: no text
    bar.setPercent(40);
    EXPECT_EQ(bar.rowShown(), 0);
    EXPECT_EQ(bar.lblText->text(), QStringLiteral("Synchronizing Global"));
    bar.setTarget(QStringLiteral("Current Mix"));
    // A new target during a run changes the words at once, without another setPercent.
    EXPECT_EQ(bar.lblText->text(), QStringLiteral("Synchronizing Current Mix"));
    bar.setPercent(100);
    // At 100 percent the last row is shown and the label is emptied, as that row's picture carries
    // its own word.
    EXPECT_EQ(bar.rowShown(), 2);
    EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), bar.stateRow(2)));
    EXPECT_TRUE(bar.lblText->text().isEmpty());
    bar.setTarget(QString());
    EXPECT_TRUE(bar.targetText().isEmpty());
}

// Errors 1 to 6 have a picture, with 2 and 3 sharing one. The values 7 and -1 have none and must
// leave the bar exactly as it was, so the whole painted image is compared and not just the front
// picture.
TEST(SyncBar, ErrorsShowTheirAlertImagesAndOthersChangeNothing) {
    struct Row {
        int error;
        const char* image; // null: nothing shown changes
    };
    const Row rows[] = {
        {1, ":/img/nbqe_bar_alert_bulk.png"},      {2, ":/img/nbqe_bar_alert_sync.png"},
        {3, ":/img/nbqe_bar_alert_sync.png"},      {4, ":/img/nbqe_bar_alert_firm.png"},
        {5, ":/img/nbqe_bar_alert_port.png"},      {6, ":/img/nbqe_bar_alert_incorrect.png"},
        {7, nullptr},                              {-1, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        SyncBar bar(nullptr, SyncBar::kLookSync);
        const QPixmap before = bar.lblFront->backgroundPixmap();
        const QImage paintedBefore = paintedImage(bar);
        bar.setError(Bulk::Error(row.error));
        EXPECT_EQ(bar.percent(), 0);
        if (row.image) {
            const QPixmap alert(QString::fromLatin1(row.image));
            ASSERT_EQ(alert.size(), QSize(571, 35));
            EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), alert));
            // The alert's words name the dialog's transfer and the error's reason.
            EXPECT_TRUE(bar.lblText->text().startsWith(QStringLiteral("Synchronization failed: ")))
                << bar.lblText->text().toStdString();
            // Cleared: the state row comes back, without words.
            bar.setError(Bulk::kErrorNone);
            EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), bar.stateRow(0)));
            EXPECT_TRUE(bar.lblText->text().isEmpty());
            // The words of an alert may have their own colour, so the look's colour has to be back
            // once the error is cleared.
            EXPECT_EQ(bar.lblText->foregroundColor(), QColor(150, 255, 150));
        } else {
            EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), before));
            EXPECT_EQ(paintedImage(bar), paintedBefore);
        }
    }
}

// Each dialog's bar names its own transfer, and the reason is the error's,
// told from what the instrument sent during the run.
TEST(SyncBar, AFailureSaysWhichTransferFailedWhyAndWhatToDo) {
    struct Row {
        const char* name;
        int look;
        Bulk::Error error;
        Bulk::RunAnswers answers;
        const char* text;
    };
    const Bulk::RunAnswers silent{0, 0, -1, 0};
    const Bulk::RunAnswers answered{40, 0, -1, 0};
    const Bulk::RunAnswers otherDevice{0, 0, 1, 0};
    const Bulk::RunAnswers cut{0, 7, -1, 0};
    const Row rows[] = {
        {"sync, silence", SyncBar::kLookSync, Bulk::kErrorTimeOut, silent,
         "Synchronization failed: the instrument does not answer. Check its power, ports and device number in Setup."},
        {"bulk, silence", SyncBar::kLookBulk, Bulk::kErrorTimeOut, silent,
         "Bulk transfer failed: the instrument does not answer. Check its power, ports and device number in Setup."},
        {"sync, killed", SyncBar::kLookSync, Bulk::kErrorTimeOut, answered,
         "Synchronization failed: the instrument stopped answering. Check its power and cable, then try again."},
        {"sync, checksum", SyncBar::kLookSync, Bulk::kErrorCheckSum, answered,
         "Synchronization failed: wrong checksum. The data came damaged: try again."},
        {"bulk, checksum", SyncBar::kLookBulk, Bulk::kErrorCheckSum, answered,
         "Bulk transfer failed: wrong checksum. The data came damaged: try again."},
        {"bulk, another device number", SyncBar::kLookBulk, Bulk::kErrorTimeOut, otherDevice,
         "Bulk transfer failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {"sync, cut messages", SyncBar::kLookSync, Bulk::kErrorTimeOut, cut,
         "Synchronization failed: the instrument's messages arrive cut short. Check the MIDI cable and interface."},
        {"sync, no port", SyncBar::kLookSync, Bulk::kErrorNoEditorPort, silent,
         "Synchronization failed: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"bulk, aborted", SyncBar::kLookBulk, Bulk::kErrorAborted, answered,
         "Bulk transfer failed: the transfer was broken off. Try again."},
        {"sync, firmware", SyncBar::kLookSync, Bulk::kErrorMachineVersion, answered,
         "Synchronization failed: the instrument's firmware does not fit. Update the instrument or the editor."},
        {"sync, another instrument", SyncBar::kLookSync, Bulk::kErrorIncorrectHardware, answered,
         "Synchronization failed: another instrument answers. Choose this instrument's ports in Setup."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SyncBar bar(nullptr, row.look);
        // Set before the error, so that the words put together for the error can draw on them.
        bar.setRunAnswers(row.answers);
        bar.setError(row.error);
        EXPECT_EQ(bar.lblText->text().toStdString(), row.text);
        EXPECT_EQ(bar.failureText(), bar.lblText->text());
        // It fits the bar and reads on the alert.
        EXPECT_LE(QFontMetrics(bar.lblText->font()).horizontalAdvance(bar.lblText->text()), bar.width());
        // Taken from the middle of the alert at height 5, above the label that begins at 10, so
        // the point shows the ground and not a letter.
        const QColor behind = bar.alertImage(row.error).toImage().pixelColor(bar.width() / 2, 5);
        EXPECT_GE(tollan_test::contrastRatio(bar.lblText->foregroundColor(), behind), 4.5);
        // A new run clears the words.
        bar.setError(Bulk::kErrorNone);
        EXPECT_TRUE(bar.lblText->text().isEmpty());
    }
}

// The words of a run read at 4.5:1 at least where the filled bar lies behind
// them: the look's words while it runs, the state picture's "DONE" at the end,
// measured on the drawn bar (its outline left out).
TEST(SyncBar, ProgressWordsReadOnTheFilledBar) {
    struct Row {
        const char* name;
        int look;
        bool transmit;
    };
    const Row rows[] = {
        {"synchronizing", SyncBar::kLookSync, true},
        {"sending", SyncBar::kLookBulk, true},
        {"receiving", SyncBar::kLookBulk, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SyncBar bar(nullptr, row.look);
        // The direction is set for the bulk look alone, where it chooses between the sending and
        // the receiving strip.
        if (row.look == SyncBar::kLookBulk) bar.setTransmit(row.transmit);
        bar.setTarget(QStringLiteral("Normal User 2"));
        // 99 percent fills 565 of the 571 columns, so the fill lies behind nearly all the words
        // while the bar still counts as running.
        bar.setPercent(99);
        ASSERT_FALSE(bar.lblText->text().isEmpty());
        QImage image = paintedImage(bar);
        const QColor fill = bar.barColour();
        ASSERT_EQ(QColor(image.pixel(2, 5)), fill);
        // One column is cut off at each side to keep the outline out of the measurement.
        EXPECT_GE(tollan_test::textContrast(image, bar.lblText->geometry().adjusted(1, 0, -1, 0), fill), 4.5);
        bar.setPercent(100);
        image = paintedImage(bar);
        ASSERT_EQ(QColor(image.pixel(bar.width() - 3, 3)), fill);
        // The right end of the bar, three bar heights wide: it begins at 571 - 105 = 466, is 104
        // wide and 33 high, and so leaves out the outline at the right, top and bottom.
        const QRect done(bar.width() - 3 * bar.height(), 1, 3 * bar.height() - 1, bar.height() - 2);
        EXPECT_GE(tollan_test::textContrast(image, done, fill), 4.5);
    }
}

// While an alert is up, a new percentage does not bring the bar back. At 60 percent column 1 would
// lie in the fill, so finding the alert's colour there proves that the alert still covers it.
TEST(SyncBar, AnErrorHidesTheBarAndResetsThePercentage) {
    SyncBar bar(nullptr, SyncBar::kLookSync);
    bar.setPercent(60);
    bar.setError(Bulk::kErrorTimeOut);
    EXPECT_EQ(bar.percent(), 0);
    bar.setPercent(60); // the alert stays until cleared
    // Both colours go through rgb, which leaves the alpha value out of the comparison.
    EXPECT_EQ(QColor(paintedImage(bar).pixel(1, 5)).rgb(),
              QColor(bar.alertImage(Bulk::kErrorTimeOut).toImage().pixel(1, 5)).rgb());
}

TEST(SyncBar, ReceivingWhileIdleShowsItsStripAndLabelAtOnce) {
    SyncBar bar(nullptr, SyncBar::kLookBulk);
    // Called without any setPercent before it, so the change of strip cannot depend on a running
    // transfer.
    bar.setTransmit(false);
    EXPECT_EQ(bar.labelText(), QStringLiteral("Receiving"));
    const QPixmap receiving(QStringLiteral(":/img/nbqe_bar_receiving.png"));
    EXPECT_EQ(bar.rowShown(), 0);
    EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(), receiving.copy(0, 0, 571, 35)));
    // The look's colours stay.
    EXPECT_EQ(bar.barColour(), QColor(20, 90, 210));
    // Switching back restores the sending label and strip, so the direction can change more than
    // once on the same bar.
    bar.setTransmit(true);
    EXPECT_EQ(bar.labelText(), QStringLiteral("Sending"));
    EXPECT_TRUE(samePixels(bar.lblFront->backgroundPixmap(),
                           QPixmap(QStringLiteral(":/img/nbqe_bar_sending.png")).copy(0, 0, 571, 35)));
}

} // namespace
