/*
 * Checks at start-up that the script table file sits in the data folder. When it is missing, the
 * user is offered a download that runs through a caller-supplied function, and a warning is shown
 * when the file is still absent afterwards.
 */
#include "mainwindow/ScriptTableCheck.h"

#include "dialogs/MakerSites.h"
#include "dialogs/MessageUnit2.h"

#include <sys/stat.h>

namespace tidemark {

bool scriptTablePresent(const std::string& dataFolder) {
    // Only a plain file counts; a hidden file (a dot name) is not found either.
    const std::string path = dataFolder + "SE3.DAT";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const auto slash = path.find_last_of('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") != 0;
}

bool checkScriptTable(QWidget* owner, const std::string& dataFolder,
                      const std::function<void()>& download) {
    if (!scriptTablePresent(dataFolder)) {
        MessageRequest request;
        request.owner = owner;
        request.buttonKind = mbOKCancel;
        request.caption = QStringLiteral("Warning");
        request.message =
            QStringLiteral("<P align=\"center\">Tidemark will need search engine scripts to "
                           "continue.<BR>These scripts are frequently updated to adjust to "
                           "changes in specific search engines.<BR>If you have questions "
                           "regarding security, contact <a href=\"") +
            QLatin1String(kMakerSupportPage) +
            QStringLiteral("\">Support</a><BR>Click \"OK\" to continue.</P>");
        if (ShowMessageDialog(request) != mrOk)
            return true;
        download();
    }
    // Also reached when the file was present from the start, which stats it a second time; after a
    // download, this check is what sees the new file.
    if (scriptTablePresent(dataFolder))
        return true;
    MessageRequest warning;
    warning.owner = owner;
    warning.buttonKind = mbOK;
    warning.caption = QStringLiteral("Script File Warning");
    warning.message = QStringLiteral(
        "<P align=\"center\">Script file was not downloaded.<BR>Tidemark cannot operate without "
        "this file.<BR>If you wish to use Tidemark, restart and download on the prompt.</P>");
    ShowMessageDialog(warning);
    return false;
}

} // namespace tidemark
