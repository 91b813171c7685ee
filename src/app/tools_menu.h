#pragma once

class QMainWindow;
class QMenu;

namespace velkor {

/// The window's Tools menu, between Options and Help, made when the window
/// has none yet. When it already holds items a separator goes in first, so
/// whatever the caller adds next is a group of its own.
QMenu* toolsMenuGroup(QMainWindow& window);

} // namespace velkor
