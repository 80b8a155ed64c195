// The settings table; see settings.h.
#include "painter/session/settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_escape.h"

// A table ties each setting name to one PaintParams field and its range, and the functions below
// look up, read, write and print settings through its rows. A row fills exactly one of its two
// member pointers, and that choice decides whether the value is handled as a float or an int. Text
// goes through read_setting_value, which applies the range; set_setting stores what it is given
// unchecked. The row order is the index that find_setting returns, so moving a row changes the
// meaning of an index.
const SettingEntry settingTable[] = {
    // name, float field, whole field, min, max, meaning
    {"width", &PaintParams::baseWidth, nullptr, 0.0f, 1.0f,
     "stroke width, scene units (Wider, Thinner)"},
    {"width-swing", &PaintParams::widthSwing, nullptr, 0.0f, 1.0f,
     "how far the width wanders from it (Width Changing, More/Less Changing Width)"},
    {"width-rate", &PaintParams::widthRate, nullptr, 0.0f, 1.0f,
     "the width's random step a frame (Faster/Slower Width Changing)"},
    {"jitter", &PaintParams::orientationJitter, nullptr, 0.0f, 100.0f,
     "random turn of a brush's edge a frame (Rotating, Straight, More/Less Random)"},
    {"opacity", &PaintParams::opacity, nullptr, 0.0f, 10.0f,
     "alpha of every stroke, 1 opaque (More Transparent, More Opaque)"},
    {"attraction", &PaintParams::attraction, nullptr, 0.0f, 10.0f,
     "pull onto the surface (Faster, Slower)"},
    {"step-length", &PaintParams::stepLength, nullptr, 0.0f, 1.0f,
     "step along the surface a frame (Faster, Slower)"},
    {"mosaic", nullptr, &PaintParams::mosaic, 0.0f, 1.0f,
     "1: ribbons shade from lit to ambient (Mosaic Mode)"},
    {"surface-only", nullptr, &PaintParams::surfaceOnly, 0.0f, 1.0f,
     "1: a step is drawn only from a brush on the surface"},
    {"surface-tolerance", &PaintParams::surfaceTolerance, nullptr, 0.0f, 1.0f,
     "how near the surface, scene units, for surface-only"},
};

const int settingCount = sizeof settingTable / sizeof settingTable[0];

int find_setting(const char* name)
{
    for (int i = 0; i < settingCount; i++) {
        if (strcmp(settingTable[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

float setting_value(const SettingEntry& setting, const PaintParams& params)
{
    return setting.real != nullptr ? params.*setting.real
                                   : static_cast<float>(params.*setting.whole);
}

void set_setting(const SettingEntry& setting, PaintParams& params, float value)
{
    if (setting.real != nullptr) {
        params.*setting.real = value;
    } else {
        // The cast drops a fraction, so 0.9 would be stored as 0; read_setting_value refuses such
        // values beforehand.
        params.*setting.whole = static_cast<int>(value);
    }
}

// The fewest digits that read back, without an exponent where that can be
// had in nine digits ("10", not "1e+01"); nine digits always read back.
void format_setting_value(float value, char* text, size_t size)
{
    char shortest[32] = "";
    // For 10, one digit gives "1e+01", which reads back but is only kept as a fallback; two digits
    // give "10", which is returned.
    for (int digits = 1; digits <= 9; digits++) {
        char candidate[32];
        snprintf(candidate, sizeof candidate, "%.*g", digits, static_cast<double>(value));
        if (strtof(candidate, nullptr) != value) {
            continue;
        }
        if (strchr(candidate, 'e') == nullptr) {
            snprintf(text, size, "%s", candidate);
            return;
        }
        if (shortest[0] == '\0') {
            snprintf(shortest, sizeof shortest, "%s", candidate);
        }
    }
    // Reached when each text that read back had an exponent, as for 1e10. A NaN equals nothing, so
    // it leaves empty text.
    snprintf(text, size, "%s", shortest);
}

void format_setting_range(const SettingEntry& setting, char* text, size_t size)
{
    char low[32];
    char high[32];
    format_setting_value(setting.min, low, sizeof low);
    format_setting_value(setting.max, high, sizeof high);
    snprintf(text, size, "%s%s to %s", setting.whole != nullptr ? "a whole number " : "", low, high);
}

bool read_setting_value(const SettingEntry& setting, const char* text, float& value,
                        char* message, size_t messageSize)
{
    char range[96];
    format_setting_range(setting, range, sizeof range);
    char* end = nullptr;
    errno = 0;
    // Empty text skips strtof, so end stays null and the number test fails without reading through
    // it.
    const float v = text[0] == '\0' ? NAN : strtof(text, &end);
    const bool number = end != nullptr && end != text && *end == '\0' && std::isfinite(v);
    // Trailing characters, as in "0.5x", are refused because end must reach the terminator. errno
    // was cleared above, so ERANGE can only come from this conversion. On refusal value is left
    // untouched.
    if (!number || errno == ERANGE || v < setting.min || v > setting.max ||
        (setting.whole != nullptr && v != std::floor(v))) {
        // Escaping control characters keeps a line break in the input from splitting the one-line
        // message.
        char shown[160];
        escape_control_chars(text, shown, sizeof shown);
        snprintf(message, messageSize, "%s \"%s\" is not %s", setting.name, shown, range);
        return false;
    }
    value = v;
    return true;
}
