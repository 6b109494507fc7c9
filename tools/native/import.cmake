# Included by a cross build: builds the build tools with the machine's own compiler as a step
# of this build (this tree configured natively with TAVIK_NATIVE_TOOLS_ONLY), and offers them
# as imported executables under their usual names, so the custom commands that run them read
# the same as in a native build.
include(ExternalProject)

set(TAVIK_NATIVE_TOOLS_DIR ${PROJECT_BINARY_DIR}/native-tools)
set(TAVIK_NATIVE_SCREENC ${TAVIK_NATIVE_TOOLS_DIR}/tools/screenc/screenc)

ExternalProject_Add(native_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${TAVIK_NATIVE_TOOLS_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTAVIK_NATIVE_TOOLS_ONLY=ON -DTAVIK_TESTS=OFF
             -DTAVIK_BENCH=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${TAVIK_NATIVE_TOOLS_DIR} --target screenc
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${TAVIK_NATIVE_SCREENC}
  INSTALL_COMMAND ""
  STEP_TARGETS build)

add_executable(screenc IMPORTED GLOBAL)
set_target_properties(screenc PROPERTIES IMPORTED_LOCATION ${TAVIK_NATIVE_SCREENC})
add_dependencies(screenc native_tools)
