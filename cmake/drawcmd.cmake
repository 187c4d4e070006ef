# k318draw, the stand-in drawing command: a console program beside the palette, natively and for
# Windows. Its interpretation and file writers are a library so the native tests can reach them.
# k318drawlib_testing is the same over the test build's core.
set(DRAWLIB_SOURCES ${CMAKE_SOURCE_DIR}/drawcmd/Interpret.cpp ${CMAKE_SOURCE_DIR}/drawcmd/Output.cpp)
add_library(k318drawlib STATIC ${DRAWLIB_SOURCES})
target_link_libraries(k318drawlib PUBLIC k318core)
add_library(k318drawlib_testing STATIC ${DRAWLIB_SOURCES})
target_link_libraries(k318drawlib_testing PUBLIC k318core_testing)

add_executable(k318draw ${CMAKE_SOURCE_DIR}/drawcmd/k318draw.cpp)
target_link_libraries(k318draw k318drawlib k318core)

if(WIN32)
  # Console program; wmain takes the arguments as UTF-16 so any folder name works. Its resources:
  # the palette's icon, a manifest and the version.
  target_sources(k318draw PRIVATE ${CMAKE_SOURCE_DIR}/drawcmd/k318draw.rc)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/drawcmd/k318draw.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/drawcmd/k318draw.manifest;${CMAKE_SOURCE_DIR}/app/k318z.ico;${VERSION_RC_DEPENDS}")
  target_compile_options(k318drawlib PRIVATE -Os -ffunction-sections -fdata-sections)
  target_compile_options(k318draw PRIVATE -Os -ffunction-sections -fdata-sections)
  target_link_options(k318draw PRIVATE -static -Wl,--gc-sections -s -municode)
else()
  # The command line as a user runs it, and its DXF read back by a real DXF reader.
  add_test(NAME k318draw_cli
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/drawcmd/cli_test.sh $<TARGET_FILE:k318draw>)
  add_test(NAME dxf_reader
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/drawcmd/dxf_reader_test.sh $<TARGET_FILE:k318draw>)
  set_tests_properties(k318draw_cli dxf_reader PROPERTIES TIMEOUT 120)
endif()
