# Warnings for the program's own targets; third-party headers are included as
# system headers so their warnings stay theirs. The presets, CI and debug
# builds make them errors; a plain release build does not, since another
# compiler or optimisation level may warn from its own headers and that must
# not stop a user's build.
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
