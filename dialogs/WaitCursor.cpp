/*
 * Sets Qt's override cursor once when busy and restores it once when no longer busy.
 */
#include "dialogs/WaitCursor.h"

#include <QApplication>

namespace tidemark {

void WaitCursor::show(bool busy) {
    // A repeated request with the same state is ignored, so sets and restores stay paired.
    if (busy == shown_)
        return;
    shown_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace tidemark
