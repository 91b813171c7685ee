#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velkor");
    QMainWindow window;
    window.setWindowTitle("Untitled - Velkor");
    window.setFixedSize(982, 704);
    window.show();
    return QApplication::exec();
}
