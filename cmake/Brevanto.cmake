include(GoogleTest)

# A folder's static library from every source file in it.
function(brevanto_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB _sub CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h")
    list(APPEND _src ${_sub})
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Werror=return-type)
  target_precompile_headers(${name} PRIVATE
    <QString> <QByteArray> <QVariant> <QList> <QHash> <QDateTime> <memory> <vector> <string>)
endfunction()

# Each test executable links the libraries statically; their debug information copied into some 700 programs
# would take tens of gigabytes, so it is left out of the tests unless asked for (the symbols stay for backtraces).
option(BREVANTO_TEST_DEBUG_INFO "Keep debug information in the test executables" OFF)
# The test sources themselves compile lighter than the program (their debug information was stripped anyway).
function(_brevanto_test_executable target)
  if(NOT BREVANTO_TEST_DEBUG_INFO)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
    target_compile_options(${target} PRIVATE -g0 -O1)
  endif()
  target_compile_definitions(${target} PRIVATE BREVANTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# One GoogleTest executable per *_test.cpp file of the calling folder and its SUBDIRS, named after the folder.
function(brevanto_gtests)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB _sub CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*_test.cpp")
    list(APPEND _tests ${_sub})
  endforeach()
  get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(t ${_tests})
    get_filename_component(_n "${t}" NAME_WE)
    set(_target "${_folder}_${_n}")
    add_executable(${_target} "${t}")
    target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} brevanto_testmain GTest::gtest GTest::gmock)
    _brevanto_test_executable(${_target})
    gtest_discover_tests(${_target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endforeach()
endfunction()

# One Qt Test executable per tst_*.cpp file of the calling folder and its SUBDIRS (widget tests).
function(brevanto_qtests)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB _sub CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/tst_*.cpp")
    list(APPEND _tests ${_sub})
  endforeach()
  get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(t ${_tests})
    get_filename_component(_n "${t}" NAME_WE)
    set(_target "${_folder}_${_n}")
    add_executable(${_target} "${t}")
    target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} Qt6::Test)
    _brevanto_test_executable(${_target})
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endforeach()
endfunction()
