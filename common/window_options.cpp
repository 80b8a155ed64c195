// The window programs' options; see window_options.h.
#include "common/window_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef VP_VERSION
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
    for (const GlutOption& g : glutOptions) {
        if (strcmp(arg, g.name) == 0) {
            return &g;
        }
    }
    return nullptr;
}

int parse_window_options(int argc, char** argv, WindowOptions& options)
{
    std::vector<const char*> own;
    own.push_back(argv[0]);
    for (int i = 1; i < argc; i++) {
        const GlutOption* g = glut_option(argv[i]);
        if (g == nullptr) {
            own.push_back(argv[i]);
        } else if (g->takesValue) {
            i++;
        }
    }
    std::string recipe;
    bool version = false;
    CLI::App app{options.description, options.program};
    app.add_flag("--version", version, "Print the version and exit");
    if (options.takesRecipe) {
        app.add_option("--recipe", recipe,
                       "Open on the picture of a recipe (or of a PNG that carries one), "
                       "paused, and go on painting from there");
    }
    app.footer("GLUT's options (-display, -geometry, ...) work as usual.");
    app.allow_extras();
    try {
        app.parse(static_cast<int>(own.size()), own.data());
    } catch (const CLI::CallForHelp&) {
        fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        fprintf(stderr, "%s: %s\n", options.program, e.what());
        return 2;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const char* extra = extras[0].c_str();
        fprintf(stderr, "%s: %s \"%s\"\n", options.program,
                extra[0] == '-' ? "unknown option" : "unexpected argument", extra);
        return 2;
    }
    if (version) {
        printf("%s %s\n", options.program, VP_VERSION);
        return 0;
    }
    if (recipe.size() >= sizeof options.recipe) {
        fprintf(stderr, "%s: --recipe: path too long\n", options.program);
        return 2;
    }
    snprintf(options.recipe, sizeof options.recipe, "%s", recipe.c_str());
    return -1;
}
