#pragma once
// What the targets of Qt libraries share: Qt's messages formatted, then dropped,
// so a bad argument to a warning shows up without flooding the output.
#include <QString>
#include <QtGlobal>

namespace tollan_fuzz {

inline void formatQtMessagesIntoNothing() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { (void)text.size(); });
}

} // namespace tollan_fuzz
