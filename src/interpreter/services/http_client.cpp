#include "services/http_client.h"

#include <QFileInfo>

#include <curl/curl.h>

#include <memory>

namespace kvs {
namespace {

struct Transfer {
    const HttpRequest* request = nullptr;
    QByteArray body;
    bool tooLarge = false;
    bool stopped = false;
};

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
    static const QByteArray name = [] {
        const QString base = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString stem = QFileInfo(base).completeBaseName();
        return (stem.isEmpty() ? QStringLiteral("quillmor") : stem).toUtf8();
    }();
    return name;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

HttpResponse HttpFetch(const HttpRequest& request) {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    HttpResponse response;
    const std::unique_ptr<CURL, CurlFree> curl(initialised ? curl_easy_init() : nullptr);
    if (!curl) {
        response.error = QStringLiteral("libcurl");
        return response;
    }
    CURL* c = curl.get();
    Transfer transfer;
    transfer.request = &request;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.address.toUtf8();
    const QByteArray agent = AgentName();

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    if (request.formData)
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    const std::unique_ptr<curl_slist, SlistFree> headerList(headers);

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that stalls for a minute is given up.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    if (request.formData) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.formData->constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.formData->size()));
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    }

    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (rc != CURLE_OK) {
        response.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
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
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) return std::nullopt;
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + rest;
}

} // namespace kvs
