# Helpers that give Kivora's own targets the same warnings and defines.

function(kivora_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                                             -Wnon-virtual-dtor -Wimplicit-fallthrough)
    if(KIVORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII
        QT_NO_CAST_TO_ASCII
        QT_NO_URL_CAST_FROM_STRING
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# kivora_add_library(<area> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [NO_SHARED_PCH])
# One library per area, named kivora_<area>, whose headers are included as "<area>/Header.h" from
# the src/ folder: static, or shared with KIVORA_SHARED_LIBS. NO_SHARED_PCH: for a library that
# links QtGui, whose headers compile differently from the shared precompiled header; these stay
# static, as their QML modules expect.
function(kivora_add_library area)
    cmake_parse_arguments(ARG "NO_SHARED_PCH" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    set(target kivora_${area})
    if(KIVORA_SHARED_LIBS AND NOT ARG_NO_SHARED_PCH)
        add_library(${target} SHARED ${ARG_SOURCES})
        # Every symbol is visible anyway; without the export define the objects compile exactly
        # as in the static build, so the compiler cache serves both.
        set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
    else()
        add_library(${target} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    kivora_target_defaults(${target})
    if(NOT ARG_NO_SHARED_PCH)
        kivora_use_pch(${target})
    endif()
endfunction()
