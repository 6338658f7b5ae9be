# Offscreen tests of the four auxiliary windows.
find_package(Qt6 COMPONENTS Test REQUIRED)

add_executable(dialog_tests
  DialogMain.cpp
  DialogLayoutTest.cpp
  DialogNewTest.cpp
  DialogLeadersTest.cpp
  DialogRulesAboutTest.cpp
  DialogKeysTest.cpp
)
target_link_libraries(dialog_tests PRIVATE tollyra_dialogs tollyra_testsupport Qt6::Test GTest::gtest)
target_compile_definitions(dialog_tests PRIVATE TOLLYRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME dialog_tests COMMAND dialog_tests)
set_tests_properties(dialog_tests PROPERTIES ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/dialogs-lsan.supp")
