# The wizard executable.

# The rules of the pages, below the window.
add_library(rendo_wizard_rules STATIC
  CallerArgument.cpp
  PeriodRules.cpp
  WizardPageRules.cpp
  WizardSummary.cpp
  WizardVariant.cpp
)
target_link_libraries(rendo_wizard_rules PUBLIC rendo_exporter rendo_data)

add_library(rendo_wizard STATIC
  EnvironmentLogon.cpp
  LinkSettings.cpp
  MainForm.cpp
  MainFormPages.cpp
  WizardProgram.cpp
)
set_target_properties(rendo_wizard PROPERTIES AUTOMOC ON
  AUTOMOC_MOC_OPTIONS "--include;${PROJECT_SOURCE_DIR}/src/controls/MocCompat.h")
target_link_libraries(rendo_wizard PUBLIC rendo_wizard_rules rendo_framework_hooks rendo_shared rendo_controls
  rendo_settings rendo_exporter Qt6::Widgets)

add_executable(rendo-wizard rendo_wizard_main.cpp)
target_link_libraries(rendo-wizard PRIVATE rendo_wizard rendo_select_sentaku rendo_select_logon)
add_dependencies(rendo-wizard rendo_progress_avi)
