# The settings file and the in-memory settings. Plain C++: the Fill Form
# template store and the log file build on it too.
add_library(koraven_settings STATIC
    settings.cpp
    settings_data_folder.cpp
    settings_file_descriptor.cpp
    settings_file_error.cpp
    settings_ini_edit.cpp
    settings_ini_file.cpp
    settings_ini_values.cpp
    settings_path.cpp
)
set_target_properties(koraven_settings PROPERTIES AUTOMOC OFF AUTOUIC OFF)
target_include_directories(koraven_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(koraven_settings PUBLIC koraven_card)
