# Helpers that keep each folder's CMakeLists.txt to a line or two.

set(TESSARY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(TESSARY_WERROR)
  list(APPEND TESSARY_WARNINGS -Werror)
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessary_library(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# One static library per folder, built from every .cpp in the folder (recursively).
function(tessary_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder that has only headers so far still takes part in the link graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Registration of classes runs from static initialisers in each .cpp; a static library
# would drop objects nothing refers to, so executables link the libraries whole.
function(tessary_link_whole target)
  foreach(lib IN LISTS ARGN)
    # The objects go in directly, so nothing is dropped; the library itself still brings its
    # dependencies. Linking the archive whole instead clashes when it also arrives through
    # another library's dependencies (duplicate symbols, or a link-feature conflict).
    get_target_property(lib_type ${lib} TYPE)
    if(lib_type STREQUAL "STATIC_LIBRARY")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    endif()
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()

# tessary_tests(NAME LIBS targets...): one GoogleTest executable from every .cpp in the folder.
function(tessary_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(${name} PRIVATE tessary_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  tessary_link_whole(${name} ${ARG_LIBS})
  # Tests find the source tree and the build through these (an environment list set through
  # gtest_discover_tests loses all but its first entry).
  target_compile_definitions(${name} PRIVATE TESSARY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             TESSARY_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()

# tessary_bench(NAME SOURCES... LIBS targets...)
function(tessary_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark)
  tessary_link_whole(${name} ${ARG_LIBS})
endfunction()
