// HTTP retrieval for scripts: one blocking GET or POST over libcurl, http and https only,
// with TLS verification, redirects followed and a fresh copy asked of caches.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kvs {

struct HttpRequest {
    QString address;
    // The body of a POST of form data; a GET without it.
    std::optional<QByteArray> formData;
    // Called while the body arrives with the bytes read and the announced length (0 when
    // none was announced); returning false stops the transfer.
    std::function<bool(qint64 done, qint64 total)> progress;
    // A body growing past this many bytes stops the transfer.
    qint64 maxBytes = qint64(1) << 30;
};

struct HttpResponse {
    enum class Outcome {
        Ok,
        ConnectFailed,  // no answer from the server (bad address, refused, TLS failure)
        NotFound,       // status 404
        StatusFailed,   // another status of 400 or more
        TransferFailed, // the answer broke off
        TooLarge,       // the body grew past maxBytes
        Stopped,        // the progress callback stopped it
    };
    Outcome outcome = Outcome::ConnectFailed;
    long status = 0;
    QByteArray body;
    QString error; // the library's description of a failure
};

HttpResponse HttpFetch(const HttpRequest& request);

// The address a form is posted to: every "http://" removed, the host before the first
// "/" and the path from it on; nothing when there is no "/". An address that starts with
// "https://" keeps that scheme.
std::optional<QString> FormPostAddress(const QString& address);

} // namespace kvs
