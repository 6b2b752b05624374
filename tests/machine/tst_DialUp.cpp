// The dial-up check against a NetworkManager stand-in on a private bus of its own (dbus-daemon):
// connected, offline with a device to activate, offline without one, and no NetworkManager.
#include "machine/DialUp.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace tidemark;

namespace {

class FakeDevice final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(uint State READ state)
public:
    // The state is fixed when the device is made and has no setter, so each data row builds its
    // own devices.
    explicit FakeDevice(uint state) : state_(state) {}
    uint state() const { return state_; }

private:
    uint state_;
};

class FakeNetworkManager final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
public:
    // This value is answered as the manager's State property. Each row overwrites it with its own
    // state before the object is registered.
    uint managerState = 70;
    QList<QDBusObjectPath> deviceList;
    // Each ActivateConnection call appends its three object paths joined by single blanks, so one
    // call compares against one string. For example, "/ /org/freedesktop/NetworkManager/Devices/1
    // /" means the root path was passed as both the connection and the specific object.
    QStringList activations; // "connection device specific" per call

    uint state() const { return managerState; }

public slots:
    // The paths come back in the order the test registered the devices, so device i is the i-th
    // path DialUp sees.
    QList<QDBusObjectPath> GetDevices() { return deviceList; }
    // Records the call and answers with a fixed active-connection path. The test checks only what
    // was recorded.
    QDBusObjectPath ActivateConnection(const QDBusObjectPath& connection,
                                       const QDBusObjectPath& device,
                                       const QDBusObjectPath& specific) {
        activations << connection.path() + QLatin1Char(' ') + device.path() + QLatin1Char(' ') +
                           specific.path();
        return QDBusObjectPath(
            QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/1"));
    }
};

} // namespace

class TestDialUp final : public QObject {
    Q_OBJECT

private slots:
    // Starts a session bus of the test's own in the foreground, so QProcess owns the daemon and
    // can stop it. With --print-address, the first line the daemon writes is the address every
    // connection in the tests uses.
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed, so no private bus can be started");
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForStarted(5000));
        // Waits for that address line to arrive, because readLine on an empty buffer would return
        // nothing.
        QVERIFY(bus_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
    }

    // The daemon is stopped only if it is still running. A skipped initTestCase never started it.
    void cleanupTestCase() {
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished(5000);
        }
    }

    // The outcome is stored as an int, so the column needs no registered enum type. An empty
    // activation means no ActivateConnection call is expected.
    void checkAsksOnlyWhatItNeedsAndActivatesTheFirstFreeDevice_data() {
        QTest::addColumn<uint>("state");
        QTest::addColumn<QList<uint>>("deviceStates");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("activation");
        QTest::newRow("connected globally")
            << 70u << QList<uint>{30} << int(DialUp::Outcome::Connected) << "";
        QTest::newRow("connected locally")
            << 50u << QList<uint>{30} << int(DialUp::Outcome::Connected) << "";
        // Device 0 is at 20 and is passed over. Devices 1 and 2 are both at 30, and only the first
        // of them, Devices/1, is activated.
        QTest::newRow("offline, second device free")
            << 20u << QList<uint>{20, 30, 30} << int(DialUp::Outcome::Activating)
            << "/ /org/freedesktop/NetworkManager/Devices/1 /";
        QTest::newRow("offline, no free device")
            << 20u << QList<uint>{10, 20} << int(DialUp::Outcome::NothingToActivate) << "";
    }

    void checkAsksOnlyWhatItNeedsAndActivatesTheFirstFreeDevice() {
        QFETCH(uint, state);
        QFETCH(QList<uint>, deviceStates);
        QFETCH(int, outcome);
        QFETCH(QString, activation);
        // connectToBus hands back an existing connection when the name is already in use, so the
        // counter gives every row fresh server and client connections.
        QDBusConnection server =
            QDBusConnection::connectToBus(address_, QStringLiteral("nm-%1").arg(++connections_));
        QVERIFY(server.isConnected());
        FakeNetworkManager manager;
        manager.managerState = state;
        // The devices live until the end of the row, so the objects registered on the bus stay
        // valid while DialUp queries them.
        std::vector<std::unique_ptr<FakeDevice>> devices;
        for (int i = 0; i < deviceStates.size(); ++i) {
            devices.push_back(std::make_unique<FakeDevice>(deviceStates[i]));
            const QString path =
                QStringLiteral("/org/freedesktop/NetworkManager/Devices/%1").arg(i);
            QVERIFY(server.registerObject(path, devices.back().get(),
                                          QDBusConnection::ExportAllProperties));
            manager.deviceList << QDBusObjectPath(path);
        }
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &manager,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllProperties));
        // Claiming the well-known name routes DialUp's calls on the client connection to these
        // fake objects.
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.NetworkManager")));

        QDBusConnection client =
            QDBusConnection::connectToBus(address_, QStringLiteral("client-%1").arg(connections_));
        DialUp dialUp(client);
        QCOMPARE(int(dialUp.connectIfOffline()), outcome);
        // When no call is expected, the test waits 50 ms so that a late call would have been
        // recorded, then checks that none was. Otherwise QTRY_COMPARE polls until the call arrives
        // or the wait times out.
        if (activation.isEmpty()) {
            QTest::qWait(50);
            QVERIFY(manager.activations.isEmpty());
        } else {
            QTRY_COMPARE(manager.activations, QStringList({activation}));
        }
        // The name is released and both connections dropped, so the next row can claim the same
        // service name.
        server.unregisterService(QStringLiteral("org.freedesktop.NetworkManager"));
        QDBusConnection::disconnectFromBus(client.name());
        QDBusConnection::disconnectFromBus(server.name());
    }

    // Two cases: a working bus on which no manager has claimed its name, and an address with no
    // bus behind it, where the connection itself fails. Both must report NoNetworkManager.
    void withoutNetworkManagerOrBusNothingHappens() {
        QDBusConnection client = QDBusConnection::connectToBus(address_, QStringLiteral("lonely"));
        QCOMPARE(int(DialUp(client).connectIfOffline()), int(DialUp::Outcome::NoNetworkManager));
        QDBusConnection::disconnectFromBus(client.name());
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        QCOMPARE(int(DialUp(none).connectIfOffline()), int(DialUp::Outcome::NoNetworkManager));
    }

private:
    QProcess bus_;
    QString address_;
    int connections_ = 0;
};

// No widgets are involved, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestDialUp)
#include "tst_DialUp.moc"
