include(GoogleTest)

set(BREVANTO_WIDGET_HEADERS
  <QWidget> <QDialog> <QPushButton> <QLabel> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QFormLayout>
  <QComboBox> <QLineEdit> <QCheckBox> <QToolButton> <QGroupBox> <QMenu> <QPlainTextEdit> <QTableView>
  <QHeaderView> <QAction>)

# The sources of a library, and of a test folder, are compiled in batches: the headers every file reads are
# parsed once a batch instead of once a file. A file's own helpers stay in its anonymous namespace or under names
# of its own, so that the files of a batch cannot meet.
set(BREVANTO_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unit (1: one unit a file)")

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
  if(BREVANTO_UNITY_BATCH GREATER 1)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BREVANTO_UNITY_BATCH})
  endif()
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -Werror=return-type)
  target_precompile_headers(${name} PRIVATE
    <QString> <QByteArray> <QVariant> <QList> <QHash> <QDateTime> <memory> <vector> <string>)
endfunction()

# Where every test leaves its log for the sweep that reads them all once the run is over (tests/logsweep).
set(BREVANTO_TEST_LOGS "${PROJECT_BINARY_DIR}/test-logs")

# Each test executable links the libraries statically; their debug information copied into some 700 programs
# would take tens of gigabytes, so it is left out of the tests unless asked for (the symbols stay for backtraces).
option(BREVANTO_TEST_DEBUG_INFO "Keep debug information in the test executables" OFF)
# Every test program is compiled with the same options and Qt modules, so that they all share one precompiled
# header of the test frameworks and the widgets (each program has a single source file: a header of its own
# would cost as much as it saves). The test sources compile lighter than the program: their debug information
# was stripped anyway.
set(_brevanto_test_libs Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test GTest::gtest GTest::gmock)
function(_brevanto_test_options target)
  if(NOT BREVANTO_TEST_DEBUG_INFO)
    target_link_options(${target} PRIVATE -Wl,--strip-debug)
    target_compile_options(${target} PRIVATE -g0 -O1)
  endif()
  target_compile_definitions(${target} PRIVATE BREVANTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # A batch includes its test files, so the compiler takes each for a header and warns of every lambda of a
  # test class that captures one of the file's own helpers; in a file of its own that is what it should do.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${target} PRIVATE ${_brevanto_test_libs})
  # Qt Test names each program's folders in macros its header reads; no test looks for data through them, and
  # they would make the shared header invalid for all but one folder.
  target_compile_options(${target} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
endfunction()
add_library(brevanto_test_pch OBJECT "${PROJECT_SOURCE_DIR}/tests/testmain/PchAnchor.cpp")
set_target_properties(brevanto_test_pch PROPERTIES AUTOMOC OFF)
_brevanto_test_options(brevanto_test_pch)
target_precompile_headers(brevanto_test_pch PRIVATE
  <QtTest> <QSignalSpy> <QTemporaryDir> <QApplication> <QTableWidget> <QListWidget> <QTreeWidget> <QDateEdit>
  <QRadioButton> <QTabWidget> ${BREVANTO_WIDGET_HEADERS} <gtest/gtest.h> <gmock/gmock.h>
  <memory> <vector> <string> <functional>)

function(_brevanto_test_executable target)
  _brevanto_test_options(${target})
  target_precompile_headers(${target} REUSE_FROM brevanto_test_pch)
endfunction()

# A test file keeps its definitions in a namespace named after it, so that the files of a batch and of a program
# cannot meet.

# The files matching PATTERN in the calling folder and its sub-folders.
function(_brevanto_test_sources out pattern)
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
  foreach(sub ${ARGN})
    file(GLOB _sub CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/${pattern}")
    list(APPEND _tests ${_sub})
  endforeach()
  set(${out} ${_tests} PARENT_SCOPE)
endfunction()

function(_brevanto_test_program target)
  add_executable(${target} ${ARGN})
  _brevanto_test_executable(${target})
  if(BREVANTO_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BREVANTO_UNITY_BATCH})
  endif()
endfunction()

# The GoogleTest files (*_test.cpp) of the calling folder and its SUBDIRS, in one program `<folder>_gtests`; ctest
# lists each test by its own name.
function(brevanto_gtests)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  _brevanto_test_sources(_tests "*_test.cpp" ${ARG_SUBDIRS})
  if(NOT _tests)
    return()
  endif()
  get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(_target "${_folder}_gtests")
  _brevanto_test_program(${_target} ${_tests})
  target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS} brevanto_testmain)
  # No GoogleTest file declares a Qt object: the code generator's scan is time for nothing.
  set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
  gtest_discover_tests(${_target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "BREVANTO_TEST_LOGS=set:${BREVANTO_TEST_LOGS}"
               TIMEOUT 120 FIXTURES_REQUIRED test_logs)
endfunction()

# The Qt Test files (tst_*.cpp) of the calling folder and its SUBDIRS, in one program `<folder>_qtests` with the
# shared main; ctest runs it once a class, as `<folder>_tst_Name`, each class in a process of its own. A file with
# a main of its own stays a program of its own under that name.
function(brevanto_qtests)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SUBDIRS" ${ARGN})
  _brevanto_test_sources(_tests "tst_*.cpp" ${ARG_SUBDIRS})
  get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(_shared)
  set(_names)
  set(_all)
  foreach(t ${_tests})
    get_filename_component(_n "${t}" NAME_WE)
    list(APPEND _all ${_folder}_${_n})
    file(STRINGS "${t}" _own_main REGEX "^int main\\(")
    if(_own_main)
      set(_target "${_folder}_${_n}")
      add_executable(${_target} "${t}")
      _brevanto_test_executable(${_target})
      target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS})
      set_target_properties(${_target} PROPERTIES AUTOMOC_COMPILER_PREDEFINES OFF)
      add_test(NAME ${_target} COMMAND ${_target})
    else()
      list(APPEND _shared "${t}")
      list(APPEND _names ${_n})
    endif()
  endforeach()
  if(_shared)
    set(_target "${_folder}_qtests")
    set(_main "${PROJECT_SOURCE_DIR}/tests/testmain/QtTestMain.cpp")
    _brevanto_test_program(${_target} ${_shared} "${_main}")
    target_link_libraries(${_target} PRIVATE ${ARG_DEPENDS})
    # The code generator reads only the test classes; the compiler's own macros change nothing there.
    set_target_properties(${_target} PROPERTIES AUTOMOC_COMPILER_PREDEFINES OFF)
    foreach(_n ${_names})
      add_test(NAME ${_folder}_${_n} COMMAND ${_target} ${_n})
    endforeach()
  endif()
  if(_all)
    set_tests_properties(${_all} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120
                         FIXTURES_REQUIRED test_logs)
    foreach(_t ${_all})
      set_tests_properties(${_t} PROPERTIES ENVIRONMENT_MODIFICATION
                           "BREVANTO_TEST_LOGS=set:${BREVANTO_TEST_LOGS};BREVANTO_TEST_NAME=set:${_t}")
    endforeach()
  endif()
endfunction()
