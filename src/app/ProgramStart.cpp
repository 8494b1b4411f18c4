#include "app/ProgramStart.h"

#include "app/ConvertForm.h"
#include "app/WindowLook.h"
#include "app/dialogs/SaveFileForm.h"
#include "convert/FileIO.h"

#include <QApplication>
#include <QLineEdit>

namespace genioconv {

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
        return DesktopExitStatus(convertForm.LastRunOutcome());
    }

    // Interactive use; a first argument that names no file is dropped without a word.
    convertForm.show();
    return QApplication::exec();
}

} // namespace genioconv
