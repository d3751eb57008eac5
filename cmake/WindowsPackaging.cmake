# The Windows installer, made by cpack with NSIS (scripts/windows/package.sh): the programs, the
# DLLs and Qt plugins they load beside them, help.txt and the marker in the shared data folder,
# a Start-menu entry, the icon and an uninstaller.

# The folder that scripts/windows/package.sh fills with the Qt and MinGW DLLs and the Qt plugin
# folders (platforms, styles); installed beside the programs, where Windows and Qt look for them.
set(ZCV_WINDOWS_RUNTIME "" CACHE PATH "The DLLs and Qt plugin folders that the programs load")
if(ZCV_WINDOWS_RUNTIME)
    install(DIRECTORY ${ZCV_WINDOWS_RUNTIME}/ DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CPACK_GENERATOR NSIS)
# A 64-bit installer for 64-bit programs: it needs no 32-bit layer (WoW64, or Wine's wine32) and
# sees the 64-bit registry and Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PACKAGE_NAME ${ZCV_SETTINGS_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the owner of the Zelto-Control V Utility")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service utility for the Zelto-Control V moisture controller")
set(CPACK_PACKAGE_FILE_NAME ${ZCV_SETTINGS_NAME}-${PROJECT_VERSION}-setup)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zelto-Control V Utility")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${ZCV_SETTINGS_NAME})
# The Start-menu entry: the window, under the product's name.
set(CPACK_PACKAGE_EXECUTABLES ZeltoControlVUtility "Zelto-Control V Utility")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ${CMAKE_INSTALL_BINDIR})
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME "Zelto-Control V Utility ${PROJECT_VERSION}")
set(CPACK_NSIS_PACKAGE_NAME "Zelto-Control V Utility ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${ZCV_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${ZCV_WINDOWS_ICON})
set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\\\ZeltoControlVUtility.exe")
# A second install replaces the first instead of lying over it.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
