# harness_cases(LABEL label SCRIPT script.py TIMEOUT seconds CASES case... [ARGS arg...])
#
# One test a case, named LABEL_case, so that the cases run side by side: `script.py ARGS case`
# under Python, without the display settings of whoever runs the tests (a case that needs a
# window starts an X server of its own). "<case>" in ARGS stands for the case's name.
# The harness reads pictures with Debian's python3-png (tools/setup), which only Debian's own
# interpreter sees, whatever python3 comes first on PATH.
find_program(DAMPPLOT_HARNESS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(harness_cases)
  cmake_parse_arguments(ARG "" "LABEL;SCRIPT;TIMEOUT" "CASES;ARGS" ${ARGN})
  foreach(case IN LISTS ARG_CASES)
    list(TRANSFORM ARG_ARGS REPLACE "<case>" "${case}" OUTPUT_VARIABLE args)
    add_test(NAME ${ARG_LABEL}_${case}
      COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
              --unset=SDL_VIDEODRIVER --unset=XAUTHORITY PYTHONDONTWRITEBYTECODE=1
              LSAN_OPTIONS=suppressions=${DAMPPLOT_LSAN_SUPPRESSIONS}:print_suppressions=0
              ${DAMPPLOT_HARNESS_PYTHON} ${ARG_SCRIPT} ${args} ${case})
    set_tests_properties(${ARG_LABEL}_${case} PROPERTIES LABELS ${ARG_LABEL}
      TIMEOUT ${ARG_TIMEOUT})
  endforeach()
endfunction()
