/*
 * Shows and edits the store of a RAM chip on the board as a hex-dump table. RamTableModel keeps
 * its own copy of the bytes and compares it with the board's on each show, so it repaints only
 * changed rows and the moved last-write mark. RamViewWindow lists the board's RAM chips in a
 * chooser. Its refresh, run by a timer while the window is visible, pushes the chosen chip's
 * store, each row's CPU address and the edit permission into the model. Cell edits, Load and Save
 * all go through the form's board simulation, and each one that succeeds is followed by a refresh.
 */
#include "app/ram_view_window.h"

#include "app/main_form.h"
#include "app/tools_menu.h"
#include "board/diagnosis.h"
#include "board/ram_decode.h"
#include "board/ram_image.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace velkor {

namespace {

// Byte columns are 0 to kDumpBytesPerRow - 1, so the text column is the one just after them.
constexpr int kTextColumn = kDumpBytesPerRow;
const QColor kLastWriteColour(255, 215, 0);

// Converts to the file system's 8-bit encoding, so the std::string file functions can open names
// outside ASCII.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

/// The hex dump as a table: 512 rows of 16 byte cells and a text cell. It
/// shows its own copy of the store, so a refresh can tell which rows changed.
class RamTableModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    /// Writes an edited byte to the chip; false when it was not taken.
    std::function<bool(int address, std::uint8_t value)> write;
    // Set by the window's refresh. flags() reads it, so editing turns off while a program runs.
    bool editable = false;

    // An empty copy means no chip is shown, and the table has no rows at all.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || m_shown.empty() ? 0 : kDumpRows;
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kDumpBytesPerRow + 1;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || m_shown.empty()) return {};
        const int row = index.row();
        const int column = index.column();
        // With 16 bytes per row, row 2, column 3 is address 35. For the text column this formula
        // points at the next row's first byte, which is why the text column is excluded below.
        const int address = row * kDumpBytesPerRow + column;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (column == kTextColumn) return QString::fromLatin1(dumpText(m_shown, row).c_str());
            return QString::fromLatin1(
                dumpByte(m_shown[static_cast<std::size_t>(address)]).c_str());
        case Qt::BackgroundRole:
            // Only byte cells carry the mark. The text cell's computed address belongs to another
            // row.
            if (column != kTextColumn && address == m_lastWrite) return kLastWriteColour;
            return {};
        case Qt::TextAlignmentRole:
            return column == kTextColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignCenter);
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) {
            QString address = QString::fromLatin1(dumpAddress(section).c_str());
            const std::size_t row = static_cast<std::size_t>(section);
            // m_cpuRows is empty when no decode map exists, and negative entries mean that row has
            // no CPU address. An address such as 0xA5 is shown as " (0x00A5)".
            if (row < m_cpuRows.size() && m_cpuRows[row] >= 0)
                address += QStringLiteral(" (0x%1)").arg(
                    QString::number(m_cpuRows[row], 16).toUpper().rightJustified(4, u'0'));
            return address;
        }
        // Byte columns are headed by their hex digit, 0 to F.
        return section == kTextColumn ? QStringLiteral("Text")
                                      : QString::number(section, 16).toUpper();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (editable && index.isValid() && index.column() != kTextColumn) f |= Qt::ItemIsEditable;
        return f;
    }

    // Rejects other roles, cells that are not editable, a missing callback and text that does not
    // parse. The cell shows the new value only once writeCell's refresh hands the updated store
    // back to show().
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || !write) return false;
        const std::optional<std::uint8_t> byte =
            parseDumpByte(value.toString().toLatin1().toStdString());
        return byte && write(index.row() * kDumpBytesPerRow + index.column(), *byte);
    }

    /// Takes the store as it is now; only rows that changed are repainted.
    void show(const std::vector<std::uint8_t>& ram, int lastWrite) {
        // A size change (the first show, or switching to or from no chip) needs a full reset,
        // because rowCount depends on whether the copy is empty.
        if (ram.size() != m_shown.size()) {
            beginResetModel();
            m_shown = ram;
            m_lastWrite = lastWrite;
            endResetModel();
            return;
        }
        const std::vector<int> rows = changedDumpRows(m_shown, ram);
        // The copy is replaced before dataChanged is emitted, so data() already returns the new
        // bytes when views repaint.
        if (!rows.empty()) m_shown = ram;
        // Merges runs of consecutive changed rows into one signal each. For example, rows {3, 4,
        // 5, 9} emit the ranges 3-5 and 9-9.
        for (std::size_t i = 0; i < rows.size();) {
            std::size_t j = i;
            while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
                ++j;
            emit dataChanged(index(rows[i], 0), index(rows[j], kTextColumn));
            i = j + 1;
        }
        // Repaints just the background of the old and new marked cells. A -1 on either side has no
        // cell and is skipped.
        if (lastWrite != m_lastWrite) {
            const int before = m_lastWrite;
            m_lastWrite = lastWrite;
            for (int address : {before, lastWrite})
                if (address >= 0) {
                    const QModelIndex cell =
                        index(address / kDumpBytesPerRow, address % kDumpBytesPerRow);
                    emit dataChanged(cell, cell, {Qt::BackgroundRole});
                }
        }
    }

    /// Address of the marked cell, -1 for none.
    int lastWrite() const { return m_lastWrite; }

    /// The CPU address of the first cell of each row (-1 = none, empty = none at all).
    void showCpuRows(std::vector<int> rows) {
        // The timer calls this on every tick, so equal rows skip the header repaint.
        if (rows == m_cpuRows) return;
        m_cpuRows = std::move(rows);
        emit headerDataChanged(Qt::Vertical, 0, kDumpRows - 1);
    }

  private:
    std::vector<int> m_cpuRows;
    std::vector<std::uint8_t> m_shown;
    int m_lastWrite = -1;
};

RamViewWindow::RamViewWindow(TMainForm& form)
    : QDialog(&form), m_form(form), m_decode(std::make_unique<RamAddressProbe>()) {
    setObjectName(QStringLiteral("RamViewWindow"));
    setWindowTitle(tr("RAM view"));
    setModal(false);
    resize(720, 480);

    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("RamChooser"));
    m_load = new QPushButton(tr("Load..."), this);
    m_load->setObjectName(QStringLiteral("RamLoad"));
    m_save = new QPushButton(tr("Save..."), this);
    m_save->setObjectName(QStringLiteral("RamSave"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_chooser, 1);
    top->addWidget(m_load);
    top->addWidget(m_save);

    m_empty = new QLabel(tr("There is no U6264B on the board."), this);
    m_empty->setObjectName(QStringLiteral("RamEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_model = new RamTableModel(this);
    // Edits reach the board only through writeCell, which re-checks the run state because the
    // model's editable flag is only as fresh as the last refresh.
    m_model->write = [this](int address, std::uint8_t value) { return writeCell(address, value); };
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("RamTable"));
    m_table->setModel(m_model);
    m_table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height taken from the font avoids measuring every row.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 4);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RamStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_empty, 1);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_status);

    // A user's choice redraws at once. fillChooser blocks this signal while it rebuilds the list.
    connect(m_chooser, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_load, &QPushButton::clicked, this, &RamViewWindow::load);
    connect(m_save, &QPushButton::clicked, this, &RamViewWindow::save);

    // Runs only while the window is open (see showEvent and hideEvent).
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("RamRefresh"));
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &RamViewWindow::refresh);

    QAction* open = toolsMenuGroup(form)->addAction(tr("RAM view"));
    open->setObjectName(QStringLiteral("ToolsRamView"));
    open->setStatusTip(tr("Show and edit the content of a U6264B on the board"));
    connect(open, &QAction::triggered, this, [this] {
        show();
        raise();
        activateWindow();
    });
    // Sets the empty label, table and buttons to match the board before the window is first shown.
    refresh();
}

RamViewWindow::~RamViewWindow() = default;

// Returns -1 when the chooser has no current entry, as after it is cleared on a board without RAM
// chips.
int RamViewWindow::chip() const {
    const int entry = m_chooser->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(m_listed.size())) return -1;
    return m_listed[static_cast<std::size_t>(entry)].first;
}

void RamViewWindow::fillChooser() {
    const Board& board = m_form.boardSimulation().board();
    std::vector<std::pair<int, int>> chips;
    for (int index : ramChipIndices(board))
        chips.emplace_back(index, board.chips[static_cast<std::size_t>(index)].column);
    // An unchanged list leaves the chooser untouched, so timer ticks do not disturb the user's
    // choice.
    if (chips == m_listed) return;
    // The chip stays chosen while it stays on the board, wherever its slot moves.
    const int entry = m_chooser->currentIndex();
    // The chosen chip is recognised by its column, not its board index. If that column is gone,
    // the first chip is chosen.
    const int column = entry >= 0 && entry < static_cast<int>(m_listed.size())
                           ? m_listed[static_cast<std::size_t>(entry)].second
                           : -1;
    m_listed = std::move(chips);
    // Without blocking, clear, addItem and setCurrentIndex would emit currentIndexChanged and
    // re-enter refresh from inside refresh.
    const QSignalBlocker quiet(m_chooser);
    m_chooser->clear();
    int chosen = 0;
    for (std::size_t i = 0; i < m_listed.size(); ++i) {
        const PlacedChip& c = board.chips[static_cast<std::size_t>(m_listed[i].first)];
        m_chooser->addItem(QString::fromLatin1(chipName(c).c_str()));
        if (m_listed[i].second == column) chosen = static_cast<int>(i);
    }
    m_chooser->setCurrentIndex(m_listed.empty() ? -1 : chosen);
}

void RamViewWindow::refresh() {
    fillChooser();
    const int index = chip();
    // A non-zero runActive means a program is running. Saving stays allowed while it runs, but
    // Load and cell edits do not.
    const bool running = m_form.runActive() != 0;
    m_empty->setVisible(index < 0);
    m_table->setVisible(index >= 0);
    m_chooser->setEnabled(index >= 0);
    m_save->setEnabled(index >= 0);
    m_load->setEnabled(index >= 0 && !running);
    m_model->editable = index >= 0 && !running;
    if (index < 0) {
        // Passing an empty store makes show() reset the model to zero rows.
        m_model->show({}, -1);
        m_model->showCpuRows({});
        m_status->clear();
        return;
    }
    const PlacedChip& c = m_form.boardSimulation().board().chips[static_cast<std::size_t>(index)];
    m_model->show(c.chipRam, c.lastWrite);
    // Beside each row: the CPU address that reaches it, when the board decodes the chip.
    const std::optional<RamAddressMap>& map = m_decode->of(m_form.boardSimulation(), index);
    std::vector<int> cpuRows;
    if (map)
        for (int row = 0; row < kDumpRows; ++row)
            cpuRows.push_back(map->cpuAddress(row * kDumpBytesPerRow));
    m_model->showCpuRows(std::move(cpuRows));
    QString status =
        c.lastWrite < 0
            ? tr("No write yet.")
            : tr("Last write at %1 (marked).")
                  .arg(QString::number(c.lastWrite, 16).toUpper().rightJustified(4, u'0'));
    status += QLatin1Char(' ');
    status +=
        running ? tr("Read-only while a program runs.") : tr("Double-click a byte to change it.");
    // The range is stated only when the last byte lands at base + size - 1, that is, when the
    // mapping runs straight through. For example, with base 0x2000 and an 8192-byte store the text
    // reads 0x2000-0x3FFF.
    if (map && map->cpuAddress(kRamSize - 1) == map->base + kRamSize - 1)
        status += QLatin1Char(' ') +
                  tr("The CPU reaches it at 0x%1-0x%2.")
                      .arg(QString::number(map->base, 16).toUpper().rightJustified(4, u'0'))
                      .arg(QString::number(map->base + kRamSize - 1, 16).toUpper());
    m_status->setText(status);
}

bool RamViewWindow::writeCell(int address, std::uint8_t value) {
    if (m_form.runActive() != 0) return false;
    // A non-zero result from setRamByte means the board did not take the byte, and the cell keeps
    // its old value.
    if (m_form.boardSimulation().setRamByte(chip(), address, value) != 0) return false;
    refresh();
    return true;
}

bool RamViewWindow::loadFrom(const QString& path) {
    const int index = chip();
    if (index < 0 || m_form.runActive() != 0) return false;
    // A bad file reports through image.error, and the store is left as it was.
    const RamImage image = readRamImage(localPath(path));
    if (!image.error.empty()) {
        m_form.host().errorBox(QString::fromLatin1(TMainForm::kTitle),
                               QString::fromLocal8Bit(image.error.c_str()));
        return false;
    }
    m_form.boardSimulation().loadRam(index, image.bytes);
    refresh();
    return true;
}

// Reads the store straight from the board, so saving works even while a program runs.
bool RamViewWindow::saveTo(const QString& path) {
    const int index = chip();
    if (index < 0) return false;
    const std::string error = writeRamImage(
        localPath(path),
        m_form.boardSimulation().board().chips[static_cast<std::size_t>(index)].chipRam);
    if (!error.empty()) {
        m_form.host().errorBox(QString::fromLatin1(TMainForm::kTitle),
                               QString::fromLocal8Bit(error.c_str()));
        return false;
    }
    return true;
}

void RamViewWindow::load() {
    // Starts in the same folder as the form's schema open dialog.
    const QString path = QFileDialog::getOpenFileName(this, tr("Load RAM content"),
                                                      m_form.dialogs().OpenSchemaDialog.initialDir,
                                                      tr("RAM image (*.bin);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) loadFrom(path);
}

void RamViewWindow::save() {
    QString path = QFileDialog::getSaveFileName(this, tr("Save RAM content"),
                                                m_form.dialogs().SaveSchemaDialog.initialDir,
                                                tr("RAM image (*.bin);;All files (*)"));
    if (!path.isEmpty()) saveTo(path);
}

void RamViewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refreshes at once, so the first view is not one timer interval out of date.
    refresh();
    m_timer->start();
}

void RamViewWindow::hideEvent(QHideEvent* event) {
    // Stopping the timer on hide means a closed view does no work.
    m_timer->stop();
    QDialog::hideEvent(event);
}

} // namespace velkor
