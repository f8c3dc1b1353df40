// The text form must read back everything it writes: value names that hold
// blanks (leading and inner ones) or look like numbers, and subtrees whose
// nodes and leaves are named with the empty text.
#include "ModelTestSupport.h"

#include "services/model/ModelParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// One parameter of the test table. Position 0 stands for minimum, so the list of names needs
// maximum - minimum + 1 entries. Nothing checks that length, and a shorter list would be read past
// its end.
struct TextFormParamRow {
    char const* name;
    UINT32 minimum;
    UINT32 maximum;
    char const* const* valueNames; // null: plain numbers
};

constexpr char const* swingNames[] = {"  off", "&  60", "%' 80", "% 120", "$'160", "$ 240"}; // leading, inner blanks
constexpr char const* holdNames[] = {"off", "1 sec", "1.5 sec", "2 sec", "keep"}; // start like numbers
// Here the text "1" means the value 0 and "4" means 3, so a reader that tried numbers first would
// be off by one.
constexpr char const* stepNames[] = {"1", "2", "3", "4"};                          // numbers naming other values
// With the minimum 2 the names stand for the values 2, 3 and 4: "+0" is the value 3, at position
// 1.
constexpr char const* shiftNames[] = {"-1", "+0", "+1"};                           // above a minimum of 2
constexpr char const* airNames[] = {"on", "on air", " on"};                        // one name begins another
// The empty name at position 2 is written as nothing but its separating blank.
constexpr char const* chanNames[] = {"1", "2", "", "omni"};                         // an empty name

// The order matters. Chan, with its empty name, comes right before Late, whose names can begin
// with blanks, so the reader has to tell a separator from the start of a name.
constexpr TextFormParamRow textFormParamRows[] = {
    {"Swing", 0, 5, swingNames}, {"Level", 0, 127, nullptr}, {"Hold", 0, 4, holdNames},
    {"Step", 0, 3, stepNames},   {"Shift", 2, 4, shiftNames}, {"Air", 0, 2, airNames},
    {"Chan", 0, 3, chanNames},   {"Late", 0, 5, swingNames},
};
constexpr UINT32 TextFormParamCount = 8;
static_assert(sizeof(textFormParamRows) / sizeof(textFormParamRows[0]) == TextFormParamCount);

// Parameter rows read from textFormParamRows; no types, every change notified.
template <class T> class RowSpec : public ParameterSpecInterface<T> {
public:
    void init(ModelParameters<T>*) override {}
    bool changeType(T&, UINT32, ModelParameters<T>*) override { return false; }
    UINT32 changeTypeParameterSum() override { return TextFormParamCount; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return 1; }
    char const* typeName(UINT32, UINT8) override { return "Plain"; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 1; }
    char const* initialName(UINT32, UINT8) override { return "Plain"; }
    UINT32 parameterSum() override { return TextFormParamCount; }
    char const* parameterName(UINT32 index, UINT8) override { return row(index).name; }
    // The count of values, both ends included: Shift gives 4 - 2 + 1 = 3.
    UINT32 sum(UINT32 index) override { return row(index).maximum - row(index).minimum + 1; }
    T initial(UINT32 index) override { return static_cast<T>(row(index).minimum); }
    T maximum(UINT32 index) override { return static_cast<T>(row(index).maximum); }
    T minimum(UINT32 index) override { return static_cast<T>(row(index).minimum); }
    T center(UINT32 index) override { return static_cast<T>(row(index).minimum); }
    bool isNeedConvertName(UINT32 index) override { return row(index).valueNames != nullptr; }
    // Gives null for plain numbers and for positions past the range, which keeps the access inside
    // the row's list of names.
    char const* nameFromIndex(UINT32 index, UINT8, UINT8, UINT32 position) override {
        return row(index).valueNames && position < sum(index) ? row(index).valueNames[position] : nullptr;
    }
    // A value below the minimum has no position, so it is turned away before one is worked out.
    // For Shift the value 1 gives null and 4 gives position 2, "+1". The call needs this-> because
    // the base class depends on T.
    char const* nameFromValue(UINT32 index, UINT8 form, UINT8 format, T const& value) override {
        if (value < minimum(index)) return nullptr;
        return nameFromIndex(index, form, format, this->indexFromValue(index, value));
    }
    bool isEnableUpdate(UINT32) override { return true; }

private:
    // An index outside the table falls back to row 0, so no query reads past the array.
    static TextFormParamRow const& row(UINT32 index) { return textFormParamRows[index < TextFormParamCount ? index : 0]; }
};

// Like the wave model's parts and elements: nodes and leaves named "", found by id.
class ElementNode : public ModelNode {
public:
    // With empty names the children can be told apart only by id, and the order of the members
    // sets it: block is 0 and level is 1.
    ElementNode(ModelPart* parent, RowSpec<UINT16>* spec) : ModelNode(parent, ""), block(this, "", spec), level(this, "") {}
    ModelParameters<UINT16> block;
    ModelLeaf<UINT8> level;
};

class PartNode : public ModelNode {
public:
    // Mixes both ways of addressing in one node: the elements are found by the ids 0 and 1, the
    // label by its name.
    PartNode(ModelPart* parent, RowSpec<UINT16>* spec)
        : ModelNode(parent, ""), first(this, spec), second(this, spec), label(this, "label") {}
    ElementNode first;
    ElementNode second;
    ModelLeafString<9> label;
};

class TextModel : public ModelRoot {
public:
    explicit TextModel(EventPortManager* manager)
        : ModelRoot(manager), groove(this, "groove", &spec8), parts(this, "parts"), partA(&parts, &spec16),
          partB(&parts, &spec16), tail(this, "tail") {}

    // Both specifications are declared before the blocks that get their addresses, so they are
    // built earlier and destroyed later. The four 16-bit blocks share spec16, which holds no state
    // of its own.
    RowSpec<UINT8> spec8;
    RowSpec<UINT16> spec16;
    ModelParameters<UINT8> groove;
    ModelNode parts;
    PartNode partA;
    PartNode partB;
    ModelLeaf<UINT8> tail;

    std::vector<ModelParameters<UINT16>*> blocks16() {
        return {&partA.first.block, &partA.second.block, &partB.first.block, &partB.second.block};
    }
};

// Value positions per parameter; a position beyond a parameter's range wraps.
using Positions = std::vector<UINT32>;

// Turns positions into values and stores them. Position 5 for Step, which has 4 values, wraps to 5
// % 4 = 1. A failed ASSERT_EQ leaves this helper only, so the calling test goes on.
template <class T> void setPositions(ModelParameters<T>& block, Positions const& positions) {
    auto* spec = block.getSpecification();
    for (UINT32 i = 0; i < TextFormParamCount; ++i) {
        UINT32 p = positions[i % positions.size()] % spec->sum(i);
        ASSERT_EQ(block.set(spec->valueFromIndex(i, p), i), 1u);
    }
}

// Copies the image into a vector, so that it can be given back at once and two images can be
// compared byte by byte.
std::vector<unsigned char> imageOf(ModelPart& part) {
    UINT32 size = 0;
    void* image = part.createMemoryImage(size, nullptr, ModelPartIndex_All);
    std::vector<unsigned char> bytes(static_cast<unsigned char*>(image), static_cast<unsigned char*>(image) + size);
    ModelPart::destroyMemoryImage(image);
    return bytes;
}

// Uses EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
std::string textOf(ModelPart& part, UINT32 index = ModelPartIndex_All) {
    std::ostringstream out;
    EXPECT_EQ(part.save(out, index), 1u);
    return out.str();
}

// Source and target have a manager each, so nothing can pass between them except the text. The
// managers are declared first and therefore outlive the roots.
class ModelTextFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(source.start(), 1u);
        ASSERT_EQ(target.start(), 1u);
    }
    std::unique_ptr<EventPortManager> sourceManager = makeManager();
    std::unique_ptr<EventPortManager> targetManager = makeManager();
    TextModel source{sourceManager.get()};
    TextModel target{targetManager.get()};
};

// Every value of every parameter, with different neighbours on each side.
Positions const positionTable[] = {
    {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1},   {2, 2, 2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 3},
    {4, 4, 4, 4, 4, 4, 4, 4}, {5, 5, 5, 5, 5, 5, 5, 5},   {0, 7, 1, 2, 0, 1, 2, 5}, {5, 127, 4, 3, 2, 2, 2, 0},
    {3, 0, 1, 0, 1, 0, 2, 3}, {1, 100, 2, 1, 0, 2, 3, 2}, {0, 0, 0, 0, 0, 1, 2, 0},
};

// The target is not reset between rows. It still holds the previous row's values, so a part the
// load skips shows up as a difference in the image.
TEST_F(ModelTextFormTest, WholeTreeRoundTripsToTheSameImage) {
    UINT32 row = 0;
    for (auto const& positions : positionTable) {
        SCOPED_TRACE(::testing::Message() << "row " << row++);
        setPositions(source.groove, positions);
        UINT32 shift = 0;
        for (auto* block : source.blocks16()) {
            // Each 16-bit block gets the row turned by one more place. For {0, 7, 1, 2, 0, 1, 2,
            // 5} and shift 1 that is {7, 1, 2, 0, 1, 2, 5, 0}, and Swing wraps 7 to 1. Parameters
            // thus meet other neighbours in each block.
            Positions rotated(positions.begin() + shift, positions.end());
            rotated.insert(rotated.end(), positions.begin(), positions.begin() + shift);
            setPositions(*block, rotated);
            ++shift;
        }
        // The trace above has already raised row, so the first level is 11. With 11 rows the
        // largest is 121, and 122 for the other leaf, which both fit in a UINT8.
        UINT8 level = static_cast<UINT8>(row * 11);
        ASSERT_EQ(source.partA.first.level.set(level), 1u);
        ASSERT_EQ(source.partB.second.level.set(static_cast<UINT8>(level + 1)), 1u);
        char const label[9] = "x y";
        ASSERT_EQ(source.partB.label.setToServer(label, ModelPartIndex_All, &source, false), 1u);
        ASSERT_EQ(source.tail.set(static_cast<UINT8>(row)), 1u);

        std::string const text = textOf(source);
        std::istringstream in(text);
        ASSERT_EQ(target.load(in, false, ModelPartIndex_All), 1u) << text;
        EXPECT_EQ(imageOf(target), imageOf(source)) << text;
        EXPECT_EQ(textOf(target), text);
    }
}

TEST_F(ModelTextFormTest, WriterKeepsNamesWholeAndWritesEmptyNamedChildrenById) {
    setPositions(source.groove, {0, 9, 1, 0, 2, 1, 2, 3});
    // Chan is at its empty name here. Of the two blanks after "on air" the first ends that name
    // and the second ends the empty one.
    EXPECT_EQ(textOf(source.groove), "  off 9 1 sec 1 +1 on air  % 120 ");
    setPositions(source.partA.first.block, {1, 0, 4, 3, 0, 2, 3, 0});
    // A 2 is followed by a child's id, as 1 is by a name. So 2 0 opens the block, 2 1 0 is level
    // with the value 0, and the last 0 ends the node.
    EXPECT_EQ(textOf(source.partA.first), "2 0 &  60 0 keep 4 -1  on omni   off 2 1 0 0 ");
    // The empty-named parts sit below a named node and are addressed by id.
    std::string const tree = textOf(source);
    // rfind with the start 0 can match at the very beginning only, so this checks how the text
    // starts.
    EXPECT_EQ(tree.rfind("1 groove   off 9 1 sec 1 +1 on air  % 120 1 parts 2 0 2 0 2 0 &  60 ", 0), 0u) << tree;
    // After the label's value a 0 closes partA. Then 2 1 opens partB, 2 0 its first element and 2
    // 0 the block in it.
    EXPECT_NE(tree.find(" 1 label 0  0 2 1 2 0 2 0 "), std::string::npos) << tree;
    EXPECT_TRUE(tree.ends_with(" 0 1 tail 0 0 ")) << tree;
}

TEST_F(ModelTextFormTest, SingleBlockAndSingleValueRoundTrip) {
    for (auto const& positions : positionTable) {
        setPositions(source.groove, positions);
        std::istringstream block(textOf(source.groove));
        ASSERT_EQ(target.groove.load(block, false, ModelPartIndex_All), 1u) << block.str();
        EXPECT_EQ(imageOf(target.groove), imageOf(source.groove)) << block.str();
        for (UINT32 i = 0; i < TextFormParamCount; ++i) {
            std::string const one = textOf(source.groove, i);
            // Each value is read with its closing blank and without it. For the empty name of Chan
            // these are a text of one blank and a text with nothing in it, and both must load.
            for (std::string const& text : {one, one.substr(0, one.size() - 1)}) {
                SCOPED_TRACE(text);
                std::istringstream in(text);
                // Moves the target to a known value first, so that a load that does nothing is
                // noticed wherever the source holds another one. Each range has at least 3 values,
                // so minimum + 1 is valid.
                ASSERT_EQ(target.groove.set(static_cast<UINT8>(textFormParamRows[i].minimum + 1), i), 1u);
                ASSERT_EQ(target.groove.load(in, false, i), 1u);
                UINT8 got = 0, want = 0;
                target.groove.get(got, i);
                source.groove.get(want, i);
                EXPECT_EQ(got, want);
            }
        }
    }
}

// Names win over numbers: Step reads "1" as 0. Where no name fits, the number is the value itself
// and not a position, so "4" for Shift is 4 and "3" for Chan is 3.
TEST_F(ModelTextFormTest, NamesThatLookLikeNumbersReadAsNames) {
    struct Case {
        char const* text;
        UINT8 step;
        UINT8 shift;
        UINT8 chan;
        UINT8 late;
    } const cases[] = {
        {"  off 0 off 1 -1 on 1   off ", 0, 2, 0, 0},
        {"  off 0 off 4 +1 on    off ", 3, 4, 2, 0}, // the empty name before a name with leading blanks
        {"  off 0 off 3 +0 on 2 % 120 ", 2, 3, 1, 3},
        {"  off 0 off 2 4 on 3   off ", 1, 4, 3, 0}, // no name: the number, within range
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        ASSERT_EQ(target.groove.load(in, false, ModelPartIndex_All), 1u);
        UINT8 step = 0, shift = 0, chan = 0, late = 0;
        // The indices are rows of textFormParamRows: 3 is Step, 4 is Shift, 6 is Chan and 7 is
        // Late.
        target.groove.get(step, 3);
        target.groove.get(shift, 4);
        target.groove.get(chan, 6);
        target.groove.get(late, 7);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(shift, c.shift);
        EXPECT_EQ(chan, c.chan);
        EXPECT_EQ(late, c.late);
    }
}

// Text that fits neither a name nor a number gives 22, while a child that does not exist gives 23,
// so the two kinds of failure can be told apart.
TEST_F(ModelTextFormTest, TextThatIsNoValueIsStillRefused) {
    char const* const texts[] = {
        "% 12 0 off 1 -1 on 1   off ",   // a name cut short
        "  off 0 off 1 -1 onair 1   off ", // a name run into the next word
        "  off 0 1 secs 1 -1 on 1   off ", // a name with more after it
        "  off 0 off 1 -1 on 1 ",          // the last value missing
        "  off 0 off 1 -1 on ",            // the text ends where an empty name could stand
    };
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        EXPECT_EQ(target.groove.load(in, false, ModelPartIndex_All), 22u);
    }
    // Where the text has ended, the empty name is not there either.
    std::istringstream ended("x ");
    std::string word;
    ended >> word;
    // A fresh stream with one blank loads as the empty name in SingleBlockAndSingleValueRoundTrip.
    // Here a word was read before it, and the same remaining blank is refused.
    EXPECT_EQ(target.groove.load(ended, false, 6), 22u);

    // A tree whose empty-named child is not there.
    std::string text = textOf(source);
    std::size_t at = text.find("1 parts 2 0 2 0 ");
    ASSERT_NE(at, std::string::npos);
    // The 16 characters replaced include the id of the first element in partA. It becomes 9, but a
    // part node has only the ids 0 to 2.
    text.replace(at, 16, "1 parts 2 0 2 9 ");
    std::istringstream in(text);
    EXPECT_EQ(target.load(in, false, ModelPartIndex_All), 23u);
}

} // namespace
