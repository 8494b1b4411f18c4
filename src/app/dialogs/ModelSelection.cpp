#include "app/dialogs/ModelSelection.h"

#include "app/Settings.h"
#include "app/WindowLook.h"
#include "app/widgets/PlanPreview.h"
#include "convert/UserInterface.h"
#include "desktop/DesktopInterface.h"
#include "desktop/Texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace genioconv {

namespace {

constexpr int FormCharacterHeight = 11;
constexpr int ControlCharacterHeight = 15;
// The dialog's size as laid out: its smallest.
constexpr int DesignWidth = 658;
constexpr int DesignHeight = 372;
// Room between the list and a row's description of its model.
constexpr int ContentsGap = 12;
// Room between the plan and the dialog's edges.
constexpr int PlanGap = 12;
constexpr int PlanTop = 17;
constexpr int PlanBottom = 9;
// The plan's least size beside the controls: a screen too small for more still shows the list whole.
constexpr int PlanLeastWidth = 100;
constexpr int PlanLeastHeight = 100;
// Under the list, the line that counts the ticked models the filter hides.
constexpr int HiddenTicksTop = 312;
const QString PlaceName = QStringLiteral("modelSelection");
const QString SplitName = QStringLiteral("modelSelectionSplit");

} // namespace

ModelsListDelegate::ModelsListDelegate(const TSelectModelsForm& form, QObject* parent)
    : QStyledItemDelegate(parent), Form(form) {}

void ModelsListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();

    painter->save();
    // The whole row on the list's white, selected or not.
    painter->fillRect(item.rect, Qt::white);

    if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
        QStyleOptionViewItem tick = item;
        tick.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
        tick.state = tick.state & ~(QStyle::State_HasFocus | QStyle::State_Selected);
        tick.state |= item.checkState == Qt::Checked            ? QStyle::State_On
                      : item.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &tick, painter, widget);
    }

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    Form.ModelsListBoxDrawItem(*painter, index.row(), textRect);

    // The list marks its current item with a dotted rectangle, so that the keyboard user sees
    // which item the space bar ticks; the item stays on white.
    if ((item.state & QStyle::State_HasFocus) && widget && widget->hasFocus()) {
        painter->setPen(QPen(QColor(Qt::darkGray), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(textRect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize ModelsListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(TSelectModelsForm::ItemHeight);
    return size;
}

TSelectModelsForm::TSelectModelsForm(QWidget* parent, ModelChoice* choice)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Choice(choice ? *choice : OwnChoice) {
    setWindowTitle(QString::fromUtf8(texts::SelectionTitle));
    // Files with hundreds of models, or long names: the dialog can be made larger, never smaller.
    resize(DesignWidth, DesignHeight);
    setMinimumSize(DesignWidth, DesignHeight);
    setSizeGripEnabled(true);
    setFont(DesignFont(FormCharacterHeight));
    Controls = new QWidget(this);
    Controls->setObjectName(QStringLiteral("Controls"));
    Controls->setGeometry(rect());
    Controls->installEventFilter(this);

    Label1 =
        new QLabel(QStringLiteral("Select the appropriate 12d models (layers) containing road strings. The "
                                  "model names highlighted in red contain master alignment strings."),
                   Controls);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 10, 417, 33);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ModelsListBox = new QListWidget(Controls);
    ModelsListBox->setObjectName(QStringLiteral("ModelsListBox"));
    ModelsListBox->setGeometry(12, 55, 551, 251);
    ModelsListBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ModelsListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ModelsListBox->setUniformItemSizes(true);
    ModelsListBox->setItemDelegate(new ModelsListDelegate(*this, ModelsListBox));
    ModelsListBox->installEventFilter(this);
    {
        QPalette palette = ModelsListBox->palette();
        palette.setColor(QPalette::Base, Qt::white);
        ModelsListBox->setPalette(palette);
    }

    FilterEdit = new QLineEdit(Controls);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setGeometry(436, 17, 127, 24);
    FilterEdit->setPlaceholderText(QString::fromUtf8(texts::FilterCue));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setToolTip(QString::fromUtf8(texts::FilterTip));
    connect(FilterEdit, &QLineEdit::textChanged, this, &TSelectModelsForm::FilterChanged);
    // Esc in the filter clears it; only Esc in an empty filter cancels the dialog.
    FilterEdit->installEventFilter(this);

    // A ticked model that the filter hides is still converted: the line says so.
    HiddenTicksLabel = new QLabel(Controls);
    HiddenTicksLabel->setObjectName(QStringLiteral("HiddenTicksLabel"));
    HiddenTicksLabel->setGeometry(12, HiddenTicksTop, 551, 20);
    {
        QPalette palette = HiddenTicksLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(160, 0, 0));
        HiddenTicksLabel->setPalette(palette);
    }
    HiddenTicksLabel->hide();
    // A tick given in the list is the state's.
    connect(ModelsListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (Syncing)
            return;
        Choice.SetTicked(static_cast<std::size_t>(ModelsListBox->row(item)),
                         item->checkState() == Qt::Checked);
        ShowHiddenTicks();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, FilterEdit, [this]() {
        FilterEdit->setFocus();
        FilterEdit->selectAll();
    });

    OKBtn = new QPushButton(QStringLiteral("&OK"), Controls);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(572, 55, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), Controls);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(572, 94, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    AllBtn = new QPushButton(QStringLiteral("&All"), Controls);
    AllBtn->setObjectName(QStringLiteral("AllBtn"));
    AllBtn->setGeometry(12, 338, 75, 25);
    connect(AllBtn, &QPushButton::clicked, this, &TSelectModelsForm::AllBtnClick);

    NoneBtn = new QPushButton(QStringLiteral("&None"), Controls);
    NoneBtn->setObjectName(QStringLiteral("NoneBtn"));
    NoneBtn->setGeometry(109, 338, 75, 25);
    connect(NoneBtn, &QPushButton::clicked, this, &TSelectModelsForm::NoneBtnClick);

    // All and None leave Enter to OK: only OK is pressed by Enter, wherever the focus is but on
    // Cancel.
    AllBtn->setAutoDefault(false);
    NoneBtn->setAutoDefault(false);
    PlaceControls();

    const QFont controlFont =
        FitToControls(DesignFont(ControlCharacterHeight), {Label1, OKBtn, CancelBtn, AllBtn, NoneBtn});
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, ModelsListBox, OKBtn, CancelBtn, AllBtn,
                                                            NoneBtn, FilterEdit, HiddenTicksLabel})
        control->setFont(controlFont);

    // The list first, as laid out, so that the space bar ticks its current model at once; the filter
    // after the buttons (Ctrl+F goes to it from anywhere).
    setTabOrder(ModelsListBox, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, AllBtn);
    setTabOrder(AllBtn, NoneBtn);
    setTabOrder(NoneBtn, FilterEdit);
    ModelsListBox->setFocus();
}

void TSelectModelsForm::AddModel(const QString& name, std::uint32_t colour, const std::string& key) {
    Choice.Add(key.empty() ? name.toStdString() : key, colour, name.toStdString());
    SyncRows();
}

void TSelectModelsForm::Refresh() {
    SyncRows();
    ShowTickedInPlan();
}

// The rows as the state has them: one for each model, its tick, what it holds, whether the filter
// shows it.
void TSelectModelsForm::SyncRows() {
    Syncing = true;
    for (std::size_t k = 0; k < Choice.Count(); ++k) {
        const ModelItem& model = Choice.Item(k);
        QListWidgetItem* item = ModelsListBox->item(static_cast<int>(k));
        if (!item) {
            item = new QListWidgetItem(QString::fromStdString(model.Name), ModelsListBox);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setData(ColourRole, static_cast<unsigned int>(model.Colour));
            item->setData(ModelKeyRole,
                          QByteArray(model.Key.data(), static_cast<qsizetype>(model.Key.size())));
        }
        const QString contents = QString::fromStdString(model.Contents);
        if (item->data(ContentsRole).toString() != contents) {
            item->setData(ContentsRole, contents);
            // The whole name, also where the row cuts it short.
            item->setToolTip(contents.isEmpty() ? item->text()
                                                : item->text() + QStringLiteral("\n") + contents);
        }
        const Qt::CheckState state = model.Ticked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != state)
            item->setCheckState(state);
        item->setHidden(!Choice.Shown(k));
    }
    Syncing = false;
    ShowHiddenTicks();
}

void TSelectModelsForm::OfferSameForOthers(bool ticked) {
    if (!SameForOthersBox) {
        SameForOthersBox = new QCheckBox(QString::fromUtf8(texts::SameForOthers), Controls);
        SameForOthersBox->setObjectName(QStringLiteral("SameForOthersBox"));
        SameForOthersBox->setFont(AllBtn->font());
        SameForOthersBox->setToolTip(
            QStringLiteral("The models ticked here are converted from the files after this one as well, "
                           "without asking again (a file that holds none of them is asked about)"));
        setTabOrder(NoneBtn, SameForOthersBox);
        PlaceControls();
    }
    SameForOthersBox->setChecked(ticked);
    SameForOthersBox->show();
}

void TSelectModelsForm::ShowPlan() {
    if (Plan)
        return;
    Plan = new TPlanPreview;
    Plan->setObjectName(QStringLiteral("Plan"));
    Plan->setMinimumSize(PlanLeastWidth, PlanLeastHeight);
    Plan->setToolTip(
        QStringLiteral("The ticked models in plan: the wheel or + and - zoom, dragging or the arrow keys "
                       "move, a double-click or Home fits all, a click names a string and the place on it"));
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("PlanPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, PlanTop, PlanGap, PlanBottom);
    paneLayout->addWidget(Plan);

    // The controls and the plan share the width, and what the dialog gains or loses alike; the
    // splitter between them gives either more.
    Split = new QSplitter(Qt::Horizontal, this);
    Split->setObjectName(QStringLiteral("Split"));
    Split->setChildrenCollapsible(false);
    Controls->setMinimumSize(DesignWidth, DesignHeight);
    Split->addWidget(Controls);
    Split->addWidget(pane);
    Split->setStretchFactor(0, 1);
    Split->setStretchFactor(1, 1);
    const int controlsWidth = DesignWidth + OpeningControlsGain;
    setMinimumWidth(DesignWidth + Split->handleWidth() + PlanLeastWidth + PlanGap);
    resize(controlsWidth + Split->handleWidth() + PlanWidth + PlanGap, std::max(height(), PlanOpeningHeight));
    Split->setGeometry(rect());
    Split->setSizes({controlsWidth, PlanWidth + PlanGap});
    setTabOrder(NoneBtn, Plan);
    connect(ModelsListBox, &QListWidget::itemChanged, this, &TSelectModelsForm::ShowTickedInPlan);
    ShowTickedInPlan();
    Split->show();
}

void TSelectModelsForm::SetInputFile(const QString& fileName, std::size_t index, std::size_t count) {
    setWindowTitle(QString::fromStdString(ModelChoice::Title(fileName.toStdString(), index, count)));
}

void TSelectModelsForm::SetPlanStrings(std::shared_ptr<const std::vector<PlanString>> strings,
                                       std::vector<FilePlanStop> stops) {
    if (!Plan)
        return;
    Stops = std::move(stops);
    Plan->SetStrings(std::move(strings));
    ShowTickedInPlan();
}

void TSelectModelsForm::ShowTickedInPlan() {
    if (!Plan)
        return;
    std::vector<std::string> ticked = Choice.TickedKeys();
    Plan->SetNote(ToDisplayText(PlanStopNote(Stops, ticked)));
    Plan->SetShownModels(std::move(ticked));
}

void TSelectModelsForm::SetModelContents(int index, const QString& contents) {
    Choice.Describe(static_cast<std::size_t>(index), contents.toStdString());
    SyncRows();
}

void TSelectModelsForm::SetTicked(int index, bool ticked) {
    Choice.SetTicked(static_cast<std::size_t>(index), ticked);
    SyncRows();
}

int TSelectModelsForm::VisibleCount() const {
    return static_cast<int>(Choice.ShownItems().size());
}

void TSelectModelsForm::FilterChanged(const QString& text) {
    Choice.SetFilter(text.toStdString());
    SyncRows();
}

int TSelectModelsForm::HiddenTickedCount() const {
    return static_cast<int>(Choice.HiddenTickedCount());
}

void TSelectModelsForm::ShowHiddenTicks() {
    const std::string text = Choice.HiddenTicksText();
    HiddenTicksLabel->setText(QString::fromStdString(text));
    HiddenTicksLabel->setVisible(!text.empty());
}

int TSelectModelsForm::TickedCount() const {
    return static_cast<int>(Choice.TickedCount());
}

bool TSelectModelsForm::IsTicked(int index) const {
    return Choice.IsTicked(static_cast<std::size_t>(index));
}

QColor TSelectModelsForm::ItemColour(std::uint32_t colour) {
    // Colour values keep red in the low byte, then green, then blue.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont TSelectModelsForm::ItemFont(QFont font, std::uint32_t colour) {
    font.setBold(colour == ModelColourAlignment);
    return font;
}

void TSelectModelsForm::ModelsListBoxDrawItem(QPainter& painter, int index, const QRect& rect) const {
    const QListWidgetItem* item = ModelsListBox->item(index);
    if (!item)
        return;
    const std::uint32_t colour = item->data(ColourRole).toUInt();
    const QPen rememberedPen = painter.pen();
    const QFont rememberedFont = painter.font();

    painter.setBrush(Qt::white);
    painter.fillRect(rect, Qt::white);

    // What the model holds, in grey at the right end of the row; the name gets the rest, cut
    // short with an ellipsis where it is longer (its tooltip has it whole).
    QRect nameRect = rect;
    const QString contents = item->data(ContentsRole).toString();
    if (!contents.isEmpty()) {
        // The contents get the room they need (a pixel more than their advance, which rounds
        // down), leaving the name at least a third of the row, or what it needs where less.
        const QFontMetrics metrics(ModelsListBox->font());
        const int nameNeeds =
            QFontMetrics(ItemFont(ModelsListBox->font(), colour)).horizontalAdvance(item->text());
        const int nameRoom = std::min(nameNeeds, rect.width() / 3) + ContentsGap + 3;
        const int width =
            std::max(0, std::min(metrics.horizontalAdvance(contents) + 2, rect.width() - nameRoom));
        const QRect contentsRect(rect.right() - width - 3, rect.top(), width, rect.height());
        painter.setPen(QColor(Qt::darkGray));
        painter.setFont(ModelsListBox->font());
        painter.drawText(contentsRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(contents, Qt::ElideRight, width));
        nameRect.setRight(contentsRect.left() - ContentsGap);
    }
    const QFont font = ItemFont(ModelsListBox->font(), colour);
    painter.setPen(ItemColour(colour));
    painter.setFont(font);
    // From the left edge of the rectangle; the line sits in the middle of the row, which a line of
    // the design font all but fills.
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(item->text(), Qt::ElideMiddle, nameRect.width()));

    painter.setPen(rememberedPen);
    painter.setFont(rememberedFont);
}

void TSelectModelsForm::AllBtnClick() {
    SetAllTicks(Qt::Checked);
}

void TSelectModelsForm::NoneBtnClick() {
    SetAllTicks(Qt::Unchecked);
}

void TSelectModelsForm::SetAllTicks(Qt::CheckState state) {
    Choice.TickShown(state == Qt::Checked);
    SyncRows();
    ShowTickedInPlan();
}

void TSelectModelsForm::PlaceControls() {
    // The list takes what the controls' part of the dialog gains.
    const int wider = Controls->width() - DesignWidth;
    const int taller = Controls->height() - DesignHeight;
    FilterEdit->move(436 + wider, 17);
    OKBtn->move(572 + wider, 55);
    CancelBtn->move(572 + wider, 94);
    AllBtn->move(12, 338 + taller);
    NoneBtn->move(109, 338 + taller);
    if (SameForOthersBox)
        SameForOthersBox->setGeometry(206, 340 + taller, 340, 21);
    HiddenTicksLabel->setGeometry(12, HiddenTicksTop + taller, 551 + wider, HiddenTicksLabel->height());
    // The list shows whole items only: its height drops to the last whole item.
    const int frame = 2 * ModelsListBox->frameWidth();
    ModelsListBox->resize(551 + wider, (251 + taller - frame) / ItemHeight * ItemHeight + frame);
}

void TSelectModelsForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!Split) {
        Controls->setGeometry(rect());
        return;
    }
    // What the dialog gains or loses in width goes half to the list, half to the plan.
    const QList<int> before = Split->sizes();
    Split->setGeometry(rect());
    const QList<int> after = Split->sizes();
    if (before.size() != 2 || after.size() != 2 || before[0] <= 0 || before[1] <= 0)
        return;
    const int total = after[0] + after[1];
    const int gain = total - before[0] - before[1];
    if (gain == 0)
        return;
    const int controls = std::clamp(before[0] + gain / 2, Controls->minimumWidth(),
                                    std::max(total - PlanLeastWidth - PlanGap, Controls->minimumWidth()));
    Split->setSizes({controls, total - controls});
}

bool TSelectModelsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Controls && event->type() == QEvent::Resize)
        PlaceControls();
    // The space bar ticks or unticks the list's current model.
    if (watched == ModelsListBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && ModelsListBox->currentRow() >= 0) {
        Choice.Toggle(static_cast<std::size_t>(ModelsListBox->currentRow()));
        SyncRows();
        ShowTickedInPlan();
        return true;
    }
    if (watched == FilterEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && Choice.EscapeClearsFilter()) {
        FilterEdit->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSelectModelsForm::showEvent(QShowEvent* event) {
    // With its plan, as the user left it last time; else centred. Whole on the screen either way.
    if (!Centred) {
        Centred = true;
        if (Split && RestorePlace(this, PlaceName))
            Split->restoreState(RememberedWindowState(SplitName));
        else
            CentreOnScreen(this);
        FitToScreen(this, Controls);
        // Once the window manager has given the window its frame, whole on the screen with it.
        QTimer::singleShot(0, this, [this]() { FitToScreen(this, Controls); });
        // The keyboard in the list, on its first model, so that the space bar ticks it.
        if (ModelsListBox->count() > 0 && !ModelsListBox->currentItem()) {
            const std::vector<std::size_t> shown = Choice.ShownItems();
            if (!shown.empty())
                ModelsListBox->setCurrentRow(static_cast<int>(shown.front()), QItemSelectionModel::NoUpdate);
        }
    }
    ModelsListBox->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void TSelectModelsForm::done(int result) {
    if (Split) {
        RememberPlace(this, PlaceName);
        RememberWindowState(SplitName, Split->saveState());
    }
    QDialog::done(result);
}

} // namespace genioconv
