// What the program's windows share: their font, their placement on the screen and the conversion
// between the program's 8-bit text and the text of the widgets.
#pragma once

#include <QFont>
#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

class QWidget;

namespace genioconv {

// The windows were laid out for "MS Sans Serif". Returns that font with the given character
// height in pixels (pixels of a 96 dpi screen: Qt scales them, like every size of the windows,
// with the screen's resolution). Where it is not installed, the desktop's own font at that height.
QFont DesignFont(int characterHeight);

// Makes `font` smaller, one pixel at a time down to 8 pixels, until every label and button of
// `controls` shows its whole caption inside its fixed box. The design font fits as it is; other
// families are usually wider and would be cut off.
QFont FitToControls(QFont font, std::initializer_list<const QWidget*> controls);

// Centres a top-level window on its screen.
void CentreOnScreen(QWidget* window);

// Makes a top-level window no larger than the free area of the screen it opens on (its parent's,
// else its own), lowering its minimum size where that screen is smaller still, and moves it wholly
// onto that area: a dialog laid out for a large screen opens whole on a small one, or at a large
// scale.
// `inner`, a part of the window with a least size of its own, gives up as much of it as the window
// must. Before the window manager has framed the window, room is kept for a title bar and borders.
void FitToScreen(QWidget* window, QWidget* inner = nullptr);

// The size and place of a top-level window from one use of the program to the next, under `name`.
// RestorePlace is false when none is remembered; a place on a screen that is gone is moved onto
// one that is there.
bool RestorePlace(QWidget* window, const QString& name);
void RememberPlace(const QWidget* window, const QString& name);

// Text of the program (Windows-1252 read from the input, or UTF-8 where it came from a file name)
// for a widget: text that is valid UTF-8 is taken as UTF-8, anything else as Windows-1252.
QString ToDisplayText(std::string_view text);

// File names travel through the program as UTF-8, the form the core takes on every system.
QString FileNameToQString(const std::string& fileName);
std::string FileNameFromQString(const QString& fileName);

} // namespace genioconv
