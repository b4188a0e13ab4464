# Helpers that keep each folder's CMakeLists.txt to a line or two.

set(TESSARY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
if(TESSARY_WERROR)
  list(APPEND TESSARY_WARNINGS -Werror)
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # At -O1 with the sanitizers' instrumentation, GCC 12 sees maybe-uninitialized reads inside the
  # standard library's own templates (<regex>'s std::function moves); the release build keeps the
  # warning, and the sanitizers themselves catch a real uninitialized use.
  list(APPEND TESSARY_WARNINGS -Wno-maybe-uninitialized)
endif()

# ---- layers ----
# tessary_layer(FOLDER [USES folders...]): one line of cmake/Layers.cmake.
set_property(GLOBAL PROPERTY TESSARY_LAYERS "")
function(tessary_layer folder)
  cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY TESSARY_LAYERS ${folder})
  set_property(GLOBAL PROPERTY TESSARY_LAYER_USES_${folder} "${ARG_USES}")
endfunction()

# The library a source folder builds: engine/ui -> tessary_engine_ui, startup -> tessary_startup.
function(tessary_folder_library folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} tessary_${name} PARENT_SCOPE)
endfunction()

# Every folder FOLDER may use, directly or through what it uses.
function(tessary_layer_closure folder out)
  get_property(layers GLOBAL PROPERTY TESSARY_LAYERS)
  if(NOT folder IN_LIST layers)
    message(FATAL_ERROR "src/${folder} is not in cmake/Layers.cmake: add a line saying which folders it uses")
  endif()
  set(result "")
  set(todo ${folder})
  while(todo)
    list(POP_FRONT todo current)
    get_property(uses GLOBAL PROPERTY TESSARY_LAYER_USES_${current})
    foreach(used IN LISTS uses)
      if(used STREQUAL "ALL")
        set(expanded ${layers})
        list(REMOVE_ITEM expanded ${folder})
      elseif(used STREQUAL "engine")
        set(expanded ${layers})
        list(FILTER expanded INCLUDE REGEX "^engine/")
      else()
        set(expanded ${used})
      endif()
      foreach(item IN LISTS expanded)
        if(NOT item IN_LIST result)
          list(APPEND result ${item})
          list(APPEND todo ${item})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fails the configuration when the library of FOLDER links a tessary library of a folder it may
# not use.
function(tessary_check_links folder)
  tessary_layer_closure(${folder} allowed)
  set(allowed_libs "")
  foreach(item IN LISTS allowed)
    tessary_folder_library(${item} lib)
    list(APPEND allowed_libs ${lib})
  endforeach()
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^tessary_" AND NOT dep STREQUAL "tessary_glm" AND NOT dep STREQUAL "tessary_stb"
       AND NOT dep IN_LIST allowed_libs)
      message(FATAL_ERROR "src/${folder} links ${dep}, across the layer order of cmake/Layers.cmake "
                          "(it may use: ${allowed})")
    endif()
  endforeach()
endfunction()

# The include root of one folder's library: a folder holding only a link to the folder itself, so
# that `#include "engine/core/Math.h"` finds its file and nothing of a folder the library does not
# link.
function(tessary_include_root folder out)
  tessary_folder_library(${folder} lib)
  set(root ${CMAKE_BINARY_DIR}/include/${lib})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# tessary_library(NAME [DEPS targets...] [PRIVATE_DEPS targets...])
# One static library per folder, built from every .cpp in the folder (recursively). Its include
# path and links are its own and its dependencies' only.
function(tessary_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  tessary_folder_library(${folder} expected)
  if(NOT name STREQUAL expected)
    message(FATAL_ERROR "src/${folder} builds ${name}; a folder's library is named after it: ${expected}")
  endif()
  tessary_check_links(${folder} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  tessary_include_root(${folder} root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A folder that has only headers so far still takes part in the link graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${root})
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

# tessary_embed_jar(LIBRARY JAR_TARGET NAMESPACE SYMBOL): builds the jar of JAR_TARGET (add_jar) into
# LIBRARY as the byte array NAMESPACE::SYMBOL (and SYMBOL_SIZE).
function(tessary_embed_jar library jar_target namespace symbol)
  get_target_property(jar ${jar_target} JAR_FILE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${jar} -DOUT=${out} -DNAMESPACE=${namespace} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${jar_target} ${jar} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${jar_target}")
  target_sources(${library} PRIVATE ${out})
endfunction()
