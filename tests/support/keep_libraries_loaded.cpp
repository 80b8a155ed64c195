// Sanitizer builds only: keeps every dynamically loaded library mapped until
// the process ends.
//
// Mesa loads its driver (swrast_dri.so, with LLVM) with dlopen and unloads it
// again when freeglut closes the display from an exit handler, which runs
// before LeakSanitizer's final check. The driver's allocations left at exit
// are then reported from "<unknown module>": nothing in the report names a
// library, so no suppression can match them. Defined in the executable and
// exported, this dlclose takes precedence over the C library's for every
// library the process loads; it releases nothing, so reports keep the
// library's name. Linked into every executable of a VP_SANITIZE build.
extern "C" int dlclose(void*)
{
    return 0;
}
