#pragma once

namespace kasdor {

// The mouse cursors the world view shows by what lies under the pointer.
enum class CursorShape { ARROW, CROSSHAIR, HELP, POINTING_HAND };

const char* to_string(CursorShape shape);

// Shows a cursor shape on the window: the system's arrow, crosshair and hand, and for help the
// generated arrow with a question mark of the assets (systems have no common help cursor).
// Without a video device nothing happens.
void apply_system_cursor(CursorShape shape);

} // namespace kasdor
