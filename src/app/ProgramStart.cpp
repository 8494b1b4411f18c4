#include "app/ProgramStart.h"

#include "app/ConvertForm.h"
#include "app/WindowLook.h"
#include "app/dialogs/SaveFileForm.h"
#include "convert/FileIO.h"

#include <QApplication>
#include <QLineEdit>

namespace genioconv {

int ExitStatus(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Saved:
        return 0;
    case RunOutcome::Failed:
        return 1;
    case RunOutcome::NothingSaved:
    case RunOutcome::Cancelled:
    case RunOutcome::NotRun:
        return 2;
    }
    return 2;
}

int StartProgram(const std::vector<std::string>& arguments) {
    // The main window first, then the output file name dialog; both live until the program ends.
    TOutputFileNameForm outputFileNameForm;
    TConvertForm convertForm(&outputFileNameForm);

    if (!arguments.empty() && FileExists(arguments[0])) {
        convertForm.FileNameEdit->setText(FileNameToQString(arguments[0]));
        convertForm.BatchMode = true;
        if (arguments.size() > 1 && !arguments[1].empty())
            convertForm.CommandLineOutputName = arguments[1];
        convertForm.ConvertBtnClick();
        return ExitStatus(convertForm.LastRunOutcome());
    }

    // Interactive use; a first argument that names no file is dropped without a word.
    convertForm.show();
    return QApplication::exec();
}

} // namespace genioconv
