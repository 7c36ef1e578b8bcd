# Installs into a fresh prefix and checks that a desktop would find the launcher, its icon and its q7mc: handler.
# Usage: cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} COMMAND_ERROR_IS_FATAL ANY
    OUTPUT_QUIET)

foreach(file bin/korvane-launcher share/icons/hicolor/scalable/apps/app.korvane.Launcher.svg
        share/icons/hicolor/256x256/apps/app.korvane.Launcher.png)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

set(entry ${PREFIX}/share/applications/app.korvane.Launcher.desktop)
execute_process(COMMAND desktop-file-validate ${entry} COMMAND_ERROR_IS_FATAL ANY)
file(READ ${PREFIX}/share/applications/mimeinfo.cache handlers)
if(NOT handlers MATCHES "x-scheme-handler/q7mc=app.korvane.Launcher.desktop;")
    message(FATAL_ERROR "q7mc: is not handled by the launcher:\n${handlers}")
endif()
