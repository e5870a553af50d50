# One shared library per component, exported under the Orvane:: namespace.
function(orvane_add_library name export)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LINK" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  add_library(Orvane::${export} ALIAS ${name})
  # Before 1.0 every minor version may break the ABI, so it names the SONAME.
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${ORVANE_SOURCE_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:include>)
  # Headers internal to the libraries, such as support/OpPrinting.h.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/lib)
  target_include_directories(${name} SYSTEM PUBLIC
    $<BUILD_INTERFACE:${ORVANE_BINARY_INCLUDE_DIR}>
    ${MLIR_INCLUDE_DIRS} ${LLVM_INCLUDE_DIRS})
  # Code that instantiates MLIR's templates must agree with the packaged
  # LLVM on RTTI, or it needs type information that libMLIR does not have.
  if(NOT LLVM_ENABLE_RTTI)
    target_compile_options(${name} PUBLIC $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LINK} MLIR LLVM)
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  install(TARGETS ${name} EXPORT OrvaneVerifTargets
    LIBRARY DESTINATION lib ARCHIVE DESTINATION lib RUNTIME DESTINATION bin)
endfunction()

# Generates the operation definitions of the current LLVM_TARGET_DEFINITIONS
# into `out`, their printers rewritten by PatchGeneratedOps.cmake.
function(orvane_tablegen_op_defs out)
  string(REPLACE ".cpp.inc" ".unpatched.cpp.inc" raw ${out})
  mlir_tablegen(${raw} -gen-op-defs)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_BINARY_DIR}/${raw}
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/PatchGeneratedOps.cmake
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${raw}
            ${PROJECT_SOURCE_DIR}/cmake/PatchGeneratedOps.cmake
    COMMENT "Rewriting the generated printers in ${out}")
  set(TABLEGEN_OUTPUT ${TABLEGEN_OUTPUT} ${CMAKE_CURRENT_BINARY_DIR}/${out}
      PARENT_SCOPE)
endfunction()
