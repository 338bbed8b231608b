# harness_cases(LABEL label SCRIPT script.py TIMEOUT seconds [CPU share] [ARGS arg...]
#               [LEAVE_OUT case...])
#
# One test a case of the script's CASES table, named LABEL_case, so that the cases run side by
# side: `script.py ARGS case` under Python, without the display settings of whoever runs the
# tests (a case that needs a window starts an X server of its own). "<case>" in ARGS stands for
# the case's name. The names are read from the table (list_cases.py), so a case is named in the
# script alone, and a change to the script configures the build anew; LEAVE_OUT names cases of
# the table that this build does not run. The harness reads the program's texts from the file
# the build writes (texts/CMakeLists.txt), which DAMPPLOT_TEXTS names. CPU is the share of a
# core that a case keeps busy while it runs, in hundredths (CTest's resource "cpu", which
# tools/test offers; 100 unless said). A case takes seconds where a C++ test takes milliseconds,
# so the cases start first (COST) and the quick tests fill the gaps between them.
# The harness reads pictures with Debian's python3-png (tools/setup), which only Debian's own
# interpreter sees, whatever python3 comes first on PATH.
find_program(DAMPPLOT_HARNESS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(DAMPPLOT_LIST_CASES ${CMAKE_CURRENT_LIST_DIR}/list_cases.py)

# read_cases(VARIABLE SCRIPT COMMAND...): the names of SCRIPT's cases, which COMMAND prints one
# a line from the script's own table; the cases are named there alone, and a change to the
# script configures the build again.
function(read_cases variable script)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  execute_process(COMMAND ${ARGN}
    OUTPUT_VARIABLE cases ERROR_VARIABLE error RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR cases STREQUAL "")
    message(FATAL_ERROR "No cases read from ${script}: ${error}")
  endif()
  string(REPLACE "\n" ";" cases "${cases}")
  set(${variable} ${cases} PARENT_SCOPE)
endfunction()

function(harness_cases)
  cmake_parse_arguments(ARG "" "LABEL;SCRIPT;TIMEOUT;CPU" "ARGS;LEAVE_OUT;CASES" ${ARGN})
  if(NOT DEFINED ARG_CPU)
    set(ARG_CPU 100)
  endif()
  if(DEFINED ARG_CASES)
    message(FATAL_ERROR "harness_cases: the cases of ${ARG_SCRIPT} are named in its CASES table "
                        "alone; drop the CASES list here")
  endif()
  read_cases(cases ${ARG_SCRIPT} ${DAMPPLOT_HARNESS_PYTHON} -B ${DAMPPLOT_LIST_CASES} ${ARG_SCRIPT})
  foreach(case IN LISTS ARG_LEAVE_OUT)
    if(NOT case IN_LIST cases)
      message(FATAL_ERROR "${ARG_SCRIPT} has no case ${case} to leave out")
    endif()
  endforeach()
  if(ARG_LEAVE_OUT)
    list(REMOVE_ITEM cases ${ARG_LEAVE_OUT})
  endif()
  foreach(case IN LISTS cases)
    list(TRANSFORM ARG_ARGS REPLACE "<case>" "${case}" OUTPUT_VARIABLE args)
    add_test(NAME ${ARG_LABEL}_${case}
      COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              --unset=SDL_VIDEODRIVER --unset=XAUTHORITY PYTHONDONTWRITEBYTECODE=1
              LSAN_OPTIONS=suppressions=${DAMPPLOT_LSAN_SUPPRESSIONS}:print_suppressions=0
              DAMPPLOT_TEXTS=${DAMPPLOT_TEXTS_JSON}
              ${DAMPPLOT_HARNESS_PYTHON} ${ARG_SCRIPT} ${args} ${case})
    set_tests_properties(${ARG_LABEL}_${case} PROPERTIES LABELS ${ARG_LABEL}
      TIMEOUT ${ARG_TIMEOUT} RESOURCE_GROUPS cpu:${ARG_CPU} COST 10)
  endforeach()
endfunction()
