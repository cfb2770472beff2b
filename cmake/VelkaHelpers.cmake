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
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${T_ENVIRONMENT};LC_ALL=C.UTF-8;VELKA_TEST=1")
endfunction()
