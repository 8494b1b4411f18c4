// The output file name dialog of a command-line run that named its output: the user may change
// the bare file name; the folder and the extension of the given name stay as they were.
#pragma once

#include "convert/OutputName.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace genioconv {

// The question of the output file name window before an existing file is replaced: "... already
// exists. Overwrite file?", OK and Cancel, Cancel the default; the button pressed.
int AskOverwrite(QWidget* parent, const std::string& fileName);

class TOutputFileNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TOutputFileNameForm(QWidget* parent = nullptr);

    // In: the proposed output name. Out, after OK: the full name to save to.
    std::string FileName;
    // The files being converted: never saved over.
    std::vector<std::string> Inputs;
    // The question before an existing file is replaced: the run's own, when the run shows the
    // window; else the window's own box.
    std::function<bool(const std::string&)> ConfirmReplace;

    QLabel* lblHeader;
    QLabel* lblFileName;
    QLineEdit* edtFileName;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Splits FileName and puts its bare name into the edit; runs each time the dialog is shown.
    void FormShow();

public slots:
    // Puts folder and extension back around the edit's text; refuses an input or a 12d ASCII
    // file at once (a box naming it); asks, naming it, before an existing file is replaced, and
    // stays open unless the user agrees. An empty name, or one with a folder
    // separator, is refused with a box, and the dialog stays open.
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    FileNameParts Parts;
};

} // namespace genioconv
