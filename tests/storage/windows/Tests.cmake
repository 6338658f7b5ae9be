# The lock file's owner and the access rules a replace keeps.
target_sources(storage_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileLockWindowsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilesWindowsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Descriptor.h
)
