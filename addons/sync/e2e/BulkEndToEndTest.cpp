// The bulk and initialise-part pages end to end: the real editor core and
// shell with the add-ons of the bundle, offscreen, and the simulated
// instrument as a program over a JACK server of the test's. Data Sync moves
// dumps to the instrument and back (the instrument's user-voice names land in
// the model), a bad checksum ends in the alert, the drum keyboard's notes reach
// the instrument as they are, and a GM initialisation of one part sends that
// part's data only.
#include "platform/host/tests/JackEditorEndToEnd.h"

#include "instrument/convert/tests/MidoCheck.h"

#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "host/shell/CompIMPInitialise.h"
#include "platform/host/HostApplication.h"
#include "framework/utilities/testing/TestDeadline.h"
#include "widgets/Express.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QMainWindow>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using tollan_host::HostApplication;

// Writes bytes as two-digit upper-case hex, each followed by a space, for failure messages: 240
// and 67 give "F0 43 ".
std::string bulkE2eHex(const std::vector<int>& bytes) {
    std::string text;
    // Room for two digits, a space and the closing null, which is enough for values up to 255.
    char buffer[4];
    for (int byte : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", byte);
        text += buffer;
    }
    return text;
}

// Helpers shared by the phases: they open pages by shortcut, click widgets with made-up mouse
// events and read the simulated instrument's log. Pages are held as plain QWidgets, so their slots
// and properties are reached by name.
class BulkEndToEndTest : public host_test::JackEditorTest {
protected:
    // Runs a menu command by its shortcut and waits for its page.
    QWidget* openByShortcut(const char* key, const char* page) {
        // The first enabled action with this shortcut is triggered and the search ends there. If
        // none matches, nothing is triggered and the wait below runs out.
        for (QAction* action : application->window()->findChildren<QAction*>())
            if (action->shortcut() == QKeySequence(QString::fromLatin1(key)) && action->isEnabled()) {
                action->trigger();
                break;
            }
        QWidget* found = nullptr;
        // The condition stores the widget as it tests it, so found is the page on success and null
        // after ten seconds without one.
        host_test::runEventsUntil([&] { return (found = host_test::visibleWidget(page)) != nullptr; }, 10000);
        return found;
    }
    std::vector<std::string> inLines() { return simLines(" in "); }
    // Filters the log by direction, " in " for what the instrument got and " out " for what it
    // sent. A position in the result counts lines of that direction only, so it must not be used
    // with the other one.
    std::vector<std::string> simLines(const char* direction) {
        std::vector<std::string> out;
        for (const std::string& line : sim->lines())
            if (line.find(direction) != std::string::npos) out.push_back(line);
        return out;
    }
    // A click on the first normal user bank's button.
    static void clickFirstUserBank(QWidget* dialog) {
        // A failed ASSERT returns from this helper but not from its caller, which is why callers
        // test HasFatalFailure() straight afterwards.
        auto* banks = dialog->findChild<QWidget*>("btnsNormalUserBank");
        ASSERT_NE(banks, nullptr);
        click(banks, QPointF(10, 10));
        QMetaObject::invokeMethod(dialog, "buttonChanged");
    }
    static void click(QWidget* widget, QPointF point) {
        // sendEvent delivers at once, so the widget has handled press and release when click()
        // returns. The release names the left button as the cause but reports no button as still
        // held, as Qt does for a real one.
        QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, widget->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
    // The system-exclusive messages the instrument got (or sent) from the given line on.
    std::vector<std::vector<int>> sysExInSince(std::size_t from, const char* direction = " in ") {
        std::vector<std::vector<int>> messages;
        const std::vector<std::string> lines = simLines(direction);
        // The start position must come from simLines() with the same direction. Lines without "F0
        // " are passed over, so notes and the log's other lines do not count.
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::size_t at = lines[i].find("F0 ");
            if (at != std::string::npos) messages.push_back(host_test::hexBytes(lines[i], at));
        }
        return messages;
    }
    // Clears first, because the add-on restores the settings of the previous Data Sync page and an
    // earlier phase's targets could otherwise join the run. The direction is set next, then the
    // named buttons are checked.
    void choose(QWidget* dialog, const std::vector<const char*>& checks, bool transmit) {
        QMetaObject::invokeMethod(dialog, "clearClicked");
        auto* direction = dialog->findChild<QAbstractButton*>(transmit ? "btnTransmit" : "btnReceive");
        direction->click();
        for (const char* name : checks)
            dialog->findChild<QAbstractButton*>(name)->setChecked(true);
    }
};

// One editor and one instrument for the whole run: the phases follow each other.
class BulkEndToEndPhases : public BulkEndToEndTest {
protected:
    // Records what the page's bar shows at each report of the manager, then compares the names and
    // percentages with the run and checks the dumps that the instrument logged.
    void transmitShowsTheTargetsInOrderAndTheInstrumentGetsValidDumps() {
        goOnline();
        QPointer<QWidget> dialog = openByShortcut("Ctrl+D", "bulkDialog");
        ASSERT_TRUE(dialog) << "Ctrl+D opened no bulk page";
        choose(dialog, {"btnCurrentMix", "btnMaster"}, true);
        clickFirstUserBank(dialog);
        if (HasFatalFailure()) return;
        auto* start = dialog->findChild<QWidget*>("btnStart");
        // The run is started below by calling the slot, which goes past the button, so whether
        // Start is offered has to be checked separately.
        ASSERT_TRUE(start && !start->isHidden());

        CDataSyncManager* manager = editor->MAPI_getDataSyncManager();
        ASSERT_NE(manager, nullptr);
        QObject* bar = nullptr;
        // The bar is picked out by its class name among the page's direct children, so the test
        // needs no header for it.
        for (QObject* child : dialog->children())
            if (child->metaObject()->className() == QByteArray("SyncBar")) bar = child;
        ASSERT_NE(bar, nullptr);
        std::vector<int> percents;
        std::vector<QString> texts;
        // A direct connection reads the bar while the signal is still being delivered. Empty texts
        // are skipped and repeats in a row are stored once. With the page as context object, the
        // connection ends when the page is destroyed, so the bar is not read after that.
        QObject::connect(
            manager, &CSyncManager::syncNext, dialog,
            [&](CSyncManager::SyncFeature, VornEditorMidi::SyncDirection) {
                const QString text = bar->property("targetText").toString().trimmed();
                if (!text.isEmpty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
            },
            Qt::DirectConnection);
        // Made after the page's own connection, so it runs after the page took the report.
        std::vector<int> shown;
        // Each report adds one entry to both lists. They can be equal only if the bar already
        // showed each percentage when this ran.
        QObject::connect(
            manager, &CSyncManager::syncProgress, dialog,
            [&](int percent) {
                percents.push_back(percent);
                shown.push_back(bar->property("percent").toInt());
            },
            Qt::DirectConnection);
        // Marks the log before the start, so that the dumps examined below are those of this run.
        const std::size_t before = inLines().size();
        QMetaObject::invokeMethod(dialog, "startTransmit");
        // A complete run closes and frees the page, so the QPointer turning null is the sign of
        // success. A failed run leaves the page open and ends in the timeout.
        ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }, 120000))
            << "the page is still open; last percentage " << (percents.empty() ? -1 : percents.back());

        // The editor is in multi mode; the manager runs global data first.
        const std::vector<QString> expected{QStringLiteral("Global"), QStringLiteral("Current Mix"),
                                            QStringLiteral("Normal User 1")};
        // Comparing whole lists checks the order as well, and fails on an extra or a missing
        // target. Global comes first although the current mix was chosen before it.
        EXPECT_EQ(texts, expected);
        ASSERT_FALSE(percents.empty());
        // Equal neighbours are allowed, a step back is not: 10, 10, 25 passes and 10, 25, 20
        // fails.
        for (std::size_t i = 1; i < percents.size(); ++i)
            EXPECT_GE(percents[i], percents[i - 1]) << i;
        EXPECT_EQ(shown, percents) << "the bar does not follow the run";

        // The dumps as an outside parser reads them: framing and checksums.
        std::vector<cma_mido::Bytes> dumps;
        // The length test comes first and protects the reads after it. The upper half of the third
        // byte must be 0: 0x03 is taken as a dump, 0x10 is not.
        for (const std::vector<int>& message : sysExInSince(before))
            if (message.size() >= 5 && message[1] == 0x43 && message[2] >> 4 == 0) // bulk dumps only
                dumps.emplace_back(message.begin(), message.end());
        EXPECT_GT(dumps.size(), 2u);
        const cma_mido::MidoRun parsed = cma_mido::parseWithMido(dumps);
        ASSERT_TRUE(parsed.error.empty()) << parsed.error;
        ASSERT_FALSE(parsed.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
        ASSERT_EQ(parsed.lines, cma_mido::sysExLines(dumps));
        for (const std::string& line : parsed.lines) {
            // The first six characters of the parser's line are skipped, and F0 and F7 are put
            // back around the bytes, because the checksum helper is given a whole message.
            std::vector<int> dump{0xF0};
            for (int byte : host_test::hexBytes(line + ' ', 6))
                dump.push_back(byte);
            dump.push_back(0xF7);
            EXPECT_TRUE(host_test::bulkChecksumValid(dump)) << line;
        }
        // Reads the log from its beginning, not from the mark, so a checksum line from an earlier
        // phase fails here too.
        for (const std::string& line : sim->lines())
            EXPECT_EQ(line.find("checksum"), std::string::npos) << line;
    }

    // Runs after the transmit: the instrument holds the model's user bank 1.
    void receiveLeavesTheInstrumentsUserVoiceNamesInTheModel() {
        // The name in the model is noted, changed in the model alone, and must be back after the
        // receive.
        QString held;
        ASSERT_EQ(editor->MAPI_getVoiceName(8, 0, &held), S_OK);
        ASSERT_FALSE(held.isEmpty());
        // Renamed in the model only: nothing goes to the instrument.
        QByteArray voice;
        // The voice is read and written back under another name. The check that the name really
        // differs matters: without it the last comparison could pass with nothing received.
        ASSERT_EQ(editor->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(8), 0), S_OK);
        ASSERT_EQ(editor->MAPI_setBankVoiceParam("Only Here", voice, VoiceBank::Bank(8), 0), S_OK);
        QString renamed;
        ASSERT_EQ(editor->MAPI_getVoiceName(8, 0, &renamed), S_OK);
        ASSERT_NE(renamed, held);

        QPointer<QWidget> dialog = openByShortcut("Ctrl+D", "bulkDialog");
        ASSERT_TRUE(dialog);
        // No named button is checked, so the first user bank, clicked next, is the one target
        // added after the clearing.
        choose(dialog, {}, false);
        clickFirstUserBank(dialog);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(dialog->findChild<QWidget*>("btnStart")->isHidden());
        QMetaObject::invokeMethod(dialog, "startTransmit");
        ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }, 120000))
            << "the receive did not end";
        QString received;
        ASSERT_EQ(editor->MAPI_getVoiceName(8, 0, &received), S_OK);
        EXPECT_EQ(received, held);
    }

    // Resolves a parameter name to its first address. The array that MAPI_parse hands back is
    // freed here, and the address is copied out before that. A name that yields nothing gives an
    // all-zero address; EXPECT notes a failed call but does not stop the phase.
    IMemAPI::TSingleAddress parsed(const char* name) {
        IMemAPI::TCompleteAddress list{0, nullptr};
        const QString text = QString::fromLatin1(name);
        EXPECT_EQ(editor->MAPI_parse(list, &text), S_OK) << name;
        IMemAPI::TSingleAddress one{};
        if (list.count > 0) one = list.addresses[0];
        delete[] list.addresses;
        return one;
    }
    // The blocks of bulk dumps by address, from the given messages.
    static std::map<std::vector<int>, std::vector<int>>
    blocksOf(const std::vector<std::vector<int>>& messages) {
        // Bytes 7 to 9 are the key and the data runs from byte 10 up to the last two bytes, which
        // are left out. The shortest message let in, 12 bytes, gives an empty block. When an
        // address comes twice, the later block replaces the earlier.
        std::map<std::vector<int>, std::vector<int>> blocks;
        for (const std::vector<int>& m : messages)
            if (m.size() >= 12 && m[1] == 0x43 && m[2] >> 4 == 0)
                blocks[std::vector<int>(m.begin() + 7, m.begin() + 10)] =
                    std::vector<int>(m.begin() + 10, m.end() - 2);
        return blocks;
    }

    // Compares two pictures of the instrument's mix: what it sent before the initialisation and
    // what it was sent by it. The model's volumes are checked alongside.
    void gmInitialisingPart3SendsOnlyPart3sData() {
        // Parts 3 and 4 edited on line, then what the instrument holds is read back.
        const IMemAPI::TSingleAddress volume = parsed("00kMultiPartParam8/kVolume");
        // Parts count from 0 here, so 2 and 3 are parts 3 and 4. Both get the volume 33:
        // afterwards part 3 must have lost it and part 4 must still have it.
        for (short part : {short(2), short(3)})
            ASSERT_EQ(editor->MAPI_setIndParam(volume.block, volume.parameter, part, 33, 0,
                                               IMemAPI::EPostAction_Default),
                      S_OK);
        // Counts outgoing lines, since in a receive the dumps come from the instrument.
        const std::size_t out = simLines(" out ").size();
        {
            QPointer<QWidget> bulk = openByShortcut("Ctrl+D", "bulkDialog");
            ASSERT_TRUE(bulk);
            choose(bulk, {"btnCurrentMix"}, false);
            QMetaObject::invokeMethod(bulk, "startTransmit");
            ASSERT_TRUE(host_test::runEventsUntil([&] { return bulk.isNull(); }, 120000))
                << "the receive did not end";
        }
        const std::map<std::vector<int>, std::vector<int>> held = blocksOf(sysExInSince(out, " out "));
        ASSERT_FALSE(held.empty()) << "the instrument sent no current mix";
        // The receive has just brought in the instrument's mix, so 33 here shows that the edit had
        // reached the instrument and that the baseline contains it.
        ASSERT_EQ(editor->MAPI_getIndParam(volume.block, volume.parameter, 2, false, nullptr), 33);

        QPointer<QWidget> dialog = openByShortcut("Ctrl+Backspace", "initMixing");
        ASSERT_TRUE(dialog) << "Ctrl+Backspace opened no initialise-mixing page";
        auto* templates = dialog->findChild<QAbstractSlider*>("lstTemplate");
        ASSERT_NE(templates, nullptr);
        templates->setValue(1); // GM
        QMetaObject::invokeMethod(dialog, "clearClicked");
        auto* parts = dialog->findChild<QWidget*>("btnsPart");
        ASSERT_NE(parts, nullptr);
        // Works out a point inside the third button from the strip's own layout: two intervals
        // past the first button, plus 3 pixels each way. A horizontal strip starting at (10, 5)
        // with interval 20 gives (53, 8).
        const QPoint first = parts->property("startButtonPoint").toPoint();
        const int interval = parts->property("buttonInterval").toInt();
        const bool vertical = parts->property("vertical").toBool();
        const QPoint third =
            vertical ? first + QPoint(3, 2 * interval + 3) : first + QPoint(2 * interval + 3, 3);
        click(parts, QPointF(third));
        QMetaObject::invokeMethod(dialog, "buttonChanged");
        auto* start = dialog->findChild<QWidget*>("btnStart");
        ASSERT_TRUE(start && !start->isHidden()) << "no part chosen";
        const std::size_t before = inLines().size();
        QMetaObject::invokeMethod(dialog, "accept");
        // The page closing does not show that the instrument has received everything, hence the
        // marker that follows.
        ASSERT_TRUE(host_test::runEventsUntil([&] { return dialog.isNull(); }));
        // Everything the instrument gets from here on, up to a marker sent last.
        static const unsigned char marker[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
        ASSERT_EQ(editor->MAPI_writeMIDI(marker, int(sizeof marker)), S_OK);
        // The log may be read only after this wait; earlier, the resend could still be on its way
        // and blocks would be missing from the comparison.
        ASSERT_TRUE(sim->waitForLine(
            [](const std::string& line) {
                return line.find(" in ") != std::string::npos &&
                       line.find("F0 7E 7F 06 01 F7") != std::string::npos;
            },
            test_deadline::kMustCome));
        EXPECT_NE(editor->MAPI_getIndParam(volume.block, volume.parameter, 2, false, nullptr), 33)
            << "part 3 kept its volume";
        EXPECT_EQ(editor->MAPI_getIndParam(volume.block, volume.parameter, 3, false, nullptr), 33)
            << "part 4 was initialised";

        // The edit buffer goes again as a whole; against what the instrument
        // held, only blocks of part 3 (address mid byte 2) change.
        const std::map<std::vector<int>, std::vector<int>> sent = blocksOf(sysExInSince(before));
        ASSERT_FALSE(sent.empty()) << "nothing was sent";
        int part3Changed = 0;
        // Blocks that the baseline lacks or that are unchanged are skipped. A changed block with
        // middle byte 2 is counted; one with 3 would be data of another part and fails.
        for (const auto& [address, data] : sent) {
            const auto was = held.find(address);
            if (was == held.end() || was->second == data) continue;
            EXPECT_EQ(address[1], 2) << "changed on the instrument: " << bulkE2eHex(address);
            if (address[1] == 2) ++part3Changed;
        }
        // The loop alone would also pass if nothing had changed, so at least one changed block of
        // part 3 is required.
        EXPECT_GT(part3Changed, 0) << "part 3 was not initialised on the instrument";
        // The resend is over: the next transfer may start.
        EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->isSyncReady(); }))
            << "the resend kept the transfer flag";
    }

    // Makes the instrument send wrong checksums and expects the page to stay open with the alert.
    // The fault lasts until it is switched off at the end of the phase.
    void aBadChecksumFromTheInstrumentEndsInTheAlert() {
        sim->command("fault checksum on");
        QPointer<QWidget> dialog = openByShortcut("Ctrl+D", "bulkDialog");
        ASSERT_TRUE(dialog);
        choose(dialog, {"btnMaster"}, false);
        ASSERT_FALSE(dialog->findChild<QWidget*>("btnStart")->isHidden()) << "global data cannot be chosen";
        QMetaObject::invokeMethod(dialog, "startTransmit");
        // The pointer is tested first because the page may be freed while events run. State, Stop
        // and Close must all fit at the same moment, so a page still changing over is not
        // accepted.
        ASSERT_TRUE(host_test::runEventsUntil(
            [&] {
                return dialog && dialog->property("state").toInt() == 4 &&
                       !dialog->findChild<QWidget*>("btnStop")->isVisible() &&
                       dialog->findChild<QWidget*>("btnClose")->isVisible();
            },
            120000))
            << "state " << (dialog ? dialog->property("state").toInt() : -1);
        ASSERT_FALSE(dialog.isNull()) << "the page closed as if the run had succeeded";
        QObject* bar = nullptr;
        for (QObject* child : dialog->children())
            if (child->metaObject()->className() == QByteArray("SyncBar")) bar = child;
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->property("errorCode").toInt(), 2) << "not the checksum alert";
        // Its words name the bulk transfer and the checksum.
        auto* words = bar->findChild<QLabel*>(QStringLiteral("lblText"));
        ASSERT_NE(words, nullptr);
        EXPECT_TRUE(words->text().startsWith(QStringLiteral("Bulk transfer failed: wrong checksum. ")))
            << words->text().toStdString();
        // After a failure the page does not close by itself. It is closed here so that the next
        // phase can open its own.
        dialog->close();
        sim->command("fault checksum off");
    }

    // Receive of everything, stopped once it runs: the page and the status bar
    // say "cancelled", not the end of an earlier transfer.
    void aStoppedReceiveSaysCancelled() {
        // The checksum's failure took the editor off line: in step again first.
        goOnline();
        if (HasFatalFailure()) return;
        QPointer<QWidget> dialog = openByShortcut("Ctrl+D", "bulkDialog");
        ASSERT_TRUE(dialog);
        choose(dialog, {}, false);
        QMetaObject::invokeMethod(dialog, "allClicked");
        ASSERT_FALSE(dialog->findChild<QWidget*>("btnStart")->isHidden());
        CDataSyncManager* manager = editor->MAPI_getDataSyncManager();
        ASSERT_NE(manager, nullptr);
        int progressed = 0;
        QObject::connect(manager, &CSyncManager::syncProgress, dialog, [&](int percent) { progressed = percent; });
        QMetaObject::invokeMethod(dialog, "startTransmit");
        // Cancelling waits for a percentage above 0, so it meets a transfer that is really
        // running.
        ASSERT_TRUE(host_test::runEventsUntil([&] { return progressed > 0; }, 60000)) << "the receive did not run";
        QMetaObject::invokeMethod(dialog, "cancelTransmit");
        // The text is read from the application and not from the page, so the check works whether
        // or not the page is still there.
        EXPECT_TRUE(host_test::runEventsUntil(
            [&] { return application->statusText() == QStringLiteral("Bulk transfer cancelled"); }, test_deadline::kMustComeMs))
            << application->statusText().toStdString();
        // The cancelled transfer must also let go of the manager, or the next one could not start.
        EXPECT_TRUE(host_test::runEventsUntil([&] { return editor->isSyncReady(); }, test_deadline::kMustComeMs));
        if (dialog) dialog->close();
    }

    // The instrument falls silent: the editor goes off line, and the page's
    // line says the instrument does not answer (its ports are chosen), not that
    // ports are to be chosen.
    void offlineWithPortsChosenTheLineSaysTheInstrumentDoesNotAnswer() {
        ASSERT_TRUE(sim->command("fault silence on"));
        // Block 216 holds the editor's state, and 0 in its parameter 3 is taken as off line. The
        // editor notices the silence only after a while, so the page is opened once this has
        // changed.
        ASSERT_TRUE(host_test::runEventsUntil([&] { return editor->MAPI_getIndParam(216, 3, 0, false, nullptr) == 0; },
                                              60000));
        QPointer<QWidget> dialog = openByShortcut("Ctrl+D", "bulkDialog");
        ASSERT_TRUE(dialog);
        auto* line = dialog->findChild<CExpress*>("lblMessage1");
        ASSERT_NE(line, nullptr);
        // The page hears of the off-line state through its own notifier.
        ASSERT_TRUE(host_test::runEventsUntil([&] { return !line->isHidden(); }, test_deadline::kMustComeMs))
            << "the page shows no off-line line";
        // Pixmaps have no comparison of their own, so both are turned into images. The second
        // check, against the other picture, also catches missing resources: empty images would all
        // be equal, and the first check would pass.
        const QImage shown = line->property("backgroundPixmap").value<QPixmap>().toImage();
        EXPECT_EQ(shown, QPixmap(QStringLiteral(":/img/nbqe_txt_alert_3_bulk.png")).toImage());
        EXPECT_NE(shown, QPixmap(QStringLiteral(":/img/nbqe_txt_alert_bulk.png")).toImage());
        dialog->close();
        sim->command("fault silence off");
    }

    // Plays one key through the page's slots and looks for exactly the two matching messages in
    // the instrument's log.
    void drumKeysReachTheInstrumentAsNoteOnAndOff() {
        QPointer<QWidget> dialog = openByShortcut("Backspace", "initPart");
        ASSERT_TRUE(dialog) << "Backspace opened no initialise-part page";
        // The inner call reads the edited part, and the outer one uses it as the index for that
        // part's channel. The mask keeps the low four bits, 0 to 15, so that adding the channel
        // below cannot spill into the message type.
        const int channel =
            editor->MAPI_getIndParam(47, 2, short(editor->MAPI_getIndParam(216, 8, 0, false, nullptr)), false,
                                     nullptr) &
            0x0F;
        const std::size_t before = inLines().size();
        QMetaObject::invokeMethod(dialog, "keyboardOn", Q_ARG(int, 38), Q_ARG(int, 90));
        QMetaObject::invokeMethod(dialog, "keyboardOff", Q_ARG(int, 38), Q_ARG(int, 90));
        char on[16];
        char off[16];
        // Key 38 is 26 in hex and velocity 90 is 5A. On channel value 9 the texts are "99 26 5A"
        // and "89 26 5A"; the note-off keeps its velocity.
        std::snprintf(on, sizeof on, "%02X 26 5A", 0x90 + channel);
        std::snprintf(off, sizeof off, "%02X 26 5A", 0x80 + channel);
        // The note-off is sent second, so once it is in the log the note-on should be there as
        // well, and one wait serves both.
        ASSERT_TRUE(
            sim->waitForLine([&](const std::string& line) { return line.find(off) != std::string::npos; },
                             test_deadline::kMustCome))
            << "no note-off reached the instrument";
        std::vector<std::string> notes;
        const std::vector<std::string> lines = inLines();
        // Cuts each line down to its bytes: 6 covers the four characters of " in " and two more.
        // The comparison is exact, so any text after the bytes would fail it.
        for (std::size_t i = before; i < lines.size(); ++i)
            if (lines[i].find(" 26 5A") != std::string::npos)
                notes.push_back(lines[i].substr(lines[i].find(" in ") + 6));
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0], on);
        EXPECT_EQ(notes[1], off);
        dialog->close();
    }
};

// The phases are one test because each relies on what the earlier ones left: the receive needs the
// bank that the transmit stored, and the faults that take the editor off line come last. An ASSERT
// leaves only its own phase, so the check after each call is what stops the rest.
TEST_F(BulkEndToEndPhases, DrumKeysTransmitReceiveGmInitialiseThenABadChecksumOnReceive) {
    drumKeysReachTheInstrumentAsNoteOnAndOff();
    if (HasFatalFailure()) return;
    transmitShowsTheTargetsInOrderAndTheInstrumentGetsValidDumps();
    if (HasFatalFailure()) return;
    receiveLeavesTheInstrumentsUserVoiceNamesInTheModel();
    if (HasFatalFailure()) return;
    gmInitialisingPart3SendsOnlyPart3sData();
    if (HasFatalFailure()) return;
    aBadChecksumFromTheInstrumentEndsInTheAlert();
    if (HasFatalFailure()) return;
    aStoppedReceiveSaysCancelled();
    if (HasFatalFailure()) return;
    offlineWithPortsChosenTheLineSaysTheInstrumentDoesNotAnswer();
}

} // namespace
