#pragma once
// page_clipboard_check.py, the struct reader beside the tests, on a block: a
// check of its own after the tests (framework/utilities/testing/OutsideCheck.h).
#include "framework/utilities/testing/OutsideCheck.h"
#include "framework/utilities/testing/TestsFolder.h"

#include <QByteArray>

namespace page_clipboard_test {

// The script reading the block; the caller adds what its lines must say.
inline outside_check::Check structCheck(const QByteArray& block)
{
    outside_check::Check check(
        {"/usr/bin/python3", (testsFolder() / "page_clipboard_check.py").string(), "read", "block.bin"});
    check.withFile("block.bin", block.toStdString());
    return check;
}

} // namespace page_clipboard_test
