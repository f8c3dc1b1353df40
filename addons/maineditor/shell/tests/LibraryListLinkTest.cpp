// The library list comes with the add-on: its images under its own resource
// name, and its fonts through the editor's font substitution.
#include "addons/librarylist/LibraryList.h"
#include "addons/maineditor/shell/FontSubstitution.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QWidget>

namespace {

TEST(MainEditorLibraryList, ListImagesAndFontsComeWithTheAddOn)
{
    // Done before the list is built, because the family checks at the end compare what Qt resolves
    // with what the substitution names.
    NS_MainEditor_tollan::installFontSubstitutions();
    struct Case {
        const char* path;
        QSize size;
    } cases[] = {
        {":/img/common/nbqe_frd.png", {15, 36}},
        {":/img/common/nbqe_nsw_lib_check.png", {18, 18}},
        {":/img/common/nbqe_lin_lib.png", {3, 6}},
    };
    // A missing resource loads as a null image of size 0 by 0, so this one comparison catches both
    // an absent file and a wrong one.
    for (const Case& c : cases)
        EXPECT_EQ(QImage(QString::fromLatin1(c.path)).size(), c.size) << c.path;

    QWidget popup;
    // The pop-up is the parent and deletes the list when it leaves the scope.
    auto* list = new CLibraryList_tollan(&popup, QStringLiteral("Name"), 135, Qt::AlignLeft | Qt::AlignVCenter,
                                         true, 0, true, true);
    list->setGeometry(0, 0, 300, 461);
    popup.show();
    list->addEntry(QStringLiteral("Piano"), QStringLiteral("Grand"), {}, 0, false, false, false);
    list->endRefill();
    list->setCurrentEntry(0);
    // Only one entry is added, so 33 counts row places, not filled rows.
    EXPECT_EQ(list->visibleRows(), 33);
    // Entry and row numbers differ: entry 0 sits on row 1.
    EXPECT_EQ(list->entryRow(0), 1);
    for (const char* family : {"NEBLA QE font 10", "NEBLA QE font 7 Reg"})
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(family))).family(),
                  NS_MainEditor_tollan::editorFontSubstitute(QString::fromLatin1(family)))
            << family;
}

} // namespace
