#include "program/StartUp.h"

#include "dialogs/ExceptionDisplay.h"
#include "dialogs/MessageUnit2.h"
#include "engine/text/ShortDate.h"
#include "machine/LocaleShortDate.h"
#include "machine/SingleInstance.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/FileSizeLimit.h"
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
    TidemarkApplication application(argc, argv);
    // The Date cells and the export's date reading follow the user's own short date format.
    setShortDateFormat(localeShortDateFormat(QLocale::system()));
    runShowingErrors([&] {
        if (!mutex.problem().empty())
            showExceptionMessage(mutex.problem());
        auto form = std::make_unique<TTidemarkForm>(startDirectory);
        TidemarkForm = form.get();
        if (!form->startUpAccepted())
            return;
        // The message dialog's users make their own; this one exists as the program always had it.
        TMessageForm messageForm(form.get());
        form->show();
        QApplication::exec();
    });
    return 0;
}

} // namespace tidemark
