#include "services/console_desktop.h"

#include "resources/resource_lookup.h"
#include "resources/resource_tables.h"

#include <QCoreApplication>
#include <string>

namespace kvs {

ConsoleDesktop::ConsoleDesktop(std::FILE* in, std::FILE* out, std::FILE* err)
    : in_(in), out_(out), err_(err) {}

QByteArray ConsoleDesktop::ConsoleText(const QString& text) {
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    out.append(u'\n');
    return out.toUtf8();
}

void ConsoleDesktop::Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = ConsoleText(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<QString> ConsoleDesktop::ReadLine() {
    if (!in_) return std::nullopt;
    std::string line;
    char buffer[4096];
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, in_)) {
        any = true;
        line += buffer;
        if (!line.empty() && line.back() == '\n') break;
    }
    if (!any) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

int ConsoleDesktop::MessageBox(const QString& text, int style, const QString& title, BoxKind kind) {
    (void)title;
    if (kind == BoxKind::Error) {
        Write(err_, text);
        return kAnswerOk;
    }
    Write(out_, text);
    int answers[3];
    const int count = ButtonsOf(style, answers);
    if (count == 1) return answers[0];
    // The end of input gives the default button. A box that names its default button (a
    // question whose other answers must be given on purpose) takes it also for an answer
    // it does not offer; other boxes ask again.
    const int fallback = answers[DefaultButtonOf(style, count)];
    const bool namedDefault = (style & (kDefaultButton2 | kDefaultButton3)) != 0;
    while (true) {
        const std::optional<QString> line = ReadLine();
        if (!line) return fallback;
        const QString word = line->trimmed();
        bool isNumber = false;
        int answer = word.toInt(&isNumber);
        if (!isNumber) answer = LookupResourceNumber(res::kAnswerWords, word);
        for (int i = 0; i < count; ++i)
            if (answers[i] == answer) return answer;
        if (namedDefault) return fallback;
    }
}

std::optional<QString> ConsoleDesktop::InputBox(const QString& prompt, const QString& defaultText,
                                                const QString& title) {
    (void)defaultText;
    (void)title;
    Write(out_, prompt);
    return ReadLine();
}

void ConsoleDesktop::ProcessEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool ConsoleDesktop::HasEventSources() {
    return sources_ ? sources_() : false;
}

} // namespace kvs
