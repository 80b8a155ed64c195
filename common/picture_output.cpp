// The renderers' output rule; see picture_output.h.
#include "common/picture_output.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/text_escape.h"

// Turns an output name and an optional format text into a destination and a PictureFormat, or into
// a one-line refusal. The format text is checked first, so an unknown one is refused whatever the
// name; then come standard output, what lstat finds at the name, and last the extension. Positions
// in this table are cast straight to PictureFormat, so its order must match the enum, and a
// formatCount above 3 would read past its end. The output's format is set only on success.
const char* const pictureFormatNames[] = {"png", "ppm", "svg"};
const char standardOutputName[] = "-";

// "png or ppm", "png, ppm or svg"; with dots before each for extensions.
static std::string format_list(int formatCount, const char* before)
{
    std::string list;
    for (int i = 0; i < formatCount; i++) {
        list += i == 0 ? "" : (i + 1 == formatCount ? " or " : ", ");
        list += std::string(before) + pictureFormatNames[i];
    }
    return list;
}

// The format whose extension ends name, or -1.
static int format_of_name(const char* name, int formatCount)
{
    const size_t length = strlen(name);
    for (int i = 0; i < formatCount; i++) {
        const std::string extension = std::string(".") + pictureFormatNames[i];
        // The length test keeps the pointer from starting before name; a bare ".png" passes it.
        if (length >= extension.size() &&
            strcasecmp(name + length - extension.size(), extension.c_str()) == 0) {
            return i;
        }
    }
    return -1;
}

static bool refuse(char* message, size_t messageSize, const std::string& text)
{
    snprintf(message, messageSize, "%s", text.c_str());
    return false;
}

bool choose_picture_output(const char* option, const char* name, const char* formatText,
                           int formatCount, PictureOutput* output, char* message,
                           size_t messageSize)
{
    const std::string quotedName = "\"" + escaped(name) + "\"";
    int given = -1;
    if (formatText != nullptr) {
        for (int i = 0; i < formatCount; i++) {
            given = strcasecmp(formatText, pictureFormatNames[i]) == 0 ? i : given;
        }
        if (given < 0) {
            return refuse(message, messageSize,
                          "--format: \"" + escaped(formatText) + "\" is not " +
                              format_list(formatCount, ""));
        }
    }
    output->toStandardOutput = strcmp(name, standardOutputName) == 0;
    struct stat st;
    // lstat does not follow a link, so a link to a directory or device counts as an ordinary name
    // and needs an extension. st is read below only when exists is true.
    const bool exists = !output->toStandardOutput && lstat(name, &st) == 0;
    output->inPlace = exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
    if (exists && S_ISDIR(st.st_mode)) {
        return refuse(message, messageSize, std::string(option) + ": " + quotedName + " is a directory");
    }
    if (output->toStandardOutput || output->inPlace) {
        // The name's extension plays no part here: "-" with --format ppm gives ppmPicture.
        output->format = static_cast<PictureFormat>(given < 0 ? pngPicture : given);
        return true;
    }
    const int byName = format_of_name(name, formatCount);
    if (byName < 0) {
        return refuse(message, messageSize,
                      std::string(option) + ": " + quotedName + " does not end in " +
                          format_list(formatCount, "."));
    }
    // For a.png with --format ppm, given is 1 and byName 0, hence the refusal; a given of -1
    // leaves the choice to the extension.
    if (given >= 0 && given != byName) {
        return refuse(message, messageSize,
                      "--format: \"" + escaped(formatText) + "\" does not match " + quotedName);
    }
    output->format = static_cast<PictureFormat>(byName);
    return true;
}
