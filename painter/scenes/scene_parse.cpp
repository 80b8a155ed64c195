// How the scene-file reader fails; see scene_parse.h.
#include "painter/scenes/scene_parse.h"

#include <cstdarg>
#include <cstdio>

#include "painter/scenes/scene_file.h"

// Writes one failure line into the caller's buffer, with the file name and line taken from the
// state, and returns false so that a parsing step can report and give up in one return statement.
bool fail(SceneParseState& state, const char* format, ...)
{
    char reason[maxSceneLine + 256];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    snprintf(state.message, state.messageSize, "%s:%d: %s", state.fileName, state.line, reason);
    return false;
}

bool fail_at(SceneParseState& state, int column, const char* reason)
{
    snprintf(state.message, state.messageSize, "%s:%d:%d: %s", state.fileName, state.line,
             column + state.columnShift, reason);
    return false;
}
