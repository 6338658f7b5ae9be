# Screenshots of the four auxiliary windows on a private Xvfb, with checks
# that every text is drawn whole.
find_package(Qt6 COMPONENTS Test REQUIRED)

add_executable(dialog_shots ${CMAKE_CURRENT_LIST_DIR}/dialogs/DialogShots.cpp)
target_link_libraries(dialog_shots PRIVATE tollyra_dialogs Qt6::Test)

add_test(NAME dialogs_e2e
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/dialogs/run.sh $<TARGET_FILE:dialog_shots>
          ${CMAKE_CURRENT_BINARY_DIR}/dialog-shots)
set_tests_properties(dialogs_e2e PROPERTIES
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../ui/dialogs-lsan.supp")
