// The yardstick for the launch benchmark: a plain Qt window of the main window's size, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1000, 690);
    window.show();
    return QApplication::exec();
}
