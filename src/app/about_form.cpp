/*
 * Builds the modal About dialog in its constructor: a bold 20-pixel title, a version line filled
 * from the build's version string, a two-line description and an OK button, stacked in one
 * vertical layout. Every widget is parented to the dialog, so Qt deletes them along with it.
 */
#include "app/about_form.h"

#include "velkor/version.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velkor {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Velkor"), this);
    title->setObjectName(QStringLiteral("ProductName"));
    QFont titleFont(QStringLiteral("Liberation Sans"));
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* version =
        new QLabel(QStringLiteral("Version %1").arg(QLatin1String(velkor::kVersion)), this);
    version->setObjectName(QStringLiteral("Version"));
    layout->addWidget(version, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("A simulator of an 8-bit microprocessor\n"
                                           "with a breadboard of logic chips."),
                            this);
    text->setObjectName(QStringLiteral("Comments"));
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("OKButton"));
    // OK accepts and closes the dialog, so exec() returns Accepted; the dialog has no other way to
    // end but the window's close button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The fixed size constraint sizes the dialog to its layout's preferred size, so the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace velkor
