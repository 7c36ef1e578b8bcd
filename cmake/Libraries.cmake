find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Makes the installed library `module` available as PkgConfig::<module>. Each target asks for its own.
function(q7_find_libraries)
    foreach(module IN LISTS ARGN)
        if(NOT TARGET PkgConfig::${module})
            pkg_check_modules(${module} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${module})
        endif()
    endforeach()
endfunction()

if(BUILD_TESTING)
    find_package(GTest CONFIG REQUIRED)
endif()
