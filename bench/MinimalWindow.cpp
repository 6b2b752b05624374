// The reference of bench_main_window_start: a minimal Qt Widgets program that shows an empty
// window of the given size, lets it paint once and ends. Its own executable, linked with Qt alone,
// so that its start costs what a minimal program's start costs.
#include <cstdlib>

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    QApplication application(argc, argv);
    QWidget window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    QCoreApplication::processEvents();
    window.repaint();
    return 0;
}
