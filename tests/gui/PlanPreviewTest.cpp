// The plan preview: the painter against hand-made drawings, and the widget over a small plan of two
// models (its pixels, the models shown, zoom, drag, fit, picking, builds that go stale).
#include "app/widgets/PlanPreview.h"

#include "GuiTestSupport.h"
#include "app/widgets/PlanPainter.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <memory>
#include <vector>

using namespace genioconv;
using namespace genioconv::testing;

namespace {

// Pixels the painter fills wholly in a colour match it to this much per channel.
constexpr int ColourTolerance = 12;
// A build of the fixture takes milliseconds; this only stops a broken build from hanging the test.
constexpr int BuildWaitMs = 30000;

const char* const SurveyModel = "Relev\xE9"; // Windows-1252, as the converter writes it
const QString SurveyModelText = QStringLiteral("Relev\u00E9");

// A survey ring (model "Relevé") round an alignment of two legs, east then north, with a tangent
// point at its start and one at its corner:
//   ring      (980, 1980) (1120, 1980) (1120, 2120) (980, 2120) back to the start
//   MC01      (1000, 2000) -> (1100, 2000) -> (1100, 2100), chainages 0, 100, 200
// Both models span 140 x 140 together; the alignment alone 100 x 100.
std::shared_ptr<const std::vector<PlanString>> Fixture() {
    auto strings = std::make_shared<std::vector<PlanString>>();
    PlanString ring;
    ring.Model = SurveyModel;
    ring.Name = "boundary";
    ring.Points = {{980, 1980}, {1120, 1980}, {1120, 2120}, {980, 2120}, {980, 1980}};
    strings->push_back(ring);
    PlanString road;
    road.Model = "Roads";
    road.Name = "MC01";
    road.Kind = PlanStringKind::Alignment;
    road.Points = {{1000, 2000}, {1100, 2000}, {1100, 2100}};
    road.Chainages = {0, 100, 200};
    road.TangentPoints = {{1000, 2000, 0, "PC  "}, {1100, 2000, 100, "PT  "}};
    strings->push_back(road);
    return strings;
}

// The middles of the alignment's legs, and places well clear of every string and label.
const PlanPoint RoadMiddles[] = {{1050, 2000}, {1100, 2050}};
const PlanPoint ClearPlaces[] = {{1050, 2060}, {1070, 2040}};

bool Near(const QColor& colour, PlanColour expected) {
    return std::abs(colour.red() - expected.R) <= ColourTolerance &&
           std::abs(colour.green() - expected.G) <= ColourTolerance &&
           std::abs(colour.blue() - expected.B) <= ColourTolerance;
}

QString Describe(const QColor& c) {
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The pixel that holds the picture point p: pixel (i, j) covers [i, i + 1) x [j, j + 1). A line
// 2 or more wide centred on p covers that whole pixel, whatever the fractions of p.
QColor PixelAt(const QImage& image, PlanPixel p) {
    return image.pixelColor(static_cast<int>(std::floor(p.X)), static_cast<int>(std::floor(p.Y)));
}

QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool InsideBy(const PlanRect& area, PlanPixel p, double inset) {
    return p.X >= area.Left + inset && p.X <= area.Left + area.Width - inset && p.Y >= area.Top + inset &&
           p.Y <= area.Top + area.Height - inset;
}

// Waits until the widget shows the drawing of its latest change.
bool WaitForDrawing(TPlanPreview& preview) {
    QSignalSpy ready(&preview, &TPlanPreview::DrawingReady);
    while (preview.Building()) {
        if (!ready.wait(BuildWaitMs))
            return false;
    }
    return true;
}

const PlanPolyline* PolylineNamed(const PlanDrawing& drawing, const std::string& name) {
    for (const PlanPolyline& line : drawing.Polylines) {
        if (line.Name == name)
            return &line;
    }
    return nullptr;
}

void Wheel(QWidget& widget, QPointF at, int angle) {
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// Pixels of dark ink (the labels' text) in a rectangle of the image.
int InkIn(const QImage& image, const QRect& rect) {
    int ink = 0;
    for (int y = std::max(rect.top(), 0); y <= std::min(rect.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(rect.left(), 0); x <= std::min(rect.right(), image.width() - 1); ++x) {
            if (image.pixelColor(x, y).lightness() < 160)
                ++ink;
        }
    }
    return ink;
}

} // namespace

class PlanPreviewTest : public QObject {
    Q_OBJECT
public:
    static void initMain() { PrepareApplication(); }

private slots:
    void painterDrawsDotsDashesAndThePanel();
    void painterPlacesLabelsByTheirAnchor_data();
    void painterPlacesLabelsByTheirAnchor();
    void waitsThenSaysWhenThereIsNothingToShow();
    void drawsTheAlignmentInItsColourAndOnlyTheModelsShown();
    void wheelZoomsAboutTheCursor_data();
    void wheelZoomsAboutTheCursor();
    void dragMovesThePlanAndDoubleClickFitsItAgain_data();
    void dragMovesThePlanAndDoubleClickFitsItAgain();
    void showingOtherModelsFitsWhatIsShown();
    void clickNamesTheStringUnderIt();
    void aStaleDrawingIsNeverShown();
    void aRunningBuildOutlivesTheWidget();
    void keyboardMovesZoomsAndFits();
    void clickGivesChainageAndCoordinates();

private:
    // A widget of 400 x 300 on screen showing the fixture, fitted.
    void ShowFixture(TPlanPreview& preview);
};

void PlanPreviewTest::ShowFixture(TPlanPreview& preview) {
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.SetStrings(Fixture());
    QVERIFY(WaitForDrawing(preview));
    QVERIFY(preview.Drawing() != nullptr);
}

// ---- the painter ----------------------------------------------------------------------------

void PlanPreviewTest::painterDrawsDotsDashesAndThePanel() {
    PlanDrawing drawing;
    drawing.Width = 400;
    drawing.Height = 200;
    drawing.PlotArea = {0, 0, 300, 200};
    drawing.Panel = {300, 0, 100, 200};
    const PlanColour dashColour{0, 0, 230};
    const PlanColour dotColour{220, 0, 0};
    // Dashes of 10 and gaps of 6 pixels on a line 2 wide from x = 20: round caps reach 1 pixel past
    // each end of a dash, so the first dash inks x from 19 to 31, the gap x from 31 to 35, the next
    // dash starts at 36 - 1 = 35.
    PlanPolyline dashed;
    dashed.Points = {{20, 50}, {200, 50}};
    dashed.Style = {dashColour, 2, {10, 6}};
    // One distinct point: a dot of radius max(1, 1.5) = 1.5 about (100, 100).
    PlanPolyline dot;
    dot.Points = {{100, 100}, {100, 100}};
    dot.Style = {dotColour, 1, {}};
    drawing.Polylines = {dashed, dot};

    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        PaintPlan(painter, drawing);
    }
    const struct {
        PlanPixel at;
        PlanColour colour;
        const char* what;
    } checks[] = {
        {{25.5, 50}, dashColour, "first dash"},
        {{33, 50}, drawing.Background, "first gap"},
        {{41.5, 50}, dashColour, "second dash"},
        {{49, 50}, drawing.Background, "second gap"},
        {{100, 100}, dotColour, "the dot"},
        {{103, 100}, drawing.Background, "beside the dot"},
        {{10, 150}, drawing.Background, "the background"},
        {{350, 150}, drawing.PanelBackground, "inside the panel"},
    };
    for (const auto& c : checks) {
        const QColor seen = PixelAt(image, c.at);
        QVERIFY2(Near(seen, c.colour),
                 qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + Describe(seen)));
    }
    // The panel's border, 1 wide on its left edge x = 300: the pixels either side share it.
    const QColor border = image.pixelColor(300, 150);
    QVERIFY2(border != image.pixelColor(310, 150), qPrintable(Describe(border)));
}

void PlanPreviewTest::painterPlacesLabelsByTheirAnchor_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<double>("rotation");
    // Where the text's ink lies about the label's position (200, 100), as rectangles relative to it.
    QTest::addColumn<QRect>("inked");
    QTest::addColumn<QRect>("clear");
    // Level text 20 pixels high stands above its baseline: from the start to the right, from the end
    // to the left, about the middle both ways.
    QTest::newRow("start") << int(PlanAnchor::Start) << 0.0 << QRect(2, -14, 30, 12)
                           << QRect(-40, -20, 38, 24);
    QTest::newRow("end") << int(PlanAnchor::End) << 0.0 << QRect(-32, -14, 30, 12) << QRect(2, -20, 38, 24);
    QTest::newRow("middle") << int(PlanAnchor::Middle) << 0.0 << QRect(-15, -14, 30, 12)
                            << QRect(-90, -20, 30, 24);
    // Turned a quarter clockwise the baseline runs down the screen and the letters stand to its
    // right: (along, up) goes to (up, along).
    QTest::newRow("start turned") << int(PlanAnchor::Start) << 90.0 << QRect(2, 2, 12, 30)
                                  << QRect(-20, -40, 24, 38);
}

void PlanPreviewTest::painterPlacesLabelsByTheirAnchor() {
    QFETCH(int, anchor);
    QFETCH(double, rotation);
    QFETCH(QRect, inked);
    QFETCH(QRect, clear);
    PlanDrawing drawing;
    drawing.Width = 400;
    drawing.Height = 200;
    drawing.PlotArea = {0, 0, 400, 200};
    drawing.Panel = {400, 0, 0, 0};
    PlanLabel label;
    label.Text = "WWWWW";
    label.Position = {200, 100};
    label.Anchor = static_cast<PlanAnchor>(anchor);
    label.Size = 20;
    label.Rotation = rotation;
    label.HaloWidth = 3;
    drawing.Labels = {label};
    QImage image(400, 200, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PaintPlan(painter, drawing);
    }
    const QPoint at(200, 100);
    QVERIFY(InkIn(image, inked.translated(at)) > 20);
    QCOMPARE(InkIn(image, clear.translated(at)), 0);
}

// ---- the widget -----------------------------------------------------------------------------

void PlanPreviewTest::waitsThenSaysWhenThereIsNothingToShow() {
    TPlanPreview preview;
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.Drawing() == nullptr);
    QVERIFY(!preview.Building());
    const QImage waiting = Picture(preview);
    const QRect middle(100, 130, 200, 40);
    QVERIFY(InkIn(waiting, middle) > 0);

    // No strings, none at all, none of the shown models: each a short message instead of a plan.
    std::vector<std::function<void()>> nothing = {
        [&]() { preview.SetStrings(nullptr); },
        [&]() { preview.SetStrings(std::make_shared<const std::vector<PlanString>>()); },
        [&]() {
            preview.SetShownModels({"Nobody"});
            preview.SetStrings(Fixture());
        },
    };
    for (const auto& set : nothing) {
        set();
        QVERIFY(preview.Building());
        QVERIFY(WaitForDrawing(preview));
        QVERIFY(preview.Drawing() == nullptr);
        const QImage message = Picture(preview);
        QVERIFY(InkIn(message, middle) > 0);
        QVERIFY(message != waiting);
    }

    // Back to waiting for strings.
    preview.SetWaiting();
    QVERIFY(!preview.Building());
    QVERIFY(Picture(preview) == waiting);
}

void PlanPreviewTest::drawsTheAlignmentInItsColourAndOnlyTheModelsShown() {
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanDrawing& all = *preview.Drawing();
    QCOMPARE(all.Width, 400);
    QCOMPARE(all.Height, 300);
    // Fitted: the data's centre (1050, 2050) in the middle of the plot area.
    const PlanPixel centre = all.Transform.ToPixel(1050, 2050);
    QVERIFY(std::abs(centre.X - (all.PlotArea.Left + all.PlotArea.Width / 2)) < 1e-6);
    QVERIFY(std::abs(centre.Y - (all.PlotArea.Top + all.PlotArea.Height / 2)) < 1e-6);
    const PlanPolyline* road = PolylineNamed(all, "MC01");
    QVERIFY(road != nullptr);
    QVERIFY(road->Style.Width >= 2);
    const PlanColour roadColour = road->Style.Colour;
    QVERIFY(!(roadColour == all.Background));

    QImage image = Picture(preview);
    for (const PlanPoint& p : RoadMiddles) {
        const QColor seen = PixelAt(image, all.Transform.ToPixel(p.X, p.Y));
        QVERIFY2(Near(seen, roadColour), qPrintable(Describe(seen)));
    }
    for (const PlanPoint& p : ClearPlaces) {
        const QColor seen = PixelAt(image, all.Transform.ToPixel(p.X, p.Y));
        QVERIFY2(Near(seen, all.Background), qPrintable(Describe(seen)));
    }

    // The survey alone: the road's pixels are background now.
    preview.SetShownModels({SurveyModel});
    QVERIFY(WaitForDrawing(preview));
    const PlanDrawing& survey = *preview.Drawing();
    QCOMPARE(survey.Polylines.size(), std::size_t(1));
    QCOMPARE(survey.Polylines[0].Name, std::string("boundary"));
    image = Picture(preview);
    for (const PlanPoint& p : RoadMiddles) {
        const QColor seen = PixelAt(image, survey.Transform.ToPixel(p.X, p.Y));
        QVERIFY2(Near(seen, survey.Background), qPrintable(Describe(seen)));
    }
    // The same models again change nothing: no rebuild.
    preview.SetShownModels({SurveyModel, SurveyModel});
    QVERIFY(!preview.Building());
}

void PlanPreviewTest::wheelZoomsAboutTheCursor_data() {
    QTest::addColumn<QPointF>("cursor");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("factor");
    // A notch is 120 eighths of a degree and zooms by 1.25; backwards by 1 / 1.25.
    QTest::newRow("one notch in") << QPointF(100, 120) << 120 << 1.25;
    QTest::newRow("one notch out") << QPointF(200, 60) << -120 << 0.8;
    QTest::newRow("two notches in") << QPointF(150.5, 250.25) << 240 << 1.5625;
}

void PlanPreviewTest::wheelZoomsAboutTheCursor() {
    QFETCH(QPointF, cursor);
    QFETCH(int, angle);
    QFETCH(double, factor);
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanDrawing before = *preview.Drawing();
    const PlanTransform t0 = before.Transform;
    const PlanPoint under = t0.ToPlan({cursor.x(), cursor.y()});
    // The view asked for: scale s0 f, and the origin that keeps `under` at the cursor c,
    //   OriginX = under.X - c.x / s,  OriginY = under.Y + c.y / s.
    const double s = t0.Scale * factor;
    const PlanTransform expected{s, under.X - cursor.x() / s, under.Y + cursor.y() / s};

    Wheel(preview, cursor, angle);
    QVERIFY(preview.Building());
    // At once, before the rebuild: the last drawing painted moved and scaled to the new view.
    int checked = 0;
    QImage image = Picture(preview);
    for (const PlanPoint& p : RoadMiddles) {
        const PlanPixel at = expected.ToPixel(p.X, p.Y);
        if (!InsideBy(before.PlotArea, at, 4))
            continue;
        ++checked;
        const QColor seen = PixelAt(image, at);
        QVERIFY2(Near(seen, PolylineNamed(before, "MC01")->Style.Colour), qPrintable(Describe(seen)));
    }
    QVERIFY(checked > 0);

    QVERIFY(WaitForDrawing(preview));
    const PlanDrawing& after = *preview.Drawing();
    QVERIFY(std::abs(after.Transform.Scale / t0.Scale - factor) < 1e-12);
    const PlanPixel still = after.Transform.ToPixel(under.X, under.Y);
    QVERIFY(std::hypot(still.X - cursor.x(), still.Y - cursor.y()) <= 0.5);
    // Drawn afresh at the new scale: the road where the new transform puts it.
    image = Picture(preview);
    for (const PlanPoint& p : RoadMiddles) {
        const PlanPixel at = after.Transform.ToPixel(p.X, p.Y);
        if (!InsideBy(after.PlotArea, at, 4))
            continue;
        const QColor seen = PixelAt(image, at);
        QVERIFY2(Near(seen, PolylineNamed(after, "MC01")->Style.Colour), qPrintable(Describe(seen)));
    }
}

void PlanPreviewTest::dragMovesThePlanAndDoubleClickFitsItAgain_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("right and up") << QPoint(100, 100) << QPoint(160, 60);
    QTest::newRow("left and down") << QPoint(200, 200) << QPoint(150, 230);
}

void PlanPreviewTest::dragMovesThePlanAndDoubleClickFitsItAgain() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanTransform t0 = preview.Drawing()->Transform;
    QSignalSpy picked(&preview, &TPlanPreview::StringPicked);

    QTest::mousePress(&preview, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&preview, from + QPoint(1, 0)); // under the drag distance: nothing moves yet
    QTest::mouseMove(&preview, (from + to) / 2);
    QTest::mouseMove(&preview, to);
    QTest::mouseRelease(&preview, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(WaitForDrawing(preview));

    // The plan follows the cursor: a drag of (dx, dy) pixels moves the origin by (-dx, +dy) / Scale
    // (pixel y runs down, northing up), and the scale stays.
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const PlanTransform& t1 = preview.Drawing()->Transform;
    QCOMPARE(t1.Scale, t0.Scale);
    QVERIFY(std::abs(t1.OriginX - (t0.OriginX - dx / t0.Scale)) < 1e-9);
    QVERIFY(std::abs(t1.OriginY - (t0.OriginY + dy / t0.Scale)) < 1e-9);
    // A drag is no click.
    QCOMPARE(picked.count(), 0);

    QTest::mouseDClick(&preview, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(preview.Building());
    QVERIFY(WaitForDrawing(preview));
    const PlanTransform& fitted = preview.Drawing()->Transform;
    QCOMPARE(fitted.Scale, t0.Scale);
    QCOMPARE(fitted.OriginX, t0.OriginX);
    QCOMPARE(fitted.OriginY, t0.OriginY);
}

void PlanPreviewTest::showingOtherModelsFitsWhatIsShown() {
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanTransform fittedAll = preview.Drawing()->Transform;
    Wheel(preview, QPointF(80, 90), 360);
    QVERIFY(WaitForDrawing(preview));
    QVERIFY(preview.Drawing()->Transform.Scale > fittedAll.Scale);

    // The survey spans what both models span (140 x 140): fitted as at first, the zoom undone.
    preview.SetShownModels({SurveyModel});
    QVERIFY(WaitForDrawing(preview));
    const PlanTransform& survey = preview.Drawing()->Transform;
    QVERIFY(std::abs(survey.Scale - fittedAll.Scale) < 1e-12 * fittedAll.Scale);
    QVERIFY(std::abs(survey.OriginX - fittedAll.OriginX) < 1e-9);
    QVERIFY(std::abs(survey.OriginY - fittedAll.OriginY) < 1e-9);

    // The road alone spans 100 x 100 about (1050, 2050): the same data area holds it 140 / 100
    // times larger, its centre in the middle of the plot area.
    preview.SetShownModels({"Roads"});
    QVERIFY(WaitForDrawing(preview));
    const PlanDrawing& road = *preview.Drawing();
    QVERIFY(std::abs(road.Transform.Scale / fittedAll.Scale - 1.4) < 1e-12);
    const PlanPixel centre = road.Transform.ToPixel(1050, 2050);
    QVERIFY(std::abs(centre.X - road.PlotArea.Width / 2) < 1e-6);
    QVERIFY(std::abs(centre.Y - road.PlotArea.Height / 2) < 1e-6);
    QVERIFY(PolylineNamed(road, "boundary") == nullptr);
}

void PlanPreviewTest::clickNamesTheStringUnderIt() {
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanTransform& t = preview.Drawing()->Transform;
    const auto pixelOf = [&](double x, double y) {
        const PlanPixel p = t.ToPixel(x, y);
        return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    QSignalSpy picked(&preview, &TPlanPreview::StringPicked);
    const struct {
        QPoint click;
        QString model; // empty: nothing there
        QString name;
    } cases[] = {
        {pixelOf(1050, 2000), QStringLiteral("Roads"), QStringLiteral("MC01")},
        {pixelOf(1070, 2040), QString(), QString()},
        {pixelOf(1050, 1980), SurveyModelText, QStringLiteral("boundary")},
        {pixelOf(1100, 2070), QStringLiteral("Roads"), QStringLiteral("MC01")},
        {QPoint(380, 150), QString(), QString()}, // the legend panel
    };
    for (const auto& c : cases) {
        picked.clear();
        QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, c.click);
        if (c.model.isEmpty()) {
            QCOMPARE(picked.count(), 0);
            QCOMPARE(preview.PickedText(), QString());
            continue;
        }
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked[0][0].toString(), c.model);
        QCOMPARE(picked[0][1].toString(), c.name);
        QCOMPARE(preview.PickedText().section('\n', 0, 1),
                 QStringLiteral("Model: ") + c.model + QStringLiteral("\nString: ") + c.name);
    }
}

void PlanPreviewTest::aStaleDrawingIsNeverShown() {
    TPlanPreview preview;
    preview.resize(400, 300);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QSignalSpy ready(&preview, &TPlanPreview::DrawingReady);
    preview.SetStrings(Fixture());
    // Starts the build of every model; its result can only arrive through the event loop, after
    // the request below.
    QCoreApplication::processEvents();
    preview.SetShownModels({"Roads"});
    QVERIFY(WaitForDrawing(preview));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(preview.Drawing()->Polylines.size(), std::size_t(1));
    QCOMPARE(preview.Drawing()->Polylines[0].Name, std::string("MC01"));
}

void PlanPreviewTest::aRunningBuildOutlivesTheWidget() {
    // A survey of a million points takes a while to build; the widget goes at once, and so does the
    // caller's share of the strings.
    auto strings = std::make_shared<std::vector<PlanString>>();
    PlanString survey;
    survey.Model = "Survey";
    survey.Name = "sweep";
    for (int i = 0; i < 1'000'000; ++i)
        survey.Points.push_back({i * 0.01, (i % 100) * 0.5});
    strings->push_back(std::move(survey));
    auto* preview = new TPlanPreview;
    preview->resize(400, 300);
    preview->SetStrings(std::move(strings));
    QCoreApplication::processEvents();
    QVERIFY(preview->Building());
    delete preview;
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void PlanPreviewTest::keyboardMovesZoomsAndFits() {
    TPlanPreview preview;
    ShowFixture(preview);
    QVERIFY(preview.focusPolicy() & Qt::TabFocus);
    preview.setFocus();
    const PlanTransform t0 = preview.Drawing()->Transform;
    const PlanRect area = preview.Drawing()->PlotArea;
    const auto press = [&](int key) {
        QTest::keyClick(&preview, static_cast<Qt::Key>(key));
        return WaitForDrawing(preview);
    };
    // Right shows more of the east: the origin moves east by an eighth of the plot area's width;
    // Up shows more of the north.
    QVERIFY(press(Qt::Key_Right));
    PlanTransform t = preview.Drawing()->Transform;
    QCOMPARE(t.Scale, t0.Scale);
    QVERIFY(std::abs(t.OriginX - (t0.OriginX + area.Width / 8 / t0.Scale)) < 1e-9);
    QVERIFY(std::abs(t.OriginY - t0.OriginY) < 1e-9);
    QVERIFY(press(Qt::Key_Up));
    QVERIFY(press(Qt::Key_Left));
    t = preview.Drawing()->Transform;
    QVERIFY(std::abs(t.OriginX - t0.OriginX) < 1e-9);
    QVERIFY(std::abs(t.OriginY - (t0.OriginY + area.Height / 8 / t0.Scale)) < 1e-9);
    QVERIFY(press(Qt::Key_Down));

    // + zooms in by the wheel's step about the middle of the plot area, which stays where it is.
    const PlanPixel middle{area.Left + area.Width / 2, area.Top + area.Height / 2};
    const PlanPoint centre = t0.ToPlan(middle);
    QVERIFY(press(Qt::Key_Plus));
    t = preview.Drawing()->Transform;
    QVERIFY(std::abs(t.Scale - t0.Scale * TPlanPreview::WheelZoomFactor) < 1e-9 * t0.Scale);
    const PlanPixel kept = t.ToPixel(centre.X, centre.Y);
    QVERIFY(std::abs(kept.X - middle.X) < 1e-6 && std::abs(kept.Y - middle.Y) < 1e-6);
    QVERIFY(press(Qt::Key_Minus));
    QVERIFY(press(Qt::Key_Minus));
    QVERIFY(std::abs(preview.Drawing()->Transform.Scale - t0.Scale / TPlanPreview::WheelZoomFactor) <
            1e-9 * t0.Scale);
    // Home fits the whole plan again.
    QVERIFY(press(Qt::Key_Home));
    t = preview.Drawing()->Transform;
    QCOMPARE(t.Scale, t0.Scale);
    QCOMPARE(t.OriginX, t0.OriginX);
    QCOMPARE(t.OriginY, t0.OriginY);
}

void PlanPreviewTest::clickGivesChainageAndCoordinates() {
    TPlanPreview preview;
    ShowFixture(preview);
    const PlanTransform& t = preview.Drawing()->Transform;
    const auto pixelOf = [&](double x, double y) {
        const PlanPixel p = t.ToPixel(x, y);
        return QPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    // A click a pixel's rounding off the string gives the place on it nearest the click: the
    // pixel's centre maps to a plan point within half a pixel (1 / (2 Scale) units) of the one
    // aimed at, and its foot on the string lies that close too.
    const struct {
        PlanPoint aim;
        QString along; // the label of the distance along
        double expectedAlong;
        PlanPoint expectedPlace;
    } cases[] = {
        // MC01 runs east along Y = 2000 from chainage 0 at X = 1000, then north along X = 1100.
        {{1050, 2000}, QStringLiteral("Chainage"), 50, {1050, 2000}},
        {{1100, 2070}, QStringLiteral("Chainage"), 170, {1100, 2070}},
        // The ring starts at (980, 1980) and runs east first: 80 along its first side.
        {{1060, 1980}, QStringLiteral("Distance along"), 80, {1060, 1980}},
        // Up its east side: 140 along the first side, 60 up the second.
        {{1120, 2040}, QStringLiteral("Distance along"), 200, {1120, 2040}},
    };
    const double tolerance = 1 / t.Scale;
    for (const auto& c : cases) {
        QTest::mouseClick(&preview, Qt::LeftButton, Qt::NoModifier, pixelOf(c.aim.X, c.aim.Y));
        const QStringList lines = preview.PickedText().split('\n');
        QCOMPARE(lines.size(), 4);
        const QStringList along = lines[2].split(QStringLiteral(": "));
        QCOMPARE(along.size(), 2);
        QCOMPARE(along[0], c.along);
        QVERIFY2(std::abs(along[1].toDouble() - c.expectedAlong) <= tolerance, qPrintable(lines[2]));
        // "X: 1050.000  Y: 2000.000", to the millimetre.
        const QStringList place = lines[3].split(QStringLiteral("  "));
        QCOMPARE(place.size(), 2);
        QVERIFY(place[0].startsWith(QStringLiteral("X: ")) && place[1].startsWith(QStringLiteral("Y: ")));
        QCOMPARE(place[0].section('.', 1).size(), 3);
        QVERIFY2(std::abs(place[0].mid(3).toDouble() - c.expectedPlace.X) <= tolerance, qPrintable(lines[3]));
        QVERIFY2(std::abs(place[1].mid(3).toDouble() - c.expectedPlace.Y) <= tolerance, qPrintable(lines[3]));
    }
}

QTEST_MAIN(PlanPreviewTest)
#include "PlanPreviewTest.moc"
