#include "text/readings.h"

#include <QByteArray>
#include <QByteArrayView>

#include <mecab.h>

namespace kvs {

struct ReadingAnalyzer::Impl {
    mecab_model_t* model = nullptr;
    mecab_t* tagger = nullptr;
    mecab_lattice_t* lattice = nullptr;
    QString error;
};

ReadingAnalyzer::ReadingAnalyzer(const QString& options) : impl_(std::make_unique<Impl>()) {
    impl_->model = mecab_model_new2(options.toUtf8().constData());
    if (impl_->model) impl_->tagger = mecab_model_new_tagger(impl_->model);
    if (impl_->tagger) impl_->lattice = mecab_model_new_lattice(impl_->model);
    if (!impl_->lattice) impl_->error = QString::fromUtf8(mecab_strerror(nullptr));
}

ReadingAnalyzer::~ReadingAnalyzer() {
    if (impl_->lattice) mecab_lattice_destroy(impl_->lattice);
    if (impl_->tagger) mecab_destroy(impl_->tagger);
    if (impl_->model) mecab_model_destroy(impl_->model);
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
    if (!impl_->lattice || text.isEmpty()) return QString();
    const QByteArray utf8 = text.toUtf8();
    mecab_lattice_set_sentence2(impl_->lattice, utf8.constData(), size_t(utf8.size()));
    if (!mecab_parse_lattice(impl_->tagger, impl_->lattice)) return text;
    const mecab_node_t* node = mecab_lattice_get_bos_node(impl_->lattice);
    QByteArray reading;
    for (; node; node = node->next) {
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const QByteArrayView field = Field(node->feature, kReadingField);
        if (!field.isEmpty() && field != "*")
            reading.append(field.data(), field.size());
        else
            reading.append(node->surface, node->length);
    }
    return QString::fromUtf8(reading);
}

ReadingAnalyzer& SharedReadingAnalyzer() {
    static ReadingAnalyzer analyzer;
    return analyzer;
}

} // namespace kvs
