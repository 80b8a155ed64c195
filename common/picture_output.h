// Where a renderer writes its picture, from its output option (-o) and
// --format: one rule for both renderers.
//
//   "-"                   standard output, in --format's format, PNG when
//                         --format is not given;
//   a device or a FIFO    (there already) written in place, in --format's
//                         format or PNG, whatever its name: -o /dev/null;
//   a directory           refused: "-o: "NAME" is a directory";
//   any other name        a file whose extension, in any case, gives the
//                         format: .png, .ppm, and .svg where the program
//                         writes SVG; any other is refused: "-o: "NAME" does
//                         not end in .png or .ppm" (".png, .ppm or .svg").
//                         A --format that says otherwise is refused:
//                         "--format: "ppm" does not match "a.png"".
//
// What is at the name is looked at as the atomic writer looks at it
// (common/image_file.h): a symbolic link is a name like any other, to be
// replaced. A --format that is not a format of the program: "--format: "jpg" is not
// png or ppm" ("png, ppm or svg"). Names in messages have their control
// characters escaped (common/text_escape.h). Messages are one line, without
// the program's name or a newline; option is the output option's name as
// the program's messages give it ("-o", "--output").
#ifndef COMMON_PICTURE_OUTPUT_H
#define COMMON_PICTURE_OUTPUT_H

#include <cstddef>

enum PictureFormat {
    pngPicture,
    ppmPicture,
    svgPicture,
    pdfPicture
};

// The formats' names, "png", "ppm", "svg", "pdf", indexed by PictureFormat.
extern const char* const pictureFormatNames[];

// The name that means standard output.
extern const char standardOutputName[];

struct PictureOutput {
    PictureFormat format;
    bool toStandardOutput;  // "-"
    bool inPlace;           // a device or FIFO, written in place
};

// Chooses the output for name. formatCount is how many formats the program
// writes, from pngPicture on: 2 for PNG and PPM, 3 with SVG. formatText is
// --format's value, or null when it was not given. False with message
// filled when the name or the format is refused.
bool choose_picture_output(const char* option, const char* name, const char* formatText,
                           int formatCount, PictureOutput* output, char* message,
                           size_t messageSize);

// The same for a program's own list of formats. A PDF is made whole and
// written only to a file: --format never names it, and a device or FIFO
// whose name ends in .pdf is refused ("-o: "x.pdf" is a device or FIFO; a
// PDF is written only to a file").
bool choose_picture_output_of(const char* option, const char* name, const char* formatText,
                              const PictureFormat* formats, int formatCount, PictureOutput* output,
                              char* message, size_t messageSize);

#endif
