// The keyed name tables of the interpreter (verbs, functions, settings, procedures): one
// entry per name form, looked up ignoring letter case, kept in registration order.
#pragma once

#include "text/names.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>

namespace kvs {

// What an entry carries beside its handler (as a closure carries its upvalues): the
// declared routine of a verb made by a declaration, the plugin behind a plugin's verb.
// Handlers that need it cast it back to the type they stored.
using EntryData = std::shared_ptr<void>;
// Data an entry carries without owning it: a module's own, which outlives the rows it binds.
inline EntryData BorrowedData(void* data) {
    return EntryData(EntryData(), data);
}

// One entry of a name table. Handler is the table's handler type.
template <typename Handler> struct xxCmdData {
    QString Name;
    qint16 Flags = 0;
    QStringList Joshi; // particle list
    Handler FuncPnt{};
    EntryData Data;
    int Row = 0; // the registration that made the entry (its forms share the row)
};

// Splits a registered particle text the way every table does: at blanks, then each piece
// at "," (so "を,で,として" and "を で" both give single particles). Empty pieces dropped.
QStringList SplitParticleText(QStringView particles);

template <typename Handler> class EntryTable {
public:
    using Entry = xxCmdData<Handler>;

    // Adds one entry per name form (forms separated by ","). With a particle list and a
    // count of 0 the count becomes the number of "," in the particle text.
    void RegisterEntry(Handler handler, QStringView forms, qint16 flags, QStringView particles,
                       EntryData data = {}) {
        if (!particles.isEmpty() && flags == 0) flags = qint16(particles.count(u','));
        const QStringList joshi = SplitParticleText(particles);
        ++rows_;
        ++version_;
        for (QStringView form : forms.split(u',')) {
            if (form.isEmpty()) continue;
            Entry& e = entries_.emplace_back();
            e.Name = form.toString();
            e.Flags = flags;
            e.Joshi = joshi;
            e.FuncPnt = handler;
            e.Data = data;
            e.Row = rows_;
            byKey_.emplace(e.Name, &e); // the first form wins
        }
    }

    // Attaches a handler (and its data) to the row registered with that form: every form
    // of the row gets it, and the row keeps its place, flags and particles. False when no
    // row has the form. This is how the desktop side fills the rows the core lists.
    bool Bind(const QString& form, Handler handler, EntryData data = {}) {
        const Entry* found = Find(form);
        if (!found) return false;
        const int row = found->Row;
        for (Entry& e : entries_) {
            if (e.Row != row) continue;
            e.FuncPnt = handler;
            e.Data = data;
        }
        return true;
    }

    const Entry* Find(const QString& name) const {
        if (name.isEmpty()) return nullptr;
        const auto it = byKey_.find(name);
        return it == byKey_.end() ? nullptr : it->second;
    }
    bool Contains(const QString& name) const { return Find(name) != nullptr; }

    // Entries in registration order; addresses stay valid for the table's life.
    const std::deque<Entry>& Entries() const { return entries_; }
    void Clear() {
        byKey_.clear();
        entries_.clear();
        rows_ = 0;
        ++version_;
    }
    // Changes whenever entries come or go: an entry found before is the one found now.
    quint64 Version() const { return version_; }

private:
    std::deque<Entry> entries_;
    std::unordered_map<QString, const Entry*, FoldedHash, FoldedEqual> byKey_;
    int rows_ = 0;
    quint64 version_ = 0;
};

} // namespace kvs
