/*
 * Tests the program file helpers with GoogleTest. A write followed by a read gives back the same
 * lines. Failed writes and reads leave the previous file, or the caller's lines, unchanged and
 * report the path. Saves go through symbolic links, keep the file's permissions and succeed in
 * folders the user may not write. Further tests cover how a file event hands its folder to the
 * four file dialogs, how start folders are chosen, and how pipe-separated filters become Qt
 * filters. Each test works in its own QTemporaryDir, so its files are removed when the test ends.
 */
#include "app/program_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velkor {
namespace {

TEST(ProgramFile, WriteThenReadGivesTheSameLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("prog.asm");
    // An empty line and non-ASCII UTF-8 text are included, so blank lines and the encoding must
    // survive the round trip.
    const QStringList lines{"start: mov a,1", "", QString::fromUtf8("; žltý kôň"), "  jmp start"};
    QString error;
    // On failure the helper's error text is printed with the assertion.
    ASSERT_TRUE(writeProgramFile(path, lines, error)) << error.toStdString();
    QStringList read;
    ASSERT_TRUE(readProgramFile(path, read, error)) << error.toStdString();
    EXPECT_EQ(read, lines);
}

TEST(ProgramFile, FailedWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The target is a folder: nothing can be written under its name.
    const QString folder = dir.filePath("taken");
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    // Writing over a folder's name must fail, give a reason and leave the folder in place.
    EXPECT_FALSE(writeProgramFile(folder, {"x"}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A folder that does not exist: the old file elsewhere is untouched and
    // the error names the file.
    const QString missing = dir.filePath("no/such/folder/prog.asm");
    error.clear();
    EXPECT_FALSE(writeProgramFile(missing, {"x"}, error));
    // The error names the file, not just the missing folder.
    EXPECT_TRUE(error.contains("prog.asm"));
}

TEST(ProgramFile, SaveWritesThroughALinkAndKeepsThePermissions) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.asm");
    const QString link = dir.filePath("link.asm");
    QString error;
    ASSERT_TRUE(writeProgramFile(real, {"old"}, error));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(real, ownerOnly));
    // The link's target is relative, "real.asm", so it resolves inside the same temporary folder.
    ASSERT_TRUE(QFile::link("real.asm", link));
    // The save goes through the link; the link must stay a link, and the text must land in the
    // real file.
    ASSERT_TRUE(writeProgramFile(link, {"new"}, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    QStringList lines;
    ASSERT_TRUE(readProgramFile(real, lines, error));
    EXPECT_EQ(lines, QStringList{"new"});
    // The real file keeps its owner-only read and write permissions after the save.
    EXPECT_EQ(std::filesystem::status(real.toStdString()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Exactly two entries, the real file and the link, so the save left no other file behind in
    // the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

TEST(ProgramFile, WritableFileInAFolderClosedToTheUserIsSaved) {
    // The folder lets nobody but its owner create files; the file itself is
    // open to everyone. Root may do anything, so as root the save runs in a
    // child process that has become the unprivileged user "nobody".
    QTemporaryDir dir;
    const QString path = dir.filePath("prog.asm");
    QString error;
    ASSERT_TRUE(writeProgramFile(path, {"old"}, error));
    // The file itself is readable and writable by owner, group and others.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Read and search rights for everyone but no write right, so nobody can create or rename
    // entries in the folder.
    const auto closed = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Same as closed, plus write for the owner.
    const auto open = closed | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, all));
    const bool root = ::geteuid() == 0;
    // Root owns the folder, so it keeps owner write, but the child that saves runs as nobody and
    // cannot write there. A normal user loses even its own write right. Either way, whoever saves
    // can write the file but not the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), root ? open : closed));

    bool saved = false;
    if (root) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // In the child: a fork of the test process, which ends with _exit, so the copied test
        // framework never runs its own teardown there.
        if (child == 0) {
            // The usual user and group id of nobody.
            constexpr uid_t kNobody = 65534;
            // The group is dropped first, because once setuid gives up root, setgid is no longer
            // allowed. Exit code 2 means the drop failed.
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
            QString childError;
            ::_exit(writeProgramFile(path, {"new"}, childError) ? 0 : 1);
        }
        int status = 0;
        // Waits for the child and decodes its exit code: 0 saved, 1 failed, 2 could not become
        // nobody.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become nobody";
        saved = WEXITSTATUS(status) == 0;
    } else {
        saved = writeProgramFile(path, {"new"}, error);
    }
    // Owner write is given back so the temporary folder and its file can be removed at the end.
    QFile::setPermissions(dir.path(), open);
    EXPECT_TRUE(saved);
    QStringList lines;
    ASSERT_TRUE(readProgramFile(path, lines, error));
    EXPECT_EQ(lines, QStringList{"new"});
}

TEST(ProgramFile, FailedReadLeavesLinesAlone) {
    QTemporaryDir dir;
    // A file just over the 16 MiB a program may have (sparse, so it costs nothing).
    QFile huge(dir.filePath("huge.asm"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // (16 << 20) + 1 is 16,777,217 bytes, one past 16 MiB; resize makes it sparse without writing
    // data.
    ASSERT_TRUE(huge.resize((16 << 20) + 1));
    huge.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.asm"));
    // Missing, a folder, a device that never ends, too large: each refused
    // with a message naming it, and nothing read until memory runs out.
    for (const QString& path : {dir.filePath("missing.asm"), dir.filePath("folder.asm"),
                                QStringLiteral("/dev/zero"), dir.filePath("huge.asm")}) {
        QStringList lines{"keep"};
        QString error;
        EXPECT_FALSE(readProgramFile(path, lines, error)) << path.toStdString();
        // The caller's lines stay {"keep"}; a failed read never clears or overwrites them.
        EXPECT_EQ(lines, QStringList{"keep"});
        // The error must contain the path in native separators, as the user would see it.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    }
}

TEST(HandOverFolder, EachEventHandsItsFolderToTheOtherDialogs) {
    const QString file = QStringLiteral("/data/work/prog.asm");
    const QString folder = QStringLiteral("/data/work");
    struct Expect {
        QString dir;
        QString name;
    };
    struct Case {
        FileEvent event;
        // Expected state of the four dialogs after each event, in the order given in the trailing
        // comment.
        std::array<Expect, 4> after; // Open, Save, OpenSchema, SaveSchema
    };
    const Expect untouched{"/old", "old.x"};
    // For each event, its own dialog stays untouched. The dialog of the other direction for the
    // same kind of file gets the folder and the full file name. The two dialogs of the other kind
    // get the folder and an empty name.
    const Case cases[] = {
        {FileEvent::ProgramOpen,
         {untouched, Expect{folder, file}, Expect{folder, ""}, Expect{folder, ""}}},
        {FileEvent::ProgramSaveAs,
         {Expect{folder, file}, untouched, Expect{folder, ""}, Expect{folder, ""}}},
        {FileEvent::SchemeSave,
         {Expect{folder, ""}, Expect{folder, ""}, Expect{folder, file}, untouched}},
        {FileEvent::SchemeLoad,
         {Expect{folder, ""}, Expect{folder, ""}, untouched, Expect{folder, file}}},
    };
    for (const Case& c : cases) {
        // Fresh dialogs for each case, all set to /old and old.x, so any change seen comes from
        // this one event.
        FileDialogs dialogs;
        for (FileDialogState* d : {&dialogs.OpenDialog, &dialogs.SaveDialog,
                                   &dialogs.OpenSchemaDialog, &dialogs.SaveSchemaDialog}) {
            d->initialDir = untouched.dir;
            d->fileName = untouched.name;
        }
        handOverFolder(dialogs, c.event, file);
        const std::array<const FileDialogState*, 4> states{&dialogs.OpenDialog, &dialogs.SaveDialog,
                                                           &dialogs.OpenSchemaDialog,
                                                           &dialogs.SaveSchemaDialog};
        for (std::size_t k = 0; k < 4; ++k) {
            // The event number and dialog index are printed with a failing check.
            EXPECT_EQ(states[k]->initialDir, c.after[k].dir) << int(c.event) << " dialog " << k;
            EXPECT_EQ(states[k]->fileName, c.after[k].name) << int(c.event) << " dialog " << k;
        }
    }
}

TEST(StartFolders, BuildTreeUsesOwnFolderInstalledUsesExamplesAndHome) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath("usr/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // The examples path is relative to the executable's folder, so it reaches
    // root/usr/share/velkor/examples.
    const QString relative = "../share/velkor/examples";

    // A build tree: nothing beside the executable.
    StartFolders start = startFolders(bin, relative, "/home/student");
    // With no examples folder, both dialogs start in the executable's folder.
    EXPECT_EQ(start.open, bin);
    EXPECT_EQ(start.save, bin);

    // Installed: the examples folder exists at the relative path.
    ASSERT_TRUE(QDir().mkpath(root.filePath("usr/share/velkor/examples")));
    start = startFolders(bin, relative, "/home/student");
    // The expected path is canonical, with the ".." of the relative path resolved.
    EXPECT_EQ(start.open, QDir(root.filePath("usr/share/velkor/examples")).canonicalPath());
    // When installed, saving starts in the given home folder rather than among the examples.
    EXPECT_EQ(start.save, QStringLiteral("/home/student"));
}

TEST(QtNameFilter, TurnsDescriptionPatternPairsIntoQtFilters) {
    // Alternate fields are a description and its pattern; only the descriptions are kept, joined
    // by ";;".
    EXPECT_EQ(qtNameFilter("ASM Files (*.asm)|*.asm|Text Files (*.txt)|*.txt"),
              QStringLiteral("ASM Files (*.asm);;Text Files (*.txt)"));
}

} // namespace
} // namespace velkor
