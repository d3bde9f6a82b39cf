# Shared compile settings: every target links varnelle_common.
add_library(varnelle_common INTERFACE)
target_compile_features(varnelle_common INTERFACE cxx_std_17)
target_compile_options(varnelle_common INTERFACE -Wall -Wextra -pedantic)
target_compile_definitions(varnelle_common INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_DISABLE_DEPRECATED_UP_TO=0x060000
    QT_NO_KEYWORDS
    $<$<CONFIG:Release>:QT_NO_DEBUG_OUTPUT>)

if(VARNELLE_SANITIZE)
    target_compile_options(varnelle_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(varnelle_common INTERFACE -fsanitize=address,undefined)
endif()

# Thread sanitizer, for the threaded libraries; it cannot be combined with the
# address sanitizer above.
option(VARNELLE_SANITIZE_THREAD "Build with the thread sanitizer" OFF)
if(VARNELLE_SANITIZE_THREAD)
    if(VARNELLE_SANITIZE)
        message(FATAL_ERROR "VARNELLE_SANITIZE_THREAD and VARNELLE_SANITIZE cannot be used together")
    endif()
    target_compile_options(varnelle_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(varnelle_common INTERFACE -fsanitize=thread)
endif()

# libFuzzer instrumentation for the fuzz targets in fuzz/ (clang only): every
# library they link is compiled with coverage feedback; the targets themselves
# link the fuzzer's main (see fuzz/CMakeLists.txt). Used with VARNELLE_SANITIZE.
option(VARNELLE_FUZZ "Build the libFuzzer targets in fuzz/ (clang)" OFF)
add_feature_info(Fuzzing VARNELLE_FUZZ "libFuzzer targets in fuzz/")
if(VARNELLE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VARNELLE_FUZZ needs clang (the fuzz preset sets clang++-14)")
    endif()
    # -O1: fast enough to fuzz, still readable stacks; -gline-tables-only keeps objects small.
    target_compile_options(varnelle_common INTERFACE -fsanitize=fuzzer-no-link -O1 -gline-tables-only)
endif()
