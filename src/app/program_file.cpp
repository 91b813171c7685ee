#include "app/program_file.h"

#include "machine/file_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace velkor {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not
// one (overlong forms, surrogates and values above U+10FFFF count as invalid).
int utf8SequenceLength(const QByteArray& bytes, qsizetype i) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (next & 0x3Fu);
    }
    constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    const auto smallest = kSmallest[static_cast<std::size_t>(length)];
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

} // namespace

QString decodeProgramBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size()) {
        const int length = utf8SequenceLength(bytes, i);
        if (length == 0) {
            text.append(QChar(static_cast<unsigned char>(bytes[i])));
            ++i;
        } else {
            text.append(QString::fromUtf8(bytes.constData() + i, length));
            i += length;
        }
    }
    return text;
}

QStringList splitProgramLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

QByteArray encodeProgramLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes.append(line.toUtf8());
        bytes.append("\r\n");
    }
    return bytes;
}

bool readProgramFile(const QString& path, QStringList& lines, QString& error) {
    // A program is text of some kilobytes: a folder, a device such as
    // /dev/zero or a huge file is refused instead of read until memory runs out.
    constexpr qint64 kMaxProgramBytes = 16 << 20;
    if (const QFileInfo info(path); info.exists() && !info.isFile()) {
        error = QStringLiteral("Cannot open file \"%1\". It is not a regular file.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.read(kMaxProgramBytes + 1);
    if (bytes.size() > kMaxProgramBytes) {
        error = QStringLiteral("Cannot read file \"%1\". It is larger than 16 MiB.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    lines = splitProgramLines(decodeProgramBytes(bytes));
    return true;
}

bool writeProgramFile(const QString& path, const QStringList& lines, QString& error) {
    const QByteArray bytes = encodeProgramLines(lines);
    const std::error_code failure = saveFileContents(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (failure) {
        error = QStringLiteral("Cannot create file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), QString::fromStdString(failure.message()));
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
        if (row.event != event) continue;
        for (std::size_t k = 0; k < targets.size(); ++k) {
            if (row.hands[k] == Hand::Itself) continue;
            targets[k]->initialDir = folder;
            targets[k]->fileName = row.hands[k] == Hand::FolderAndFile ? path : QString();
        }
    }
}

StartFolders startFolders(const QString& appDir, const QString& examplesRelative,
                          const QString& homeDir) {
    const QDir examples(QDir(appDir).filePath(examplesRelative));
    if (examplesRelative.isEmpty() || !examples.exists()) return {appDir, appDir};
    return {examples.canonicalPath(), homeDir};
}

QString qtNameFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names.append(parts[i]);
    return names.join(QStringLiteral(";;"));
}

} // namespace velkor
