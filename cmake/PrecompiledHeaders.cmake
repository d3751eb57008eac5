# Precompiled Qt headers. Nearly every file of ours parses the same Qt headers again; a group of
# targets that compile with the same options parses them once. GCC takes a precompiled header
# only when every macro defined on the command line for it is defined the same way for the file
# (-Winvalid-pch says when it is not), so each group shares one set of Qt modules.
option(ZCV_PCH "Precompile the Qt headers of each group of targets" ON)

# Qt's test library defines each test's build and source folder for QFINDTESTDATA, which no test
# here uses; without them, all tests share one precompiled header instead of one per folder.
if(ZCV_PCH AND TARGET Qt6::Test)
    get_target_property(ZCV_TEST_DEFINITIONS Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER ZCV_TEST_DEFINITIONS EXCLUDE REGEX "^QT_TESTCASE_")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS
                                               "${ZCV_TEST_DEFINITIONS}")
endif()

set(ZCV_PCH_CORE
    <QByteArray> <QByteArrayView> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QMap>
    <QObject> <QString> <QStringList>)
set(ZCV_PCH_WIDGETS ${ZCV_PCH_CORE}
    <QComboBox> <QGroupBox> <QLabel> <QLineEdit> <QListWidget> <QPushButton> <QRadioButton>
    <QWidget>)
set(ZCV_PCH_TEST ${ZCV_PCH_CORE} <QElapsedTimer> <QProcess> <QTemporaryDir> <QTest>)
set(ZCV_PCH_WIDGETS_TEST ${ZCV_PCH_WIDGETS} <QElapsedTimer> <QTemporaryDir> <QTest>)

# zcv_precompile_headers(TARGET LIST): TARGET compiles the headers of the variable LIST once.
function(zcv_precompile_headers target list)
    if(ZCV_PCH)
        target_precompile_headers(${target} PRIVATE ${${list}})
    endif()
endfunction()

# zcv_reuse_headers(TARGET OWNER): TARGET takes OWNER's precompiled headers.
function(zcv_reuse_headers target owner)
    if(ZCV_PCH)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()
