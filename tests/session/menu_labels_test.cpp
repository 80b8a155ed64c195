// Menu labels as a person types them: commands and scenes by label in any
// case, submenus by label too, "Transparency" for the menu's own
// "Transparancy", which is still what the menu shows.
#include <gtest/gtest.h>

#include "painter/session/commands.h"

namespace {

struct LabelCase {
    const char* label;
    int place;  // a MenuPlace, or -1
};

const LabelCase subMenuCases[] = {
    {"Transparancy", transparencyMenu},
    {"Transparency", transparencyMenu},
    {"TRANSPARENCY  ", transparencyMenu},
    {"transparancy", transparencyMenu},
    {"Scenes", scenesMenu},
    {"start again", startAgainMenu},
    {"Transparence", -1},
    {"More Opaque", -1},
    {"", -1},
};

TEST(MenuLabels, SubmenusAreFoundByEitherSpellingOfTransparency)
{
    for (const LabelCase& c : subMenuCases) {
        EXPECT_EQ(find_sub_menu(c.label), c.place) << c.label;
    }
    EXPECT_STREQ(sub_menu_label(transparencyMenu), "Transparancy");
}

TEST(MenuLabels, EntryListsAreInMenuOrderWithoutTrailingBlanks)
{
    struct ListCase {
        MenuPlace place;
        const char* entries;
    };
    const ListCase cases[] = {
        {transparencyMenu, "More Transparent, More Opaque"},
        {speedMenu, "Faster, Slower"},
        {startAgainMenu, "Not Random, Random"},
    };
    for (const ListCase& c : cases) {
        char text[256];
        sub_menu_entry_list(c.place, text, sizeof text);
        EXPECT_STREQ(text, c.entries);
    }
    char small[10];
    sub_menu_entry_list(transparencyMenu, small, sizeof small);
    EXPECT_STREQ(small, "More Tran");
}

}  // namespace
