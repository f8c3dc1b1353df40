#pragma once
// Runs page_clipboard_check.py, the struct reader beside the tests, on a block.
#include "framework/utilities/testing/TestsFolder.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace page_clipboard_test {

// The script's lines for the block, or an error text in error.
inline QStringList structLines(const QByteArray& block, QString& error)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder");
        return {};
    }
    const QString path = folder.filePath(QStringLiteral("block.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size()) {
        error = QStringLiteral("cannot write ") + path;
        return {};
    }
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString((testsFolder() / "page_clipboard_check.py").string()), QStringLiteral("read"), path});
    if (!python.waitForFinished(60000)) {
        error = QStringLiteral("python3 did not finish: ") + python.errorString();
        return {};
    }
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    if (python.exitCode() != 0)
        error = QStringLiteral("python3 refused the block: ") + out + QString::fromUtf8(python.readAllStandardError());
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace page_clipboard_test
