# Helpers shared by the project's CMake files.

# zeplo_add_test_suite(NAME src...): one GoogleTest executable, registered with CTest.
# Tests run with the build's data directory and the source tree at hand, under SDL's dummy drivers.
function(zeplo_add_test_suite name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zeplo_game zeplo_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZEPLO_TEST_DATA_DIR="${ZEPLO_DATA_DIR}"
    ZEPLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZEPLO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${name} zeplo_data)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    DISCOVERY_TIMEOUT 60)
endfunction()

# zeplo_add_tool(NAME src...): a command-line program of the project, installed with the game.
function(zeplo_add_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zeplo_game zeplo_warnings)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# zeplo_add_module(NAME FOLDER [BELOW...]): one folder of src/ as one static library, linking the libraries of
# the rooms below it. Includes name the folder from src/ ("platform/devices/clock.h").
function(zeplo_add_module name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  # A folder's main.cpp is a program of its own, not part of the folder's library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE zeplo_warnings)
endfunction()
