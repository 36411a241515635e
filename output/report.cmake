# The report engine, printing and the QR Code.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)

add_library(koraven_report STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/qr_code_widget.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_attributes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_engine.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_line.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_painter.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_parser.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_preview.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_symbol.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/report_variables.cpp
)
set_target_properties(koraven_report PROPERTIES AUTOMOC ON)
target_include_directories(koraven_report PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(koraven_report PRIVATE ${ZINT_INCLUDE_DIR})
target_link_libraries(koraven_report PUBLIC Qt6::Widgets Qt6::PrintSupport PRIVATE ${ZINT_LIBRARY})
