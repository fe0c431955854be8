# The logon window, the server settings window and its computer browser.
add_library(rendo_select_logon STATIC
  AppIniCreateBox.cpp
  ComputerBrowseBox.cpp
  DialogHeader.cpp
  LogonBox.cpp
  LogonSettings.cpp
)
set_target_properties(rendo_select_logon PROPERTIES AUTOMOC ON
  AUTOMOC_MOC_OPTIONS "--include;${PROJECT_SOURCE_DIR}/src/controls/MocCompat.h")
target_link_libraries(rendo_select_logon PUBLIC rendo_controls rendo_settings rendo_database Qt6::Widgets)
