#include "dialogs/AboutUnit.h"
#include "dialogs/ExceptionDisplay.h"
#include "mainwindow/TidemarkApplication.h"

// Until the main window joins the program, starting it shows the about box.
int main(int argc, char** argv) {
    tidemark::TidemarkApplication application(argc, argv);
    tidemark::runShowingErrors([] {
        tidemark::TAboutBox aboutBox;
        aboutBox.exec();
    });
    return 0;
}
