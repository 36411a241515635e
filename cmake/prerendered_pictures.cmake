# Pictures for a Qt without its Svg module: each SVG file of a resource file
# (.qrc) is rendered at build time (rsvg-convert, four times its size, sharp
# on screens of up to twice the usual density) into a PNG of the same name,
# and a resource file of the same name lists the PNGs under the same prefix.
#   koraven_prerendered_pictures(TARGET QRC)
# compiles the generated resource file into TARGET, in place of QRC.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(koraven_prerendered_pictures target qrc)
    get_filename_component(qrc_name ${qrc} NAME)
    get_filename_component(qrc_folder ${qrc} DIRECTORY)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/prerendered)
    file(READ ${qrc} text)
    string(REGEX MATCH "prefix=\"[^\"]*\"" prefix "${text}")
    string(REGEX MATCHALL "<file alias=\"[^\"]*\">[^<]*</file>" entries "${text}")
    set(files)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "<file alias=\"([^\"]*)\\.svg\">([^<]*)</file>" "\\1;\\2" parts
               "${entry}")
        list(GET parts 0 name)
        list(GET parts 1 source)
        set(png ${out}/${name}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
            COMMAND ${RSVG_CONVERT} --zoom 4 -o ${png} ${qrc_folder}/${source}
            DEPENDS ${qrc_folder}/${source} VERBATIM)
        string(APPEND files "    <file alias=\"${name}.png\">${name}.png</file>\n")
    endforeach()
    file(WRITE ${out}/${qrc_name}.in
         "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource ${prefix}>\n${files}  </qresource>\n</RCC>\n")
    configure_file(${out}/${qrc_name}.in ${out}/${qrc_name} COPYONLY)
    # rcc runs once the PNGs are made: they are the outputs above.
    qt6_add_resources(compiled ${out}/${qrc_name})
    target_sources(${target} PRIVATE ${compiled})
endfunction()
