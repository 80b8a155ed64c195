// The menu tree as JSON; see menu_json.h.
#include "painter/web/menu_json.h"

#include <cstdio>

#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"

// Text written so far; full once an append did not fit.
struct JsonOut {
    // The caller owns the buffer. length leaves out the terminator and stays below size.
    char* buffer;
    size_t size;
    size_t length;
    bool full;
};

static void append(JsonOut& out, const char* text)
{
    for (const char* c = text; *c != '\0'; c++) {
        // One byte is held back for the terminator: a size of 4 takes three characters, and the
        // fourth sets full.
        if (out.length + 1 >= out.size) {
            out.full = true;
            return;
        }
        out.buffer[out.length++] = *c;
    }
    out.buffer[out.length] = '\0';
}

// A JSON string: quotes, backslashes and control characters escaped.
static void append_string(JsonOut& out, const char* text)
{
    append(out, "\"");
    for (const char* c = text; *c != '\0'; c++) {
        char escaped[8];
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            snprintf(escaped, sizeof escaped, "\\%c", u);
        } else if (u < 0x20) {
            snprintf(escaped, sizeof escaped, "\\u%04x", u);
        } else {
            // Bytes from 0x80 up pass through unchanged, so UTF-8 labels survive; the unsigned
            // cast keeps them from testing as below 0x20.
            snprintf(escaped, sizeof escaped, "%c", u);
        }
        append(out, escaped);
    }
    append(out, "\"");
}

// Entries after the first of their list start with a comma.
struct EntryList {
    JsonOut* out;
    bool first;
};

static void begin_entry(EntryList& list)
{
    if (!list.first) {
        append(*list.out, ",");
    }
    list.first = false;
}

// Has the callback shape of for_each_menu_entry; context must point to the EntryList being filled,
// whose first flag carries over between calls.
static void append_command(const char* label, int value, void* context)
{
    EntryList& list = *static_cast<EntryList*>(context);
    char number[24];
    snprintf(number, sizeof number, "%d", value);
    begin_entry(list);
    append(*list.out, "{\"label\":");
    append_string(*list.out, label);
    append(*list.out, ",\"value\":");
    append(*list.out, number);
    append(*list.out, "}");
}

// Sub-menus become objects with their own entries array, followed in the same outer list by the
// main menu's commands, which carry a value instead. A null sceneFileLabel leaves out the scene
// file's entry.
long format_menu_json(char* buffer, size_t size, const char* sceneFileLabel)
{
    if (size == 0) {
        return -1;
    }
    JsonOut out = {buffer, size, 0, false};
    buffer[0] = '\0';
    append(out, "{\"entries\":[");
    EntryList mainList = {&out, true};
    for (int place = 0; place < subMenuCount; place++) {
        const MenuPlace p = static_cast<MenuPlace>(place);
        begin_entry(mainList);
        append(out, "{\"label\":");
        append_string(out, sub_menu_label(p));
        append(out, ",\"entries\":[");
        EntryList subList = {&out, true};
        for_each_menu_entry(p, append_command, &subList);
        if (p == scenesMenu && sceneFileLabel != nullptr) {
            append_command(sceneFileLabel, sceneFileSceneId, &subList);
        }
        append(out, "]}");
    }
    // Reusing mainList puts the comma between the last sub-menu and the first command.
    for_each_menu_entry(mainMenuPlace, append_command, &mainList);
    append(out, "]}");
    // Overflow is checked once here, since full is never reset; a successful length excludes the
    // terminator.
    return out.full ? -1 : static_cast<long>(out.length);
}
