#pragma once
// The voice banks (0 to 15, in the order of the controller's voice bank table)
// and the kinds of bulk transfer (0 to 13) as the editor's operations take them.
// Two types of their own, so that overloads on them stay apart.

namespace VoiceBank {
enum Bank : int {};
}

namespace Bulk {
enum BulkType : int {};
}
