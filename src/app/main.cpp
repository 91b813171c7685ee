/*
 * Program entry point. It answers --help and --version without a GUI. Otherwise it builds the main
 * form and the helpers that attach to it, then runs the Qt event loop. Locals are destroyed in
 * reverse order, so each helper goes before the window, and the settings outlive the comforts that
 * use them. A std::exception thrown while building or running ends the program with a message box
 * and exit code 1.
 */
#include "app/board_inspector.h"
#include "app/main_form.h"
#include "app/problems_window.h"
#include "app/ram_view_window.h"
#include "app/window_comforts.h"
#include "app/wire_hover.h"
#include "velkor/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr const char* kHelp =
    "usage: velkor [--help] [--version]\n"
    "\n"
    "Opens the Velkor window: an assembly editor, an emulated 8-bit CPU with its\n"
    "registers, stack and text display, and a breadboard of 74xx chips and an 8 kB\n"
    "RAM joined to the CPU's buses. Programs (*.asm) and boards (*.sch) are opened\n"
    "from the File menu and the board's Open button.\n"
    "\n"
    "Options:\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before the application object exists, so they need no display.
    for (int i = 1; i < argc; ++i) {
        // Each argument is checked in order and the first one that matches decides, so "--version
        // --help" prints only the version. Unknown arguments are left for QApplication.
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velkor %s\n", velkor::kVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(velkor::TMainForm::kTitle));
    QApplication::setApplicationVersion(QString::fromLatin1(velkor::kVersion));
    try {
        velkor::TMainForm window;
        // Recent files, folders and the editor's colours are kept per user.
        QSettings settings(QStringLiteral("Velkor"), QStringLiteral("Velkor"));
        velkor::WindowComforts comforts(window, settings);
        velkor::ProblemsWindow problems(window);
        velkor::RamViewWindow ram(window);
        velkor::BoardInspector inspector(window);
        velkor::WireHover wireHover(window);
        window.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        // The box has no parent because the try block's window has already been destroyed by the
        // time the handler runs. The message is decoded from the local 8-bit encoding.
        QMessageBox::critical(nullptr, QString::fromLatin1(velkor::TMainForm::kTitle),
                              QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
