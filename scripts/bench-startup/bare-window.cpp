// The yardstick of the start-up benchmark: a bare Qt Widgets window with a tab widget of four
// pages, the least a window like the utility's can cost.

#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget(&window);
    for (int i = 1; i <= 4; ++i) {
        tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(i));
    }
    window.setCentralWidget(tabs);
    window.resize(535, 520);
    window.show();
    return app.exec();
}
