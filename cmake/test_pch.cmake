# GoogleTest and the standard headers the test sources share, precompiled once per build for every test program:
# a debug build's test source then compiles in about a quarter less time.
#
#   zanfer_test_pch(target)
#
# The first target given makes the precompiled header; the others use it. ccache caches nothing compiled against a
# precompiled header unless its sloppiness allows it ("pch_defines,time_macros", which scripts/test sets), so under
# a ccache without that the tests go without one and keep their cache hits.
set(ZANFER_TEST_PCH_HEADERS
    <gtest/gtest.h>
    <algorithm>
    <chrono>
    <filesystem>
    <fstream>
    <functional>
    <map>
    <memory>
    <optional>
    <string>
    <string_view>
    <thread>
    <vector>
)

set(ZANFER_TEST_PCH ON)
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
                    OUTPUT_VARIABLE sloppiness ERROR_QUIET)
    if(NOT sloppiness MATCHES "pch_defines" OR NOT sloppiness MATCHES "time_macros")
        set(ZANFER_TEST_PCH OFF)
    endif()
endif()

function(zanfer_test_pch target)
    if(NOT ZANFER_TEST_PCH)
        return()
    endif()
    get_property(host GLOBAL PROPERTY ZANFER_TEST_PCH_HOST)
    if(host)
        target_precompile_headers(${target} REUSE_FROM ${host})
    else()
        target_precompile_headers(${target} PRIVATE ${ZANFER_TEST_PCH_HEADERS})
        set_property(GLOBAL PROPERTY ZANFER_TEST_PCH_HOST ${target})
    endif()
endfunction()
