// The encoding functions on real files and a real web server: files written in each
// encoding read back without loss, Base64 restored into files, and pages fetched over HTTP
// from a server on the loopback interface that the test runs itself.
#include "core/interpreter.h"
#include "text/encodings.h"
#include "text/text_codec.h"

#include "support/qt_printers.h"
#include "support/recording_desktop.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace kvs;
using namespace Qt::Literals::StringLiterals;

using test::ReadAll;
using test::RecordingDesktop;
using test::WriteAll;

class EncodingFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingDesktop desktop;
    Interpreter kvs{Services{.Desktop = &desktop}};
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// Text written in an encoding and read with "開け" naming it is the text again.
TEST_F(EncodingFiles, EveryEncodingRoundTripsThroughOpen) {
    const QString common = u"abc\\~ ｱｲｳﾞ 漢字かなカナ①Ⅰⅰ纊￢∵～－\r\n二行目\r\n"_s;
    const QString wide = common + u"😀é"_s;
    struct Case {
        QString name;
        int kind;
        QString text;
    };
    const Case cases[] = {
        {u""_s, kEncodingSystem, common},
        {u"ＥＵＣ"_s, kEncodingEuc, common},
        {u"jis"_s, kEncodingJis, common},
        {u"ＵＴＦ８"_s, kEncodingUtf8, wide},
        {u"ＵＮＩＣＯＤＥ"_s, kEncodingUtf16, wide},
        {u"自動"_s, kEncodingEuc, common},
        {u"自動"_s, kEncodingJis, common},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = Path(QString::number(++n) + u".txt"_s);
        ASSERT_TRUE(WriteAll(path, EncodeTextAs(c.text, c.kind)));
        const QString call = c.name.isEmpty() ? u"開け（「%1」）"_s.arg(path)
                                              : u"開け（「%1」,「%2」）"_s.arg(path, c.name);
        EXPECT_EQ(kvs.EvaluateValue(call), c.text);
    }
    // A UTF-16 file starts with its byte-order mark; detection reads it as UTF-16 and the
    // mark stays the first character.
    const QString path = Path(u"bom.txt"_s);
    ASSERT_TRUE(WriteAll(path, QByteArray("\xFF\xFE", 2) + TextToUtf16(wide)));
    EXPECT_EQ(kvs.EvaluateValue(u"開け（「%1」,「自動」）"_s.arg(path)), QChar(0xFEFF) + wide);
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

// "復元" writes the decoded bytes whole, replacing a file; a file it cannot write is
// reported and nothing half-written is left.
TEST_F(EncodingFiles, RestoreWritesTheBytesOrReportsTheFile) {
    const QString path = Path(u"out.bin"_s);
    ASSERT_TRUE(WriteAll(path, "an older and longer content"));
    kvs.Run(u"「gqAA/w==」を「%1」へ復元"_s.arg(path), 0, QString(), false);
    EXPECT_EQ(ReadAll(path), QByteArray("\x82\xA0\x00\xFF", 4));
    EXPECT_TRUE(desktop.boxes.isEmpty());

    const QString missing = Path(u"no/such/folder/out.bin"_s);
    kvs.Run(u"「YWJj」を「%1」へ復元"_s.arg(missing), 0, QString(), false);
    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_TRUE(desktop.boxes[0].contains(u"ファイルへ保存できません"_s));
    EXPECT_TRUE(desktop.boxes[0].contains(missing));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out.bin"_s});
}

// ---- A small HTTP server on 127.0.0.1, one request per connection.

class LocalServer {
public:
    // The answer to a request: its method, path, headers and body in, the whole response
    // out.
    using Handler = std::function<std::string(const std::string& method, const std::string& path,
                                              const std::string& headers, const std::string& body)>;

    explicit LocalServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int Port() const { return port_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // A client that sends no HTTP request (a TLS greeting) is not waited for long.
            const timeval wait{0, 200'000};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            Answer(client);
            close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;
        while (true) {
            if (headerEnd != std::string::npos && request.size() >= headerEnd + 4 + wanted) break;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, size_t(n));
            if (headerEnd == std::string::npos &&
                (headerEnd = request.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = request.find("Content-Length: ");
                if (at != std::string::npos && at < headerEnd)
                    wanted = std::stoul(request.substr(at + 16));
            }
        }
        const size_t space = request.find(' ');
        const size_t space2 = request.find(' ', space + 1);
        const std::string response =
            handler_(request.substr(0, space), request.substr(space + 1, space2 - space - 1),
                     request.substr(0, headerEnd), request.substr(headerEnd + 4, wanted));
        size_t sent = 0;
        while (sent < response.size()) {
            const ssize_t n =
                send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Bytes(const QByteArray& b) {
    return b.toStdString();
}

std::string Response(const std::string& status, const std::string& body,
                     const std::string& extraHeaders = {}) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

std::string Site(const std::string& method, const std::string& path, const std::string& headers,
                 const std::string& body) {
    if (path == "/sjis") return Response("200 OK", Bytes(EncodeCp932(u"あいう\r\nえお"_s)));
    if (path == "/euc") {
        return Response("200 OK", R"(<meta http-equiv="Content-Type" content="text/html; )"
                                  R"(charset=EUC-JP">)" +
                                      Bytes(SjisToEuc(u"日本語\n"_s)));
    }
    if (path == "/utf8") return Response("200 OK", Bytes(TextToUtf8(u"ü😀\r\n"_s)));
    if (path == "/cr") return Response("200 OK", "a\rb");
    if (path == "/nolength") {
        // No length announced: the body runs to the end of the connection.
        return "HTTP/1.0 200 OK\r\n\r\n" + std::string(10000, 'x') + "end";
    }
    if (path == "/redirect") return Response("302 Found", "", "Location: /sjis\r\n");
    if (path == "/broken") return Response("500 Internal Server Error", "oops");
    if (path == "/post") {
        const bool form =
            headers.find("Content-Type: application/x-www-form-urlencoded") != std::string::npos;
        return Response("200 OK", method + "|" + (form ? "form" : "not a form") + "|" + body);
    }
    return Response("404 Not Found", "nothing here");
}

class HttpDownload : public ::testing::Test {
protected:
    // A proxy of the environment would stand between the client and the local server.
    HttpDownload() { qputenv("no_proxy", "127.0.0.1"); }
    LocalServer server{Site};
    RecordingDesktop desktop;
    Interpreter kvs{Services{.Desktop = &desktop}};

    QString Address(const char* path) const {
        return u"http://127.0.0.1:%1%2"_s.arg(server.Port()).arg(QLatin1StringView(path));
    }
    // The function's value for the address and further arguments.
    QString Download(const QString& address, const QString& more = {}) {
        return kvs.EvaluateValue(u"ＨＴＴＰでダウンロード（「%1」%2）"_s.arg(address, more));
    }
};

TEST_F(HttpDownload, PagesAreDecodedByTheirEncoding) {
    ASSERT_NE(server.Port(), 0);
    struct Case {
        const char* path;
        QString more;
        QString text;
    };
    const Case cases[] = {
        // Without an encoding: the page's declaration, else the system code page.
        {"/sjis", {}, u"あいう\r\nえお"_s},
        {"/euc",
         {},
         u"<meta http-equiv=\"Content-Type\" content=\"text/html; "
         u"charset=EUC-JP\">日本語\r\n"_s},
        {"/sjis", u",「自動」"_s, u"あいう\r\nえお"_s},
        {"/utf8", u",「ｕｔｆ８」"_s, u"ü😀\r\n"_s},
        {"/sjis", u",「バイナリ」"_s, u"130,160,130,162,130,164,13,10,130,166,130,168"_s},
        {"/sjis", u",「ﾊﾞｲﾅﾘ」"_s, u"130,160,130,162,130,164,13,10,130,166,130,168"_s},
        {"/cr", {}, u"a\r\nb"_s},
        {"/redirect", {}, u"あいう\r\nえお"_s},
        {"/nolength", {}, QString(10000, u'x') + u"end"_s},
        // A form is posted: its items joined by "&", in the system code page.
        {"/post", u",「SJIS」,「a=1,b=%82%A0」"_s, u"POST|form|a=1&b=%82%A0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.more.toStdString());
        EXPECT_EQ(Download(Address(c.path), c.more), c.text);
    }
    EXPECT_TRUE(desktop.boxes.isEmpty()) << desktop.boxes.join(u'|').toStdString();
}

TEST_F(HttpDownload, FailuresAreReportedAndGiveNothing) {
    ASSERT_NE(server.Port(), 0);
    struct Case {
        QString address;
        QString more;
        QString message;
        QString detail;
    };
    const Case cases[] = {
        {Address("/missing"), {}, u"コンテンツが見つかりません。"_s, Address("/missing")},
        {Address("/broken"), {}, u"リクエストに失敗しました。"_s, u"500"_s},
        // No server on the port, TLS to a plain server, and schemes other than http and
        // https (a local file is not read) do not connect.
        {u"http://127.0.0.1:1/"_s, {}, u"サーバに接続できませんでした。"_s, u"127.0.0.1:1"_s},
        {u"https://127.0.0.1:%1/sjis"_s.arg(server.Port()),
         {},
         u"サーバに接続できませんでした。"_s,
         u"https:"_s},
        {u"file:///etc/passwd"_s, {}, u"サーバに接続できませんでした。"_s, u"/etc/passwd"_s},
        // A form needs an address with a path.
        {u"http://127.0.0.1"_s,
         u",「SJIS」,「a=1」"_s,
         u"アドレスの指定が正しくありません。"_s,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        desktop.boxes.clear();
        EXPECT_EQ(Download(c.address, c.more), u""_s);
        ASSERT_EQ(desktop.boxes.size(), 1);
        EXPECT_TRUE(desktop.boxes[0].contains(c.message)) << desktop.boxes[0].toStdString();
        EXPECT_TRUE(desktop.boxes[0].contains(c.detail)) << desktop.boxes[0].toStdString();
    }
}

} // namespace
