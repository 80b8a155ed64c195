// Recipes read from files and from a file's bytes in memory: recipe text,
// or a PNG with the recipe in its text chunk; see recipe.h.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/regular_file.h"
#include "common/text_escape.h"
#include "painter/session/recipe.h"

// Gets a recipe from a path or from bytes already in memory, and passes the text to parse_recipe
// in either case. The first eight bytes decide the route: a PNG signature means the text is first
// taken out of the image's text chunk, anything else is treated as recipe text. The text buffer is
// owned here and freed before returning.
static const unsigned char pngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// load_recipe into a buffer of maxRecipeText + 1 bytes: a longer recipe
// file shows as too long, and a PNG's first bytes are its signature.
static bool load_recipe_text(const char* path, char* text, Recipe& recipe, char* message,
                             size_t messageSize)
{
    size_t length = 0;
    int error = 0;
    switch (read_regular_file(path, text, maxRecipeText + 1, false, length, error)) {
    case regularFileRead:
        break;
    case fileSystemError:
        file_message(path, strerror(error), message, messageSize);
        return false;
    case fileIsDirectory:
        file_message(path, strerror(EISDIR), message, messageSize);
        return false;
    case fileNotRegular:
    case fileTooLarge:
        file_message(path, "not a regular file", message, messageSize);
        return false;
    }
    // The length is tested first because memcmp reads all eight bytes, and a shorter file has not
    // filled them.
    if (length >= sizeof pngSignature && memcmp(text, pngSignature, sizeof pngSignature) == 0) {
        FileError pngError;
        // The PNG is read again by its path, and its chunk text replaces the raw file bytes in the
        // same buffer.
        if (!read_png_text(path, recipeTextKey, text, maxRecipeText + 1, &pngError)) {
            file_message(path, pngError.reason, message, messageSize);
            return false;
        }
        // The old length counted file bytes; the chunk's text ends at its zero.
        length = strlen(text);
    }
    return parse_recipe(text, length, path, recipe, message, messageSize);
}

bool load_recipe(const char* path, Recipe& recipe, char* message, size_t messageSize)
{
    char* text = new_recipe_text();
    if (text == nullptr) {
        file_message(path, strerror(ENOMEM), message, messageSize);
        return false;
    }
    // The result is held so that success and failure both reach the free below.
    const bool ok = load_recipe_text(path, text, recipe, message, messageSize);
    free(text);
    return ok;
}

bool read_recipe_bytes(const unsigned char* bytes, size_t size, const char* fileName, Recipe& recipe,
                       char* message, size_t messageSize)
{
    if (size >= sizeof pngSignature && memcmp(bytes, pngSignature, sizeof pngSignature) == 0) {
        char* text = new_recipe_text();
        if (text == nullptr) {
            file_message(fileName, strerror(ENOMEM), message, messageSize);
            return false;
        }
        FileError error;
        // The whole size is passed here, uncut, since an image may be far larger than its recipe.
        bool ok = read_png_text_memory(bytes, size, recipeTextKey, text, maxRecipeText + 1, &error);
        if (!ok) {
            file_message(fileName, error.reason, message, messageSize);
        } else {
            ok = parse_recipe(text, strlen(text), fileName, recipe, message, messageSize);
        }
        free(text);
        return ok;
    }
    // One byte past the limit is enough: 2000000 bytes become 1048577, which parse_recipe refuses
    // as too long.
    const size_t length = size < maxRecipeText + 1 ? size : maxRecipeText + 1;
    return parse_recipe(reinterpret_cast<const char*>(bytes), length, fileName, recipe, message,
                        messageSize);
}
