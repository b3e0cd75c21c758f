// A cue's trip through tessaryd to the line, beside what the network costs alone: from the
// moment a client sends until the first byte is at a pseudo-terminal, paced 20 ms apart, against
// relays that do nothing but copy (socat for a UDP datagram and a kept TCP connection, ser2net's
// raw TCP, mosquitto_sub writing a payload out). Every floor runs in the same run, interleaved.

#include "measures.h"
#include "pseudoterminal.h"
#include "remote/osc.h"
#include "sockets.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <mosquitto.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Trip
{
    const char *name;
    PseudoTerminal *line;
    std::function<void()> send;
    Figures figures;
};

// A press in a real browser (Chromium headless, through its WebDriver), from the click's dispatch
// to the first byte at the line, beside the API's own figure and OSC's of the same run: the
// page's clock and this one are both the system's wall clock.
void pagePresses(
    PseudoTerminal &line, quint16 port, int count,
    const std::function<void(const char *, const Figures &, const Figures &, double)> &report,
    const Figures &api, const Figures &osc)
{
    QTextStream out(stdout);
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python) ||
        QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty()) {
        out << "a press on the page: needs chromium-driver and python3-selenium; skipped"
            << Qt::endl;
        return;
    }
    line.readAll();
    QProcess browser;
    browser.start(
        python,
        {QCoreApplication::applicationDirPath() + QStringLiteral("/../../bench/pagepress.py"),
         QStringLiteral("http://127.0.0.1:%1/?token=bench-bench-bench-bench-bench").arg(port),
         QStringLiteral("Play bench"), QString::number(count)});
    // Each frame's first byte, on the wall clock, as it comes.
    QList<double> arrived;
    QByteArray pending;
    while (browser.state() != QProcess::NotRunning || browser.waitForStarted(0)) {
        pollfd fd{line.master, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0) {
            const double now = std::chrono::duration<double, std::milli>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            char bytes[64];
            const ssize_t got = ::read(line.master, bytes, sizeof bytes);
            for (ssize_t i = 0; i < got; ++i) {
                if (pending.isEmpty())
                    arrived << now;
                pending += bytes[i];
                if (pending.size() == 4)
                    pending.clear();
            }
        }
        browser.waitForFinished(0);
        if (browser.state() == QProcess::NotRunning)
            break;
    }
    QList<double> pressed;
    for (const QByteArray &said : browser.readAllStandardOutput().split('\n'))
        if (!said.isEmpty() && said != "ready")
            pressed << said.toDouble();
    if (pressed.size() != arrived.size() || pressed.isEmpty()) {
        out << "a press on the page: " << pressed.size() << " presses, " << arrived.size()
            << " frames; skipped" << Qt::endl;
        return;
    }
    Figures presses;
    for (qsizetype i = 0; i < pressed.size(); ++i)
        presses.values << (arrived[i] - pressed[i]) * 1000;
    report("a press on the page in Chromium, to the first byte at the line (beside the API)",
           presses, api, 10);
    report("a press on the page in Chromium, beside an OSC datagram", presses, osc, 20);
}

} // namespace

void serviceLatency(
    int runs,
    const std::function<void(const char *, const Figures &, const Figures &, double)> &report)
{
    QTextStream out(stdout);
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    const QString ser2net =
        QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin")});
    const QString broker =
        QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
    if (socat.isEmpty() || ser2net.isEmpty() || broker.isEmpty()) {
        out << "cue to the line against relays: needs socat, ser2net and mosquitto; skipped"
            << Qt::endl;
        return;
    }
    QTemporaryDir folder;
    const auto write = [&folder](const char *name, const QString &text) {
        QFile file(folder.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        // The service's holds the page's token: its owner's alone, or it is refused.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return file.fileName();
    };
    enum Port : quint16 {
        Osc = 47801,
        Text,
        Mqtt,
        Web,
        SocatUdp = 47811,
        SocatTcp,
        Ser2net,
        SocatNew
    };
    PseudoTerminal service, udpRelay, tcpRelay, rawTcp, subscriber, qtSubscriber, newRelay;
    std::vector<std::unique_ptr<QProcess>> processes;
    const auto start = [&processes](const QString &program, const QStringList &arguments,
                                    const QString &output = {}) {
        processes.push_back(std::make_unique<QProcess>());
        if (!output.isEmpty())
            processes.back()->setStandardOutputFile(output);
        processes.back()->start(program, arguments);
    };
    start(broker, {QStringLiteral("-c"),
                   write("broker.conf",
                         QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n"
                                        "persistence false\nset_tcp_nodelay true\n%2")
                             .arg(Mqtt)
                             .arg(geteuid() == 0 ? QStringLiteral("user root\n") : QString()))});
    QThread::msleep(300);
    start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tessaryd"),
          {QStringLiteral("--config"),
           write("tessaryd.conf",
                 QStringLiteral("[line]\nport=%1\nmodel=Lumetto\nbaud=19200\n[remote]\n"
                                "enabled=true\noscPort=%2\ntextPort=%3\n[mqtt]\nhost=127.0.0.1\n"
                                "port=%4\nline=bench\n[web]\nenabled=true\nport=%5\n"
                                "token=bench-bench-bench-bench-bench\n[installation]\nfile=%6\n")
                     .arg(service.slavePath)
                     .arg(Osc)
                     .arg(Text)
                     .arg(Mqtt)
                     .arg(Web)
                     .arg(write("installation.txt", QStringLiteral("[players]\n5 bench\n"))))});
    start(socat, {QStringLiteral("-u"), QStringLiteral("UDP4-RECV:%1,bind=127.0.0.1").arg(SocatUdp),
                  QStringLiteral("FILE:%1,raw,echo=0").arg(udpRelay.slavePath)});
    start(socat, {QStringLiteral("-u"),
                  QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr,nodelay").arg(SocatTcp),
                  QStringLiteral("FILE:%1,raw,echo=0").arg(tcpRelay.slavePath)});
    // A new connection for each, as curl makes: the floor forks a copier for each.
    start(socat,
          {QStringLiteral("-u"),
           QStringLiteral("TCP4-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,nodelay").arg(SocatNew),
           QStringLiteral("FILE:%1,raw,echo=0").arg(newRelay.slavePath)});
    start(ser2net,
          {QStringLiteral("-n"), QStringLiteral("-c"),
           write("ser2net.yaml", QStringLiteral("connection: &bench\n  accepter: tcp,127.0.0.1,%1\n"
                                                "  connector: serialdev,%2,19200n81,local\n")
                                     .arg(Ser2net)
                                     .arg(rawTcp.slavePath))});
    start(QStandardPaths::findExecutable(QStringLiteral("mosquitto_sub")),
          {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
           QString::number(Mqtt), QStringLiteral("-t"), QStringLiteral("bench/floor")},
          subscriber.slavePath);
    start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessary-floor-mqtt"),
          {QString::number(Mqtt), QStringLiteral("bench/qtfloor"), qtSubscriber.slavePath});
    QThread::sleep(2); // the service has the line and the broker
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int text = connectTcp(Text), tcp = connectTcp(SocatTcp), raw = connectTcp(Ser2net);
    mosquitto_lib_init();
    mosquitto *client = mosquitto_new(nullptr, true, nullptr);
    mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1);
    if (text < 0 || tcp < 0 || raw < 0 ||
        mosquitto_connect(client, "127.0.0.1", Mqtt, 30) != MOSQ_ERR_SUCCESS) {
        out << "cue to the line against relays: a relay did not start; skipped" << Qt::endl;
        return;
    }
    mosquitto_loop_start(client);
    const QByteArray cue = Osc::encode({"/tessary/5/play", {}});
    const auto datagram = [udp, &cue](quint16 port) {
        const sockaddr_in to = loopback(port);
        ::sendto(udp, cue.constData(), size_t(cue.size()), 0,
                 reinterpret_cast<const sockaddr *>(&to), sizeof to);
    };
    const auto line = [](int fd) {
        (void)!::write(fd, "5 play\n", 7);
    };
    // Each new connection is closed at the next send, once its bytes are surely read.
    int lastConnection = -1;
    const auto connectAndSend = [&lastConnection](quint16 port, const QByteArray &bytes) {
        if (lastConnection >= 0)
            ::close(lastConnection);
        lastConnection = connectTcp(port);
        (void)!::write(lastConnection, bytes.constData(), size_t(bytes.size()));
    };
    const QByteArray post =
        "POST /api/v1/request HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(Web) +
        "\r\nAuthorization: Bearer bench-bench-bench-bench-bench\r\n"
        "Content-Length: 6\r\n\r\n5 play";
    const auto publish = [client](const char *topic) {
        mosquitto_publish(client, nullptr, topic, 4, "play", 1, false);
    };
    Trip trips[] = {
        {"OSC over UDP", &service, [&] { datagram(Osc); }, {}},
        {"socat, a UDP datagram", &udpRelay, [&] { datagram(SocatUdp); }, {}},
        {"text over a kept TCP connection", &service, [&] { line(text); }, {}},
        {"socat, TCP", &tcpRelay, [&] { line(tcp); }, {}},
        {"ser2net, raw TCP", &rawTcp, [&] { line(raw); }, {}},
        {"MQTT", &service, [&] { publish("tessary/bench/5/command"); }, {}},
        {"mosquitto_sub to the line", &subscriber, [&] { publish("bench/floor"); }, {}},
        {"a bare Qt program to the line", &qtSubscriber, [&] { publish("bench/qtfloor"); }, {}},
        {"HTTP POST, a new connection", &service, [&] { connectAndSend(Web, post); }, {}},
        {"socat, a new TCP connection",
         &newRelay,
         [&] { connectAndSend(SocatNew, "5 play\n"); },
         {}},
    };
    for (int round = 0; round < runs * 20; ++round)
        for (Trip &trip : trips) {
            QThread::msleep(20);
            trip.figures.values << firstByte(*trip.line, trip.send);
        }
    report("a cue over OSC, to the first byte at the line", trips[0].figures, trips[1].figures,
           1.3);
    report("a cue as text, to the first byte at the line", trips[2].figures, trips[3].figures, 1.3);
    report("socat's TCP relay, against ser2net's", trips[3].figures, trips[4].figures, 1.0);
    report("a cue over MQTT, to the first byte at the line", trips[5].figures, trips[6].figures,
           1.2);
    // What Qt's event loop itself costs a subscriber, beside the C one: libmosquitto on a
    // socket notifier, writing each payload out, nothing else.
    report("a cue over MQTT, against a bare Qt program that writes each payload out",
           trips[5].figures, trips[7].figures, 1.2);
    report("a bare Qt program writing each MQTT payload out, against mosquitto_sub",
           trips[7].figures, trips[6].figures, 1.2);
    report("a request to the page's API (as curl sends it), to the first byte at the line",
           trips[8].figures, trips[9].figures, 1.5);
    pagePresses(service, Web, runs * 20, report, trips[8].figures, trips[0].figures);
    mosquitto_loop_stop(client, true);
    mosquitto_destroy(client);
    for (const int fd : {udp, text, tcp, raw, lastConnection})
        ::close(fd);
    for (const auto &process : processes) {
        process->kill();
        process->waitForFinished();
    }
}
