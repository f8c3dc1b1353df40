#pragma once
// What the shell writes on each menu item it makes for an add-on's command
// (QObject properties of the QAction): the add-on's class id (a QUuid) and the
// command number. Another add-on finds the item by what it does, whatever its
// words say.
namespace NS_AddOnMenuItem_tollan {
inline constexpr char kClassIdProperty[] = "tollanAddOnClassId";
inline constexpr char kCommandProperty[] = "tollanAddOnCommand";
} // namespace NS_AddOnMenuItem_tollan
