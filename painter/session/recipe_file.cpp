// Recipes read from files and from a file's bytes in memory: recipe text,
// or a PNG with the recipe in its text chunk; see recipe.h.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/text_escape.h"
#include "painter/session/recipe.h"

static const unsigned char pngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Reads up to maxRecipeText + 1 bytes into text, so a longer file shows as
// too long.
static bool read_text_file(FILE* f, char* text, size_t& length)
{
    length = fread(text, 1, maxRecipeText + 1, f);
    return ferror(f) == 0;
}

// Opens path for reading if it is a regular file: a FIFO or a device could
// block or never end. Opened non-blocking and looked at again, so that a
// FIFO put in its place meanwhile is not waited on either. The descriptor,
// or -1 with the reason in message.
static int open_regular_file(const char* path, char* message, size_t messageSize)
{
    struct stat st;
    if (stat(path, &st) != 0) {
        file_message(path, strerror(errno), message, messageSize);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        file_message(path, strerror(EISDIR), message, messageSize);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        file_message(path, "not a regular file", message, messageSize);
        return -1;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file_message(path, strerror(errno), message, messageSize);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        file_message(path, "not a regular file", message, messageSize);
        return -1;
    }
    return fd;
}

// load_recipe into a buffer of maxRecipeText + 1 bytes.
static bool load_recipe_text(const char* path, char* text, Recipe& recipe, char* message,
                             size_t messageSize)
{
    const int fd = open_regular_file(path, message, messageSize);
    if (fd < 0) {
        return false;
    }
    FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        file_message(path, strerror(errno), message, messageSize);
        close(fd);
        return false;
    }
    size_t length = 0;
    const bool read = read_text_file(f, text, length);
    const int readError = errno;
    fclose(f);
    if (!read) {
        file_message(path, strerror(readError), message, messageSize);
        return false;
    }
    if (length >= sizeof pngSignature && memcmp(text, pngSignature, sizeof pngSignature) == 0) {
        FileError error;
        if (!read_png_text(path, recipeTextKey, text, maxRecipeText + 1, &error)) {
            file_message(path, error.reason, message, messageSize);
            return false;
        }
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
        bool ok = read_png_text_memory(bytes, size, recipeTextKey, text, maxRecipeText + 1, &error);
        if (!ok) {
            file_message(fileName, error.reason, message, messageSize);
        } else {
            ok = parse_recipe(text, strlen(text), fileName, recipe, message, messageSize);
        }
        free(text);
        return ok;
    }
    const size_t length = size < maxRecipeText + 1 ? size : maxRecipeText + 1;
    return parse_recipe(reinterpret_cast<const char*>(bytes), length, fileName, recipe, message,
                        messageSize);
}
