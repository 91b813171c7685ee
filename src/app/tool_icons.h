#pragma once

#include <QIcon>

namespace velkor {

/// The pictures of the tool bar's picture buttons.
enum class ToolPicture { Open, Save, Print, SetBreak, ClearBreak, ClearAllBreaks, Up, Down };

/// A small picture for a tool button, drawn on the fly.
QIcon toolIcon(ToolPicture picture);

} // namespace velkor
