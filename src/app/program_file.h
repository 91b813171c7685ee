#pragma once

#include <QString>
#include <QStringList>

namespace velkor {

/// Reads a program file (see decodeProgramRows) into `lines`. On failure
/// returns false, leaves `lines` alone and puts a message for the user into
/// `error`.
bool readProgramFile(const QString& path, QStringList& lines, QString& error);

/// Writes a program file with saveFileContents: a failed save keeps the previous
/// file, a link is written through, the file keeps its permissions, and a
/// writable file in a folder closed to new files is written directly. On
/// failure returns false with a message for the user in `error`.
bool writeProgramFile(const QString& path, const QStringList& lines, QString& error);

/// A file dialog's lasting settings; the dialogs start where they last left off.
struct FileDialogState {
    QString filter;     ///< "Name (*.ext)|*.ext|..." pairs of description and pattern
    QString defaultExt; ///< appended to a typed name without extension
    QString initialDir; ///< folder the dialog opens in
    QString fileName;   ///< file preselected when it opens, may be empty
};

/// The four file dialogs of the main window.
struct FileDialogs {
    FileDialogState OpenDialog;
    FileDialogState SaveDialog;
    FileDialogState OpenSchemaDialog;
    FileDialogState SaveSchemaDialog;
};

/// A successful file operation after which the dialogs take over its folder.
enum class FileEvent { ProgramOpen, ProgramSaveAs, SchemeSave, SchemeLoad };

/// Hands the folder of `path` to the other dialogs after `event`: the dialog of
/// the other direction for the same kind of file also preselects the file, the
/// two dialogs of the other kind get the folder with no file.
void handOverFolder(FileDialogs& dialogs, FileEvent event, const QString& path);

/// Where the file dialogs start.
struct StartFolders {
    QString open; ///< the program and scheme open dialogs
    QString save; ///< the program and scheme save dialogs
};

/// The dialogs' start folders for a window whose executable lies in `appDir`.
/// Run from a build tree, all four start in `appDir`. Installed, with the
/// examples at `examplesRelative` from `appDir` (../share/velkor/examples),
/// the open dialogs start in the examples and the save dialogs in `homeDir`:
/// the executable's folder is then a system folder that holds no programs and
/// takes no files.
StartFolders startFolders(const QString& appDir, const QString& examplesRelative,
                          const QString& homeDir);

/// The folder of the examples: the installed ones beside the executable, else
/// those of the source tree.
QString examplesFolder();

/// A Qt name filter ("A (*.a);;B (*.b)") from a "description|pattern|..." filter.
QString qtNameFilter(const QString& filter);

} // namespace velkor
