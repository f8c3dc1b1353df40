#pragma once
// Constants of the add-on object and its main window.
#include "Z_GUID.h"

#include <QColor>
#include <QString>

inline const QString kMixingCompareText = QStringLiteral("Mixing Compare");
inline const QString kVoiceCompareText = QStringLiteral("Voice Compare");
// Behind the lock and job overlays, and (fainter) behind the please-wait overlay.
inline constexpr QColor kColorLockOverlay(54, 181, 186, 153);
inline constexpr QColor kColorWaitOverlay(54, 181, 186, 51);
// Joined, in this order, into the manual's name.
inline const QString kNamePrefix = QStringLiteral("SM_");
inline const QString kProductWord = QStringLiteral("TOLLAN");

// 95304B36-33F5-4803-B8D7-8DFFC9E2C22B
inline constexpr Z_GUID kMainEditorAddOnClassId(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2,
                                                0xC2, 0x2B);
