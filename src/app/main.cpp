#include "app/main_form.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(velkor::TMainForm::kTitle));
    try {
        velkor::TMainForm window;
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString::fromLatin1(velkor::TMainForm::kTitle),
                              QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
