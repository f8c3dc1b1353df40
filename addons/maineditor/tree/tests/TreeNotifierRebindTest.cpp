// The trees bound to the memory again, let go and bound once more: one notifier
// per address, and each still follows the core.
#include "LibraryTestCore.h"

#include "addons/maineditor/shell/tests/NotifierRebindCheck.h"
#include "addons/maineditor/tree/TreeADvNET.h"
#include "addons/maineditor/tree/TreeAndInfo.h"
#include "addons/maineditor/tree/TreeMultiCommon.h"
#include "addons/maineditor/tree/TreePart.h"

#include <gtest/gtest.h>

namespace tree_notifier_rebind_test {

using namespace library_test;
using library_test::settle;

namespace {

// Runs the part, multi-common and audio-input trees through one shared rebinding check, each
// described by a row. A row names the tree, the call that binds it, the addresses it should listen
// to and one of them to follow. The test builds the rows from the window's frame and hands them
// one by one to expectRebindsCleanly() with the core and a way to run pending events.
class TreeNotifierRebindTest : public LibraryTest {};

// A template, since the lambda needs the tree's own type to call setMemAPI(); the resulting row is
// the same type for all three trees and fits in one array.
template <typename Tree>
notifier_rebind::Row rowOf(const char* name, Tree* tree, QStringList addresses, const char* followed) {
    // A tree's pages are its children and follow their own.
    return {name, tree, [tree](IMemAPI* memory) { tree->setMemAPI(memory); }, std::move(addresses),
            QString::fromLatin1(followed), true};
}

} // namespace

TEST_F(TreeNotifierRebindTest, TreesKeepOneNotifierPerAddressAndFollowTheCore)
{
    TreeAndInfo* frame = Access::treeAndInfo(window());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->partTree(), nullptr);
    ASSERT_NE(frame->multiCommonTree(), nullptr);
    ASSERT_NE(frame->audioInputTree(), nullptr);
    const QStringList flags = {QStringLiteral("FEkEditFlag/kAll"), QStringLiteral("FEkEditFlag/kGlobal"),
                               QStringLiteral("FEkEditFlag/kMulti")};
    // The part tree listens to the three common flags and three more addresses, six in all. An
    // address added to a tree must be added here too.
    QStringList partAddresses = flags;
    partAddresses << QStringLiteral("FEkEditFlag/kVoice") << QStringLiteral("00kEditorState/kSelectElement")
                  << QStringLiteral("FEkEditorState/kVoiceChange");
    const notifier_rebind::Row rows[] = {
        rowOf("part tree", frame->partTree(), partAddresses, "FEkEditFlag/kVoice"),
        rowOf("multi-common tree", frame->multiCommonTree(), flags, "FEkEditFlag/kMulti"),
        rowOf("audio-input tree", frame->audioInputTree(), flags, "FEkEditFlag/kGlobal"),
    };
    for (const notifier_rebind::Row& row : rows)
        notifier_rebind::expectRebindsCleanly(row, core(), [] { settle(); });
}

} // namespace tree_notifier_rebind_test
