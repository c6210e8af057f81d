# Warnings for the program's own targets; third-party headers are included as
# system headers so their warnings stay theirs. The developers' and CI's
# presets (debug, asan, tsan, windows, fuzz) and plain debug builds make them
# errors; the builds a user makes (the release and package presets, a plain
# release build) do not, since another compiler or optimisation level invents
# warnings of its own and that must not stop a user's build. scripts/test
# still fails on a warning in the release build's output.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    option(ZANFER_WERROR "Treat the program's warnings as errors" ON)
else()
    option(ZANFER_WERROR "Treat the program's warnings as errors" OFF)
endif()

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
