# The resources Windows reads from a program file: its version information
# (Explorer's properties, the list of installed programs), its application
# manifest (read before the program runs) and, for the game, its icon (the
# shortcuts and the uninstall entry name tollyra.exe,0: its first icon).
#
#   tollyra_windows_resources(TARGET DESCRIPTION TEXT [ICON] [DPI] [UTF8])
#
# ICON  data/icons/tollyra.ico as the first icon group;
# DPI   per-monitor DPI awareness (v2), what Qt asks for at start: said in
#       the manifest, Windows sets it first and Qt's own request then fails
#       quietly (Qt warns only on a different failure), with no other mode in
#       between;
# UTF8  the process code page UTF-8, so that a command line's non-ASCII
#       arguments reach main() as the UTF-8 the file code expects.
# Does nothing on other systems.
function(tollyra_windows_resources target)
  if(NOT TOLLYRA_SYSTEM STREQUAL "windows")
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "ICON;DPI;UTF8" "DESCRIPTION" "")
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()

  # The copyright line is the about box's.
  file(STRINGS ${PROJECT_SOURCE_DIR}/ui/AboutBoxUnit.ui copyright REGEX "<string>© " ENCODING UTF-8)
  string(REGEX REPLACE ".*<string>(.*)</string>.*" "\\1" copyright "${copyright}")
  if(NOT copyright MATCHES "^© ")
    message(FATAL_ERROR "no copyright line in ui/AboutBoxUnit.ui")
  endif()
  # Windows wants four numbers; the texts carry the version as written.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," TOLLYRA_RC_VERSION_NUMBERS)
  set(TOLLYRA_RC_NAME ${name})
  set(TOLLYRA_RC_DESCRIPTION "${arg_DESCRIPTION}")
  set(TOLLYRA_RC_COPYRIGHT "${copyright}")
  set(TOLLYRA_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  set(TOLLYRA_RC_ICON "")
  set(depends ${TOLLYRA_RC_MANIFEST})
  if(arg_ICON)
    # Named as Qt looks it up for the windows' class icon.
    set(TOLLYRA_RC_ICON "IDI_ICON1 ICON \"${PROJECT_SOURCE_DIR}/data/icons/tollyra.ico\"")
    list(APPEND depends ${PROJECT_SOURCE_DIR}/data/icons/tollyra.ico)
  endif()
  set(settings)
  if(arg_DPI)
    list(APPEND settings
      [[<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>]]
      [[<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>]])
  endif()
  list(APPEND settings [[<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>]])
  if(arg_UTF8)
    list(APPEND settings
      [[<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>]])
  endif()
  list(JOIN settings "\n      " TOLLYRA_MANIFEST_SETTINGS)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest.in ${TOLLYRA_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  # windres reads the icon and the manifest itself: the build must know.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}.rc PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
