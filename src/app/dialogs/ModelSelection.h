// The model selection dialog: the user ticks the models of the input file to convert. Its state
// (the ticks, the filter, what All and None act on, the ticked models the filter hides, the title)
// is the desktop layer's ModelChoice; the dialog shows it. Models that hold alignment strings are
// drawn in bold red; each row says what its model holds. The dialog can be made larger (the list
// grows with it), and a filter narrows the list to the matching names (Esc clears it; a line under
// the list says how many ticked models it hides). Given the file's plan, it shows the ticked models'
// strings beside the list, the two sharing the width through a splitter; its size, place and split
// are remembered from one use to the next. It opens whole on its screen, with the keyboard in the
// list.
#pragma once

#include "convert/FilePlan.h"
#include "desktop/ModelChoice.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStyledItemDelegate>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;

namespace genioconv {

class TPlanPreview;
struct PlanString;

class TSelectModelsForm;

// Draws the items of ModelsListBox: the tick box as the style draws it, the text through the
// form's ModelsListBoxDrawItem, every row at the fixed item height.
class ModelsListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ModelsListDelegate(const TSelectModelsForm& form, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const TSelectModelsForm& Form;
};

class TSelectModelsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 19;
    // Item data role holding the colour value stored with an item.
    static constexpr int ColourRole = Qt::UserRole + 1;
    // Item data role holding what the item's model holds, in words.
    static constexpr int ContentsRole = Qt::UserRole + 2;
    // Item data role holding the model's name as the converter has it (Windows-1252 bytes).
    static constexpr int ModelKeyRole = Qt::UserRole + 3;
    // The size the dialog opens at with its plan, the first time (afterwards as the user left it):
    // the controls this much wider than laid out, the plan this large beside them.
    static constexpr int OpeningControlsGain = 100;
    static constexpr int PlanWidth = 600;
    static constexpr int PlanOpeningHeight = 620;

    // `choice`: the state it shows, held by the caller; none: a state of its own.
    explicit TSelectModelsForm(QWidget* parent = nullptr, ModelChoice* choice = nullptr);

    // Of several files with more to come: "Same models for the other files"; null when not shown.
    QCheckBox* SameForOthersBox = nullptr;

    QLabel* Label1;
    QListWidget* ModelsListBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* AllBtn;
    QPushButton* NoneBtn;
    QLineEdit* FilterEdit;
    // Under the list, while the filter hides ticked models: how many (they are converted too).
    QLabel* HiddenTicksLabel;
    // The plan of the ticked models, right of the buttons; null until ShowPlan.
    TPlanPreview* Plan = nullptr;
    // Between the controls and the plan; null until ShowPlan.
    QSplitter* Split = nullptr;

    // Names the input file in the title: "... – site2.12da (2 of 3)" for the second of three files,
    // "... – site.12da" when `count` is 1 or less.
    void SetInputFile(const QString& fileName, std::size_t index = 0, std::size_t count = 1);

    // Adds an unticked item; `colour` is a colour value with red in its low byte (255 pure red).
    // `key` is the model's name as the converter has it, which the plan's strings carry.
    void AddModel(const QString& name, std::uint32_t colour, const std::string& key = {});
    // What the model of item `index` holds ("12 point strings, 2 alignments"), shown in its row.
    void SetModelContents(int index, const QString& contents);
    // Ticks the item, or leaves it unticked.
    void SetTicked(int index, bool ticked);
    // The rows left visible by the filter (a name holding its text, in any letter case).
    int VisibleCount() const;
    // Gives the dialog its plan beside the controls, widening it; it draws "Drawing the plan..."
    // until SetPlanStrings.
    void ShowPlan();
    // Every string of the file (see TPlanPreview::SetStrings); the ticked models' are drawn.
    // `stops` say why the strings of a model end early, when they do: said under the plan while that
    // model is ticked.
    void SetPlanStrings(std::shared_ptr<const std::vector<PlanString>> strings,
                        std::vector<FilePlanStop> stops = {});
    // The state changed outside the dialog (models added, ticks set): shows it again.
    void Refresh();
    // Offers "Same models for the other files", ticked or not.
    void OfferSameForOthers(bool ticked);
    int TickedCount() const;
    bool IsTicked(int index) const;
    // The ticked models that the filter hides.
    int HiddenTickedCount() const;

    // Draws the text of item `index` into `rect`: in the item's stored colour, bold when that is
    // pure red, on white whether or not the item is selected.
    void ModelsListBoxDrawItem(QPainter& painter, int index, const QRect& rect) const;

    // The pen and the font ModelsListBoxDrawItem uses for an item with this colour value.
    static QColor ItemColour(std::uint32_t colour);
    static QFont ItemFont(QFont font, std::uint32_t colour);

public slots:
    // All and None tick or untick the rows the filter leaves visible.
    void AllBtnClick();
    void NoneBtnClick();
    void FilterChanged(const QString& text);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAllTicks(Qt::CheckState state);
    // Tells the plan which models are ticked.
    void ShowTickedInPlan();
    // Places the controls for the size of their part of the dialog: the list takes what it gains.
    void PlaceControls();
    void ShowHiddenTicks();
    void SyncRows();
    std::vector<FilePlanStop> Stops;
    ModelChoice OwnChoice;
    ModelChoice& Choice;
    bool Syncing = false;
    // The controls: the whole dialog, or its left part beside the plan.
    QWidget* Controls;
    bool Centred = false;
};

} // namespace genioconv
