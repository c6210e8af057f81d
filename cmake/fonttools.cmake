# ZANFER_FONTTOOLS_PYTHON: the Python interpreter that cuts the fonts built into the executable.
# fontTools comes from Debian's python3-fonttools, installed for the system interpreter; a python3 of the user's
# own earlier on PATH (pyenv, a virtualenv) usually lacks it, so the system one is tried first.
if(NOT ZANFER_FONTTOOLS_PYTHON)
    find_program(path_python NAMES python3 NO_CACHE)
    foreach(candidate /usr/bin/python3 ${path_python})
        if(EXISTS "${candidate}")
            execute_process(COMMAND ${candidate} -c "import fontTools.subset"
                RESULT_VARIABLE import_failed OUTPUT_QUIET ERROR_QUIET)
            if(import_failed EQUAL 0)
                set(ZANFER_FONTTOOLS_PYTHON "${candidate}" CACHE FILEPATH "Python interpreter with fontTools")
                break()
            endif()
        endif()
    endforeach()
    if(NOT ZANFER_FONTTOOLS_PYTHON)
        message(FATAL_ERROR "No python3 with fontTools found: run scripts/setup (python3-fonttools)")
    endif()
endif()
