#include "text/text_reading.h"

#include "text/text_kana.h"
#include "text/text_width.h"

#include <QByteArray>
#include <QFileInfo>
#include <mecab.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace kvs {
namespace {

std::unique_ptr<MeCab::Model> OpenModel(const QByteArray& folder) {
    if (!QFileInfo::exists(QString::fromLocal8Bit(folder) + QStringLiteral("/dicrc")))
        return nullptr;
    // An empty resource file: only the dictionary named here is read, never a user's or the
    // system's mecabrc.
    QByteArray program("quillmor"), rcFlag("-r"), rc("/dev/null"), dicFlag("-d"), dic(folder);
    char* argv[] = {program.data(), rcFlag.data(), rc.data(), dicFlag.data(), dic.data()};
    std::unique_ptr<MeCab::Model> model(MeCab::createModel(int(std::size(argv)), argv));
    if (!model) return nullptr;
    // Only a UTF-8 dictionary gives readings in the text's characters.
    const MeCab::DictionaryInfo* info = model->dictionary_info();
    const bool utf8 =
        info && info->charset &&
        (qstricmp(info->charset, "utf-8") == 0 || qstricmp(info->charset, "utf8") == 0);
    if (!utf8) return nullptr;
    return model;
}

// The model (the dictionary, shared by all readings) is opened once; a failure is kept.
MeCab::Model* Model() {
    static std::once_flag once;
    static std::unique_ptr<MeCab::Model> model;
    std::call_once(once, [] {
        if (const char* chosen = std::getenv("QUILLMOR_MECAB_DICDIR")) {
            model = OpenModel(chosen);
            return;
        }
        for (const char* folder :
             {"/var/lib/mecab/dic/ipadic-utf8", "/usr/lib/x86_64-linux-gnu/mecab/dic/ipadic-utf8",
              "/usr/lib/mecab/dic/ipadic-utf8", "/usr/local/lib/mecab/dic/ipadic",
              "/usr/lib64/mecab/dic/ipadic", "/usr/share/mecab/dic/ipadic",
              "/var/lib/mecab/dic/debian"}) {
            model = OpenModel(folder);
            if (model) return;
        }
    });
    return model.get();
}

// Field 8 of an IPA dictionary entry's features (品詞,細分類1,2,3,活用型,活用形,原形,読み,
// 発音): its reading; null view when the entry has none ("*" or too few fields, as for
// unknown words). Fields may be quoted CSV.
QByteArrayView ReadingField(const char* feature) {
    QByteArrayView rest(feature);
    for (int field = 0; !rest.isEmpty(); ++field) {
        qsizetype end;
        QByteArrayView value;
        if (rest.front() == '"') {
            end = rest.indexOf('"', 1);
            while (end >= 0 && end + 1 < rest.size() && rest[end + 1] == '"')
                end = rest.indexOf('"', end + 2);
            if (end < 0) return {};
            value = rest.sliced(1, end - 1);
            ++end;
        } else {
            end = rest.indexOf(',');
            if (end < 0) end = rest.size();
            value = rest.first(end);
        }
        if (field == 7) return value == "*" ? QByteArrayView() : value;
        rest = end < rest.size() ? rest.sliced(end + 1) : QByteArrayView();
    }
    return {};
}

// Appends the reading of one line (no line break inside).
void ReadLine(MeCab::Tagger& tagger, MeCab::Lattice& lattice, const QByteArray& line,
              QByteArray& out) {
    lattice.set_sentence(line.constData(), size_t(line.size()));
    if (!tagger.parse(&lattice)) {
        out.append(line);
        return;
    }
    qsizetype done = 0;
    for (const MeCab::Node* node = lattice.bos_node(); node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const qsizetype start = node->surface - line.constData();
        // The blanks MeCab skipped before the word.
        out.append(line.constData() + done, start - done);
        const QByteArrayView reading = ReadingField(node->feature);
        if (reading.isNull())
            out.append(node->surface, node->length);
        else
            out.append(reading);
        done = start + node->length;
    }
    out.append(line.constData() + done, line.size() - done);
}

constexpr qsizetype kLongestPiece = 1 << 15;

// Where a piece of a long line that starts at `start` ends: after the last "。", "、" or
// blank in its first kLongestPiece bytes, else at a character's start.
qsizetype PieceEnd(const QByteArray& utf8, qsizetype start) {
    if (utf8.size() - start <= kLongestPiece) return utf8.size();
    const qsizetype limit = start + kLongestPiece;
    const QByteArrayView window = QByteArrayView(utf8).sliced(start, kLongestPiece);
    qsizetype cut = qMax(window.lastIndexOf("\xe3\x80\x82"), window.lastIndexOf("\xe3\x80\x81"));
    if (cut >= 0) return start + cut + 3;
    cut = window.lastIndexOf(' ');
    if (cut > 0) return start + cut + 1;
    qsizetype end = limit;
    while (end > start && (quint8(utf8[end]) & 0xC0) == 0x80)
        --end;
    return end > start ? end : limit;
}

} // namespace

std::optional<QString> ReadingOf(QStringView text) {
    MeCab::Model* model = Model();
    if (!model) return std::nullopt;
    const std::unique_ptr<MeCab::Tagger> tagger(model->createTagger());
    const std::unique_ptr<MeCab::Lattice> lattice(model->createLattice());
    if (!tagger || !lattice) return std::nullopt;
    // Line by line, and a long line in pieces cut after a sentence or a blank: the analysis
    // of a piece needs memory in proportion to it.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 2);
    for (qsizetype start = 0; start < utf8.size();) {
        qsizetype end = utf8.indexOf('\n', start);
        const bool lineEnd = end >= 0 && end - start <= kLongestPiece;
        if (!lineEnd) end = PieceEnd(utf8, start);
        ReadLine(*tagger, *lattice, utf8.sliced(start, end - start), out);
        if (lineEnd) out.append('\n');
        start = lineEnd ? end + 1 : end;
    }
    // Words written in half-width katakana are read in full-width hiragana too.
    const QString read = QString::fromUtf8(out);
    QString wide;
    wide.reserve(read.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        qsizetype taken = 0;
        if (const char16_t c = WideKatakanaAt(read, i, &taken)) {
            wide.append(QChar(c));
            i += taken - 1;
        } else
            wide.append(read[i]);
    }
    return ToHiragana(wide);
}

} // namespace kvs
