#include "dialogs/FileDialog.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include <filesystem>
#include <string>

#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

using namespace tidemark;

namespace {

// What a shown dialog offers: the folder it is in and the text of its name box.
struct Offered {
    QString folder;
    QString name;
};

// Shows the real dialog for `request` and cancels it once it has been looked at.
Offered offeredBy(const FileDialog::Request& request) {
    Offered offered;
    test::onNextModal([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            offered.folder = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                offered.name = edit->text();
        }
        modal->close();
    });
    const QString chosen = FileDialog::show(nullptr, request);
    if (!chosen.isEmpty())
        offered.name = QStringLiteral("(chosen: %1)").arg(chosen);
    return offered;
}

QString path(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

class TestFileDialog final : public QObject {
    Q_OBJECT

private slots:
    void init() { FileDialog::resetTestHooks(); }

    // A folder that does not exist (one a failed export remembered) is never offered as a file's
    // name: the dialog starts in the nearest folder that exists, with the name the command gives.
    void startsInTheNearestExistingFolderWithTheCommandsName() {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "real");
        test::writeFile(dir / "plain", "a file, not a folder");
        struct Case {
            const char* what;
            QString folder;
            QString name;
            QString startsIn;
        } cases[] = {
            {"an existing folder", path(dir / "real"), {}, path(dir / "real")},
            {"an existing folder and a name", path(dir / "real"), "r.td", path(dir / "real")},
            {"a missing folder", path(dir / "nosuch/dir"), {}, path(dir.path())},
            {"a missing folder and a name", path(dir / "nosuch/dir"), "r.td", path(dir.path())},
            {"a missing folder in an existing one", path(dir / "real/dir"), {}, path(dir / "real")},
            {"a file where a folder was", path(dir / "plain"), {}, path(dir.path())},
        };
        for (const FileDialog::Mode mode : {FileDialog::Mode::save, FileDialog::Mode::open})
            for (const Case& c : cases) {
                FileDialog::Request request;
                request.mode = mode;
                request.title = QStringLiteral("Save contents of Tidemark");
                request.filter = QStringLiteral("Tidemark File (*.td)");
                request.defaultSuffix = QStringLiteral("td");
                request.folder = c.folder;
                request.fileName = c.name;
                const Offered offered = offeredBy(request);
                QVERIFY2(offered.folder == c.startsIn,
                         qPrintable(QStringLiteral("%1: in %2").arg(c.what, offered.folder)));
                QVERIFY2(offered.name == c.name,
                         qPrintable(QStringLiteral("%1: named '%2'").arg(c.what, offered.name)));
            }
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_FileDialog.moc"
