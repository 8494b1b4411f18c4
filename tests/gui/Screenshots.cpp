// Shows each window of the desktop program with sample content and saves a picture of it:
//   genioconv-gui-screenshots FOLDER
// writes FOLDER/main-window.png, model-selection.png, output-file-name.png and progress.png. Run it under a
// display with a window manager (the pictures include the title bars when the screen can be read).
#include "app/ConvertForm.h"
#include "app/QtUserInterface.h"
#include "app/dialogs/ModelSelection.h"
#include "app/dialogs/SaveFileForm.h"
#include "convert/UserInterface.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>

using namespace genioconv;

namespace {

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Picture(QWidget* window, const QString& file) {
    window->show();
    window->raise();
    window->activateWindow();
    Wait(1500);
    QPixmap picture;
    const QRect frame = window->frameGeometry();
    if (QScreen* screen = window->screen())
        picture = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (picture.isNull() || picture.size() != frame.size())
        picture = window->grab();
    const bool saved = picture.save(file);
    std::printf("%s %dx%d%s\n", qPrintable(file), picture.width(), picture.height(),
                saved ? "" : " NOT SAVED");
    window->hide();
    Wait(200);
    return saved;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    bool ok = true;

    TOutputFileNameForm outputForm;
    TConvertForm convertForm(&outputForm);
    convertForm.FileNameEdit->setText(QStringLiteral("/home/designer/projects/bypass/bypass-design.12da"));
    ok = Picture(&convertForm, folder + "/main-window.png") && ok;

    TSelectModelsForm selection;
    const struct {
        const char* Name;
        std::uint32_t Colour;
        bool Ticked;
    } models[] = {
        {"Design Alignments", ModelColourAlignment, true}, {"Existing Kerbs", ModelColourPlain, false},
        {"Design Kerbs", ModelColourPlain, true},          {"Ramp Alignments", ModelColourAlignment, true},
        {"Survey Breaklines", ModelColourPlain, false},    {"Design Edges of Seal", ModelColourPlain, false},
        {"Drainage Inverts", ModelColourPlain, false},
    };
    for (const auto& model : models) {
        selection.AddModel(QString::fromLatin1(model.Name), model.Colour);
        if (model.Ticked)
            selection.ModelsListBox->item(selection.ModelsListBox->count() - 1)->setCheckState(Qt::Checked);
    }
    selection.ModelsListBox->setCurrentRow(0);
    ok = Picture(&selection, folder + "/model-selection.png") && ok;

    outputForm.FileName = "/home/designer/projects/bypass/out/bypass-design.mos";
    ok = Picture(&outputForm, folder + "/output-file-name.png") && ok;

    // A conversion that reports 45 % done after a long while, so that its dialog shows.
    QtUserInterface ui(convertForm);
    ui.ShowProgress(100'000, 1'000'000);
    QThread::msleep(1100);
    ui.ShowProgress(450'000, 1'000'000);
    ok = Picture(ui.ProgressDialog(), folder + "/progress.png") && ok;
    ui.ShowProgress(1'000'000, 1'000'000);
    return ok ? 0 : 1;
}
