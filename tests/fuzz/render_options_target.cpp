// painter-render's option parser as a fuzz target; see fuzz_targets.h.
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "common/video_file.h"
#include "painter/brush/brush.h"
#include "painter/renderer/render_options.h"
#include "painter/renderer/tile_plan.h"
#include "painter/scenes/scenes.h"  // sceneFileSceneId
#include "painter/session/commands.h"
#include "painter/session/settings.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/fuzz_check.h"

// Turns each input into a command line, one argument a line, and parses it twice: into options
// filled with zeros, then into options filled with another byte. Both parses must give the same
// result code, which picks the checks that follow. A run must have options within their limits
// that are equal in both parses, so a field the parser forgets to set shows up as a difference.
// Help, version and settings texts and usage errors must be non-empty and the same both times. The
// options and messages are static and overwritten by each input.
static const int maxArguments = 256;  // arguments taken from one input
static const long maxSizeSide = maxPictureSide;
// Differs from zero in every byte: an int left unset reads 0 after one parse and 0xa5a5a5a5 after
// the other.
static const unsigned char garbage = 0xa5;  // fills the options before a parse

static RenderOptions first;
static RenderOptions second;
static char message[16384];
// The same size as message, so a long text meets the same limit in both parses.
static char message2[sizeof message];

// True if a null lies within capacity bytes; strnlen reads no further. With capacity 4, "abc"
// gives 3 and passes, while four non-null bytes give 4 and fail.
static bool terminated(const char* text, size_t capacity)
{
    return strnlen(text, capacity) < capacity;
}

// The print options: samples of the list, a tile in range, a paper's page
// within its limits and the picture its square, a plot that is an SVG.
static bool check_print(const PrintOptions& p, const RenderOptions& o, char* why, size_t whySize)
{
    bool listed = false;
    for (int count : sampleCounts) {
        listed = listed || p.samples == count;
    }
    // A tile of 0 is accepted although it lies outside the range that other values must keep.
    if (!listed || !(p.tile == 0 || in_range(p.tile, minTile, maxPictureSide))) {
        return broken(why, whySize, "samples %d, tile %d", p.samples, p.tile);
    }
    if (!(p.dpi >= minDpi && p.dpi <= maxDpi)) {
        return broken(why, whySize, "dpi %g", p.dpi);
    }
    // The page is tested only when a paper was given; same_print leaves it out under the same
    // condition.
    if (p.paperGiven) {
        const PageLayout& page = p.page;
        // The picture must have the run's own size and lie wholly on the page. On a page 1000
        // wide, a picture 800 wide fits at x = 100, ending at 900, but not at x = 250, ending at
        // 1050.
        if (!in_range(page.pageWidth, 1, maxPagePixels) || !in_range(page.pageHeight, 1, maxPagePixels) ||
            page.pictureWidth != o.width || page.pictureHeight != o.height ||
            page.pictureX < 0 || page.pictureY < 0 || page.pictureX + page.pictureWidth > page.pageWidth ||
            page.pictureY + page.pictureHeight > page.pageHeight) {
            return broken(why, whySize, "page %dx%d, picture %dx%d at %d,%d", page.pageWidth,
                          page.pageHeight, page.pictureWidth, page.pictureHeight, page.pictureX,
                          page.pictureY);
        }
    }
    const size_t plot = strnlen(p.plot, sizeof p.plot);
    // An empty path passes. Any other needs at least one character before the extension, so
    // "a.svg", of length 5, is the shortest, and ".SVG" counts too. The unterminated case is
    // tested first, as strcasecmp would otherwise run past the array.
    if (plot == sizeof p.plot || (plot > 0 && (plot < 5 || strcasecmp(p.plot + plot - 4, ".svg") != 0))) {
        return broken(why, whySize, "plot path not an SVG");
    }
    if (!in_range(p.pens, 1, maxPens) || !(p.minLengthMm >= 0.0 && p.minLengthMm <= maxMinLengthMm)) {
        return broken(why, whySize, "pens %d, min length %g", p.pens, p.minLengthMm);
    }
    return true;
}

// Compares values exactly, with no tolerance, because both sides come from the same arguments.
static bool same_print(const PrintOptions& a, const PrintOptions& b)
{
    const PageLayout& p = a.page;
    const PageLayout& q = b.page;
    const bool samePage = p.paper.widthMm == q.paper.widthMm && p.paper.heightMm == q.paper.heightMm &&
                          p.dpi == q.dpi && p.pageWidth == q.pageWidth && p.pageHeight == q.pageHeight &&
                          p.pictureWidth == q.pictureWidth && p.pictureHeight == q.pictureHeight &&
                          p.pictureX == q.pictureX && p.pictureY == q.pictureY;
    // samePage counts only when a paper was given; otherwise the page may still hold the differing
    // fill bytes.
    return a.samples == b.samples && a.tile == b.tile && a.paperGiven == b.paperGiven &&
           (!a.paperGiven || samePage) && a.dpiGiven == b.dpiGiven &&
           a.dpi == b.dpi && strcmp(a.plot, b.plot) == 0 && a.pens == b.pens &&
           a.minLengthMm == b.minLengthMm;
}

// Tests one parsed run against the limits. Each path is shown to be terminated before it is used
// as a string, and each count is bounded before a loop uses it.
static bool check_run(const RenderOptions& o, char* why, size_t whySize)
{
    if (!terminated(o.sceneFile, sizeof o.sceneFile)) {
        return broken(why, whySize, "scene file path not a string");
    }
    // A scene file and a scene number exclude each other: with a path the id must be the
    // scene-file one, without a path it must be a labelled scene below firstNonSceneValue.
    if (o.sceneFile[0] != '\0') {
        if (o.sceneId != sceneFileSceneId) {
            return broken(why, whySize, "scene %d with a scene file", o.sceneId);
        }
    } else if (!in_range(o.sceneId, 1, firstNonSceneValue - 1) ||
               command_label(o.sceneId) == nullptr) {
        return broken(why, whySize, "scene %d", o.sceneId);
    }
    if (o.style != paint && o.style != ribbon) {
        return broken(why, whySize, "style %d", o.style);
    }
    // Zero passes without a label; any other value needs one.
    if (o.printSceneId != 0 && command_label(o.printSceneId) == nullptr) {
        return broken(why, whySize, "print scene %d", o.printSceneId);
    }
    if (!in_range(o.brushes, 1, maxBrushes)) {
        return broken(why, whySize, "brushes %d", o.brushes);
    }
    // Zero is allowed for all three counts, and autoFrames requires frames to be 0.
    if (!in_range(o.frames, 0, maxFrames) || !in_range(o.settle, 0, maxFrames) ||
        !in_range(o.every, 0, maxFrames) || (o.autoFrames && o.frames != 0)) {
        return broken(why, whySize, "frames %ld, settle %ld, every %ld", o.frames, o.settle,
                      o.every);
    }
    if (!in_range(o.width, 1, maxSizeSide) || !in_range(o.height, 1, maxSizeSide)) {
        return broken(why, whySize, "size %dx%d", o.width, o.height);
    }
    if (!in_range(o.menuCount, 0, maxMenuOptions)) {
        return broken(why, whySize, "menu count %d", o.menuCount);
    }
    for (int i = 0; i < o.menuCount; i++) {
        const int v = o.menuCommands[i];
        // Stricter than a recipe's menu events: rotating is refused here as well as saving and
        // exiting.
        if (command_label(v) == nullptr || v == saveImageCommand || v == rotateCommand ||
            v == exitCommand) {
            return broken(why, whySize, "menu command %d: %d", i, v);
        }
    }
    if (!in_range(o.settingCount, 0, maxSettingOptions)) {
        return broken(why, whySize, "setting count %d", o.settingCount);
    }
    for (int i = 0; i < o.settingCount; i++) {
        // settings and settingValues run in parallel, entry i of one belonging to entry i of the
        // other. The index is tested before it reads settingTable, and the negated comparisons
        // reject a NaN.
        const int k = o.settings[i];
        if (!in_range(k, 0, settingCount - 1) || !(o.settingValues[i] >= settingTable[k].min) ||
            !(o.settingValues[i] <= settingTable[k].max)) {
            return broken(why, whySize, "setting %d: %d", i, k);
        }
    }
    // The output path must not be empty; the recipe and video paths may be.
    if (!terminated(o.output, sizeof o.output) || o.output[0] == '\0' ||
        !terminated(o.recipe, sizeof o.recipe) || !terminated(o.video, sizeof o.video)) {
        return broken(why, whySize, "output, recipe or video path not a string");
    }
    // The starting value only keeps format defined; it is consulted below just when a video path
    // has set it.
    VideoFormat format = mp4Video;
    if (o.video[0] != '\0' && !video_format_for_path(o.video, &format)) {
        return broken(why, whySize, "video \"%s\" of no known format", o.video);
    }
    // The interval and rate must be in range even without a video; a GIF has its own limit on the
    // rate besides.
    if (!in_range(o.videoEvery, 1, maxFrames) || !in_range(o.fps, 1, maxVideoFps) ||
        (o.video[0] != '\0' && format == gifVideo && o.fps > maxGifFps)) {
        return broken(why, whySize, "video every %ld, fps %d", o.videoEvery, o.fps);
    }
    return check_print(o.print, o, why, whySize);
}

// Compares field by field, since a memcmp of the whole struct would also see padding, bytes after
// a string's end and array entries beyond the counts, which keep the two fills. Each count is
// compared before the memcmp that uses it as a length. A new option must be added here, or the
// parser could leave it unset unnoticed.
static bool same_run(const RenderOptions& a, const RenderOptions& b)
{
    return a.sceneId == b.sceneId && strcmp(a.sceneFile, b.sceneFile) == 0 && a.style == b.style &&
           a.brushes == b.brushes && a.frames == b.frames && a.autoFrames == b.autoFrames &&
           a.settle == b.settle && a.width == b.width &&
           a.height == b.height && a.seed == b.seed && a.menuCount == b.menuCount &&
           memcmp(a.menuCommands, b.menuCommands, sizeof a.menuCommands[0] * a.menuCount) == 0 &&
           a.settingCount == b.settingCount &&
           memcmp(a.settings, b.settings, sizeof a.settings[0] * a.settingCount) == 0 &&
           memcmp(a.settingValues, b.settingValues, sizeof a.settingValues[0] * a.settingCount) ==
               0 &&
           a.every == b.every && strcmp(a.output, b.output) == 0 &&
           strcmp(a.recipe, b.recipe) == 0 && strcmp(a.video, b.video) == 0 &&
           a.videoEvery == b.videoEvery && a.fps == b.fps && a.sizeGiven == b.sizeGiven &&
           a.diagnostics == b.diagnostics && a.quiet == b.quiet &&
           a.surfaceOnly == b.surfaceOnly && a.fit == b.fit && a.zoom == b.zoom &&
           a.turnX == b.turnX && a.turnY == b.turnY && a.backgroundGiven == b.backgroundGiven &&
           memcmp(a.background, b.background, sizeof a.background) == 0 &&
           a.transparent == b.transparent &&
           a.destination.format == b.destination.format &&
           a.destination.toStandardOutput == b.destination.toStandardOutput &&
           a.destination.inPlace == b.destination.inPlace &&
           a.printSceneId == b.printSceneId && same_print(a.print, b.print);
}

// Parses into options filled with fill first.
static RenderParseResult parse(const std::vector<const char*>& argv, RenderOptions& options,
                               unsigned char fill, char* text, size_t textSize)
{
    // Overwriting the bytes is valid only while RenderOptions is trivially copyable; a std::string
    // member, for one, would break it.
    memset(&options, fill, sizeof options);
    // A parser that writes no message leaves the zero-filled text empty, which the help and error
    // checks reject.
    memset(text, fill, textSize);
    return parse_render_options(static_cast<int>(argv.size()), argv.data(), options, text,
                                textSize);
}

bool fuzz_render_options(const unsigned char* data, size_t size, char* why, size_t whySize)
{
    // One argument a line after the program name; a last empty line ends.
    std::vector<std::string> words(1, "painter-render");
    std::string word;
    // Runs one step past the data to finish a last line that has no newline; i == size is tested
    // first, so data[size] is not read. The program name counts as a word, so the loop stops at
    // 257 words, which is 256 arguments.
    for (size_t i = 0; i <= size && static_cast<int>(words.size()) <= maxArguments; i++) {
        if (i == size || data[i] == '\n') {
            // An empty line inside the input is an empty argument: "a\n\nb\n" gives "a", "" and
            // "b", with nothing added after the last newline.
            if (i < size || !word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            // A null byte is kept in the word, but the parser sees the argument end there, as it
            // gets c_str().
            word.push_back(static_cast<char>(data[i]));
        }
    }
    // Filled only once words is complete, because a push_back could move the strings and leave
    // these pointers dangling. words must outlive both parses.
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    const RenderParseResult result = parse(argv, first, 0, message, sizeof message);
    const RenderParseResult result2 = parse(argv, second, garbage, message2, sizeof message2);
    if (result != result2) {
        return broken(why, whySize, "two parses of the same arguments differ");
    }
    switch (result) {
    case renderRun:
        // Comes before same_run, which uses the counts as lengths and the paths as strings.
        if (!check_run(first, why, whySize)) {
            return false;
        }
        if (!same_run(first, second)) {
            return broken(why, whySize, "the result depends on what the options held before");
        }
        return true;
    case renderVersion:
    case renderHelp:
    case renderPrintSettings:
        if (!terminated(message, sizeof message) || strlen(message) == 0) {
            return broken(why, whySize, "no help text");
        }
        return strcmp(message, message2) == 0 ? true : broken(why, whySize, "help text differs");
    case renderUsageError:
        if (!terminated(message, sizeof message) || strlen(message) == 0 ||
            strcmp(message, message2) != 0) {
            return broken(why, whySize, "no message, or a message that differs");
        }
        // A usage error must be one line, without even a trailing newline; the help texts above
        // may have several.
        if (strchr(message, '\n') != nullptr) {
            return broken(why, whySize, "message of more than one line: \"%s\"", message);
        }
        return true;
    }
    return broken(why, whySize, "result %d", static_cast<int>(result));
}
