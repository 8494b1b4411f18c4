#include "app/dialogs/ModelSelection.h"

#include "app/WindowLook.h"
#include "convert/UserInterface.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace genioconv {

namespace {

constexpr int FormCharacterHeight = 11;
constexpr int ControlCharacterHeight = 15;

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

TSelectModelsForm::TSelectModelsForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Select the 12d Model Data to be Written to GENIO Road File"));
    setFixedSize(658, 372);
    setSizeGripEnabled(false);
    setFont(DesignFont(FormCharacterHeight));

    Label1 =
        new QLabel(QStringLiteral("Select the appropriate 12d models (layers) containing road strings. The "
                                  "model names highlighted in red contain master alignment strings."),
                   this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 10, 417, 33);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ModelsListBox = new QListWidget(this);
    ModelsListBox->setObjectName(QStringLiteral("ModelsListBox"));
    ModelsListBox->setGeometry(12, 55, 551, 251);
    ModelsListBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ModelsListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ModelsListBox->setUniformItemSizes(true);
    ModelsListBox->setItemDelegate(new ModelsListDelegate(*this, ModelsListBox));
    {
        QPalette palette = ModelsListBox->palette();
        palette.setColor(QPalette::Base, Qt::white);
        ModelsListBox->setPalette(palette);
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(572, 55, 75, 25);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(572, 94, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    AllBtn = new QPushButton(QStringLiteral("All"), this);
    AllBtn->setObjectName(QStringLiteral("AllBtn"));
    AllBtn->setGeometry(12, 338, 75, 25);
    connect(AllBtn, &QPushButton::clicked, this, &TSelectModelsForm::AllBtnClick);

    NoneBtn = new QPushButton(QStringLiteral("None"), this);
    NoneBtn->setObjectName(QStringLiteral("NoneBtn"));
    NoneBtn->setGeometry(109, 338, 75, 25);
    connect(NoneBtn, &QPushButton::clicked, this, &TSelectModelsForm::NoneBtnClick);

    // The list shows whole items only: its height drops to the last whole item.
    const int frame = 2 * ModelsListBox->frameWidth();
    ModelsListBox->resize(551, (251 - frame) / ItemHeight * ItemHeight + frame);

    const QFont controlFont =
        FitToControls(DesignFont(ControlCharacterHeight), {Label1, OKBtn, CancelBtn, AllBtn, NoneBtn});
    for (QWidget* control :
         std::initializer_list<QWidget*>{Label1, ModelsListBox, OKBtn, CancelBtn, AllBtn, NoneBtn})
        control->setFont(controlFont);

    setTabOrder(ModelsListBox, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, AllBtn);
    setTabOrder(AllBtn, NoneBtn);
    ModelsListBox->setFocus();
}

void TSelectModelsForm::AddModel(const QString& name, std::uint32_t colour) {
    auto* item = new QListWidgetItem(name, ModelsListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(ColourRole, static_cast<unsigned int>(colour));
}

int TSelectModelsForm::TickedCount() const {
    int count = 0;
    for (int row = 0; row < ModelsListBox->count(); ++row)
        count += IsTicked(row) ? 1 : 0;
    return count;
}

bool TSelectModelsForm::IsTicked(int index) const {
    const QListWidgetItem* item = ModelsListBox->item(index);
    return item && item->checkState() == Qt::Checked;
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

    painter.setPen(ItemColour(colour));
    painter.setFont(ItemFont(ModelsListBox->font(), colour));
    painter.setBrush(Qt::white);
    painter.fillRect(rect, Qt::white);
    // From the left edge of the rectangle; the line sits in the middle of the row, which a line of
    // the design font all but fills.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text());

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
    for (int row = 0; row < ModelsListBox->count(); ++row)
        ModelsListBox->item(row)->setCheckState(state);
}

void TSelectModelsForm::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

} // namespace genioconv
