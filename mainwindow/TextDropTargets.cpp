/*
 * Lets the term and URL boxes take dropped text by filtering their drag and drop events.
 * setRegistered installs this object as the event filter on both boxes or removes it, and
 * eventFilter then decides each drag event for the two boxes and passes the rest through.
 */
#include "mainwindow/TextDropTargets.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

namespace tidemark {

TextDropTargets::TextDropTargets(QLineEdit* term, DropHandler termDrop, QLineEdit* url,
                                 DropHandler urlDrop, QObject* parent)
    : QObject(parent), term_(term), termDrop_(std::move(termDrop)), url_(url),
      urlDrop_(std::move(urlDrop)) {}

void TextDropTargets::setRegistered(bool on) {
    for (QLineEdit* box : {term_, url_}) {
        box->setAcceptDrops(on);
        if (on)
            box->installEventFilter(this);
        else
            box->removeEventFilter(this);
    }
}

bool TextDropTargets::eventFilter(QObject* watched, QEvent* event) {
    if (watched != term_ && watched != url_)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (drag->mimeData()->hasText())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true consumes the drag event, so the line edit's own drag handling never runs
        // while registered.
        return true;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // A drop without text is consumed without calling either handler.
    if (!drop->mimeData()->hasText())
        return true;
    (watched == term_ ? termDrop_ : urlDrop_)(drop->mimeData()->text());
    drop->acceptProposedAction();
    return true;
}

} // namespace tidemark
