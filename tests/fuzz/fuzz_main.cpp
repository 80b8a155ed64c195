// One libFuzzer program: runs the target named by VP_FUZZ_FUNCTION (a
// function of fuzz_targets.h) on each input and aborts when a property
// broke, so libFuzzer keeps the input as a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char why[1024];
    if (!VP_FUZZ_FUNCTION(data, size, why, sizeof why)) {
        fprintf(stderr, "property broken: %s\n", why);
        abort();
    }
    return 0;
}
