#include "clients.h"
#include "command/schedulerunner.h"
#include "pathonpty.h"
#include "remote/remoteserver.h"
#include "serial/lineholder.h"
#include "web/webserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;

// The page's server over real sockets on 127.0.0.1: what each request is answered (the status
// says the outcome), who is let in (the token, the Host, the Origin), and the caps on what a
// client may send; the frames read back at a pseudo-terminal.
class TestWeb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answers_data();
    void answers();
    void capsCutOff_data();
    void capsCutOff();
    void eventsOnlyForThisPage();
    void spokenAsClientsSpeak();
    void tokenKeptAndChecked();

private:
    // One request as raw HTTP; the status line's code, and the body.
    std::pair<int, QByteArray> exchange(const QByteArray &raw)
    {
        const QByteArray answer = Clients::ask(server->port(), raw);
        return {answer.mid(9, 3).toInt(), answer.mid(answer.indexOf("\r\n\r\n") + 4)};
    }
    QByteArray host() const { return "127.0.0.1:" + QByteArray::number(server->port()); }

    std::unique_ptr<PathOnPty> on;
    std::unique_ptr<WebServer> server;
    std::unique_ptr<ScheduleRunner> schedule;
    QString token = WebServer::newToken();
};

void TestWeb::init()
{
    on = std::make_unique<PathOnPty>(u"[players]\n12 courtyard\n[scene Opening]\ncourtyard play\n"
                                     "[schedule]\n2020-01-01 4:00 all stop\n"_s);
    server = std::make_unique<WebServer>(&on->path);
    schedule = std::make_unique<ScheduleRunner>(&on->path);
    schedule->start();
    server->follow(schedule.get());
    WebSettings settings; // on a port of the system's choosing
    settings.enabled = true;
    settings.port = 0;
    QString why;
    QVERIFY2(server->start(settings, token, &why), qPrintable(why));
}

void TestWeb::answers_data()
{
    // Method and path, the headers beyond Host (%1 the token, %2 this host), the body; the
    // status, a piece of what is answered, the frames at the line.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("frames");
    const auto row = [](const char *tag, const char *request, const char *headers, const char *body,
                        int status, const char *answered, const char *frames) {
        QTest::newRow(tag) << QString::fromUtf8(request) << QString::fromUtf8(headers)
                           << QString::fromUtf8(body) << status << QString::fromUtf8(answered)
                           << QString::fromUtf8(frames);
    };
    const char *bearer = "Authorization: Bearer %1";
    row("sent", "POST /api/v1/request", bearer, "courtyard play", 200,
        R"("command":"play","frame":"8c 02 01 00","outcome":"sent","player":12)", "8c020100");
    row("a scene", "POST /api/v1/request", bearer, "scene opening", 200, R"("outcome":"started")",
        "8c020100");
    row("nothing asked", "POST /api/v1/request", bearer, "", 422, R"("outcome":"refused")", "");
    row("refused", "POST /api/v1/request", bearer, "courtyard volume -50", 422,
        R"(no level \"-50\")", "");
    // After a request as large as the whole budget (which goes, when it is full), one that a
    // second of refilling would not pay for.
    row("over the budget", "POST /api/v1/request", bearer,
        QByteArray("5")
            .append(QByteArray(" stop").repeated(128))
            .append("|5")
            .append(QByteArray(" play").repeated(100))
            .constData(),
        429, R"("reason":"not sent: over budget")", "");
    row("no token", "POST /api/v1/request", "", "courtyard play", 401, "no token", "");
    row("another token", "POST /api/v1/request", "Authorization: Bearer AAAAAAAAAAAAAAAAAAAAAAAA",
        "courtyard play", 401, "no token", "");
    row("token in the address", "GET /?token=%1", "", "", 200, "<title>Tessary</title>", "");
    row("the page without it", "GET /", "", "", 401, "no token", "");
    row("the page's code, public", "GET /app.js", "", "", 200, "'use strict'", "");
    row("a rebound name", "GET /api/v1/state", "Authorization: Bearer %1\r\nHost: evil.example", "",
        421, "not a name", "");
    row("another site's page", "POST /api/v1/request",
        "Authorization: Bearer %1\r\nOrigin: http://evil.example", "courtyard play", 403,
        "another site", "");
    row("this page", "POST /api/v1/request", "Authorization: Bearer %1\r\nOrigin: http://%2",
        "courtyard stop", 200, R"("outcome":"sent")", "8c020200");
    row("state", "GET /api/v1/state", bearer, "", 200,
        R"("line":"open","model":"Lumetto","players":[{"id":12,"name":"courtyard"}])", "");
    row("the schedule held", "POST /api/v1/schedule", bearer, "HOLD", 200, R"("held":true)", "");
    row("the schedule asked nothing it takes", "POST /api/v1/schedule", bearer, "pause", 422,
        "hold, resume or skip", "");
    row("wrong method", "GET /api/v1/request", bearer, "", 405, "method", "");
    row("nothing there", "GET /admin", bearer, "", 404, "nothing here", "");
}

void TestWeb::answers()
{
    QFETCH(QString, request);
    QFETCH(QString, headers);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, answered);
    QFETCH(QString, frames);
    const auto fill = [this](QString text) {
        return text.replace(u"%1"_s, token).replace(u"%2"_s, QString::fromLatin1(host())).toUtf8();
    };
    QByteArray raw = fill(request) + " HTTP/1.1\r\n";
    if (!headers.contains(u"Host:"_s))
        raw += "Host: " + host() + "\r\n";
    if (!headers.isEmpty())
        raw += fill(headers) + "\r\n";
    raw += "Content-Length: ";
    for (const QString &first : body.split(u'|').mid(0, body.count(u'|'))) {
        exchange(raw + QByteArray::number(first.size()) + "\r\n\r\n" + first.toUtf8());
        on->line.read(4 * 128, 300);
    }
    body = body.section(u'|', -1);
    raw += QByteArray::number(body.toUtf8().size()) + "\r\n\r\n" + body.toUtf8();
    const auto [code, said] = exchange(raw);
    QVERIFY2(said.contains(answered.toUtf8()), said.constData());
    QCOMPARE(code, status);
    QCOMPARE(on->line.read(int(frames.size() / 2), 300).toHex(), frames.toLatin1());
}

void TestWeb::capsCutOff_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("status");
    QTest::newRow("a head over 8 KiB")
        << "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n"
        << 431;
    QTest::newRow("a body over 16 KiB")
        << QByteArray("POST /api/v1/request HTTP/1.1\r\nContent-Length: 20000\r\n\r\n") << 413;
    QTest::newRow("a body without its length")
        << QByteArray("POST /api/v1/request HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 411;
    QTest::newRow("a length not a number")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1a\r\n\r\n") << 400;
    QTest::newRow("two lengths") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\n"
                                               "Content-Length: 2\r\n\r\nab")
                                 << 400;
}

void TestWeb::capsCutOff()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, status);
    QSignalSpy noted(server.get(), &WebServer::note);
    QCOMPARE(exchange(raw).first, status);
    QVERIFY(noted.first().first().toString().startsWith(u"web 127.0.0.1 cut off: "_s));
}

// The events go to this service's own page only: with the token, from its own origin.
void TestWeb::eventsOnlyForThisPage()
{
    const QString url = u"ws://%1/api/v1/events?token=%2"_s.arg(QString::fromLatin1(host()), token);
    for (const QString &origin :
         {u"http://evil.example"_s, u"http://"_s + QString::fromLatin1(host())}) {
        QWebSocket socket(origin);
        QSignalSpy messages(&socket, &QWebSocket::textMessageReceived);
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(url));
        // Refused with a status while it is still HTTP, never switched first.
        if (origin.contains(u"evil"_s)) {
            QSignalSpy noted(server.get(), &WebServer::note);
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(messages.size(), 0);
            QCOMPARE(noted.first().first().toString(),
                     u"web 127.0.0.1 cut off: events refused: another site's page"_s);
            continue;
        }
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages[0][0].toString().contains(u"\"type\":\"state\""_s));
        // A request from elsewhere is seen, with its result, without asking.
        Request asked;
        asked.source = u"OSC 127.0.0.1"_s;
        asked.words = u"courtyard next"_s;
        on->path.request(asked);
        QTRY_VERIFY(messages.size() >= 3);
        QVERIFY2(messages[1][0].toString().contains(u"\"source\":\"OSC 127.0.0.1\""_s),
                 qPrintable(messages[1][0].toString()));
        QVERIFY(messages[2][0].toString().contains(u"\"command\":\"next\""_s));
        // Once for a burst of changes; again when the installation or the line changes.
        QTest::qWait(300);
        QCOMPARE(messages.size(), 3);
        on->path.setInstallation(Installation::parse(u"[scene Closing]\nall stop\n"_s));
        QTRY_VERIFY(messages.last()[0].toString().contains(u"\"scenes\":[\"Closing\"]"_s));
        on->link.close();
        QTRY_VERIFY(messages.last()[0].toString().contains(u"\"line\":\"closed\""_s));
        LineHolder holder(&on->link, nullptr, 60000);
        server->follow(&holder);
        holder.hold(u"/nonexistent/ttyUSB9"_s, 19200, {});
        QTRY_VERIFY(messages.last()[0].toString().contains(u"\"line\":\"waiting\""_s));
    }
    // Stopped, it listens no more.
    server->stop();
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, quint16(QUrl(url).port()));
    QVERIFY(!late.waitForConnected(1000));
}

// HTTP as clients speak it: a connection asked to end, or of HTTP/1.0, ends with its answer;
// a client that waits to be told to go on before its body is told.
void TestWeb::spokenAsClientsSpeak()
{
    for (const char *version : {"HTTP/1.0", "HTTP/1.1\r\nConnection: close"}) {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server->port());
        QVERIFY(client.waitForConnected());
        client.write(QByteArray("GET /api/v1/state ") + version + "\r\nHost: " + host() +
                     "\r\nAuthorization: bearer " + token.toLatin1() + "\r\n\r\n");
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(client.readAll().startsWith("HTTP/1.1 200 OK\r\nConnection: close\r\n"));
    }
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server->port());
    QVERIFY(client.waitForConnected());
    client.write("POST /api/v1/request HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " +
                 token.toLatin1() + "\r\nExpect: 100-continue\r\nContent-Length: 14\r\n\r\n");
    QTRY_VERIFY(client.bytesAvailable() >= 25);
    QCOMPARE(client.readAll(), "HTTP/1.1 100 Continue\r\n\r\n");
    client.write("courtyard play");
    QTRY_VERIFY(client.bytesAvailable() > 0);
    QVERIFY(client.readAll().startsWith("HTTP/1.1 200"));
    QCOMPARE(on->line.read(4).toHex(), "8c020100");
}

// Made once and kept where only its owner reads it; compared whole.
void TestWeb::tokenKeptAndChecked()
{
    QTemporaryDir folder;
    QString why;
    const QString made = WebServer::keptToken(folder.path(), &why);
    QVERIFY(made.size() >= WebSettings::MinTokenLength);
    QCOMPARE(WebServer::keptToken(folder.path(), &why), made);
    QCOMPARE(QFileInfo(folder.filePath(u"web-token"_s)).permissions() & ~QFile::ExeOwner,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(!WebServer::sameToken(made.toLatin1().chopped(1), made.toLatin1()));
    QVERIFY(!WebServer::sameToken(made.toLatin1() + 'x', made.toLatin1()));
    QVERIFY(!WebServer::sameToken({}, {}));
    const QStringList names{u"localhost"_s, u"::1"_s, u"desk.local"_s};
    QVERIFY(WebServer::hostNamesUs("DESK.local:7780", names, 7780));
    QVERIFY(WebServer::hostNamesUs("[::1]:7780", names, 7780));
    QVERIFY(!WebServer::hostNamesUs("localhost:7781", names, 7780));
    QVERIFY(!WebServer::hostNamesUs("[::1]:7781", names, 7780));
}

QTEST_MAIN(TestWeb)
#include "tst_web.moc"
