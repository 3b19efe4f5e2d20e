/*
 * Loads MeCab's functions at first use, builds a model, tagger and lattice for each analyser, and
 * reads a text word by word into katakana. Mecab() resolves every function once and gives null
 * unless all were found, so callers test a single pointer. The constructor creates the three
 * objects in order, each only when the one before exists, and the destructor frees them in reverse
 * order. Reading sets the text on the lattice, parses it, and walks the node list, taking each
 * word's reading field or, failing that, its surface text.
 */
#include "text/readings.h"
#include "text/on_demand_library.h"

#include <QByteArray>
#include <QByteArrayView>

#include <mecab.h>

namespace kvs {
namespace {

// The functions of MeCab, opened when readings are first asked for.
struct MecabApi {
    decltype(mecab_model_new2)* modelNew;
    decltype(mecab_model_new_tagger)* modelNewTagger;
    decltype(mecab_model_new_lattice)* modelNewLattice;
    decltype(mecab_strerror)* strerror;
    decltype(mecab_lattice_destroy)* latticeDestroy;
    decltype(mecab_destroy)* destroy;
    decltype(mecab_model_destroy)* modelDestroy;
    decltype(mecab_lattice_set_sentence2)* latticeSetSentence;
    decltype(mecab_parse_lattice)* parseLattice;
    decltype(mecab_lattice_get_bos_node)* latticeBosNode;
};

// Null when the MeCab library cannot be opened or lacks a function.
const MecabApi* Mecab() {
    // The table is built on the first call and kept. When the library cannot be opened, Function
    // gives null for every name, so completeness fails below.
    static const MecabApi api = [] {
        static OnDemandLibrary library("mecab", 2);
        return MecabApi{
            library.Function<decltype(mecab_model_new2)>("mecab_model_new2"),
            library.Function<decltype(mecab_model_new_tagger)>("mecab_model_new_tagger"),
            library.Function<decltype(mecab_model_new_lattice)>("mecab_model_new_lattice"),
            library.Function<decltype(mecab_strerror)>("mecab_strerror"),
            library.Function<decltype(mecab_lattice_destroy)>("mecab_lattice_destroy"),
            library.Function<decltype(mecab_destroy)>("mecab_destroy"),
            library.Function<decltype(mecab_model_destroy)>("mecab_model_destroy"),
            library.Function<decltype(mecab_lattice_set_sentence2)>("mecab_lattice_set_sentence2"),
            library.Function<decltype(mecab_parse_lattice)>("mecab_parse_lattice"),
            library.Function<decltype(mecab_lattice_get_bos_node)>("mecab_lattice_get_bos_node"),
        };
    }();
    // One missing function makes the whole table unusable, so callers never check individual
    // pointers.
    const bool complete = api.modelNew && api.modelNewTagger && api.modelNewLattice &&
                          api.strerror && api.latticeDestroy && api.destroy && api.modelDestroy &&
                          api.latticeSetSentence && api.parseLattice && api.latticeBosNode;
    return complete ? &api : nullptr;
}

} // namespace

struct ReadingAnalyzer::Impl {
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    QString error;
};

ReadingAnalyzer::ReadingAnalyzer(const QString& options) : impl_(std::make_unique<Impl>()) {
    const MecabApi* api = Mecab();
    if (!api) {
        impl_->error = QStringLiteral("libmecab.so.2 cannot be opened");
        return;
    }
    impl_->model = api->modelNew(options.toUtf8().constData());
    if (impl_->model) impl_->tagger = api->modelNewTagger(impl_->model);
    if (impl_->tagger) impl_->lattice = api->modelNewLattice(impl_->model);
    // Only the lattice is tested, because it exists only when the model and tagger do, so a
    // failure at any of the three steps ends here. The message is asked for with a null tagger,
    // since there may be no tagger.
    if (!impl_->lattice) impl_->error = QString::fromUtf8(api->strerror(nullptr));
}

ReadingAnalyzer::~ReadingAnalyzer() {
    const MecabApi* api = Mecab();
    // The same static table the constructor used. When it is null, nothing was created.
    if (!api) return;
    if (impl_->lattice) api->latticeDestroy(impl_->lattice);
    if (impl_->tagger) api->destroy(impl_->tagger);
    if (impl_->model) api->modelDestroy(impl_->model);
}

bool ReadingAnalyzer::IsOpen() const {
    return impl_->lattice != nullptr;
}

QString ReadingAnalyzer::Error() const {
    return impl_->error;
}

namespace {
// Field `index` (0-based) of a comma-separated feature text; empty when it has fewer.
QByteArrayView Field(const char* feature, int index) {
    // For "a,b,c", index 1 gives "b" and index 3 gives empty, because no comma follows "c".
    const QByteArrayView text(feature);
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype comma = text.indexOf(',', start);
        if (comma < 0) return QByteArrayView();
        start = comma + 1;
    }
    qsizetype end = text.indexOf(',', start);
    if (end < 0) end = text.size();
    return text.sliced(start, end - start);
}

// The dictionary's features: part of speech (4 fields), conjugation (2), base form,
// reading, pronunciation.
constexpr int kReadingField = 7;
} // namespace

QString ReadingAnalyzer::Reading(const QString& text) {
    // The api below is not null: a lattice exists only when Mecab() returned a complete table.
    if (!impl_->lattice || text.isEmpty()) return QString();
    const QByteArray utf8 = text.toUtf8();
    const MecabApi* api = Mecab();
    api->latticeSetSentence(impl_->lattice, utf8.constData(), size_t(utf8.size()));
    // A failed parse gives the text back as written, not empty.
    if (!api->parseLattice(impl_->tagger, impl_->lattice)) return text;
    const mecab_node_t* node = api->latticeBosNode(impl_->lattice);
    QByteArray reading;
    for (; node; node = node->next) {
        // The list runs from the BOS node through each word to the EOS node, and those two end
        // markers carry no word.
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const QByteArrayView field = Field(node->feature, kReadingField);
        // A reading of "*" or a missing field means the dictionary gives none, so the surface is
        // copied. The surface is bounded by node->length, not by a terminator.
        if (!field.isEmpty() && field != "*")
            reading.append(field.data(), field.size());
        else
            reading.append(node->surface, node->length);
    }
    return QString::fromUtf8(reading);
}

ReadingAnalyzer& SharedReadingAnalyzer() {
    // Built with default options, meaning the configured dictionary, on the first call. When
    // opening fails, the error stays in place for the program's lifetime.
    static ReadingAnalyzer analyzer;
    return analyzer;
}

} // namespace kvs
