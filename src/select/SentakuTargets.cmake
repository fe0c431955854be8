# The data selection dialog and the rules it works by.
add_library(rendo_select_sentaku STATIC
  DataFolderCheck.cpp
  DataListRefresh.cpp
  DataPlaceList.cpp
  DataSentakuBox.cpp
  DataSentakuGridModel.cpp
  DataSentakuParams.cpp
  DataSentakuRules.cpp
  OperatorLock.cpp
)
set_target_properties(rendo_select_sentaku PROPERTIES AUTOMOC ON
  AUTOMOC_MOC_OPTIONS "--include;${PROJECT_SOURCE_DIR}/src/controls/MocCompat.h")
target_link_libraries(rendo_select_sentaku PUBLIC
  rendo_select_details rendo_framework_hooks rendo_controls rendo_database rendo_settings Qt6::Widgets)
