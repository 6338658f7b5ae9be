# The launcher program; the rules for the player's folder that it shares
# with the game are in platform/.

# tollyra_add_launcher(TARGET OUTPUT_DIR BINDIR GAME DATADIR): the launcher
# TARGET, written as OUTPUT_DIR/tollyra, which will lie in BINDIR and finds
# the game at GAME and the shipped pictures in DATADIR. Each of the three is
# relative to the install prefix or absolute (as GNUInstallDirs allows); the
# launcher looks for what is relative beside itself, so the same program
# works installed, unpacked anywhere and in the build tree.
function(tollyra_add_launcher target output_dir bindir game datadir)
  foreach(name game datadir)
    if(NOT IS_ABSOLUTE "${bindir}" AND NOT IS_ABSOLUTE "${${name}}")
      file(RELATIVE_PATH ${name}_from_launcher "/root/${bindir}" "/root/${${name}}")
    elseif(NOT IS_ABSOLUTE "${bindir}")
      # Only the launcher moves with the prefix: the game stays where it was put.
      set(${name}_from_launcher "${${name}}")
    else()
      cmake_path(ABSOLUTE_PATH ${name} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE full)
      file(RELATIVE_PATH ${name}_from_launcher "${bindir}" "${full}")
    endif()
  endforeach()
  add_executable(${target} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Main.cpp)
  target_link_libraries(${target} PRIVATE tollyra_platform)
  target_compile_definitions(${target} PRIVATE
    TOLLYRA_GAME="${game_from_launcher}" TOLLYRA_DATA="${datadir_from_launcher}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tollyra RUNTIME_OUTPUT_DIRECTORY ${output_dir})
endfunction()

# Built alone (the launcher's layout test), it brings the system layer
# with it, of which only what the launcher links is built.
if(NOT TARGET tollyra_platform)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH tollyra_launcher_root)
  add_subdirectory(${tollyra_launcher_root}/platform ${CMAKE_BINARY_DIR}/platform EXCLUDE_FROM_ALL)
endif()
