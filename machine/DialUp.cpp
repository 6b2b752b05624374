/*
 * Brings the machine online through NetworkManager over D-Bus when it is offline. connectIfOffline
 * reads the manager's State and stops at ConnectedLocal or above; otherwise it lists the devices,
 * picks the first whose own State is DeviceDisconnected and asks the manager to activate a
 * connection on it without waiting for the result. Every blocking call goes through ask, which has
 * a TimeoutMs limit and no interactive authorisation prompts. dialUpAtStart runs this once on the
 * system bus.
 */
#include "machine/DialUp.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QList>

namespace tidemark {

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The answer's first argument, or an invalid variant when the call failed.
QVariant ask(const QDBusConnection& bus, QDBusMessage message) {
    message.setInteractiveAuthorizationAllowed(false);
    // Waits at most TimeoutMs while still handling GUI events; an error reply, a timeout or a
    // reply with no arguments all give an invalid variant.
    const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui, DialUp::TimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst();
}

// An unsigned property; false when it could not be read.
bool readUnsigned(const QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& name, unsigned& value) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << interface << name;
    const QVariant answer = ask(bus, get);
    if (!answer.isValid())
        return false;
    // Properties.Get wraps the value in a D-Bus variant, so it is unwrapped before converting; a
    // value that is not a number leaves ok false.
    const QVariant inner = answer.value<QDBusVariant>().variant();
    bool ok = false;
    value = inner.toUInt(&ok);
    return ok;
}

QList<QDBusObjectPath> devices(const QDBusConnection& bus) {
    const QVariant answer =
        ask(bus, QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                QStringLiteral("GetDevices")));
    QList<QDBusObjectPath> paths;
    // An array of object paths arrives as a QDBusArgument; when the call failed there is nothing
    // to read and the list stays empty.
    if (answer.canConvert<QDBusArgument>())
        answer.value<QDBusArgument>() >> paths;
    return paths;
}

} // namespace

DialUp::DialUp(const QDBusConnection& bus) : bus_(bus) {}

DialUp::Outcome DialUp::connectIfOffline() {
    if (!bus_.isConnected())
        return Outcome::NoNetworkManager;
    unsigned state = 0;
    if (!readUnsigned(bus_, managerPath, managerInterface, QStringLiteral("State"), state))
        return Outcome::NoNetworkManager;
    // A numeric comparison, so every manager state from ConnectedLocal upward counts as connected.
    if (state >= ConnectedLocal)
        return Outcome::Connected;
    for (const QDBusObjectPath& device : devices(bus_)) {
        unsigned deviceState = 0;
        if (!readUnsigned(bus_, device.path(), deviceInterface, QStringLiteral("State"),
                          deviceState) ||
            deviceState != DeviceDisconnected)
            continue;
        // "/" as the connection lets NetworkManager pick the device's best saved connection.
        QDBusMessage activate = QDBusMessage::createMethodCall(
            service, managerPath, managerInterface, QStringLiteral("ActivateConnection"));
        activate << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
                 << QVariant::fromValue(device)
                 << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
        activate.setInteractiveAuthorizationAllowed(false);
        // Not awaited: Activating only means the request went out, and the devices after this one
        // are not tried.
        bus_.asyncCall(activate, TimeoutMs);
        return Outcome::Activating;
    }
    return Outcome::NothingToActivate;
}

DialUp::Outcome dialUpAtStart() {
    return DialUp(QDBusConnection::systemBus()).connectIfOffline();
}

} // namespace tidemark
