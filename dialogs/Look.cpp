/*
 * Applies one style, palette and pixel-sized font to the whole application. It also supplies
 * helpers that text panels and fixed-position windows share: a black-on-white palette, widening a
 * control to fit its text, and centring a window on its screen.
 */
#include "dialogs/Look.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

namespace tidemark::look {

void applyApplicationLook(QApplication& application) {
    // If Fusion cannot be created, the current style stays, and the palette below is that style's
    // standard one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(QApplication::style()->standardPalette());
    application.setFont(programFont());
}

QFont programFont() {
    QFont font;
    // Listing two families lets Qt fall back to the second when the first is not installed.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPalette textPanelPalette() {
    QPalette palette = QApplication::palette();
    for (const auto role : {QPalette::Window, QPalette::Base})
        palette.setColor(role, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text})
        palette.setColor(role, Qt::black);
    palette.setColor(QPalette::Link, QColor::fromRgb(kLinkColour));
    return palette;
}

void fitWidthToText(QWidget* widget) {
    const int needed = widget->sizeHint().width();
    if (needed <= widget->width())
        return;
    // Right-aligned example: a label at x 100, width 50 (right edge 149) that needs 70 gets left
    // 80 and keeps its right edge at 149.
    QRect place = widget->geometry();
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label != nullptr && (label->alignment() & Qt::AlignRight))
        place.setLeft(place.right() + 1 - needed);
    else
        place.setWidth(needed);
    // A label near the window's edge moves in rather than run out of it.
    if (const QWidget* parent = widget->parentWidget(); parent && place.right() >= parent->width())
        place.moveRight(parent->width() - 1 - kEdgeMargin);
    widget->setGeometry(place);
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // The frame geometry includes the title bar, so the whole window is centred, within the
    // screen's available area, which leaves out panels and taskbars.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace tidemark::look
