// The start-up without the window: the folder settings with their defaults, the documents folder,
// the single-instance guard, and the program run twice.
#include "machine/FileLocations.h"
#include "machine/SingleInstance.h"
#include "machine/UserDocumentsFolder.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "program/TidemarkApplication.h"
#include "tests/mainwindow/MainWindowFixtures.h"

#include <QProcess>
#include <QtTest>

#include <stdlib.h>

using namespace tidemark;
using namespace tidemark::test;

namespace {

std::string valueOf(const std::string& name) {
    Registry registry;
    if (!registry.OpenKey(kFileLocationsKey))
        return "<no key>";
    return registry.ReadString(name);
}

// A hive whose File Locations key holds exactly `values` (REGEDIT4 value lines).
void writeLocations(const Installation& installation, const std::string& values) {
    writeFile(installation.hivePath(),
              "REGEDIT4\n\n[Software\\Veltrami\\File Locations]\n" + values);
}

// Points XDG_RUNTIME_DIR at a folder while it lives.
class ScopedRuntimeDir final {
public:
    explicit ScopedRuntimeDir(const std::string& path) : previous_(qgetenv("XDG_RUNTIME_DIR")) {
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~ScopedRuntimeDir() {
        if (previous_.isNull())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", previous_.constData(), 1);
    }

private:
    QByteArray previous_;
};

} // namespace

class TestStartUp final : public QObject {
    Q_OBJECT

private slots:
    void emptyValuesGetTheirDefaultsWrittenBackOneByOne() {
        Installation installation;
        writeLocations(installation, "\"TablePassword\"=\"x\"\n");
        int documentsAsked = 0;
        const FileLocations locations = settleFileLocations("/home/u/work", [&] {
            ++documentsAsked;
            return std::string("/home/u/Documents");
        });
        QCOMPARE(locations.ExeFolder, std::string("/home/u/work/"));
        QCOMPARE(locations.DataFolder, std::string("/home/u/work/Data/"));
        QCOMPARE(locations.Cfg, std::string("/home/u/work/Cfg/"));
        QCOMPARE(locations.TDExportFolder, std::string("/home/u/Documents"));
        QCOMPARE(documentsAsked, 1);
        QCOMPARE(valueOf("ExeFolder"), std::string("/home/u/work/"));
        QCOMPARE(valueOf("DataFolder"), std::string("/home/u/work/Data/"));
        QCOMPARE(valueOf("Cfg"), std::string("/home/u/work/Cfg/"));
        QCOMPARE(valueOf("TDExportFolder"), std::string("/home/u/Documents"));
    }

    void setValuesStayAsTheyAreAndARootFolderDoublesItsSlash() {
        Installation installation;
        writeLocations(installation, "\"DataFolder\"=\"/srv/data\"\n\"Cfg\"=\"/srv/cfg/\"\n");
        const FileLocations locations = settleFileLocations("/", [] { return std::string(); });
        QCOMPARE(locations.ExeFolder, std::string("//"));
        QCOMPARE(locations.DataFolder, std::string("/srv/data")); // never repaired
        QCOMPARE(locations.Cfg, std::string("/srv/cfg/"));
        QCOMPARE(locations.TDExportFolder, std::string());
        QCOMPARE(valueOf("DataFolder"), std::string("/srv/data"));
        QCOMPARE(valueOf("TDExportFolder"), std::string());
    }

    void unusableSettingsEndTheStartWithTheRegistryError_data() {
        QTest::addColumn<QString>("hive");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing key") << "REGEDIT4\n\n[Software\\Veltrami\\Network]\n"
                                     << "Failed to set data for 'ExeFolder'";
        QTest::newRow("value of another type")
            << "REGEDIT4\n\n[Software\\Veltrami\\File Locations]\n\"DataFolder\"=dword:00000001\n"
            << "Invalid data type for 'DataFolder'";
    }

    void unusableSettingsEndTheStartWithTheRegistryError() {
        QFETCH(QString, hive);
        QFETCH(QString, message);
        Installation installation;
        writeFile(installation.hivePath(), hive.toStdString());
        try {
            TTidemarkForm form(QDir::currentPath().toStdString());
            QFAIL("the window was created");
        } catch (const ERegistryException& error) {
            QCOMPARE(QString::fromStdString(error.message()), message);
        }
    }

    void documentsFolderComesFromTheUserDirsFile_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::newRow("relative to home")
            << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
            << "/home/u/Docs";
        QTest::newRow("absolute, trailing slash") << "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n"
                                                  << "/data/docs";
        QTest::newRow("home itself means none") << "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
                                                << "";
        QTest::newRow("not configured") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
                                        << "";
        QTest::newRow("relative path is invalid") << "XDG_DOCUMENTS_DIR=\"Docs\"\n"
                                                  << "";
        QTest::newRow("unquoted is invalid") << "XDG_DOCUMENTS_DIR=$HOME/Docs\n"
                                             << "";
        QTest::newRow("last entry wins")
            << "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n"
            << "/home/u/B";
    }

    void documentsFolderComesFromTheUserDirsFile() {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QCOMPARE(QString::fromStdString(documentsFolderFromUserDirs(text.toStdString(), "/home/u")),
                 folder);
    }

    void documentsFolderIsReadFromTheConfigFolder() {
        TempDir config;
        writeFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/somewhere/Docs\"\n");
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        const std::string found = GetSpecialFolder(CSIDL_PERSONAL);
        const std::string other = GetSpecialFolder(6);
        setenv("XDG_CONFIG_HOME", (config / "absent").c_str(), 1);
        const std::string none = GetSpecialFolder(CSIDL_PERSONAL);
        if (previous.isNull())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previous.constData(), 1);
        QCOMPARE(found, std::string("/somewhere/Docs"));
        QCOMPARE(other, std::string());
        QCOMPARE(none, std::string());
    }

    void guardHeldByOneHolderLocksOutTheNextUntilReleased() {
        TempDir runtime;
        const ScopedRuntimeDir scoped(runtime.path().string());
        QCOMPARE(QString::fromStdString(SingleInstance::lockPath("Tidemark.Mutex")),
                 QString::fromStdString((runtime / "Tidemark.Mutex.lock").string()));
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(!first->alreadyRunning());
        QVERIFY(SingleInstance().alreadyRunning());
        first.reset();
        QVERIFY(!SingleInstance().alreadyRunning());
    }

    void secondStartEndsAtOnceWithZeroAndLeavesTheFirstRunning() {
        const QString program = QString::fromStdString((binaryDir() / "program/tidemark").string());
        QVERIFY(QFileInfo::exists(program));
        TempDir runtime;
        Installation installation;
        installation.writeEngines({{"Alpha", "North", "http://alpha.example/", ""}});
        // ExeFolder is left empty, so the first instance writes it once it runs.
        writeLocations(installation, "\"DataFolder\"=\"" + installation.data().string() +
                                         "/\"\n\"Cfg\"=\"/tmp/\"\n\"TDExportFolder\"=\"/tmp\"\n"
                                         "\"TablePassword\"=\"" +
                                         installation.options().tablePassword + "\"\n");
        QCOMPARE(valueOf("ExeFolder"), std::string());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime.path().string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first;
        first.setProcessEnvironment(environment);
        first.setWorkingDirectory(QString::fromStdString(installation.root().string()));
        // Arguments are ignored, Qt's own options too: none of these may change the start.
        first.start(program, {QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                              QStringLiteral("-reverse")});
        QVERIFY(first.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(valueOf("ExeFolder") != "", 10000);
        const std::string hiveBefore = readFile(installation.hivePath());

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(QDir::tempPath());
        QElapsedTimer clock;
        clock.start();
        second.start(program, {QStringLiteral("--ignored-argument")});
        QVERIFY(second.waitForFinished(5000));
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(readFile(installation.hivePath()), hiveBefore);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(5000));
    }
};

int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestStartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StartUp.moc"
