#include "program/StartUp.h"

#include "dialogs/ExceptionDisplay.h"
#include "engine/text/ShortDate.h"
#include "machine/LocaleShortDate.h"
#include "machine/SingleInstance.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/files/FileSizeLimit.h"
#include "program/TidemarkApplication.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace tidemark {

std::string startFolder() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

int runTidemark(int argc, char** argv) {
    failWritesBeyondFileSizeLimit();
    const SingleInstance mutex;
    if (mutex.alreadyRunning())
        return 0;
    const std::string startDirectory = startFolder();
    // The program takes no arguments, and neither does Qt on its behalf: it sees only the
    // program's name, so options such as -reverse or -platform change nothing.
    static char fallbackName[] = "tidemark";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName, nullptr};
    TidemarkApplication application(qtArgc, qtArgv);
    // The Date cells and the export's date reading follow the user's own short date format.
    setShortDateFormat(localeShortDateFormat(QLocale::system()));
    runShowingErrors([&] {
        if (!mutex.problem().empty())
            showExceptionMessage(mutex.problem());
        auto form = std::make_unique<TTidemarkForm>(startDirectory);
        if (!form->startUpAccepted())
            return;
        form->show();
        QApplication::exec();
    });
    return 0;
}

} // namespace tidemark
