/*
 * Picks the font the windows are drawn in, places and sizes them on the screen, and converts text
 * between 8-bit strings and QString. A dialog first takes a DesignFont, then lets FitToControls
 * shrink it against controls that already have their final geometry. When shown, it is restored
 * with RestorePlace or centred, and FitToScreen then trims and moves whichever result came out.
 * Nothing is held here between calls: remembered places go through the window state functions of
 * the settings, under the caller's name.
 */
#include "app/WindowLook.h"

#include "app/Settings.h"
#include "reader/InputLines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace genioconv {

namespace {

constexpr int SmallestFitPixels = 8;
// Room a button leaves between its caption and its edges.
constexpr int ButtonCaptionMargin = 8;

// Asks the font database first, because QFont accepts an unknown family and silently substitutes
// another.
QString InstalledDesignFamily() {
    for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            return QString::fromLatin1(family);
    }
    return QApplication::font().family();
}

// Measures against the control's present size. Controls other than labels and buttons count as
// fitting.
bool CaptionFits(const QFont& font, const QWidget* control) {
    const QFontMetrics metrics(font);
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const QRect box = label->contentsRect();
        // A label that names its buddy's mnemonic shows its text without the ampersand.
        QString caption = label->text();
        if (label->buddy())
            caption.remove(QLatin1Char('&'));
        if (label->wordWrap()) {
            // Only the width is bounded, so the text wraps freely and the height shows what it
            // needs. A single word wider than the box makes the result too wide, which also fails.
            const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), INT_MAX / 2),
                                                      Qt::AlignLeft | Qt::TextWordWrap, caption);
            return needed.width() <= box.width() && needed.height() <= box.height();
        }
        return metrics.horizontalAdvance(caption) <= box.width() && metrics.height() <= box.height();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        QString caption = button->text();
        caption.remove(QLatin1Char('&'));
        // A button 75 pixels wide leaves 75 - 2 * 8 = 59 for its caption.
        return metrics.horizontalAdvance(caption) + 2 * ButtonCaptionMargin <= button->width() &&
               metrics.height() <= button->height();
    }
    return true;
}

} // namespace

QFont DesignFont(int characterHeight) {
    QFont font(InstalledDesignFamily());
    font.setPixelSize(characterHeight);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

// The font must have its size in pixels: one set in points reports -1 and comes back unchanged. At
// the smallest size the font is returned without a further check.
QFont FitToControls(QFont font, std::initializer_list<const QWidget*> controls) {
    while (font.pixelSize() > SmallestFitPixels) {
        bool fits = true;
        for (const QWidget* control : controls)
            fits = fits && CaptionFits(font, control);
        if (fits)
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void FitToScreen(QWidget* window, QWidget* inner) {
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = parent && parent->isVisible() ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The title bar and borders, where the window has them already; else room for them as the style
    // draws them (a window manager's are alike), on a system that frames windows at all.
    QSize frame = window->frameGeometry().size() - window->size();
    // Until the window is framed, its frame geometry equals its own, so the difference is empty
    // and the style's measures stand in.
    if (frame.isEmpty() && !window->isVisible() &&
        QGuiApplication::platformName() != QLatin1String("offscreen")) {
        const QStyle* style = window->style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        frame =
            QSize(2 * border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 2 * border);
    }
    const int widest = std::max(area.width() - frame.width(), 1);
    const int tallest = std::max(area.height() - frame.height(), 1);
    if (inner) {
        // What the rest of the window takes besides the inner part stays; the inner part gives way.
        const QSize others = window->minimumSize() - inner->minimumSize();
        // Worked out before the window's own minimum is lowered, since the others' share comes
        // from it. With a window minimum of 775, an inner one of 658 and 700 available, the others
        // keep 117 and the inner part drops to 583.
        inner->setMinimumSize(
            std::min(inner->minimumWidth(), std::max(widest - std::max(others.width(), 0), 1)),
            std::min(inner->minimumHeight(), std::max(tallest - std::max(others.height(), 0), 1)));
    }
    // The minimum goes down first, as resize would not go below it.
    if (window->minimumWidth() > widest)
        window->setMinimumWidth(widest);
    if (window->minimumHeight() > tallest)
        window->setMinimumHeight(tallest);
    if (window->width() > widest || window->height() > tallest)
        window->resize(std::min(window->width(), widest), std::min(window->height(), tallest));
    // Read after the resize. QRect's right() is left + width - 1, hence the + 1: on an area from 0
    // to 1919, a window 800 wide may start at 1120 at most. The inner max keeps the clamp's bounds
    // in order when the window is still too large; its left and top edges then win.
    const QRect placed = window->frameGeometry();
    const int x =
        std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - placed.width()));
    const int y =
        std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - placed.height()));
    if (x != placed.left() || y != placed.top())
        window->move(x, y);
}

bool RestorePlace(QWidget* window, const QString& name) {
    const QByteArray place = RememberedWindowState(name);
    return !place.isEmpty() && window->restoreGeometry(place);
}

void RememberPlace(const QWidget* window, const QString& name) {
    RememberWindowState(name, window->saveGeometry());
}

QString ToDisplayText(std::string_view text) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. Decoding happens on conversion to QString, so hasError is asked only afterwards. A
    // lone byte 0xE9 fails here and becomes "é" by way of Windows-1252.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8 = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!decoder.hasError())
        return utf8;
    return QString::fromStdString(Windows1252ToUtf8(text));
}

// Not QFile::encodeName: on Windows that gives the ANSI code page, which cannot hold every letter.
QString FileNameToQString(const std::string& fileName) {
    return QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
}

std::string FileNameFromQString(const QString& fileName) {
    return fileName.toUtf8().toStdString();
}

} // namespace genioconv
