# The board image and the main window, on the offscreen platform.
add_executable(main_window_tests
  WindowTestMain.cpp
  WindowTest.cpp WindowTest.h
  TestPictures.h
  BoardImageTest.cpp
  MainWindowTest.cpp
  ExceptionTest.cpp
  HiDpiTest.cpp
  SingleInstanceTest.cpp SingleInstanceTest.h
  StartFolderTest.cpp
)
# The claim in what only this system's folders hold.
target_sources(main_window_tests PRIVATE ${TOLLYRA_SYSTEM}/SingleInstanceSystemTest.cpp)
target_link_libraries(main_window_tests PRIVATE tollyra_ui tollyra_testsupport Qt6::Test GTest::gtest)
target_compile_definitions(main_window_tests PRIVATE TOLLYRA_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
add_test(NAME main_window_tests COMMAND main_window_tests --gtest_filter=-ScaledWindowTest.*:FractionalWindowTest.*:TwoScreenWindowTest.*)
set_tests_properties(main_window_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
# The same window on a screen of device pixel ratio 2.
add_test(NAME main_window_tests_scale2 COMMAND main_window_tests --gtest_filter=ScaledWindowTest.*)
set_tests_properties(main_window_tests_scale2 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
add_test(NAME main_window_tests_scale1_5 COMMAND main_window_tests --gtest_filter=FractionalWindowTest.*)
set_tests_properties(main_window_tests_scale1_5 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5")
# Two screens of ratio 1 and 2, for a window that moves between them.
add_test(NAME main_window_tests_two_screens COMMAND main_window_tests --gtest_filter=TwoScreenWindowTest.*)
set_tests_properties(main_window_tests_two_screens PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_SOURCE_DIR}/two-screens.json")
