// The program of the Record button's worker (webm_worker.js): finish_webm
// (webm_finish.h) for the page's script. A program of its own, apart from
// the painting's, so that a long recording's bytes have memory that grows
// as they need and the page's thread stays free while they are remuxed.
// The bytes returned point into a buffer that stays until the next call.
#include <emscripten.h>

#include <cstddef>

#include "painter/web/webm_finish.h"

static WebmBytes finished = noWebmBytes;
static char message[256];

extern "C" {

// Remuxes size bytes of a WebM file: 1 when webm_finished gives the result,
// 0 with the reason in webm_message.
EMSCRIPTEN_KEEPALIVE int webm_finish(const unsigned char* bytes, int size)
{
    return finish_webm(bytes, static_cast<size_t>(size), finished, message, sizeof message) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const unsigned char* webm_finished()
{
    return finished.data;
}

EMSCRIPTEN_KEEPALIVE int webm_finished_size()
{
    return static_cast<int>(finished.size);
}

// Gives the latest result's memory back.
EMSCRIPTEN_KEEPALIVE void webm_release()
{
    free_webm_bytes(finished);
}

EMSCRIPTEN_KEEPALIVE const char* webm_message()
{
    return message;
}

}  // extern "C"
