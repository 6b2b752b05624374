#pragma once

#include <QWidget>

namespace tidemark {

// A band painted from blue on the left to black on the right, behind the status text.
class GradientBand final : public QWidget {
    Q_OBJECT
public:
    explicit GradientBand(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tidemark
