// A cache of what was worked out from a text (its analysis), keyed by the text.
#pragma once

#include "model/caches.h"
#include "model/entry_table.h"

#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

namespace kvs {

// Texts are looked up by their characters, but the texts of loaded lines come back as the
// same strings again and again: a small table keyed by a string's identity (its character
// buffer and length) answers those without hashing. A string is only remembered by
// identity when it owns its buffer; the table holds a reference to it, so the buffer can
// neither change nor be reused for another text while the entry lives.
template <typename Value> class TextCache {
public:
    // The map is emptied when it would grow past `limit` entries. With `keepDropped`, the
    // entries it drops then stay alive until ReleaseRetired (for callers that hold plain
    // pointers to them); else they go at once (callers hold copies).
    explicit TextCache(size_t limit, bool keepDropped = false)
        : limit_(limit), keepDropped_(keepDropped) {}

    const Value* Find(const QString& key) {
        Slot& slot = slots_[SlotOf(key)];
        if (slot.key.constData() == key.constData() && slot.key.size() == key.size() &&
            !slot.key.isNull())
            return &slot.value;
        const auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        Remember(slot, key, it->second);
        return &it->second;
    }

    const Value& Insert(const QString& key, Value value) {
        if (map_.size() >= limit_) {
            if (keepDropped_)
                for (auto& entry : map_)
                    retired_.push_back(std::move(entry.second));
            map_.clear();
        }
        const auto it = map_.try_emplace(key, std::move(value)).first;
        Remember(slots_[SlotOf(key)], key, it->second);
        return it->second;
    }

    // Frees the entries dropped since the last call: no pointer that Find or Insert gave
    // may be in use then.
    void ReleaseRetired() {
        if (!retired_.empty()) retired_.clear();
    }
    // Frees the dropped entries but those `inUse` tells to keep.
    template <typename InUse> void TrimRetired(InUse inUse) {
        std::erase_if(retired_, [&](const Value& v) { return !inUse(v); });
    }
    size_t RetiredCount() const { return retired_.size(); }

    void Clear() {
        map_.clear();
        slots_ = {};
        retired_.clear();
    }

private:
    static constexpr size_t kSlots = kIdentitySlots;
    struct Slot {
        QString key;
        Value value{};
    };
    static size_t SlotOf(const QString& key) {
        return (size_t(quintptr(key.constData())) >> 4) % kSlots;
    }
    static void Remember(Slot& slot, const QString& key, const Value& value) {
        if (!key.data_ptr().isMutable()) return; // characters it does not own
        slot.key = key;
        slot.value = value;
    }

    size_t limit_;
    bool keepDropped_;
    std::unordered_map<QString, Value, NameHash> map_;
    std::array<Slot, kSlots> slots_{};
    std::vector<Value> retired_;
};

} // namespace kvs
