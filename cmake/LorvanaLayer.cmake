# One static library per layer, built from every source in the layer's
# folder, so that adding a file to a layer needs no edit here.

set(LORVANA_WARNINGS -Wall -Wextra)
# Test programs are most of the build's compile time and gain nothing from
# optimisation; the layers they test keep the build type's flags.
set(LORVANA_TEST_FLAGS -O0)

# Sanitizer builds are for finding faults, not for speed: their layers
# compile at -O1 with line tables only, which keeps reports readable and
# the three-build test run short.
function(lorvana_apply_sanitizer)
  if(NOT LORVANA_SANITIZE STREQUAL "")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG" PARENT_SCOPE)
  endif()
  if(LORVANA_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
  elseif(LORVANA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  elseif(NOT LORVANA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "LORVANA_SANITIZE must be empty, address or thread")
  endif()
endfunction()

function(lorvana_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${L_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${L_DIR}/*.S)
  # A layer's "programa" folder holds the mains of its programs.
  list(FILTER sources EXCLUDE REGEX "/programa/")
  if(NOT sources)
    # Headers only so far: still a target, so that layers above can link it.
    add_library(lorvana_${name} INTERFACE)
    target_include_directories(lorvana_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(lorvana_${name} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(lorvana_${name} STATIC ${sources})
  target_include_directories(lorvana_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(lorvana_${name} PRIVATE ${LORVANA_WARNINGS})
  target_link_libraries(lorvana_${name} PUBLIC ${L_DEPS})
endfunction()

# What every test program compiles with: the warnings, the test flags, and
# GoogleTest and the common standard headers precompiled once per program
# (parsing them again in every test source took much of the build).
function(lorvana_test_program_flags target)
  target_compile_options(${target} PRIVATE ${LORVANA_WARNINGS} ${LORVANA_TEST_FLAGS})
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <cstdint> <cstring> <string>
                            <vector> <memory> <functional> <map>)
endfunction()

# tests/<layer folder>/**/*.cpp become one GoogleTest program per layer.
function(lorvana_layer_tests name)
  cmake_parse_arguments(T "" "DIR" "DEPS" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT sources OR NOT TARGET lorvana_${name} OR NOT name IN_LIST LORVANA_TEST_PROGRAMS)
    return()
  endif()
  add_executable(test_${name} ${sources})
  lorvana_test_program_flags(test_${name})
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE lorvana_${name} ${T_DEPS}
                        GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
  add_dependencies(lorvana_tests test_${name})
endfunction()
