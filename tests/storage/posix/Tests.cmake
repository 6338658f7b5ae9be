# A full disk, a folder removed under the game, a second process, links
# and the umask need POSIX calls; Windows runs the same storage code,
# tested in the folder above.
target_sources(storage_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileLockPosixTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteFailureTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileFaultTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TwoCopiesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayersFilesTest.cpp
)
