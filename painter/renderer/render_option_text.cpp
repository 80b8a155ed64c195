// The helpers painter-render's option reader and its checks share; see
// render_option_text.h.
#include "painter/renderer/render_option_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/text_escape.h"
#include "painter/scenes/scenes.h"

// Judges whole numbers typed as options and supplies the wording around them: a caller that gets
// false builds its own message, quoting the text through in_quotes, and put_message copies the
// result into a fixed buffer.
bool parse_whole(const std::string& text, long min, long max, long& value)
{
    // Eighteen characters fit a 64-bit long, so strtol cannot overflow.
    if (text.empty() || text.size() > 18) {
        return false;
    }
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) {
        return false;
    }
    for (size_t i = start; i < text.size(); i++) {
        if (!isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    // Written before the range test, so value also changes when an out-of-range number is refused.
    value = strtol(text.c_str(), nullptr, 10);
    return value >= min && value <= max;
}

std::string in_quotes(const std::string& text)
{
    return "\"" + escaped(text) + "\"";
}

std::string scene_list()
{
    std::string list;
    for (int i = 0; i < sceneCount; i++) {
        list += (i > 0 ? ", " : "") + std::string(scene_entry(i).label) + " (" +
                std::to_string(scene_entry(i).id) + ")";
    }
    return list;
}

void put_message(char* message, size_t size, const std::string& text)
{
    snprintf(message, size, "%s", text.c_str());
}
