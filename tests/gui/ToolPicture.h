#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

// Saves a tool's window as it is drawn to out as PNG; 1 after saying why when it cannot.
inline int saveToolPicture(QWidget& window, const QString& out)
{
    QCoreApplication::processEvents();
    // A palette of 256 colours keeps the picture in the repository small.
    const QImage picture = window.grab().toImage().convertToFormat(
        QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (!picture.save(out, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
