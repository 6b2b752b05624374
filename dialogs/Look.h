#pragma once

class QApplication;
class QFont;
class QPalette;
class QWidget;

// The program's one look, shared by every window: the widget style, the palette, the font and the
// few measures and colours the windows repeat. Windows are laid out in fixed pixel places, so the
// font is fixed in pixels too; a window that follows this look keeps its texts inside their places.
namespace tidemark::look {

// Fusion style with its own light palette and the program font, on every desktop alike, so that
// the fixed layouts look the same whatever theme the user's desktop runs.
void applyApplicationLook(QApplication& application);

// DejaVu Sans, 11 pixels high: the program's text font.
QFont programFont();

// Black text on white, whatever the application palette is: HTML text panels and list boxes.
QPalette textPanelPalette();

// The colour of links and of labels drawn as links.
inline constexpr unsigned kLinkColour = 0x0000ff;

// Height of one line of an HTML list box.
inline constexpr int kListItemHeight = 16;

// Inner margin of the HTML text panels.
inline constexpr int kTextPanelMargin = 4;

// Least distance between a control and its window's edge.
inline constexpr int kEdgeMargin = 4;

// Standard push button size of the dialogs.
inline constexpr int kButtonWidth = 73;
inline constexpr int kButtonHeight = 21;

// Widens a label or check box whose text does not fit its designed width, keeping its left edge
// (its right edge for right-aligned labels, and moving it in from the window's edge when needed),
// so no text is clipped in a font wider than the one the window was designed with.
void fitWidthToText(QWidget* widget);

// Places a top-level window in the middle of the screen it is on.
void centreOnScreen(QWidget* window);

} // namespace tidemark::look
