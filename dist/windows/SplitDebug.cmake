# Run by cmake --install for the Windows folder, after the files are in
# place: each program and DLL it installed is stripped, and its debug
# information and symbols go to TOLLYRA_SYMBOLS_DIR as NAME.debug (the same
# relative path, plus .debug), named in the stripped file by a debug link
# with its checksum, so a debugger finds it and can tell a stale one.
#
# TOLLYRA_OBJCOPY       the cross objcopy
# TOLLYRA_SYMBOLS_DIR   where the .debug files go
# TOLLYRA_UNSTRIPPED    NAME=FILE pairs: take NAME's debug information from
#                       the build's FILE (cmake --install --strip strips a
#                       target before this runs)
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  if(NOT installed MATCHES "\\.(exe|dll)$")
    continue()
  endif()
  file(RELATIVE_PATH name "${prefix}" "${installed}")
  set(source "${installed}")
  foreach(pair IN LISTS TOLLYRA_UNSTRIPPED)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 unstripped_name)
    list(GET pair 1 unstripped_file)
    if(name STREQUAL unstripped_name)
      set(source "${unstripped_file}")
    endif()
  endforeach()
  set(debug "${TOLLYRA_SYMBOLS_DIR}/${name}.debug")
  get_filename_component(debug_dir "${debug}" DIRECTORY)
  file(MAKE_DIRECTORY "${debug_dir}")
  message(STATUS "Stripping: ${installed} (debug information: ${debug})")
  execute_process(COMMAND "${TOLLYRA_OBJCOPY}" --only-keep-debug "${source}" "${debug}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${TOLLYRA_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debug}" "${installed}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
