# The program icon on Windows: packaging/icon.svg rendered into an .ico (the sizes Explorer and
# the taskbar look for) and a resource file that links it into a program. Made when cmake
# configures, and again whenever the drawing changes. Needs rsvg-convert (librsvg2-bin) and
# icotool (icoutils).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(ZCV_WINDOWS_ICON ${CMAKE_BINARY_DIR}/packaging/ZeltoControlVUtility.ico)
set(ZCV_WINDOWS_ICON_RC ${CMAKE_BINARY_DIR}/packaging/ZeltoControlVUtility.rc)
set(zcv_icon_svg ${PROJECT_SOURCE_DIR}/packaging/icon.svg)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zcv_icon_svg})

if(NOT EXISTS ${ZCV_WINDOWS_ICON} OR ${zcv_icon_svg} IS_NEWER_THAN ${ZCV_WINDOWS_ICON})
    set(pngs)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/ico)
    foreach(size 16 24 32 48 64 256)
        set(png ${CMAKE_BINARY_DIR}/packaging/ico/${size}.png)
        execute_process(COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
                                ${zcv_icon_svg} COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND pngs ${png})
    endforeach()
    # The largest stored as PNG inside the .ico, as Windows expects of 256 x 256.
    list(POP_BACK pngs largest)
    execute_process(COMMAND ${ICOTOOL} --create --output=${ZCV_WINDOWS_ICON} ${pngs}
                            --raw=${largest} COMMAND_ERROR_IS_FATAL ANY)
endif()
# Written only when its text changes, so that a reconfigure does not rebuild the program.
file(CONFIGURE OUTPUT ${ZCV_WINDOWS_ICON_RC} CONTENT "IDI_ICON1 ICON \"${ZCV_WINDOWS_ICON}\"\n")
