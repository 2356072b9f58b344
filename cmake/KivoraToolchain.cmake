# Compiler launcher, linker and sanitizer set-up shared by every target.

find_program(KIVORA_CCACHE ccache)
if(KIVORA_CCACHE)
    # ccache only caches a unit that uses a precompiled header when told these differences are
    # harmless; without them every such unit would be compiled afresh.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${KIVORA_CCACHE}")
endif()

# mold links the sanitizer builds several times faster than ld.bfd.
find_program(KIVORA_MOLD mold)
if(KIVORA_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=mold)
endif()

if(KIVORA_SANITIZE)
    # Global on purpose: every translation unit, ours and the test support, must carry the same
    # instrumentation or ASan reports container overflows that are not there.
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
