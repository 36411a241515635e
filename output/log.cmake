# The log file.
add_library(koraven_logfile STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/log_file.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/log_line.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/log_paths.cpp
)
set_target_properties(koraven_logfile PROPERTIES AUTOMOC OFF AUTOUIC OFF)
target_include_directories(koraven_logfile PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(koraven_logfile PUBLIC koraven_card koraven_fillform koraven_settings)
