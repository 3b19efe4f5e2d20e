// The keyed name tables of the interpreter (verbs, functions, settings, procedures): one
// entry per name form, looked up ignoring letter case, kept in registration order.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <unordered_map>

namespace kvs {

// A quick hash for the short names of the interpreter's tables (FNV-1a over UTF-16 units).
struct NameHash {
    size_t operator()(const QString& s) const noexcept {
        quint64 h = 1469598103934665603ull;
        const QChar* p = s.constData();
        for (qsizetype i = 0, n = s.size(); i < n; ++i) {
            h ^= p[i].unicode();
            h *= 1099511628211ull;
        }
        return size_t(h);
    }
};

// Case-insensitive key of a name. Avoids a copy when the name has no cased letter, which
// is the common case for Japanese names.
QString FoldKey(const QString& name);

// One entry of a name table. Handler is the table's handler type.
template <typename Handler> struct xxCmdData {
    QString Name;
    qint16 Flags = 0;
    QStringList Joshi; // particle list
    Handler FuncPnt{};
    int Order = 0; // registration index
};

// Splits a registered particle text the way every table does: at blanks, then each piece
// at "," (so "を,で,として" and "を で" both give single particles). Empty pieces dropped.
QStringList SplitParticleText(QStringView particles);

template <typename Handler> class EntryTable {
public:
    using Entry = xxCmdData<Handler>;

    // Adds one entry per name form (forms separated by ","). With a particle list and a
    // count of 0 the count becomes the number of "," in the particle text.
    void RegisterEntry(Handler handler, QStringView forms, qint16 flags, QStringView particles) {
        if (!particles.isEmpty() && flags == 0) flags = qint16(particles.count(u','));
        const QStringList joshi = SplitParticleText(particles);
        for (QStringView form : forms.split(u',')) {
            if (form.isEmpty()) continue;
            Entry& e = entries_.emplace_back();
            e.Name = form.toString();
            e.Flags = flags;
            e.Joshi = joshi;
            e.FuncPnt = handler;
            e.Order = int(entries_.size()) - 1;
            byKey_.emplace(FoldKey(e.Name), &e); // the first form wins
        }
    }

    const Entry* Find(const QString& name) const {
        if (name.isEmpty()) return nullptr;
        const auto it = byKey_.find(FoldKey(name));
        return it == byKey_.end() ? nullptr : it->second;
    }
    bool Contains(const QString& name) const { return Find(name) != nullptr; }

    // Entries in registration order; addresses stay valid for the table's life.
    const std::deque<Entry>& Entries() const { return entries_; }
    void Clear() {
        byKey_.clear();
        entries_.clear();
    }

private:
    std::deque<Entry> entries_;
    std::unordered_map<QString, const Entry*, NameHash> byKey_;
};

} // namespace kvs
