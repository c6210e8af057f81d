# The system DLLs the Windows program uses that are not among Windows' KnownDLLs. The loader resolves an
# executable's imports before the program runs, from the executable's own folder first, and only KnownDLLs always
# come from the system folder: a DLL of one of these names planted beside a downloaded executable would run in it.
# So they are delay-loaded: each gets an import library made here with dlltool --output-delaylib, whose functions
# load the DLL on their first call, and the program's hook (platform/process/library_search_win32.cpp) loads it from the
# system folder alone. The functions come from mingw-w64's own import library of the DLL, so every one of them is
# there. zanfer_delay_load(NAME DLL) makes the target zanfer::delay_NAME to link in place of NAME.
set(ZANFER_DELAY_LOAD_DIR "${CMAKE_BINARY_DIR}/delay_load")
file(MAKE_DIRECTORY "${ZANFER_DELAY_LOAD_DIR}")

function(zanfer_delay_load name dll)
    find_library(ZANFER_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
    set(def "${ZANFER_DELAY_LOAD_DIR}/${name}.def")
    set(lib "${ZANFER_DELAY_LOAD_DIR}/lib${name}_delay.a")
    if(NOT EXISTS "${lib}" OR "${ZANFER_IMPORT_LIB_${name}}" IS_NEWER_THAN "${lib}")
        # The import library's members each define a function's thunk (type T) beside its __imp_ pointer.
        execute_process(COMMAND ${CMAKE_NM} -g --defined-only "${ZANFER_IMPORT_LIB_${name}}"
                        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@]*" thunks "${symbols}")
        set(exports "")
        foreach(thunk IN LISTS thunks)
            string(REGEX REPLACE "^[0-9a-f]+ T " "" function "${thunk}")
            string(APPEND exports "    ${function}\n")
        endforeach()
        if(exports STREQUAL "")
            message(FATAL_ERROR "no functions found in ${ZANFER_IMPORT_LIB_${name}}")
        endif()
        file(WRITE "${def}" "LIBRARY ${dll}\nEXPORTS\n${exports}")
        execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def "${def}" --dllname ${dll} --output-delaylib "${lib}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    add_library(zanfer::delay_${name} STATIC IMPORTED GLOBAL)
    set_target_properties(zanfer::delay_${name} PROPERTIES IMPORTED_LOCATION "${lib}")
endfunction()

zanfer_delay_load(winhttp winhttp.dll)
zanfer_delay_load(d3d11 d3d11.dll)
zanfer_delay_load(d3dcompiler d3dcompiler_47.dll)
zanfer_delay_load(dwmapi dwmapi.dll)
zanfer_delay_load(dwrite dwrite.dll)
