// The model selection on a screen that holds less than the dialog as laid out: the program runs
// at twice the scale (QT_SCALE_FACTOR=2, set for this test program), where the offscreen screen of
// 800 x 600 pixels is 400 x 300 of the dialog's own. It opens whole, its buttons on the screen.
#include "GuiTestSupport.h"
#include "app/dialogs/ModelSelection.h"
#include "app/widgets/PlanPreview.h"
#include "convert/UserInterface.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace genioconv;
using namespace genioconv::testing;

class ScaledScreenTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { PrepareApplication(); }
private slots:
    void initTestCase() { ForgetSettings(); }
    void modelSelectionOpensWholeWithItsButtons();
};

void ScaledScreenTest::modelSelectionOpensWholeWithItsButtons() {
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
    TSelectModelsForm form;
    for (const char* name : {"SURVEY KERBS", "DESIGN SUPERS", "ROADS"})
        form.AddModel(QString::fromLatin1(name), ModelColourPlain);
    form.ShowPlan();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50); // the second fitting, once the window has its frame
    const QRect area = form.screen()->availableGeometry();
    QVERIFY2(area.width() < 658 || area.height() < 372, "the screen holds the dialog as laid out");
    QVERIFY2(area.contains(form.frameGeometry()), qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                                                                 .arg(form.frameGeometry().width())
                                                                 .arg(form.frameGeometry().height())
                                                                 .arg(area.width())
                                                                 .arg(area.height())));
    // Every button whole inside the dialog, and so on the screen.
    for (const QPushButton* button : {form.OKBtn, form.CancelBtn, form.AllBtn, form.NoneBtn}) {
        const QRect inDialog(button->mapTo(&form, QPoint(0, 0)), button->size());
        QVERIFY2(form.rect().contains(inDialog) && button->isVisible(),
                 qPrintable(button->text() + QStringLiteral(" at %1, %2 in a dialog of %3 x %4")
                                                 .arg(inDialog.x())
                                                 .arg(inDialog.y())
                                                 .arg(form.width())
                                                 .arg(form.height())));
    }
    QVERIFY(form.ModelsListBox->height() > 0);
    form.hide();
}

QTEST_MAIN(ScaledScreenTest)
#include "ScaledScreenTest.moc"
