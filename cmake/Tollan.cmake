# Shared helpers for the deliverables.

# Sources of a library are the .cpp files of its directories (tests excluded). A
# directory without sources is a mistake in the layout, never a library to skip.
function(tollan_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    if(NOT found)
      message(FATAL_ERROR "${dir}: no sources")
    endif()
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links named explicitly: each of our libraries must already be a target.
function(tollan_require_targets who)
  foreach(target IN LISTS ARGN)
    if(target MATCHES "^tollan_" AND NOT TARGET ${target})
      message(FATAL_ERROR "${who} links ${target}, which is not built before it")
    endif()
  endforeach()
endfunction()

# Unity builds: a target's sources compile as a few large units, which saves most of
# the repeated header parsing (Qt and the sanitizers make that the bulk of the time).
# Up to 16 sources in a unit, the units of one target of even size, so that no unit
# of one or two files is left over to parse every header again.
function(tollan_unity target)
  if(TOLLAN_UNITY)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    set(batch 16)
    if(count GREATER 0)
      math(EXPR units "(${count} + 15) / 16")
      math(EXPR batch "(${count} + ${units} - 1) / ${units}")
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# Sources whose file-local names clash with another source of their library stay
# out of the unity units: tollan_unity_exclude(<dir> <file>...).
function(tollan_unity_exclude dir)
  foreach(file IN LISTS ARGN)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${dir}/${file}
      DIRECTORY ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Programs that drive the libraries (tests, benchmarks): with the sanitizers on, their
# own sources keep AddressSanitizer but leave the undefined-behaviour checks to the
# libraries they drive; those checks cost a third of a test source's compile time.
# Their own sources carry no line tables either (another third): GoogleTest names
# the file and line of a failure itself, and a sanitizer report still names the
# test's functions and the libraries' lines.
function(tollan_driver_sanitizers target)
  if(TOLLAN_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined -g0)
  endif()
endfunction()

# A library's calls of its own functions and its vtables' entries for them are
# bound when it is linked, not looked up by the loader at every start (vtable
# entries are resolved at load, and the shell is opened with every symbol resolved
# at once). Nothing outside a library replaces one of its functions; its data
# stays shared as before.
function(tollan_bind_own_functions target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# One deliverable: tollan_library(<target> DIRS <dir>... LINKS <library>...).
function(tollan_library target)
  cmake_parse_arguments(arg "" "" "DIRS;LINKS" ${ARGN})
  tollan_collect_sources(sources ${arg_DIRS})
  tollan_require_targets(${target} ${arg_LINKS})
  add_library(${target} SHARED ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  tollan_bind_own_functions(${target})
  tollan_unity(${target})
  set_property(GLOBAL APPEND PROPERTY TOLLAN_LIBRARIES ${target})
endfunction()

# Whether linking the given targets brings Qt Widgets' headers (through the
# public links of our libraries): then a test program can take the Qt header.
function(tollan_links_qt_widgets out)
  set(queue ${ARGN})
  set(seen)
  set(found OFF)
  while(queue)
    list(POP_FRONT queue item)
    if(item MATCHES "^Qt6?::Widgets$")
      set(found ON)
      break()
    endif()
    if(TARGET ${item} AND NOT item IN_LIST seen)
      list(APPEND seen ${item})
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The precompiled header the test programs share: a program of its own, made with the
# test programs' flags, that only holds it. tollan_test_pch_qt adds the Qt headers
# most tests use; the other serves programs without Qt, where Qt's keyword macros
# would get in the way.
function(tollan_test_pch target)
  if(TARGET ${target})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${target}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "int main() { return 0; }\n")
  endif()
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE GTest::gtest)
  set(headers <gtest/gtest.h>)
  if(target MATCHES "_qt$")
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
    list(APPEND headers
      <QAction> <QApplication> <QByteArray> <QCoreApplication> <QDataStream> <QDeadlineTimer>
      <QDir> <QElapsedTimer> <QEventLoop> <QFile> <QHash> <QImage> <QKeyEvent> <QList> <QMap>
      <QMenu> <QMouseEvent> <QObject> <QPainter> <QPixmap> <QPointer> <QString> <QStringList>
      <QTemporaryDir> <QThread> <QTimer> <QUuid> <QVariant> <QWidget>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  tollan_driver_sanitizers(${target})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# The test programs that start a JACK server of their own carry the label "jack"
# (ctest -L jack runs them), the end-to-end ones among them also "e2e".
#   tollan_jack_tests(<test>... [ALONE])
# By default they take turns in a CTest run, and those marked ALONE (end to end) run
# with nothing else beside them: a JACK server without real-time scheduling, starved
# by sanitized test programs on every core, can lose a client's cycle and with it a
# message. With TOLLAN_JACK_APART the test command runs the end-to-end ones in a
# CTest run of their own instead, after the others, a few at once (each server takes
# one of the fixture's slots).
function(tollan_jack_tests)
  cmake_parse_arguments(arg "ALONE" "" "" ${ARGN})
  set(tests ${arg_UNPARSED_ARGUMENTS})
  if(NOT arg_ALONE)
    set_tests_properties(${tests} PROPERTIES LABELS jack RESOURCE_LOCK jack_server)
  elseif(TOLLAN_JACK_APART)
    set_tests_properties(${tests} PROPERTIES LABELS "jack;e2e")
  else()
    set_tests_properties(${tests} PROPERTIES LABELS "jack;e2e" RESOURCE_LOCK jack_server RUN_SERIAL ON)
  endif()
endfunction()

# What every test program of the TOLLAN_TSAN build runs with, fuzz replays and the
# end-to-end programs included (empty in other builds). die_after_fork=0: tests
# start python3 and the simulated instrument from a process that has threads.
set(TOLLAN_TSAN_ENVIRONMENT "")
# The longest test programs' time limit: a shard of the host's tests starts the
# sanitized editor program some ten times, which on a loaded two-core machine
# comes near 300 s; the thread sanitizer runs them several times slower.
set(TOLLAN_LONG_TEST_TIMEOUT 600)
if(TOLLAN_TSAN)
  set(TOLLAN_LONG_TEST_TIMEOUT 1200)
  # Reports go to files, one per process (log_path.<pid>): the programs that the
  # tests start (the simulated instrument, the editor) inherit the options, and
  # their reports would be lost with their standard error. scripts/tsan.sh reads them.
  set(TOLLAN_TSAN_LOG_DIR ${CMAKE_BINARY_DIR}/tsan-logs)
  file(MAKE_DIRECTORY ${TOLLAN_TSAN_LOG_DIR})
  set(TOLLAN_TSAN_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${TOLLAN_TSAN_SUPPRESSIONS} second_deadlock_stack=1 die_after_fork=0 log_path=${TOLLAN_TSAN_LOG_DIR}/tsan")
endif()

# One test program per directory: <dir>/tests/*.cpp, linked with the given libraries.
# A single test runs with the program itself: bin/<program> --gtest_filter=Suite.Name.
# Tests run as the editor does, with only the in-process transport, unless a test
# builds its transports itself (the transport tests do).
function(tollan_add_tests name dir)
  if(NOT TOLLAN_TESTS)
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*.cpp)
  if(NOT test_sources)
    message(FATAL_ERROR "${dir}/tests: no tests")
  endif()
  tollan_require_targets(${name} ${ARGN})
  add_executable(${name} ${test_sources})
  # The main shards by whole suites (framework/utilities/testing/SuiteShardMain.cpp).
  if(NOT TARGET tollan_test_main)
    add_library(tollan_test_main STATIC ${CMAKE_SOURCE_DIR}/framework/utilities/testing/SuiteShardMain.cpp)
    target_link_libraries(tollan_test_main PUBLIC GTest::gtest)
    tollan_driver_sanitizers(tollan_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock tollan_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/${dir}/tests)
  # Every test file includes GoogleTest, and most the same Qt headers: they are
  # parsed once for all test programs, into one of two shared precompiled headers.
  tollan_links_qt_widgets(uses_qt ${ARGN})
  if(uses_qt)
    tollan_test_pch(tollan_test_pch_qt ON)
    target_precompile_headers(${name} REUSE_FROM tollan_test_pch_qt)
  else()
    tollan_test_pch(tollan_test_pch ON)
    target_precompile_headers(${name} REUSE_FROM tollan_test_pch)
  endif()
  # The moc output of the test sources' own headers (mostly none) includes what it
  # needs; loading the precompiled header for it takes longer than compiling it.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  tollan_unity(${name})
  # The tests' source folder (framework/utilities/testing/TestsFolder.h) in a
  # source of its own, so the other sources' command lines stay as they are.
  set(tests_folder ${CMAKE_SOURCE_DIR}/${dir}/tests)
  set(folder_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_folder.cpp)
  file(CONFIGURE OUTPUT ${folder_source} @ONLY CONTENT
"#include \"${CMAKE_SOURCE_DIR}/framework/utilities/testing/TestsFolder.h\"

std::filesystem::path testsFolder()
{
    return \"@tests_folder@\";
}
")
  set_source_files_properties(${folder_source} PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${name} PRIVATE ${folder_source})
  tollan_driver_sanitizers(${name})
  # Fixtures in anonymous namespaces share a unity source with other tests: harmless.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  set(environment "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1;EVTSRV_STOP_THREAD=1;EVTSRV_STOP_FIFO=1;EVTSRV_STOP_SOCKET=1")
  list(APPEND environment ${TOLLAN_TSAN_ENVIRONMENT})
  # Each program runs as a few processes, since one process per test would spend
  # most of the run starting sanitized programs; each process takes whole suites,
  # so that a suite's shared editor core starts once.
  math(EXPR last_shard "${TOLLAN_TEST_SHARDS} - 1")
  foreach(shard RANGE 0 ${last_shard})
    add_test(NAME ${name}.${shard} COMMAND ${name})
    set_tests_properties(${name}.${shard} PROPERTIES ENVIRONMENT
      "${environment};TOLLAN_SHARD_COUNT=${TOLLAN_TEST_SHARDS};TOLLAN_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# One add-on: its sources as an object library that the module and the tests both
# link, the MODULE in the bundle's plug-in folder exporting only vorn_factory, and
# the tests, which also load the built module (its path is TOLLAN_<SHORT>_ADDON).
#   tollan_addon(<short> MODULE <module> DIRS <dir>... LINKS <library>...
#                [OBJECTS <object library>...] [IMAGES <manifest>] [FORMS <folder>]
#                [TESTS <program>] [TEST_LINKS <library>...])
# The objects are tollan_<short>_objects, the images <short>_images, the test
# program <short>_tests unless named, built from the first directory's tests.
# OBJECTS are object libraries (a family's shared classes, the effect page) that
# the objects, the module and the tests link directly, since an object library's
# objects reach only what links it directly. A TESTS program that already exists
# (one program for several add-ons) only gains this module's path and build order.
# FORMS generates the folder's form descriptions into ui_<Form>.h headers on the
# objects' include path; their images must be in the IMAGES manifest.
function(tollan_addon short)
  cmake_parse_arguments(arg "" "MODULE;IMAGES;FORMS;TESTS" "DIRS;LINKS;OBJECTS;TEST_LINKS" ${ARGN})
  if(NOT arg_MODULE OR NOT arg_DIRS)
    message(FATAL_ERROR "tollan_addon(${short}): MODULE and DIRS are required")
  endif()
  set(objects tollan_${short}_objects)
  tollan_collect_sources(sources ${arg_DIRS})
  tollan_require_targets(${objects} ${arg_LINKS} ${arg_OBJECTS})
  add_library(${objects} OBJECT ${sources})
  target_include_directories(${objects} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_link_libraries(${objects} PUBLIC ${arg_OBJECTS} ${arg_LINKS})
  # Only vorn_factory leaves the module; everything else stays inside it.
  target_compile_options(${objects} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  # The forms first: their caption tables are drawn into the images.
  set(captions)
  set(layouts)
  if(arg_FORMS)
    if(NOT arg_IMAGES)
      message(FATAL_ERROR "tollan_addon(${short}): FORMS needs the IMAGES manifest its forms' images come from")
    endif()
    tollan_generate_forms(${objects} ${arg_FORMS} ${arg_IMAGES} CAPTIONS captions LAYOUTS layouts)
  endif()
  if(arg_IMAGES)
    tollan_generate_images(${objects} ${arg_IMAGES} ${short}_images CAPTIONS ${captions} LAYOUTS ${layouts})
  endif()
  tollan_unity(${objects})

  add_library(${arg_MODULE} MODULE)
  target_link_libraries(${arg_MODULE} PRIVATE ${objects} ${arg_OBJECTS})
  tollan_bind_own_functions(${arg_MODULE})
  set_target_properties(${arg_MODULE} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TOLLAN_BUNDLE_PLUGINS})

  set(tests ${short}_tests)
  if(arg_TESTS)
    set(tests ${arg_TESTS})
  endif()
  list(GET arg_DIRS 0 test_dir)
  if(NOT TARGET ${tests})
    tollan_add_tests(${tests} ${test_dir} ${objects} ${arg_OBJECTS} ${arg_TEST_LINKS})
  endif()
  if(TARGET ${tests})
    string(TOUPPER ${short} upper)
    add_dependencies(${tests} ${arg_MODULE})
    target_compile_definitions(${tests} PRIVATE TOLLAN_${upper}_ADDON="$<TARGET_FILE:${arg_MODULE}>")
  endif()

  set_property(GLOBAL APPEND PROPERTY TOLLAN_ADDON_MODULES ${arg_MODULE})
  # The program a user runs comes with every add-on.
  if(TARGET tollan-editor)
    add_dependencies(tollan-editor ${arg_MODULE})
  endif()
endfunction()
