// The strings a conversion writes are handed over for the plan drawing as they are written: each
// string once, under its model, alignments with their tangent points where the 12D string has them.
#include "../plan/LabelRoom.h"
#include "base/Basics.h"
#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "convert/FilePlan.h"
#include "convert/Progress.h"
#include "genio/Records.h"
#include "plan/Plan.h"
#include "plan/PlanDrawing.h"
#include "reader/Scanning.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace genioconv;

TEST(PlanCollection, EveryWrittenStringOnceUnderItsModel) {
    // A 3d string (its last point without a level), an interface string, a string without points that still writes, a text string
    // that writes nothing, and an alignment: straight, arc of radius 100, straight.
    const std::string text =
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n   7 8\n  }\n }\n"
        " string interface {\n  name \"CUT A\"\n  data {\n   7 8 9\n  }\n }\n"
        " string text {\n  name note\n }\n}\n"
        "model \"Roads\"\n{\n string alignment {\n  name MC10\n  hipdata {\n"
        "   0 0 0\n   0 200 100\n   200 200 0\n  }\n  vipdata {\n   0 10\n   400 10\n  }\n }\n}\n";
    const InputLines lines = InputLines::FromBytes(text);
    ModelSelection selection;
    for (const ModelEntry& model : ListModels(lines))
        selection.Select(model.HeaderLine);
    OutputLines output;
    PlanCollector plan;
    AssembleOutput(lines, "t.12da", selection, output, nullptr, &plan);

    const std::vector<PlanString>& strings = plan.Strings();
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0].Model, "Kerbs");
    EXPECT_EQ(strings[0].Name, "kerb");
    EXPECT_EQ(strings[0].Kind, PlanStringKind::Design);
    ASSERT_EQ(strings[0].Points.size(), 3u);
    EXPECT_EQ(strings[0].Points[1].X, 4);
    EXPECT_EQ(strings[0].Points[1].Y, 5);
    EXPECT_EQ(strings[0].Levels, (std::vector<double>{3, 6, NullValue}));
    EXPECT_EQ(strings[1].Name, "CUT A"); // the name as read; its record carries INT
    EXPECT_EQ(strings[1].Kind, PlanStringKind::InterfaceCut);

    const PlanString& road = strings[2];
    EXPECT_EQ(road.Model, "Roads");
    // Level 10 all along: the profile is flat.
    ASSERT_EQ(road.Levels.size(), road.Points.size());
    for (const double level : road.Levels)
        EXPECT_NEAR(level, 10, 1e-12);
    EXPECT_EQ(road.Kind, PlanStringKind::Alignment);
    // The deflection of 90 degrees on radius 100 puts the tangent points 100 from the IP (0, 200):
    // PC at (0, 100), chainage 100; PT at (100, 200), chainage 100 + 50 pi.
    ASSERT_EQ(road.TangentPoints.size(), 4u);
    const double arcEnd = 100 + 50 * 3.14159265358979323846;
    const struct {
        const char* code;
        double x, y, chainage;
    } expected[] = {
        {"PBT", 0, 0, 0}, {"PC", 0, 100, 100}, {"PT", 100, 200, arcEnd}, {"PAT", 200, 200, arcEnd + 100}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(expected[k].code);
        EXPECT_EQ(road.TangentPoints[k].Code, expected[k].code);
        EXPECT_NEAR(road.TangentPoints[k].X, expected[k].x, 1e-9);
        EXPECT_NEAR(road.TangentPoints[k].Y, expected[k].y, 1e-9);
        EXPECT_NEAR(road.TangentPoints[k].Chainage, expected[k].chainage, 1e-9);
    }
    // The road in plan: every point on the straights or on the arc about (100, 100), in chainage
    // order, from the start to the end.
    ASSERT_EQ(road.Points.size(), road.Chainages.size());
    ASSERT_GT(road.Points.size(), 100u);
    EXPECT_EQ(road.Chainages.front(), 0);
    EXPECT_NEAR(road.Chainages.back(), arcEnd + 100, 1e-9);
    for (std::size_t k = 0; k < road.Points.size(); ++k) {
        const double ch = road.Chainages[k];
        const PlanPoint p = road.Points[k];
        if (ch <= 100) {
            EXPECT_NEAR(std::hypot(p.X, p.Y - ch), 0, 1e-9) << ch;
        } else if (ch <= arcEnd) {
            EXPECT_NEAR(std::hypot(p.X - 100, p.Y - 100), 100, 1e-9) << ch;
        } else {
            EXPECT_NEAR(std::hypot(p.X - (100 + ch - arcEnd), p.Y - 200), 0, 1e-9) << ch;
        }
        if (k > 0) {
            EXPECT_GT(ch, road.Chainages[k - 1] - 1e-12);
        }
    }
}

// The plan of a whole file, made while the user chooses: every model that the dialog lists, the
// strings as a run that ticked them all would write them; a value that cannot be read ends the
// strings there and says where.
TEST(FilePlan, EveryListedModelAndWhereAnUnreadableValueStopsIt) {
    const std::string good =
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
        "model \"Notes\"\n{\n string text {\n  name note\n }\n}\n"
        "model \"Edges\"\n{\n string 2d {\n  name edge\n  data {\n   7 8\n   9 10\n  }\n }\n}\n";
    const std::atomic<bool> stop{false};
    const FilePlan plan = CollectFilePlan(InputLines::FromBytes(good), stop);
    EXPECT_EQ(plan.Failure, "");
    ASSERT_EQ(plan.Strings.size(), 2u);
    EXPECT_EQ(plan.Strings[0].Model + "/" + plan.Strings[0].Name, "Kerbs/kerb");
    EXPECT_EQ(plan.Strings[1].Model + "/" + plan.Strings[1].Name, "Edges/edge");
    ASSERT_EQ(plan.Strings[1].Points.size(), 2u);
    EXPECT_EQ(plan.Strings[1].Points[1].X, 9);
    EXPECT_EQ(plan.Strings[1].Points[1].Y, 10);

    // Line 23 holds "1,5": Kerbs is drawn, Edges is not.
    std::string bad = good;
    bad.replace(bad.find("9 10"), 4, "1,5 10");
    const FilePlan partial = CollectFilePlan(InputLines::FromBytes(bad), stop);
    ASSERT_EQ(partial.Strings.size(), 1u);
    EXPECT_EQ(partial.Strings[0].Name, "kerb");
    EXPECT_EQ(partial.Failure, "line 23: '1,5' is not a valid floating point value");
}

// A plan no longer wanted stops inside a long string, not after the whole file.
TEST(FilePlan, StopsWhenItsFlagIsSet) {
    std::string text = "model \"Survey\"\n{\n string 3d {\n  name big\n  data {\n";
    for (std::size_t k = 0; k < 2 * ProgressMeter::ReportStep; ++k)
        text += "   " + std::to_string(k) + " 2 3\n";
    text += "  }\n }\n}\n";
    const InputLines lines = InputLines::FromBytes(text);
    const std::atomic<bool> stop{true};
    EXPECT_THROW(CollectFilePlan(lines, stop), RunCancelled);
}

// A model whose value cannot be read stops its own strings; a run that leaves it unticked converts
// the models after it, so the plan goes on with them and says which model stopped where.
TEST(FilePlan, AModelThatStopsLeavesTheModelsAfterItDrawn) {
    const std::string text =
        "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
        "model \"Edges\"\n{\n string 2d {\n  name edge\n  data {\n   1,5 10\n   9 10\n  }\n }\n}\n"
        "model \"Lanes\"\n{\n string 3d {\n  name lane\n  data {\n   7 8 9\n  }\n }\n}\n"
        "model \"Shoulders\"\n{\n string 3d {\n  name shoulder\n  data {\n   1 x 9\n  }\n }\n}\n";
    const std::atomic<bool> stop{false};
    const FilePlan plan = CollectFilePlan(InputLines::FromBytes(text), stop);
    std::string drawn;
    for (const PlanString& s : plan.Strings)
        drawn += s.Model + "/" + s.Name + " ";
    EXPECT_EQ(drawn, "Kerbs/kerb Lanes/lane ");
    ASSERT_EQ(plan.Stops.size(), 2u);
    // Line 16 holds "1,5", line 35 "x".
    EXPECT_EQ(plan.Stops[0].Model, "Edges");
    EXPECT_EQ(plan.Stops[0].Message, "line 16: '1,5' is not a valid floating point value");
    EXPECT_EQ(plan.Stops[1].Model, "Shoulders");
    EXPECT_EQ(plan.Stops[1].Message.substr(0, 9), "line 35: ");
    EXPECT_EQ(plan.Failure, plan.Stops[0].Message);
}

// The plans of real exports, at the sizes they are seen at: no two labels overlap, none is cut at
// the picture's edge, and every alignment is named.
TEST(FilePlan, LabelsOfRealExportsNeitherOverlapNorLeaveThePicture) {
    PlanView preview;
    preview.Width = 410;
    preview.Height = 345;
    preview.PanelWidth = 143;
    preview.Margin = 20;
    PlanView wide = preview;
    wide.Width = 900;
    wide.Height = 560;
    wide.PanelWidth = 220;
    for (const char* file :
         {GENIOCONV_E2E_DIR "/../../examples/demo.12da", GENIOCONV_E2E_DIR "/modern.12da"}) {
        const std::atomic<bool> stop{false};
        const FilePlan plan = CollectFilePlan(LoadInputLines(file), stop);
        ASSERT_FALSE(plan.Strings.empty()) << file;
        for (const PlanView& view : {PlanView{}, preview, wide}) {
            const PlanDrawing drawing = BuildPlanDrawing(plan.Strings, view);
            for (const std::string& clash : LabelClashes(drawing))
                ADD_FAILURE() << file << " at " << view.Width << " x " << view.Height << ": " << clash;
            for (const PlanString& s : plan.Strings) {
                if (s.Kind != PlanStringKind::Alignment || s.Points.empty())
                    continue;
                const auto named = std::count_if(drawing.Labels.begin(), drawing.Labels.end(),
                                                 [&](const PlanLabel& l) { return l.Text == s.Name; });
                EXPECT_EQ(named, 1) << file << ": " << s.Name << " at " << view.Width;
            }
        }
    }
}
