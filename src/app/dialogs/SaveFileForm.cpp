/*
 * Runs a small fixed-size dialog that takes a proposed output path, lets the user edit only its
 * bare name and hands back the full path. The caller sets FileName and Inputs, and ConfirmReplace
 * if it has its own question, before showing the dialog; showing it splits FileName into Parts and
 * fills the edit. OK joins the typed name to the folder and extension kept in Parts, and accepts
 * only after two refusal checks and, for an existing file, an agreed replacement.
 */
#include "app/dialogs/SaveFileForm.h"

#include "app/WindowLook.h"
#include "convert/FileIO.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace genioconv {

namespace {

constexpr int FormCharacterHeight = 11;
constexpr int ControlCharacterHeight = 15;

} // namespace

TOutputFileNameForm::TOutputFileNameForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Specify output file name"));
    setFixedSize(540, 127);
    setSizeGripEnabled(false);
    setFont(DesignFont(FormCharacterHeight));

    lblHeader = new QLabel(
        QStringLiteral("Specify the name for the file containing the data from the selected models"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setGeometry(16, 13, 430, 16);

    lblFileName = new QLabel(QStringLiteral("File name:"), this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    lblFileName->setGeometry(16, 45, 62, 16);

    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setGeometry(88, 43, 433, 24);
    lblFileName->setBuddy(edtFileName);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(168, 88, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TOutputFileNameForm::btnOKClick);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(296, 88, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The Cancel button keeps the window's smaller font.
    const QFont controlFont =
        FitToControls(DesignFont(ControlCharacterHeight), {lblHeader, lblFileName, btnOK});
    for (QWidget* control : std::initializer_list<QWidget*>{lblHeader, lblFileName, edtFileName, btnOK})
        control->setFont(controlFont);

    setTabOrder(edtFileName, btnOK);
    setTabOrder(btnOK, btnCancel);
    edtFileName->setFocus();
}

int AskOverwrite(QWidget* parent, const std::string& fileName) {
    // The question names the file; Enter keeps it.
    QMessageBox confirm(QMessageBox::Question, QStringLiteral("Confirm"),
                        FileNameToQString(fileName) + QStringLiteral(" already exists. Overwrite file?"),
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
    // In the automatic format, a file name that looks like markup would be rendered instead of
    // shown as spelt.
    confirm.setTextFormat(Qt::PlainText);
    confirm.setDefaultButton(QMessageBox::Cancel);
    confirm.setEscapeButton(QMessageBox::Cancel);
    return confirm.exec();
}

// Parts keeps the folder and extension until the next showing, so each press of OK starts from the
// same pair, whatever was typed before.
void TOutputFileNameForm::FormShow() {
    Parts = SplitFileName(FileName);
    edtFileName->setText(FileNameToQString(Parts.Name));
}

void TOutputFileNameForm::btnOKClick() {
    const std::string typed = FileNameFromQString(edtFileName->text());
    // Null means the bare name is acceptable; otherwise the text says why not. The check needs the
    // typed part alone, before the folder and its separators are joined on.
    const char* refusal = OutputNameRefusal(typed);
    if (refusal) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromUtf8(refusal),
                        QMessageBox::Ok, this);
        box.exec();
        edtFileName->setFocus();
        edtFileName->selectAll();
        return; // stays open for another name
    }
    // The parts are joined with nothing between them, so a folder has to bring its closing
    // separator and an extension its dot.
    const std::string name = Parts.Folder + typed + Parts.Extension;
    // A name that may never be saved under is refused before anyone is asked to replace it.
    if (const std::string refusal = WhyNotSavedAs(name, Inputs); !refusal.empty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), FileNameToQString(refusal),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        edtFileName->setFocus();
        edtFileName->selectAll();
        return; // stays open for another name
    }
    // Set before the question, so a declined replacement leaves the new path here; it counts only
    // once the dialog is accepted, and the next OK builds it afresh from Parts.
    FileName = name;
    if (FileExists(FileName)) {
        if (ConfirmReplace) {
            if (!ConfirmReplace(FileName))
                return; // stays open for another name
        } else if (AskOverwrite(this, FileName) != QMessageBox::Ok) {
            return;
        }
    }
    accept();
}

void TOutputFileNameForm::showEvent(QShowEvent* event) {
    FormShow();
    // As the user starts typing, the name is replaced.
    edtFileName->setFocus();
    edtFileName->selectAll();
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

} // namespace genioconv
