#include "text/text_reading.h"

#include "text/on_demand_library.h"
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

// The functions of MeCab, opened when a reading is first asked for.
struct MecabApi {
    decltype(mecab_model_new)* modelNew;
    decltype(mecab_model_dictionary_info)* dictionaryInfo;
    decltype(mecab_model_new_tagger)* newTagger;
    decltype(mecab_model_new_lattice)* newLattice;
    decltype(mecab_lattice_set_sentence2)* setSentence;
    decltype(mecab_parse_lattice)* parseLattice;
    decltype(mecab_lattice_get_bos_node)* bosNode;
    decltype(mecab_lattice_destroy)* latticeDestroy;
    decltype(mecab_destroy)* taggerDestroy;
    decltype(mecab_model_destroy)* modelDestroy;
};

// Null when the MeCab library cannot be opened or lacks a function.
const MecabApi* Mecab() {
    static const MecabApi api = [] {
        static OnDemandLibrary library("mecab", 2);
        return MecabApi{
            library.Function<decltype(mecab_model_new)>("mecab_model_new"),
            library.Function<decltype(mecab_model_dictionary_info)>("mecab_model_dictionary_info"),
            library.Function<decltype(mecab_model_new_tagger)>("mecab_model_new_tagger"),
            library.Function<decltype(mecab_model_new_lattice)>("mecab_model_new_lattice"),
            library.Function<decltype(mecab_lattice_set_sentence2)>("mecab_lattice_set_sentence2"),
            library.Function<decltype(mecab_parse_lattice)>("mecab_parse_lattice"),
            library.Function<decltype(mecab_lattice_get_bos_node)>("mecab_lattice_get_bos_node"),
            library.Function<decltype(mecab_lattice_destroy)>("mecab_lattice_destroy"),
            library.Function<decltype(mecab_destroy)>("mecab_destroy"),
            library.Function<decltype(mecab_model_destroy)>("mecab_model_destroy"),
        };
    }();
    const bool complete = api.modelNew && api.dictionaryInfo && api.newTagger && api.newLattice &&
                          api.setSentence && api.parseLattice && api.bosNode &&
                          api.latticeDestroy && api.taggerDestroy && api.modelDestroy;
    return complete ? &api : nullptr;
}

struct ModelFree {
    void operator()(mecab_model_t* m) const { Mecab()->modelDestroy(m); }
};
struct TaggerFree {
    void operator()(mecab_t* t) const { Mecab()->taggerDestroy(t); }
};
struct LatticeFree {
    void operator()(mecab_lattice_t* l) const { Mecab()->latticeDestroy(l); }
};
using Model = std::unique_ptr<mecab_model_t, ModelFree>;

Model OpenModel(const QByteArray& folder) {
    const MecabApi* api = Mecab();
    if (!api || !QFileInfo::exists(QString::fromLocal8Bit(folder) + QStringLiteral("/dicrc")))
        return nullptr;
    // An empty resource file: only the dictionary named here is read, never a user's or the
    // system's mecabrc.
    QByteArray program("quillmor"), rcFlag("-r"), rc("/dev/null"), dicFlag("-d"), dic(folder);
    char* argv[] = {program.data(), rcFlag.data(), rc.data(), dicFlag.data(), dic.data()};
    Model model(api->modelNew(int(std::size(argv)), argv));
    if (!model) return nullptr;
    // Only a UTF-8 dictionary gives readings in the text's characters.
    const mecab_dictionary_info_t* info = api->dictionaryInfo(model.get());
    const bool utf8 =
        info && info->charset &&
        (qstricmp(info->charset, "utf-8") == 0 || qstricmp(info->charset, "utf8") == 0);
    if (!utf8) return nullptr;
    return model;
}

// The model (the dictionary, shared by all readings) is opened once; a failure is kept.
mecab_model_t* SharedModel() {
    static std::once_flag once;
    static Model model;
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
void ReadLine(mecab_t* tagger, mecab_lattice_t* lattice, const QByteArray& line, QByteArray& out) {
    const MecabApi* api = Mecab();
    api->setSentence(lattice, line.constData(), size_t(line.size()));
    if (!api->parseLattice(tagger, lattice)) {
        out.append(line);
        return;
    }
    qsizetype done = 0;
    for (const mecab_node_t* node = api->bosNode(lattice); node; node = node->next) {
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

bool ReadingsAvailable() {
    return SharedModel() != nullptr;
}

std::optional<QString> ReadingOf(QStringView text) {
    mecab_model_t* model = SharedModel();
    if (!model) return std::nullopt;
    const MecabApi* api = Mecab();
    const std::unique_ptr<mecab_t, TaggerFree> tagger(api->newTagger(model));
    const std::unique_ptr<mecab_lattice_t, LatticeFree> lattice(api->newLattice(model));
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
        ReadLine(tagger.get(), lattice.get(), utf8.sliced(start, end - start), out);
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
