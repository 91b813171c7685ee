#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace velkor {

class RamAddressProbe;
class RamTableModel;
class TMainForm;

/// Tools > RAM view: the 8 kB store of a U6264B chosen among those on the
/// board, as a hex dump (address, 16 bytes, text) with the last written
/// address marked, and beside each row the CPU address that reaches it when
/// the board decodes the chip. While open it follows the board on a short timer, which
/// fires inside the run loop's event slices; only rows that changed are
/// repainted, and a closed view costs nothing. Cells can be edited while no
/// program runs; Load and Save move the whole store as a raw 8192-byte file.
/// Every change goes through the board simulation.
class RamViewWindow : public QDialog {
    Q_OBJECT
  public:
    /// How often an open view looks at the board.
    static constexpr int kRefreshMs = 100;

    /// Adds Tools > RAM view to the form's menu.
    explicit RamViewWindow(TMainForm& form);
    ~RamViewWindow() override;

    /// Board index of the chip shown, -1 when the board holds no U6264B.
    int chip() const;
    /// Brings the view up to the board: the chooser, changed rows, the mark of
    /// the last write and whether cells may be edited.
    void refresh();
    /// Load... without its dialog: the file must be a raw image of exactly
    /// 8192 bytes; anything else is refused with a message and changes nothing.
    bool loadFrom(const QString& path);
    /// Save... without its dialog. False (after a message) when it failed.
    bool saveTo(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void fillChooser();
    bool writeCell(int address, std::uint8_t value);
    void load();
    void save();

    TMainForm& m_form;
    QComboBox* m_chooser = nullptr;
    QLabel* m_empty = nullptr;
    QTableView* m_table = nullptr;
    RamTableModel* m_model = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_save = nullptr;
    QTimer* m_timer = nullptr;
    std::vector<std::pair<int, int>> m_listed; ///< (chip index, column) in the chooser
    std::unique_ptr<RamAddressProbe> m_decode;
};

} // namespace velkor
