# The options dialog, the splash screen, the about dialog and their pictures.
# They know nothing of the main window, so the main window may use them.
add_library(koraven_dialogs STATIC
    about_dialog.cpp
    about_texts.cpp
    dialog_pictures.cpp
    options_dialog.cpp
    splash_window.cpp
    ${PROJECT_SOURCE_DIR}/resources/about_dialog.ui
    ${PROJECT_SOURCE_DIR}/resources/options_dialog.ui
    ${PROJECT_SOURCE_DIR}/resources/splash_window.ui
)
set_target_properties(koraven_dialogs PROPERTIES AUTOMOC ON AUTOUIC ON
                      AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/resources)
target_include_directories(koraven_dialogs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                                                  ${CMAKE_CURRENT_BINARY_DIR}/koraven_dialogs_autogen/include)
target_link_libraries(koraven_dialogs PUBLIC koraven_settings koraven_card koraven_fillform
                      Qt6::Widgets Qt6::Svg)

# The program's start: the splash screen, then the four long-lived windows.
add_library(koraven_startup STATIC startup.cpp)
target_link_libraries(koraven_startup PUBLIC koraven_dialogs koraven_window)
