// The model selection dialog: the user ticks the models of the input file to convert. Models that
// hold alignment strings are drawn in bold red.
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStyledItemDelegate>
#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

namespace genioconv {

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

    explicit TSelectModelsForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* ModelsListBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* AllBtn;
    QPushButton* NoneBtn;

    // Adds an unticked item; `colour` is a colour value with red in its low byte (255 pure red).
    void AddModel(const QString& name, std::uint32_t colour);
    int TickedCount() const;
    bool IsTicked(int index) const;

    // Draws the text of item `index` into `rect`: in the item's stored colour, bold when that is
    // pure red, on white whether or not the item is selected.
    void ModelsListBoxDrawItem(QPainter& painter, int index, const QRect& rect) const;

    // The pen and the font ModelsListBoxDrawItem uses for an item with this colour value.
    static QColor ItemColour(std::uint32_t colour);
    static QFont ItemFont(QFont font, std::uint32_t colour);

public slots:
    void AllBtnClick();
    void NoneBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetAllTicks(Qt::CheckState state);
};

} // namespace genioconv
