# Fails when a committed copy in COMMITTED_DIR differs from the reference
# that the build generated (GENERATED, a ;-list of files) from the ODS
# definitions, and says how to refresh it.
set(stale)
foreach(generated IN LISTS GENERATED)
  get_filename_component(name ${generated} NAME)
  set(committed ${COMMITTED_DIR}/${name})
  if(NOT EXISTS ${committed})
    list(APPEND stale "docs/${name} (missing)")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
                          ${generated} ${committed}
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND stale docs/${name})
    find_program(DIFF diff)
    if(DIFF)
      execute_process(COMMAND ${DIFF} -u ${committed} ${generated})
    endif()
  endif()
endforeach()
if(stale)
  list(JOIN stale "\n  " stale)
  # Indented lines are kept as they are; CMake reflows the others.
  message(FATAL_ERROR
    "The committed dialect reference is out of date with the ODS "
    "definitions:\n  ${stale}\n"
    "Refresh it and commit the changes in docs/:\n"
    "  scripts/update-docs.sh\n"
    "or, in a configured build tree:\n"
    "  ninja -C ${BUILD_DIR} update-docs\n")
endif()
