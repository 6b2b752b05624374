/*
 * A widget that fills its whole rectangle with a horizontal gradient from blue at the left edge to
 * black at the right.
 */
#include "mainwindow/GradientBand.h"

#include <QLinearGradient>
#include <QPainter>

namespace tidemark {

GradientBand::GradientBand(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0));
    painter.fillRect(rect(), gradient);
}

} // namespace tidemark
