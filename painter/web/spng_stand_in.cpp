// A link-time stand-in for libspng in the web build, which has neither
// libspng nor the zlib under it. The picture-file module (common/image_file.h)
// is compiled against Debian's spng.h and linked with these: every call
// fails, so every PNG save or read of the module fails with one reason. The
// page makes and reads its PNG files itself (painter.js).
#include <spng.h>

// The one context every spng_ctx_new hands out; nothing is ever stored in it.
struct spng_ctx {
    int unused;
};

static spng_ctx standInContext = {0};
static const int standInError = SPNG_EINTERNAL;

spng_ctx* spng_ctx_new(int)
{
    return &standInContext;
}

void spng_ctx_free(spng_ctx*) {}

int spng_set_png_stream(spng_ctx*, spng_rw_fn*, void*)
{
    return standInError;
}

void* spng_get_png_buffer(spng_ctx*, size_t* len, int* error)
{
    *len = 0;
    *error = standInError;
    return nullptr;
}

int spng_set_image_limits(spng_ctx*, uint32_t, uint32_t)
{
    return standInError;
}

int spng_set_chunk_limits(spng_ctx*, size_t, size_t)
{
    return standInError;
}

int spng_set_option(spng_ctx*, enum spng_option, int)
{
    return standInError;
}

int spng_decoded_image_size(spng_ctx*, int, size_t*)
{
    return standInError;
}

int spng_decode_image(spng_ctx*, void*, size_t, int, int)
{
    return standInError;
}

int spng_encode_image(spng_ctx*, const void*, size_t, int, int)
{
    return standInError;
}

int spng_encode_row(spng_ctx*, const void*, size_t)
{
    return standInError;
}

int spng_get_ihdr(spng_ctx*, struct spng_ihdr*)
{
    return standInError;
}

int spng_get_text(spng_ctx*, struct spng_text*, uint32_t*)
{
    return standInError;
}

int spng_set_ihdr(spng_ctx*, struct spng_ihdr*)
{
    return standInError;
}

int spng_set_text(spng_ctx*, struct spng_text*, uint32_t)
{
    return standInError;
}

const char* spng_strerror(int)
{
    return "PNG files are not read or written by this build";
}
