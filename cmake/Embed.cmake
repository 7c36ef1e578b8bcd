find_program(NODE node REQUIRED)

# q7_embed_files(<target> <function> FOLDER <folder> DEPENDS <file>... [COMMAND <command>...])
#
# Gives <target> the function of shell/embedded.hpp that lists the files of <folder>. COMMAND makes them first.
function(q7_embed_files target function)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "FOLDER" "DEPENDS;COMMAND")
    set(script ${PROJECT_SOURCE_DIR}/cmake/embed-files.mjs)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
    add_custom_command(
        OUTPUT ${source}
        COMMAND ${arg_COMMAND}
        COMMAND ${NODE} ${script} ${arg_FOLDER} ${function} $<IF:$<CONFIG:Release>,11,2> ${source}
        DEPENDS ${script} ${arg_DEPENDS}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Embedding ${function}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
endfunction()
