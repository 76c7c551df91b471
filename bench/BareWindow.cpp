// The yardstick of start-up and memory: a bare Qt Widgets window of the main window's size and
// caption, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Sorvane "));
    Window.setFixedSize(657, 365);
    Window.show();
    return QApplication::exec();
}
