/*
 * Answers the windows a GUI opens during a test from a queue of scripted callbacks, and keeps the
 * test's settings and files apart from the user's. An application-wide event filter notices a
 * window being shown and queues a response, which logs the window and runs the next answer in
 * order. If the watchdog expires first, a repeating sweep closes visible windows instead.
 * PrepareApplication has to run before the QApplication is constructed, while a WindowScript needs
 * that object to exist.
 */
#include "GuiTestSupport.h"

#include "app/ConvertForm.h"
#include "app/QtUserInterface.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

namespace genioconv::testing {

WindowScript::WindowScript(int watchdogSeconds) {
    qApp->installEventFilter(this);
    Watchdog.setSingleShot(true);
    Watchdog.setInterval(watchdogSeconds * 1000);
    connect(&Watchdog, &QTimer::timeout, this, [this]() {
        Fired = true;
        Seen.append(QStringLiteral("Watchdog"));
        // The sweep repeats because closing one window can let the code under test open another.
        Sweeper.start();
    });
    Sweeper.setInterval(50);
    connect(&Sweeper, &QTimer::timeout, this, []() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        }
    });
    Watchdog.start();
}

WindowScript::~WindowScript() {
    qApp->removeEventFilter(this);
}

WindowScript& WindowScript::Then(Answer answer) {
    Answers.push_back(std::move(answer));
    return *this;
}

bool WindowScript::eventFilter(QObject* watched, QEvent* event) {
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // must not use up an answer.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Popups and tooltips are windows too, but their types differ, so an opened menu takes no
        // answer.
        if (widget && widget->isWindow() &&
            (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)) {
            // The event arrives while the window is still being shown, so the answer waits for the
            // event loop; the QPointer turns null if the window is destroyed meanwhile.
            const QPointer<QWidget> window(widget);
            QTimer::singleShot(0, this, [this, window]() { Respond(window); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowScript::Respond(const QPointer<QWidget>& window) {
    if (!window || !window->isVisible())
        return;
    Seen.append(Describe(window));
    if (Fired)
        return;
    // With no answer left, the window is logged a second time as unanswered and closed, so a modal
    // loop cannot hang the test.
    if (Answers.empty()) {
        Seen.append(QStringLiteral("Unanswered: ") + Describe(window));
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else
            window->close();
        return;
    }
    // Taken off the queue before it runs, since an answer may open a nested dialog that re-enters
    // here and needs the next one.
    Answer answer = std::move(Answers.front());
    Answers.pop_front();
    answer(window);
}

QString Describe(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window))
        return box->windowTitle() + QStringLiteral(": ") + box->text();
    if (qobject_cast<QFileDialog*>(window))
        return QStringLiteral("File dialog: ") + window->windowTitle();
    if (qobject_cast<TConvertForm*>(window))
        return QStringLiteral("Main window");
    return window->windowTitle();
}

WindowScript::Answer Press(QMessageBox::StandardButton button) {
    return [button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        // A box without the requested button is rejected, as is any other dialog.
        if (box && box->button(button))
            box->button(button)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    };
}

WindowScript::Answer Reject() {
    return [](QWidget* window) {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    };
}

Scratch::Scratch() {
    Dir.setAutoRemove(true);
}

QString Scratch::Write(const QString& name, const std::string& text) {
    const QString path = Path(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
}

QString Scratch::Path(const QString& name) const {
    return Dir.filePath(name);
}

QByteArray Scratch::Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void PrepareApplication() {
    // Qt keeps the file dialog's last folder and history in the user's settings. A test run must
    // not start where a person last browsed (a dialog opened on /proc blocks reading /proc/kmsg),
    // nor leave its own folders behind, and what the program remembers (recent files, folders,
    // ticks) must start empty: each test program gets a settings folder of its own, removed at
    // the end.
    static QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Native dialogs would not appear as widgets the event filter can answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // No progress dialog waits to show.
    QtUserInterface::ProgressDelay = 0;
}

void ForgetSettings() {
    // Resolves under XDG_CONFIG_HOME on Unix, so PrepareApplication must come first or the user's
    // own settings are cleared.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("genioconv"),
              QStringLiteral("genioconv-gui"))
        .clear();
}

} // namespace genioconv::testing
