// genioconv-gui: the desktop program. Without arguments it opens its main window; given an
// existing .12da file it converts that file at once and ends (a second argument names the output).
#include "app/ProgramStart.h"
#include "app/WindowLook.h"

#include <QApplication>
#include <QStringList>
#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // QApplication sets the C library's locale from the environment; the numbers of the messages
    // keep the locale the program started with.
    const char* startLocale = std::setlocale(LC_NUMERIC, nullptr);
    const std::string numericLocale = startLocale ? startLocale : "C";

    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, numericLocale.c_str());

    // QApplication has taken its own options (-style, -platform ...) out of its arguments, which
    // on Windows it reads from the UTF-16 command line: main's argv there is in the ANSI code page.
    const QStringList qtArguments = QCoreApplication::arguments();
    std::vector<std::string> arguments;
    for (qsizetype k = 1; k < qtArguments.size(); ++k)
        arguments.push_back(genioconv::FileNameFromQString(qtArguments[k]));
    return genioconv::StartProgram(arguments);
}
