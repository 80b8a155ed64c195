// The renderers' output rule; see picture_output.h.
#include "common/picture_output.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/text_escape.h"

// Decides from the output name, the --format text and what already exists at the name whether a
// picture goes to standard output, to a device or FIFO, or to a file, and in which format.
// choose_picture_output builds a format list and hands it to choose_picture_output_of, which does
// the work. There --format is read first, then the name is looked up on disk, then its extension
// is compared, and the first refusal ends the choice with a message. These names serve as --format
// values, as extensions and in the messages alike.
const char* const pictureFormatNames[] = {"png", "ppm", "svg", "pdf"};
const char standardOutputName[] = "-";

// A PDF is made in memory and written to a file; the others stream.
static bool streams(PictureFormat format)
{
    return format != pdfPicture;
}

// "png or ppm", "png, ppm or svg"; with dots before each for extensions;
// only the formats that stream when streaming is set.
static std::string format_list(const PictureFormat* formats, int count, const char* before,
                               bool streaming)
{
    // Filtered before joining, so that " or " falls before the last format actually shown, not
    // before one that was left out.
    std::vector<PictureFormat> listed;
    for (int i = 0; i < count; i++) {
        if (!streaming || streams(formats[i])) {
            listed.push_back(formats[i]);
        }
    }
    std::string list;
    for (size_t i = 0; i < listed.size(); i++) {
        list += i == 0 ? "" : (i + 1 == listed.size() ? " or " : ", ");
        list += std::string(before) + pictureFormatNames[listed[i]];
    }
    return list;
}

// The format whose extension ends name, or -1.
static int format_of_name(const char* name, const PictureFormat* formats, int count)
{
    const size_t length = strlen(name);
    for (int i = 0; i < count; i++) {
        const std::string extension = std::string(".") + pictureFormatNames[formats[i]];
        // The length test keeps the pointer from starting before name. A name that is nothing but
        // ".png" counts as a match.
        if (length >= extension.size() &&
            strcasecmp(name + length - extension.size(), extension.c_str()) == 0) {
            return formats[i];
        }
    }
    return -1;
}

// Returns false so that a caller can fill the message and refuse in one statement; a text too long
// for message is cut.
static bool refuse(char* message, size_t messageSize, const std::string& text)
{
    snprintf(message, messageSize, "%s", text.c_str());
    return false;
}

bool choose_picture_output_of(const char* option, const char* name, const char* formatText,
                              const PictureFormat* formats, int formatCount, PictureOutput* output,
                              char* message, size_t messageSize)
{
    const std::string quotedName = "\"" + escaped(name) + "\"";
    // Formats count from 0, so -1 can stand for no --format.
    int given = -1;
    if (formatText != nullptr) {
        for (int i = 0; i < formatCount; i++) {
            // PDF is skipped even when it is in the program's list, so --format pdf is refused as
            // unknown and given is never pdfPicture.
            if (streams(formats[i]) && strcasecmp(formatText, pictureFormatNames[formats[i]]) == 0) {
                given = formats[i];
            }
        }
        if (given < 0) {
            return refuse(message, messageSize,
                          "--format: \"" + escaped(formatText) + "\" is not " +
                              format_list(formats, formatCount, "", true));
        }
    }
    output->toStandardOutput = strcmp(name, standardOutputName) == 0;
    struct stat st;
    // lstat does not follow links, so a link to a device is not inPlace and needs an extension
    // like any file. A failed lstat counts as nothing there. "-" is never looked up, even if a
    // file has that name.
    const bool exists = !output->toStandardOutput && lstat(name, &st) == 0;
    output->inPlace = exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
    if (exists && S_ISDIR(st.st_mode)) {
        return refuse(message, messageSize, std::string(option) + ": " + quotedName + " is a directory");
    }
    const int byName = format_of_name(name, formats, formatCount);
    // Applies only if the program's list has PDF; otherwise byName is -1 for such a name and the
    // device is accepted.
    if (output->inPlace && byName == pdfPicture) {
        return refuse(message, messageSize,
                      std::string(option) + ": " + quotedName +
                          " is a device or FIFO; a PDF is written only to a file");
    }
    // The extension has no say here: a FIFO called out.png with --format ppm gets PPM.
    if (output->toStandardOutput || output->inPlace) {
        output->format = static_cast<PictureFormat>(given < 0 ? pngPicture : given);
        return true;
    }
    if (byName < 0) {
        return refuse(message, messageSize,
                      std::string(option) + ": " + quotedName + " does not end in " +
                          format_list(formats, formatCount, ".", false));
    }
    // Both are format numbers, so "a.PNG" with --format PNG agrees. A name ending in .pdf
    // disagrees with any --format.
    if (given >= 0 && given != byName) {
        return refuse(message, messageSize,
                      "--format: \"" + escaped(formatText) + "\" does not match " + quotedName);
    }
    output->format = static_cast<PictureFormat>(byName);
    return true;
}

bool choose_picture_output(const char* option, const char* name, const char* formatText,
                           int formatCount, PictureOutput* output, char* message,
                           size_t messageSize)
{
    const PictureFormat formats[] = {pngPicture, ppmPicture, svgPicture};
    // Takes the first formats of the list, and no more than it holds: 2 leaves out SVG.
    const int count = formatCount < 3 ? formatCount : 3;
    return choose_picture_output_of(option, name, formatText, formats, count, output, message,
                                    messageSize);
}
