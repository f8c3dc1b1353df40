/*
 * Turns the error code that ended a transfer into words for the user: a reason and a remedy.
 * failureText asks failureReason for both and joins them into one sentence. Only a time-out also
 * looks at the RunAnswers counts, because what the instrument sent meanwhile tells the possible
 * causes apart.
 */
#include "console/VornBulkError.h"

namespace Bulk {

FailureReason failureReason(Error error, const RunAnswers& answers) {
    switch (error) {
    case kErrorNone:
        return {};
    // The first match wins, from the most telling sign to the least. With own 0, otherDevice 4 and
    // editorDevice 0 the text names 5 and 1: numbers are kept from 0 and shown from 1.
    case kErrorTimeOut:
        // Replies of another device number are dropped unread: the editor
        // times out although the instrument answers.
        if (answers.own == 0 && answers.otherDevice >= 0 && answers.otherDevice != answers.editorDevice)
            return {QStringLiteral("the instrument is device number %1, the editor uses %2")
                        .arg(answers.otherDevice + 1)
                        .arg(answers.editorDevice + 1),
                    QStringLiteral("Choose %1 in Setup").arg(answers.otherDevice + 1)};
        // Answers too short to be read: lost bytes on the way.
        if (answers.cut > 0)
            return {QStringLiteral("the instrument's messages arrive cut short"),
                    QStringLiteral("Check the MIDI cable and interface")};
        // Reached only when nothing arrived cut short.
        if (answers.own > 0)
            return {QStringLiteral("the instrument stopped answering"),
                    QStringLiteral("Check its power and cable, then try again")};
        return {QStringLiteral("the instrument does not answer"),
                QStringLiteral("Check its power, ports and device number in Setup")};
    case kErrorCheckSum:
        return {QStringLiteral("wrong checksum"), QStringLiteral("The data came damaged: try again")};
    case kErrorAborted:
        return {QStringLiteral("the transfer was broken off"), QStringLiteral("Try again")};
    case kErrorMachineVersion:
        return {QStringLiteral("the instrument's firmware does not fit"),
                QStringLiteral("Update the instrument or the editor")};
    case kErrorNoEditorPort:
        return {QStringLiteral("no MIDI port chosen"), QStringLiteral("Choose the instrument's ports in Setup")};
    case kErrorIncorrectHardware:
        return {QStringLiteral("another instrument answers"),
                QStringLiteral("Choose this instrument's ports in Setup")};
    case kErrorBusy:
        return {QStringLiteral("busy with another transfer"), QStringLiteral("Wait for it to end")};
    }
    // Codes without a case end here: 8 reads "error 8".
    return {QStringLiteral("error %1").arg(int(error)), QStringLiteral("Try again")};
}

QString failureText(const QString& what, Error error, const RunAnswers& answers) {
    const FailureReason why = failureReason(error, answers);
    // An empty reason means no failure, so there is no text either.
    if (why.reason.isEmpty()) return {};
    // One arg call fills all three places in a single pass, so a "%2" inside what stays as it is.
    return QStringLiteral("%1 failed: %2. %3.").arg(what, why.reason, why.remedy);
}

} // namespace Bulk
