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
