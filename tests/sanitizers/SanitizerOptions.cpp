// The runtime options of a sanitizer build, built into a test program: the sanitizer reads them
// at start-up, before the environment's own (which still override them).

#if defined(VELAMOR_ASAN_OPTIONS)
extern "C" const char* __asan_default_options() { return VELAMOR_ASAN_OPTIONS; }
#endif

#if defined(VELAMOR_UBSAN_OPTIONS)
extern "C" const char* __ubsan_default_options()
{
    return VELAMOR_UBSAN_OPTIONS;
}
#endif

#if defined(VELAMOR_TSAN_OPTIONS)
extern "C" const char* __tsan_default_options()
{
    return VELAMOR_TSAN_OPTIONS;
}
#endif
