# Helpers shared by the project's CMake files.

# zeplo_add_test_suite(NAME src...): one GoogleTest executable, registered with CTest.
# Tests run with the build's data directory and the source tree at hand, under SDL's dummy drivers. Test names
# are the ones the tests give their cases, never the bytes of a parameter (which change from build to build).
function(zeplo_add_test_suite name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE
    zeplo_game zeplo_warnings zeplo_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZEPLO_TEST_DATA_DIR="${ZEPLO_DATA_DIR}"
    ZEPLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZEPLO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${name} zeplo_data)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES)
endfunction()

# zeplo_add_tool(NAME src...): a command-line program of the project, installed with the game.
function(zeplo_add_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zeplo_game zeplo_warnings)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# zeplo_add_module(NAME FOLDER [BELOW...] [EXCLUDE FILE...]): one folder of src/ as one static library, linking
# the libraries of the rooms below it; the files named after EXCLUDE belong to another build (desktop or
# browser). Includes name the folder from src/ ("platform/devices/clock.h").
function(zeplo_add_module name folder)
  cmake_parse_arguments(PARSE_ARGV 2 module "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  # A folder's main.cpp is a program of its own, not part of the folder's library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(file ${module_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${module_UNPARSED_ARGUMENTS} PRIVATE zeplo_warnings)
  file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  zeplo_add_room(${name} ${room} ${module_UNPARSED_ARGUMENTS})
endfunction()

# zeplo_add_room(NAME ROOM [BELOW...] [PRIVATE HIDDEN...]): records that library NAME holds the folder ROOM of src/
# and links the libraries BELOW for itself and for the rooms above it, HIDDEN for itself alone; for the layer check.
function(zeplo_add_room name room)
  cmake_parse_arguments(PARSE_ARGV 2 room "" "" "PRIVATE")
  set_property(GLOBAL APPEND PROPERTY ZEPLO_ROOMS ${name})
  set_property(GLOBAL PROPERTY ZEPLO_ROOM_OF_${name} ${room})
  set_property(GLOBAL PROPERTY ZEPLO_BELOW_${name} ${room_UNPARSED_ARGUMENTS})
  set_property(GLOBAL PROPERTY ZEPLO_HIDDEN_BELOW_${name} ${room_PRIVATE})
endfunction()

# zeplo_check_layers(): a build step that fails when a file of src/ includes a header of a room that its own
# room does not link, straight or through the rooms below it.
function(zeplo_check_layers)
  get_property(rooms GLOBAL PROPERTY ZEPLO_ROOMS)
  set(table "")
  set(watched "")
  foreach(name ${rooms})
    get_property(room GLOBAL PROPERTY ZEPLO_ROOM_OF_${name})
    # Every room reachable through the link lines.
    set(reached "")
    get_property(pending GLOBAL PROPERTY ZEPLO_BELOW_${name})
    get_property(hidden GLOBAL PROPERTY ZEPLO_HIDDEN_BELOW_${name})
    list(APPEND pending ${hidden})
    while(pending)
      list(POP_FRONT pending below)
      if(NOT below IN_LIST reached)
        list(APPEND reached ${below})
        get_property(further GLOBAL PROPERTY ZEPLO_BELOW_${below})
        list(APPEND pending ${further})
      endif()
    endwhile()
    set(allowed ${room})
    foreach(below ${reached})
      get_property(below_room GLOBAL PROPERTY ZEPLO_ROOM_OF_${below})
      list(APPEND allowed ${below_room})
    endforeach()
    list(JOIN allowed "," allowed_text)
    string(APPEND table "${room}=${allowed_text}\n")
    file(GLOB room_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${room}/*.cpp ${PROJECT_SOURCE_DIR}/src/${room}/*.h)
    list(APPEND watched ${room_files})
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers.txt "${table}")
  set(stamp ${PROJECT_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DTABLE=${PROJECT_BINARY_DIR}/layers.txt
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${watched} ${PROJECT_BINARY_DIR}/layers.txt ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking that includes run down the layers"
    VERBATIM)
  add_custom_target(zeplo_layers ALL DEPENDS ${stamp})
endfunction()
