// The encoding functions: reading files in an encoding ("開け", "ＥＵＣで開け",
// "ＪＩＳで開け"), Base64 ("符号化", "復元"), URLs ("ＵＲＬ形式"), byte lists
// ("バイナリ配列"), re-encoding ("変換"), detection ("文字コード判別"), scrambling
// ("簡易符号化") and web pages ("ＨＴＴＰでダウンロード").
#include "functions/function_handlers.h"
#include "services/http_client.h"
#include "text/encodings.h"
#include "text/file_io.h"
#include "text/list_values.h"
#include "text/numerics.h"
#include "text/script_files.h"
#include "text/text_codec.h"
#include "text/text_width.h"

#include <QFile>

#include <cerrno>
#include <memory>

#include <string_view>

namespace kvs {
namespace {

QString Piece(const QStringList& pieces, qsizetype i) {
    return i < pieces.size() ? pieces[i] : QString();
}

// An encoding name as most functions compare it: upper case, full width.
QString WideName(const QString& value) {
    return ToFullWidth(value.toUpper());
}

// The encodings "開け" and "ＵＲＬ形式" know by name; others read the system code page.
int EncodingByName(const QString& value) {
    const QString name = WideName(value);
    if (name == u"ＥＵＣ") return kEncodingEuc;
    if (name == u"ＪＩＳ") return kEncodingJis;
    if (name == u"ＵＴＦ８") return kEncodingUtf8;
    if (name == u"ＵＮＩＣＯＤＥ") return kEncodingUtf16;
    if (name == u"バイナリ") return kEncodingByteList;
    if (name == u"自動") return kEncodingDetect;
    return kEncodingSystem;
}

// A file's bytes; nothing (reported) when it cannot be read: a missing file with the
// message given, anything else as not openable. A file whose text (at least
// `halvesPerByte` / 2 characters a byte) could not fit in a value is refused before it is
// read.
std::optional<QByteArray> ReadFileBytes(Kvs& kvs, const QString& path, msg::Id notFound,
                                        int halvesPerByte) {
    int error = 0;
    const std::unique_ptr<QFile> file =
        path.isEmpty() ? nullptr : OpenRegularFile(ScriptPath(path), &error);
    if (!file) {
        kvs.ReportError(path.isEmpty() || error == ENOENT ? notFound : msg::kCannotOpen, kIconError,
                        path);
        return std::nullopt;
    }
    if (!kvs.CheckTextLength(file->size() * halvesPerByte / 2)) return std::nullopt;
    return file->readAll();
}

// Text made from bytes: refused (and nothing) when it is longer than a value may be.
std::optional<QString> Checked(Kvs& kvs, QString text) {
    if (!kvs.CheckTextLength(text.size())) return std::nullopt;
    return text;
}

// Bytes as text of an encoding, the byte list included, with its line ends normalised.
QString DecodeWithLineEnds(const QByteArray& bytes, int kind) {
    if (kind == kEncodingByteList) return BytesToList(bytes);
    return NormaliseLineEnds(DecodeBytesAs(bytes, kind));
}

// "開け": path and encoding name, each evaluated from its raw piece.
void FnOpenFile(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList raw = kvs.SplitCallArguments(args, false);
    const QString path = kvs.EvaluateValue(Piece(raw, 0));
    const int kind = raw.size() > 1 ? EncodingByName(kvs.EvaluateValue(raw[1])) : kEncodingSystem;
    // Read as plain text, a missing file may be a path that was not quoted. A byte list
    // takes at least two characters a byte ("0,"), a text at least one for two bytes.
    const std::optional<QByteArray> bytes = ReadFileBytes(
        kvs, path, kind == kEncodingSystem ? msg::kFileNotFoundUnquoted : msg::kNotFound,
        kind == kEncodingByteList ? 4 : 1);
    if (!bytes) return;
    // Without an encoding a file is read as a script is: a byte-order mark, else UTF-8 when
    // the bytes are valid UTF-8, else the system code page.
    QString text = kind == kEncodingSystem ? NormaliseLineEnds(DecodeScriptBytes(*bytes))
                                           : DecodeWithLineEnds(*bytes, kind);
    if (path.endsWith(u".csv", Qt::CaseInsensitive)) text = CsvToTable(text);
    if (auto checked = Checked(kvs, std::move(text))) result = std::move(*checked);
}

void FnOpenEuc(QString& result, const QString& args, Kvs& kvs, const EntryData& data) {
    FnOpenFile(result, args + QStringLiteral(",ＥＵＣ"), kvs, data);
}

void FnOpenJis(QString& result, const QString& args, Kvs& kvs, const EntryData& data) {
    FnOpenFile(result, args + QStringLiteral(",ＪＩＳ"), kvs, data);
}

// "符号化": the bytes of the file the whole argument names, in Base64.
void FnEncodeBase64(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QString path = kvs.EvaluateValue(args);
    // Base64 takes four characters for three bytes.
    const std::optional<QByteArray> bytes = ReadFileBytes(kvs, path, msg::kNotFound, 2);
    if (!bytes) return;
    if (auto checked = Checked(kvs, EncodeBase64Lines(*bytes))) result = std::move(*checked);
}

// "復元": a byte list or Base64 text back to text of the system code page.
void FnDecode(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    const QString kind = WideName(Piece(a, 1));
    if (kind == u"バイナリ")
        result = DecodeCp932(ListToBytes(Piece(a, 0)));
    else if (kind == u"ＢＡＳＥ６４")
        result = DecodeCp932(DecodeBase64(Piece(a, 0)));
}

// "ＵＲＬ形式": the text's bytes in the named encoding, URL-encoded.
void FnUrlEncode(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    const QString text = Piece(a, 0);
    const int kind = EncodingByName(Piece(a, 1));
    QByteArray bytes;
    if (kind == kEncodingByteList)
        bytes = ListToBytes(text);
    else if (kind == kEncodingDetect)
        bytes = EncodeCp932(text);
    else
        bytes = EncodeTextAs(text, kind);
    if (!kvs.CheckTextLength(bytes.size() * 3)) return;
    result = UrlEncode(bytes);
}

// "バイナリ配列": the whole argument's bytes in the system code page as a byte list.
void FnByteList(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QByteArray bytes = EncodeCp932(kvs.EvaluateValue(args));
    if (!kvs.CheckTextLength(bytes.size() * 4)) return;
    result = BytesToList(bytes);
}

// "変換": text that carries bytes (one character per byte of the system code page, as
// "開け" reads a file) decoded from one encoding and encoded to another. The result carries
// its bytes the same way, so that it can be converted, saved or listed again.
void FnConvert(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    const QString from = Piece(a, 1);
    const QString to = Piece(a, 2);
    QString text = Piece(a, 0);
    if (from == u"EUC" || from == u"JIS" || from == u"UTF8" || from == u"UNICODE") {
        const QByteArray bytes = EncodeCp932(text);
        text = from == u"EUC"    ? EucToText(bytes)
               : from == u"JIS"  ? JisToText(bytes)
               : from == u"UTF8" ? Utf8ToText(bytes)
                                 : Utf16ToText(bytes);
    }
    QByteArray bytes;
    if (to == u"EUC")
        bytes = SjisToEuc(text);
    else if (to == u"JIS")
        bytes = SjisToJis(text);
    else if (to == u"UTF8")
        bytes = TextToUtf8(text);
    else if (to == u"UNICODE")
        bytes = EncodeCp932(text);
    else {
        result = std::move(text);
        return;
    }
    if (auto checked = Checked(kvs, DecodeCp932(bytes))) result = std::move(*checked);
}

// "文字コード判別": the encoding of the file the whole argument names, else of the text's
// own UTF-16 bytes.
void FnDetectEncoding(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    static const char16_t* const kNames[] = {u"Shift-JIS", u"EUC",   u"JIS",
                                             u"バイナリ",  u"UTF-8", u"Unicode"};
    const QString value = kvs.EvaluateValue(args);
    int kind = kEncodingSystem;
    int error = 0;
    if (const std::unique_ptr<QFile> file =
            value.isEmpty() ? nullptr : OpenRegularFile(ScriptPath(value), &error)) {
        // Examined where it lies, without reading it into memory.
        const qint64 size = file->size();
        if (const uchar* mapped = size > 0 ? file->map(0, size) : nullptr) {
            kind = DetectEncoding(QByteArrayView(mapped, size));
            file->unmap(const_cast<uchar*>(mapped));
        } else {
            kind = DetectEncoding(file->readAll());
        }
    } else {
        kind = DetectEncoding(TextToUtf16(value));
    }
    result = QString::fromUtf16(kNames[kind]);
}

// "簡易符号化": the text scrambled with a 16-bit key.
void FnScramble(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    const std::optional<qint16> key = num::ToInt16(num::ToNumber(Piece(a, 1)));
    if (!key) {
        kvs.OverflowRaised = true;
        return;
    }
    result = ScrambleText(Piece(a, 0), *key);
}

// "ＨＴＴＰでダウンロード": the encoding by its half-width name; nothing when the page
// is to say.
std::optional<int> DownloadEncoding(const QString& value) {
    const QString name = ToHalfWidth(value).toUpper();
    if (name.isEmpty()) return std::nullopt;
    if (name == u"EUC") return kEncodingEuc;
    if (name == u"JIS") return kEncodingJis;
    if (name == u"UTF8") return kEncodingUtf8;
    if (name == u"BINARY" || name == u"ﾊﾞｲﾅﾘ") return kEncodingByteList;
    if (name == u"自動") return kEncodingDetect;
    return kEncodingSystem;
}

void FnHttpDownload(QString& result, const QString& args, Kvs& kvs, const EntryData&) {
    const QStringList a = kvs.SplitCallArguments(args, true);
    const QString address = Piece(a, 0);
    HttpRequest request;
    request.address = address;
    if (a.size() > 2 && !a[2].isEmpty()) {
        const std::optional<QString> target = FormPostAddress(address);
        if (!target) {
            kvs.ReportError(msg::kAddressInvalid, kIconError);
            return;
        }
        request.address = *target;
        request.formData = EncodeCp932(ListItems(a[2]).join(u'&'));
    }
    request.maxBytes = Kvs::kMaxTextLength;
    request.progress = [&kvs](qint64 done, qint64 total) {
        if (total > 0) kvs.ReportProgress(double(done), double(total));
        return !kvs.StopRequested;
    };
    const HttpResponse response = HttpFetch(request);
    switch (response.outcome) {
    case HttpResponse::Outcome::Ok:
        break;
    case HttpResponse::Outcome::ConnectFailed:
        kvs.ReportError(msg::kServerConnectFailed, kIconError, address);
        return;
    case HttpResponse::Outcome::NotFound:
        kvs.ReportError(msg::kNoSuchContent, kIconError, address);
        return;
    case HttpResponse::Outcome::StatusFailed:
        kvs.ReportError(msg::kRequestFailed, kIconError, QString::number(response.status));
        return;
    case HttpResponse::Outcome::TransferFailed:
        kvs.ReportError(msg::kSystemCause, kIconError, response.error);
        return;
    case HttpResponse::Outcome::TooLarge:
        kvs.ReportOutOfMemory();
        return;
    case HttpResponse::Outcome::Stopped:
        return;
    }
    const int kind = DownloadEncoding(Piece(a, 1)).value_or(DeclaredPageEncoding(response.body));
    if (auto checked = Checked(kvs, DecodeWithLineEnds(response.body, kind)))
        result = std::move(*checked);
}

// clang-format off
constexpr FunctionRow kEncodingRows[] = {
    {u"簡易符号化", 1, u"を,で", FnScramble},
    {u"ＨＴＴＰでダウンロード", 1, u"を,で,として", FnHttpDownload},
    {u"バイナリ配列", 1, u"", FnByteList},
    {u"ＵＲＬ形式", 1, u"から,で", FnUrlEncode},
    {u"復元", 1, u"を,から", FnDecode},
    {u"開け", 1, u"を,で", FnOpenFile},
    {u"ＥＵＣで開け", 1, u"を", FnOpenEuc},
    {u"ＪＩＳで開け", 1, u"を", FnOpenJis},
    {u"符号化", 1, u"を", FnEncodeBase64},
    {u"変換", 1, u"を", FnConvert},
    {u"文字コード判別", 1, u"を", FnDetectEncoding},
};
// clang-format on

} // namespace

void RegisterEncodingFunctions(FunctionTable& table) {
    RegisterRows(table, kEncodingRows);
}

} // namespace kvs
