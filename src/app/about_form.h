#pragma once

#include <QDialog>

namespace velkor {

/// The about box: name, version and purpose of the program, closed with OK.
class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);
};

} // namespace velkor
