// The model selection dialog on its own: layout, how its items are drawn, All, None and the ways
// it closes.
#include "app/dialogs/ModelSelection.h"

#include "GuiTestSupport.h"
#include "app/widgets/PlanPreview.h"
#include "convert/UserInterface.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QtTest>
#include <algorithm>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

// Pixel counts for one rectangle of a grabbed image. The counts overlap: a pure red pixel (255, 0,
// 0) adds to both Reddish and Any, so they are compared between items and not added up.
struct Ink {
    int Reddish = 0; // clearly red pixels
    int Any = 0;     // pixels that are not white
    int Highlight = 0;
};

// Visits each pixel of the rectangle once. QRect's bottom() and right() are the last row and
// column inside it (top 0 and height 19 give bottom 18), hence the <= in both loops. The rectangle
// is taken in the image's own pixels and must lie within it.
Ink InkIn(const QImage& image, const QRect& rect, const QColor& highlight) {
    Ink ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Nearly white still counts as white: (250, 250, 250) adds nothing, while (244, 255,
            // 255) counts as ink.
            if (c.red() < 245 || c.green() < 245 || c.blue() < 245)
                ++ink.Any;
            // Red has to stand out from both other channels, so grey and black text edges do not
            // count. A half blended red edge (255, 128, 128) leads by 127 and counts; a faint one
            // (255, 200, 200) leads by 55 and does not.
            if (c.red() > 150 && c.red() - c.green() > 80 && c.red() - c.blue() > 80)
                ++ink.Reddish;
            // An exact match, so a blend of the highlight with another colour is not counted here.
            if (c.rgb() == highlight.rgb())
                ++ink.Highlight;
        }
    }
    return ink;
}

} // namespace

// Qt Test runs the private slots one by one, and each builds dialogs of its own. Some show the
// form and drive it directly; those that need the dialog's result call exec() with a WindowScript
// prepared beforehand. The tests that open the plan call ForgetSettings first, because a size or
// split remembered from an earlier run would change what they measure.
class ModelSelectionTest : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls a static function of exactly this name before it constructs the
    // application, which is when PrepareApplication has to run.
    static void initMain() { PrepareApplication(); }

private slots:
    void layout();
    void colourValuesAndWeights();
    void itemsDrawnInTheirColoursOnWhite();
    void fixedItemHeight();
    void allNoneAndTickedCount();
    // Qt Test pairs this with howItCloses by the _data suffix and runs that test once for each
    // row.
    void howItCloses_data();
    void howItCloses();
    void escClearsTheFilterFirst();
    void hiddenTickedModelsAreCounted();
    void listAndPlanShareTheWidth();
    void opensWholeOnItsScreen();
    void sizePlaceAndSplitAreRemembered();
    void titleNamesTheFile();
    void theKeyboardStartsInTheListSoSpaceTicks();
};

// Checks the form as constructed, without showing it. The coordinates belong to the opening size
// of 658 by 372, so a change to the form's layout has to be matched here.
void ModelSelectionTest::layout() {
    TSelectModelsForm form;
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File"));
    // As laid out, and no smaller; it can be made larger.
    QCOMPARE(form.size(), QSize(658, 372));
    QCOMPARE(form.minimumSize(), QSize(658, 372));
    QVERIFY(form.maximumWidth() > 658 && form.maximumHeight() > 372);
    // The title bar offers neither a close button nor a system menu. A close that arrives some
    // other way is covered by howItCloses.
    QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(
        form.Label1->text(),
        QStringLiteral("Select the appropriate 12d models (layers) containing road strings. The model names "
                       "highlighted in red contain master alignment strings."));
    QVERIFY(form.Label1->wordWrap());

    const struct {
        QWidget* Control;
        QRect Geometry;
        // Compared for buttons only; the label's text is checked above, so its entry stays empty.
        QString Caption;
    } controls[] = {
        {form.Label1, {12, 10, 417, 33}, QString()},   {form.OKBtn, {572, 55, 75, 25}, "OK"},
        {form.CancelBtn, {572, 94, 75, 25}, "Cancel"}, {form.AllBtn, {12, 338, 75, 25}, "All"},
        {form.NoneBtn, {109, 338, 75, 25}, "None"},
    };
    for (const auto& control : controls) {
        QCOMPARE(control.Control->geometry(), control.Geometry);
        // The cast yields null for the label, which skips the caption check. text() returns a
        // copy, so removing the '&' leaves the button itself alone.
        if (auto* button = qobject_cast<QPushButton*>(control.Control))
            QCOMPARE(button->text().remove('&'), control.Caption); // with its mnemonic
    }
    // The list as laid out, its height cut to the last whole item.
    QCOMPARE(form.ModelsListBox->pos(), QPoint(12, 55));
    QCOMPARE(form.ModelsListBox->width(), 551);
    // An item is 19 high, so cutting the laid out 251 to whole items takes off less than 19:
    // heights from 233 to 251 pass.
    QVERIFY(form.ModelsListBox->height() <= 251 && form.ModelsListBox->height() > 251 - 19);
    QVERIFY(form.ModelsListBox->frameShadow() == QFrame::Sunken);

    // The wrapped label is whole in its box.
    const QRect needed = QFontMetrics(form.Label1->font())
                             .boundingRect(QRect(0, 0, 417, 1000), Qt::TextWordWrap, form.Label1->text());
    // The text was wrapped at the label's width of 417 in a box 1000 high, so the measured height
    // is what the text needs, not what the label grants. The label has 33.
    QVERIFY(needed.height() <= 33);

    QVERIFY(form.OKBtn->isDefault());
    // Follows the focus chain from the list until it comes round to the list again. The chain also
    // holds widgets that Tab skips, such as labels, and these are left out. The limit of ten ends
    // the walk if many more widgets than expected take the focus.
    QList<QWidget*> order{form.ModelsListBox};
    for (QWidget* widget = form.ModelsListBox->nextInFocusChain();
         widget != form.ModelsListBox && order.size() < 10; widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget != &form)
            order.append(widget);
    }
    // The filter comes last in the Tab order, after the four buttons.
    QCOMPARE(order, (QList<QWidget*>{form.ModelsListBox, form.OKBtn, form.CancelBtn, form.AllBtn,
                                     form.NoneBtn, form.FilterEdit}));
}

// Uses the static colour and font functions alone, so no form is built. A colour is a number with
// red in the lowest byte, the reverse of the usual RRGGBB notation.
void ModelSelectionTest::colourValuesAndWeights() {
    const QFont base;
    QCOMPARE(TSelectModelsForm::ItemColour(ModelColourAlignment), QColor(255, 0, 0));
    QCOMPARE(TSelectModelsForm::ItemColour(ModelColourPlain), QColor(0, 0, 0));
    // Red sits in the low byte, blue in the third.
    QCOMPARE(TSelectModelsForm::ItemColour(0xFF0000u), QColor(0, 0, 255));
    QVERIFY(TSelectModelsForm::ItemFont(base, ModelColourAlignment).bold());
    QVERIFY(!TSelectModelsForm::ItemFont(base, ModelColourPlain).bold());
    // Bold marks the alignment colour, not just any colour other than black: blue text keeps the
    // normal weight.
    QVERIFY(!TSelectModelsForm::ItemFont(base, 0xFF0000u).bold());
}

// Draws three items and judges them by counting pixels. The two models named Roads differ in
// colour alone, so a difference in their ink comes from the drawing and not from the text.
void ModelSelectionTest::itemsDrawnInTheirColoursOnWhite() {
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    form.AddModel(QStringLiteral("Roads"), ModelColourAlignment);
    form.AddModel(QStringLiteral("Roads"), ModelColourPlain);
    form.show();
    // The items are measured and grabbed only after the window is up and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ModelsListBox->setCurrentRow(1); // selected, yet drawn like the others
    // The list gives up the focus, so its selected row is drawn as in a list without focus.
    form.OKBtn->setFocus();

    // visualItemRect answers in viewport coordinates. Grabbing the viewport, not the whole list
    // with its frame, lets those rectangles index the image without an offset.
    const QImage image = form.ModelsListBox->viewport()->grab().toImage();
    const QColor highlight = form.ModelsListBox->palette().color(QPalette::Highlight);
    const auto row = [&](int index) {
        return form.ModelsListBox->visualItemRect(form.ModelsListBox->item(index));
    };
    const Ink kerbs = InkIn(image, row(0), highlight);
    const Ink redRoads = InkIn(image, row(1), highlight);
    const Ink blackRoads = InkIn(image, row(2), highlight);

    QVERIFY(kerbs.Any > 0);
    QCOMPARE(kerbs.Reddish, 0);
    QVERIFY(redRoads.Reddish > 0);
    QCOMPARE(blackRoads.Reddish, 0);
    // The same text in bold leaves more ink.
    QVERIFY(redRoads.Any > blackRoads.Any);
    // No selection colour, and white beside the text of the selected item.
    QCOMPARE(redRoads.Highlight, 0);
    // Ten pixels in from the right edge at mid height, well clear of a text as short as "Roads".
    QCOMPARE(image.pixelColor(row(1).right() - 10, row(1).center().y()), QColor(Qt::white));
    form.hide();
}

// Odd rows are alignments in bold and even rows are plain, so both weights must give the same
// height. Twenty items of 19 need 380 pixels, more than the list's 251, so items scrolled out of
// view are measured as well.
void ModelSelectionTest::fixedItemHeight() {
    TSelectModelsForm form;
    for (int i = 0; i < 20; ++i)
        form.AddModel(QStringLiteral("Model %1").arg(i), i % 2 ? ModelColourAlignment : ModelColourPlain);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 20; ++i)
        QCOMPARE(form.ModelsListBox->visualItemRect(form.ModelsListBox->item(i)).height(), 19);
    // The list shows a whole number of items.
    QCOMPARE(form.ModelsListBox->viewport()->height() % 19, 0);
    form.hide();
}

void ModelSelectionTest::allNoneAndTickedCount() {
    TSelectModelsForm form;
    for (const char* name : {"A", "B", "C"})
        form.AddModel(QString::fromLatin1(name), ModelColourPlain);
    QCOMPARE(form.TickedCount(), 0);
    // Ticks through the item itself, so the count has to follow the item's check state and not
    // just the dialog's own buttons.
    form.ModelsListBox->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(form.TickedCount(), 1);
    QVERIFY(form.IsTicked(1));
    QVERIFY(!form.IsTicked(0));
    form.AllBtn->click();
    QCOMPARE(form.TickedCount(), 3);
    form.NoneBtn->click();
    QCOMPARE(form.TickedCount(), 0);
    QVERIFY(!form.IsTicked(3)); // no such item
}

// The results are cast to int because exec() returns an int and QCOMPARE wants the same type on
// both sides.
void ModelSelectionTest::howItCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "OK" << int(QDialog::Accepted);
    QTest::newRow("Enter") << "Enter" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "Cancel" << int(QDialog::Rejected);
    QTest::newRow("closed by the window system") << "close" << int(QDialog::Rejected);
}

// exec() blocks, so the script is filled first and its answer runs from inside exec(). The answer
// may capture the locals by reference, since they outlive that call.
void ModelSelectionTest::howItCloses() {
    QFETCH(QString, how);
    QFETCH(int, result);
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    WindowScript script;
    script.Then([&](QWidget*) {
        if (how == "OK")
            form.OKBtn->click();
        else if (how == "Enter")
            QTest::keyClick(form.ModelsListBox, Qt::Key_Return);
        else if (how == "Cancel")
            form.CancelBtn->click();
        else
            form.close();
    });
    QCOMPARE(form.exec(), result);
    // The watchdog closes windows as well, which would also end in Rejected. Without this check
    // the rows that expect Rejected could pass although their own way of closing did nothing.
    QVERIFY(!script.WatchdogFired());
}

// The answer only notes what it sees, and the comparison follows after exec(). A QCOMPARE that
// failed inside the lambda would return from the lambda alone and leave the dialog open.
void ModelSelectionTest::escClearsTheFilterFirst() {
    TSelectModelsForm form;
    for (const char* name : {"Kerbs", "Road A", "Road B"})
        form.AddModel(QString::fromLatin1(name), ModelColourPlain);
    WindowScript script;
    script.Then([&](QWidget*) {
        form.FilterEdit->setFocus();
        // Typed in lower case, it has to match "Road A" and "Road B" but not "Kerbs", which gives
        // the "2 shown" expected below.
        QTest::keyClicks(form.FilterEdit, QStringLiteral("road"));
        script.Note(QStringLiteral("%1 shown").arg(form.VisibleCount()));
        // The first Esc clears the filter and leaves the dialog open.
        QTest::keyClick(form.FilterEdit, Qt::Key_Escape);
        script.Note(QStringLiteral("%1 shown, filter '%2', %3")
                        .arg(form.VisibleCount())
                        .arg(form.FilterEdit->text())
                        .arg(form.isVisible() ? "open" : "closed"));
        // The second cancels.
        QTest::keyClick(form.FilterEdit, Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QVERIFY(!script.WatchdogFired());
    // The script writes down the window's title before the answer adds its two notes, which fixes
    // this order.
    QCOMPARE(script.Seen, (QStringList{form.windowTitle(), "2 shown", "3 shown, filter '', open"}));
}

// Follows the line that counts ticked models the filter hides. The form is shown first because
// isVisible() stays false for a child of a hidden window.
void ModelSelectionTest::hiddenTickedModelsAreCounted() {
    TSelectModelsForm form;
    for (const char* name : {"Kerbs", "Road A", "Road B"})
        form.AddModel(QString::fromLatin1(name), ModelColourPlain);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Found by its object name, so renaming the label in the dialog breaks this lookup.
    auto* line = form.findChild<QLabel*>(QStringLiteral("HiddenTicksLabel"));
    QVERIFY2(line, "no line under the list for the ticked models the filter hides");
    const auto said = [&]() { return line->isVisible() ? line->text() : QStringLiteral("(nothing)"); };

    // Ticked models that are all in view need no remark.
    form.SetTicked(0, true);
    form.SetTicked(1, true);
    QCOMPARE(said(), QStringLiteral("(nothing)"));
    // "road" hides Kerbs, which is ticked and still converted.
    form.FilterEdit->setText(QStringLiteral("road"));
    QCOMPARE(said(), QStringLiteral("1 ticked model hidden by the filter is converted too"));
    // Ticks made while the filter stands count as they change.
    form.SetTicked(2, true);
    // The leading blank matters. " b" matches only "Road B", hiding the ticked Kerbs and Road A,
    // so the line says 2. A bare "b" would also match Kerbs and leave 1.
    form.FilterEdit->setText(QStringLiteral(" b"));
    QCOMPARE(said(), QStringLiteral("2 ticked models hidden by the filter are converted too"));
    // Unticking a model that is hidden updates the line too. Only Road A is then ticked and
    // hidden, and the wording returns to the singular.
    form.SetTicked(0, false);
    QCOMPARE(said(), QStringLiteral("1 ticked model hidden by the filter is converted too"));
    // Under the list, above All and None, and whole in the dialog.
    QVERIFY(line->geometry().top() >= form.ModelsListBox->geometry().bottom());
    QVERIFY(line->geometry().bottom() < form.AllBtn->geometry().top());
    // The width is tested with the singular text, which is the one showing at this point.
    QVERIFY(QFontMetrics(line->font()).horizontalAdvance(line->text()) <= line->width());
    form.FilterEdit->clear();
    QCOMPARE(said(), QStringLiteral("(nothing)"));
    form.hide();
}

void ModelSelectionTest::listAndPlanShareTheWidth() {
    ForgetSettings();
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    // This text is read back through ContentsRole at the end of the test, to measure whether it
    // fits in its row.
    form.SetModelContents(0, QStringLiteral("3 point strings, 1 alignment, 1 super alignment"));
    form.ShowPlan();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* split = form.findChild<QSplitter*>();
    QVERIFY2(split, "no splitter between the list and the plan");
    // The plan opens tall enough to be of use, as tall as the screen allows up to its opening height.
    const int screenHeight = form.screen()->availableGeometry().height();
    // On a screen with 1080 usable pixels the plan needs 450; with 480 usable pixels it needs 420,
    // the 60 being left for the rest of the window.
    QVERIFY2(form.Plan->height() >= std::min(450, screenHeight - 60),
             qPrintable(QString::number(form.Plan->height())));

    // Widening the dialog widens both the list and the plan.
    const int list = form.ModelsListBox->width();
    const int plan = form.Plan->width();
    form.resize(form.width() + 400, form.height());
    // Lets pending layout events run, so that the widths read next are the new ones.
    QTest::qWait(0);
    QVERIFY2(form.ModelsListBox->width() >= list + 100,
             qPrintable(QString::number(form.ModelsListBox->width())));
    QVERIFY2(form.Plan->width() >= plan + 100, qPrintable(QString::number(form.Plan->width())));
    // The two gains add up to exactly the 400 added, so nothing else in the window may take a
    // share of it.
    QCOMPARE(form.ModelsListBox->width() - list + form.Plan->width() - plan, 400);

    // Moving the splitter gives the list what the plan gives up; the buttons stay right of the list.
    const QList<int> sizes = split->sizes();
    // The total stays the same, so the splitter has no reason to scale the two values. The check
    // below fails if a minimum width of the plan stops the move.
    split->setSizes({sizes[0] + 150, sizes[1] - 150});
    QTest::qWait(0);
    QCOMPARE(split->sizes()[0], sizes[0] + 150);
    QVERIFY(form.OKBtn->geometry().left() > form.ModelsListBox->geometry().right());
    // The button and the plan lie on different sides of the splitter, so both edges are mapped to
    // the form before they are compared.
    QVERIFY(form.OKBtn->mapTo(&form, QPoint(form.OKBtn->width(), 0)).x() <
            form.Plan->mapTo(&form, QPoint(0, 0)).x());
    // The list's row now has room for the whole of what the model holds.
    QVERIFY(QFontMetrics(form.ModelsListBox->font())
                .horizontalAdvance(
                    form.ModelsListBox->item(0)->data(TSelectModelsForm::ContentsRole).toString()) <
            form.ModelsListBox->viewport()->width() / 2);
    form.hide();
}

void ModelSelectionTest::opensWholeOnItsScreen() {
    ForgetSettings();
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    form.ShowPlan();
    // Laid out larger than the screen, as at a large scale on a small screen.
    form.resize(4000, 3000);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    // frameGeometry() includes the window frame, so a title bar pushed off the screen fails the
    // test even where the contents would fit.
    QVERIFY2(area.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2 at %3, %4 on a screen of %5 x %6")
                            .arg(form.frameGeometry().width())
                            .arg(form.frameGeometry().height())
                            .arg(form.frameGeometry().x())
                            .arg(form.frameGeometry().y())
                            .arg(area.width())
                            .arg(area.height())));
    // The list keeps its whole width; the plan has what is left.
    QVERIFY(form.ModelsListBox->width() >= 551);
    // However little room is left, the plan has to keep a usable strip.
    QVERIFY(form.Plan->width() >= 80);
    form.hide();
}

void ModelSelectionTest::sizePlaceAndSplitAreRemembered() {
    ForgetSettings();
    // Filled by the answer while the first dialog is open, and kept outside its block to be
    // compared with the second dialog.
    QRect geometry;
    QList<int> sizes;
    {
        // The block destroys the first form before the second is built, so the second can only
        // learn the size and split from what was stored.
        TSelectModelsForm form;
        form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
        form.ShowPlan();
        WindowScript script;
        script.Then([&](QWidget*) {
            form.setGeometry(QRect(QPoint(10, 40), QSize(780, 480)));
            auto* split = form.findChild<QSplitter*>();
            // Gives the list's side 680 and the plan the remainder, keeping the total. With sizes
            // of 500 and 275, for example, the plan would get 95.
            split->setSizes({680, split->sizes()[0] + split->sizes()[1] - 680});
            QTest::qWait(0);
            // Read back after the events have run, because the window or the splitter may settle
            // on other values than those asked for.
            geometry = form.geometry();
            sizes = split->sizes();
            form.OKBtn->click();
        });
        form.exec();
        QVERIFY(!script.WatchdogFired());
    }
    TSelectModelsForm again;
    again.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    again.ShowPlan();
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), geometry);
    auto* split = again.findChild<QSplitter*>();
    QVERIFY(split);
    QCOMPARE(split->sizes(), sizes);
    again.hide();
}

void ModelSelectionTest::titleNamesTheFile() {
    TSelectModelsForm form;
    // The index counts from zero, so 1 of 3 appears as "(2 of 3)". Only the file's name is shown,
    // not its folder.
    form.SetInputFile(QStringLiteral("/data/Stra\u00DFe/site2.12da"), 1, 3);
    QCOMPARE(form.windowTitle(), QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File "
                                                "\u2013 site2.12da (2 of 3)"));
    // A second call replaces the earlier name instead of adding to it, and without an index and a
    // count the brackets are left out.
    form.SetInputFile(QStringLiteral("site.12da"));
    QCOMPARE(form.windowTitle(),
             QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File \u2013 site.12da"));
}

// The dialog opens with the keyboard in the list, on its first model (the plan beside it
// notwithstanding): the space bar ticks that model at once, and again unticks it.
void ModelSelectionTest::theKeyboardStartsInTheListSoSpaceTicks() {
    ForgetSettings();
    TSelectModelsForm form;
    form.AddModel(QStringLiteral("Kerbs"), ModelColourPlain);
    form.AddModel(QStringLiteral("Roads"), ModelColourAlignment);
    form.ShowPlan();
    form.show();
    // Waits for the window to be active, not merely exposed: focusWidget() is null as long as no
    // window of the application is active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ModelsListBox));
    // The keys go to whatever widget holds the focus, not to the list by name, so they arrive
    // where a user's keys would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(form.IsTicked(0));
    QCOMPARE(form.TickedCount(), 1);
    // Moves from Kerbs to Roads; the space bar then acts on the second model.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(form.IsTicked(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!form.IsTicked(1));
    form.hide();
}

// Supplies main(): it calls initMain, makes the application and runs the slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(ModelSelectionTest)
#include "ModelSelectionTest.moc"
