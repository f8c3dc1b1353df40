#pragma once
// Where the editor keeps its settings (user scope): the shell and every add-on
// that opens the store use these names.
namespace NS_EditorSettings_tollan {
inline constexpr char kSettingsOrganisation[] = "neblatollan.org";
inline constexpr char kSettingsApplication[] = "NeblaTollanEditor";
} // namespace NS_EditorSettings_tollan
