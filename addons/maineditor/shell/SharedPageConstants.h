#pragma once
// Constants shared by the main editor's source files: the compare covers, the
// copy feedback, the command key's name in help texts, the library pop-up's
// place and the Delete key's label in context menus. All are constant data or
// built on first use, so loading the add-on needs no running application.
#include "ParameterBaseAddresses.h"

#include <QColor>
#include <QRect>
#include <QRegularExpression>
#include <QString>

// Covers laid over pages and panels while a compare runs: they hold the
// input and tint nothing, so the stored values read at full contrast.
inline constexpr QColor kColorMixingCompareCover(255, 255, 255, 0);
inline constexpr QColor kColorVoiceCompareCover(125, 170, 255, 0);
// What a compare shows instead: a frame in its colour round the window and
// round each control whose stored value differs from the edit.
inline constexpr QColor kColorMixingCompareMark(255, 255, 255);
inline constexpr QColor kColorVoiceCompareMark(125, 170, 255);
// Feedback drawn where parameters were copied or pasted.
inline constexpr QColor kColorCopyHighlight(51, 254, 255, 255);

// The key the Mac calls Command is Ctrl here: the texts name it as Linux users read it.
inline const QString kCommandKeyName = QStringLiteral("Ctrl");
inline constexpr QRect kLibraryPopupRect(12, 31, 476, 461);
inline const QString kBackspaceKeyName = QStringLiteral("Backspace");

// Made on first use: a regular expression at load time would be built before
// any application exists.
inline const QRegularExpression& kDeleteKeyPattern()
{
    static const QRegularExpression pattern(QStringLiteral("Delete"));
    return pattern;
}

// A context-menu shortcut as shown: the Mac labels the Delete key Backspace.
inline QString contextMenuShortcutText(const QString& shortcut)
{
    QString text = shortcut;
    return text.replace(kDeleteKeyPattern(), kBackspaceKeyName);
}
