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
