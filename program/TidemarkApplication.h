#pragma once

#include <QApplication>

namespace tidemark {

// The application object: the title "Tidemark", the program's look, and the last stop for errors
// that escape an event handler, which the exception display shows before the program carries on.
class TidemarkApplication final : public QApplication {
    Q_OBJECT
public:
    TidemarkApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tidemark
