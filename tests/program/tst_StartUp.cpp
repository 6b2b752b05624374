// The start-up without the window: the folder settings with their defaults, the documents folder,
// the single-instance guard, and the program run twice.
#include "machine/FileLocations.h"
#include "machine/SingleInstance.h"
#include "machine/UserDocumentsFolder.h"
#include "mainwindow/TidemarkUnit.h"
#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "program/StartUp.h"
#include "program/TidemarkApplication.h"
#include "tests/mainwindow/MainWindowFixtures.h"
#include "tests/support/HostileFiles.h"

#include <csignal>
#include <string>

#include <QProcess>
#include <QtTest>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tidemark;
using namespace tidemark::test;

namespace {

// Reads a value from the File Locations key with the same Registry class the program uses. A
// missing key reads as "<no key>", which none of the expected values here equals, so an absent key
// cannot pass for an empty value.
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

// Sets an environment variable (or unsets it, for null) while it lives.
class ScopedEnv final {
public:
    // qgetenv returns a null QByteArray for an unset variable and a non-null one for a variable
    // set to the empty string, so the destructor can tell the two apart when it restores.
    ScopedEnv(const char* name, const char* value) : name_(name), previous_(qgetenv(name)) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Restores exactly the earlier state: the variable is unset again if it was unset before,
    // otherwise its old text is put back.
    ~ScopedEnv() {
        if (previous_.isNull())
            unsetenv(name_);
        else
            setenv(name_, previous_.constData(), 1);
    }
    // Copies are forbidden because each copy would restore the variable again in its own
    // destructor.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    QByteArray previous_;
};

// lstat does not follow a symbolic link, so a link reports as a link, not as the folder it points
// to. If the call fails, the zeroed struct has st_mode 0, and S_ISDIR is then false.
struct stat statOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// The lock's folder: a real folder of this user that no one else may write into.
bool onlyTheUserCanWrite(const std::filesystem::path& folder) {
    const struct stat info = statOf(folder);
    // Mask 077 covers every group and other bit, so only modes like 0700 pass; 0755 gives 055 and
    // fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

class TestStartUp final : public QObject {
    Q_OBJECT

private slots:
    // The hive holds only TablePassword, so all four folder values start empty and each must be
    // given its default and stored back.
    void emptyValuesGetTheirDefaultsWrittenBackOneByOne() {
        Installation installation;
        writeLocations(installation, "\"TablePassword\"=\"x\"\n");
        int documentsAsked = 0;
        // The lambda counts its calls, so the check below proves the documents folder is asked for
        // exactly once.
        const FileLocations locations = settleFileLocations("/home/u/work", [&] {
            ++documentsAsked;
            return std::string("/home/u/Documents");
        });
        // The start folder gets a trailing slash, and the Data and Cfg folders are built on that
        // slashed form.
        QCOMPARE(locations.ExeFolder, std::string("/home/u/work/"));
        QCOMPARE(locations.DataFolder, std::string("/home/u/work/Data/"));
        QCOMPARE(locations.Cfg, std::string("/home/u/work/Cfg/"));
        QCOMPARE(locations.TDExportFolder, std::string("/home/u/Documents"));
        QCOMPARE(documentsAsked, 1);
        // Reading back through the registry shows that the defaults were stored, not only
        // returned.
        QCOMPARE(valueOf("ExeFolder"), std::string("/home/u/work/"));
        QCOMPARE(valueOf("DataFolder"), std::string("/home/u/work/Data/"));
        QCOMPARE(valueOf("Cfg"), std::string("/home/u/work/Cfg/"));
        QCOMPARE(valueOf("TDExportFolder"), std::string("/home/u/Documents"));
    }

    void setValuesStayAsTheyAreAndARootFolderDoublesItsSlash() {
        Installation installation;
        writeLocations(installation, "\"DataFolder\"=\"/srv/data\"\n\"Cfg\"=\"/srv/cfg/\"\n");
        // "/" plus the appended slash gives "//", since the slash is added without checking what
        // the folder ends with. The empty documents folder is kept and stored as an empty string.
        const FileLocations locations = settleFileLocations("/", [] { return std::string(); });
        QCOMPARE(locations.ExeFolder, std::string("//"));
        QCOMPARE(locations.DataFolder, std::string("/srv/data")); // never repaired
        QCOMPARE(locations.Cfg, std::string("/srv/cfg/"));
        QCOMPARE(locations.TDExportFolder, std::string());
        QCOMPARE(valueOf("DataFolder"), std::string("/srv/data"));
        QCOMPARE(valueOf("TDExportFolder"), std::string());
    }

    // In the first hive the File Locations key is missing, so storing the first default fails. In
    // the second, DataFolder holds a dword where a string is read.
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
            // Building the main form runs the start-up, which must throw before the constructor
            // returns; QFAIL is reached only if the window gets built.
            TTidemarkForm form(QDir::currentPath().toStdString());
            QFAIL("the window was created");
        } catch (const ERegistryException& error) {
            QCOMPARE(QString::fromStdString(error.message()), message);
        }
    }

    // Every row is parsed against the home folder "/home/u". "$HOME" is expanded, a trailing slash
    // is dropped, and home alone, a relative path, a missing quote or no entry all give "". When
    // the key repeats, its last line counts.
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

    // XDG_CONFIG_HOME is pointed first at a folder that holds user-dirs.dirs and then at one that
    // does not exist. Only the documents id finds a folder; the other id gives "".
    void documentsFolderIsReadFromTheConfigFolder() {
        TempDir config;
        writeFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/somewhere/Docs\"\n");
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        const std::string found = GetSpecialFolder(CSIDL_PERSONAL);
        const std::string other = GetSpecialFolder(6);
        setenv("XDG_CONFIG_HOME", (config / "absent").c_str(), 1);
        const std::string none = GetSpecialFolder(CSIDL_PERSONAL);
        // The variable is restored before any comparison, because a failing QCOMPARE returns from
        // the function and would skip the restore.
        if (previous.isNull())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previous.constData(), 1);
        QCOMPARE(found, std::string("/somewhere/Docs"));
        QCOMPARE(other, std::string());
        QCOMPARE(none, std::string());
    }

    void aUserDirsFileThatIsNoRegularFileGivesNoFolderAtOnce() {
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        // Each hostile case puts something other than a regular file at the user-dirs.dirs path,
        // and the lookup must finish and give no folder.
        for (const auto& special : tidemark::test::hostileFileCases()) {
            TempDir config;
            tidemark::test::makeHostileFile(config / "user-dirs.dirs", special.kind);
            setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
            // The marker differs from "", so a lookup that never ran fails the comparison below.
            std::string found = "(not read)";
            const bool finished = tidemark::test::finishesWithoutHanging(
                [&] { found = GetSpecialFolder(CSIDL_PERSONAL); }, config / "user-dirs.dirs");
            QVERIFY2(finished, special.name.c_str());
            QCOMPARE(found, std::string());
        }
        if (previous.isNull())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", previous.constData(), 1);
    }

    // Mode 0700 keeps the runtime folder private to this user.
    void guardHeldByOneHolderLocksOutTheNextUntilReleased() {
        TempDir runtime;
        ::chmod(runtime.path().c_str(), 0700);
        const ScopedEnv scoped("XDG_RUNTIME_DIR", runtime.path().c_str());
        QCOMPARE(QString::fromStdString(SingleInstance::lockPath("Tidemark.Mutex")),
                 QString::fromStdString((runtime / "Tidemark.Mutex.lock").string()));
        // The first guard holds the lock for as long as it lives. Each SingleInstance() temporary
        // is destroyed at the end of its statement, so it only probes the lock.
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(!first->alreadyRunning());
        QVERIFY(SingleInstance().alreadyRunning());
        first.reset();
        QVERIFY(!SingleInstance().alreadyRunning());
    }

    // Without a runtime folder the lock must not be a name in the shared temp folder that another
    // user could create first and hold.
    void withoutARuntimeFolderTheLockLivesInAFolderOnlyTheUserWrites_data() {
        QTest::addColumn<bool>("withCache");
        QTest::addColumn<QString>("runtime"); // "" unset, "shared" a folder others may write
        QTest::newRow("no runtime folder, cache folder") << true << "";
        QTest::newRow("no runtime folder, no home") << false << "";
        QTest::newRow("a runtime folder others may write") << true << "shared";
    }
    // The 0777 "shared" folder stands for a runtime folder that others may write, and it must be
    // passed over. With a cache folder the lock goes in cache/tidemark; otherwise it goes under
    // TMPDIR in "tidemark-" plus the effective uid, for example tidemark-1000 for uid 1000.
    void withoutARuntimeFolderTheLockLivesInAFolderOnlyTheUserWrites() {
        QFETCH(bool, withCache);
        QFETCH(QString, runtime);
        TempDir cache, temp, shared;
        ::chmod(shared.path().c_str(), 0777);
        // An empty runtime column leaves XDG_RUNTIME_DIR unset, and "shared" points it at the
        // world-writable folder.
        const ScopedEnv noRuntime("XDG_RUNTIME_DIR",
                                  runtime.isEmpty() ? nullptr : shared.path().c_str());
        const ScopedEnv cacheHome("XDG_CACHE_HOME", withCache ? cache.path().c_str() : nullptr);
        // HOME is unset in every row, so without XDG_CACHE_HOME the only folder left to expect is
        // the one under TMPDIR.
        const ScopedEnv home("HOME", nullptr);
        const ScopedEnv tmp("TMPDIR", temp.path().c_str());
        const std::filesystem::path lock = SingleInstance::lockPath("Tidemark.Mutex");
        QCOMPARE(QString::fromStdString(lock.filename().string()),
                 QStringLiteral("Tidemark.Mutex.lock"));
        QCOMPARE(QString::fromStdString(lock.parent_path().string()),
                 QString::fromStdString(
                     withCache ? (cache / "tidemark").string()
                               : (temp / ("tidemark-" + std::to_string(::geteuid()))).string()));
        QVERIFY(onlyTheUserCanWrite(lock.parent_path()));
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(!first->alreadyRunning());
        // An empty problem means the guard took the lock and did not fall back to starting
        // unguarded.
        QVERIFY(first->problem().empty());
        QVERIFY(SingleInstance().alreadyRunning());
    }

    // Our folder with loose rights is mended; a name that is no folder of ours is refused with a
    // message naming it, and the start goes on unguarded.
    void aLockFolderOthersCouldChangeIsMendedOrRefused_data() {
        // The "planted" column says what sits in the guard's folder before it starts, and "usable"
        // whether the guard may use it.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("usable");
        QTest::newRow("ours, writable by all") << "loose" << true;
        QTest::newRow("a link to a folder") << "link" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
    }
    void aLockFolderOthersCouldChangeIsMendedOrRefused() {
        QFETCH(QString, planted);
        QFETCH(bool, usable);
        // Handing a folder to another uid with chown works only as root, so that row is skipped
        // for other users.
        if (planted == "foreign" && ::geteuid() != 0)
            QSKIP("making another user's folder needs root");
        TempDir temp, elsewhere;
        const ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
        const ScopedEnv noCache("XDG_CACHE_HOME", nullptr);
        const ScopedEnv home("HOME", nullptr);
        const ScopedEnv tmp("TMPDIR", temp.path().c_str());
        // The guard uses this folder when runtime, cache and HOME are all absent, as the previous
        // test shows.
        const std::filesystem::path folder = temp / ("tidemark-" + std::to_string(::geteuid()));
        if (planted == "loose") {
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), 0777);
        } else if (planted == "link") {
            std::filesystem::create_directory_symlink(elsewhere.path(), folder);
        } else if (planted == "file") {
            writeFile(folder, "");
        } else {
            std::filesystem::create_directory(folder);
            QCOMPARE(::chown(folder.c_str(), 65534, 65534), 0);
        }
        const SingleInstance guard;
        // A refused folder leaves the program unguarded rather than locked out, so alreadyRunning
        // is false in both branches.
        QVERIFY(!guard.alreadyRunning());
        if (usable) {
            QVERIFY(guard.problem().empty());
            // The loose folder has its rights narrowed to the user alone, and the lock file is
            // made inside it.
            QVERIFY(onlyTheUserCanWrite(folder));
            QVERIFY(std::filesystem::exists(folder / "Tidemark.Mutex.lock"));
        } else {
            // The message must name the refused path inside single quotes.
            QVERIFY2(guard.problem().find("'" + folder.string() + "'") != std::string::npos,
                     guard.problem().c_str());
            // Once the folder is refused, lockPath gives an empty path instead of a place to lock.
            QVERIFY(SingleInstance::lockPath("Tidemark.Mutex").empty());
            // No lock file may appear in the link's target, so the guard must not follow the link.
            QVERIFY(!std::filesystem::exists(elsewhere / "Tidemark.Mutex.lock"));
        }
    }

    // Started from a folder that was deleted: the program folder cannot be named, so no default
    // is written for every user of the machine, and the start ends with a message saying why.
    void aDeletedStartFolderWritesNoDefaultAndSaysSo() {
        Installation installation;
        // An empty key leaves ExeFolder unset, so a default would be written if the start folder
        // could be named. The snapshot lets the test prove that nothing was written.
        writeLocations(installation, "");
        const std::string hiveBefore = readFile(installation.hivePath());
        const QString previous = QDir::currentPath();
        std::string folder = "unread";
        {
            TempDir gone;
            // The working folder is entered and then deleted, so the process stands in a folder
            // that no longer exists when startFolder runs.
            QVERIFY(QDir::setCurrent(QString::fromStdString(gone.path().string())));
            std::filesystem::remove(gone.path());
            folder = startFolder();
            // The old working folder is restored inside the block, before TempDir cleans up a
            // folder that is already gone.
            QVERIFY(QDir::setCurrent(previous));
        }
        QCOMPARE(folder, std::string());
        try {
            // An empty start folder must end the form's construction with an EFileError whose
            // message is unreadableStartFolder.
            TTidemarkForm form(folder);
            QFAIL("the window was created");
        } catch (const EFileError& error) {
            QCOMPARE(error.message(), std::string(unreadableStartFolder));
        }
        QCOMPARE(readFile(installation.hivePath()), hiveBefore);
    }

    void secondStartEndsAtOnceWithZeroAndLeavesTheFirstRunning() {
        TempDir runtime;
        Installation installation;
        // Both processes get the same XDG_RUNTIME_DIR, so they look for the lock at the same path.
        const QProcessEnvironment environment = environmentFor(runtime);
        QProcess first;
        startFirst(first, installation, environment);
        // A failed check inside the helper returns only from the helper, so the test asks whether
        // it has already failed.
        if (QTest::currentTestFailed())
            return;
        const std::string hiveBefore = readFile(installation.hivePath());

        QProcess second;
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(QDir::tempPath());
        QElapsedTimer clock;
        clock.start();
        // The second start must end within three seconds with code 0 and no output, leave the hive
        // unchanged, and leave the first process running.
        second.start(programPath(), {QStringLiteral("--ignored-argument")});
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

    // A write beyond `ulimit -f` then fails with "File too large" instead of ending the program.
    void runningProgramCatchesTheFileSizeSignal() {
        TempDir runtime;
        Installation installation;
        QProcess program;
        startFirst(program, installation, environmentFor(runtime));
        if (QTest::currentTestFailed())
            return;
        // The SigCgt line of /proc/<pid>/status is a hex mask of the signals the process catches;
        // signal n is bit n-1.
        const std::string status =
            readFile("/proc/" + std::to_string(program.processId()) + "/status");
        const std::size_t line = status.find("SigCgt:");
        QVERIFY(line != std::string::npos);
        // Adding 7 skips the "SigCgt:" label. stoull skips the spaces after it and reads hex
        // digits up to the newline.
        const unsigned long long caught = std::stoull(status.substr(line + 7), nullptr, 16);
        QVERIFY(caught & (1ULL << (SIGXFSZ - 1)));
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
    }

private:
    // The runtime folder places the process's lock. The offscreen platform lets the program run
    // without a display.
    static QProcessEnvironment environmentFor(const TempDir& runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime.path().string()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    static QString programPath() {
        return QString::fromStdString((binaryDir() / "program/tidemark").string());
    }

    // Starts the program on a one-engine installation and waits until its start-up has run.
    static void startFirst(QProcess& first, Installation& installation,
                           const QProcessEnvironment& environment) {
        QVERIFY(QFileInfo::exists(programPath()));
        // The hive gets real DataFolder, Cfg, export folder and table password values, so the
        // start-up has nothing to fill in except ExeFolder.
        installation.writeEngines({{"Alpha", "North", "http://alpha.example/", ""}});
        // ExeFolder is left empty, so the first instance writes it once it runs.
        writeLocations(installation, "\"DataFolder\"=\"" + installation.data().string() +
                                         "/\"\n\"Cfg\"=\"/tmp/\"\n\"TDExportFolder\"=\"/tmp\"\n"
                                         "\"TablePassword\"=\"" +
                                         installation.options().tablePassword + "\"\n");
        // ExeFolder starts empty; its later appearance is the sign that the start-up has run.
        QCOMPARE(valueOf("ExeFolder"), std::string());
        first.setProcessEnvironment(environment);
        first.setWorkingDirectory(QString::fromStdString(installation.root().string()));
        // Arguments are ignored, Qt's own options too: none of these may change the start.
        first.start(programPath(), {QStringLiteral("-platform"), QStringLiteral("no-such-platform"),
                                    QStringLiteral("-reverse")});
        QVERIFY(first.waitForStarted(5000));
        // The test polls for up to ten seconds until the running program writes ExeFolder into the
        // hive.
        QTRY_VERIFY_WITH_TIMEOUT(valueOf("ExeFolder") != "", 10000);
    }
};

// One application object lives for the whole run, and qExec gets the same arguments, so QtTest's
// command-line options still apply.
int main(int argc, char** argv) {
    TidemarkApplication application(argc, argv);
    TestStartUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StartUp.moc"
