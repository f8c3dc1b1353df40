/*
 * Checks pointer collections that let go of their objects unless the caller asks for deletion.
 * Each Counted adds one to an int held by the test when it dies, so that number tells which
 * removals deleted an object and which merely dropped it. Null entries, which add() turns away,
 * are pushed in through a derived class, to check that lookup and bulk removal step over them.
 */
#include "addons/effects/toolkit/ZBitmap.h"
#include "addons/effects/toolkit/ZPane.h"
#include "addons/effects/toolkit/ZTemplateObjectCollection.h"

#include "ToolkitTestDoubles.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

struct Counted {
    explicit Counted(int& deaths) : deaths(deaths) {}
    virtual ~Counted() { ++deaths; }
    int& deaths;
};

// Lets a test put a null entry in, as only a damaged list would hold.
template <typename Base> class OpenCollection : public Base {
public:
    using T = std::remove_pointer_t<decltype(std::declval<Base>().atChecked(0))>;
    // Goes round the null and duplicate checks of add(). The this-> is needed because the base is
    // a template parameter, and a plain m_items would not be looked up there.
    void pushRaw(T* item) { this->m_items.push_back(item); }
};

} // namespace

TEST(ZCollectionTest, AddRefusesNullAndDuplicatesAndKeepsOrder) {
    int deaths = 0;
    Counted a(deaths), b(deaths);
    ZTemplateObjectCollection<Counted> c;
    EXPECT_FALSE(c.add(nullptr));
    EXPECT_TRUE(c.add(&a));
    EXPECT_TRUE(c.add(&b));
    EXPECT_FALSE(c.add(&a));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.at(0), &a);
    EXPECT_EQ(c.atConst(1), &b);
    EXPECT_EQ(c.indexOf(&b), 1);
    EXPECT_EQ(c.indexOf(nullptr), -1);
    EXPECT_TRUE(c.contains(&a));
    EXPECT_FALSE(c.contains(nullptr));
    EXPECT_EQ(c.atChecked(-1), nullptr);
    EXPECT_EQ(c.atChecked(2), nullptr);
    EXPECT_EQ(c.atChecked(1), &b);
}

TEST(ZCollectionTest, RemoveShiftsLaterElementsAndDestroysOnlyOnRequest) {
    int deaths = 0;
    auto* a = new Counted(deaths);
    auto* b = new Counted(deaths);
    // Lives on the stack, so it must be taken out with false; it is declared before the list and
    // outlives it.
    Counted c(deaths);
    {
        ZTemplateObjectCollection<Counted> list;
        list.add(a);
        list.add(b);
        list.add(&c);
        EXPECT_FALSE(list.remove(nullptr, true));
        EXPECT_TRUE(list.remove(a, true));
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(list.at(0), b);
        EXPECT_EQ(list.indexOf(&c), 1);
        EXPECT_FALSE(list.remove(a, false)) << "absent now";
        EXPECT_TRUE(list.remove(&c, false));
        EXPECT_EQ(deaths, 1);
    } // the destructor leaves b alive
    EXPECT_EQ(deaths, 1);
    delete b;
}

TEST(ZCollectionTest, RemoveAllDropsANullEntryWithoutDeletingAnything) {
    int deaths = 0;
    auto* a = new Counted(deaths);
    auto* b = new Counted(deaths);
    OpenCollection<ZTemplateObjectCollection<Counted>> plain;
    plain.add(a);
    plain.pushRaw(nullptr);
    plain.add(b);
    plain.pushRaw(nullptr);
    plain.removeAll(true);
    EXPECT_EQ(plain.count(), 0);
    // Four entries went but two objects died: a null takes up a place in the list and adds nothing
    // here.
    EXPECT_EQ(deaths, 2);
}

TEST(ZCollectionTest, FindByTagStartsAtTheIndexAndSkipsNulls) {
    ZPane p0(nullptr), p1(nullptr), p2(nullptr);
    p0.setTag(4);
    p1.setTag(7);
    p2.setTag(4);
    OpenCollection<ZTemplatePaneCollection<ZPane>> panes;
    panes.add(&p0);
    panes.pushRaw(nullptr);
    panes.add(&p1);
    panes.add(&p2);
    EXPECT_EQ(panes.findByTag(4, 0), &p0);
    // The entries are p0, null, p1, p2, so a search from 1 passes the null and p1 and ends at
    // index 3.
    EXPECT_EQ(panes.findByTag(4, 1), &p2);
    EXPECT_EQ(panes.findByTag(7, 0), &p1);
    EXPECT_EQ(panes.findByTag(9, 0), nullptr);
    EXPECT_EQ(panes.findByTag(4, -1), nullptr);
    // Index 4 equals the count, one past the last entry.
    EXPECT_EQ(panes.findByTag(4, 4), nullptr);
    // The panes are on the stack and must not be deleted.
    panes.removeAll(false);
}

TEST(ZCollectionTest, BitmapsAreFoundById) {
    ZTemplateBitmapCollection bitmaps;
    auto* a = new ZBitmap(std::make_unique<toolkit_test::FakeBitmapImp>(500, 10, 10));
    auto* b = new ZBitmap(nullptr, 501);
    bitmaps.add(a);
    bitmaps.add(b);
    EXPECT_EQ(bitmaps.findById(500), a);
    EXPECT_EQ(bitmaps.findById(501), b) << "a bitmap without an image is cached by its id too";
    EXPECT_EQ(bitmaps.findById(502), nullptr);
    bitmaps.removeAll(true); // the sanitizer checks both went
}
