# Precompiled Qt headers. Nearly every file of ours parses the same Qt headers again; a group of
# targets that compile with the same options parses them once. GCC takes a precompiled header
# only when every macro defined on the command line for it is defined the same way for the file
# (-Winvalid-pch says when it is not), so each group shares one set of Qt modules, and the tests
# group by folder: Qt's test library defines the folder of each test.
option(ZCV_PCH "Precompile the Qt headers of each group of targets" ON)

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
