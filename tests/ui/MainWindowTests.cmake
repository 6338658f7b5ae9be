# The board image and the main window, on the offscreen platform.
add_executable(main_window_tests
  WindowTestMain.cpp
  WindowTest.cpp WindowTest.h
  TestPictures.h
  BoardImageTest.cpp
  MainWindowTest.cpp
  ExceptionTest.cpp
)
target_link_libraries(main_window_tests PRIVATE tollyra_ui tollyra_testsupport Qt6::Test GTest::gtest)
add_test(NAME main_window_tests COMMAND main_window_tests)
set_tests_properties(main_window_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
