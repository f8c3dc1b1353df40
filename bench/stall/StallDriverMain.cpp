// The stall benchmark's driver: the editor program as tollan-editor runs it,
// offscreen, taken through a user's first actions once its window is up. A
// 1 ms timer beats on the user-interface thread all along; for each action the
// longest gap between two beats is printed: "stall: <action> <ms>", and the
// thread's longest processor time between two beats: "stall-cpu: <action> <ms>". The first
// line, "stall: after-show <ms>", is the longest gap from the window's showing
// to the first action (its first paint included). The last are the Opens and a
// mode switch, each an action of its own: the first Open, a mode switch, a later
// Open of the same session back in multi mode, then the Open of another session
// (every part's voice, the effects and the user voices' names changed) and of
// the same one again. Ends with 3 when a step cannot be done.
// With --memory first among the arguments it measures memory instead: the
// resident size and the heap ("memory: <stage> <resident MB> <heap in use MB>
// <free at the heap's end MB> <resident MB once the heap's free pages are handed
// back>") after the first paint, after the mixers and
// every page of the edit screen, after five Opens of two sessions by turns, and
// after every page and five Opens once more, so that a second round shows what
// keeps growing.
#include "bench/EditorStateBench.h"
#include "console/VornIMemAPI.h"
#include "host/shell/IMPInitialise.h"
#include "host/shell/ShellOwner.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostProgram.h"
#include "tools/drive/Drive.h"
#include "tools/drive/EditScreenPages.h"
#include "widgets/VPopup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>

namespace {

using tollan_drive::click;
using tollan_drive::fail;
using tollan_drive::kStepMs;
using tollan_drive::reachableNamed;
using tollan_drive::waitForNamed;
using tollan_drive::waitForReachable;

// Time for what an action posts to be done before the next one.
constexpr int kSettleMs = 500;

// The user-interface thread's own processor time in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest time the event loop went without a beat since the last reset,
// and the longest processor time the thread spent between two beats: on a
// machine whose other programs take turns on the same core the gap grows with
// their share, the thread's own time does not.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        connect(&m_beat, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_sinceBeat.restart());
            const double cpu = threadCpuMs();
            m_longestCpu = std::max(m_longestCpu, cpu - m_cpuAtBeat);
            m_cpuAtBeat = cpu;
        });
        m_sinceBeat.start();
        m_cpuAtBeat = threadCpuMs();
        m_beat.start();
    }
    // The longest gap so far, the current one included; starts a new stretch.
    qint64 takeLongest() {
        const qint64 longest = std::max(m_longest, m_sinceBeat.elapsed());
        m_longest = 0;
        m_lastCpu = std::max(m_longestCpu, threadCpuMs() - m_cpuAtBeat);
        m_longestCpu = 0;
        return longest;
    }
    // The longest processor time between two beats of the stretch takeLongest ended.
    double lastLongestCpu() const { return m_lastCpu; }

private:
    QTimer m_beat;
    QElapsedTimer m_sinceBeat;
    qint64 m_longest = 0;
    double m_cpuAtBeat = 0;
    double m_longestCpu = 0;
    double m_lastCpu = 0;
};

void report(StallMeter& meter, const char* action) {
    QTest::qWait(kSettleMs);
    const long long longest = static_cast<long long>(meter.takeLongest());
    std::printf("stall: %s %lld\nstall-cpu: %s %.1f\n", action, longest, action, meter.lastLongestCpu());
    std::fflush(stdout);
}

// The widgets are found before the meter's stretch starts: only the clicks
// and what they cause are measured.
void clickThrough(QWidget* window, StallMeter& meter, const char* action, const QStringList& names) {
    for (const QString& name : names) {
        QWidget* widget = waitForNamed(window, name);
        QTest::qWait(kSettleMs);
        if (&name == &names.last()) meter.takeLongest();
        click(window, widget);
    }
    report(meter, action);
}

struct PageAction {
    const char* action;
    const char* entries;
};

// The first page of each kind, in the order a user might find them.
constexpr PageAction kPages[] = {
    {"part-general-eq", "selectPartCommonGeneral"},
    {"part-lfo", "selectPartCommonLFO"},
    {"part-effect", "selectPartCommonEffect"},
    {"element-oscillator", "selectNormalElement,selectElementOscillatorPitch"},
    {"element-lfo-eq", "selectElementLFOEQ"},
    {"element-all", "selectNormalElementAll"},
    {"multi-master-fx-eq", "commonSelect,selectMultiCommon,selectMultiCommonMasterFXEQ"},
};
// After the first list pop-up (on the last page above).
constexpr PageAction kLaterPages[] = {
    {"controller-assign", "commonSelect,selectGlobalSettings,selectGlobalSettingsControllerAssign"},
};

void firstListPopup(QWidget* window, StallMeter& meter) {
    auto* control = waitForNamed<CVPopup_tollan>(window, QStringLiteral("effectType"));
    QTest::qWait(kSettleMs);
    meter.takeLongest();
    click(window, control);
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kStepMs))
        fail(QStringLiteral("the list did not open"));
    report(meter, "first-list-popup");
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup, Qt::Key_Escape);
    QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kStepMs);
}

// The document is opened as the host's Open does: loaded, then offered to the
// instrument in the synchronisation dialog where its ports are there.
void openDocument(tollan_host::HostApplication& editor, StallMeter& meter, const QString& path, const char* action) {
    QTest::qWait(kSettleMs);
    meter.takeLongest();
    QString error;
    if (!editor.openDocument(path, &error)) fail(QStringLiteral("not opened: %1").arg(error));
    report(meter, action);
}

// Closed as a user closes it, outside the measured stretches. With MIDI off no
// port of the instrument is there, so an opened document offers no
// synchronisation (the status bar says why) and there is nothing to close.
void closeSyncDialog(QWidget* window) {
    auto* close = waitForReachable<QAbstractButton>(window, QStringLiteral("btnClose"), kSettleMs);
    if (close == nullptr) return;
    click(window, close);
    if (!QTest::qWaitFor([&] { return reachableNamed<QAbstractButton>(window, QStringLiteral("btnClose")) == nullptr; },
                         kStepMs))
        fail(QStringLiteral("the synchronisation dialog stayed"));
}

// Makes the editor hold another session than the one it held: the multi, the
// arpeggio and the sixteen voices with every byte moved on by one (so every
// part's voice and every effect type changes), and every user voice renamed.
void makeAnotherSession(tollan_host::HostApplication& editor) {
    auto* owner = dynamic_cast<IShellOwner_tollan*>(editor.initialiser());
    auto* core = owner != nullptr ? dynamic_cast<VornIMemAPI_tollan*>(owner->shellMemoryInterface()) : nullptr;
    if (core == nullptr) fail(QStringLiteral("no editor core to change"));
    tollan_bench::setAnotherEditorState(*core, 16);
    int renamed = 0;
    // The user banks: three normal ones and the drum one.
    for (const unsigned lsb : {8u, 9u, 10u, 40u}) {
        unsigned bank = 0;
        if (core->MAPI_getVoiceBankFromMSBLSB(63, lsb, &bank) != S_OK) fail(QStringLiteral("no user bank"));
        for (int number = 0; number < 128; ++number) {
            QByteArray voice;
            if (core->MAPI_getBankVoiceParam(voice, VoiceBank::Bank(bank), number) != S_OK || voice.isEmpty())
                continue;
            const QByteArray name = "0:0:Other " + QByteArray::number(++renamed);
            if (core->MAPI_setBankVoiceParam(name.constData(), voice, VoiceBank::Bank(bank), number) != S_OK)
                fail(QStringLiteral("user voice %1 of bank %2 not renamed").arg(number).arg(bank));
        }
    }
    if (renamed == 0) fail(QStringLiteral("no user voice to rename"));
}

// The first Open, a
// mode switch, a later Open, which takes the editor back to the document's mode,
// then the Open of another session than the one held and of the same one.
void documentActions(tollan_host::HostApplication& editor, StallMeter& meter) {
    QWidget* window = editor.window();
    QTemporaryDir folder;
    const QString multi = folder.filePath(QStringLiteral("multi.tollan"));
    QString error;
    if (!editor.saveDocumentAs(multi, &error)) fail(QStringLiteral("not saved: %1").arg(error));
    openDocument(editor, meter, multi, "first-open");
    closeSyncDialog(window);

    auto* voiceMode = waitForNamed<QAbstractButton>(window, QStringLiteral("btnVoice"));
    QTest::qWait(kSettleMs);
    meter.takeLongest();
    click(window, voiceMode);
    if (!QTest::qWaitFor([&] { return voiceMode->isChecked(); }, kStepMs))
        fail(QStringLiteral("the editor did not switch to voice mode"));
    report(meter, "mode-switch");

    openDocument(editor, meter, multi, "document-open");
    closeSyncDialog(window);

    const QString other = folder.filePath(QStringLiteral("other.tollan"));
    makeAnotherSession(editor);
    if (!editor.saveDocumentAs(other, &error)) fail(QStringLiteral("not saved: %1").arg(error));
    openDocument(editor, meter, multi, "open-other");
    closeSyncDialog(window);
    openDocument(editor, meter, multi, "open-same");
    closeSyncDialog(window);
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void reportMemory(const char* stage) {
    QTest::qWait(kSettleMs);
    const struct mallinfo2 heap = mallinfo2();
    constexpr double kMB = 1024.0 * 1024.0;
    const double resident = residentMegabytes();
    // What the heap holds free inside it, measured by handing it back.
    malloc_trim(0);
    std::printf("memory: %s %.1f %.1f %.1f %.1f\n", stage, resident, double(heap.uordblks + heap.hblkhd) / kMB,
                double(heap.keepcost) / kMB, residentMegabytes());
    std::fflush(stdout);
}

void clickInTurn(QWidget* window, const char* entries) {
    for (const QString& name : QString::fromLatin1(entries).split(u',')) click(window, waitForNamed(window, name));
    QTest::qWait(kSettleMs);
}

// Every page of the edit screen, then back to the part's first page.
void visitEveryPage(QWidget* window, StallMeter& meter) {
    for (const tollan_drive::EditScreenPage& page : tollan_drive::kEditScreenPages) clickInTurn(window, page.clicks);
    clickInTurn(window, tollan_drive::kBackToPartGeneral);
    meter.takeLongest();
}

// Five Opens, of the two sessions by turns.
void fiveOpens(tollan_host::HostApplication& editor, StallMeter& meter, const QString& first, const QString& second) {
    QWidget* window = editor.window();
    for (int open = 0; open < 5; ++open) {
        openDocument(editor, meter, open % 2 == 0 ? second : first, "memory-open");
        closeSyncDialog(window);
    }
}

void memoryActions(tollan_host::HostApplication& editor, StallMeter& meter) {
    QWidget* window = editor.window();
    reportMemory("first-paint");
    for (const char* mixer : {"btnVoice", "btnMulti", "selectADvNET", "selectPart,select"}) clickInTurn(window, mixer);
    auto* slide = waitForNamed<QAbstractButton>(window, QStringLiteral("slideScreenButton"));
    if (!tollan_drive::slideToEditScreen(window, slide, kStepMs)) fail(QStringLiteral("the edit screen did not come"));
    visitEveryPage(window, meter);
    reportMemory("every-page");
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.tollan"));
    const QString second = folder.filePath(QStringLiteral("second.tollan"));
    QString error;
    if (!editor.saveDocumentAs(first, &error)) fail(QStringLiteral("not saved: %1").arg(error));
    makeAnotherSession(editor);
    if (!editor.saveDocumentAs(second, &error)) fail(QStringLiteral("not saved: %1").arg(error));
    fiveOpens(editor, meter, first, second);
    reportMemory("five-opens");
    visitEveryPage(window, meter);
    reportMemory("every-page-again");
    fiveOpens(editor, meter, first, second);
    reportMemory("five-opens-again");
}

} // namespace

extern const char* const tollan_drive::kProgramName = "stall driver";

int main(int argc, char** argv) {
    // --memory: the memory round instead of the stalls; not an argument of the host program.
    const bool memory = argc > 1 && std::strcmp(argv[1], "--memory") == 0;
    if (memory) {
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    StallMeter* meter = nullptr;
    tollan_host::HostProgramHooks hooks;
    hooks.shown = [&meter, memory](tollan_host::HostApplication& editor) {
        meter = new StallMeter;
        editor.setAskHook([](const QString&, const QString&) { return tollan_host::HostUnsavedAnswer::Discard; });
        QMainWindow* window = editor.window();
        tollan_drive::waitForActive(window);
        if (memory) {
            memoryActions(editor, *meter);
            std::printf("stall: done\n");
            std::fflush(stdout);
            editor.requestQuit();
            return;
        }
        report(*meter, "after-show");

        auto* slide = waitForNamed<QAbstractButton>(window, QStringLiteral("slideScreenButton"));
        meter->takeLongest();
        if (!tollan_drive::slideToEditScreen(window, slide, kStepMs))
            fail(QStringLiteral("the edit screen did not come"));
        report(*meter, "edit-screen");

        for (const PageAction& page : kPages)
            clickThrough(window, *meter, page.action, QString::fromLatin1(page.entries).split(u','));
        firstListPopup(window, *meter);
        for (const PageAction& page : kLaterPages)
            clickThrough(window, *meter, page.action, QString::fromLatin1(page.entries).split(u','));
        documentActions(editor, *meter);
        std::printf("stall: done\n");
        std::fflush(stdout);
        editor.requestQuit();
    };
    const int code = tollan_host::hostProgramRun(argc, argv, hooks);
    delete meter;
    return code;
}
