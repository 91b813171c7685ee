/*
 * Finds the menu bar's Tools menu by object name or creates it. A new menu goes before the Help
 * menu when one exists, and at the end otherwise. An existing non-empty menu gets a separator
 * first.
 */
#include "app/tools_menu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace velkor {

QMenu* toolsMenuGroup(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    auto* tools = bar->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
    if (tools == nullptr) {
        tools = new QMenu(QMenu::tr("&Tools"), bar);
        tools->setObjectName(QStringLiteral("ToolsMenu"));
        auto* help = bar->findChild<QMenu*>(QStringLiteral("HelpMenu"));
        bar->insertMenu(help != nullptr ? help->menuAction() : nullptr, tools);
    } else if (!tools->isEmpty()) {
        tools->addSeparator();
    }
    return tools;
}

} // namespace velkor
