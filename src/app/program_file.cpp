/*
 * Bridges the Qt side to the program text reader and writer, converting QString paths and lines to
 * the std::string forms those take and their error text back. It also keeps the four file dialogs'
 * folders in step. handOverFolder looks up the finished file event in a table and updates the
 * other dialogs, while startFolders and examplesFolder choose where the dialogs open first.
 * qtNameFilter turns the dialogs' pipe-separated filters into Qt's form.
 */
#include "app/program_file.h"

#include "machine/program_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace velkor {

bool readProgramFile(const QString& path, QStringList& lines, QString& error) {
    std::vector<std::string> rows;
    std::string failure;
    // The path goes through QFile::encodeName into the local 8-bit encoding, and the failure text
    // is decoded the same way.
    if (!velkor::readProgramFile(QFile::encodeName(path).toStdString(), rows, failure)) {
        error = QString::fromLocal8Bit(failure);
        return false;
    }
    lines.clear();
    for (const std::string& row : rows)
        lines.append(QString::fromStdString(row));
    return true;
}

bool writeProgramFile(const QString& path, const QStringList& lines, QString& error) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<std::size_t>(lines.size()));
    // Each line is converted with toStdString, which yields UTF-8.
    for (const QString& line : lines)
        rows.push_back(line.toStdString());
    std::string failure;
    if (!velkor::writeProgramFile(QFile::encodeName(path).toStdString(), rows, failure)) {
        error = QString::fromLocal8Bit(failure);
        return false;
    }
    return true;
}

namespace {

// What each dialog gets after a file event.
enum class Hand { Itself, FolderAndFile, FolderOnly };

struct HandOverRow {
    FileEvent event;
    std::array<Hand, 4> hands; // OpenDialog, SaveDialog, OpenSchemaDialog, SaveSchemaDialog
};

// Each row gives, per dialog in the order of targets, what it receives after that event; the
// dialog that performed the event is left untouched. For example, after SchemeSave the scheme open
// dialog preselects the saved file, and both program dialogs get only the folder.
constexpr std::array kHandOver{
    HandOverRow{FileEvent::ProgramOpen,
                {Hand::Itself, Hand::FolderAndFile, Hand::FolderOnly, Hand::FolderOnly}},
    HandOverRow{FileEvent::ProgramSaveAs,
                {Hand::FolderAndFile, Hand::Itself, Hand::FolderOnly, Hand::FolderOnly}},
    HandOverRow{FileEvent::SchemeSave,
                {Hand::FolderOnly, Hand::FolderOnly, Hand::FolderAndFile, Hand::Itself}},
    HandOverRow{FileEvent::SchemeLoad,
                {Hand::FolderOnly, Hand::FolderOnly, Hand::Itself, Hand::FolderAndFile}},
};

} // namespace

void handOverFolder(FileDialogs& dialogs, FileEvent event, const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const std::array<FileDialogState*, 4> targets{&dialogs.OpenDialog, &dialogs.SaveDialog,
                                                  &dialogs.OpenSchemaDialog,
                                                  &dialogs.SaveSchemaDialog};
    for (const HandOverRow& row : kHandOver) {
        // Rows are searched rather than indexed by the enum, so an event with no row changes
        // nothing.
        if (row.event != event) continue;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (row.hands[k] == Hand::Itself) continue;
            targets[k]->initialDir = folder;
            // FolderOnly also clears any earlier preselected file, so a dialog never keeps
            // offering a file from an older folder.
            targets[k]->fileName = row.hands[k] == Hand::FolderAndFile ? path : QString();
        }
    }
}

StartFolders startFolders(const QString& appDir, const QString& examplesRelative,
                          const QString& homeDir) {
    const QDir examples(QDir(appDir).filePath(examplesRelative));
    // An empty relative path or a missing examples folder is taken as a build-tree run, and both
    // open and save dialogs start in appDir.
    if (examplesRelative.isEmpty() || !examples.exists()) return {appDir, appDir};
    // canonicalPath resolves the relative steps and links: appDir /usr/bin with
    // ../share/velkor/examples gives /usr/share/velkor/examples.
    return {examples.canonicalPath(), homeDir};
}

QString examplesFolder() {
    const QString appDir = QCoreApplication::applicationDirPath();
    const StartFolders installed =
        startFolders(appDir, QStringLiteral(VELKOR_EXAMPLES_FROM_BINDIR), QString());
    // startFolders returns appDir as the open folder when the installed examples are not found, so
    // a different result means they were found. The home folder is passed empty because only the
    // open folder is used.
    if (installed.open != appDir) return installed.open;
    return QStringLiteral(VELKOR_SOURCE_EXAMPLES_DIR);
}

QString qtNameFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList names;
    // Only even-index parts, the descriptions, are kept, and an unpaired trailing part is dropped:
    // "A (*.a)|*.a|B (*.b)|*.b" gives "A (*.a);;B (*.b)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names.append(parts[i]);
    return names.join(QStringLiteral(";;"));
}

} // namespace velkor
