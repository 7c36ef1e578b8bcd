set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_compile_options(
    -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Wimplicit-fallthrough -Werror
    # Designated initialisers leave members at their defaults on purpose.
    -Wno-missing-field-initializers
    -fstack-protector-strong)
add_compile_definitions(_GLIBCXX_ASSERTIONS)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # When it optimises, g++ 12 reports these inside std::string and std::optional for correct code.
    add_compile_options($<$<CONFIG:Release>:-Wno-restrict$<SEMICOLON>-Wno-maybe-uninitialized>)
endif()

set(KVN_SANITIZERS "" CACHE STRING "The value of -fsanitize, if any")
if(KVN_SANITIZERS)
    add_compile_options(-fsanitize=${KVN_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KVN_SANITIZERS})
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Paths relative to the checkout, so that every clone shares one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()
add_link_options(LINKER:--as-needed)
