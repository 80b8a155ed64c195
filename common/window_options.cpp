// The window programs' options; see window_options.h.
#include "common/window_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/colour_text.h"
#include "common/text_escape.h"

#ifndef VP_VERSION
// Stands in when the build defines no version: --version then prints the program's name and
// "unknown".
#define VP_VERSION "unknown"
#endif

// GLUT's options, and whether each takes a value.
struct GlutOption {
    const char* name;
    bool takesValue;
};

static const GlutOption glutOptions[] = {
    {"-display", true}, {"-geometry", true}, {"-direct", false}, {"-indirect", false},
    {"-iconic", false}, {"-gldebug", false}, {"-sync", false},
};

static const GlutOption* glut_option(const char* arg)
{
    // Only the exact spelling matches; any other form is left to the program's own parser, which
    // refuses it if it does not know it.
    for (const GlutOption& g : glutOptions) {
        if (strcmp(arg, g.name) == 0) {
            return &g;
        }
    }
    return nullptr;
}

int parse_window_options(int argc, char** argv, WindowOptions& options)
{
    // A filtered list of pointers into argv: argv itself is not changed, so GLUT's options are
    // still there for glutInit.
    std::vector<const char*> own;
    // The parser takes the first entry as the program's name and not as an argument, so it has to
    // be kept.
    own.push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
        const GlutOption* g = glut_option(argv[i]);
        if (g == nullptr) {
            own.push_back(argv[i]);
        } else if (g->takesValue) {
            // Steps over the value too, or it would be refused as an unexpected argument: "painter
            // -geometry 800x600 --fit" leaves "painter --fit". When the option comes last, i
            // passes argc and the loop simply ends.
            i++;
        }
    }
    std::string recipe;
    std::string sceneFile;
    std::string background;
    bool surfaceOnly = false;
    bool fit = false;
    std::string zoom;
    std::vector<std::string> turn;
    std::string curve;
    bool version = false;
    // The parser writes into the locals above, which must outlive the parse. They are copied to
    // options only after every check has passed, so a refused command line leaves options as it
    // was.
    CLI::App app{options.description, options.program};
    app.add_flag("--version", version, "Print the version and exit");
    // Options are registered only for the program that offers them; for the other one they come
    // out as unknown options.
    if (options.takesRecipe) {
        app.add_option("--recipe", recipe,
                       "Open on the picture of a recipe (or of a PNG that carries one), "
                       "paused, and go on painting from there");
        app.add_option("--scene-file", sceneFile,
                       "Start on the scene of a scene file, the last entry of the Scenes menu")
            ->type_name("FILE");
        app.add_flag("--surface-only", surfaceOnly,
                     "Draw a brush's step only where the brush is on the surface");
        app.add_option("--background", background,
                       "The background colour, #rrggbb or R,G,B from 0 to 255")
            ->type_name("COLOUR");
        app.add_flag("--fit", fit,
                     "Zoom and shift the view so that the scene's surface fills the picture "
                     "with a margin, as painter-render --fit does");
        app.add_option("--zoom", zoom, "Zoom the view, above 1 closer (after --fit)")
            ->type_name("F");
        app.add_option("--turn", turn,
                       "Turn the view as a drag in the rotate view does, DX DY pixels (a tenth "
                       "of a degree each)")
            ->type_name("DX DY")
            ->expected(2);
    }
    if (options.takesCurve) {
        app.add_option("--curve", curve,
                       "Start on the field of a curve of your own, listed last in the Functions "
                       "menu as \"Curve\": F, a formula in x and y (muParser: + - * / ^, sin, "
                       "sqrt, abs, min, ...) that is zero on the curve, such as \"x^2+y^2-0.09\"; "
                       "trajectories are pulled onto F = 0 and circulate along it")
            ->type_name("F");
    }
    app.footer("GLUT's options (-display, -geometry, ...) work as usual.");
    // Unknown arguments are collected instead of thrown as an error, so that the code below can
    // word the refusal itself.
    app.allow_extras();
    try {
        app.parse(static_cast<int>(own.size()), own.data());
    } catch (const CLI::CallForHelp&) {
        fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        fprintf(stderr, "%s: %s\n", options.program, escaped(e.what()).c_str());
        return 2;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        // Only the first leftover is reported. An empty argument has a null character at index 0,
        // so it is called an unexpected argument.
        const std::string& extra = extras[0];
        fprintf(stderr, "%s: %s \"%s\"\n", options.program,
                extra[0] == '-' ? "unknown option" : "unexpected argument", escaped(extra).c_str());
        return 2;
    }
    // Comes after the leftovers, so --version together with an unknown option is still refused
    // with status 2.
    if (version) {
        printf("%s %s\n", options.program, VP_VERSION);
        return 0;
    }
    // The comparison is >= because the array also holds the terminating null: 4096 bytes take a
    // path of at most 4095.
    if (recipe.size() >= sizeof options.recipe) {
        fprintf(stderr, "%s: --recipe: path too long\n", options.program);
        return 2;
    }
    if (sceneFile.size() >= sizeof options.sceneFile) {
        fprintf(stderr, "%s: --scene-file: path too long\n", options.program);
        return 2;
    }
    // An empty sceneFile means "none" to the caller, so an empty name typed by the user has to be
    // caught here, by the option's count. takesRecipe is tested first because count throws for an
    // option that was not registered.
    if (options.takesRecipe && app.count("--scene-file") > 0 && sceneFile.empty()) {
        fprintf(stderr, "%s: --scene-file: the file name is empty\n", options.program);
        return 2;
    }
    if (background.size() >= sizeof options.background) {
        // Quotes just the first 40 characters, which keeps the message to a short line.
        fprintf(stderr, "%s: %s\n", options.program,
                colour_refusal("--background:", background.substr(0, 40) + "...").c_str());
        return 2;
    }
    // turn holds either nothing or two values, as expected(2) demands, so turn[1] exists whenever
    // turn is not empty.
    if (zoom.size() >= sizeof options.zoom ||
        (!turn.empty() && (turn[0].size() >= sizeof options.turnX ||
                           turn[1].size() >= sizeof options.turnY))) {
        // When both are too long, --zoom is the one named.
        fprintf(stderr, "%s: %s: too long a value\n", options.program,
                zoom.size() >= sizeof options.zoom ? "--zoom" : "--turn");
        return 2;
    }
    // A recipe can be set only when painter's options were registered, so counting each of these
    // names is valid here.
    if (!recipe.empty()) {
        static const char* const painting[] = {"--scene-file", "--surface-only", "--background",
                                               "--fit", "--zoom", "--turn"};
        for (const char* name : painting) {
            if (app.count(name) > 0) {
                fprintf(stderr, "%s: %s: cannot be combined with --recipe\n", options.program,
                        name);
                return 2;
            }
        }
    }
    // The lengths were checked above, so this copy and those of the scene file, background, zoom
    // and turn cut nothing.
    snprintf(options.recipe, sizeof options.recipe, "%s", recipe.c_str());
    snprintf(options.sceneFile, sizeof options.sceneFile, "%s", sceneFile.c_str());
    snprintf(options.background, sizeof options.background, "%s", background.c_str());
    options.surfaceOnly = surfaceOnly;
    options.fit = fit;
    snprintf(options.zoom, sizeof options.zoom, "%s", zoom.c_str());
    options.turnGiven = !turn.empty();
    snprintf(options.turnX, sizeof options.turnX, "%s", options.turnGiven ? turn[0].c_str() : "");
    snprintf(options.turnY, sizeof options.turnY, "%s", options.turnGiven ? turn[1].c_str() : "");
    // Taken from the count and not from the text, so that --curve with an empty formula still
    // counts as given. As above, takesCurve guards the count of an unregistered option.
    options.curveGiven = options.takesCurve && app.count("--curve") > 0;
    // The one text with no length check before it, so snprintf may cut it here.
    snprintf(options.curve, sizeof options.curve, "%s", curve.c_str());
    return -1;
}
