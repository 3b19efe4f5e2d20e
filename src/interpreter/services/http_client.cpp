/*
 * Performs one HTTP transfer with libcurl, whose functions are looked up once at run time by
 * Curl(). HttpFetch initialises libcurl globally once, sets up an easy handle with headers, limits
 * and two callbacks, then turns the result code and HTTP status into an Outcome. Receive and
 * Progress reach the same Transfer record through libcurl's user pointers: one collects the body,
 * the other runs the caller's progress function, and each records why it aborted. FormPostAddress
 * separately rewrites the address a form is posted to.
 */
#include "services/http_client.h"
#include "text/on_demand_library.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace kvs {
namespace {

// The functions of libcurl, opened at the first transfer.
struct CurlApi {
    decltype(curl_global_init)* globalInit;
    decltype(curl_easy_init)* easyInit;
    decltype(curl_easy_setopt)* easySetopt;
    decltype(curl_easy_perform)* easyPerform;
    decltype(curl_easy_getinfo)* easyGetinfo;
    decltype(curl_easy_strerror)* easyStrerror;
    decltype(curl_easy_cleanup)* easyCleanup;
    decltype(curl_slist_append)* slistAppend;
    decltype(curl_slist_free_all)* slistFreeAll;
};

// Null when libcurl cannot be opened or lacks a function.
const CurlApi* Curl() {
    // The table is built once. The library object is static so that it outlives the function
    // pointers taken from it.
    static const CurlApi api = [] {
        static OnDemandLibrary library("curl", 4);
        return CurlApi{
            library.Function<decltype(curl_global_init)>("curl_global_init"),
            library.Function<decltype(curl_easy_init)>("curl_easy_init"),
            library.Function<decltype(curl_easy_setopt)>("curl_easy_setopt"),
            library.Function<decltype(curl_easy_perform)>("curl_easy_perform"),
            library.Function<decltype(curl_easy_getinfo)>("curl_easy_getinfo"),
            library.Function<decltype(curl_easy_strerror)>("curl_easy_strerror"),
            library.Function<decltype(curl_easy_cleanup)>("curl_easy_cleanup"),
            library.Function<decltype(curl_slist_append)>("curl_slist_append"),
            library.Function<decltype(curl_slist_free_all)>("curl_slist_free_all"),
        };
    }();
    // Checked on every call. If any single function is missing, every caller gets null and no
    // transfer is attempted.
    const bool complete = api.globalInit && api.easyInit && api.easySetopt && api.easyPerform &&
                          api.easyGetinfo && api.easyStrerror && api.easyCleanup &&
                          api.slistAppend && api.slistFreeAll;
    return complete ? &api : nullptr;
}

// Shared between HttpFetch and the callbacks. The two flags let HttpFetch tell which callback
// aborted the transfer.
struct Transfer {
    const HttpRequest* request = nullptr;
    QByteArray body;
    bool tooLarge = false;
    bool stopped = false;
};

// Each chunk is size*count bytes. With maxBytes 1000, a 900-byte body and a 200-byte chunk, 1100 >
// 1000, so the chunk is dropped and the body never exceeds maxBytes. Returning a count other than
// n makes libcurl fail the perform with a write error, which HttpFetch reports as TooLarge.
size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + qint64(n) > t->request->maxBytes) {
        t->tooLarge = true;
        return 0; // stops the transfer
    }
    t->body.append(data, qsizetype(n));
    return n;
}

// libcurl passes the download total and progress first, then the upload pair, which is ignored
// here. Any nonzero return aborts the transfer.
int Progress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->progress && !t->request->progress(qint64(done), qint64(total))) {
        t->stopped = true;
        return 1;
    }
    return 0;
}

// The agent name: the program file's name without its extension.
QByteArray AgentName() {
    // Computed once. canonicalFilePath resolves the link to the running program, or gives empty
    // when it cannot. Example: "/opt/app/tool.v2.bin" gives "tool.v2".
    static const QByteArray name = [] {
        const QString base = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString stem = QFileInfo(base).completeBaseName();
        return (stem.isEmpty() ? QStringLiteral("quillmor") : stem).toUtf8();
    }();
    return name;
}

// unique_ptr never calls a deleter on null, so Curl() here is always non-null.
struct CurlFree {
    void operator()(CURL* c) const { Curl()->easyCleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { Curl()->slistFreeAll(l); }
};

} // namespace

HttpResponse HttpFetch(const HttpRequest& request) {
    const CurlApi* api = Curl();
    // Static: global initialisation is tried once per process, and a failure holds for every later
    // call.
    static const bool initialised = api && api->globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    HttpResponse response;
    const std::unique_ptr<CURL, CurlFree> curl(initialised ? api->easyInit() : nullptr);
    if (!curl) {
        response.error = QStringLiteral("libcurl");
        return response;
    }
    CURL* c = curl.get();
    Transfer transfer;
    transfer.request = &request;
    // libcurl writes a detailed message here on failure. It must stay alive until easyPerform
    // returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.address.toUtf8();
    const QByteArray agent = AgentName();

    curl_slist* headers = nullptr;
    headers = api->slistAppend(headers, "Cache-Control: no-cache");
    headers = api->slistAppend(headers, "Pragma: no-cache");
    if (request.formData)
        headers = api->slistAppend(headers, "Content-Type: application/x-www-form-urlencoded");
    const std::unique_ptr<curl_slist, SlistFree> headerList(headers);

    api->easySetopt(c, CURLOPT_URL, url.constData());
    // Both the first request and any redirect are limited to http and https.
    api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api->easySetopt(c, CURLOPT_MAXREDIRS, 10L);
    api->easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    api->easySetopt(c, CURLOPT_USERAGENT, agent.constData());
    api->easySetopt(c, CURLOPT_HTTPHEADER, headerList.get());
    api->easySetopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is given up.
    api->easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easySetopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easySetopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    api->easySetopt(c, CURLOPT_WRITEFUNCTION, Receive);
    api->easySetopt(c, CURLOPT_WRITEDATA, &transfer);
    api->easySetopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    api->easySetopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Without this, libcurl never calls Progress.
    api->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    if (request.formData) {
        api->easySetopt(c, CURLOPT_POST, 1L);
        // The data is owned by the caller's request, which lasts the whole call. The explicit size
        // lets bytes past a zero byte be sent.
        api->easySetopt(c, CURLOPT_POSTFIELDS, request.formData->constData());
        api->easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.formData->size()));
        api->easySetopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    }

    const CURLcode rc = api->easyPerform(c);
    // Read even after a failure. A status of 0 means no response arrived, which is what separates
    // ConnectFailed from TransferFailed.
    api->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (rc != CURLE_OK) {
        response.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : api->easyStrerror(rc));
        // A stop by the progress callback takes precedence over the size limit.
        if (transfer.stopped)
            response.outcome = HttpResponse::Outcome::Stopped;
        else if (transfer.tooLarge)
            response.outcome = HttpResponse::Outcome::TooLarge;
        else if (response.status == 0)
            response.outcome = HttpResponse::Outcome::ConnectFailed;
        else
            response.outcome = HttpResponse::Outcome::TransferFailed;
        return response;
    }
    // An error status returns without the body that was received.
    if (response.status >= 400) {
        response.outcome = response.status == 404 ? HttpResponse::Outcome::NotFound
                                                  : HttpResponse::Outcome::StatusFailed;
        return response;
    }
    response.outcome = HttpResponse::Outcome::Ok;
    response.body = std::move(transfer.body);
    return response;
}

std::optional<QString> FormPostAddress(const QString& address) {
    const bool secure = address.startsWith(u"https://", Qt::CaseInsensitive);
    QString rest = secure ? address.mid(8) : address;
    rest.remove(QStringLiteral("http://"));
    // A "/" at index 0 is accepted as well.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) return std::nullopt;
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + rest;
}

} // namespace kvs
