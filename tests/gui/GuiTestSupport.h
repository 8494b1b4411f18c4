// Helpers of the desktop program's tests: a script that answers the windows a test opens, and a
// scratch folder with the input files.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

class QWidget;

namespace genioconv::testing {

// Answers, in order, each window that appears while a test runs (message boxes, dialogs, the main
// window), and writes down what appeared. Each answer runs once its window is up; it may open
// further windows, which get the next answers. A window left without an answer is closed and
// noted. A watchdog closes every window of a test that runs far too long, so that no test hangs.
class WindowScript : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget* window)>;

    explicit WindowScript(int watchdogSeconds = 60);
    ~WindowScript() override;

    // The answer to the next window that appears.
    WindowScript& Then(Answer answer);

    // Each window as it appeared: a message box as "<title>: <text>", a file dialog as
    // "File dialog: <title>", the main window as "Main window", any other window by its title.
    // Answers may add their own notes with Note.
    QStringList Seen;
    void Note(const QString& note) { Seen.append(note); }

    bool WatchdogFired() const { return Fired; }
    bool AllAnswered() const { return Answers.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Respond(const QPointer<QWidget>& window);

    std::deque<Answer> Answers;
    QTimer Watchdog;
    QTimer Sweeper;
    bool Fired = false;
};

// How a window is written down in WindowScript::Seen.
QString Describe(QWidget* window);

// Answers that press a message box's button, or close a dialog as by its Cancel.
WindowScript::Answer Press(QMessageBox::StandardButton button);
WindowScript::Answer Reject();

// Input files of one test in a folder of its own, removed afterwards.
class Scratch {
public:
    Scratch();
    QString Write(const QString& name, const std::string& text);
    QString Path(const QString& name) const;
    static QByteArray Read(const QString& path);

private:
    QTemporaryDir Dir;
};

// A model of 3d strings, then a model with an alignment whose IP blocks are empty.
inline constexpr const char* TwoModels =
    "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n"
    "model \"Roads\"\n{\n string alignment {\n  name mc\n  hipdata {\n  }\n"
    "  vipdata {\n  }\n }\n}\n";
// Only strings that are never converted.
inline constexpr const char* NothingToConvert =
    "model \"Notes\"\n{\n string text {\n }\n string 4d {\n }\n}\n";
// A point whose second coordinate is no number.
inline constexpr const char* BadNumber =
    "model \"Kerbs\"\n{\n string 3d {\n  data {\n   1 two 3\n  }\n }\n}\n";

// Makes the tests run headless with Qt's own dialogs, the program's settings in a scratch folder
// and the progress dialog shown at once; called before the application is made.
void PrepareApplication();
// Clears what the program remembers (recent files, folders, ticks).
void ForgetSettings();

} // namespace genioconv::testing
