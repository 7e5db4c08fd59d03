/*
 * Tests the reader of the desktop's colour scheme against a fake portal on a private D-Bus daemon,
 * so the real session has no influence. The fixture starts the bus, a test puts the portal on it,
 * and the reader then connects as a separate client. The reader asks for the value when it is
 * constructed and afterwards follows the portal's change signals. The portal has to be registered
 * before the reader is built, or the first read finds nobody to answer.
 */
#include "Components/SystemColorScheme.h"
#include "support/EventLoopWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace velmo::app;

namespace {

// The desktop portal's settings interface, answering Read for one value. It lives on a thread of
// its own so that the scheme reader's blocking call on the main thread can be answered.
class FakePortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakePortalSettings(uint value, bool doubleWrapped) : value_(value), doubleWrapped_(doubleWrapped) {}

    // Runs on the portal's own thread, where Read runs too, so the two members need no lock. It is
    // not a slot and is therefore not exported to the bus.
    void answer(uint value, bool doubleWrapped) {
        value_ = value;
        doubleWrapped_ = doubleWrapped;
    }

public slots:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key) {
        if (settingsNamespace != QStringLiteral("org.freedesktop.appearance") ||
            key != QStringLiteral("color-scheme")) {
            // Any other setting gets an empty variant, so a reader asking for the wrong name or
            // key cannot pass by luck.
            return QDBusVariant(QVariant());
        }
        // The value has to stay an unsigned integer, since the variant carries its D-Bus type
        // along with it.
        const QDBusVariant inner(QVariant::fromValue(value_));
        // Portals before version 2 wrap the value in a second variant.
        return doubleWrapped_ ? QDBusVariant(QVariant::fromValue(inner)) : inner;
    }

private:
    uint value_;
    bool doubleWrapped_;
};

// A private session bus with no services to activate. Without an explicit rule to receive, the bus
// would not even deliver the replies to its clients.
class PrivateBus {
public:
    // Writes a configuration, starts the daemon with it and reads back the address. With unix:dir
    // the daemon picks the socket's name itself, so the address is known only once it has been
    // printed.
    PrivateBus() {
        const QString config = directory_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>")
                       .arg(directory_.path())
                       .toUtf8());
        file.close();
        // Without forking the daemon remains this process's child, so that the destructor's kill
        // reaches it.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        // If the daemon does not start or prints nothing in time, the address stays empty and
        // isUp() reports it.
        velmo::test::waitUntil([this] { return daemon_.canReadLine(); }, 10000);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon_.kill();
        // Waits for the daemon's end before the members go. The directory is declared first and so
        // is removed last, after the process that has its socket there.
        daemon_.waitForFinished();
    }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address_, name); }
    bool isUp() const { return !address_.isEmpty(); }

private:
    QTemporaryDir directory_;
    QProcess daemon_;
    QString address_;
};

class SystemColorSchemeTest : public testing::Test {
protected:
    void TearDown() override {
        // A test that runs without a portal leaves this pointer null and the thread unstarted;
        // quit and wait then return at once.
        if (portal_) {
            QMetaObject::invokeMethod(portal_, "deleteLater");
        }
        portalThread_.quit();
        // A QThread must not be destroyed while it is still running.
        portalThread_.wait();
        // Connection names are registered for the whole process. Without this the next test would
        // be given the connection to this test's bus under the same name.
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }

    void startPortal(uint value, bool doubleWrapped) {
        portalThread_.start();
        // It gets no parent because an object with a parent cannot be moved to another thread.
        portal_ = new FakePortalSettings(value, doubleWrapped);
        portal_->moveToThread(&portalThread_);
        QDBusConnection connection = bus_.connect(QStringLiteral("portal"));
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal_,
                                              QDBusConnection::ExportAllSlots));
        // The service name is claimed after the object is registered, so whoever sees the name can
        // already call Read.
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void announce(uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The value is wrapped in a QDBusVariant so that it travels as a variant. A bare number
        // would give the signal a different signature from the one of SettingChanged.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        // Looks up the connection opened by startPortal, so the signal comes from the same bus
        // client that owns the portal's service name.
        QDBusConnection(QStringLiteral("portal")).send(signal);
    }

    // Announces `value` until `scheme` shows `expected`: the reader's subscription reaches the bus on
    // its own time, and a signal sent before it is not delivered.
    bool announceUntil(uint value, const SystemColorScheme& scheme, ColorScheme expected) {
        QElapsedTimer sinceSent;
        return velmo::test::waitUntil(
            [&] {
                if (scheme.scheme() == expected) {
                    return true;
                }
                // The first round sends at once because the timer is not yet valid; later rounds
                // send again after more than 100 ms. If the scheme already matches, nothing is
                // sent at all.
                if (!sinceSent.isValid() || sinceSent.elapsed() > 100) {
                    announce(value);
                    sinceSent.start();
                }
                return false;
            },
            5000);
    }

    PrivateBus bus_;
    QThread portalThread_;
    FakePortalSettings* portal_ = nullptr;
};

TEST_F(SystemColorSchemeTest, ReadsThePortalsPreference) {
    ASSERT_TRUE(bus_.isUp());
    const struct {
        uint value;
        bool doubleWrapped;
        ColorScheme expected;
    } cases[] = {{1, true, ColorScheme::dark},
                 {1, false, ColorScheme::dark},
                 {2, true, ColorScheme::light},
                 {0, true, ColorScheme::light}};
    // The portal is started once, and its answer is replaced for each case below.
    startPortal(0, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.doubleWrapped ? " wrapped twice" : ""));
        // The call waits until the portal's thread has stored the new answer, so the reader built
        // next cannot see the previous one. It would deadlock if the portal lived on this thread.
        QMetaObject::invokeMethod(
            portal_, [portal = portal_, c] { portal->answer(c.value, c.doubleWrapped); },
            Qt::BlockingQueuedConnection);
        // Each case needs a new reader, since the value under test is the one read at
        // construction.
        SystemColorScheme scheme(bus_.connect(QStringLiteral("client")), 5000);
        EXPECT_EQ(scheme.scheme(), c.expected);
    }
}

TEST_F(SystemColorSchemeTest, FollowsAChangeOfTheDesktopsScheme) {
    ASSERT_TRUE(bus_.isUp());
    startPortal(2, true);
    SystemColorScheme scheme(bus_.connect(QStringLiteral("client")), 5000);
    ASSERT_EQ(scheme.scheme(), ColorScheme::light);
    QList<ColorScheme> changes;
    QObject::connect(&scheme, &SystemColorScheme::schemeChanged,
                     [&changes](ColorScheme s) { changes.append(s); });
    EXPECT_TRUE(announceUntil(1, scheme, ColorScheme::dark));
    EXPECT_TRUE(announceUntil(0, scheme, ColorScheme::light));
    // announceUntil may send the same value several times, yet each change must be reported once.
    // Repeats of 1 still under way arrive before the first 0, as the bus keeps a sender's order.
    EXPECT_EQ(changes, (QList<ColorScheme>{ColorScheme::dark, ColorScheme::light}));
}

TEST_F(SystemColorSchemeTest, IsLightWithoutAPortalOrWithoutABus) {
    ASSERT_TRUE(bus_.isUp());
    SystemColorScheme withoutPortal(bus_.connect(QStringLiteral("client")), 5000);
    EXPECT_EQ(withoutPortal.scheme(), ColorScheme::light);
    // No connection of this name was opened, so the object is a disconnected one and the reader
    // has to fall back without a bus.
    SystemColorScheme withoutBus(QDBusConnection(QStringLiteral("not connected")));
    EXPECT_EQ(withoutBus.scheme(), ColorScheme::light);
}

} // namespace

#include "SystemColorSchemeTests.moc"
