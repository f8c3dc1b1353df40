#pragma once
// The editor-state parameters the add-on's pages read: block 216.
namespace NS_SyncEditorState_tollan {
inline constexpr short kBlock = 216;
inline constexpr short kEditorMode = 1; // 0 voice mode, else multi
inline constexpr short kSelectTab = 5;
inline constexpr short kSelectPartBar = 6; // 1 while a multi part is edited
inline constexpr short kSelectPart = 8;    // the edited part
} // namespace NS_SyncEditorState_tollan
