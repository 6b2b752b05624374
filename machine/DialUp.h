#pragma once

#include <QDBusConnection>
#include <QString>

namespace tidemark {

// The dial-up check at start: where NetworkManager runs, ask it whether a connection is up and,
// when none is, have it activate a connection on the first disconnected device, chosen by
// NetworkManager itself, without prompting. The answer to the activation is not waited for.
// Where there is no bus or no NetworkManager nothing happens.
class DialUp final {
public:
    enum class Outcome {
        NoNetworkManager, // no bus, or NetworkManager does not answer
        Connected,        // a connection is up: nothing to do
        Activating,       // an activation was asked for
        NothingToActivate // offline, but no device could take a connection
    };

    // NetworkManager's state values from which a connection counts as up.
    static constexpr unsigned ConnectedLocal = 50;
    // The device state in which a device has no connection but could take one.
    static constexpr unsigned DeviceDisconnected = 30;
    // How long each question to NetworkManager may take.
    static constexpr int TimeoutMs = 1500;

    explicit DialUp(const QDBusConnection& bus);

    Outcome connectIfOffline();

private:
    QDBusConnection bus_;
};

// The check on the system bus, as the main window runs it while it is created.
DialUp::Outcome dialUpAtStart();

} // namespace tidemark
