# Warnings for the program's own targets; third-party headers are included as
# system headers so their warnings stay theirs. The presets and CI make them
# errors; a plain build does not, since another compiler or optimisation level
# may warn from its own headers and that must not stop a user's build.
option(ZANFER_WERROR "Treat the program's warnings as errors" OFF)

function(zanfer_warnings target)
    if(ZANFER_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic
        -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Woverloaded-virtual -Wconversion -Wsign-conversion
        -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
endfunction()
