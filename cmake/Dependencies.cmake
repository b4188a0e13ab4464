# Every library comes from Debian's packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
# The test and benchmark frameworks are in the tests group of scripts/install-deps.sh, which
# `make run` does not install: without them the player still builds, without the suite or benchmarks.
if(TESSARY_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(WARNING "GoogleTest is not installed (bash scripts/install-deps.sh tests): the suite is not built")
    set(TESSARY_TESTS OFF)
  endif()
endif()
if(TESSARY_BENCH)
  find_package(benchmark)
  if(NOT benchmark_FOUND)
    message(WARNING "Google Benchmark is not installed (bash scripts/install-deps.sh tests): the benchmarks are not built")
    set(TESSARY_BENCH OFF)
  endif()
endif()
find_package(CLI11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# PNG writing: snapshots, the contact sheet, EncodeToPNG (fast zlib levels, one row filter).
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# The renderer: OpenGL ES 3.0 through EGL (Mesa headless); the desktop window through SDL2.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# Text: FreeType rasterizes, HarfBuzz shapes, FriBidi orders mixed directions, libunibreak finds
# where lines may break.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(UNIBREAK REQUIRED IMPORTED_TARGET libunibreak)
# Pages: litehtml lays out HTML and CSS (on gumbo's parser); our container draws them.
find_package(litehtml REQUIRED)
# The package's shared-library target names no include folder: this one adds it (as a system folder,
# so its headers' warnings are not ours).
add_library(litehtml_with_headers INTERFACE)
target_include_directories(litehtml_with_headers SYSTEM INTERFACE /usr/include/litehtml)
target_link_libraries(litehtml_with_headers INTERFACE litehtml)

if(NOT TARGET glm::glm)
  add_library(glm::glm INTERFACE IMPORTED)
endif()
# glm: keep the default (radians, depth -1..1 is irrelevant headless), add the experimental extensions we use.
add_library(tessary_glm INTERFACE)
target_link_libraries(tessary_glm INTERFACE glm::glm)
target_compile_definitions(tessary_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL GLM_FORCE_CTOR_INIT)

# stb is header-only; exactly one translation unit defines the implementations (engine/render).
add_library(tessary_stb INTERFACE)
target_include_directories(tessary_stb SYSTEM INTERFACE /usr/include/stb)

# The Java interface: the JDK's javac builds the engine's Java class and the native SDK stand-in;
# its JNI headers describe the VM, whose libjvm is opened at run time (never linked).
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
get_filename_component(TESSARY_JAVAC_REAL ${Java_JAVAC_EXECUTABLE} REALPATH)
get_filename_component(TESSARY_JDK_HOME ${TESSARY_JAVAC_REAL} DIRECTORY)
get_filename_component(TESSARY_JDK_HOME ${TESSARY_JDK_HOME} DIRECTORY)
find_path(TESSARY_JNI_INCLUDE jni.h PATHS ${TESSARY_JDK_HOME}/include NO_DEFAULT_PATH REQUIRED)
add_library(jdk_jni INTERFACE)
target_include_directories(jdk_jni SYSTEM INTERFACE ${TESSARY_JNI_INCLUDE} ${TESSARY_JNI_INCLUDE}/linux)
