#include "services/console_desktop.h"

#include "resources/resource_lookup.h"
#include "resources/resource_tables.h"

#include <QCoreApplication>
#include <QStringList>
#include <string>

namespace kvs {

using namespace Qt::Literals::StringLiterals;

namespace {

// The words the console shows for the answers (1 to 7). It also takes any answer word of
// the language, and the numbers.
constexpr const char16_t* kAnswerCaptions[] = {
    u"", u"OK", u"キャンセル", u"中止", u"再試行", u"無視", u"はい", u"いいえ",
};

// The answers a box offers, its default marked: "［はい／いいえ（既定）］".
QString AnswerChoices(const int* answers, int count, int fallback) {
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QString::fromUtf16(kAnswerCaptions[answers[i]]) +
                     (answers[i] == fallback ? u"（既定）"_s : QString()));
    return u"［"_s + words.join(u'／') + u"］"_s;
}

} // namespace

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
    int answers[3];
    const int count = ButtonsOf(style, answers);
    if (count == 1) {
        Write(out_, text);
        return answers[0];
    }
    // The question shows the answers it takes, its default marked. An answer it does not
    // take is told so and the question waits for another; the end of input gives the
    // default button.
    const int fallback = answers[DefaultButtonOf(style, count)];
    const QString choices = AnswerChoices(answers, count, fallback);
    Write(out_, text + u'\n' + choices);
    while (true) {
        const std::optional<QString> line = ReadLine();
        if (!line) return fallback;
        const QString word = line->trimmed();
        bool isNumber = false;
        int answer = word.toInt(&isNumber);
        if (!isNumber) answer = LookupResourceNumber(res::kAnswerWords, word);
        for (int i = 0; i < count; ++i)
            if (answers[i] == answer) return answer;
        Write(out_, u"「"_s + word + u"」では答えられません。"_s + choices +
                        u"のどれかを入れてください。"_s);
    }
}

std::optional<QString> ConsoleDesktop::InputBox(const QString& prompt, const QString& defaultText,
                                                const QString& title) {
    (void)title;
    // The default is shown, and an empty line takes it.
    Write(out_, defaultText.isEmpty() ? prompt : prompt + u"\n［既定: "_s + defaultText + u"］"_s);
    const std::optional<QString> line = ReadLine();
    if (line && line->isEmpty()) return defaultText;
    return line;
}

void ConsoleDesktop::ProcessEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

bool ConsoleDesktop::HasEventSources() {
    return sources_ ? sources_() : false;
}

} // namespace kvs
