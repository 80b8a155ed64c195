// The painting's settings by name: every value the menu multiplies or sets,
// and the switches the menu has none for, each with its range.
//
// A setting is one field of PaintParams. Its value is written as the
// shortest text that reads back to the same float ("0.025"), and read so
// that a text gives the same float as the literal in the code (strtof);
// "1.6" is not the float that Faster makes of 0.02, and a setting meant to
// be exactly that takes the digits --print-settings or a recipe gives.
// Out-of-range and non-finite values are refused with the range.
//
// A constant table of the process, like the command table.
#ifndef PAINTER_SESSION_SETTINGS_H
#define PAINTER_SESSION_SETTINGS_H

#include <cstddef>

#include "painter/brush/brush.h"

struct SettingEntry {
    const char* name;
    float PaintParams::*real;  // a float setting, or null
    int PaintParams::*whole;   // a whole-number setting, or null
    float min;                 // the range, both ends included
    float max;
    const char* meaning;
};

extern const SettingEntry settingTable[];
extern const int settingCount;

// The index of the setting called name (exactly), or -1.
int find_setting(const char* name);

// The setting's value in params.
float setting_value(const SettingEntry& setting, const PaintParams& params);
// Sets it (a whole-number setting takes the value as it is: it is whole).
void set_setting(const SettingEntry& setting, PaintParams& params, float value);

// Reads text as a value of the setting: false with a one-line reason when
// it is not a number, not finite, not whole where it must be, or out of
// range ("0 to 1").
bool read_setting_value(const SettingEntry& setting, const char* text, float& value,
                        char* message, size_t messageSize);

// The shortest text that strtof reads back to value.
void format_setting_value(float value, char* text, size_t size);

// The setting's range as its refusals say it: "0 to 1", or "a whole number
// 0 to 1" for a whole-number setting.
void format_setting_range(const SettingEntry& setting, char* text, size_t size);

#endif
