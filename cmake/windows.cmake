# Windows build: the palette executable and the tests that run it under Wine.
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WINVER=0x0600 _WIN32_WINNT=0x0600)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
# The project's version, for the version resource of both programs (app/version.rc).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/k318_version.h CONTENT [[
#define K318_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define K318_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define K318_VERSION_PATCH @PROJECT_VERSION_PATCH@
#define K318_VERSION_TEXT "@PROJECT_VERSION@"
]] @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
set(VERSION_RC_DEPENDS ${CMAKE_SOURCE_DIR}/app/version.rc ${CMAKE_BINARY_DIR}/generated/k318_version.h)

# Small, self-contained executable: one file a user copies beside the drawing command.
set(SIZE_FLAGS -Os -ffunction-sections -fdata-sections)
# The library's default terminate handler prints the demangled exception type to stderr, which a
# GUI program does not have; it pulls in the demangler and a printf (75 KiB). Abort directly.
set(SIZE_LINK -static -Wl,--gc-sections -s
  -Wl,--defsym,__ZN9__gnu_cxx27__verbose_terminate_handlerEv=_abort)
# The newest system call the program imports is GetTickCount64 (through the runtime), which
# Windows Vista brought: the header says 6.0, so an older system refuses the program cleanly
# instead of failing at load.
set(SUBSYSTEM_LINK -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,0
  -Wl,--major-os-version,6 -Wl,--minor-os-version,0)

# The shipping palette and its checked test build are made from these same sources.
set(UI_SOURCES ui/Controls.cpp ui/ComboBox.cpp ui/Form.cpp ui/Layout.cpp)
set(PALETTE_SOURCES
  app/k318z.cpp app/Runtime.cpp palette/Unit1z.cpp editor/Unit3z.cpp app/k318z.rc)

add_library(k318ui STATIC ${UI_SOURCES})
target_compile_options(k318ui PRIVATE ${SIZE_FLAGS})
target_link_libraries(k318ui k318core comctl32 gdi32)

add_executable(k318z WIN32 ${PALETTE_SOURCES})
# The resource compiler's includes are not scanned: a changed manifest or icon rebuilds it.
set_source_files_properties(app/k318z.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/k318z.manifest;${CMAKE_SOURCE_DIR}/app/k318z.ico;${VERSION_RC_DEPENDS}")
target_compile_options(k318z PRIVATE ${SIZE_FLAGS})
target_link_options(k318z PRIVATE ${SIZE_LINK} ${SUBSYSTEM_LINK} -municode)
target_link_libraries(k318z k318ui k318core comctl32 gdi32)
target_compile_options(k318core PRIVATE ${SIZE_FLAGS})

# The test build of the palette: the same sources with the test hooks, checked for undefined
# behaviour (a trap, no run-time library) and by the library's assertions. Its own folder keeps
# the file name k318z.exe, which names the settings file k318z.dat. K318_CHECKED: its guard traps on
# a programming error a handler let through (ui/Callback.h).
set(CHECKED_FLAGS -fsanitize=undefined -fsanitize-undefined-trap-on-error -D_GLIBCXX_ASSERTIONS
  -DK318_CHECKED=1)
target_compile_options(k318core_testing PRIVATE ${SIZE_FLAGS} ${CHECKED_FLAGS})
add_library(k318ui_checked STATIC ${UI_SOURCES})
target_compile_options(k318ui_checked PRIVATE ${SIZE_FLAGS} ${CHECKED_FLAGS})
target_link_libraries(k318ui_checked k318core_testing comctl32 gdi32)
add_executable(k318z_checked WIN32 ${PALETTE_SOURCES})
target_compile_options(k318z_checked PRIVATE ${SIZE_FLAGS} ${CHECKED_FLAGS})
# Not stripped: a trap's address names its function.
set(CHECKED_LINK ${SIZE_LINK})
list(REMOVE_ITEM CHECKED_LINK -s)
target_link_options(k318z_checked PRIVATE ${CHECKED_LINK} ${SUBSYSTEM_LINK} -municode)
target_link_libraries(k318z_checked k318ui_checked k318core_testing comctl32 gdi32)
set_target_properties(k318z_checked PROPERTIES OUTPUT_NAME k318z
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/checked)

# The benchmark's baseline programs, built like the palette (size flags, static, stripped): the
# minimal window, the same with the palette's manifest and common controls (what that library
# costs by itself), and the floor, the palette's window with its icon and manifest doing nothing
# else. Then the driver that starts and measures them (scripts/bench.sh).
set(BENCH_BASELINES
  "floor_window\;bench/floor_window.c bench/floor.rc"
  "minimal_window\;bench/minimal_window.c"
  "minimal_window_cc\;bench/minimal_window.c bench/minimal_cc.rc")
foreach(entry ${BENCH_BASELINES})
  list(GET entry 0 name)
  list(GET entry 1 sources)
  separate_arguments(sources)
  add_executable(bench_${name} WIN32 ${sources})
  target_compile_options(bench_${name} PRIVATE ${SIZE_FLAGS})
  target_link_options(bench_${name} PRIVATE ${SIZE_LINK} -municode)
  target_link_libraries(bench_${name} PRIVATE k318_flags comctl32 gdi32)
  set_target_properties(bench_${name} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()
target_compile_definitions(bench_minimal_window_cc PRIVATE K318_COMMON_CONTROLS)
set_source_files_properties(bench/floor.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/k318z.manifest;${CMAKE_SOURCE_DIR}/app/k318z.ico")
set_source_files_properties(bench/minimal_cc.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/app/k318z.manifest")

# A program that keeps Wine's desktop process alive between tests (see scripts/test.sh).
add_executable(wine_keepalive tests/wine/keepalive.c)

file(GLOB WINE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*_test.cpp)
if(WINE_TEST_SOURCES)
  add_executable(k318_wine_tests ${WINE_TEST_SOURCES} tests/wine/Harness.cpp tests/WinTestMain.cpp)
  # psapi: the memory figures of a process, from psapi.dll on the oldest supported system.
  target_link_libraries(k318_wine_tests k318core_testing GTest::gtest psapi)
  target_compile_definitions(k318_wine_tests PRIVATE
    K318Z_EXE="$<TARGET_FILE:k318z_checked>" K318DRAW_EXE="$<TARGET_FILE:k318draw>")
  add_dependencies(k318_wine_tests k318z_checked k318draw)
  # Palettes of one Wine prefix see each other's windows, and the focus and the foreground window
  # belong to one display: each GUI test takes a shard (a display with its own prefix) to itself.
  # The hardening tests hold the longest runs: they start first (a higher COST), so that the shards
  # share out the rest around them even before CTest has timed a run.
  # The time-out is only against a hang: the longest runs are bounded by counts and take minutes
  # on a busy machine of two cores, and a wait that never ends gives up after the harness's
  # patience (tests/Patience.h, 5 min), well inside it.
  set(GUI_TEST_PROPERTIES TIMEOUT 900 RESOURCE_GROUPS display:1 LABELS gui)
  # The full-disk tests (named Hardening.FullDisk*) fill the run's one small file system: one
  # at a time.
  gtest_discover_tests(k318_wine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES TEST_FILTER "Hardening.FullDisk*" PROPERTIES ${GUI_TEST_PROPERTIES} COST 100
    RESOURCE_LOCK small_file_system)
  gtest_discover_tests(k318_wine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES TEST_FILTER "Hardening.*:-Hardening.FullDisk*" PROPERTIES
    ${GUI_TEST_PROPERTIES} COST 100)
  gtest_discover_tests(k318_wine_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES TEST_FILTER "-Hardening.*" PROPERTIES ${GUI_TEST_PROPERTIES})
endif()

# --- Core tests under Wine: the native unit tests, built for Windows against File_win.cpp. ---
file(GLOB CORE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
# Both Windows test programs have a main of their own (tests/WinTestMain.cpp): under Wine, a
# program must not end while a thread of GoogleTest's still starts.
add_executable(k318_core_tests_win ${CORE_TEST_SOURCES} tests/WinTestMain.cpp)
# The drawing command's library is defined later (cmake/drawcmd.cmake), hence the expression.
target_link_libraries(k318_core_tests_win k318core_testing
  $<TARGET_NAME_IF_EXISTS:k318drawlib_testing> GTest::gtest)
gtest_discover_tests(k318_core_tests_win DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 600 LABELS core)

# --- The release zip, unpacked and started as a user would. ---
add_test(NAME dist_zip_starts COMMAND bash ${CMAKE_SOURCE_DIR}/tests/dist/dist_test.sh
  ${CMAKE_BINARY_DIR} ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(dist_zip_starts PROPERTIES TIMEOUT 900 RESOURCE_GROUPS display:1 LABELS dist)
# The resources of both programs as Windows reads them from the executables: the manifests (GDI
# scaling), the version resources and the icons.
add_test(NAME dist_resources COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/dist/resources_test.py
  $<TARGET_FILE:k318z> $<TARGET_FILE:k318draw> ${PROJECT_VERSION})
set_tests_properties(dist_resources PROPERTIES LABELS dist)

add_executable(k318_startup_driver bench/startup_driver.cpp tests/wine/Harness.cpp)
target_compile_options(k318_startup_driver PRIVATE -O2)
target_link_options(k318_startup_driver PRIVATE -static -s)
target_link_libraries(k318_startup_driver k318core psapi)
target_compile_definitions(k318_startup_driver PRIVATE K318Z_EXE="$<TARGET_FILE:k318z>")
set_target_properties(k318_startup_driver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Wall time of the settings dialog with full preset lists, driven from outside like the GUI tests.
if(EXISTS ${CMAKE_SOURCE_DIR}/bench/editor_bench.cpp)
  add_executable(k318_editor_bench bench/editor_bench.cpp tests/wine/Harness.cpp)
  target_link_libraries(k318_editor_bench k318core)
  target_compile_definitions(k318_editor_bench PRIVATE K318Z_EXE="$<TARGET_FILE:k318z>")
  add_dependencies(k318_editor_bench k318z)
endif()
