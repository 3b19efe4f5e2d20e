// The keyed name tables of the interpreter (verbs, functions, settings, procedures): one
// entry per name form, looked up ignoring letter case, kept in registration order.
#pragma once

#include "text/names.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <unordered_map>

namespace kvs {

// One entry of a name table. Handler is the table's handler type.
template <typename Handler> struct xxCmdData {
    QString Name;
    qint16 Flags = 0;
    QStringList Joshi; // particle list
    Handler FuncPnt{};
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
            byKey_.emplace(e.Name, &e); // the first form wins
        }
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
    }

private:
    std::deque<Entry> entries_;
    std::unordered_map<QString, const Entry*, FoldedHash, FoldedEqual> byKey_;
};

} // namespace kvs
