// The element filter graph: the type table, the response of every type
// (checked against scipy's freqz by a script beside this file), the handle
// placement, the address lists and the drawn curve.
#include "framework/appserver/tests/AppServerTestSupport.h"
#include "framework/memapi/SimpleNotifier.h"
#include "framework/memapi/tests/ValueMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestsFolder.h"
#include "widgets/FilterGraph.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Computes filter curves directly and compares them with worked levels, with one another and with
// an external script, then drives the widget that draws them. The response tests fill an ExactArea
// through gains and read it back in decibels. The script test writes the levels to a temporary
// file, runs the interpreter as a child process and judges its exit code and report. The widget
// tests share a fixture: values go into a parameter store, make builds and polishes the graph on a
// page, and picture has to run before handle positions are read, because drawing places the
// points.
extern char** environ;

namespace {

using tollan_test::ValueMemAPI;

// The block and parameter numbers only tie the fixture's nameAddress calls to set and stored. The
// graph itself finds its parameters by name.
constexpr short kFilterGraphBlock = 9;
constexpr short kFilterGraphChannel = 0;
constexpr short kResonanceParam = 40;
constexpr short kCutoffParam = 41;
constexpr short kDistanceParam = 42;
// The order decides the notifier slots: resonance is 0, cutoff 1, distance 2. The type table's
// horizontal and vertical entries index these slots, so reordering the names would swap the axes.
// The fixture registers the same names without the leading FC.
const QString kFilterAddress = QStringLiteral(
    "FCkVoiceElementParam8/kFilterResonance;FCkVoiceElementParam8/kFilterCutoffFrequency;"
    "FCkVoiceElementParam8/kDistance");
constexpr int kWidth = 300;
// 121 rows make 120 steps for a range of 120 dB, so one row is one decibel and 0 dB lies on row
// 60.
constexpr int kHeight = 121;
const QColor kLine(204, 102, 0);

// An area whose column i is cutoff value i - 2 exactly.
struct ExactArea {
    // 260 columns over the span from -2 to 258 give a step of exactly 1. The area points into this
    // vector's buffer: moving the struct keeps the pointer good, but a copy's area would still
    // point at the source's buffer.
    std::vector<SINT32> values = std::vector<SINT32>(260, 0);
    T_GAINGRAPH_AREA_Vorn area{values.data(), 260, -2, 258};
    // Levels are stored in units of 1/512 dB. Cutoff value 128 is read from index 130; a value
    // outside -2 to 257 makes at() throw.
    double dbAt(int cutoffValue) const { return values.at(static_cast<size_t>(cutoffValue + 2)) / 512.0; }
};

// EXPECT is used here because ASSERT needs a function returning void. A failed call is reported
// and the array, zero wherever nothing was written, is still returned.
ExactArea gains(EFilterType type, int cutoff, int resonance, int distance) {
    ExactArea a;
    EXPECT_EQ(Calc_EQGain_Vorn(&a.area, type, static_cast<unsigned short>(cutoff),
                               static_cast<unsigned char>(resonance), static_cast<unsigned char>(distance)),
              1);
    return a;
}

// Frequency as a fraction of half the sample rate, the form in which the GetAmplitude functions
// take it.
double wOf(double cutoff) {
    return 2.0 * filterCutoffFrequency(cutoff) / kFilterSampleRate;
}

TEST(FilterResponse, TypeTableRows) {
    struct Row {
        const char* name;
        int code;
        int points;
    };
    // The rows are in list order, which is not code order: Bpf6 with code 10 stands before Bpfw
    // with code 9. An index into the list therefore can't stand in for a type code.
    const Row rows[] = {{"Lpf24D", 0, 1},  {"Lpf24A", 1, 1},  {"Lpf18", 2, 1},    {"Lpf18S", 3, 1},
                        {"Lpf12", 4, 1},   {"Lpf6", 5, 1},    {"Hpf24D", 6, 1},   {"Hpf12A", 7, 1},
                        {"Bpf12D", 8, 1},  {"Bpf6", 10, 1},   {"Bpfw", 9, 1},     {"Bef12", 11, 1},
                        {"Bef6", 12, 1},   {"DualLPF", 13, 2}, {"DualHPF", 14, 2}, {"DualBPF", 15, 2},
                        {"DualBEF", 16, 2}, {"Lpf12_Bpf6", 17, 2}, {"Thru", 18, 0}};
    static_assert(std::size(rows) == s_MasterFilterList.size());
    for (size_t i = 0; i < s_MasterFilterList.size(); ++i) {
        const FilterTypeRecord& record = s_MasterFilterList[i];
        EXPECT_STREQ(record.name, rows[i].name) << i;
        EXPECT_EQ(record.code, rows[i].code) << i;
        int points = 0;
        // A point counts when at least one of its axes has a notifier, so Lpf6, with a horizontal
        // axis alone, still has one point and Thru has none.
        for (const FilterPointDescriptor& d : record.points)
            points += d.horizontal != kFilterNoNotifier || d.vertical != kFilterNoNotifier;
        EXPECT_EQ(points, rows[i].points) << i;
    }
    EXPECT_EQ(s_MasterFilterList[5].points[0].vertical, kFilterNoNotifier); // Lpf6: cutoff only
    EXPECT_EQ(s_MasterFilterList[17].points[0].vertical, kFilterReversedResonance);
    EXPECT_EQ(s_MasterFilterList[13].points[1].horizontal, 2);
}

TEST(FilterResponse, CutoffFrequencyAndDamping) {
    EXPECT_DOUBLE_EQ(filterCutoffFrequency(0), 0.88355125);
    // 25.6 cutoff units are one octave, so the 256 steps of a byte span ten octaves. The later
    // tests use 25.6 and 51.2 as one and two octaves.
    EXPECT_NEAR(filterCutoffFrequency(25.6) / filterCutoffFrequency(0), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(filterDamping(16), 1.0);
    // The expected values fit 0.375 dB per resonance step, counted from 1.0 at 16. For 127 that is
    // 111 steps or 41.625 dB, and 10 to the power -41.625/20 is 0.00829.
    EXPECT_NEAR(filterDamping(127), 0.00829, 0.00001);
    struct Case {
        int distance, offset;
    };
    // The offsets fit 1.6 cutoff units per step from 128, rounded: 254 gives 126 * 1.6 = 201.6, so
    // 202. The top value 255 counts as a full 128 steps, 204.8 or eight octaves, which makes both
    // ends symmetric at 205.
    for (const Case c : {Case{128, 0}, Case{255, 205}, Case{0, -205}, Case{129, 2}, Case{127, -2}, Case{254, 202}})
        EXPECT_EQ(filterDistanceOffset(c.distance), c.offset) << c.distance;
}

TEST(FilterResponse, Lpf12AtUnitDampingAroundItsCutoff) {
    const ExactArea a = gains(kFilterLpf12, 128, 16, 128);
    EXPECT_NEAR(a.dbAt(128), 0.0, 0.01);
    // The filter coefficient for cutoff 128. With it the amplitude can be taken at fractional
    // positions such as 128 - 25.6 = 102.4, which have no column in the area.
    const double k = 2.0 * std::sin(kFilterPi * filterCutoffFrequency(128) / kFilterSampleRate);
    EXPECT_NEAR(GetAmplitudeLpf(k, 1.0, wOf(128 - 25.6)), 0.9, 0.05);
    EXPECT_NEAR(GetAmplitudeLpf(k, 1.0, wOf(128 + 25.6)), -11.1, 0.05);
    EXPECT_NEAR(GetAmplitudeLpf(k, 1.0, wOf(128 + 51.2)), -23.8, 0.05);
    // The integer columns nearest those points.
    EXPECT_NEAR(a.dbAt(102), 0.88, 0.05);
    // Column 154 lies 0.4 units beyond the octave point 153.6, hence slightly more cut than -11.1
    // dB. Column 179 lies 0.2 short of 179.2 and has slightly less cut than -23.8.
    EXPECT_NEAR(a.dbAt(154), -11.33, 0.05);
    EXPECT_NEAR(a.dbAt(179), -23.71, 0.05);
}

// Two equal sections in series multiply their amplitudes, which doubles the decibels. The levels
// are integers, so doubling a rounded one may miss by up to two units of 1/512 dB.
TEST(FilterResponse, Lpf24DoublesLpf12InDecibels) {
    for (int resonance : {16, 80, 127}) {
        const ExactArea single = gains(kFilterLpf12, 128, resonance, 0);
        const ExactArea twice = gains(kFilterLpf24D, 128, resonance, 0);
        for (size_t i = 0; i < single.values.size(); ++i)
            EXPECT_NEAR(twice.values[i], 2 * single.values[i], 2) << resonance << " column " << i;
    }
}

// At the cutoff the level is the inverse of the damping: 41.625 dB for one section at resonance
// 127, and 83.25 dB for the doubled type. Index 130 in the loop is cutoff value 128.
TEST(FilterResponse, FullResonancePeaksAtTheCutoff) {
    const ExactArea a = gains(kFilterLpf12, 128, 127, 128);
    EXPECT_NEAR(a.dbAt(128), 41.6, 0.05);
    for (int x = -2; x < 258; ++x)
        EXPECT_LE(a.values[static_cast<size_t>(x + 2)], a.values[130]) << x;
    EXPECT_NEAR(gains(kFilterLpf24D, 128, 127, 128).dbAt(128), 83.25, 0.1);
}

TEST(FilterResponse, BpfwAtDistanceZeroMeetsAtTheCutoff) {
    // r = 1: the high pass and the low pass share the cutoff and cross there.
    const double k = 2.0 * std::sin(kFilterPi * filterCutoffFrequency(100) / kFilterSampleRate);
    // The damping that belongs to resonance 0: 16 steps of 0.375 dB below the unit point make 6
    // dB, and 10 to the power 6/20 is about 1.995.
    const double q2 = std::pow(10.0, 0.3);
    const double w = wOf(100);
    EXPECT_NEAR(GetAmplitudeHpf(k, q2, w), GetAmplitudeLpf(k, q2, w), 1e-9);
    const ExactArea a = gains(kFilterBpfw, 100, 0, 0);
    // High pass and low pass run in series, so their decibels add. They are equal at the shared
    // cutoff, which makes the sum twice either one.
    EXPECT_NEAR(a.dbAt(100), 2.0 * GetAmplitudeLpf(k, q2, w), 2.0 / 512);
    // Below the cutoff the high pass dominates the fall, above it the low pass.
    EXPECT_LT(a.dbAt(50), a.dbAt(100));
    EXPECT_LT(a.dbAt(150), a.dbAt(100));
}

TEST(FilterResponse, DualTypesPlaceTheSecondFilterByDistance) {
    // Two low passes in parallel at one cutoff: 6 dB above one alone everywhere.
    const ExactArea same = gains(kFilterDualLpf, 100, 16, 128);
    // Parallel filters add amplitudes, not decibels: two equal outputs give a factor of 2, or 6.02
    // dB, at each column.
    const ExactArea single = gains(kFilterLpf12, 100, 16, 128);
    for (int x = -2; x < 258; ++x)
        EXPECT_NEAR(same.dbAt(x), single.dbAt(x) + 20.0 * std::log10(2.0), 2.0 / 512) << x;
    // Distance 255 moves the second cutoff 205 units up: beyond the first
    // cutoff the sum follows the second filter's flat band.
    const ExactArea far = gains(kFilterDualLpf, 40, 16, 255);
    // The second cutoff is 40 + 205 = 245, so value 150 is far above the first cutoff but well
    // inside the second pass band. With distance 128 both cutoffs stay at 40 and the same column
    // is deep in the cut.
    EXPECT_NEAR(far.dbAt(150), 0.0, 0.2);
    EXPECT_LT(gains(kFilterDualLpf, 40, 16, 128).dbAt(150), -20.0);
}

TEST(FilterResponse, ThruUnknownAndDegenerateSections) {
    for (int code : {18, 19, 255, -1}) {
        ExactArea a;
        // A non-zero fill shows that the zeros are written by the call and not left over from
        // construction. This holds for Thru and also for codes outside the table.
        a.values.assign(a.values.size(), 77);
        EXPECT_EQ(Calc_EQGain_Vorn(&a.area, static_cast<EFilterType>(code), 128, 16, 128), 1);
        for (SINT32 v : a.values)
            ASSERT_EQ(v, 0) << code;
    }
    EXPECT_EQ(GetAmplitude1(1, 0, 0, 0, 0.5), 20.0);       // zero denominator
    EXPECT_EQ(GetAmplitude2(0, 0, 0, 1, 0, 0, 0.5), -270.0); // zero numerator
    // Two parallel sections of gain 1 and -1 cancel. The sum has no logarithm, so a fixed floor of
    // -100 dB is returned, different from the -270 dB of a single section with a zero numerator.
    EXPECT_EQ(GetAmplitude3(1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 0, 0, 0.3), -100.0);
    EXPECT_EQ(Calc_EQGain_Vorn(nullptr, kFilterLpf12, 0, 0, 0), 1);
}

// ---- Independent check ---------------------------------------------------------

struct ScriptRun {
    int exitCode = -1;
    std::string output;
    std::string error;
};

// Passes the cases through a file and collects the script's standard output through another. The
// report is read into the result before the folder is removed on return.
ScriptRun runFilterCheck(const std::string& cases) {
    ScriptRun run;
    const std::filesystem::path script = testsFolder() / "filter_response_check.py";
    if (!std::filesystem::exists(script)) {
        run.error = script.string() + " is missing";
        return run;
    }
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tollan-filter-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        run.error = "no temporary folder";
        return run;
    }
    const std::filesystem::path folder = pattern;
    // Removes the folder on every return below, including the failures. The error_code overload is
    // used because an exception leaving a destructor would end the test program.
    struct Remove {
        std::filesystem::path path;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } const remove{folder};
    const std::filesystem::path input = folder / "cases.txt";
    const std::filesystem::path output = folder / "report.txt";
    {
        // The inner block closes the stream, which flushes the cases to disk before the child
        // opens them.
        std::ofstream out(input);
        out << cases;
        if (!out.good()) {
            run.error = "cannot write the cases";
            return run;
        }
    }
    // Debian's interpreter: python3-scipy is installed for it, not for others on PATH.
    const char* interpreter = "/usr/bin/python3";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a file instead of a pipe, so a long report can't fill a pipe and
    // block the child while this process sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv holds bare pointers into these strings, so both have to live until posix_spawn returns.
    const std::string scriptPath = script.string();
    const std::string inputPath = input.string();
    char* argv[] = {const_cast<char*>(interpreter), const_cast<char*>(scriptPath.c_str()),
                    const_cast<char*>(inputPath.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, which is why the message
    // below is made from spawned.
    const int spawned = posix_spawn(&pid, interpreter, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = std::string("cannot start ") + interpreter + ": " + std::strerror(spawned) +
                    " (scripts/setup.sh installs python3 and python3-scipy)";
        return run;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs. EINTR therefore repeats the
    // call, and other errors give up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            run.error = std::string("waitpid: ") + std::strerror(errno);
            return run;
        }
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

TEST(FilterResponse, EveryTypeAgreesWithScipyFreqz) {
    struct Setting {
        int cutoff, resonance, distance;
    };
    // Besides middle settings these take both ends of each range, and distance 129, whose offset
    // is just 2 units.
    const Setting settings[] = {{128, 16, 128}, {60, 100, 200}, {200, 0, 0},
                                {255, 127, 255}, {0, 64, 129},  {150, 40, 60}};
    std::ostringstream cases;
    // 301 columns is what the widget uses at width 300, denser than ExactArea's one column per
    // unit. The buffer is reused for each case, as a call writes the whole curve anew.
    std::vector<SINT32> values(301);
    // Runs one code past Thru, so the flat curve of an unknown type is sent to the script too.
    for (int type = 0; type <= 19; ++type) {
        for (const Setting& s : settings) {
            T_GAINGRAPH_AREA_Vorn area{values.data(), 301, -2, 258};
            Calc_EQGain_Vorn(&area, static_cast<EFilterType>(type), static_cast<unsigned short>(s.cutoff),
                             static_cast<unsigned char>(s.resonance), static_cast<unsigned char>(s.distance));
            // One line per case: type, cutoff, resonance, distance, column count, lowest and
            // highest cutoff value, then the levels.
            cases << type << ' ' << s.cutoff << ' ' << s.resonance << ' ' << s.distance << ' ' << area.count << ' '
                  << area.freqMin << ' ' << area.freqMax;
            for (SINT32 v : values)
                cases << ' ' << v;
            cases << '\n';
        }
    }
    const ScriptRun run = runFilterCheck(cases.str());
    ASSERT_TRUE(run.error.empty()) << run.error;
    // Exit code 3 is kept apart from a disagreement, so a machine without scipy gets an
    // instruction to install it and not a report about wrong curves.
    ASSERT_NE(run.exitCode, 3) << "python3-scipy is missing for /usr/bin/python3: run scripts/setup.sh";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("disagreeing 0"), std::string::npos) << run.output;
}

// ---- The widget -------------------------------------------------------------------

class FilterGraphTest : public ::testing::Test {
protected:
    FilterGraphTest() {
        const QString block = QStringLiteral("kVoiceElementParam8/");
        memory.nameAddress(block + QStringLiteral("kFilterResonance"), kFilterGraphBlock, kResonanceParam);
        memory.nameAddress(block + QStringLiteral("kFilterCutoffFrequency"), kFilterGraphBlock, kCutoffParam);
        memory.nameAddress(block + QStringLiteral("kDistance"), kFilterGraphBlock, kDistanceParam);
        memory.minimum = 0;
        memory.maximum = 255;
        memory.defaultValue = 0;
        set(kCutoffParam, 128);
        set(kResonanceParam, 16);
        set(kDistanceParam, 128);
    }
    // The graph goes before the page, which as its parent would otherwise delete it. Events are
    // drained while the page, the store and the server still exist.
    ~FilterGraphTest() override {
        delete graph;
        tollan_test::drainEvents();
    }
    void set(short parameter, int value) { memory.setStored(kFilterGraphBlock, parameter, kFilterGraphChannel, value); }
    int stored(short parameter) const { return memory.stored(kFilterGraphBlock, parameter, kFilterGraphChannel); }
    // Each call allocates a new graph and overwrites the pointer, so a test that calls it again
    // deletes the old one first. The type is set after binding, and polishing creates the area.
    // With bound false the graph has names but no server behind them.
    CFilterEdit_tollan* make(int type, bool bound = true) {
        graph = new CFilterEdit_tollan(&page, "filter");
        graph->resize(kWidth, kHeight);
        graph->graphRect = QRect(0, 0, kWidth, kHeight);
        // With handle hiding off the line colour stays opaque, so drawn pixels can be compared
        // with kLine exactly.
        graph->setIsShowHideHandle(false);
        graph->setLineColor(kLine);
        graph->setNamedAddress(kFilterAddress);
        if (bound)
            memory.MAPI_assignServer(&page, kFilterGraphChannel);
        graph->setType(type);
        graph->ensurePolished();
        // The page's values, as the notifiers deliver them.
        graph->setFreq(stored(kCutoffParam));
        graph->setReso(stored(kResonanceParam));
        graph->setDistance(stored(kDistanceParam));
        return graph;
    }
    QImage picture() {
        graph->updateErasePixmap();
        graph->flushErasePixmap(true);
        return graph->erasePixmap().toImage();
    }
    // A mouse event at a graph position (the base takes 1, 3 off).
    void mouse(QEvent::Type type, QPoint at) {
        const QPointF raw = at + QPoint(1, 3);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        // The left button counts as held during a move only while the graph is dragging. A move
        // without an earlier press is thus a hover, and a drag has to begin with a press event.
        QMouseEvent event(type, raw, graph->mapToGlobal(raw), button,
                          type == QEvent::MouseMove && !graph->isDragging() ? Qt::NoButton : buttons, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    }
    QPoint handle(int index) {
        picture(); // places the points
        const auto& p = graph->pointList().at(static_cast<size_t>(index));
        return QPoint(p.px, p.py);
    }
    static QList<short> parameters(const QList<IMemAPI::TSingleAddress*>& list) {
        QList<short> out;
        for (const IMemAPI::TSingleAddress* a : list)
            out.append(a->parameter);
        return out;
    }

    // Members are destroyed in reverse order, so the server outlives the store and the page.
    tollan_test::ServerUse server;
    ValueMemAPI memory;
    QWidget page;
    CFilterEdit_tollan* graph = nullptr;
};

TEST_F(FilterGraphTest, ConstructionAndPolish) {
    CFilterEdit_tollan fresh(nullptr, "f");
    EXPECT_STREQ(fresh.metaObject()->className(), "CFilterEdit");
    EXPECT_EQ(fresh.type(), 0);
    EXPECT_EQ(fresh.cutoff(), 0);
    EXPECT_EQ(fresh.area(), nullptr);
    EXPECT_TRUE(fresh.pointList().empty());
    fresh.setProperty("graphCalculateAddress", QStringLiteral("any;thing"));
    EXPECT_EQ(fresh.property("graphCalculateAddress").toString(), QStringLiteral("any;thing"));
    // Before polish there is no area: drawing does nothing.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fresh.draw(painter);
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10).alpha(), 0);

    make(4);
    ASSERT_NE(graph->area(), nullptr);
    // One column more than the width: 301 for 300 pixels.
    EXPECT_EQ(graph->area()->count, UINT32(kWidth + 1));
    EXPECT_EQ(graph->area()->freqMin, -2);
    EXPECT_EQ(graph->area()->freqMax, 258);
}

TEST_F(FilterGraphTest, NamedAddressBindsThreeNotifiersToTheirSlots) {
    make(13);
    ASSERT_EQ(graph->notifierList().size(), 3);
    EXPECT_EQ(graph->notifierList()[0]->parameter, kResonanceParam);
    EXPECT_EQ(graph->notifierList()[1]->parameter, kCutoffParam);
    EXPECT_EQ(graph->notifierList()[2]->parameter, kDistanceParam);
    EXPECT_EQ(graph->parameter, kResonanceParam);
    memory.change(kFilterGraphBlock, kCutoffParam, kFilterGraphChannel, 300); // cutoff keeps 16 bits
    memory.change(kFilterGraphBlock, kResonanceParam, kFilterGraphChannel, 90);
    memory.change(kFilterGraphBlock, kDistanceParam, kFilterGraphChannel, 200);
    tollan_test::drainEvents();
    EXPECT_EQ(graph->cutoff(), 300);
    EXPECT_EQ(graph->resonance(), 90);
    EXPECT_EQ(graph->distance(), 200);
    EXPECT_EQ(graph->pointList()[0].xValue, 300);
    EXPECT_EQ(graph->pointList()[0].yValue, 90);
    EXPECT_EQ(graph->pointList()[1].xValue, 200);
    // A stored value of 300 is passed on unclipped, while the axis range stays at the parameter's
    // maximum of 255.
    EXPECT_EQ(graph->pointList()[0].xMax, 255);
}

TEST_F(FilterGraphTest, PointsByType) {
    struct Case {
        int type;
        size_t points;
        bool resonanceAxis;
    };
    // A single graph goes through all the types, so the test also covers setType replacing the
    // points of the previous type.
    make(0);
    for (const Case c : {Case{0, 1, true}, Case{5, 1, false}, Case{9, 1, true}, Case{13, 2, true},
                         Case{17, 2, true}, Case{18, 0, false}, Case{42, 0, false}, Case{-3, 0, false}}) {
        graph->setType(c.type);
        ASSERT_EQ(graph->pointList().size(), c.points) << c.type;
        if (c.points == 0)
            continue;
        const auto& p = graph->pointList()[0];
        EXPECT_EQ(p.xProxy, graph->notifierList()[1]) << c.type;
        EXPECT_EQ(p.yProxy != nullptr, c.resonanceAxis) << c.type;
        EXPECT_EQ(p.xDirection, 1) << c.type;
        if (c.points == 2) {
            EXPECT_EQ(graph->pointList()[1].xProxy, graph->notifierList()[2]);
            // The second point of a dual type is tied to distance alone and moves sideways only.
            EXPECT_EQ(graph->pointList()[1].yProxy, nullptr);
        }
    }
    graph->setType(17);
    EXPECT_EQ(graph->pointList()[0].yProxy, graph->notifierList()[0]);
}

TEST_F(FilterGraphTest, HandlePlacement) {
    struct Case {
        int type, cutoff, resonance, distance;
        QPoint first, second;
    };
    // W - 6 = 294; H / 2 = 60.
    const Case cases[] = {
        {4, 255, 127, 0, {296, 2}, {}},
        {4, 0, 0, 0, {2, 60}, {}},
        {4, 128, 64, 0, {294 * 128 / 255 + 2, 60 + (2 - 60) * 64 / 127}, {}},
        {13, 128, 16, 255, {294 * 128 / 255 + 2, 60 + (2 - 60) * 16 / 127}, {296, kHeight - 4}},
        {17, 10, 16, 0, {294 * 10 / 255 + 2, 60 + (2 - 60) * 16 / 127}, {2, kHeight - 4}},
    };
    // Integer division truncates. Cutoff 128 gives 294 * 128 / 255 = 147, so x is 149. Resonance
    // 64 gives -58 * 64 / 127 = -29, so y is 31. Distance moves the second handle alone, on the
    // fixed row 117.
    for (const Case& c : cases) {
        set(kCutoffParam, c.cutoff);
        set(kResonanceParam, c.resonance);
        set(kDistanceParam, c.distance);
        make(c.type);
        EXPECT_EQ(handle(0), c.first) << c.type << " " << c.cutoff;
        if (graph->pointList().size() > 1) {
            EXPECT_EQ(handle(1), c.second) << c.type;
        }
        delete graph;
        // The destructor deletes graph again, so the pointer has to be cleared after the last
        // case.
        graph = nullptr;
    }
}

TEST_F(FilterGraphTest, Lpf6MovesSidewaysOnlyAndListsCutoffAndResonance) {
    make(5);
    const QPoint at = handle(0);
    EXPECT_EQ(at.y(), 60); // no resonance: the middle line
    mouse(QEvent::MouseMove, at);
    ASSERT_EQ(graph->hoverPoint(), 0);
    // Resonance is listed for this point although no drag can change it here.
    EXPECT_EQ(parameters(graph->getAddressList()), (QList<short>{kCutoffParam, kResonanceParam}));
    auto& point = graph->pointList()[0];
    EXPECT_EQ(graph->GetAllowedDragModes(point, 0, 0), CGraphEdit_tollan::kLeftRight);
    mouse(QEvent::MouseButtonPress, at);
    ASSERT_TRUE(graph->isDragging());
    mouse(QEvent::MouseMove, at + QPoint(0, -20));
    EXPECT_EQ(stored(kResonanceParam), 16);
    mouse(QEvent::MouseMove, at + QPoint(5, -20));
    // Five pixels raise the cutoff by five, from 128 to 133. The handle's own scale of 294 pixels
    // for 255 values would give about 4.3, so the drag counts one unit per pixel.
    EXPECT_EQ(stored(kCutoffParam), 133);
    EXPECT_EQ(stored(kResonanceParam), 16);
}

TEST_F(FilterGraphTest, AddressListsByPoint) {
    make(13);
    EXPECT_TRUE(graph->getAddressList().isEmpty()); // no point under the mouse
    mouse(QEvent::MouseMove, handle(0));
    EXPECT_EQ(parameters(graph->getAddressList()), (QList<short>{kCutoffParam, kResonanceParam}));
    mouse(QEvent::MouseMove, handle(1));
    ASSERT_EQ(graph->hoverPoint(), 1);
    EXPECT_EQ(parameters(graph->getAddressList()), (QList<short>{kDistanceParam}));
    delete graph;
    graph = nullptr;
    make(4, false);
    mouse(QEvent::MouseMove, handle(0));
    EXPECT_TRUE(graph->getAddressList().isEmpty()); // unbound
}

TEST_F(FilterGraphTest, CurveIsDrawnInTheLineColourAndThruDrawsNothing) {
    make(4);
    const QImage image = picture();
    const T_GAINGRAPH_AREA_Vorn* area = graph->area();
    // For height 121 this is 1/512, so a level turns into one row per decibel, and the casts below
    // drop the fraction.
    const double scale = (kHeight - 1) / 120.0 / 512.0;
    int probed = 0;
    for (int i : {20, 60, 100, 200, 250}) {
        const int y = 60 - static_cast<SINT16>(static_cast<SINT32>(area->values[i] * scale));
        if (y < 0 || y >= kHeight)
            continue;
        EXPECT_EQ(image.pixelColor(i, y), kLine) << i;
        ++probed;
    }
    // Columns whose level falls outside the window are skipped. This bound keeps the test from
    // passing with hardly a pixel compared.
    EXPECT_GE(probed, 4);
    // The pass band lies on the middle line, a cut below it.
    EXPECT_EQ(image.pixelColor(20, 60), kLine);

    for (int type : {18, 77}) {
        graph->setType(type);
        const QImage none = picture();
        // The whole picture is counted, because a stray line could lie on any row. 77 is a code
        // outside the table and has to behave like Thru.
        int lineTotal = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                lineTotal += none.pixelColor(x, y) == kLine;
        EXPECT_EQ(lineTotal, 0) << type;
        EXPECT_TRUE(graph->pointList().empty());
    }
}

TEST_F(FilterGraphTest, FullResonanceLeavesTheWindowThroughTheClip) {
    set(kResonanceParam, 127);
    make(0);
    // Handles hidden: the handle at the peak would cover the line.
    graph->setIsShowHideHandle(true);
    graph->setShowHideHandle(false);
    // The colour is set again after hiding was switched on, since the line's opacity depends on
    // that setting.
    graph->setLineColor(kLine);
    const QImage image = picture();
    // +83 dB is above the +60 dB top: the line leaves the window through row 0.
    // (The line colour is translucent while handles can hide: any ink counts.)
    bool top = false;
    for (int x = 0; x < kWidth; ++x)
        top = top || image.pixelColor(x, 0).alpha() != 0;
    EXPECT_TRUE(top);
    // The peak's column: the level is 83 dB, its point 23 rows above the window.
    const T_GAINGRAPH_AREA_Vorn* area = graph->area();
    SINT32 peak = 0;
    for (UINT32 i = 0; i < area->count; ++i)
        peak = std::max(peak, area->values[i]);
    EXPECT_NEAR(peak / 512.0, 83.25, 0.1);
}

} // namespace
