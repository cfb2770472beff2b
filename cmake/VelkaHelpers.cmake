# Small helpers shared by every CMakeLists of the tree.

# Adds every direct child folder of DIR that holds a CMakeLists.txt, in name order.
function(velka_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Project warnings for a target of ours.
function(velka_target_warnings target)
  target_compile_options(${target} PRIVATE ${VELKA_WARNINGS})
endfunction()

# velka_add_test(NAME tst_x SOURCES a.cpp b.cpp LIBS lib1 lib2 [XVFB] [ENVIRONMENT K=V ...] [TIMEOUT s])
# A Qt Test executable run by CTest. GUI tests run offscreen unless XVFB asks for a real X server.
function(velka_add_test)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  velka_target_warnings(${T_NAME})
  if(T_XVFB)
    add_test(NAME ${T_NAME} COMMAND xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    list(APPEND T_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(VELKA_SANITIZERS)
    # Instrumented code runs a few times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
    list(APPEND T_ENVIRONMENT ${VELKA_SANITIZER_ENVIRONMENT})
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED velka_sanitizer_reports)
  endif()
  # The caller's locale holds, so that the suite runs under the C locale as under a chosen one.
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENVIRONMENT};VELKA_TEST=1")
endfunction()

# In a sanitizer build: every test and every program it starts writes its sanitizer reports into one folder
# of the build tree instead of standard error, so that a fault in a child program whose failure a test expects
# is seen as well. A first test empties the folder, a last one prints what is there and fails when anything is.
# Must come before the first target: every target made after it links cmake/ubsan_report_path.cpp.
function(velka_add_sanitizer_report_check)
  set(reports ${PROJECT_BINARY_DIR}/sanitizer-reports)
  add_library(velka_ubsan_report_path OBJECT ${PROJECT_SOURCE_DIR}/cmake/ubsan_report_path.cpp)
  velka_target_warnings(velka_ubsan_report_path)
  link_libraries(velka_ubsan_report_path)
  set(common log_path=${reports}/report:log_exe_name=1:print_stacktrace=1)
  set(VELKA_SANITIZER_ENVIRONMENT
    VELKA_SANITIZER_REPORTS=${reports}
    "ASAN_OPTIONS=${common}:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=${common}:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    PARENT_SCOPE)
  add_test(NAME sanitizer_reports_clear
    COMMAND ${CMAKE_COMMAND} -DREPORTS=${reports} -DMODE=clear -P ${PROJECT_SOURCE_DIR}/cmake/SanitizerReports.cmake)
  add_test(NAME sanitizer_reports_check
    COMMAND ${CMAKE_COMMAND} -DREPORTS=${reports} -DMODE=check -P ${PROJECT_SOURCE_DIR}/cmake/SanitizerReports.cmake)
  set_tests_properties(sanitizer_reports_clear PROPERTIES FIXTURES_SETUP velka_sanitizer_reports)
  set_tests_properties(sanitizer_reports_check PROPERTIES FIXTURES_CLEANUP velka_sanitizer_reports)
endfunction()

# A program a site receives carries no debugging information: after each link it is split off into
# PROGRAM.debug beside the program, which names that file by a debug link, so gdb and perf still find it on the
# developer's machine. VELKA_KEEP_DEBUG_INFO=ON leaves it in the program; a sanitizer build keeps it for its
# reports.
function(velka_split_debug_info target)
  if(VELKA_KEEP_DEBUG_INFO OR VELKA_SANITIZERS)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# Strips a module the programs carry inside them (the network module) in place after each link: all the
# running code does not need. Kept as it is where debugging information is to be kept (see above).
function(velka_strip_carried target)
  if(VELKA_KEEP_DEBUG_INFO OR VELKA_SANITIZERS)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_STRIP} --strip-unneeded $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
