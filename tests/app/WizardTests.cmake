# Tests of the wizard.

# The rules below the window.
rendo_add_test_suite(rendo_wizard_rules_tests
  SOURCES WizardRulesTest.cpp
  LIBS rendo_wizard_rules)

# The window and the program on the offscreen platform, with demo
# installations; the program's own binary is started as a real process.
add_executable(rendo_wizard_tests
  WizardTestMain.cpp
  MainFormTest.cpp
  WizardRunTest.cpp
  WizardProgramTest.cpp
)
target_link_libraries(rendo_wizard_tests PRIVATE rendo_wizard rendo_demo rendo_exportcmd Qt6::Test GTest::gtest)
target_include_directories(rendo_wizard_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(rendo_wizard_tests PRIVATE
  RENDO_TEST_TEMPLATES="${CMAKE_BINARY_DIR}/test-templates"
  RENDO_WIZARD_EXE="$<TARGET_FILE:rendo-wizard>")
add_dependencies(rendo_wizard_tests rendo-wizard)
gtest_discover_tests(rendo_wizard_tests
  PROPERTIES ENVIRONMENT "${RENDO_TEST_ENV};QT_QPA_PLATFORM=offscreen"
  DISCOVERY_TIMEOUT 60)

# The whole walk through the real logon and data selection dialogs, in a
# program of its own: it registers those dialogs process-wide.
add_executable(rendo_wizard_e2e_tests
  WizardTestMain.cpp
  WizardEndToEndTest.cpp
)
target_link_libraries(rendo_wizard_e2e_tests PRIVATE rendo_wizard rendo_select_sentaku rendo_select_logon
  rendo_demo rendo_exportcmd Qt6::Test GTest::gtest)
target_include_directories(rendo_wizard_e2e_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(rendo_wizard_e2e_tests PRIVATE
  RENDO_TEST_TEMPLATES="${CMAKE_BINARY_DIR}/test-templates"
  RENDO_WIZARD_EXE="$<TARGET_FILE:rendo-wizard>")
add_dependencies(rendo_wizard_e2e_tests rendo-wizard)
gtest_discover_tests(rendo_wizard_e2e_tests
  PROPERTIES ENVIRONMENT "${RENDO_TEST_ENV};QT_QPA_PLATFORM=offscreen"
  DISCOVERY_TIMEOUT 60)

# Qt's own dialogs under a Japanese locale, in a program whose environment
# names that locale.
add_executable(rendo_wizard_ja_tests
  WizardTestMain.cpp
  WizardJapaneseTest.cpp
)
target_link_libraries(rendo_wizard_ja_tests PRIVATE rendo_wizard rendo_demo Qt6::Test GTest::gtest)
target_include_directories(rendo_wizard_ja_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(rendo_wizard_ja_tests PRIVATE
  RENDO_TEST_TEMPLATES="${CMAKE_BINARY_DIR}/test-templates"
  RENDO_WIZARD_EXE="$<TARGET_FILE:rendo-wizard>")
add_dependencies(rendo_wizard_ja_tests rendo-wizard)
string(REPLACE "LC_ALL=C.UTF-8" "LC_ALL=ja_JP.UTF-8;LANG=ja_JP.UTF-8;LANGUAGE=ja" RENDO_JA_TEST_ENV "${RENDO_TEST_ENV}")
gtest_discover_tests(rendo_wizard_ja_tests
  PROPERTIES ENVIRONMENT "${RENDO_JA_TEST_ENV};QT_QPA_PLATFORM=offscreen"
  DISCOVERY_TIMEOUT 60)
