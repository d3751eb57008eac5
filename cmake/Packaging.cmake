# Installation, and the Debian package that scripts/package.sh makes with cpack -G DEB (on
# Windows the installer, cmake/WindowsPackaging.cmake).
# Installed, the programs read help.txt from share/<package> and, because the package's marker
# lies beside it, keep each user's config.ini in the user's configuration folder
# (src/app/ProgramFiles.h).

set(zcv_programs ZeltoControlVUtility zcv)
if(TARGET zcv-sim)
    list(APPEND zcv_programs zcv-sim)
endif()
install(TARGETS ${zcv_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES src/gui/help.txt packaging/${ZCV_PACKAGE_MARKER}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${ZCV_PACKAGE_NAME})

if(WIN32)
    include(cmake/WindowsPackaging.cmake)
    return()
endif()

# ZCV_PACKAGE: also the man pages, the menu entry, the icons, the metainfo and the package's
# documents. Needs help2man, rsvg-convert (librsvg2-bin) and gzip.
option(ZCV_PACKAGE "Build and install what the Debian package holds besides the programs" OFF)
if(NOT ZCV_PACKAGE)
    return()
endif()

# The desktop entry's, the icon's and the metainfo's name. A reverse domain name, as AppStream
# asks; example.org stands until the owner names the domain of their own.
set(ZCV_APP_ID org.example.ZeltoControlVUtility CACHE STRING "AppStream and desktop entry id")
set(ZCV_MAINTAINER "Zelto-Control V Utility maintainers <zcv-maintainers@example.org>"
    CACHE STRING "The package's maintainer")

find_program(HELP2MAN help2man REQUIRED)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(ZCV_PACKAGE_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZCV_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)

# The changelog's latest entry must be this version; its date is the release date.
file(STRINGS ${ZCV_PACKAGE_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^${ZCV_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: the latest entry is not version ${PROJECT_VERSION}: "
                        "${changelog_head}")
endif()
file(STRINGS ${ZCV_PACKAGE_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: no date in ${changelog_trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
    message(FATAL_ERROR "packaging/changelog: no month in ${changelog_trailer}")
endif()
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
set(ZCV_RELEASE_DATE ${year}-${month}-${day})

configure_file(${ZCV_PACKAGE_DIR}/app.desktop.in ${ZCV_PACKAGE_OUT}/${ZCV_APP_ID}.desktop @ONLY)
configure_file(${ZCV_PACKAGE_DIR}/app.metainfo.xml.in
               ${ZCV_PACKAGE_OUT}/${ZCV_APP_ID}.metainfo.xml @ONLY)
configure_file(${ZCV_PACKAGE_DIR}/ZeltoControlVUtility.1.in
               ${ZCV_PACKAGE_OUT}/ZeltoControlVUtility.1 @ONLY)

# Man pages: zcv and zcv-sim from their --help, the window's written by hand. All gzipped
# without a time stamp, so that the same sources give the same files.
set(man_pages)
foreach(program zcv zcv-sim)
    if(program STREQUAL zcv)
        set(name "the Zelto-Control V utility on the command line")
    else()
        set(name "a virtual Zelto-Control V controller on a pseudo-terminal")
    endif()
    set(page ${ZCV_PACKAGE_OUT}/${program}.1)
    add_custom_command(
        OUTPUT ${page}.gz
        # Run by name, so that the usage lines show the name and not the build path.
        COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}"
                ${HELP2MAN} --no-info --section=1 "--name=${name}"
                # One word, so that help2man takes the program's name from the file.
                "--version-string=${PROJECT_VERSION}" --include=${ZCV_PACKAGE_DIR}/${program}.h2m
                --output=${page} $<TARGET_FILE_NAME:${program}>
        COMMAND ${GZIP} -9nf ${page}
        DEPENDS ${program} ${ZCV_PACKAGE_DIR}/${program}.h2m
        VERBATIM)
    list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_command(
    OUTPUT ${ZCV_PACKAGE_OUT}/ZeltoControlVUtility.1.gz
    COMMAND ${GZIP} -9nkf ${ZCV_PACKAGE_OUT}/ZeltoControlVUtility.1
    DEPENDS ${ZCV_PACKAGE_OUT}/ZeltoControlVUtility.1
    VERBATIM)
list(APPEND man_pages ${ZCV_PACKAGE_OUT}/ZeltoControlVUtility.1.gz)

# The icon: the drawing, and the sizes desktops look for rendered from it.
set(icon_sizes 16 22 24 32 48 64 128 256)
set(icons)
foreach(size ${icon_sizes})
    set(png ${ZCV_PACKAGE_OUT}/icons/${size}/${ZCV_APP_ID}.png)
    add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZCV_PACKAGE_OUT}/icons/${size}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
                ${ZCV_PACKAGE_DIR}/icon.svg
        DEPENDS ${ZCV_PACKAGE_DIR}/icon.svg
        VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_command(
    OUTPUT ${ZCV_PACKAGE_OUT}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${ZCV_PACKAGE_DIR}/changelog ${ZCV_PACKAGE_OUT}/changelog
    COMMAND ${GZIP} -9nf ${ZCV_PACKAGE_OUT}/changelog
    DEPENDS ${ZCV_PACKAGE_DIR}/changelog
    VERBATIM)

add_custom_target(zcv_package_files ALL DEPENDS ${man_pages} ${icons}
                                                ${ZCV_PACKAGE_OUT}/changelog.gz)

install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZCV_PACKAGE_DIR}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ZCV_APP_ID}.svg)
install(FILES ${ZCV_PACKAGE_OUT}/${ZCV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZCV_PACKAGE_OUT}/${ZCV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZCV_PACKAGE_DIR}/copyright ${ZCV_PACKAGE_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZCV_PACKAGE_NAME})
install(FILES ${ZCV_PACKAGE_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${ZCV_PACKAGE_NAME})

# The nightly site backup: its systemd units (templates, disabled until an instance is
# enabled) where Debian 12 keeps the units of packages, and the maintainer scripts that make its
# user.
set(ZCV_SYSTEMD_UNIT_DIR /lib/systemd/system CACHE PATH "Where the package's systemd units go")
install(FILES "${ZCV_PACKAGE_DIR}/systemd/zcv-site-backup@.service"
              "${ZCV_PACKAGE_DIR}/systemd/zcv-site-backup@.timer"
        DESTINATION ${ZCV_SYSTEMD_UNIT_DIR})

# After cpack's strip: the compiler's notes too, as Debian's own packages leave them out.
find_program(STRIP_PROGRAM strip REQUIRED)
install(CODE "
    foreach(program ZeltoControlVUtility zcv zcv-sim)
        execute_process(COMMAND ${STRIP_PROGRAM} --strip-unneeded --remove-section=.comment
            --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()")

# The package: lower-case name, the project's version, dependencies from dpkg-shlibdeps,
# stripped programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZCV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the owner of the Zelto-Control V Utility")
set(CPACK_PACKAGE_CONTACT ${ZCV_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${ZCV_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZCV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# adduser: the maintainer scripts make the site backup's user with it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
# git: the engine of a site's store (Store=git); without it the backups run and the store fails.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS git)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ZCV_PACKAGE_DIR}/postinst ${ZCV_PACKAGE_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "service utility for the Zelto-Control V moisture controller
The service utility for the Zelto-Control V, a controller that measures
moisture and doses water into concrete mixes. Over a serial line it backs up
and restores the controller's recipes and system parameters, downloads its
mix log, upgrades its firmware and turns backup files into readable reports.
Every unit of a plant can be backed up at once, every night by a systemd timer.

The package holds the desktop program ZeltoControlVUtility, the same jobs on
the command line (zcv) and a virtual controller on a pseudo-terminal
(zcv-sim) for trying the utility without hardware.")
include(CPack)
