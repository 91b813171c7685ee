#pragma once

#include "app/program_file.h"
#include "session/program_files.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QSettings;

namespace velkor {

class InstructionSetWindow;
class SyntaxHighlighter;
class TMainForm;

/// The everyday comforts around the main window, kept out of the window
/// itself: keyboard shortcuts (which never take a key from a running
/// program), syntax colours and row numbers, recent files and remembered folders (kept in
/// `settings`), the instruction list, examples, board pictures and redo keys
/// for board edits. Everything is reached from the Tools menu.
class WindowComforts : public QObject {
    Q_OBJECT
  public:
    /// Files kept in each recent list.
    static constexpr int kRecentCount = 8;

    WindowComforts(TMainForm& form, QSettings& settings);
    ~WindowComforts() override;

    QStringList recentPrograms() const;
    QStringList recentSchemes() const;
    SyntaxHighlighter& highlighter() { return *m_highlighter; }
    /// The folder of the examples: the installed ones, else those of the source tree.
    static QString examplesFolder() { return velkor::examplesFolder(); }

    /// Tools > Open example...: File > Open started in the examples folder;
    /// a program with a board of the same name beside it loads that board too.
    void openExample();
    /// Tools > Save board picture... without its dialog (PNG, or SVG by name).
    bool saveBoardPictureTo(const QString& path);
    /// Tools > Save wiring list... without its dialog: every net with its
    /// contacts, as CSV. False when the file could not be written.
    bool saveWiringListTo(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToolsMenu();
    void addShortcuts();
    void restoreFolders();
    void remember(FileEvent event, const QString& path);
    void fillRecentPrograms(QMenu* menu);
    void fillRecentSchemes(QMenu* menu);
    void storeRecentPrograms();
    bool programRunning() const;
    void saveBoardPicture();
    void printBoard();
    void saveWiringList();

    TMainForm& m_form;
    QSettings& m_settings;
    SyntaxHighlighter* m_highlighter = nullptr;
    QPointer<InstructionSetWindow> m_instructions;
    RecentPrograms m_recentPrograms{kRecentCount}; ///< kept in `m_settings`
};

} // namespace velkor
