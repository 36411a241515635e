# What the main window shows of a read.
add_library(koraven_display STATIC ${CMAKE_CURRENT_SOURCE_DIR}/result_display.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/report_values.cpp)
target_include_directories(koraven_display PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(koraven_display PUBLIC koraven_card)

find_package(JPEG REQUIRED)
add_library(koraven_jpeg STATIC ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_image.cpp)
target_include_directories(koraven_jpeg PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(koraven_jpeg PUBLIC Qt6::Gui JPEG::JPEG)

# The message by which any window reports a file it could not write.
add_library(koraven_file_message STATIC ${CMAKE_CURRENT_SOURCE_DIR}/file_error_message.cpp)
target_include_directories(koraven_file_message PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(koraven_file_message PUBLIC Qt6::Widgets)
