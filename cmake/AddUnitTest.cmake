# varnelle_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [COST <s>])
# Builds one QtTest executable and registers it with CTest, headless and with
# a fixed locale so that results do not depend on the machine. COST, the
# seconds a long test takes, makes ctest start it among the first: on two
# cores a long test started last leaves one core idle at the end.
function(varnelle_add_test)
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test varnelle_testsupport ${ARG_LIBS} varnelle_common)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${ARG_NAME} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;QT_LOGGING_RULES=*.debug=false")
    if(ARG_COST)
        set_tests_properties(${ARG_NAME} PROPERTIES COST ${ARG_COST})
    endif()
endfunction()
